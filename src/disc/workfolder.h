// The hidden folder a disc is built in, beside its output: made exclusively, marked as a living run's
// own by a lock that dies with the process, and removed with all in it when the run ends. A folder
// whose run was killed (power loss, SIGKILL) is found by its free lock and removed by the next run.
#pragma once

#include <QString>
#include <QTemporaryDir>

class WorkFolder
{
public:
    // The folder's name before its six random characters are filled in.
    static inline const QString Template = QStringLiteral(".tremvale-disc-XXXXXX");
    // The lock file in it: held locked while the run lives, and holding its process id for a reader.
    static inline const QString LockName = QStringLiteral("lock");

    // Makes the folder in parent; isValid() says whether it was made and locked.
    explicit WorkFolder(const QString& parent);
    // Removes the folder and all in it.
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool isValid() const { return m_lock >= 0; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    int m_lock = -1;
};

// Removes the work folders in parent whose lock no living process holds, and only those: a folder
// without a lock file, a link, and a folder a run holds are left alone. Returns how many went.
int removeStaleWorkFolders(const QString& parent);
