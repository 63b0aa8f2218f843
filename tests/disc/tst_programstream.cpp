// Our program stream as independent readers see it: a real disc authored from the written VOB for every
// DVD-Video LPCM form on NTSC and PAL, with tracks that end just before and after a frame boundary, one
// shorter than a GOP and one that starts in the last sample of a frame. dvdauthor must not warn, lsdvd
// must list the planned chapter frames, ffmpeg must decode the video silently and the audio bit-exact,
// mpv must play the title bit-exact and start each chapter on its track's first sample.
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
#include <QTemporaryDir>
#include <QtTest>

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
    const QByteArray raw = file.read(enough);
    if (bits == 16)
        return raw;
    QByteArray samples;
    samples.reserve(raw.size() / 4 * 3);
    for (qsizetype k = 0; k + 3 < raw.size(); k += 4)
        samples.append(raw.constData() + k + 1, 3);
    return samples;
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

    const StreamSchedule schedule = scheduleProgramStream(plan, still);
    QVERIFY2(schedule.problem.isEmpty(), qPrintable(schedule.problem));
    const QString vob = dir.filePath(u"title.vob"_s);
    {
        QFile out(vob);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        const QString problem = writeProgramStream(plan, still, schedule, out);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // dvdauthor takes it without a warning.
    const QString project = dir.filePath(u"project.xml"_s);
    {
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(authorXml(plan, vob));
    }
    const QString disc = dir.filePath(u"dvd"_s);
    QProcess author;
    author.setProcessChannelMode(QProcess::MergedChannels);
    author.start(u"dvdauthor"_s, dvdauthorArguments(project, disc));
    QVERIFY(author.waitForFinished(120000));
    const QString said = QString::fromUtf8(author.readAll());
    QCOMPARE(author.exitCode(), 0);
    QVERIFY2(!said.contains(u"WARN"_s) && !said.contains(u"ERR"_s), qPrintable(said));
    const QString videoTs = QDir(disc).filePath(u"VIDEO_TS"_s);
    QFile ifoFile(QDir(videoTs).filePath(u"VTS_01_0.IFO"_s));
    QVERIFY(ifoFile.open(QIODevice::ReadOnly));
    const IfoSummary ifo = readVtsIfo(ifoFile.readAll());
    QVERIFY2(ifo.error.isEmpty(), qPrintable(ifo.error));
    QCOMPARE(ifo.cells.size(), plan.tracks.size());
    // Our own read-back agrees.
    QCOMPARE(auditTitle(plan, videoTs), QString());

    // The packs counted without a schedule are the packs scheduled, the title VOBs the authoring program wrote
    // hold exactly them, and the folder is no larger than its size said.
    const qint64 packs = countProgramStreamPacks(plan, StillPictures(still));
    QCOMPARE(packs, qint64(schedule.packs.size()));
    QCOMPARE(QFileInfo(vob).size(), packs * 2048);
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

QTEST_GUILESS_MAIN(TstProgramStream)
#include "tst_programstream.moc"
