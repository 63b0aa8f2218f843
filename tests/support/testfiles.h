// Reading back what the code under test left on disk.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The bytes of a file, or "<missing>" when it cannot be read: a missing file never equals an empty one.
QByteArray readFile(const QString& path);
// Every entry of a folder by name, hidden and system ones too, so no left-over temporary file escapes.
QStringList folderEntries(const QString& dir);

// One temporary folder for a test program, and a fresh folder in it for each case, so a case sees only
// its own files.
class CaseFolders
{
public:
    bool isValid() const { return m_root.isValid(); }
    QString filePath(const QString& name) const { return m_root.filePath(name); }
    // A new, empty folder: "case1", "case2", ...
    QString next();

private:
    QTemporaryDir m_root;
    int m_count = 0;
};
