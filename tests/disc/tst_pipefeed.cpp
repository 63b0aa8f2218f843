// The write end of the named pipe the authoring program reads the title from: every byte in order to a
// reader, and a reader that never comes, leaves early, leaves bytes in the pipe or stops reading ends the writer
// instead of hanging it or ending the program with SIGPIPE. Each case holds its reader at a point of its own choosing,
// so none depends on how fast the threads run.
#include "disc/pipefeed.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <stop_token>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype k = 0; k < size; ++k)
        bytes[k] = char((k * 7 + k / 4099) & 0xff);
    return bytes;
}

bool sigpipePending()
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

class TstPipeFeed : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readerGetsEveryByte();
    void readerLeavingEarlyEndsTheWriter();
    void readerLeavingBytesInThePipe_data();
    void readerLeavingBytesInThePipe();
    void pipeRemovedBeforeAReaderCame();
    void stopWhileWaiting_data();
    void stopWhileWaiting();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pipe;
};

void TstPipeFeed::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_pipe = m_dir->filePath(u"title.vob"_s);
    QVERIFY(PipeFeed::make(m_pipe));
    // The name is not taken twice, and nothing in its place is replaced.
    QVERIFY(!PipeFeed::make(m_pipe));
}

// More than the pipe holds, in writes of odd sizes, read in the authoring program's 4 KB pieces.
void TstPipeFeed::readerGetsEveryByte()
{
    const QByteArray bytes = pattern(5 * 1048576 + 4099);
    QByteArray read;
    std::jthread reader([&] {
        const int fd = ::open(QFile::encodeName(m_pipe).constData(), O_RDONLY);
        char piece[4096];
        for (ssize_t n; (n = ::read(fd, piece, sizeof piece)) > 0;)
            read.append(piece, n);
        ::close(fd);
    });
    {
        std::stop_source never;
        PipeFeed feed(never.get_token());
        QVERIFY(feed.openWhenRead(m_pipe));
        for (qsizetype at = 0; at < bytes.size(); at += 333333)
            QCOMPARE(feed.write(bytes.mid(at, 333333)), qMin<qsizetype>(333333, bytes.size() - at));
        feed.close(); // the reader meets its end of input
        QVERIFY(!feed.readerGone());
        QVERIFY(!feed.writeFailed());
    }
    reader.join();
    QCOMPARE(read.size(), bytes.size());
    QVERIFY(read == bytes);
}

// A reader that takes one pack and goes: the write fails with the reader gone, the test program lives on
// (SIGPIPE would have ended it), and no SIGPIPE is left pending for the thread.
void TstPipeFeed::readerLeavingEarlyEndsTheWriter()
{
    std::jthread reader([this] {
        const int fd = ::open(QFile::encodeName(m_pipe).constData(), O_RDONLY);
        char pack[2048];
        [[maybe_unused]] const ssize_t n = ::read(fd, pack, sizeof pack);
        ::close(fd);
    });
    std::stop_source never;
    PipeFeed feed(never.get_token());
    QVERIFY(feed.openWhenRead(m_pipe));
    // Larger than the pipe and what the reader takes: some write must meet the closed end.
    const QByteArray bytes = pattern(4 * 1048576);
    QCOMPARE(feed.write(bytes), qint64(-1));
    QVERIFY(feed.readerGone());
    QVERIFY(feed.writeFailed());
    QVERIFY(!feed.stopped());
    QVERIFY(!sigpipePending());
}

// A reader that ends with bytes still in the pipe makes no write fail when they fit in it: the writer
// asks the pipe once everything is written, and finds the reader gone however little it left.
void TstPipeFeed::readerLeavingBytesInThePipe_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("taken");
    constexpr qint64 Title = 4 * 1048576 + 4099;
    QTest::newRow("every byte taken") << Title << Title;
    QTest::newRow("all but the last byte") << Title << Title - 1;
    QTest::newRow("all but the last 256 KB") << Title << Title - 262144;
    QTest::newRow("one pack of a title that fits in the pipe") << qint64(100000) << qint64(2048);
    QTest::newRow("nothing of a title that fits in the pipe") << qint64(100000) << qint64(0);
}

void TstPipeFeed::readerLeavingBytesInThePipe()
{
    QFETCH(qint64, total);
    QFETCH(qint64, taken);
    const int fd = ::open(QFile::encodeName(m_pipe).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QVERIFY(::fcntl(fd, F_SETFL, 0) == 0); // blocking reads from here on
    std::stop_source never;
    PipeFeed feed(never.get_token());
    QVERIFY(feed.openWhenRead(m_pipe));
    bool read = false;
    std::jthread writer([&] {
        if (feed.write(pattern(total)) == total)
            read = feed.waitUntilRead();
        feed.close();
    });
    // The reader takes what it takes, in its own pieces, and closes its end with the rest unread.
    char piece[4096];
    for (qint64 got = 0; got < taken;) {
        const ssize_t n = ::read(fd, piece, size_t(std::min<qint64>(sizeof piece, taken - got)));
        QVERIFY(n > 0);
        got += n;
    }
    ::close(fd);
    writer.join();
    QCOMPARE(read, taken == total);
    QCOMPARE(feed.readerGone(), taken < total);
    QVERIFY(!feed.stopped());
    QVERIFY(!sigpipePending());
}

// The reader ended without opening its input: its pipe is removed, and the waiting writer goes on.
void TstPipeFeed::pipeRemovedBeforeAReaderCame()
{
    std::stop_source never;
    PipeFeed feed(never.get_token());
    std::jthread remover([this] { QFile::remove(m_pipe); });
    remover.join();
    QVERIFY(!feed.openWhenRead(m_pipe));
    QVERIFY(feed.readerGone());
    QVERIFY(!feed.isOpen());
}

// A stop from another thread reaches a writer that waits for its reader to come, or for room in a pipe
// whose reader holds it open and reads nothing.
void TstPipeFeed::stopWhileWaiting_data()
{
    QTest::addColumn<bool>("readerOpens");
    QTest::newRow("no reader has come") << false;
    QTest::newRow("a reader holds the pipe and reads nothing") << true;
}

void TstPipeFeed::stopWhileWaiting()
{
    QFETCH(bool, readerOpens);
    std::stop_source stop;
    PipeFeed feed(stop.get_token());
    int held = -1;
    if (readerOpens) {
        // A reader that opened without waiting for a writer: the writer opens at once.
        held = ::open(QFile::encodeName(m_pipe).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(held >= 0);
        QVERIFY(feed.openWhenRead(m_pipe));
    }
    bool opened = readerOpens;
    qint64 written = 0;
    std::jthread writer([&] {
        if (!readerOpens)
            opened = feed.openWhenRead(m_pipe);
        else
            written = feed.write(pattern(4 * 1048576)); // more than the pipe holds: it waits for room
    });
    // Whether the writer has begun to wait yet or not, the stop ends it.
    stop.request_stop();
    writer.join();
    if (held >= 0)
        ::close(held);
    QCOMPARE(opened, readerOpens);
    QCOMPARE(written, readerOpens ? qint64(-1) : qint64(0));
    QVERIFY(feed.stopped());
    QVERIFY(!feed.readerGone());
}

QTEST_GUILESS_MAIN(TstPipeFeed)
#include "tst_pipefeed.moc"
