// Discs with the song menu, made by the real run and played by navcheck, our test player on libdvdnav:
// each track's button lands on its chapter at the track's first sample, play all, pages turned both ways,
// the return to the page and button used when the title ends, the Menu and Title keys during playback,
// and discs that play at once. Five discs (1, 10, 11, 14 and 99 tracks; NTSC and PAL; menu first and
// play at once) are made once and shared by the rows. The title VOB is the same byte for byte as on the
// disc without a menu; mpv, which knows no menus, plays the whole title; and the self-check finds a
// button whose jump was changed.
#include "mpvcapture.h"
#include "noisetracks.h"

#include "disc/discreader.h"
#include "disc/discrunner.h"
#include "disc/lpcmstream.h"
#include "disc/menulayout.h"
#include "disc/menuverify.h"
#include "disc/programstream.h"
#include "window/menupages.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int RunTimeout = 600000; // a 99-track disc under the sanitizers with the other core busy

struct Disc
{
    DiscResult result;
    DiscPlan plan;
    MenuLayout layout;
    QByteArray lpcm;    // the planned LPCM stream
    QByteArray samples; // the sources' samples in WAV order
};

struct DiscKind
{
    int tracks;
    VideoSystem system;
    MenuStart start;
    int bits = 16;
    qint32 rate = 48000;
    int channels = 2;
};

// The discs the rows share, by name.
const std::map<QString, DiscKind> DiscKinds = {
    {u"1 PAL menu"_s, {1, VideoSystem::Pal, MenuStart::Menu}},
    {u"10 NTSC at once"_s, {10, VideoSystem::Ntsc, MenuStart::Title}},
    {u"11 NTSC menu"_s, {11, VideoSystem::Ntsc, MenuStart::Menu}},
    {u"14 PAL at once"_s, {14, VideoSystem::Pal, MenuStart::Title}},
    {u"99 NTSC menu"_s, {99, VideoSystem::Ntsc, MenuStart::Menu}},
    {u"3 NTSC mono menu"_s, {3, VideoSystem::Ntsc, MenuStart::Menu, 16, 48000, 1}},
    {u"3 PAL 6ch menu"_s, {3, VideoSystem::Pal, MenuStart::Menu, 16, 48000, 6}},
    {u"3 NTSC 24-96 menu"_s, {3, VideoSystem::Ntsc, MenuStart::Menu, 24, 96000, 2}},
};

// Tiny tracks of odd lengths, a few video frames each: long enough for a chapter, short enough for 99.
QList<qint64> tinyLengths(int count)
{
    QList<qint64> frames;
    for (int k = 0; k < count; ++k)
        frames.append(4801 + 977 * (k % 7));
    return frames;
}

QByteArray plannedLpcm(const DiscPlan& plan)
{
    LpcmStream stream(plan);
    QByteArray all;
    for (QByteArray block = stream.next(); !block.isEmpty(); block = stream.next())
        all += block;
    return all;
}

DiscResult runDisc(const DiscJob& job)
{
    DiscRunner runner;
    QSignalSpy finished(&runner, &DiscRunner::finished);
    runner.start(job);
    if (finished.isEmpty() && !finished.wait(RunTimeout))
        qWarning("the run did not end in time");
    return runner.result();
}

QStringList navcheck(const QString& disc, const QStringList& script)
{
    QProcess process;
    process.start(QStringLiteral(TREMVALE_NAVCHECK), QStringList{disc} + script);
    if (!process.waitForFinished(RunTimeout))
        return {u"error timeout"_s};
    QStringList lines;
    // libdvdread's own notices share the output; the player's lines are the ones it documents.
    static const QRegularExpression ours(u"^(menu|play|end|stop|error) "_s);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        if (ours.match(line).hasMatch())
            lines.append(line);
    }
    if (process.exitCode() != 0)
        lines.append(u"error exit %1"_s.arg(process.exitCode()));
    return lines;
}

} // namespace

class TstMenuDisc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void navigation_data();
    void navigation();
    void titleUntouched_data();
    void titleUntouched();
    void mpvPlaysTheTitle_data();
    void mpvPlaysTheTitle();
    void selfCheckFindsAWrongButton();
    void brokenMenuLeavesNothing_data();
    void brokenMenuLeavesNothing();

private:
    const Disc& disc(const QString& name);
    Disc make(const QString& name, const DiscKind& kind, bool withMenu);
    // The lines the player must print for a row's expectations, in words: "menu P B" (B a number or
    // prev/all/next), "play N" (chapter N at its track's first bytes), "end N" (the title played out from
    // chapter N), "left" (the title left by a key).
    QStringList expected(const Disc& made, const QStringList& words) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::map<QString, Disc> m_discs;
};

void TstMenuDisc::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

Disc TstMenuDisc::make(const QString& name, const DiscKind& kind, bool withMenu)
{
    const QString sources = m_dir->filePath(name + u" sources"_s);
    QDir().mkpath(sources);
    const NoiseTracks tracks = writeNoiseTracks(sources, kind.bits, kind.rate, kind.channels, tinyLengths(kind.tracks));
    DiscJob job;
    job.sources = tracks.sources;
    job.system = kind.system;
    job.makeIso = false;
    job.outputFolder = m_dir->filePath(name + (withMenu ? u" menu"_s : u" plain"_s));
    if (withMenu) {
        MenuListing listing{u"テスト盤 "_s + name, {}};
        for (const DiscTrack& source : std::as_const(tracks.sources))
            listing.tracks.append(listedTrack(source.name, source.header, int(listing.tracks.size()) + 1));
        job.menu = drawDiscMenu(listing, QApplication::font(), kind.system, {}, kind.start);
    }
    Disc made;
    made.result = runDisc(job);
    if (made.result.outcome == DiscResult::Outcome::Made) {
        made.plan = *planDisc(job.sources, job.system).plan;
        made.layout = menuLayout(kind.tracks, kind.system);
        made.lpcm = plannedLpcm(made.plan);
        made.samples = tracks.samples;
    }
    return made;
}

const Disc& TstMenuDisc::disc(const QString& name)
{
    auto found = m_discs.find(name);
    if (found == m_discs.end())
        found = m_discs.emplace(name, make(name, DiscKinds.at(name), true)).first;
    return found->second;
}

QStringList TstMenuDisc::expected(const Disc& made, const QStringList& words) const
{
    QStringList lines;
    for (const QString& word : words) {
        const QStringList part = word.split(u' ');
        if (part.at(0) == u"menu") {
            const int page = part.at(1).toInt();
            const MenuPage& shown = made.layout.pages.at(page - 1);
            const QString b = part.at(2);
            const int button = b == u"prev"   ? shown.buttonOf(MenuButton::Kind::Previous)
                               : b == u"all"  ? shown.buttonOf(MenuButton::Kind::PlayAll)
                               : b == u"next" ? shown.buttonOf(MenuButton::Kind::Next)
                                              : b.toInt();
            lines.append(u"menu pgc=%1 button=%2 buttons=%3"_s.arg(page).arg(button).arg(shown.buttons.size()));
        } else if (part.at(0) == u"play") {
            const int chapter = part.at(1).toInt();
            const qint64 at = cellAudioByte(made.plan, chapter - 1);
            lines.append(u"play title=1 chapter=%1 lpcm=%2"_s.arg(chapter).arg(
                QString::fromLatin1(made.lpcm.mid(at, 16).toHex())));
        } else if (part.at(0) == u"end") {
            const qint64 at = cellAudioByte(made.plan, part.at(1).toInt() - 1);
            lines.append(u"end bytes=%1"_s.arg(made.lpcm.size() - at));
        } else {
            lines.append(u"left"_s);
        }
    }
    return lines;
}

void TstMenuDisc::navigation_data()
{
    QTest::addColumn<QString>("discName");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("expect");
    const QString eleven = u"11 NTSC menu"_s;
    QTest::newRow("11 NTSC: button 2 plays from chapter 2, back on page 1 at button 2")
        << eleven << QStringList{u"btn:2"_s} << QStringList{u"menu 1 1"_s, u"play 2"_s, u"end 2"_s, u"menu 1 2"_s};
    QTest::newRow("11 NTSC: down three times and enter plays track 4")
        << eleven << QStringList{u"key:ddde"_s} << QStringList{u"menu 1 1"_s, u"play 4"_s, u"end 4"_s, u"menu 1 4"_s};
    QTest::newRow("11 NTSC: up from the first row reaches play all, which plays from chapter 1")
        << eleven << QStringList{u"key:ue"_s} << QStringList{u"menu 1 1"_s, u"play 1"_s, u"end 1"_s, u"menu 1 all"_s};
    QTest::newRow("11 NTSC: right turns to page 2 on its prev button; track 11 returns to page 2")
        << eleven << QStringList{u"key:re"_s, u"btn:1"_s}
        << QStringList{u"menu 1 1"_s, u"menu 2 prev"_s, u"play 11"_s, u"end 11"_s, u"menu 2 1"_s};
    QTest::newRow("11 NTSC: next then prev comes back to page 1 on next")
        << eleven << QStringList{u"key:re"_s, u"key:e"_s}
        << QStringList{u"menu 1 1"_s, u"menu 2 prev"_s, u"menu 1 next"_s};
    QTest::newRow("11 NTSC: Menu key while track 3 plays returns to page 1 at button 3")
        << eleven << QStringList{u"menu:20000"_s, u"btn:3"_s}
        << QStringList{u"menu 1 1"_s, u"play 3"_s, u"left"_s, u"menu 1 3"_s};
    QTest::newRow("11 NTSC: Title key while track 11 plays returns to page 2")
        << eleven << QStringList{u"title:20000"_s, u"key:re"_s, u"btn:1"_s}
        << QStringList{u"menu 1 1"_s, u"menu 2 prev"_s, u"play 11"_s, u"left"_s, u"menu 2 1"_s};
    QStringList toLast{u"key:re"_s};
    QStringList pages{u"menu 1 1"_s, u"menu 2 prev"_s};
    for (int page = 3; page <= 10; ++page) {
        toLast.append(u"key:rre"_s);
        pages.append(u"menu %1 prev"_s.arg(page));
    }
    QTest::newRow("99 NTSC: nine pages on, track 99 returns to page 10 at button 9")
        << u"99 NTSC menu"_s << (toLast + QStringList{u"btn:9"_s})
        << (pages + QStringList{u"play 99"_s, u"end 99"_s, u"menu 10 9"_s});
    QTest::newRow("99 NTSC: button 10 on page 1 lands on chapter 10")
        << u"99 NTSC menu"_s << QStringList{u"btn:10"_s}
        << QStringList{u"menu 1 1"_s, u"play 10"_s, u"end 10"_s, u"menu 1 10"_s};
    QTest::newRow("1 PAL: its one button plays it and comes back to it")
        << u"1 PAL menu"_s << QStringList{u"btn:1"_s}
        << QStringList{u"menu 1 1"_s, u"play 1"_s, u"end 1"_s, u"menu 1 1"_s};
    QTest::newRow("1 PAL: down from the row reaches play all")
        << u"1 PAL menu"_s << QStringList{u"key:de"_s}
        << QStringList{u"menu 1 1"_s, u"play 1"_s, u"end 1"_s, u"menu 1 all"_s};
    QTest::newRow("10 NTSC at once: plays every byte, then page 1")
        << u"10 NTSC at once"_s << QStringList{} << QStringList{u"play 1"_s, u"end 1"_s, u"menu 1 1"_s};
    QTest::newRow("10 NTSC at once: the Menu key reaches the menu, track 10 from there")
        << u"10 NTSC at once"_s << QStringList{u"menu:30000"_s, u"btn:10"_s}
        << QStringList{u"play 1"_s, u"left"_s, u"menu 1 1"_s, u"play 10"_s, u"end 10"_s, u"menu 1 10"_s};
    QTest::newRow("14 PAL at once: then page 2's track 14, back on page 2")
        << u"14 PAL at once"_s << QStringList{u"key:re"_s, u"btn:2"_s}
        << QStringList{u"play 1"_s,  u"end 1"_s,  u"menu 1 1"_s, u"menu 2 prev"_s,
                       u"play 14"_s, u"end 14"_s, u"menu 2 2"_s};
}

void TstMenuDisc::navigation()
{
    QFETCH(QString, discName);
    QFETCH(QStringList, script);
    QFETCH(QStringList, expect);
    const Disc& made = disc(discName);
    QCOMPARE(made.result.text, made.result.text); // shown on failure below
    QVERIFY2(made.result.outcome == DiscResult::Outcome::Made, qPrintable(made.result.text));
    QStringList lines = navcheck(made.result.folder, script);
    // A key leaves the title part-way: how far depends on the reading ahead, so only that it left is checked.
    static const QRegularExpression endLine(u"^end bytes=\\d+$"_s);
    const QStringList wanted = expected(made, expect);
    for (qsizetype k = 0; k < lines.size() && k < wanted.size(); ++k) {
        if (wanted.at(k) == u"left" && endLine.match(lines.at(k)).hasMatch())
            lines[k] = u"left"_s;
    }
    QCOMPARE(lines, wanted);
}

void TstMenuDisc::titleUntouched_data()
{
    QTest::addColumn<QString>("discName");
    QTest::newRow("11 NTSC menu first") << u"11 NTSC menu"_s;
    QTest::newRow("14 PAL at once") << u"14 PAL at once"_s;
}

void TstMenuDisc::titleUntouched()
{
    QFETCH(QString, discName);
    const Disc& made = disc(discName);
    QVERIFY2(made.result.outcome == DiscResult::Outcome::Made, qPrintable(made.result.text));
    const Disc plain = make(discName, DiscKinds.at(discName), false);
    QVERIFY2(plain.result.outcome == DiscResult::Outcome::Made, qPrintable(plain.result.text));
    const auto read = [](const QString& folder, const QString& name) {
        QFile file(QDir(folder).filePath(u"VIDEO_TS/"_s + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray withMenu = read(made.result.folder, u"VTS_01_1.VOB"_s);
    QVERIFY(!withMenu.isEmpty());
    QVERIFY(withMenu == read(plain.result.folder, u"VTS_01_1.VOB"_s));
    // The disc without a menu has none: the comparison is between two different discs.
    QVERIFY(QFileInfo(QDir(made.result.folder).filePath(u"VIDEO_TS/VTS_01_0.VOB"_s)).size() > 0);
    QVERIFY(!QFileInfo::exists(QDir(plain.result.folder).filePath(u"VIDEO_TS/VTS_01_0.VOB"_s)));
}

void TstMenuDisc::mpvPlaysTheTitle_data()
{
    QTest::addColumn<QString>("discName");
    QTest::newRow("11 NTSC, 16/48 stereo") << u"11 NTSC menu"_s;
    // The menu's silence is in the title's format: a player meets no change of format at the title's end.
    QTest::newRow("3 NTSC, 16/48 mono") << u"3 NTSC mono menu"_s;
    QTest::newRow("3 PAL, 16/48 6 channels") << u"3 PAL 6ch menu"_s;
    QTest::newRow("3 NTSC, 24/96 stereo") << u"3 NTSC 24-96 menu"_s;
}

// mpv has no menus: it starts title 1 at once, plays it whole, sample for sample to the last, and stops.
void TstMenuDisc::mpvPlaysTheTitle()
{
    QFETCH(QString, discName);
    const Disc& made = disc(discName);
    QVERIFY2(made.result.outcome == DiscResult::Outcome::Made, qPrintable(made.result.text));
    const DiscFormat format = made.plan.format;
    const QString capture = m_dir->filePath(u"mpv %1.raw"_s.arg(discName));
    QProcess mpv;
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    // Its decoder's notices are let through: a change of the audio's format is one of them.
    mpv.start(u"mpv"_s, mpvPcmArguments(made.result.folder, capture, format.bits, format.channels)
                            << u"--no-really-quiet"_s << u"--msg-level=all=no,ffmpeg=info"_s << u"dvd://"_s);
    QVERIFY(mpv.waitForStarted());
    const bool ended = mpv.waitForFinished(RunTimeout);
    if (!ended) {
        mpv.kill();
        mpv.waitForFinished();
    }
    const QByteArray said = mpv.readAll();
    QVERIFY2(ended, said.constData());
    QVERIFY2(!said.contains("has changed"), said.constData());
    QFile file(capture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // In WAV byte order, as the sources are.
    const QByteArray played = mpvSamples(file.readAll(), format.bits);
    QVERIFY2(played.size() >= made.samples.size(),
             qPrintable(u"%1 of %2 bytes"_s.arg(played.size()).arg(made.samples.size())));
    QVERIFY(played.startsWith(made.samples));
    // After the last sample only silence: the padding, and the menu's, which mpv plays but cannot show.
    QCOMPARE(played.sliced(made.samples.size()), QByteArray(played.size() - made.samples.size(), '\0'));
}

// A button whose chapter was changed in the IFO is found by the self-check, with the page and button.
void TstMenuDisc::selfCheckFindsAWrongButton()
{
    const Disc& made = disc(u"11 NTSC menu"_s);
    QVERIFY2(made.result.outcome == DiscResult::Outcome::Made, qPrintable(made.result.text));
    const QString videoTs = QDir(made.result.folder).filePath(u"VIDEO_TS"_s);
    QCOMPARE(verifyMenus(made.layout, MenuStart::Menu, videoTs), QString());
    // The play-at-once choice is not what this disc's first play does.
    QVERIFY(!verifyMenus(made.layout, MenuStart::Title, videoTs).isEmpty());

    const QString copy = m_dir->filePath(u"changed/VIDEO_TS"_s);
    QVERIFY(QDir().mkpath(copy));
    for (const QString& name : {u"VIDEO_TS.IFO"_s, u"VTS_01_0.IFO"_s})
        QVERIFY(QFile::copy(QDir(videoTs).filePath(name), QDir(copy).filePath(name)));
    QFile ifo(QDir(copy).filePath(u"VTS_01_0.IFO"_s));
    QVERIFY(ifo.open(QIODevice::ReadWrite));
    QByteArray bytes = ifo.readAll();
    // Track 3's jump (JumpVTS_PTT title 1 chapter 3) now goes to chapter 4.
    const qsizetype at = bytes.indexOf(QByteArray::fromHex("3005000300010000"));
    QVERIFY(at > 0);
    bytes[at + 3] = 4;
    QVERIFY(ifo.seek(0) && ifo.write(bytes) == bytes.size());
    ifo.close();
    const QString problem = verifyMenus(made.layout, MenuStart::Menu, copy);
    QVERIFY2(problem.contains(u"1ページ目の3番目のボタン"_s), qPrintable(problem));
}

void TstMenuDisc::brokenMenuLeavesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says");
    QTest::newRow("no page drawn") << u"pages"_s << u"メニューの画面が描かれていません。"_s;
    QTest::newRow("a highlight that is no image: spumux refuses it") << u"highlight"_s << u"spumux"_s;
    QTest::newRow("a page that is no image: ffmpeg refuses it") << u"picture"_s << u"ffmpeg"_s;
    // The read-back names the file the disc lacks, not the hidden folder the run works in.
    QTest::newRow("dvdauthor reads the title, writes nothing and exits 0")
        << u"author"_s
        << u"作成したディスクの検証で不一致が見つかりました: VIDEO_TS.IFO を読めません(No such file or directory)。"_s;
}

// A menu that cannot be made fails the run with the reason in Japanese, and leaves nothing behind.
void TstMenuDisc::brokenMenuLeavesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, says);
    const QString parent = m_dir->filePath(u"broken "_s + fault);
    QVERIFY(QDir().mkpath(parent + u"/sources"_s));
    const NoiseTracks tracks = writeNoiseTracks(parent + u"/sources"_s, 16, 48000, 2, tinyLengths(3));
    DiscJob job;
    job.sources = tracks.sources;
    job.makeIso = false;
    job.outputFolder = parent + u"/DVD-Video"_s;
    MenuListing listing{u"壊れた盤"_s, {}};
    for (const DiscTrack& source : std::as_const(tracks.sources))
        listing.tracks.append(listedTrack(source.name, source.header, int(listing.tracks.size()) + 1));
    job.menu = drawDiscMenu(listing, QApplication::font(), job.system, {}, MenuStart::Menu);
    if (fault == u"pages")
        job.menu->pages.clear();
    else if (fault == u"highlight")
        job.menu->pages[0].highlight = "not a picture";
    else if (fault == u"picture")
        job.menu->pages[0].picture = "not a picture";
    const QByteArray path = qgetenv("PATH");
    if (fault == u"author") {
        // A stand-in for the authoring program, outside the folder that must be left as it was.
        const QString bin = m_dir->filePath(u"bin "_s + fault);
        QVERIFY(QDir().mkpath(bin));
        QFile script(QDir(bin).filePath(u"dvdauthor"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ncat title.vob > /dev/null; exit 0\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    }
    const QStringList before = listTree(parent);
    const DiscResult result = runDisc(job);
    qputenv("PATH", path);
    QCOMPARE(result.outcome, DiscResult::Outcome::Failed);
    QVERIFY2(result.text.contains(says), qPrintable(result.text));
    QCOMPARE(listTree(parent), before);
}

QTEST_MAIN(TstMenuDisc)
#include "tst_menudisc.moc"
