// The few file operations that must not be fooled by what else is in a folder: a name taken by a
// dangling link, a named pipe where a file was, a name that is taken between a check and a rename.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

// Whether anything has the name, a link included (a dangling link counts: writing to it would create
// its target elsewhere).
bool nameTaken(const QString& path);

// Gives a file or folder its final name only if nothing has it: true when it did, false when the name
// is taken (another writer may take a free name a moment before us), nothing when renaming fails.
std::optional<bool> renameNoReplace(const QString& from, const QString& to);

// A regular file opened for reading, or nothing: a named pipe, device or folder is refused without
// waiting for a writer, so a file replaced by a pipe cannot hang the reader.
std::unique_ptr<QFile> openRegularFile(const QString& path);

// A new file of these bytes, created exclusively: never through a name that exists, a link included.
bool writeNewFile(const QString& path, const QByteArray& bytes);
