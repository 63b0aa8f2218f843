#include "safefiles.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool nameTaken(const QString& path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

std::optional<bool> renameNoReplace(const QString& from, const QString& to)
{
#ifdef Q_OS_LINUX
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        return std::nullopt;
    // A file system without the flag: a hard link is just as refusing of an existing name (files only).
    if (::link(source.constData(), target.constData()) == 0)
        return ::unlink(source.constData()) == 0 ? std::optional<bool>(true) : std::nullopt;
    return errno == EEXIST ? std::optional<bool>(false) : std::nullopt;
#else
    if (nameTaken(to))
        return false;
    return QFile::rename(from, to) ? std::optional<bool>(true) : std::nullopt;
#endif
}

std::unique_ptr<QFile> openRegularFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // A NUL would cut the path short and name another file.
    if (native.isEmpty() || native.contains('\0'))
        return nullptr;
#ifdef Q_OS_UNIX
    // O_NONBLOCK: a pipe opens at once instead of waiting for a writer, and is then refused by the
    // check on the open descriptor, which is the file that would be read. It changes nothing for a
    // regular file.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
#else
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    return file->open(QIODevice::ReadOnly) ? std::move(file) : nullptr;
#endif
}

bool writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size() && file.flush();
}
