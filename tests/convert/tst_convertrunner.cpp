// A set of conversions on worker threads: every file reported once, progress reaching the end,
// a stop answered with nothing left behind.
#include "audiofixture.h"
#include "convert/convertrunner.h"
#include "heldconversions.h"
#include "testfiles.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TstConvertRunner : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QList<ConvertJob> makeJobs(const QString& name, int count, qint64 frames)
    {
        const QString in = m_dir.filePath(name);
        QDir().mkpath(in);
        QList<ConvertJob> jobs;
        for (int i = 0; i < count; ++i) {
            const QString path = in + QStringLiteral("/t%1.wav").arg(i);
            writeAudio(path, wavType(24), 44100, 2, tone(frames, 2, 44100));
            jobs.append({path, m_dir.filePath(name + QStringLiteral("-out")), DvdTarget::Pcm24_48});
        }
        // One that cannot be read: it fails alone, the others go on.
        jobs.append(
            {in + QStringLiteral("/missing.wav"), m_dir.filePath(name + QStringLiteral("-out")), DvdTarget::Pcm24_48});
        return jobs;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY(m_dir.isValid());
    }

    void threads_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one per core") << 0;
        QTest::newRow("one thread") << 1;
        QTest::newRow("more threads than files") << 8;
    }

    // Signals are queued to this thread: each file finishes once, the whole set ends at 1.
    void threads()
    {
        QFETCH(int, threads);
        const QString name = QStringLiteral("run%1").arg(threads);
        const QList<ConvertJob> jobs = makeJobs(name, 3, 4410);
        ConvertRunner runner;
        // Received through this object, as a dialog would: queued to this thread, never a race.
        QList<int> indexes;
        QList<double> progress;
        int finished = 0;
        connect(&runner, &ConvertRunner::fileFinished, this,
                [&](int index, const ConvertResult&) { indexes.append(index); });
        connect(&runner, &ConvertRunner::progress, this, [&](double fraction) { progress.append(fraction); });
        connect(&runner, &ConvertRunner::finished, this, [&] { ++finished; });
        runner.start(jobs, threads);
        QTRY_COMPARE(finished, 1);
        std::sort(indexes.begin(), indexes.end());
        QCOMPARE(indexes, QList<int>({0, 1, 2, 3}));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);

        const QList<ConvertResult> results = runner.results();
        QCOMPARE(results.size(), 4);
        QStringList outputs;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(results[i].outcome, ConvertResult::Outcome::Converted);
            outputs.append(QFileInfo(results[i].outputPath).fileName());
        }
        QCOMPARE(outputs, QStringList({QStringLiteral("t0.wav"), QStringLiteral("t1.wav"), QStringLiteral("t2.wav")}));
        QCOMPARE(results[3].outcome, ConvertResult::Outcome::Refused);
        QVERIFY(!runner.isRunning());
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("joined");
        QTest::newRow("three files on two threads") << false;
        QTest::newRow("a chain of two files and a file on two threads") << true;
    }

    // A stop while both threads are in the middle of a file: the files held, the one not begun and
    // those of a joined chain all end cancelled, and no partial or hidden file stays.
    void cancel()
    {
        QFETCH(bool, joined);
        const QString name = joined ? QStringLiteral("cancel-joined") : QStringLiteral("cancel");
        QList<ConvertJob> jobs = makeJobs(name, 3, 300000);
        jobs[0].joinsNext = joined;
        const QString out = m_dir.filePath(name + QStringLiteral("-out"));
        const auto gate = std::make_shared<Gate>();
        ConvertRunner runner(heldConverters(gate, HeldUntil::Opened));
        int finished = 0;
        connect(&runner, &ConvertRunner::finished, this, [&] { ++finished; });
        runner.start(jobs, 2);
        QTRY_COMPARE(gate->blocked.load(), 2);
        verifyOnlyPartialFiles(out);

        runner.cancel();
        gate->release();
        QTRY_COMPARE(finished, 1);
        const QList<ConvertResult> results = runner.results();
        QCOMPARE(results.size(), 4);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(results[i].outcome == ConvertResult::Outcome::Cancelled, qPrintable(results[i].reason));
        // The missing file is refused before a stop is looked at, or cancelled before it is.
        QVERIFY(results[3].outcome == ConvertResult::Outcome::Refused ||
                results[3].outcome == ConvertResult::Outcome::Cancelled);
        QCOMPARE(folderEntries(out), QStringList());
        QVERIFY(!runner.isRunning());
    }

    // Destroyed mid-run: the destructor stops and waits, and nothing is left. The conversions are
    // held in the middle of their files until a stop is asked for, so a destructor that only waited
    // would never return.
    void destroyedWhileRunning()
    {
        const QList<ConvertJob> jobs = makeJobs(QStringLiteral("destroy"), 2, 300000);
        const QString out = m_dir.filePath(QStringLiteral("destroy-out"));
        const auto gate = std::make_shared<Gate>();
        {
            ConvertRunner runner(heldConverters(gate, HeldUntil::Stopped));
            runner.start(jobs, 2);
            QTRY_COMPARE(gate->blocked.load(), 2);
            verifyOnlyPartialFiles(out);
        }
        QCOMPARE(gate->released.load(), 2);
        QCOMPARE(folderEntries(out), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstConvertRunner)
#include "tst_convertrunner.moc"
