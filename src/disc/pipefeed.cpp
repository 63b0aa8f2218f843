#include "pipefeed.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long the writer waits before it looks again for the reader: the reader opens its input only once it
// has read its other files, a moment after it starts.
constexpr int ReaderPollMs = 10;

// A larger pipe lets writer and reader each go on longer before they wait for the other.
constexpr int PipeBytes = 1 << 20;
// How long the writer sleeps when the pipe is full: the authoring program reads some 400 MB/s, so a
// millisecond frees about half the pipe without letting it run dry.
constexpr int FullPipeWaitMs = 1;

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the whole program; blocked on
// this thread, the write fails with EPIPE instead and the signal stays pending here, to be taken back
// before the thread's old mask returns.
class SigpipeBlocked
{
public:
    SigpipeBlocked()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &m_old);
        m_wasBlocked = sigismember(&m_old, SIGPIPE) == 1;
    }
    ~SigpipeBlocked()
    {
        if (m_wasBlocked)
            return;
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

private:
    sigset_t m_old;
    bool m_wasBlocked = false;
};

} // namespace

bool PipeFeed::make(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

PipeFeed::PipeFeed(std::stop_token stop) : m_stop(stop), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wake >= 0) {
        m_onStop.emplace(m_stop, [wake = m_wake] {
            const quint64 one = 1;
            [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
        });
    }
}

PipeFeed::~PipeFeed()
{
    close();
    m_onStop.reset(); // no stop may signal the eventfd once it is closed
    if (m_wake >= 0)
        ::close(m_wake);
}

bool PipeFeed::openWhenRead(const QString& path)
{
    if (m_wake < 0 || isOpen())
        return false;
    const QByteArray name = QFile::encodeName(path);
    // Opening for writing without a reader fails at once (ENXIO) instead of waiting where no stop reaches.
    for (;;) {
        if (m_stop.stop_requested())
            return false;
        m_fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0)
            break;
        if (errno == ENOENT) {
            m_readerGone = true;
            return false;
        }
        if (errno != ENXIO && errno != EINTR)
            return false;
        pollfd wake{m_wake, POLLIN, 0};
        ::poll(&wake, 1, ReaderPollMs);
    }
    struct stat info
    {};
    if (::fstat(m_fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    ::fcntl(m_fd, F_SETPIPE_SZ, PipeBytes); // a smaller pipe only costs more waits
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool PipeFeed::waitUntilRead()
{
    if (m_fd < 0)
        return false;
    // What the pipe still holds: while the write end is open, its bytes stay counted after the reader left.
    const auto unread = [this](int* bytes) { return ::ioctl(m_fd, FIONREAD, bytes) == 0; };
    for (;;) {
        int bytes = 0;
        if (!unread(&bytes)) {
            m_writeFailed = true;
            return false;
        }
        if (bytes == 0)
            return true;
        // The write end of a pipe without a reader polls as an error; a stop wakes the wait too. Otherwise
        // the reader is still at work, and the writer looks again a moment later, as for room.
        pollfd both[2] = {{m_fd, 0, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(both, 2, FullPipeWaitMs);
        if (ready < 0 && errno != EINTR) {
            m_writeFailed = true;
            return false;
        }
        if ((both[0].revents & POLLERR) != 0) {
            // The reader may have taken the last bytes just before it closed its end.
            if (unread(&bytes) && bytes == 0)
                return true;
            m_readerGone = true;
            return false;
        }
        if (both[1].revents != 0)
            return false;
    }
}

void PipeFeed::close()
{
    if (isOpen())
        QIODevice::close();
    if (m_fd >= 0) {
        ::close(m_fd); // the reader meets the end of its input
        m_fd = -1;
    }
}

qint64 PipeFeed::readData(char*, qint64)
{
    return -1;
}

qint64 PipeFeed::writeData(const char* data, qint64 size)
{
    const qint64 written = writeAll(data, size);
    m_writeFailed = m_writeFailed || written < 0;
    return written;
}

qint64 PipeFeed::writeAll(const char* data, qint64 size)
{
    const SigpipeBlocked blocked;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitForRoom())
                return -1;
        } else if (n < 0 && errno == EPIPE) {
            m_readerGone = true;
            return -1;
        } else if (!(n < 0 && errno == EINTR)) {
            return -1;
        }
    }
    return done;
}

bool PipeFeed::waitForRoom()
{
    // A full pipe gains room a page at a time as the reader reads it; a writer waiting on the pipe would be
    // woken by every read, and each wake-up is paid by the reader. The writer sleeps instead, a while in
    // which the reader drains a good part of the pipe, and then fills it in one go; a stop still wakes it.
    pollfd wake{m_wake, POLLIN, 0};
    const int ready = ::poll(&wake, 1, FullPipeWaitMs);
    return !(ready > 0 || (ready < 0 && errno != EINTR));
}
