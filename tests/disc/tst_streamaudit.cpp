// The read-back audit of a title's program stream: a stream as written passes in every LPCM form, and each
// fault a player would meet is named, with hostile field values among them: a cell that does not open
// with its navigation pack, its I-frame and its track's first sample, a clock that goes back or runs too
// fast, a pack too late, a buffer that overflows, stamps that do not fit the stream.
#include "discbytes.h"
#include "noisetracks.h"
#include "wavbuilder.h"

#include "disc/discreader.h"
#include "disc/programstream.h"
#include "disc/streamaudit.h"
#include "disc/texts.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds short titles from noise tracks and patterned pictures and feeds their packs to TitleAudit
// in stream order. makeTitle goes from plan to templates, schedule and stream, and works out the
// cell sectors itself, so no authoring program is needed. initTestCase must run first: it fills
// m_title, from which faults_data derives its expected texts and of which faults damages a copy in
// one way per row. The other stream tests make their own titles for further formats and picture
// sizes, and the last one tries DecoderBuffer alone.
constexpr qsizetype Sector = 2048;

// Everything one title yields on its way to the audit. The later members are derived from the
// earlier ones, so a changed plan or picture needs a new title from makeTitle.
struct Title
{
    DiscPlan plan;
    StillPictures stills;
    StreamSchedule schedule;
    QByteArray stream;
    // One entry per chapter, in stream order. A pack fills exactly one sector, so the index of a
    // pack in the schedule is also its sector, counted from the start of the stream.
    QList<qint64> cellSectors;
};

// The first sector of each cell: the navigation packs of the chapters' first GOPs, as the walk makes them.
QList<qint64> chapterSectors(const DiscPlan& plan, const StillPictures& stills, const StreamSchedule& schedule)
{
    const QList<int> gops = gopLengths(plan);
    QList<qint64> chapterGops;
    qint64 frame = 0;
    for (qsizetype g = 0; g < gops.size(); frame += gops.at(g), ++g) {
        for (const PlannedTrack& track : plan.tracks) {
            if (track.chapterFrame == frame)
                chapterGops.append(g);
        }
    }
    QList<qint64> sectors;
    PackWalk walk(plan, stills, schedule);
    StreamSchedule::Pack pack;
    for (qint64 k = 0; walk.next(&pack); ++k) {
        if (pack.kind == StreamSchedule::Nav && chapterGops.contains(pack.from))
            sectors.append(k);
    }
    return sectors;
}

// Three tracks: 0.42 s, one shorter than a GOP, 0.6 s; twice the samples at 96 kHz. Picture k has an I-frame
// of firstBytes[k] and is filled with the byte 0x11 * (k + 1); it is shown from chapter firstChapters[k] on.
Title makeTitle(const QString& dir, int bits, qint32 rate, int channels, VideoSystem system,
                const QList<int>& firstBytes = {3000}, const QList<qsizetype>& firstChapters = {0})
{
    Title title;
    const qint64 scale = rate / 48000;
    const NoiseTracks noise =
        writeNoiseTracks(dir, bits, rate, channels, {20017 * scale, 3001 * scale + 1, 28801 * scale});
    const PlanOutcome planned = planDisc(noise.sources, system);
    title.plan = *planned.plan;
    const int gop = videoFacts(system).gop;
    QString problem;
    for (qsizetype k = 0; k < firstBytes.size(); ++k) {
        const QByteArray one = stillGop(gop, firstBytes.at(k), char(0x11 * (k + 1)));
        title.stills.templates.append(takeGopTemplate(one + one + one, gop, &problem));
    }
    title.stills.firstChapters = firstChapters;
    title.schedule = scheduleProgramStream(title.plan, title.stills);
    QBuffer buffer(&title.stream);
    buffer.open(QIODevice::WriteOnly);
    writeProgramStream(title.plan, title.stills, title.schedule, buffer);
    title.cellSectors = chapterSectors(title.plan, title.stills, title.schedule);
    return title;
}

// Hands every pack written to it to an audit as it comes, keeping none: a title of any length is checked.
class AuditDevice : public QIODevice
{
public:
    explicit AuditDevice(TitleAudit& audit) : m_audit(audit) { open(QIODevice::WriteOnly); }
    QString fault() const { return m_fault; }
    qint64 packs() const { return m_packs; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_pending.append(data, size);
        qsizetype at = 0;
        for (; at + Sector <= m_pending.size(); at += Sector, ++m_packs) {
            if (m_fault.isEmpty())
                m_fault = m_audit.addPack(QByteArrayView(m_pending).sliced(at, Sector));
        }
        m_pending.remove(0, at);
        return size;
    }

private:
    TitleAudit& m_audit;
    QByteArray m_pending;
    QString m_fault;
    qint64 m_packs = 0;
};

// Returns the first fault, or an empty string. The walk ends at that fault, so a row of the fault
// table must not cause an earlier one by accident. finish() is reached only when each pack passed
// by itself, and judges what shows at the end, such as missing frames, audio bytes or cells.
QString audit(const DiscPlan& plan, const QByteArray& stream, const QList<qint64>& cellSectors)
{
    TitleAudit audit(plan, cellSectors);
    for (qsizetype at = 0; at + Sector <= stream.size(); at += Sector) {
        const QString fault = audit.addPack(QByteArrayView(stream).sliced(at, Sector));
        if (!fault.isEmpty())
            return fault;
    }
    return audit.finish();
}

// The pack's clock in ticks of the system clock. It takes the index of a pack, whereas putScr
// takes a byte offset, so callers multiply by Sector there.
qint64 scrOf(const QByteArray& stream, qsizetype pack)
{
    PackSummary summary;
    readPack(QByteArrayView(stream).sliced(pack * Sector, Sector), &summary);
    return summary.scr;
}

// The first pack from 'from' on whose first packet has the stream id.
qsizetype packOf(const QByteArray& stream, int id, qsizetype from = 0)
{
    for (qsizetype k = from; (k + 1) * Sector <= stream.size(); ++k) {
        // A pack header takes 14 bytes here and a start code has its id in the fourth byte, hence
        // 14 + 3. A navigation pack opens with a system header, so it matches neither the video
        // nor the audio id.
        if (quint8(stream.at(k * Sector + 17)) == id)
            return k;
    }
    return -1;
}

// Where the substream number of the pack's first packet lies: after the PES header of its stated length.
qsizetype substreamOf(const QByteArray& stream, qsizetype pack)
{
    const qsizetype pes = pack * Sector + 14;
    // Nine fixed bytes, the last of which tells how many bytes of stamps and other optional fields
    // follow. With a length of 5, a single stamp, the substream number is at pes + 14.
    return pes + 9 + quint8(stream.at(pes + 8));
}

enum class Fault
{
    None,
    CellOnePackLate,
    TrackAudioBeforeItsCell,
    ClockBack,
    FasterThanMuxRate,
    LateFromPack,
    ChapterOpensWithP,
    VideoStampOffByATick,
    LpcmPointer,
    LpcmNoUnitButStamp,
    LpcmNoStamp,
    LastLpcmNoStamp,
    CellSector,
    MuxRateZero,
    LastPackMissing,
};

} // namespace

// Lets Fault be a column of the test table. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)

class TstStreamAudit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writtenTitlePasses_data();
    void writtenTitlePasses();
    void faults_data();
    void faults();
    void largeFirstPictureOverflowsTheAudioBuffer();
    void eachChapterShowsItsPicture_data();
    void eachChapterShowsItsPicture();
    void decoderBufferHoldsUntilLeaving();
    void anyChunkGivesTheSameStream_data();
    void anyChunkGivesTheSameStream();
    void titleOfSeveralChunksPasses();

private:
    QTemporaryDir m_dir;
    // Built once and then only read, so the order of the rows does not matter.
    Title m_title; // 16/48 stereo NTSC
};

void TstStreamAudit::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_dir.isValid());
    m_title = makeTitle(m_dir.path(), 16, 48000, 2, VideoSystem::Ntsc);
    QCOMPARE(m_title.schedule.problem, QString());
    // faults_data reads the second cell without asking whether it exists. Qt Test runs no test
    // function when initTestCase fails, so this check covers it.
    QCOMPARE(m_title.cellSectors.size(), 3);
}

void TstStreamAudit::writtenTitlePasses_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<VideoSystem>("system");
    QTest::newRow("16/48 stereo NTSC") << 16 << 48000 << 2 << VideoSystem::Ntsc;
    QTest::newRow("24/48 stereo PAL") << 24 << 48000 << 2 << VideoSystem::Pal;
    QTest::newRow("24/96 stereo PAL") << 24 << 96000 << 2 << VideoSystem::Pal;
    QTest::newRow("16/48 6 channels NTSC") << 16 << 48000 << 6 << VideoSystem::Ntsc;
}

void TstStreamAudit::writtenTitlePasses()
{
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(VideoSystem, system);
    QTemporaryDir dir;
    const Title title = makeTitle(dir.path(), bits, rate, channels, system);
    QCOMPARE(title.schedule.problem, QString());
    QCOMPARE(title.stream.size(), qsizetype(title.schedule.packCount) * Sector);
    QCOMPARE(audit(title.plan, title.stream, title.cellSectors), QString());
    QVERIFY(title.schedule.lpcmPeak <= DvdDisc::LpcmBufferBytes);
    QVERIFY(title.schedule.videoPeak <= DvdDisc::VideoBufferBytes);
}

void TstStreamAudit::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("expected");

    const Title& t = m_title;
    const qint64 cell2 = t.cellSectors.at(1);
    const qint64 frame2 = t.plan.tracks.at(1).chapterFrame;
    QTest::newRow("as written") << Fault::None << 0u << QString();
    QTest::newRow("cell 2 a pack after its navigation pack")
        << Fault::CellOnePackLate << 0u << DiscTexts::StreamCellStart.arg(2).arg(frame2);
    // The last audio packet of track 1 sits just before cell 2; behind the navigation pack it is heard
    // after the jump.
    const qint64 before = cellAudioByte(t.plan, 1);
    PackSummary last;
    readPack(QByteArrayView(t.stream).sliced((cell2 - 1) * Sector, Sector), &last);
    LpcmPacket lpcm;
    QString malformed;
    QVERIFY(lpcmPacket(last.packets.first(), &lpcm, &malformed));
    QTest::newRow("track 1's last packet behind cell 2's navigation pack")
        << Fault::TrackAudioBeforeItsCell << 0u
        << DiscTexts::StreamCellAudio.arg(2).arg(before - lpcm.payload.size()).arg(before);
    QTest::newRow("clock back") << Fault::ClockBack << 0u << DiscTexts::StreamClock.arg(6);
    QTest::newRow("a pack a tick too soon for the mux rate")
        << Fault::FasterThanMuxRate << 0u << DiscTexts::StreamClock.arg(6);
    QTest::newRow("every pack from cell 2 on a second late")
        << Fault::LateFromPack << 0u << DiscTexts::StreamLate.arg(cell2 + 2); // the navigation pack has no deadline
    QTest::newRow("cell 2 opens with a P-frame")
        << Fault::ChapterOpensWithP << 0u << DiscTexts::StreamCellStart.arg(2).arg(frame2);
    const qsizetype secondVideo = packOf(t.stream, DvdDisc::VideoStreamId, cell2);
    QTest::newRow("a picture stamped a tick late")
        << Fault::VideoStampOffByATick << 0u << DiscTexts::StreamTiming.arg(secondVideo + 1);
    const qsizetype firstAudio = packOf(t.stream, DvdDisc::PrivateStream1Id);
    for (const quint32 v : {0u, 1u, 0x7FFFu, 0xFFFFu})
        QTest::addRow("first-unit pointer %u", v)
            << Fault::LpcmPointer << v << DiscTexts::StreamTiming.arg(firstAudio + 1);
    QTest::newRow("a stamp but no unit") << Fault::LpcmNoUnitButStamp << 0u
                                         << DiscTexts::StreamTiming.arg(firstAudio + 1);
    // A packet a player has to place by a guess, whatever units it says start in it; the title's last may be one.
    const qsizetype laterAudio = packOf(t.stream, DvdDisc::PrivateStream1Id, cell2 + 1);
    for (const quint32 v : {0u, 1u, 0xFFu})
        QTest::addRow("an audio packet without a stamp, %u units", v)
            << Fault::LpcmNoStamp << v << DiscTexts::StreamUnstamped.arg(laterAudio + 1);
    QTest::newRow("the title's last audio packet without a stamp") << Fault::LastLpcmNoStamp << 0u << QString();
    for (const quint32 v : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        // A cell the walk never meets: the chapters from it on are never found.
        QTest::addRow("cell 2 at sector %u", v) << Fault::CellSector << v
                                                << DiscTexts::StreamLength.arg(t.plan.videoFrames)
                                                       .arg(t.plan.videoFrames)
                                                       .arg(t.plan.lpcmBytes())
                                                       .arg(t.plan.lpcmBytes())
                                                       .arg(1)
                                                       .arg(3);
    }
    QTest::newRow("cell 2 at sector 1") << Fault::CellSector << 1u << DiscTexts::StreamCellStart.arg(2).arg(frame2);
    QTest::newRow("mux rate 0") << Fault::MuxRateZero << 0u << DiscTexts::StreamClock.arg(1);
    QTest::newRow("last pack missing") << Fault::LastPackMissing << 0u << QString(u"short"_s);
}

void TstStreamAudit::faults()
{
    QFETCH(Fault, fault);
    QFETCH(quint32, value);
    QFETCH(QString, expected);
    const Title& t = m_title;
    QByteArray stream = t.stream;
    QList<qint64> cells = t.cellSectors;
    const qint64 cell2 = cells.at(1);
    switch (fault) {
    case Fault::None:
        break;
    case Fault::CellOnePackLate:
        cells[1] += 1;
        break;
    case Fault::TrackAudioBeforeItsCell: {
        // Swap the packs, each keeping the clock of its place.
        const QByteArray before = stream.mid((cell2 - 1) * Sector, Sector);
        const QByteArray nav = stream.mid(cell2 * Sector, Sector);
        const qint64 early = scrOf(stream, cell2 - 1);
        const qint64 late = scrOf(stream, cell2);
        stream.replace((cell2 - 1) * Sector, Sector, nav);
        stream.replace(cell2 * Sector, Sector, before);
        putScr(stream, (cell2 - 1) * Sector, early);
        putScr(stream, cell2 * Sector, late);
        cells[1] -= 1;
        break;
    }
    case Fault::ClockBack:
        putScr(stream, 5 * Sector, scrOf(stream, 4) - 1);
        break;
    case Fault::FasterThanMuxRate:
        putScr(stream, 5 * Sector, scrOf(stream, 4) + DvdDisc::PackSystemTicks - 2);
        break;
    case Fault::LateFromPack:
        for (qsizetype k = cell2; (k + 1) * Sector <= stream.size(); ++k)
            putScr(stream, k * Sector, scrOf(stream, k) + DvdDisc::SystemClockHz);
        break;
    case Fault::ChapterOpensWithP: {
        const qsizetype at = stream.indexOf(QByteArray::fromHex("00000100"), (cell2 + 1) * Sector);
        stream[at + 5] = char((quint8(stream.at(at + 5)) & ~0x38) | (2 << 3));
        break;
    }
    case Fault::VideoStampOffByATick: {
        const qsizetype pack = packOf(stream, DvdDisc::VideoStreamId, cell2);
        PackSummary summary;
        readPack(QByteArrayView(stream).sliced(pack * Sector, Sector), &summary);
        const qint64 pts = *summary.packets.first().pts + 1;
        const qsizetype at = pack * Sector + 14 + 9;
        stream[at + 3] = char(pts >> 7);
        stream[at + 4] = char(((pts << 1) & 0xFE) | 1);
        break;
    }
    case Fault::LpcmPointer:
        putU16(stream, substreamOf(stream, packOf(stream, DvdDisc::PrivateStream1Id)) + 2, value);
        break;
    case Fault::LpcmNoUnitButStamp:
        stream[substreamOf(stream, packOf(stream, DvdDisc::PrivateStream1Id)) + 1] = 0;
        break;
    case Fault::LpcmNoStamp:
    case Fault::LastLpcmNoStamp: {
        qsizetype pack = packOf(stream, DvdDisc::PrivateStream1Id, cell2 + 1);
        for (qsizetype k = pack; fault == Fault::LastLpcmNoStamp && k >= 0;
             k = packOf(stream, DvdDisc::PrivateStream1Id, k + 1))
            pack = k;
        // The stamp's five bytes become stuffing of the same header.
        const qsizetype pes = pack * Sector + 14;
        stream[pes + 7] = 0;
        stream.replace(pes + 9, 5, QByteArray(5, char(0xFF)));
        if (fault == Fault::LpcmNoStamp)
            stream[substreamOf(stream, pack) + 1] = char(value);
        break;
    }
    case Fault::CellSector:
        cells[1] = value;
        break;
    case Fault::MuxRateZero:
        stream[10] = 0;
        stream[11] = 0;
        stream[12] = 3;
        break;
    case Fault::LastPackMissing:
        stream.chop(Sector);
        break;
    }
    const QString found = audit(t.plan, stream, cells);
    if (expected == u"short"_s)
        QVERIFY2(found.startsWith(DiscTexts::StreamLength.section(u'%', 0, 0)), qPrintable(found));
    else
        QCOMPARE(found, expected);
}

void TstStreamAudit::largeFirstPictureOverflowsTheAudioBuffer()
{
    // At 576 kB/s the audio before a chapter waits in the buffer while the I-frame goes ahead of it.
    QTemporaryDir dir;
    const Title title = makeTitle(dir.path(), 24, 96000, 2, VideoSystem::Pal, {200000});
    // 200020 is the picture's 200000 bytes plus the 20 of its sequence and GOP headers. The
    // schedule and the audit each have to find the overflow.
    QCOMPARE(title.schedule.problem, DiscTexts::StillTooLarge.arg(u"200020"_s));
    const QString found = audit(title.plan, title.stream, title.cellSectors);
    QVERIFY2(found.contains(DiscTexts::AudioBufferName), qPrintable(found));
}

void TstStreamAudit::eachChapterShowsItsPicture_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<int>>("firstBytes");
    QTest::addColumn<QList<qsizetype>>("firstChapters");
    QTest::addColumn<QString>("problem");

    QTest::newRow("one picture for all three") << 48000 << QList<int>{3000} << QList<qsizetype>{0} << QString();
    // firstChapters counts from 0 and the row names from 1: {0, 1} gives chapter 1 the first
    // picture and chapters 2 and 3 the second.
    QTest::newRow("from chapter 2 a picture three times larger")
        << 48000 << QList<int>{3000, 9000} << QList<qsizetype>{0, 1} << QString();
    QTest::newRow("a picture per chapter, the middle one largest")
        << 48000 << QList<int>{2000, 40000, 4000} << QList<qsizetype>{0, 1, 2} << QString();
    QTest::newRow("24/96: the second picture alone too large for the audio before its chapter")
        << 96000 << QList<int>{3000, 200000} << QList<qsizetype>{0, 2} << DiscTexts::StillTooLarge.arg(u"200020"_s);
}

void TstStreamAudit::eachChapterShowsItsPicture()
{
    QFETCH(int, rate);
    QFETCH(QList<int>, firstBytes);
    QFETCH(QList<qsizetype>, firstChapters);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const Title title = makeTitle(dir.path(), 24, rate, 2, VideoSystem::Pal, firstBytes, firstChapters);
    QCOMPARE(title.schedule.problem, problem);
    // A title whose schedule has a problem is not expected to pass the audit.
    if (!problem.isEmpty())
        return;
    QCOMPARE(audit(title.plan, title.stream, title.cellSectors), QString());
    QCOMPARE(title.cellSectors.size(), 3);
    // Every GOP opens with its picture's sequence header, whose bytes are the picture's fill: the first
    // GOP of each cell, and each GOP after it up to the next cell, show the chapter's picture.
    qsizetype cell = -1;
    QSet<qsizetype> seen;
    for (qsizetype pack = 0; (pack + 1) * Sector <= title.stream.size(); ++pack) {
        // cell is -1 only until the first cell's sector, which is that of the first pack.
        if (cell + 1 < title.cellSectors.size() && title.cellSectors.at(cell + 1) == pack)
            ++cell;
        const qsizetype pes = pack * Sector + 14;
        if (quint8(title.stream.at(pes + 3)) != DvdDisc::VideoStreamId)
            continue;
        // The view runs on to the end of the stream, beyond this packet, but only its first five
        // bytes are looked at.
        const QByteArrayView payload = QByteArrayView(title.stream).sliced(pes + 9 + quint8(title.stream.at(pes + 8)));
        if (!payload.startsWith(QByteArray::fromHex("000001b3")))
            continue;
        // The picture in force is the last one whose first chapter is not after this cell. With
        // {0, 1} and cell 2, upper_bound stops at the end, index 2, and less 1 that is picture 1,
        // filled with 0x22.
        const qsizetype picture =
            std::upper_bound(firstChapters.cbegin(), firstChapters.cend(), cell) - firstChapters.cbegin() - 1;
        QVERIFY2(
            quint8(payload.at(4)) == 0x11 * (picture + 1),
            qPrintable(u"pack %1 of cell %2 shows 0x%3"_s.arg(pack).arg(cell + 1).arg(quint8(payload.at(4)), 0, 16)));
        seen.insert(cell);
    }
    // Without this the loop could pass without having found a sequence header in some cell.
    QCOMPARE(seen.size(), 3);
    QVERIFY(title.schedule.videoPeak <= DvdDisc::VideoBufferBytes);
    QVERIFY(title.schedule.lpcmPeak <= DvdDisc::LpcmBufferBytes);
}

void TstStreamAudit::decoderBufferHoldsUntilLeaving()
{
    DecoderBuffer buffer(1000);
    // Arrival time, bytes and leaving time: these 600 bytes stay in the buffer from 0 until 100.
    QVERIFY(buffer.arrive(0, 600, 100));
    QVERIFY(!buffer.arrive(50, 401, 200)); // 1001 held at 50
    DecoderBuffer again(1000);
    QVERIFY(again.arrive(0, 600, 100));
    // What leaves at a moment makes room for what arrives at that same moment, and a full buffer
    // is no overflow. So the peak below is 1000 and not 1600.
    QVERIFY(again.arrive(100, 1000, 200)); // the first 600 left at 100
    QCOMPARE(again.peak(), 1000);
}

void TstStreamAudit::anyChunkGivesTheSameStream_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("firstBytes");
    QTest::addColumn<qint64>("chunkPacks");
    for (const qint64 chunk : {qint64(1), qint64(7), qint64(100)}) {
        QTest::addRow("16/48 stereo, chunks of %lld packs", chunk) << 16 << 48000 << 2 << 30000 << chunk;
        QTest::addRow("24/96 stereo, chunks of %lld packs", chunk) << 24 << 96000 << 2 << 12000 << chunk;
    }
}

// A chunk's clocks depend on the packs after it: a walk in small chunks writes the stream of one chunk, with
// pictures large enough that their packs are sent well ahead and push the packs before them earlier still.
void TstStreamAudit::anyChunkGivesTheSameStream()
{
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, firstBytes);
    QFETCH(qint64, chunkPacks);
    QTemporaryDir dir;
    const Title whole = makeTitle(dir.path(), bits, rate, channels, VideoSystem::Pal, {firstBytes});
    QCOMPARE(whole.schedule.problem, QString());
    QCOMPARE(whole.schedule.chunkLatest.size(), 1);
    const StreamSchedule chunked = scheduleProgramStream(whole.plan, whole.stills, chunkPacks);
    QCOMPARE(chunked.problem, QString());
    QCOMPARE(chunked.packCount, whole.schedule.packCount);
    QCOMPARE(chunked.clock.firstPts, whole.schedule.clock.firstPts);
    QCOMPARE(chunked.lpcmPeak, whole.schedule.lpcmPeak);
    QByteArray stream;
    QBuffer buffer(&stream);
    buffer.open(QIODevice::WriteOnly);
    QCOMPARE(writeProgramStream(whole.plan, whole.stills, chunked, buffer), QString());
    QVERIFY(stream == whole.stream);
}

void TstStreamAudit::titleOfSeveralChunksPasses()
{
    // The packs are made again chunk by chunk, each chunk's clocks set from the bound of those after it: a title
    // of silent tracks (sparse files) over two chunks, 16 minutes of 16/48 stereo, is audited as written.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<DiscTrack> sources;
    for (const qint64 frames : {qint64(21600017), qint64(4801), qint64(24000003)}) {
        const QString path = dir.filePath(u"%1.wav"_s.arg(sources.size() + 1));
        WavShape shape = pcmShape(16, 48000, 2, qint32(frames * 4));
        shape.dataBytes = 0;
        QVERIFY(writeSparse(path, wavBytes(shape), 44 + frames * 4));
        sources.append({path, QFileInfo(path).fileName(), {}, std::nullopt});
    }
    const PlanOutcome planned = planDisc(sources, VideoSystem::Ntsc);
    QVERIFY2(planned.plan, qPrintable(planned.refusal));
    const DiscPlan& plan = *planned.plan;
    StillPictures stills;
    QString problem;
    const QByteArray one = stillGop(18, 3000, char(0x11));
    stills.templates.append(takeGopTemplate(one + one + one, 18, &problem));
    stills.firstChapters = {0};
    const StreamSchedule schedule = scheduleProgramStream(plan, stills);
    QCOMPARE(schedule.problem, QString());
    QVERIFY(schedule.packCount > schedule.chunkPacks);
    TitleAudit audit(plan, chapterSectors(plan, stills, schedule));
    AuditDevice out(audit);
    QCOMPARE(writeProgramStream(plan, stills, schedule, out), QString());
    QCOMPARE(out.packs(), schedule.packCount);
    QCOMPARE(out.fault(), QString());
    QCOMPARE(audit.finish(), QString());
}

QTEST_GUILESS_MAIN(TstStreamAudit)
#include "tst_streamaudit.moc"
