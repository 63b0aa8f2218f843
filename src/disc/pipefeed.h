// The write end of a named pipe that an outside program reads as its input file, so the program works on
// the bytes while they are made instead of on a file written first and read again. Lives on the thread
// that writes; a stop from any thread ends a wait for the reader or for room in the pipe at once.
#pragma once

#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

class PipeFeed : public QIODevice
{
public:
    // Makes the named pipe at path, a name that must be free (nothing there is replaced).
    static bool make(const QString& path);

    explicit PipeFeed(std::stop_token stop);
    ~PipeFeed() override;
    PipeFeed(const PipeFeed&) = delete;
    PipeFeed& operator=(const PipeFeed&) = delete;

    // Waits until a reader has opened the pipe at path and opens it for writing. False on a stop, when the
    // pipe cannot be opened, or when it was removed before a reader came: a reader that ended without
    // opening it has its pipe removed, and the writer then finds the reader gone.
    bool openWhenRead(const QString& path);
    // Waits until the reader has taken every byte written so far. False on a stop, on a failure (writeFailed()
    // then), or when the reader closed its end first (readerGone() then): a reader that leaves less than the
    // pipe holds unread makes no write fail, so only the bytes still in the pipe tell.
    bool waitUntilRead();
    // The reader closed its end before it had taken everything: what it did instead is its own to say.
    bool readerGone() const { return m_readerGone; }
    bool stopped() const { return m_stop.stop_requested(); }
    // A write failed, for whatever reason.
    bool writeFailed() const { return m_writeFailed; }
    bool isSequential() const override { return true; }
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    qint64 writeAll(const char* data, qint64 size);
    // Waits for the pipe to take more or for a stop; false on a stop.
    bool waitForRoom();

    std::stop_token m_stop;
    int m_fd = -1;
    int m_wake = -1; // an eventfd, readable once a stop was requested
    bool m_readerGone = false;
    bool m_writeFailed = false;
    std::optional<std::stop_callback<std::function<void()>>> m_onStop;
};
