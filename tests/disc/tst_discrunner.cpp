// The disc as independent readers see it: noise tracks of odd lengths in every DVD-Video LPCM form, NTSC and
// PAL, decoded by ffmpeg, listed by lsdvd and played by mpv from the ISO; every refusal, failing program and
// stop leaves nothing behind; the self-check catches a changed byte.
#include "mpvcapture.h"
#include "noisetracks.h"

#include "disc/discestimate.h"
#include "disc/discreader.h"
#include "disc/discrunner.h"
#include "disc/disctools.h"
#include "disc/discverify.h"
#include "disc/programstream.h"
#include "disc/texts.h"

#include "wavbuilder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/file.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int RunTimeout = 150000; // a few seconds of audio; minutes under the sanitizers on a busy machine

// Track lengths in frames at 48 kHz, none a whole number of LPCM units or video frames; doubled plus one at 96.
QList<qint64> oddLengths(qint32 rate)
{
    const QList<qint64> at48{24017, 16803, 28801};
    QList<qint64> lengths;
    for (const qint64 frames : at48)
        lengths.append(rate == 96000 ? 2 * frames + 1 : frames);
    return lengths;
}

QStringList vobFiles(const QString& videoTs)
{
    QStringList files;
    for (const QString& name : QDir(videoTs).entryList({u"VTS_01_*.VOB"_s}, QDir::Files, QDir::Name)) {
        if (name != u"VTS_01_0.VOB"_s)
            files.append(QDir(videoTs).filePath(name));
    }
    return files;
}

// The audio of the VOBs as ffmpeg decodes it, in WAV byte order.
QByteArray decodedAudio(const QString& videoTs, int bits)
{
    const QString codec = bits == 16 ? u"pcm_s16le"_s : u"pcm_s24le"_s;
    const QString format = bits == 16 ? u"s16le"_s : u"s24le"_s;
    return runProgram(u"ffmpeg"_s,
                      {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-i"_s, u"concat:"_s + vobFiles(videoTs).join(u'|'),
                       u"-map"_s, u"0:a"_s, u"-c:a"_s, codec, u"-f"_s, format, u"-"_s});
}

// Seconds of each chapter as lsdvd lists them, and the chapter count it states.
QList<double> lsdvdChapters(const QString& disc, int* count)
{
    const QString text = QString::fromUtf8(runProgram(u"lsdvd"_s, {u"-a"_s, u"-c"_s, disc}));
    const QRegularExpression chapters(u"Chapters: (\\d+)"_s);
    *count = chapters.match(text).hasMatch() ? chapters.match(text).captured(1).toInt() : -1;
    QList<double> lengths;
    const QRegularExpression length(u"Chapter: \\d+, Length: (\\d+):(\\d+):(\\d+\\.\\d+)"_s);
    for (const QRegularExpressionMatch& m : length.globalMatch(text))
        lengths.append(m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toDouble());
    return lengths;
}

// What mpv plays from the image through libdvdnav, as raw samples in WAV byte order. The title loops and
// mpv's clock restarts with it, so no end time stops it: it is ended once it has written more than the
// programme.
QByteArray mpvPlayback(const QString& iso, const QString& capture, int bits, int channels, qint64 frames)
{
    QProcess mpv;
    mpv.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mpv.start(u"mpv"_s, mpvPcmArguments(iso, capture, bits, channels) << u"dvd://"_s);
    if (!mpv.waitForStarted())
        return {};
    const qint64 enough = frames * channels * (bits == 16 ? 2 : 4) * 3 / 2;
    QDeadlineTimer deadline(RunTimeout);
    while (QFileInfo(capture).size() < enough && !deadline.hasExpired() && mpv.state() == QProcess::Running)
        QTest::qWait(50);
    mpv.kill();
    mpv.waitForFinished();
    QFile file(capture);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return mpvSamples(file.readAll(), bits);
}

struct RunOutcome
{
    DiscResult result;
    std::optional<DiscPlan> plan;
    QStringList steps; // as the run announced them
};

// timeoutMs bounds a run that hangs; a run of many pages encodes each of them on every rung it tries.
RunOutcome runDisc(const DiscJob& job, int timeoutMs = RunTimeout)
{
    DiscRunner runner;
    QSignalSpy finished(&runner, &DiscRunner::finished);
    QStringList steps;
    QObject::connect(&runner, &DiscRunner::stepStarted, [&](const QString& text) { steps.append(text); });
    runner.start(job);
    if (finished.isEmpty() && !finished.wait(timeoutMs))
        qWarning("the run did not end in time");
    return {runner.result(), runner.plan(), steps};
}

// The volume label of an ISO image: the primary volume descriptor's volume identifier.
QString isoVolumeLabel(const QString& iso)
{
    QFile file(iso);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(16 * 2048 + 40))
        return {};
    return QString::fromLatin1(file.read(32)).trimmed();
}

QString outcomeName(DiscResult::Outcome outcome)
{
    switch (outcome) {
    case DiscResult::Outcome::Made:
        return u"Made"_s;
    case DiscResult::Outcome::Refused:
        return u"Refused"_s;
    case DiscResult::Outcome::Failed:
        return u"Failed"_s;
    case DiscResult::Outcome::Cancelled:
        return u"Cancelled"_s;
    }
    return {};
}

// A flat grey picture of one level, as a PNG file: each page of a test gets its own level, so the mean
// brightness of a decoded frame tells which page it shows.
QByteArray greyPicture(const QString& dir, int level)
{
    const QString path = QDir(dir).filePath(u"grey%1.png"_s.arg(level));
    const QString colour = u"color=c=0x%1%1%1:size=640x480"_s.arg(level, 2, 16, QLatin1Char('0'));
    if (runProgram(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, colour,
                                 u"-frames:v"_s, u"1"_s, u"-f"_s, u"image2"_s, u"-c:v"_s, u"png"_s, path})
            .isNull())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mean luma of the first picture ffmpeg decodes from an MPEG stream file, or -1.
double firstFrameLuma(const QString& file)
{
    const QByteArray gray = runProgram(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-i"_s, file, u"-frames:v"_s,
                                                     u"1"_s, u"-f"_s, u"rawvideo"_s, u"-pix_fmt"_s, u"gray"_s, u"-"_s});
    if (gray.isEmpty())
        return -1;
    qint64 sum = 0;
    for (const char byte : gray)
        sum += quint8(byte);
    return double(sum) / double(gray.size());
}

bool writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\n" + body);
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Lines of small print over a grid of hairlines, like the back of an album, as an ffmpeg source graph run in
// dir; each frame also prints its number, so pages made of it differ. Empty when its text cannot be written.
QString fineTextSource(const QString& dir, const QString& size)
{
    QString text;
    for (int line = 0; line < 48; ++line) {
        for (int word = 0; word < 14; ++word)
            text += QString::number((line * 7919 + word * 104729) % 99991, 36) + u' ';
        text += u'\n';
    }
    if (!writeFile(QDir(dir).filePath(u"text.txt"_s), text.toUtf8()))
        return {};
    return u"color=c=white:s=%1:r=25,drawgrid=w=4:h=4:t=1:c=gray,"
           "drawtext=textfile=text.txt:fontsize=18:fontcolor=black:x=4:y=4:line_spacing=2,"
           "drawtext=text='%{n}':fontsize=64:fontcolor=red:x=(w-tw)/2:y=(h-th)/2"_s.arg(size);
}

// Runs ffmpeg in dir on a source graph, writing frames pictures to output; false when it fails.
bool drawPictures(const QString& dir, const QString& source, int frames, const QString& output,
                  const QStringList& extra = {})
{
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir);
    ffmpeg.start(u"ffmpeg"_s, QStringList{u"-nostdin"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, source,
                                          u"-frames:v"_s, QString::number(frames)}
                                  << extra << u"-f"_s << u"image2"_s << output);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// A picture the encoder cannot make small, as a file in dir: kind names what makes it hard.
QString hardPicture(const QString& dir, const QString& kind)
{
    const QString path = QDir(dir).filePath(kind + (kind == u"8000x8000"_s ? u".jpg"_s : u".png"_s));
    QString source;
    QStringList extra;
    if (kind == u"noise"_s)
        source = u"nullsrc=s=720x480,format=yuv444p,geq=lum='random(1)*255':cb='random(2)*255':cr='random(3)*255'"_s;
    else if (kind == u"fine text"_s)
        source = fineTextSource(dir, u"1280x960"_s);
    else if (kind == u"photograph"_s)
        // Fine detail everywhere and grain on it, as a photograph has.
        source = u"mandelbrot=s=640x480:maxiter=300,noise=alls=40:allf=u"_s;
    else {
        source = u"testsrc2=s=8000x8000,noise=alls=40:allf=u"_s;
        extra = {u"-q:v"_s, u"2"_s};
    }
    return !source.isEmpty() && drawPictures(dir, source, 1, path, extra) ? path : QString();
}

// count pages of small print as PNG files, each with its own number.
QList<QByteArray> fineTextPages(const QString& dir, int count)
{
    const QString source = fineTextSource(dir, u"640x480"_s);
    if (source.isEmpty() || !drawPictures(dir, source, count, QDir(dir).filePath(u"page%03d.png"_s)))
        return {};
    QList<QByteArray> pages;
    for (int k = 1; k <= count; ++k) {
        QFile file(QDir(dir).filePath(u"page%1.png"_s.arg(k, 3, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        pages.append(file.readAll());
    }
    return pages;
}

// The title's picture size as the IFO's video attributes and ffmpeg's reading of the VOB's sequence header
// say, as "720x480 720x480". The IFO's bits are read here, by the layout the authoring program writes: lsdvd
// 0.17 on libdvdread 6 reads the neighbouring bits and shows every picture as 720 wide.
QString titlePictureSize(const QString& folder)
{
    QFile ifo(QDir(folder).filePath(u"VIDEO_TS/VTS_01_0.IFO"_s));
    if (!ifo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = ifo.read(0x202);
    if (bytes.size() < 0x202)
        return {};
    const int size = (quint8(bytes.at(0x201)) >> 3) & 3;
    const int standard = (quint8(bytes.at(0x200)) >> 4) & 3;
    const int height = standard == 0 ? 480 : 576;
    const QString attributes = u"%1x%2"_s.arg(size == 0   ? 720
                                              : size == 1 ? 704
                                                          : 352)
                                   .arg(size == 3 ? height / 2 : height);
    const QString vob = QDir(folder).filePath(u"VIDEO_TS/VTS_01_1.VOB"_s);
    const QStringList stream =
        QString::fromUtf8(
            runProgram(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v:0"_s, u"-show_entries"_s,
                                      u"stream=width,height"_s, u"-of"_s, u"default=nw=1:nk=1"_s, vob}))
            .split(u'\n', Qt::SkipEmptyParts);
    return attributes + u' ' + stream.join(u'x');
}

// The checks of a made disc that every player takes: ffmpeg decodes the sources and then silence only, lsdvd
// lists a chapter per track, and mpv plays the sources from the image when there is one. Empty, or what
// differs.
QString playsTheSources(const DiscResult& result, const DiscPlan& plan, const NoiseTracks& tracks,
                        const QString& capture)
{
    const int bits = plan.format.bits;
    const QByteArray decoded = decodedAudio(QDir(result.folder).filePath(u"VIDEO_TS"_s), bits);
    if (decoded.size() != plan.lpcmBytes() || !decoded.startsWith(tracks.samples) ||
        decoded.sliced(tracks.samples.size()) != QByteArray(decoded.size() - tracks.samples.size(), '\0'))
        return u"ffmpeg decodes %1 bytes, not the %2 of the sources and the padding"_s.arg(decoded.size())
            .arg(plan.lpcmBytes());
    int chapters = 0;
    lsdvdChapters(result.folder, &chapters);
    if (chapters != tracks.sources.size())
        return u"lsdvd lists %1 chapters for %2 tracks"_s.arg(chapters).arg(tracks.sources.size());
    if (!result.iso.isEmpty()) {
        const QByteArray played = mpvPlayback(result.iso, capture, bits, plan.format.channels, plan.paddedFrames);
        if (!played.startsWith(tracks.samples))
            return u"mpv plays %1 bytes that are not the sources"_s.arg(played.size());
    }
    return {};
}

} // namespace

class TstDiscRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exactDisc_data();
    void exactDisc();
    void pagesShowDuringTheirChapters_data();
    void pagesShowDuringTheirChapters();
    void largeStillIsMadeSmaller();
    void hardPicturesFit_data();
    void hardPicturesFit();
    void discsJustUnderAndOverTheirCapacity_data();
    void discsJustUnderAndOverTheirCapacity();
    void takenNamesGetANumber();
    void refusalsLeaveNothing_data();
    void refusalsLeaveNothing();
    void failingProgramLeavesNothing_data();
    void failingProgramLeavesNothing();
    void stopEndsTheProgramAndLeavesNothing();
    void linksAndPipesAtTheOutputNames_data();
    void linksAndPipesAtTheOutputNames();
    void namesProgramsReadSpecially_data();
    void namesProgramsReadSpecially();
    void pipesInPlaceOfFiles_data();
    void pipesInPlaceOfFiles();
    void pathLengths_data();
    void pathLengths();
    void staleWorkFoldersGoLiveOnesStay();
    void selfCheckCatchesChanges_data();
    void selfCheckCatchesChanges();

private:
    // A folder for stand-in programs, put before the real ones on PATH.
    QString standInDir();

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_path;
    // The disc the self-check rows damage copies of, and its plan.
    std::unique_ptr<QTemporaryDir> m_selfCheckDir;
    std::optional<DiscPlan> m_selfCheckPlan;
};

void TstDiscRunner::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    m_path = qgetenv("PATH");
}

void TstDiscRunner::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstDiscRunner::cleanup()
{
    qputenv("PATH", m_path);
    m_dir.reset();
}

QString TstDiscRunner::standInDir()
{
    const QString dir = m_dir->filePath(u"bin"_s);
    QDir().mkpath(dir);
    qputenv("PATH", QFile::encodeName(dir) + ':' + m_path);
    return dir;
}

void TstDiscRunner::exactDisc_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<VideoSystem>("system");
    QTest::addColumn<bool>("picture");

    const struct
    {
        int bits, rate, channels;
    } formats[] = {{16, 48000, 2}, {24, 48000, 2}, {24, 96000, 2}, {16, 48000, 6}};
    for (const auto& f : formats) {
        for (const VideoSystem system : {VideoSystem::Ntsc, VideoSystem::Pal}) {
            const bool picture = f.bits == 24 && f.rate == 96000;
            QTest::addRow("%d/%d %dch %s%s", f.bits, f.rate / 1000, f.channels,
                          system == VideoSystem::Ntsc ? "NTSC" : "PAL", picture ? ", a picture of 800x600" : "")
                << f.bits << f.rate << f.channels << system << picture;
        }
    }
}

void TstDiscRunner::exactDisc()
{
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(VideoSystem, system);
    QFETCH(bool, picture);

    const QString sourceDir = m_dir->filePath(u"音源 フォルダ"_s);
    QVERIFY(QDir().mkpath(sourceDir));
    const NoiseTracks tracks =
        writeNoiseTracks(sourceDir, bits, rate, channels, oddLengths(rate), quint32(bits + rate));
    const QStringList sourcesBefore = listTree(sourceDir);

    DiscJob job;
    job.sources = tracks.sources;
    job.system = system;
    job.outputFolder = m_dir->filePath(u"出力 先/DVD-Video"_s);
    if (picture) {
        job.picturePath = m_dir->filePath(u"絵 1.PNG"_s);
        QVERIFY(!runProgram(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                          u"testsrc=size=800x600"_s, u"-frames:v"_s, u"1"_s, u"-f"_s, u"image2"_s,
                                          u"-c:v"_s, u"png"_s, job.picturePath})
                     .isNull());
    }
    const RunOutcome run = runDisc(job);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
    QVERIFY(run.plan);
    const DiscPlan& plan = *run.plan;

    // The folder, its image beside it, and nothing else: no work folder is left.
    const QString out = m_dir->filePath(u"出力 先"_s);
    QCOMPARE(run.result.folder, QDir::toNativeSeparators(QDir(out).filePath(u"DVD-Video"_s)));
    QCOMPARE(run.result.iso, QDir::toNativeSeparators(QDir(out).filePath(u"DVD-Video.iso"_s)));
    QStringList expectedTree{u"DVD-Video"_s, u"DVD-Video.iso"_s, u"DVD-Video/AUDIO_TS"_s, u"DVD-Video/VIDEO_TS"_s};
    for (const QString& name : QDir(QDir(out).filePath(u"DVD-Video/VIDEO_TS"_s)).entryList(QDir::Files))
        expectedTree.append(u"DVD-Video/VIDEO_TS/"_s + name);
    expectedTree.sort();
    QCOMPARE(listTree(out), expectedTree);
    QVERIFY(expectedTree.contains(u"DVD-Video/VIDEO_TS/VTS_01_1.VOB"_s));
    QCOMPARE(listTree(sourceDir), sourcesBefore);

    // The estimate made before the run holds the image and the folder; the size known before the large
    // writes is the image's bound.
    qint64 folderBytes = 0;
    for (const QFileInfo& file : QDir(QDir(out).filePath(u"DVD-Video/VIDEO_TS"_s)).entryInfoList(QDir::Files))
        folderBytes += file.size();
    const qint64 imageBytes = QFileInfo(QDir(out).filePath(u"DVD-Video.iso"_s)).size();
    const std::optional<DiscEstimate> estimate = estimateDisc(tracks.sources, system);
    QVERIFY(estimate);
    QVERIFY2(estimate->bytes >= imageBytes && imageBytes > folderBytes && run.result.discBytes >= imageBytes,
             qPrintable(u"estimate %1, known %2, image %3, folder %4"_s.arg(estimate->bytes)
                            .arg(run.result.discBytes)
                            .arg(imageBytes)
                            .arg(folderBytes)));
    qInfo("estimate %lld, known before the writes %lld, image %lld, folder %lld", qlonglong(estimate->bytes),
          qlonglong(run.result.discBytes), qlonglong(imageBytes), qlonglong(folderBytes));

    // Decoded, the disc is the sources and then silence only, less than a video frame plus one LPCM unit.
    const int frameBytes = bits / 8 * channels;
    const qint64 sourceFrames = tracks.samples.size() / frameBytes;
    const QByteArray decoded = decodedAudio(QDir(out).filePath(u"DVD-Video/VIDEO_TS"_s), bits);
    QCOMPARE(decoded.size(), plan.paddedFrames * frameBytes);
    QVERIFY(decoded.startsWith(tracks.samples));
    QCOMPARE(decoded.sliced(tracks.samples.size()), QByteArray(decoded.size() - tracks.samples.size(), '\0'));
    const double frameSeconds = system == VideoSystem::Ntsc ? 1001.0 / 30000.0 : 1.0 / 25.0;
    QVERIFY2(double(plan.paddedFrames - sourceFrames) / rate < frameSeconds + 1.0 / 600.0,
             qPrintable(QString::number(plan.paddedFrames - sourceFrames)));

    // lsdvd: one chapter per track, each within a video frame of the track's length (the last also holds
    // the padding). Its rate for 96 kHz is not read: it prints 48000 there.
    int chapters = 0;
    const QList<double> lengths = lsdvdChapters(run.result.folder, &chapters);
    QCOMPARE(chapters, tracks.sources.size());
    QCOMPARE(lengths.size(), tracks.sources.size());
    const QList<qint64> frames = oddLengths(rate);
    for (qsizetype k = 0; k < lengths.size(); ++k) {
        const double seconds = double(frames.at(k)) / rate;
        const double slack = frameSeconds + (k + 1 == lengths.size() ? frameSeconds + 1.0 / 600.0 : 0.0) + 0.002;
        QVERIFY2(qAbs(lengths.at(k) - seconds) <= slack,
                 qPrintable(u"chapter %1: %2 s for %3 s"_s.arg(k + 1).arg(lengths.at(k)).arg(seconds)));
    }

    // A player: mpv through libdvdnav, from the image, plays exactly the sources.
    const QByteArray played =
        mpvPlayback(run.result.iso, m_dir->filePath(u"played.raw"_s), bits, channels, plan.paddedFrames);
    QVERIFY2(played.size() >= tracks.samples.size(), qPrintable(QString::number(played.size())));
    QVERIFY(played.startsWith(tracks.samples));
}

void TstDiscRunner::pagesShowDuringTheirChapters_data()
{
    QTest::addColumn<VideoSystem>("system");
    QTest::addColumn<QList<qsizetype>>("firstChapters");
    QTest::addColumn<int>("bits");

    QTest::newRow("NTSC, 16-bit, two pages, the second from track 17")
        << VideoSystem::Ntsc << QList<qsizetype>{0, 16} << 16;
    QTest::newRow("PAL, 24-bit, three pages from tracks 1, 13 and 30")
        << VideoSystem::Pal << QList<qsizetype>{0, 12, 29} << 24;
}

void TstDiscRunner::pagesShowDuringTheirChapters()
{
    QFETCH(VideoSystem, system);
    QFETCH(QList<qsizetype>, firstChapters);
    QFETCH(int, bits);

    // Thirty short tracks of odd lengths, so chapters start anywhere in a GOP's time.
    QList<qint64> lengths;
    for (int k = 0; k < 30; ++k)
        lengths.append(7201 + 613 * (k % 7));
    const NoiseTracks tracks = writeNoiseTracks(m_dir->path(), bits, 48000, 2, lengths, 30);
    const int levels[] = {0xE0, 0x80, 0x30};
    DiscJob job;
    job.sources = tracks.sources;
    job.system = system;
    job.makeIso = false;
    job.outputFolder = m_dir->filePath(u"DVD-Video"_s);
    for (qsizetype page = 0; page < firstChapters.size(); ++page) {
        job.generatedPages.append({greyPicture(m_dir->path(), levels[page]), firstChapters.at(page)});
        QVERIFY(!job.generatedPages.last().image.isEmpty());
    }
    const RunOutcome run = runDisc(job);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));

    // The audio is still the sources, with one chapter per track.
    const QString videoTs = QDir(run.result.folder).filePath(u"VIDEO_TS"_s);
    QVERIFY(decodedAudio(videoTs, bits).startsWith(tracks.samples));
    int chapters = 0;
    lsdvdChapters(run.result.folder, &chapters);
    QCOMPARE(chapters, tracks.sources.size());

    // The pictures are encoded at the rates one picture would be: the estimate made before the run still
    // holds the folder.
    qint64 written = 0;
    for (const QFileInfo& file : QDir(videoTs).entryInfoList(QDir::Files))
        written += file.size();
    const std::optional<DiscEstimate> estimate = estimateDisc(tracks.sources, system);
    QVERIFY(estimate);
    QVERIFY2(written <= estimate->bytes, qPrintable(u"%1 bytes for %2 estimated"_s.arg(written).arg(estimate->bytes)));

    // Each cell cut out of the VOB and decoded on its own: its first picture is its page.
    QFile ifo(QDir(videoTs).filePath(u"VTS_01_0.IFO"_s));
    QVERIFY(ifo.open(QIODevice::ReadOnly));
    const IfoSummary summary = readVtsIfo(ifo.readAll());
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QCOMPARE(summary.cells.size(), tracks.sources.size());
    QByteArray vob;
    for (const QString& file : vobFiles(videoTs)) {
        QFile part(file);
        QVERIFY(part.open(QIODevice::ReadOnly));
        vob += part.readAll();
    }
    // Each page's own grey as ffmpeg reads it from the picture file.
    QList<double> pageLumas;
    for (qsizetype page = 0; page < firstChapters.size(); ++page)
        pageLumas.append(firstFrameLuma(m_dir->filePath(u"grey%1.png"_s.arg(levels[page]))));
    for (qsizetype k = 0; k < summary.cells.size(); ++k) {
        const qint64 from = summary.cells.at(k).firstSector * 2048;
        const qint64 to = k + 1 < summary.cells.size() ? summary.cells.at(k + 1).firstSector * 2048 : vob.size();
        const QString cell = m_dir->filePath(u"cell%1.vob"_s.arg(k));
        QVERIFY(writeFile(cell, vob.sliced(from, to - from)));
        const double luma = firstFrameLuma(cell);
        const qsizetype page =
            std::upper_bound(firstChapters.cbegin(), firstChapters.cend(), k) - firstChapters.cbegin() - 1;
        // The pages lie 80 levels of grey apart: the nearest is the one shown, whatever the encoder rounds.
        qsizetype nearest = 0;
        for (qsizetype p = 1; p < pageLumas.size(); ++p) {
            if (qAbs(luma - pageLumas.at(p)) < qAbs(luma - pageLumas.at(nearest)))
                nearest = p;
        }
        QVERIFY2(nearest == page && qAbs(luma - pageLumas.at(page)) < 24,
                 qPrintable(u"chapter %1: mean luma %2, page %3 is %4"_s.arg(k + 1).arg(luma).arg(page + 1).arg(
                     pageLumas.at(page))));
    }
}

void TstDiscRunner::largeStillIsMadeSmaller()
{
    // At 24/96 and PAL the audio before a chapter waits in the player's buffer while the chapter's
    // I-frame goes ahead of it: an encoder that spends 8 Mbit/s on the first rate tried makes an I-frame
    // too large for it, and the run takes the next rate. Tracks 2 and 3 start in the last samples of a
    // frame, where the most audio goes before the chapter.
    const NoiseTracks tracks = writeNoiseTracks(m_dir->path(), 24, 96000, 2, {99839, 80639, 48001});
    QVERIFY(writeScript(QDir(standInDir()).filePath(u"ffmpeg"_s),
                        "for a; do shift; case $a in 300k) set -- \"$@\" 8000k;; 1500k) set -- \"$@\" 9000k;;\n"
                        "*) set -- \"$@\" \"$a\";; esac; done\nexec /usr/bin/ffmpeg \"$@\"\n"));
    DiscJob job;
    job.sources = tracks.sources;
    job.system = VideoSystem::Pal;
    job.makeIso = false;
    job.outputFolder = m_dir->filePath(u"DVD-Video"_s);
    job.picturePath = m_dir->filePath(u"card.png"_s);
    QVERIFY(!runProgram(u"/usr/bin/ffmpeg"_s,
                        {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=800x600"_s,
                         u"-frames:v"_s, u"1"_s, u"-f"_s, u"image2"_s, u"-c:v"_s, u"png"_s, job.picturePath})
                 .isNull());
    const RunOutcome run = runDisc(job);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
    QCOMPARE(run.result.stillRung, 1);
    QVERIFY2(run.result.text.endsWith(u"画質を下げて作成しました。"_s), qPrintable(run.result.text));
    QCOMPARE(titlePictureSize(run.result.folder), u"720x576 720x576"_s);
}

void TstDiscRunner::hardPicturesFit_data()
{
    QTest::addColumn<VideoSystem>("system");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("pages");

    for (const VideoSystem system : {VideoSystem::Ntsc, VideoSystem::Pal}) {
        const char* name = system == VideoSystem::Ntsc ? "NTSC" : "PAL";
        for (const char* kind : {"noise", "fine text", "photograph", "8000x8000"})
            QTest::addRow("24/96 %s, %s", name, kind) << system << QString::fromLatin1(kind) << 1;
    }
    // Every page climbs the ladder with the others, four rungs here: one system is enough, since the rows above
    // take each picture up the ladder in both.
    QTest::addRow("24/96 PAL, 99 generated pages of small print") << VideoSystem::Pal << QString() << 99;
}

// At 24/96 the audio that must wait in the player's buffer while a chapter's I-frame goes ahead leaves the
// least room for it; tracks start in the last samples of a frame, where the most audio goes before the
// chapter. Whatever the picture, the ladder ends in one that fits, the result line says what was done, and
// the disc's attributes tell the picture's size.
void TstDiscRunner::hardPicturesFit()
{
    QFETCH(VideoSystem, system);
    QFETCH(QString, kind);
    QFETCH(int, pages);

    QList<qint64> lengths;
    if (pages == 1) {
        lengths = system == VideoSystem::Ntsc ? QList<qint64>{96095, 80080, 48001} : QList<qint64>{99839, 80639, 48001};
    } else {
        // Chapters of 2 to 3 frames, the tracks starting anywhere in a frame.
        for (int k = 0; k < pages; ++k)
            lengths.append(7681 + 997 * (k % 4));
    }
    const NoiseTracks tracks = writeNoiseTracks(m_dir->path(), 24, 96000, 2, lengths, quint32(pages));
    DiscJob job;
    job.sources = tracks.sources;
    job.system = system;
    job.makeIso = pages == 1;
    job.outputFolder = m_dir->filePath(u"DVD-Video"_s);
    if (pages == 1) {
        job.picturePath = hardPicture(m_dir->path(), kind);
        QVERIFY(!job.picturePath.isEmpty());
    } else {
        const QList<QByteArray> images = fineTextPages(m_dir->path(), pages);
        QCOMPARE(images.size(), pages);
        for (int k = 0; k < pages; ++k)
            job.generatedPages.append({images.at(k), k});
    }
    const RunOutcome run = runDisc(job, pages == 1 ? RunTimeout : 4 * RunTimeout);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
    QVERIFY(run.plan);
    QVERIFY(run.result.stillRung >= 0 && run.result.stillRung < StillRungs);
    const StillRung& rung = StillLadder[run.result.stillRung];
    qInfo("rung %d: %s", run.result.stillRung, qPrintable(run.result.text));

    // The line says what was done to the picture, and the IFO and the stream say its size.
    const int height = videoFacts(system).height;
    if (run.result.stillRung == 0)
        QVERIFY2(!run.result.text.contains(u"静止画は"_s), qPrintable(run.result.text));
    else if (rung.look == StillRung::Black)
        QVERIFY2(run.result.text.endsWith(u"黒い画面にしました。"_s), qPrintable(run.result.text));
    else if (rung.width == DvdDisc::HalfPictureWidth)
        QVERIFY2(run.result.text.contains(u"横半分の解像度(352×%1)"_s.arg(height)), qPrintable(run.result.text));
    else
        QVERIFY2(run.result.text.endsWith(u"画質を下げて作成しました。"_s), qPrintable(run.result.text));
    // Noise never fits at the first rung in PAL, whose frames leave the I-frame the least time.
    QVERIFY(run.result.stillRung > 0 || kind != u"noise"_s || system == VideoSystem::Ntsc);
    QCOMPARE(run.plan->pictureWidth, rung.width);
    QCOMPARE(titlePictureSize(run.result.folder), u"%1x%2 %1x%2"_s.arg(rung.width).arg(height));

    const QString played = playsTheSources(run.result, *run.plan, tracks, m_dir->filePath(u"played.raw"_s));
    QVERIFY2(played.isEmpty(), qPrintable(played));
}

void TstDiscRunner::discsJustUnderAndOverTheirCapacity_data()
{
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<bool>("over");

    for (const qint64 capacity : {DvdDisc::SingleLayerBytes, DvdDisc::DualLayerBytes}) {
        for (const bool detailed : {false, true}) {
            for (const bool over : {false, true}) {
                QTest::addRow("%s, %s, %s", capacity == DvdDisc::SingleLayerBytes ? "4.7 GB" : "8.5 GB",
                              detailed ? "a detailed picture" : "black", over ? "a frame over" : "just under")
                    << capacity << detailed << over;
            }
        }
    }
}

// The exact size is known once the still is encoded, before the large writes: a set whose image is a
// frame of audio larger than the disc is refused with both figures and leaves nothing, and a set just under
// it passes the check and goes on to write the title (stopped there, so no gigabytes are written). The sets
// are sparse silent files; their lengths come from the size the plan and the still's encode give, as the
// test computes them with the runner's own encoder calls.
void TstDiscRunner::discsJustUnderAndOverTheirCapacity()
{
    QFETCH(qint64, capacity);
    QFETCH(bool, detailed);
    QFETCH(bool, over);
    const VideoSystem system = VideoSystem::Ntsc;
    const DiscFormat format{16, 48000, 2};

    // The still as the runner encodes it at the ladder's first rung.
    const QString work = m_dir->filePath(u"encode"_s);
    QVERIFY(QDir().mkpath(work));
    const QString frame = QDir(work).filePath(u"still.yuv"_s);
    QString picture;
    if (detailed) {
        picture = m_dir->filePath(u"card.png"_s);
        QVERIFY(drawPictures(m_dir->path(), u"testsrc2=size=800x600"_s, 1, picture));
        QVERIFY(!runProgram(u"ffmpeg"_s, scaleCall(picture, system, frame).arguments).isNull());
    } else {
        QVERIFY(writeFile(frame, blackFrame(system)));
    }
    const QString video = QDir(work).filePath(u"still.m2v"_s);
    QVERIFY(!runProgram(u"ffmpeg"_s, templateCall(system, frame, video, StillLadder[0]).arguments).isNull());
    QFile encoded(video);
    QVERIFY(encoded.open(QIODevice::ReadOnly));
    QString problem;
    const StillPictures still(takeGopTemplate(encoded.readAll(), videoFacts(system).gop, &problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(still.templates.first().bytes.size() <= StillGopBytes);
    QVERIFY(QDir(work).removeRecursively());

    // Tracks of at most 2 GB each, the last taking the rest; the largest total whose image fits.
    auto lengths = [](qint64 total) {
        constexpr qint64 Most = 500000000;
        QList<qint64> frames(total / Most, Most);
        frames.append(total % Most + 1);
        return frames;
    };
    auto image = [&](qint64 total) {
        const DiscPlan plan = makePlan(format, plannedTracks(lengths(total)), system);
        return discSize(plan, countProgramStreamPacks(plan, still), 0, 0).image;
    };
    // The image grows by about the same bytes a frame: a first guess from the largest set, a bracket around it
    // widened until it holds the answer, then halved.
    const qint64 most = capacity / format.frameBytes();
    const auto guess = qint64(double(most) * double(capacity) / double(image(most)));
    qint64 step = 4096;
    qint64 low = std::clamp<qint64>(guess - step, 0, most);
    qint64 high = std::clamp<qint64>(guess + step, 0, most);
    while (low > 0 && image(low) > capacity) {
        high = low;
        low = std::max<qint64>(0, low - step);
        step *= 2;
    }
    while (high < most && image(high) <= capacity) {
        low = high;
        high = std::min(most, high + step);
        step *= 2;
    }
    while (high - low > 1) {
        const qint64 middle = (low + high) / 2;
        (image(middle) <= capacity ? low : high) = middle;
    }
    const qint64 total = over ? high : low;
    const qint64 expected = image(total);
    QVERIFY(expected <= capacity ? !over : over);
    // Before the run, the estimate is no smaller.
    const DiscPlan plan = makePlan(format, plannedTracks(lengths(total)), system);
    const DiscSize estimate = estimatedDiscSize(plan, false);
    QVERIFY(estimate.image >= expected);
    qInfo("image %lld bytes, estimated %lld (%.3f %% above)", qlonglong(expected), qlonglong(estimate.image),
          100.0 * double(estimate.image - expected) / double(expected));

    const QString sourceDir = m_dir->filePath(u"sources"_s);
    QVERIFY(QDir().mkpath(sourceDir));
    DiscJob job;
    const QList<qint64> frames = lengths(total);
    for (qsizetype k = 0; k < frames.size(); ++k) {
        const qint32 bytes = qint32(frames.at(k) * format.frameBytes());
        WavShape shape = pcmShape(16, 48000, 2, bytes);
        shape.dataBytes = 0;
        const QString path = QDir(sourceDir).filePath(u"track%1.wav"_s.arg(k + 1));
        QVERIFY(writeSparse(path, wavBytes(shape), 44 + qint64(bytes)));
        job.sources.append({path, QFileInfo(path).fileName(), QString(), std::nullopt});
    }
    job.system = system;
    job.picturePath = picture;
    job.capacity = capacity;
    job.makeIso = true;
    job.freeSpace = [](const QString&) { return std::numeric_limits<qint64>::max(); };
    job.outputFolder = m_dir->filePath(u"out/DVD-Video"_s);
    const QStringList before = listTree(m_dir->path());

    DiscRunner runner;
    QSignalSpy finished(&runner, &DiscRunner::finished);
    // The title's audio is the first large write: the run is stopped as it begins.
    QObject::connect(&runner, &DiscRunner::stepStarted, &runner, [&runner](const QString& text) {
        if (text == DiscTexts::StepAudio)
            QTimer::singleShot(0, &runner, [&runner] { runner.cancel(); });
    });
    runner.start(job);
    QVERIFY(!finished.isEmpty() || finished.wait(RunTimeout));
    const DiscResult& result = runner.result();
    QCOMPARE(result.discBytes, expected);
    if (over) {
        QCOMPARE(outcomeName(result.outcome), u"Refused"_s);
        const QLocale c = QLocale::c();
        QCOMPARE(result.text, DiscTexts::DiscTooLarge.arg(
                                  c.toString(expected), capacity == DvdDisc::SingleLayerBytes ? u"4.7GB"_s : u"8.5GB"_s,
                                  c.toString(capacity)));
    } else {
        QCOMPARE(outcomeName(result.outcome), u"Cancelled"_s);
    }
    QCOMPARE(listTree(m_dir->path()), before);
}

void TstDiscRunner::takenNamesGetANumber()
{
    const NoiseTracks tracks = writeNoiseTracks(m_dir->path(), 16, 48000, 2, {4801, 4803});
    // The folder is free but its image's name is taken: both move on to " (2)"; the taken file is kept.
    const QString taken = m_dir->filePath(u"DVD-Video.iso"_s);
    QVERIFY(writeFile(taken, "not mine"));
    DiscJob job;
    job.sources = tracks.sources;
    job.outputFolder = m_dir->filePath(u"DVD-Video"_s);
    RunOutcome run = runDisc(job);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
    QCOMPARE(run.result.folder, QDir::toNativeSeparators(m_dir->filePath(u"DVD-Video (2)"_s)));
    QCOMPARE(run.result.iso, QDir::toNativeSeparators(m_dir->filePath(u"DVD-Video (2).iso"_s)));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"DVD-Video"_s)));
    // The label is made from the folder's name, and the steps are told as they begin.
    QCOMPARE(isoVolumeLabel(m_dir->filePath(u"DVD-Video (2).iso"_s)), u"DVD_VIDEO__2_"_s);
    QCOMPARE(run.steps, QStringList({u"映像を作っています"_s, u"音声を書き込んでいます"_s, u"DVDを構成しています"_s,
                                     u"検証しています"_s, u"ISOイメージを作っています"_s, u"検証しています"_s}));
    QFile file(taken);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "not mine");

    // Without an image only the folder's name counts; the next run takes " (3)".
    job.makeIso = false;
    job.outputFolder = m_dir->filePath(u"DVD-Video (2)"_s);
    run = runDisc(job);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
    QCOMPARE(run.result.folder, QDir::toNativeSeparators(m_dir->filePath(u"DVD-Video (2) (2)"_s)));
    QVERIFY(run.result.iso.isEmpty());
    QVERIFY(QFileInfo::exists(m_dir->filePath(u"DVD-Video (2) (2)/AUDIO_TS"_s)));
    QCOMPARE(run.steps, QStringList({u"映像を作っています"_s, u"音声を書き込んでいます"_s, u"DVDを構成しています"_s,
                                     u"検証しています"_s}));

    // A disc name, where one is given, is the label's source, in the letters a label may hold, and names the
    // image beside the folder; a name taken gets its own number, and the taken file is kept.
    job.makeIso = true;
    job.discName = u"夜明け Album 1"_s;
    QVERIFY(writeFile(m_dir->filePath(u"夜明け Album 1.iso"_s), "not mine"));
    run = runDisc(job);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
    QCOMPARE(run.result.folder, QDir::toNativeSeparators(m_dir->filePath(u"DVD-Video (2) (3)"_s)));
    QCOMPARE(run.result.iso, QDir::toNativeSeparators(m_dir->filePath(u"夜明け Album 1 (2).iso"_s)));
    QCOMPARE(isoVolumeLabel(run.result.iso), u"____ALBUM_1"_s);
    QFile keptIso(m_dir->filePath(u"夜明け Album 1.iso"_s));
    QVERIFY(keptIso.open(QIODevice::ReadOnly));
    QCOMPARE(keptIso.readAll(), "not mine");

    // A hostile name is text: no folder is climbed or made, nothing is read as a pattern or an option, and a
    // name too long for a file is cut on a character.
    job.discName = u"-../%d/"_s + QString(100, u'長');
    const QStringList before = listTree(m_dir->path());
    run = runDisc(job);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
    const QString stem = u"_.._%d_"_s + QString(79, u'長');
    QCOMPARE(run.result.iso, QDir::toNativeSeparators(m_dir->filePath(stem + u".iso"_s)));
    QStringList after = listTree(m_dir->path());
    after.removeAll(stem + u".iso"_s);
    after.removeAll(u"DVD-Video (2) (4)"_s);
    for (const QString& name : listTree(m_dir->filePath(u"DVD-Video (2) (4)"_s)))
        after.removeAll(u"DVD-Video (2) (4)/"_s + name);
    QCOMPARE(after, before);
}

enum class Refusal
{
    EmptyTable,
    MixedFormats,
    HundredRows,
    NotDvdFormat,
    FileChanged,
    FileGone,
    TrackTooShort,
    PictureMissing,
    PictureNotAPicture,
    FolderUnmakeable,
    NoSpace,
    SpaceGoneBeforeTheWrites,
    ProgramMissing,
};

void TstDiscRunner::refusalsLeaveNothing_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("text"); // %1: the folder of the test, native separators

    QTest::newRow("empty table") << Refusal::EmptyTable << u"Refused"_s << DiscTexts::EmptyTable;
    QTest::newRow("16/48 and 24/48 mixed, pointing to the conversion")
        << Refusal::MixedFormats << u"Refused"_s
        << u"DVD-Videoの形式(24Bit/96kHz,24Bit/48kHz,16Bit/48kHz)で揃っていないトラックがあります。「DVD形式に変換...」で揃えてから作成してください。"_s;
    QTest::newRow("a CD rip at 44.1 kHz") << Refusal::NotDvdFormat << u"Refused"_s << DiscTexts::NotOneFormat;
    QTest::newRow("100 rows: a title holds 99 chapters")
        << Refusal::HundredRows << u"Refused"_s
        << u"トラックが100曲あります。DVD-Videoの1タイトルに入るチャプターは99までです。"_s;
    QTest::newRow("a track rewritten since it was listed")
        << Refusal::FileChanged << u"Refused"_s
        << u"%1/トラック 02.wav は一覧に加えた後に変更されたか、見つかりません。一覧から削除して、加え直してください。"_s;
    QTest::newRow("a track deleted since it was listed")
        << Refusal::FileGone << u"Refused"_s
        << u"%1/トラック 01.wav は一覧に加えた後に変更されたか、見つかりません。一覧から削除して、加え直してください。"_s;
    QTest::newRow("two tracks starting in one video frame")
        << Refusal::TrackTooShort << u"Refused"_s
        << u"%1/トラック 02.wav は短すぎて、次のトラックと同じ映像フレーム(1フレームは0.033秒)にチャプターが重なります。"_s;
    QTest::newRow("a picture that is not there")
        << Refusal::PictureMissing << u"Refused"_s << u"静止画 %1/none.png を読み込めません。"_s;
    QTest::newRow("a picture file that is no picture")
        << Refusal::PictureNotAPicture << u"Failed"_s << u"静止画 %1/text.png を読み込めません。"_s;
    QTest::newRow("output below a file") << Refusal::FolderUnmakeable << u"Refused"_s
                                         << u"出力先フォルダ %1/file/sub/DVD-Video を作成できません。"_s;
    // The folder and its image as estimated: 56 packs of title, 198 sectors of IFO bound, 2 MiB of image.
    QTest::newRow("1 MB free") << Refusal::NoSpace << u"Refused"_s
                               << u"%1/new の空き容量が足りません。作成には約4MB必要ですが、空きは1MBです。"_s;
    // Checked again with the sizes known once the still is encoded, before the large writes.
    QTest::newRow("1 MB free once the still is encoded")
        << Refusal::SpaceGoneBeforeTheWrites << u"Refused"_s
        << u"%1/new の空き容量が足りません。作成には約4MB必要ですが、空きは1MBです。"_s;
    QTest::newRow("dvdauthor not installed")
        << Refusal::ProgramMissing << u"Refused"_s
        << u"dvdauthor が見つかりません。Debianのパッケージ「dvdauthor」をインストールしてください。"_s;
}

void TstDiscRunner::refusalsLeaveNothing()
{
    QFETCH(Refusal, refusal);
    QFETCH(QString, outcome);
    QFETCH(QString, text);

    const QString dir = m_dir->path();
    // Frame 2 of NTSC holds samples 3204..4804: tracks 2 and 3 would start in it.
    const QList<qint64> lengths =
        refusal == Refusal::TrackTooShort ? QList<qint64>{4801, 2, 4803} : QList<qint64>{4801, 4803};
    NoiseTracks tracks = writeNoiseTracks(dir, 16, 48000, 2, lengths);
    DiscJob job;
    job.sources = tracks.sources;
    job.outputFolder = QDir(dir).filePath(u"new/DVD-Video"_s);
    switch (refusal) {
    case Refusal::EmptyTable:
        job.sources.clear();
        break;
    case Refusal::MixedFormats:
        QVERIFY(QDir().mkpath(QDir(dir).filePath(u"mix"_s)));
        job.sources += writeNoiseTracks(QDir(dir).filePath(u"mix"_s), 24, 48000, 2, {4801}).sources;
        break;
    case Refusal::NotDvdFormat: {
        QVERIFY(QDir().mkpath(QDir(dir).filePath(u"rip"_s)));
        job.sources = writeNoiseTracks(QDir(dir).filePath(u"rip"_s), 16, 44100, 2, {4410}).sources;
        break;
    }
    case Refusal::HundredRows:
        while (job.sources.size() < 100)
            job.sources.append(tracks.sources.first());
        break;
    case Refusal::FileChanged:
        // One frame longer than when it was listed.
        QVERIFY(writeFile(job.sources.at(1).path, wavBytes(pcmShape(16, 48000, 2, 4804 * 4))));
        break;
    case Refusal::FileGone:
        QVERIFY(QFile::remove(job.sources.at(0).path));
        break;
    case Refusal::TrackTooShort:
        break;
    case Refusal::PictureMissing:
        job.picturePath = QDir(dir).filePath(u"none.png"_s);
        break;
    case Refusal::PictureNotAPicture:
        job.picturePath = QDir(dir).filePath(u"text.png"_s);
        QVERIFY(writeFile(job.picturePath, "no picture here"));
        break;
    case Refusal::FolderUnmakeable:
        QVERIFY(writeFile(QDir(dir).filePath(u"file"_s), "a file where a folder should be"));
        job.outputFolder = QDir(dir).filePath(u"file/sub/DVD-Video"_s);
        break;
    case Refusal::NoSpace:
        job.freeSpace = [](const QString&) { return qint64(1000000); };
        break;
    case Refusal::SpaceGoneBeforeTheWrites:
        job.freeSpace = [calls = std::make_shared<int>(0)](const QString&) {
            return ++*calls == 1 ? std::numeric_limits<qint64>::max() : qint64(1000000);
        };
        break;
    case Refusal::ProgramMissing: {
        // Only the other programs are found.
        const QString bin = standInDir();
        qputenv("PATH", QFile::encodeName(bin));
        for (const QString& program : {u"ffmpeg"_s, u"genisoimage"_s}) {
            const QString real = QStandardPaths::findExecutable(program, {u"/usr/bin"_s, u"/usr/local/bin"_s});
            QVERIFY(QFile::link(real, QDir(bin).filePath(program)));
        }
        break;
    }
    }
    const QStringList before = listTree(dir);
    const RunOutcome run = runDisc(job);
    QCOMPARE(run.result.text, text.contains(u"%1"_s) ? text.arg(QDir::toNativeSeparators(dir)) : text);
    QCOMPARE(outcomeName(run.result.outcome), outcome);
    QCOMPARE(listTree(dir), before);
}

void TstDiscRunner::failingProgramLeavesNothing_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("text"); // the result line, or its beginning where it ends in ": "
    // Tracks of seconds rather than of a tenth of a second: a title larger than the pipe it goes through.
    QTest::addColumn<bool>("longTitle");

    QTest::newRow("dvdauthor: an ERR line and exit 1")
        << u"dvdauthor"_s << QByteArray("echo 'INFO: reading'; echo 'ERR:  no space left on device' >&2; exit 1\n")
        << u"dvdauthor がエラーを報告しました: ERR:  no space left on device"_s << false;
    // Its progress lines end in "\r", and the error it prints after one shares that line: the error is the
    // reason, not the banner it printed first.
    QTest::newRow("dvdauthor: a full disk after progress lines ending in \\r, exit 1")
        << u"dvdauthor"_s
        << QByteArray("printf 'DVDAuthor::dvdauthor, version 0.7.2.\\nBuild options: gnugetopt\\n\\n' >&2\n"
                      "cat title.vob > /dev/null\n"
                      "printf 'STAT: VOBU 1 at 0MB, 1 PGCs\\rSTAT: VOBU 2 at 0MB, 1 PGCs\\r' >&2\n"
                      "printf 'ERR: Error 28 -- No space left on device\\n' >&2; exit 1\n")
        << u"dvdauthor がエラーを報告しました: ERR: Error 28 -- No space left on device"_s << false;
    QTest::newRow("dvdauthor: a WARN line, exit 0")
        << u"dvdauthor"_s
        << QByteArray("echo 'WARN: Audio pts for channel 16 moves backwards; please remultiplex input.' >&2\n")
        << u"dvdauthor がエラーを報告しました: WARN: Audio pts for channel 16 moves backwards; please remultiplex input."_s
        << false;
    // ffmpeg says nothing and exits 0, but what it wrote is no still video of closed GOPs.
    QTest::newRow("ffmpeg: a still video without GOPs, exit 0")
        << u"ffmpeg"_s << QByteArray("for a; do last=$a; done; printf 'no video' > \"$last\"\n")
        << u"ffmpeg がエラーを報告しました: too few GOPs"_s << false;
    QTest::newRow("genisoimage: exit 2 with a message")
        << u"genisoimage"_s << QByteArray("echo 'genisoimage: Permission denied.' >&2; exit 2\n")
        << u"genisoimage がエラーを報告しました: genisoimage: Permission denied."_s << false;
    // The real program, then one byte of its IFO changed: the run's own read-back must refuse the disc.
    QTest::newRow("dvdauthor: a disc whose IFO says 24 bit")
        << u"dvdauthor"_s
        << QByteArray("/usr/bin/dvdauthor \"$@\" || exit $?\n"
                      "printf '\\201' | dd of=dvd/VIDEO_TS/VTS_01_0.IFO bs=1 seek=517 conv=notrunc 2>/dev/null\n")
        << u"作成したディスクの検証で不一致が見つかりました: VTS_01_0.IFO の音声の属性が計画と違います。"_s << false;
    QTest::newRow("ffmpeg: killed without a word")
        << u"ffmpeg"_s << QByteArray("kill -9 $$\n") << u"ffmpeg が異常終了しました。"_s << false;
    // Programs that exit 0 with half their output: only the read-back can tell.
    QTest::newRow("genisoimage writes half an image and exits 0")
        << u"genisoimage"_s
        << QByteArray("/usr/bin/genisoimage \"$@\" || exit $?\ntruncate -s $(($(stat -c %s disc.iso) / 2)) disc.iso\n")
        << u"作成したISOイメージの検証で不一致が見つかりました: ISOイメージを読めません(shorter than its volume)。"_s
        << false;
    QTest::newRow("genisoimage's image holds a changed byte")
        << u"genisoimage"_s
        << QByteArray("/usr/bin/genisoimage \"$@\" || exit $?\n"
                      "at=$(grep -obUa DVDVIDEO-VTS disc.iso | head -n 1 | cut -d: -f1)\n"
                      "printf X | dd of=disc.iso bs=1 seek=$((at + 200)) conv=notrunc 2>/dev/null\n")
        << u"作成したISOイメージの検証で不一致が見つかりました: ISOイメージの VIDEO_TS/VTS_01_0.IFO がフォルダのファイルと違います。"_s
        << false;
    QTest::newRow("genisoimage leaves out a file and exits 0")
        << u"genisoimage"_s
        << QByteArray("mv dvd/VIDEO_TS/VTS_01_0.BUP aside && /usr/bin/genisoimage \"$@\"; s=$?\n"
                      "mv aside dvd/VIDEO_TS/VTS_01_0.BUP; exit $s\n")
        << u"作成したISOイメージの検証で不一致が見つかりました: ISOイメージに VIDEO_TS/VTS_01_0.BUP がありません。"_s
        << false;
    QTest::newRow("genisoimage exits 0 having written nothing")
        << u"genisoimage"_s << QByteArray("exit 0\n")
        << u"作成したISOイメージの検証で不一致が見つかりました: ISOイメージを読めません(cannot open)。"_s << false;
    // The title reaches dvdauthor through a pipe while it is written: a reader that leaves early must neither
    // hang the writer nor end Tremvale, and what it said is the reason given.
    QTest::newRow("dvdauthor reads a pack of the title, then fails")
        << u"dvdauthor"_s
        << QByteArray("head -c 2048 title.vob > /dev/null; echo 'ERR:  cannot read the title' >&2; exit 1\n")
        << u"dvdauthor がエラーを報告しました: ERR:  cannot read the title"_s << true;
    QTest::newRow("dvdauthor reads a pack of the title, then exits 0")
        << u"dvdauthor"_s << QByteArray("head -c 2048 title.vob > /dev/null; exit 0\n")
        << u"dvdauthor がタイトルの映像と音声を最後まで読まずに終了しました。"_s << true;
    // All the title but a pack fits in the pipe: no write fails, only the bytes left in the pipe tell.
    QTest::newRow("dvdauthor reads a pack of a title that fits in the pipe, then exits 0")
        << u"dvdauthor"_s << QByteArray("head -c 2048 title.vob > /dev/null; exit 0\n")
        << u"dvdauthor がタイトルの映像と音声を最後まで読まずに終了しました。"_s << false;
    QTest::newRow("dvdauthor exits 0 without opening the title")
        << u"dvdauthor"_s << QByteArray("exit 0\n")
        << u"dvdauthor がタイトルの映像と音声を最後まで読まずに終了しました。"_s << false;
    QTest::newRow("dvdauthor writes half the VOB and exits 0")
        << u"dvdauthor"_s
        << QByteArray("/usr/bin/dvdauthor \"$@\" || exit $?\nvob=dvd/VIDEO_TS/VTS_01_1.VOB\n"
                      "truncate -s $(($(stat -c %s $vob) / 4096 * 2048)) $vob\n")
        << u"作成したディスクの検証で不一致が見つかりました: "_s << false;
}

void TstDiscRunner::failingProgramLeavesNothing()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, script);
    QFETCH(QString, text);
    QFETCH(bool, longTitle);

    const NoiseTracks tracks = writeNoiseTracks(m_dir->path(), 16, 48000, 2,
                                                longTitle ? QList<qint64>{240001, 240003} : QList<qint64>{4801, 4803});
    QVERIFY(writeScript(QDir(standInDir()).filePath(program), script));
    DiscJob job;
    job.sources = tracks.sources;
    job.outputFolder = m_dir->filePath(u"DVD-Video"_s);
    const QStringList before = listTree(m_dir->path());
    const RunOutcome run = runDisc(job);
    if (text.endsWith(u": "_s))
        QVERIFY2(run.result.text.startsWith(text), qPrintable(run.result.text));
    else
        QCOMPARE(run.result.text, text);
    QCOMPARE(outcomeName(run.result.outcome), u"Failed"_s);
    QCOMPARE(listTree(m_dir->path()), before);
}

void TstDiscRunner::stopEndsTheProgramAndLeavesNothing()
{
    const NoiseTracks tracks = writeNoiseTracks(m_dir->path(), 24, 96000, 2, {9601, 9603});
    // An authoring program that says where it is and then waits until its own folder goes at the test's
    // end: still running when the stop comes, however slow the machine, and never left behind.
    const QString pidFile = m_dir->filePath(u"dvdauthor.pid"_s);
    const QString bin = standInDir();
    QVERIFY(writeScript(QDir(bin).filePath(u"dvdauthor"_s), "echo $$ > '" + QFile::encodeName(pidFile) +
                                                                "'\nwhile [ -d '" + QFile::encodeName(bin) +
                                                                "' ]; do sleep 0.05; done\n"));
    DiscJob job;
    job.sources = tracks.sources;
    job.outputFolder = m_dir->filePath(u"DVD-Video"_s);
    const QStringList before = listTree(m_dir->path());

    DiscRunner runner;
    QSignalSpy finished(&runner, &DiscRunner::finished);
    QSignalSpy progress(&runner, &DiscRunner::progress);
    runner.start(job);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, RunTimeout);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int pid = file.readAll().trimmed().toInt();
    file.close();
    QFile::remove(pidFile);
    QVERIFY(pid > 0);
    QVERIFY(runner.isRunning());
    QVERIFY(progress.count() > 0);

    runner.cancel();
    QVERIFY(!runner.isRunning());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(outcomeName(runner.result().outcome), u"Cancelled"_s);
    QCOMPARE(runner.result().text, u"中止しました。何も作成していません。"_s);
    // The program is gone, and so is everything the run made.
    QVERIFY(::kill(pid, 0) != 0);
    QCOMPARE(listTree(m_dir->path()), before);
}

enum class Intruder
{
    DanglingLink,
    LinkToFile,
    LinkToFolder,
    NamedPipe,
};

void TstDiscRunner::linksAndPipesAtTheOutputNames_data()
{
    QTest::addColumn<QString>("name"); // where the intruder stands, beside the output
    QTest::addColumn<Intruder>("intruder");
    QTest::addColumn<bool>("duringRun"); // put there by a stand-in genisoimage after the image was made

    for (const bool during : {false, true}) {
        const char* when = during ? "appearing while the image is made" : "there before";
        for (const QString& name : {u"DVD-Video"_s, u"DVD-Video.iso"_s}) {
            QTest::addRow("a dangling link at %s, %s", qPrintable(name), when)
                << name << Intruder::DanglingLink << during;
            QTest::addRow("a link to a file elsewhere at %s, %s", qPrintable(name), when)
                << name << Intruder::LinkToFile << during;
        }
        QTest::addRow("a link to a folder elsewhere at DVD-Video, %s", when)
            << u"DVD-Video"_s << Intruder::LinkToFolder << during;
    }
    QTest::newRow("a named pipe at DVD-Video.iso") << u"DVD-Video.iso"_s << Intruder::NamedPipe << false;
}

void TstDiscRunner::linksAndPipesAtTheOutputNames()
{
    QFETCH(QString, name);
    QFETCH(Intruder, intruder);
    QFETCH(bool, duringRun);

    const QString out = m_dir->filePath(u"out"_s);
    const QString elsewhere = m_dir->filePath(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(out));
    QVERIFY(QDir().mkpath(elsewhere + u"/folder"_s));
    QVERIFY(writeFile(elsewhere + u"/file"_s, "not mine"));
    QVERIFY(writeFile(elsewhere + u"/folder/inside"_s, "not mine either"));
    const NoiseTracks tracks = writeNoiseTracks(m_dir->path(), 16, 48000, 2, {4801, 4803});
    const QString at = QDir(out).filePath(name);
    const QString target = intruder == Intruder::DanglingLink ? elsewhere + u"/target"_s
                           : intruder == Intruder::LinkToFile ? elsewhere + u"/file"_s
                                                              : elsewhere + u"/folder"_s;
    const QByteArray make = intruder == Intruder::NamedPipe
                                ? "mkfifo '" + QFile::encodeName(at) + "'"
                                : "ln -s '" + QFile::encodeName(target) + "' '" + QFile::encodeName(at) + "'";
    if (duringRun)
        QVERIFY(writeScript(QDir(standInDir()).filePath(u"genisoimage"_s),
                            "/usr/bin/genisoimage \"$@\" || exit $?\n" + make + "\n"));
    else
        QVERIFY(!runProgram(u"sh"_s, {u"-c"_s, QString::fromUtf8(make)}).isNull());
    const QStringList elsewhereBefore = listTree(elsewhere);

    DiscJob job;
    job.sources = tracks.sources;
    job.outputFolder = QDir(out).filePath(u"DVD-Video"_s);
    const RunOutcome run = runDisc(job);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
    // Both names move on to " (2)"; the intruder stays as it was and nothing is written through it.
    QCOMPARE(run.result.folder, QDir::toNativeSeparators(QDir(out).filePath(u"DVD-Video (2)"_s)));
    QCOMPARE(run.result.iso, QDir::toNativeSeparators(QDir(out).filePath(u"DVD-Video (2).iso"_s)));
    QStringList expected{name, u"DVD-Video (2)"_s, u"DVD-Video (2).iso"_s, u"DVD-Video (2)/AUDIO_TS"_s,
                         u"DVD-Video (2)/VIDEO_TS"_s};
    for (const QString& file : QDir(QDir(out).filePath(u"DVD-Video (2)/VIDEO_TS"_s)).entryList(QDir::Files))
        expected.append(u"DVD-Video (2)/VIDEO_TS/"_s + file);
    expected.sort();
    QCOMPARE(listTree(out), expected);
    QCOMPARE(listTree(elsewhere), elsewhereBefore);
    if (intruder != Intruder::NamedPipe)
        QCOMPARE(QFileInfo(at).symLinkTarget(), target);
    QVERIFY(!QFileInfo::exists(elsewhere + u"/target"_s));
    QFile file(elsewhere + u"/file"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "not mine");
}

void TstDiscRunner::namesProgramsReadSpecially_data()
{
    QTest::addColumn<QString>("name"); // of the folder holding the tracks, the picture and the output

    // ffmpeg reads "%d" as a sequence and "x:" as a protocol; a leading "-" reads as an option.
    for (const QString& name : {u"Live 100%d"_s, u"%s%n"_s, u"-x"_s, u"file:a"_s, u"concat:a|b"_s, u"pipe:1"_s})
        QTest::newRow(qPrintable(name)) << name;
}

void TstDiscRunner::namesProgramsReadSpecially()
{
    QFETCH(QString, name);

    const QString dir = m_dir->filePath(name);
    QVERIFY(QDir().mkpath(dir));
    const NoiseTracks tracks = writeNoiseTracks(dir, 16, 48000, 2, {4801, 4803});
    DiscJob job;
    job.sources = tracks.sources;
    job.system = VideoSystem::Pal;
    job.picturePath = QDir(dir).filePath(name + u".png"_s);
    QVERIFY(!runProgram(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                      u"testsrc=size=320x240"_s, u"-frames:v"_s, u"1"_s, u"-f"_s, u"image2"_s,
                                      u"-c:v"_s, u"png"_s, u"-update"_s, u"1"_s, u"file:"_s + job.picturePath})
                 .isNull());
    job.outputFolder = QDir(dir).filePath(name);
    const RunOutcome run = runDisc(job);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
    QCOMPARE(run.result.folder, QDir::toNativeSeparators(job.outputFolder));
    QCOMPARE(run.result.iso, QDir::toNativeSeparators(job.outputFolder + u".iso"_s));
    QVERIFY(QFileInfo(job.outputFolder + u"/VIDEO_TS/VTS_01_1.VOB"_s).size() > 0);
    QVERIFY(QFileInfo(job.outputFolder + u".iso"_s).size() >
            QFileInfo(job.outputFolder + u"/VIDEO_TS/VTS_01_1.VOB"_s).size());
    // Nothing beside them but the sources: no file a program made from a misread name.
    QStringList expected{name, name + u".iso"_s, name + u".png"_s, name + u"/AUDIO_TS"_s, name + u"/VIDEO_TS"_s};
    for (const DiscTrack& source : tracks.sources)
        expected.append(QFileInfo(source.path).fileName());
    for (const QString& file : QDir(job.outputFolder + u"/VIDEO_TS"_s).entryList(QDir::Files))
        expected.append(name + u"/VIDEO_TS/"_s + file);
    expected.sort();
    QCOMPARE(listTree(dir), expected);
}

enum class PipeAt
{
    TrackBeforeTheRun,
    PictureBeforeTheRun,
    TrackWhileTheVideoIsMade,
    TrackAsTheDiscIsAuthored,
    TrackOnceTheDiscIsAuthored,
    IsoInTheWorkFolder,
};

void TstDiscRunner::pipesInPlaceOfFiles_data()
{
    QTest::addColumn<PipeAt>("where");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("text"); // %1: the first track's path

    QTest::newRow("a track replaced by a pipe before the run")
        << PipeAt::TrackBeforeTheRun << u"Refused"_s
        << u"%1 は一覧に加えた後に変更されたか、見つかりません。一覧から削除して、加え直してください。"_s;
    QTest::newRow("the picture replaced by a pipe before the run")
        << PipeAt::PictureBeforeTheRun << u"Refused"_s << u"静止画 %2 を読み込めません。"_s;
    QTest::newRow("a track replaced by a pipe while the video is made: the program stream refuses it")
        << PipeAt::TrackWhileTheVideoIsMade << u"Failed"_s
        << u"%1 は一覧に加えた後に変更されたか、見つかりません。一覧から削除して、加え直してください。"_s;
    // The title is written while dvdauthor reads it: the writer's own reason goes before what dvdauthor
    // makes of a title that ends early.
    QTest::newRow("a track replaced by a pipe as dvdauthor starts: the program stream refuses it")
        << PipeAt::TrackAsTheDiscIsAuthored << u"Failed"_s
        << u"%1 は一覧に加えた後に変更されたか、見つかりません。一覧から削除して、加え直してください。"_s;
    QTest::newRow("a track replaced by a pipe once the disc is authored: the read-back refuses it")
        << PipeAt::TrackOnceTheDiscIsAuthored << u"Failed"_s
        << u"作成したディスクの検証で不一致が見つかりました: 検証中に %1 を読めなくなりました。"_s;
    QTest::newRow("the image a pipe")
        << PipeAt::IsoInTheWorkFolder << u"Failed"_s
        << u"作成したISOイメージの検証で不一致が見つかりました: ISOイメージを読めません(cannot open)。"_s;
}

void TstDiscRunner::pipesInPlaceOfFiles()
{
    QFETCH(PipeAt, where);
    QFETCH(QString, outcome);
    QFETCH(QString, text);

    const NoiseTracks tracks = writeNoiseTracks(m_dir->path(), 16, 48000, 2, {4801, 4803});
    const QString track = tracks.sources.first().path;
    const QString picture = m_dir->filePath(u"picture.png"_s);
    const QByteArray pipeForTrack =
        "rm -f '" + QFile::encodeName(track) + "' && mkfifo '" + QFile::encodeName(track) + "'";
    DiscJob job;
    job.sources = tracks.sources;
    job.outputFolder = m_dir->filePath(u"DVD-Video"_s);
    switch (where) {
    case PipeAt::TrackBeforeTheRun:
        QVERIFY(!runProgram(u"sh"_s, {u"-c"_s, QString::fromUtf8(pipeForTrack)}).isNull());
        break;
    case PipeAt::PictureBeforeTheRun:
        QVERIFY(!runProgram(u"mkfifo"_s, {picture}).isNull());
        job.picturePath = picture;
        break;
    case PipeAt::TrackWhileTheVideoIsMade:
        QVERIFY(
            writeScript(QDir(standInDir()).filePath(u"ffmpeg"_s), pipeForTrack + "\nexec /usr/bin/ffmpeg \"$@\"\n"));
        break;
    case PipeAt::TrackAsTheDiscIsAuthored:
        QVERIFY(writeScript(QDir(standInDir()).filePath(u"dvdauthor"_s),
                            pipeForTrack + "\nexec /usr/bin/dvdauthor \"$@\"\n"));
        break;
    case PipeAt::TrackOnceTheDiscIsAuthored:
        QVERIFY(writeScript(QDir(standInDir()).filePath(u"dvdauthor"_s),
                            "/usr/bin/dvdauthor \"$@\" || exit $?\n" + pipeForTrack + "\n"));
        break;
    case PipeAt::IsoInTheWorkFolder:
        QVERIFY(writeScript(QDir(standInDir()).filePath(u"genisoimage"_s), "mkfifo disc.iso\n"));
        break;
    }
    const QStringList before = listTree(m_dir->path());
    const RunOutcome run = runDisc(job);
    QCOMPARE(run.result.text, QString(text)
                                  .replace(u"%1"_s, QDir::toNativeSeparators(track))
                                  .replace(u"%2"_s, QDir::toNativeSeparators(picture)));
    QCOMPARE(outcomeName(run.result.outcome), outcome);
    QCOMPARE(listTree(m_dir->path()), before);
}

void TstDiscRunner::pathLengths_data()
{
    QTest::addColumn<int>("parentBytes");
    QTest::addColumn<int>("nameBytes");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("text"); // %1: the path or name too long

    // The deepest path a run makes is the IFO in its work folder: 48 bytes below the output's parent.
    QTest::newRow("the work folder's IFO at 4095 bytes, the most a path can have")
        << 4047 << 9 << u"Made"_s << QString();
    QTest::newRow("at 4096 bytes")
        << 4048 << 9 << u"Refused"_s
        << u"出力先のパスが長すぎます。作成する %1 のパスが4096バイトになり、上限の4095バイトを超えます。"_s;
    QTest::newRow("an image name of 256 bytes")
        << 40 << 252 << u"Refused"_s
        << u"出力先の名前が長すぎます。作成する %1 の名前が256バイトになり、上限の255バイトを超えます。"_s;
}

void TstDiscRunner::pathLengths()
{
    QFETCH(int, parentBytes);
    QFETCH(int, nameBytes);
    QFETCH(QString, outcome);
    QFETCH(QString, text);

    // A parent of exactly parentBytes bytes, made of names of at most 200 bytes.
    QString parent = m_dir->path();
    QVERIFY(parent.size() + 2 < parentBytes);
    while (parent.size() < parentBytes) {
        const int left = parentBytes - int(parent.size()) - 1;
        const int take = left > 200 ? (left - 200 < 2 ? 150 : 200) : left;
        parent += u'/' + QString(take, u'p');
    }
    QCOMPARE(QFile::encodeName(parent).size(), parentBytes);
    QVERIFY(QDir().mkpath(parent));
    const NoiseTracks tracks = writeNoiseTracks(m_dir->path(), 16, 48000, 2, {4801, 4803});
    DiscJob job;
    job.sources = tracks.sources;
    job.outputFolder = parent + u'/' + QString(nameBytes, u'v');
    const QStringList before = listTree(m_dir->path());
    const RunOutcome run = runDisc(job);
    QCOMPARE(outcomeName(run.result.outcome), outcome);
    if (outcome == u"Made"_s) {
        QCOMPARE(run.result.folder, QDir::toNativeSeparators(job.outputFolder));
        QVERIFY(QFileInfo(job.outputFolder + u"/VIDEO_TS/VTS_01_0.IFO"_s).isFile());
        return;
    }
    const QString tooLong = text.contains(u"パス"_s) ? parent + u"/.tremvale-disc-XXXXXX/dvd/VIDEO_TS/VTS_01_0.IFO"_s
                                                     : QFileInfo(job.outputFolder).fileName() + u".iso"_s;
    QCOMPARE(run.result.text, QString(text).replace(u"%1"_s, QDir::toNativeSeparators(tooLong)));
    QCOMPARE(listTree(m_dir->path()), before);
}

void TstDiscRunner::staleWorkFoldersGoLiveOnesStay()
{
    const NoiseTracks tracks = writeNoiseTracks(m_dir->path(), 16, 48000, 2, {4801, 4803});
    const auto workFolder = [&](const QString& name, const QByteArray& lock) {
        const QString dir = m_dir->filePath(name);
        QVERIFY(QDir().mkpath(dir + u"/dvd/VIDEO_TS"_s));
        QVERIFY(writeFile(dir + u"/dvd/VIDEO_TS/VTS_01_1.VOB"_s, "left behind"));
        if (!lock.isNull())
            QVERIFY(writeFile(dir + u"/lock"_s, lock));
    };
    // A killed run's folder: its lock free, a process id in it.
    workFolder(u".tremvale-disc-dead01"_s, "4194303\n");
    // A living run's: the lock held (here by this process, through a descriptor of its own).
    workFolder(u".tremvale-disc-live01"_s, "1\n");
    QFile live(m_dir->filePath(u".tremvale-disc-live01/lock"_s));
    QVERIFY(live.open(QIODevice::ReadOnly));
    QVERIFY(::flock(live.handle(), LOCK_EX | LOCK_NB) == 0);
    // One being made: its lock free but no id in it yet. One of unknown making: no lock at all.
    workFolder(u".tremvale-disc-new001"_s, QByteArray(""));
    workFolder(u".tremvale-disc-nolock"_s, QByteArray());
    // A link of the name, to a folder elsewhere with a free lock: neither followed nor removed.
    workFolder(u"elsewhere"_s, "4194303\n");
    QVERIFY(QFile::link(m_dir->filePath(u"elsewhere"_s), m_dir->filePath(u".tremvale-disc-link01"_s)));

    DiscJob job;
    job.sources = tracks.sources;
    job.outputFolder = m_dir->filePath(u"DVD-Video"_s);
    job.makeIso = false;
    const RunOutcome run = runDisc(job);
    QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u".tremvale-disc-dead01"_s)));
    for (const QString& kept : {u".tremvale-disc-live01/lock"_s, u".tremvale-disc-new001/lock"_s,
                                u".tremvale-disc-nolock/dvd/VIDEO_TS/VTS_01_1.VOB"_s, u"elsewhere/lock"_s})
        QVERIFY2(QFileInfo::exists(m_dir->filePath(kept)), qPrintable(kept));
    QVERIFY(QFileInfo(m_dir->filePath(u".tremvale-disc-link01"_s)).isSymLink());
}

enum class Damage
{
    None,
    PayloadByte,
    LastPack,
    PacketClock,
    ByteAppended,
    AudioAttribute,
    CellSeamless,
};

void TstDiscRunner::selfCheckCatchesChanges_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("found"); // %1: the payload offset changed

    QTest::newRow("as made") << Damage::None << QString();
    QTest::newRow("one LPCM byte in the middle")
        << Damage::PayloadByte << u"音声データが%1バイト目で元のトラックと違います。"_s;
    QTest::newRow("the last pack gone") << Damage::LastPack
                                        << u"音声データが%1バイトしかありません(計画は%2バイト)。"_s;
    QTest::newRow("one packet's PTS 2048 ticks late")
        << Damage::PacketClock << u"音声データの%1バイト目からのパケットの再生時刻が、データの位置と合いません。"_s;
    QTest::newRow("a byte appended to the VOB")
        << Damage::ByteAppended << u"VTS_01_1.VOB を読めません(not whole packs of a VOB file's size)。"_s;
    QTest::newRow("the IFO says 24 bit") << Damage::AudioAttribute << u"VTS_01_0.IFO の音声の属性が計画と違います。"_s;
    QTest::newRow("the IFO's cell 2 not seamless")
        << Damage::CellSeamless << u"VTS_01_0.IFO のシームレス再生の指定が計画と違います。"_s;
}

void TstDiscRunner::selfCheckCatchesChanges()
{
    QFETCH(Damage, damage);
    QFETCH(QString, found);

    // One disc for all rows, made by the first; each row damages a copy of its VIDEO_TS.
    if (!m_selfCheckPlan) {
        m_selfCheckDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_selfCheckDir->isValid());
        const NoiseTracks tracks = writeNoiseTracks(m_selfCheckDir->path(), 16, 48000, 2, {24017, 16803});
        DiscJob job;
        job.sources = tracks.sources;
        job.outputFolder = m_selfCheckDir->filePath(u"DVD-Video"_s);
        job.makeIso = false;
        const RunOutcome run = runDisc(job);
        QVERIFY2(run.result.outcome == DiscResult::Outcome::Made, qPrintable(run.result.text));
        m_selfCheckPlan = run.plan;
    }
    const QString made = m_selfCheckDir->filePath(u"DVD-Video/VIDEO_TS"_s);
    const QString videoTs = m_dir->filePath(u"VIDEO_TS"_s);
    QVERIFY(QDir().mkpath(videoTs));
    for (const QString& name : QDir(made).entryList(QDir::Files))
        QVERIFY(QFile::copy(QDir(made).filePath(name), QDir(videoTs).filePath(name)));
    const QString vob = QDir(videoTs).filePath(u"VTS_01_1.VOB"_s);
    const QString ifo = QDir(videoTs).filePath(u"VTS_01_0.IFO"_s);

    QFile file(damage == Damage::AudioAttribute || damage == Damage::CellSeamless ? ifo : vob);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    qint64 offset = -1; // of the changed payload byte in the LPCM stream
    qint64 payloadBefore = 0;
    switch (damage) {
    case Damage::None:
        break;
    case Damage::PayloadByte:
        // The last payload byte of the tenth LPCM pack.
        for (qsizetype at = 0, packs = 0; at < bytes.size() && offset < 0; at += 2048) {
            qsizetype last = -1;
            lpcmPayloads(QByteArrayView(bytes).sliced(at, 2048), [&](const LpcmPacket& packet) {
                last = packet.payload.data() - bytes.constData() + packet.payload.size() - 1;
                payloadBefore += packet.payload.size();
            });
            if (last >= 0 && ++packs == 10) {
                bytes[last] = char(bytes.at(last) ^ 0x01);
                offset = payloadBefore - 1;
            }
        }
        QVERIFY(offset > 0);
        break;
    case Damage::LastPack: {
        // The VOB cut before its last LPCM pack.
        qsizetype lastPack = -1;
        qint64 total = 0;
        for (qsizetype at = 0; at < bytes.size(); at += 2048) {
            const qint64 before = total;
            lpcmPayloads(QByteArrayView(bytes).sliced(at, 2048),
                         [&](const LpcmPacket& packet) { total += packet.payload.size(); });
            if (total > before) {
                lastPack = at;
                payloadBefore = before;
            }
        }
        QVERIFY(lastPack > 0);
        bytes.truncate(lastPack);
        QVERIFY(file.resize(bytes.size()));
        break;
    }
    case Damage::PacketClock: {
        // The tenth LPCM packet that carries a PTS: a bit of its PTS's fourth byte flipped.
        int packets = 0;
        for (qsizetype at = 0; at < bytes.size() && offset < 0; at += 2048) {
            qsizetype payloadAt = -1;
            qint64 before = payloadBefore;
            lpcmPayloads(QByteArrayView(bytes).sliced(at, 2048), [&](const LpcmPacket& packet) {
                if (packet.pts && ++packets == 10)
                    payloadAt = packet.payload.data() - bytes.constData();
                else if (payloadAt < 0)
                    before += packet.payload.size();
                payloadBefore += packet.payload.size();
            });
            if (payloadAt >= 0) {
                const qsizetype header = bytes.lastIndexOf(QByteArray::fromHex("000001bd"), payloadAt);
                bytes[header + 12] = char(bytes.at(header + 12) ^ 0x10);
                offset = before;
            }
        }
        QVERIFY(offset > 0);
        break;
    }
    case Damage::ByteAppended:
        bytes.append('\0');
        break;
    case Damage::AudioAttribute:
        bytes[0x205] = char((bytes.at(0x205) & 0x3F) | 0x80);
        break;
    case Damage::CellSeamless: {
        const IfoSummary summary = readVtsIfo(bytes);
        QCOMPARE(summary.cells.size(), 2);
        QVERIFY(summary.cells.at(1).seamless);
        // Find cell 2's category byte through the same offsets the reader follows.
        const auto u16 = [&](qint64 at) { return (quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)); };
        const auto u32 = [&](qint64 at) { return (qint64(u16(at)) << 16) | u16(at + 2); };
        const qint64 pgci = u32(0xCC) * 2048;
        const qint64 pgc = pgci + u32(pgci + 12);
        const qint64 cell2 = pgc + u16(pgc + 0xE8) + 24;
        bytes[cell2] = char(bytes.at(cell2) & ~0x08);
        break;
    }
    }
    file.seek(0);
    file.write(bytes);
    file.close();

    const QString problem = verifyDisc(*m_selfCheckPlan, videoTs);
    const qint64 planned = m_selfCheckPlan->lpcmBytes();
    const qint64 at = damage == Damage::LastPack ? payloadBefore : offset;
    QCOMPARE(problem, QString(found).replace(u"%1"_s, QString::number(at)).replace(u"%2"_s, QString::number(planned)));
}

QTEST_GUILESS_MAIN(TstDiscRunner)
#include "tst_discrunner.moc"
