// SIGTERM and SIGINT end the program as closing its window does: the signal reaches the event loop,
// and the run going is stopped with its program and leaves nothing behind.
#include "disc/discrunner.h"
#include "window/terminationsignals.h"

#include "noisetracks.h"
#include "wavbuilder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TstTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void signalEndsTheRunAndLeavesNothing_data();
    void signalEndsTheRunAndLeavesNothing();
};

void TstTerminationSignals::signalEndsTheRunAndLeavesNothing_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, as a logout sends") << int(SIGTERM);
    QTest::newRow("SIGINT, as Ctrl+C sends") << int(SIGINT);
}

void TstTerminationSignals::signalEndsTheRunAndLeavesNothing()
{
    QFETCH(int, signal);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const NoiseTracks tracks = writeNoiseTracks(dir.path(), 16, 48000, 2, {4801, 4803});
    // An authoring program that says where it is and then waits until its own folder goes at the test's
    // end: still running when the signal comes, however slow the machine, and never left behind.
    const QString bin = dir.filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    const QString pidFile = dir.filePath(u"dvdauthor.pid"_s);
    const QString standIn = QDir(bin).filePath(u"dvdauthor"_s);
    QVERIFY(writeFile(standIn, "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nwhile [ -d '" +
                                   QFile::encodeName(bin) + "' ]; do sleep 0.05; done\n"));
    QVERIFY(QFile::setPermissions(standIn, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    DiscJob job;
    job.sources = tracks.sources;
    job.outputFolder = dir.filePath(u"DVD-Video"_s);
    job.makeIso = false;
    const QStringList before = listTree(dir.path());

    // As in the program: the signal ends the event loop, and the window with its run is destroyed.
    QEventLoop loop;
    TerminationSignals termination;
    QSignalSpy received(&termination, &TerminationSignals::received);
    connect(&termination, &TerminationSignals::received, &loop, &QEventLoop::quit);
    auto runner = std::make_unique<DiscRunner>();
    runner->start(job);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 150000);
    qputenv("PATH", path);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int pid = file.readAll().trimmed().toInt();
    file.close();
    QVERIFY(QFile::remove(pidFile));
    QVERIFY(pid > 0);

    QVERIFY(::kill(::getpid(), signal) == 0);
    loop.exec();
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toInt(), signal);
    QVERIFY(runner->isRunning());
    runner.reset();
    QVERIFY(::kill(pid, 0) != 0);
    QCOMPARE(listTree(dir.path()), before);
}

QTEST_GUILESS_MAIN(TstTerminationSignals)
#include "tst_terminationsignals.moc"
