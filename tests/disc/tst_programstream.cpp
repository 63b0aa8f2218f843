// Our program stream as independent readers see it: a real disc authored from the written VOB for every
// DVD-Video LPCM form on NTSC and PAL, with tracks that end just before and after a frame boundary, one
// shorter than a GOP and one that starts in the last sample of a frame. dvdauthor must not warn, lsdvd
// must list the planned chapter frames, ffmpeg must decode the video silently and the audio bit-exact,
// mpv must play the title bit-exact and start each chapter on its track's first sample. Tracks that end inside
// an LPCM unit leave no audio packet without the unit's stamp (a pack walk of the test's own finds none), and
// HandBrake, which places packets by their stamps, plays such titles bit-exact where it is installed.
#include "mpvcapture.h"
#include "noisetracks.h"

#include "disc/discestimate.h"
#include "disc/discreader.h"
#include "disc/disctools.h"
#include "disc/programstream.h"
#include "disc/stillvideo.h"
#include "disc/streamaudit.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The first sample of video frame k, in samples of the given rate.
qint64 frameStart(qint64 k, qint32 rate, VideoSystem system)
{
    const VideoFacts video = videoFacts(system);
    const qint64 den = video.fpsNum;
    return (k * rate * video.fpsDen + den - 1) / den;
}

// Track lengths with awkward joins: track 2 starts in the last sample of a frame, track 2 ends one
// sample before a frame boundary, track 3 one sample after one, track 4 is shorter than a GOP, and the
// last track ends anywhere.
QList<qint64> awkwardLengths(qint32 rate, VideoSystem system, qint64 longer)
{
    const qint64 s2 = frameStart(31 + longer, rate, system) - 1;
    const qint64 s3 = frameStart(57 + longer, rate, system) - 1;
    const qint64 s4 = frameStart(90 + longer, rate, system) + 1;
    const qint64 s5 = s4 + frameStart(9, rate, system) + 7;
    const qint64 s6 = s5 + frameStart(40, rate, system) + 333;
    const qint64 end = s6 + frameStart(21, rate, system) + 1111;
    return {s2, s3 - s2, s4 - s3, s5 - s4, s6 - s5, end - s6};
}

GopTemplate encodeTemplate(const QString& dir, VideoSystem system)
{
    const QString frame = QDir(dir).filePath(u"still.yuv"_s);
    const QString video = QDir(dir).filePath(u"template.m2v"_s);
    QFile file(frame);
    if (!file.open(QIODevice::WriteOnly) || file.write(blackFrame(system)) != stillFrameBytes(system))
        return {};
    file.close();
    if (runProgram(u"ffmpeg"_s, templateArguments(system, frame, video, 3, 300)).isNull())
        return {};
    QFile encoded(video);
    if (!encoded.open(QIODevice::ReadOnly))
        return {};
    QString problem;
    const GopTemplate still = takeGopTemplate(encoded.readAll(), videoFacts(system).gop, &problem);
    if (!problem.isEmpty())
        qWarning("template: %s", qPrintable(problem));
    return still;
}

// What mpv plays of the disc folder from the given start, as raw samples in WAV byte order; the
// capture is ended once it holds bytes bytes.
QByteArray mpvCapture(const QString& disc, const QString& start, const QString& capture, int bits, int channels,
                      qint64 bytes)
{
    QFile::remove(capture);
    QProcess mpv;
    mpv.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args = mpvPcmArguments(disc, capture, bits, channels);
    // A chapter is entered as a player enters it, at the first pack of the VOBU that holds the time: mpv's
    // precise seek would instead cut at its own idea of the chapter's time, whole video frames that lie
    // before a track starting inside a frame.
    if (!start.isEmpty())
        args << u"--start="_s + start << u"--hr-seek=no"_s;
    args << u"dvd://"_s;
    mpv.start(u"mpv"_s, args);
    if (!mpv.waitForStarted())
        return {};
    const qint64 enough = bytes / (bits == 16 ? 2 : 3) * (bits == 16 ? 2 : 4);
    QDeadlineTimer deadline(120000);
    while (QFileInfo(capture).size() < enough && !deadline.hasExpired() && mpv.state() == QProcess::Running)
        QTest::qWait(20);
    mpv.kill();
    mpv.waitForFinished();
    QFile file(capture);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return mpvSamples(file.read(enough), bits);
}

// One LPCM packet as the pack walk below finds it.
struct LpcmSeen
{
    qint64 vobPack = 0; // counted over all of the title's VOB files
    qint64 from = 0;    // the LPCM stream's byte its payload starts at
    qint64 bytes = 0;
    int units = 0;   // the header's count of units starting in the packet
    int pointer = 0; // the header's pointer to the first of them
    std::optional<qint64> pts;
};

int be16(const QByteArray& b, qsizetype at)
{
    return (quint8(b.at(at)) << 8) | quint8(b.at(at + 1));
}

// The LPCM packets of VTS_01_1.VOB, VTS_01_2.VOB, ... in order, read by the test itself from the MPEG-2 pack
// and PES layout rather than by the disc's own reader. An empty list when a pack does not parse.
QList<LpcmSeen> walkLpcm(const QString& videoTs)
{
    QList<LpcmSeen> seen;
    qint64 audio = 0;
    qint64 pack = 0;
    for (int n = 1; n <= 9; ++n) {
        QFile file(QDir(videoTs).filePath(u"VTS_01_%1.VOB"_s.arg(n)));
        if (!file.open(QIODevice::ReadOnly))
            break;
        for (QByteArray b = file.read(2048); b.size() == 2048; b = file.read(2048), ++pack) {
            if (!b.startsWith(QByteArray::fromHex("000001ba")))
                return {};
            qsizetype at = 14 + (quint8(b.at(13)) & 7);
            while (at + 6 <= b.size() && b.mid(at, 3) == QByteArray::fromHex("000001")) {
                const int id = quint8(b.at(at + 3));
                const qsizetype end = at + 6 + be16(b, at + 4);
                if (end > b.size())
                    return {};
                if (id == 0xBD) {
                    const int flags = quint8(b.at(at + 7));
                    const qsizetype sub = at + 9 + quint8(b.at(at + 8));
                    if (quint8(b.at(sub)) == 0xA0) {
                        LpcmSeen packet;
                        packet.vobPack = pack;
                        packet.from = audio;
                        packet.bytes = end - (sub + 7);
                        packet.units = quint8(b.at(sub + 1));
                        packet.pointer = be16(b, sub + 2);
                        if (flags & 0x80) {
                            const qint64 p = at + 9;
                            packet.pts = (qint64(quint8(b.at(p)) & 0x0E) << 29) | (qint64(quint8(b.at(p + 1))) << 22) |
                                         (qint64(quint8(b.at(p + 2)) & 0xFE) << 14) |
                                         (qint64(quint8(b.at(p + 3))) << 7) | (quint8(b.at(p + 4)) >> 1);
                        }
                        audio += packet.bytes;
                        seen.append(packet);
                    }
                }
                at = end;
            }
        }
    }
    return seen;
}

// What the walk finds wrong with the title's LPCM packets, or an empty text: every packet but the title's
// last holds the start of a 1/600 s unit, its pointer on that start and its stamp the unit's time; the
// stream is as long as planned; and a packet begins at each track's first sample (for 24 bits, at the
// frame pair holding it).
QString lpcmPacketProblem(const QString& videoTs, const DiscPlan& plan)
{
    const QList<LpcmSeen> seen = walkLpcm(videoTs);
    if (seen.isEmpty())
        return u"no LPCM packet found"_s;
    const qint64 frameBytes = plan.format.frameBytes();
    const qint64 unit = frameBytes * plan.format.rate / 600;
    std::optional<qint64> base;
    QSet<qint64> starts;
    for (qsizetype k = 0; k < seen.size(); ++k) {
        const LpcmSeen& p = seen.at(k);
        starts.insert(p.from);
        const bool last = k + 1 == seen.size();
        if (!p.pts || p.units == 0) {
            if (last)
                continue;
            return u"packet %1 of %2 (pack %3, stream bytes %4 to %5) starts no unit: %6 units, %7"_s.arg(k + 1)
                .arg(seen.size())
                .arg(p.vobPack + 1)
                .arg(p.from)
                .arg(p.from + p.bytes)
                .arg(p.units)
                .arg(p.pts ? u"stamped"_s : u"no stamp"_s);
        }
        const qint64 first = p.from + p.pointer - 4;
        if (first < p.from || first >= p.from + p.bytes || first % unit != 0)
            return u"packet %1: its pointer %2 is on no unit start"_s.arg(k + 1).arg(p.pointer);
        const qint64 at = *p.pts - first / unit * 150;
        if (base && *base != at)
            return u"packet %1: stamp %2 is not its unit's time"_s.arg(k + 1).arg(*p.pts);
        base = at;
    }
    if (seen.last().from + seen.last().bytes != plan.paddedFrames * frameBytes)
        return u"%1 LPCM bytes, planned %2"_s.arg(seen.last().from + seen.last().bytes)
            .arg(plan.paddedFrames * frameBytes);
    for (qsizetype k = 0; k < plan.tracks.size(); ++k) {
        const qint64 start = plan.tracks.at(k).start;
        const qint64 byte = (plan.format.bits == 24 ? start - start % 2 : start) * frameBytes;
        if (!starts.contains(byte))
            return u"no packet starts with track %1"_s.arg(k + 1);
    }
    return {};
}

// The payload of a full LPCM packet: a pack less its header (14 bytes), the PES header with room for a stamp
// (9 + 5), the substream id and LPCM header (7), in whole frame pairs.
qint64 fullLpcmPayload(qint64 frameBytes)
{
    const qint64 room = 2048 - 14 - 9 - 5 - 7;
    return room - room % (2 * frameBytes);
}

// The length of a track from a unit start on, at least least samples, that ends inside a unit and whose audio
// cut into full packets from its first sample would end in a packet of tail samples holding no unit start:
// the packet a player has to place without a stamp. 0 if there is none below a million samples.
qint64 lengthEndingInPacketOf(qint64 tail, qint64 least, const DiscFormat& format)
{
    const qint64 frameBytes = format.frameBytes();
    const qint64 payload = fullLpcmPayload(frameBytes) / frameBytes;
    const qint64 unit = format.rate / 600;
    for (qint64 length = least; length < 1000000; ++length) {
        const bool noUnit = (length - tail + unit - 1) / unit * unit >= length;
        if (length % payload == tail && noUnit && length % unit != 0)
            return length;
    }
    return 0;
}

// HandBrake's arguments for the disc folder's title 1 to a Matroska file with the audio in lossless FLAC.
// Titles shorter than its default minimum of ten seconds are taken too.
QStringList handbrakeArguments(const QString& disc, const QString& output, int bits, int channels)
{
    const char* mixdown = channels == 1 ? "mono" : channels == 8 ? "7point1" : "stereo";
    return {u"-i"_s, disc, u"--title"_s, u"1"_s, u"--min-duration"_s, u"0"_s, u"-o"_s, output, u"-f"_s, u"av_mkv"_s,
            // The video: small and quick.
            u"-e"_s, u"x264"_s, u"--encoder-preset"_s, u"ultrafast"_s, u"-q"_s, u"40"_s, u"-w"_s, u"160"_s, u"-l"_s,
            u"120"_s,
            // The audio: lossless, at 48 kHz and the disc's channels, no gain, no range compression.
            u"-E"_s, bits == 16 ? u"flac16"_s : u"flac24"_s, u"-R"_s, u"48"_s, u"-6"_s, QString::fromLatin1(mixdown),
            u"--gain"_s, u"0"_s, u"-D"_s, u"0"_s};
}

// Writes the title, authors it with dvdauthor into dir/dvd and returns its VIDEO_TS folder; fails the test
// on any warning.
QString authorTitle(const QString& dir, const DiscPlan& plan, const GopTemplate& still)
{
    const StreamSchedule schedule = scheduleProgramStream(plan, still);
    if (!schedule.problem.isEmpty()) {
        qWarning("schedule: %s", qPrintable(schedule.problem));
        return {};
    }
    const QString vob = QDir(dir).filePath(u"title.vob"_s);
    {
        QFile out(vob);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !writeProgramStream(plan, still, schedule, out).isEmpty())
            return {};
    }
    const QString project = QDir(dir).filePath(u"project.xml"_s);
    {
        QFile file(project);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(authorXml(plan, vob));
    }
    const QString disc = QDir(dir).filePath(u"dvd"_s);
    QProcess author;
    author.setProcessChannelMode(QProcess::MergedChannels);
    author.start(u"dvdauthor"_s, dvdauthorArguments(project, disc));
    if (!author.waitForFinished(120000))
        return {};
    const QString said = QString::fromUtf8(author.readAll());
    if (author.exitCode() != 0 || said.contains(u"WARN"_s) || said.contains(u"ERR"_s)) {
        qWarning("dvdauthor: %s", qPrintable(said));
        return {};
    }
    QFile::remove(vob);
    return QDir(disc).filePath(u"VIDEO_TS"_s);
}

QList<qint64> lsdvdChapterMs(const QString& disc)
{
    const QString text = QString::fromUtf8(runProgram(u"lsdvd"_s, {u"-c"_s, disc}));
    QList<qint64> lengths;
    const QRegularExpression length(u"Chapter: \\d+, Length: (\\d+):(\\d+):(\\d+)\\.(\\d+)"_s);
    for (const QRegularExpressionMatch& m : length.globalMatch(text))
        lengths.append(
            ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) * 1000 +
            m.captured(4).toLongLong());
    return lengths;
}

} // namespace

class TstProgramStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void realDisc_data();
    void realDisc();
    void everyAudioPacketStartsAUnit_data();
    void everyAudioPacketStartsAUnit();
    void handbrakePlaysTheTitleBitExact_data();
    void handbrakePlaysTheTitleBitExact();

private:
    QTemporaryDir m_dir;
    GopTemplate m_ntsc;
    GopTemplate m_pal;
};

void TstProgramStream::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_dir.isValid());
    QDir().mkpath(m_dir.filePath(u"ntsc"_s));
    QDir().mkpath(m_dir.filePath(u"pal"_s));
    m_ntsc = encodeTemplate(m_dir.filePath(u"ntsc"_s), VideoSystem::Ntsc);
    m_pal = encodeTemplate(m_dir.filePath(u"pal"_s), VideoSystem::Pal);
    QCOMPARE(m_ntsc.pictures.size(), 18);
    QCOMPARE(m_pal.pictures.size(), 15);
}

void TstProgramStream::realDisc_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<VideoSystem>("system");
    QTest::addColumn<int>("longer"); // frames added to the first track
    const struct
    {
        int bits, rate, channels;
    } formats[] = {{16, 48000, 2}, {24, 48000, 2}, {24, 96000, 2}, {16, 48000, 6}};
    for (const auto& f : formats) {
        for (const VideoSystem system : {VideoSystem::Ntsc, VideoSystem::Pal}) {
            QTest::addRow("%d/%d %dch %s", f.bits, f.rate / 1000, f.channels, videoFacts(system).name)
                << f.bits << f.rate << f.channels << system << 0;
        }
    }
    // A chapter of more than 500 frames: its NTSC cell time would be a frame longer if it were counted
    // in 1/30 s.
    QTest::newRow("16/48 2ch ntsc, a first chapter of 631 frames") << 16 << 48000 << 2 << VideoSystem::Ntsc << 600;
}

void TstProgramStream::realDisc()
{
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(VideoSystem, system);
    QFETCH(int, longer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const NoiseTracks noise = writeNoiseTracks(dir.path(), bits, rate, channels, awkwardLengths(rate, system, longer));
    const PlanOutcome planned = planDisc(noise.sources, system);
    QVERIFY2(planned.plan, qPrintable(planned.refusal));
    const DiscPlan& plan = *planned.plan;
    const GopTemplate& still = system == VideoSystem::Ntsc ? m_ntsc : m_pal;

    // dvdauthor takes it without a warning.
    const QString videoTs = authorTitle(dir.path(), plan, still);
    QVERIFY(!videoTs.isEmpty());
    const QString disc = QFileInfo(videoTs).path();
    QFile ifoFile(QDir(videoTs).filePath(u"VTS_01_0.IFO"_s));
    QVERIFY(ifoFile.open(QIODevice::ReadOnly));
    const IfoSummary ifo = readVtsIfo(ifoFile.readAll());
    QVERIFY2(ifo.error.isEmpty(), qPrintable(ifo.error));
    QCOMPARE(ifo.cells.size(), plan.tracks.size());
    // Our own read-back agrees, and every audio packet carries its unit's stamp.
    QCOMPARE(auditTitle(plan, videoTs), QString());
    QCOMPARE(lpcmPacketProblem(videoTs, plan), QString());

    // The packs counted without a schedule are the packs scheduled, the title VOBs the authoring program wrote
    // hold exactly them, and the folder is no larger than its size said.
    const qint64 packs = countProgramStreamPacks(plan, StillPictures(still));
    QCOMPARE(packs, scheduleProgramStream(plan, still).packCount);
    qint64 titleVobs = 0;
    qint64 folder = 0;
    for (const QFileInfo& file : QDir(videoTs).entryInfoList(QDir::Files)) {
        folder += file.size();
        if (file.fileName().startsWith(u"VTS_01_"_s) && file.fileName().endsWith(u".VOB"_s) &&
            file.fileName() != u"VTS_01_0.VOB"_s)
            titleVobs += file.size();
    }
    QCOMPARE(titleVobs, packs * 2048);
    const DiscSize size = discSize(plan, packs, 0, 0);
    QVERIFY2(folder <= size.folder && size.folder - folder < 512 * 1024,
             qPrintable(u"folder %1 bytes, its size %2"_s.arg(folder).arg(size.folder)));
    // Before the picture is encoded the estimate is no smaller.
    QVERIFY(estimatedDiscSize(plan, false).folder >= size.folder);

    // lsdvd: every chapter as long as its planned frames (NTSC counted in 30 a second by the authoring
    // program, lsdvd then showing them at 29.97).
    const QList<qint64> chapterMs = lsdvdChapterMs(disc);
    QCOMPARE(chapterMs.size(), plan.tracks.size());
    for (qsizetype k = 0; k < plan.tracks.size(); ++k) {
        const qint64 frames = plan.chapterFrames(k);
        const qint64 counted = frames;
        QCOMPARE(ifo.cells.at(k).frames, counted);
        // lsdvd shows NTSC frames counted at 30 as frames of 1/29.97 s.
        const qint64 expected = system == VideoSystem::Pal
                                    ? frames * 1000 / 25
                                    : qint64(double(counted / 30) * 1000.0 + double(counted % 30) * 1000.0 / 29.97);
        // lsdvd prints whole milliseconds of frames of 1/29.97 s: the last digit may round either way.
        QVERIFY2(qAbs(chapterMs.at(k) - expected) <= 1,
                 qPrintable(u"chapter %1: %2 ms, planned %3 frames (%4 ms)"_s.arg(k + 1)
                                .arg(chapterMs.at(k))
                                .arg(frames)
                                .arg(expected)));
    }

    // ffmpeg decodes the video with no message and the audio bit-exact.
    const QByteArray videoErrors =
        runProgram(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-i"_s, QDir(videoTs).filePath(u"VTS_01_1.VOB"_s),
                                 u"-map"_s, u"0:v"_s, u"-f"_s, u"null"_s, u"-"_s});
    QVERIFY(!videoErrors.isNull());
    const QByteArray expectedAudio =
        noise.samples + QByteArray((plan.paddedFrames - plan.sourceFrames) * plan.format.frameBytes(), '\0');
    const QByteArray decoded =
        runProgram(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-i"_s, QDir(videoTs).filePath(u"VTS_01_1.VOB"_s),
                                 u"-map"_s, u"0:a"_s, u"-c:a"_s, bits == 16 ? u"pcm_s16le"_s : u"pcm_s24le"_s, u"-f"_s,
                                 bits == 16 ? u"s16le"_s : u"s24le"_s, u"-"_s});
    QCOMPARE(decoded.size(), expectedAudio.size());
    QVERIFY(decoded == expectedAudio);

    // mpv plays the whole title bit-exact, and each chapter from its cell's first sample. "--start=#N" is
    // a time seek to the chapter's time, which mpv turns into 90 kHz ticks through a double: 5.56 s came
    // out as 500,399 ticks, a tick before the cell, and landed in the chapter before. The time of the
    // middle of the cell's first GOP is the same seek without that rounding.
    const QList<int> gops = gopLengths(plan);
    const QString capture = dir.filePath(u"capture.raw"_s);
    const QByteArray played = mpvCapture(disc, {}, capture, bits, channels, noise.samples.size());
    QVERIFY(played == noise.samples.left(played.size()));
    QCOMPARE(played.size(), noise.samples.size());
    const qint64 frameBytes = plan.format.frameBytes();
    qint64 gopFrame = 0;
    qsizetype gop = 0;
    for (qsizetype k = 1; k < plan.tracks.size(); ++k) {
        while (gopFrame < plan.tracks.at(k).chapterFrame)
            gopFrame += gops.at(gop++);
        const QString seconds =
            QString::number(plan.frameSeconds(gopFrame) + plan.frameSeconds(gops.at(gop)) / 2, 'f', 4);
        const qint64 from = cellAudioByte(plan, k);
        const qint64 bytes = std::min<qint64>(noise.samples.size() - from, 4000 * frameBytes);
        const QByteArray jump = mpvCapture(disc, seconds, capture, bits, channels, bytes);
        const qsizetype found = noise.samples.indexOf(jump.left(64 * frameBytes));
        if (jump != noise.samples.mid(from, bytes))
            qWarning("chapter %d: capture found at byte %lld, cell starts at %lld (frame bytes %lld), size %lld",
                     int(k + 1), qint64(found), from, frameBytes, qint64(jump.size()));
        QVERIFY2(jump == noise.samples.mid(from, bytes),
                 qPrintable(u"chapter %1 starts elsewhere (%2 bytes captured)"_s.arg(k + 1).arg(jump.size())));
    }
}

namespace {

// The rows of the formats and of the two ways a track can end inside a unit, for the tests below. HandBrake
// puts out no more than 48 kHz, has no layout of five channels, and takes six as another 5.1 whose centre and
// LFE it mixes away: its rows are those it can play unchanged.
void packetRows(bool handbrake = false)
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("unitLess"); // the stampless packet as much of a unit as can be, or one sample
    const struct
    {
        int bits, rate, channels;
    } formats[] = {{16, 48000, 2}, {24, 48000, 2}, {24, 96000, 2}, {16, 48000, 1},
                   {16, 48000, 6}, {24, 48000, 5}, {16, 48000, 8}};
    for (const auto& f : formats) {
        if (handbrake && (f.rate != 48000 || f.channels == 5 || f.channels == 6))
            continue;
        for (const bool unitLess : {false, true})
            QTest::addRow("%d/%d %dch, tracks ending in a packet of %s", f.bits, f.rate / 1000, f.channels,
                          unitLess       ? "most of a unit"
                          : f.bits == 24 ? "a frame pair"
                                         : "a sample")
                << f.bits << f.rate << f.channels << unitLess;
    }
}

// Four tracks: the first and the third end inside a unit, so that full packets from each one's first sample
// would leave a last packet with no unit start in it, of one sample or of as much of a unit as can be; the
// second ends on a unit start, so the third starts on one; the fourth ends the title.
QList<qint64> tracksEndingInsideUnits(const DiscFormat& format, bool unitLess)
{
    // A 24-bit packet holds whole frame pairs: its last packet is at least a pair.
    const qint64 step = format.bits == 24 ? 2 : 1;
    const qint64 unit = format.rate / 600;
    const qint64 least = format.rate / 20; // longer than a video frame: each track is a chapter of its own
    qint64 ending = 0;
    for (qint64 tail = unitLess ? unit - step : step; ending == 0 && tail > 0; tail -= step)
        ending = lengthEndingInPacketOf(tail, least, format);
    const qint64 filler = least + unit - ending % unit;
    return {ending, filler, ending, format.rate / 10 + 7};
}

struct UnitTitle
{
    NoiseTracks noise;
    DiscPlan plan;
    QString videoTs; // empty when the title could not be made
};

// The tracks of tracksEndingInsideUnits, the last one lastFrames long where given, as a title authored in dir.
UnitTitle authorUnitTitle(const QString& dir, const DiscFormat& format, bool unitLess, const GopTemplate& still,
                          qint64 lastFrames = 0)
{
    UnitTitle title;
    QList<qint64> lengths = tracksEndingInsideUnits(format, unitLess);
    if (lastFrames > 0)
        lengths.last() = lastFrames;
    if (lengths.first() == 0)
        return title;
    title.noise = writeNoiseTracks(dir, format.bits, format.rate, format.channels, lengths);
    const PlanOutcome planned = planDisc(title.noise.sources, VideoSystem::Ntsc);
    if (!planned.plan) {
        qWarning("plan: %s", qPrintable(planned.refusal));
        return title;
    }
    title.plan = *planned.plan;
    title.videoTs = authorTitle(dir, title.plan, still);
    return title;
}

} // namespace

void TstProgramStream::everyAudioPacketStartsAUnit_data()
{
    packetRows();
}

void TstProgramStream::everyAudioPacketStartsAUnit()
{
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(bool, unitLess);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const UnitTitle title = authorUnitTitle(dir.path(), {bits, rate, channels}, unitLess, m_ntsc);
    QVERIFY(!title.videoTs.isEmpty());
    QCOMPARE(lpcmPacketProblem(title.videoTs, title.plan), QString());
    QCOMPARE(auditTitle(title.plan, title.videoTs), QString());
}

void TstProgramStream::handbrakePlaysTheTitleBitExact_data()
{
    packetRows(true);
}

// HandBrake places each LPCM packet by its stamp; one without a stamp it placed a unit off, a glitch at the
// cell. Its lossless FLAC of the title, decoded, must be the tracks sample for sample.
void TstProgramStream::handbrakePlaysTheTitleBitExact()
{
    if (QStandardPaths::findExecutable(u"HandBrakeCLI"_s).isEmpty())
        QSKIP("HandBrakeCLI (package handbrake-cli) is not installed");
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(bool, unitLess);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // HandBrake takes a title only where it finds enough different pictures to preview: some seconds.
    const UnitTitle title = authorUnitTitle(dir.path(), {bits, rate, channels}, unitLess, m_ntsc, 12 * rate + 7);
    QVERIFY(!title.videoTs.isEmpty());
    const QString& videoTs = title.videoTs;
    const NoiseTracks& noise = title.noise;
    const QString encoded = dir.filePath(u"title.mkv"_s);
    QProcess handbrake;
    handbrake.setProcessChannelMode(QProcess::MergedChannels);
    handbrake.start(u"HandBrakeCLI"_s, handbrakeArguments(QFileInfo(videoTs).path(), encoded, bits, channels));
    QVERIFY(handbrake.waitForFinished(300000));
    const QByteArray said = handbrake.readAll();
    QVERIFY2(handbrake.exitStatus() == QProcess::NormalExit && handbrake.exitCode() == 0, said.constData());
    const QByteArray decoded =
        runProgram(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-i"_s, encoded, u"-map"_s, u"0:a"_s, u"-f"_s,
                                 bits == 16 ? u"s16le"_s : u"s24le"_s, u"-"_s});
    QVERIFY(!decoded.isNull());
    // HandBrake 1.6 leaves out the encoder's last, partial FLAC block of 4,608 frames: what it plays ends up to
    // that much early, and every sample it plays is the tracks' own.
    const qint64 frameBytes = bits / 8 * channels;
    QVERIFY2(decoded.size() + 4608 * frameBytes >= noise.samples.size(),
             qPrintable(u"%1 bytes decoded, %2 in the tracks"_s.arg(decoded.size()).arg(noise.samples.size())));
    const QByteArray played = noise.samples.left(decoded.size());
    if (decoded.left(played.size()) != played) {
        qsizetype at = 0;
        while (played.at(at) == decoded.at(at))
            ++at;
        QFAIL(qPrintable(u"the first difference is at sample frame %1 of %2"_s.arg(at / frameBytes)
                             .arg(noise.samples.size() / frameBytes)));
    }
}

QTEST_GUILESS_MAIN(TstProgramStream)
#include "tst_programstream.moc"
