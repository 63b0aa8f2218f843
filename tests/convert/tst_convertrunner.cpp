// A set of conversions on worker threads: every file reported once, progress reaching the end,
// a stop answered with nothing left behind.
#include "audiofixture.h"
#include "convert/convertrunner.h"
#include "testfiles.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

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

    // A stop from the first progress signal: every file ends cancelled or done, no partial file stays.
    void cancel()
    {
        const QList<ConvertJob> jobs = makeJobs(QStringLiteral("cancel"), 3, 300000);
        ConvertRunner runner;
        int finished = 0;
        connect(&runner, &ConvertRunner::finished, this, [&] { ++finished; });
        connect(&runner, &ConvertRunner::fileProgress, &runner, &ConvertRunner::cancel);
        runner.start(jobs, 2);
        QTRY_COMPARE(finished, 1);
        int cancelled = 0;
        for (const ConvertResult& result : runner.results()) {
            if (result.outcome == ConvertResult::Outcome::Cancelled)
                ++cancelled;
        }
        QVERIFY(cancelled >= 2);
        const QStringList left = folderEntries(m_dir.filePath(QStringLiteral("cancel-out")));
        QCOMPARE(left.size(), 3 - cancelled);
        for (const QString& name : left)
            QVERIFY(name.endsWith(QStringLiteral(".wav")) && !name.startsWith(QLatin1Char('.')));
    }

    // Destroyed mid-run: the destructor stops and waits, and nothing is left. The files take far
    // longer to convert than a stop takes to be seen, so a destructor that only waited would leave
    // finished copies behind.
    void destroyedWhileRunning()
    {
        const QList<ConvertJob> jobs = makeJobs(QStringLiteral("destroy"), 2, 3000000);
        {
            ConvertRunner runner;
            runner.start(jobs, 2);
        }
        QCOMPARE(folderEntries(m_dir.filePath(QStringLiteral("destroy-out"))), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstConvertRunner)
#include "tst_convertrunner.moc"
