#include "workfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The lock file of a folder opened without following a link and without waiting on a pipe.
int openLock(const QString& path, int flags)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(native.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

WorkFolder::WorkFolder(const QString& parent) : m_dir(QDir(parent).filePath(Template))
{
    if (!m_dir.isValid())
        return;
    const int fd = openLock(m_dir.filePath(LockName), O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0)
        return;
    // Taken before the id is written: a reader that finds the lock free and the file empty knows the
    // folder is being made, not left behind.
    if (::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return;
    }
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (::write(fd, pid.constData(), size_t(pid.size())) != pid.size()) {
        ::close(fd);
        return;
    }
    m_lock = fd;
}

WorkFolder::~WorkFolder()
{
    m_dir.remove();
    if (m_lock >= 0)
        ::close(m_lock);
}

int removeStaleWorkFolders(const QString& parent)
{
    const QString pattern = QString(WorkFolder::Template).replace(QStringLiteral("XXXXXX"), QStringLiteral("??????"));
    int removed = 0;
    const QFileInfoList entries =
        QDir(parent).entryInfoList({pattern}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isDir())
            continue;
        const int fd = openLock(QDir(entry.filePath()).filePath(WorkFolder::LockName), O_RDONLY);
        if (fd < 0)
            continue;
        // Free and holding an id: its run has ended without removing it. Busy, or not yet holding an id:
        // a living run's.
        char id[32] = {};
        const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::read(fd, id, sizeof id - 1) > 0;
        if (stale && QDir(entry.filePath()).removeRecursively())
            ++removed;
        ::close(fd);
    }
    return removed;
}
