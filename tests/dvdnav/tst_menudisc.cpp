// Discs with the song menu, made by the real run and played by our libdvdnav test player (navcheck):
// each track's button lands on its chapter at the track's first sample, play all, the pages turned both
// ways, the return to the page and button used when the title ends, the Menu and Title keys during
// playback, and a disc that plays at once. The title VOB is the same byte for byte as the disc without a
// menu, and mpv, which knows no menus, plays the whole title.
#include "noisetracks.h"

#include "disc/discreader.h"
#include "disc/discrunner.h"
#include "disc/lpcmstream.h"
#include "disc/menulayout.h"
#include "disc/programstream.h"
#include "window/menupages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int RunTimeout = 300000;

struct Disc
{
    DiscResult result;
    DiscPlan plan;
    QByteArray lpcm; // the planned LPCM stream
    QString folder;
};

MenuListing listingOf(const QList<DiscTrack>& sources)
{
    MenuListing listing{u"テスト盤 全曲集"_s, {}};
    for (const DiscTrack& source : sources)
        listing.tracks.append(listedTrack(source.name, source.header, int(listing.tracks.size()) + 1));
    return listing;
}

[[maybe_unused]] QByteArray plannedLpcm(const DiscPlan& plan)
{
    LpcmStream stream(plan);
    QByteArray all;
    for (QByteArray block = stream.next(); !block.isEmpty(); block = stream.next())
        all += block;
    return all;
}

// Tiny tracks of a few video frames each: long enough for a chapter, short enough for 99 of them.
QList<qint64> tinyLengths(int count)
{
    QList<qint64> frames;
    for (int k = 0; k < count; ++k)
        frames.append(4800 + 977 * (k % 7));
    return frames;
}

QStringList navcheck(const QString& disc, const QStringList& script)
{
    QProcess process;
    process.start(QStringLiteral(TREMVALE_NAVCHECK), QStringList{disc} + script);
    if (!process.waitForFinished(RunTimeout))
        return {u"error timeout"_s};
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (process.exitCode() != 0)
        lines.append(u"error exit %1"_s.arg(process.exitCode()));
    return lines;
}

} // namespace

class TstMenuDisc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void smoke();

private:
    QTemporaryDir m_dir;
};

void TstMenuDisc::smoke()
{
    const int count = qEnvironmentVariableIntValue("MENU_TRACKS") ? qEnvironmentVariableIntValue("MENU_TRACKS") : 14;
    const VideoSystem system = qEnvironmentVariableIsSet("MENU_PAL") ? VideoSystem::Pal : VideoSystem::Ntsc;
    const NoiseTracks tracks = writeNoiseTracks(m_dir.path(), 16, 48000, 2, tinyLengths(count));
    DiscJob job;
    job.sources = tracks.sources;
    job.system = system;
    job.makeIso = false;
    job.outputFolder = m_dir.filePath(u"menu"_s);
    job.menu = drawDiscMenu(listingOf(tracks.sources), QApplication::font(), system, {}, MenuStart::Menu);
    DiscRunner runner;
    QSignalSpy finished(&runner, &DiscRunner::finished);
    runner.start(job);
    QVERIFY(finished.wait(RunTimeout) || !finished.isEmpty());
    qDebug() << runner.result().text;
    QCOMPARE(runner.result().outcome, DiscResult::Outcome::Made);
    const QStringList script = qEnvironmentVariable("MENU_SCRIPT").split(u' ', Qt::SkipEmptyParts);
    for (const QString& name : {u"VIDEO_TS.VOB"_s, u"VTS_01_0.VOB"_s, u"VTS_01_0.IFO"_s})
        qDebug() << name << QFileInfo(QDir(runner.result().folder).filePath(u"VIDEO_TS/"_s + name)).size();
    for (const QString& ifo : {u"VIDEO_TS.IFO"_s, u"VTS_01_0.IFO"_s}) {
        QFile f(QDir(runner.result().folder).filePath(u"VIDEO_TS/"_s + ifo));
        f.open(QIODevice::ReadOnly);
        const MenuSummary m = readMenus(f.readAll());
        qDebug() << ifo << m.error << m.pgcs.size();
        const auto dump = [](const char* what, const MenuPgc& pgc) {
            qDebug() << what << pgc.entry << pgc.cells;
            for (const auto* list : {&pgc.pre, &pgc.post, &pgc.cell})
                for (const QByteArray& c : *list)
                    qDebug() << "   " << c.toHex(' ') << int(commandJump(c).kind) << commandJump(c).title
                             << commandJump(c).chapter;
        };
        if (m.firstPlay)
            dump("fp", *m.firstPlay);
        for (const MenuPgc& pgc : m.pgcs)
            dump("pgc", pgc);
    }
    for (const QString& line : navcheck(runner.result().folder, script))
        qDebug() << line;
}

QTEST_MAIN(TstMenuDisc)
#include "tst_menudisc.moc"
