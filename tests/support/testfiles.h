// Reading back what the code under test left on disk.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes of a file, or "<missing>" when it cannot be read: a missing file never equals an empty one.
QByteArray readFile(const QString& path);
// Every entry of a folder by name, hidden and system ones too, so no left-over temporary file escapes.
QStringList folderEntries(const QString& dir);
