// Tracks joined into one stream: a CD image's tracks and an album's files, listed and run as the dialog
// runs them, checked against the same audio converted in one job and read back with the decoding
// library; and what a refused track and a stop leave of a joined album.
#include "audiofixture.h"
#include "convert/conversionlist.h"
#include "convert/convertfile.h"
#include "convert/convertrunner.h"
#include "testfiles.h"
#include "wavbuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QtTest>

#include <cmath>
#include <numbers>
#include <random>
#include <stop_token>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Stereo signals that are rich right at the joins, in exact 24-bit steps so a file reads back as the
// very doubles written: a chord of eight partials, white noise, and a sweep that crosses every join.
std::vector<double> makeSignal(const QString& kind, qint64 frames, qint32 rate, quint64 seed)
{
    std::vector<double> samples(static_cast<std::size_t>(frames * 2));
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(-0.5, 0.5);
    const double seconds = double(frames) / rate;
    for (qint64 n = 0; n < frames; ++n) {
        const double t = double(n) / rate;
        for (int c = 0; c < 2; ++c) {
            double x = 0;
            if (kind == u"partials"_s) {
                for (int k = 1; k <= 8; ++k)
                    x += 0.3 / k * std::sin(2 * std::numbers::pi * 196.0 * k * t + c + k);
            } else if (kind == u"noise"_s) {
                x = uniform(random);
            } else {
                // 40 Hz to 20 kHz, exponentially: every join meets another frequency.
                const double ratio = std::log(20000.0 / 40.0);
                x = 0.7 * std::sin(2 * std::numbers::pi * 40.0 * seconds / ratio * (std::exp(t / seconds * ratio) - 1) +
                                   c * std::numbers::pi / 2);
            }
            samples[static_cast<std::size_t>(n * 2 + c)] = std::round(x * 8388608.0) / 8388608.0;
        }
    }
    return samples;
}

std::vector<double> frameRange(const std::vector<double>& samples, qint64 start, qint64 frames)
{
    return {samples.begin() + start * 2, samples.begin() + (start + frames) * 2};
}

// round(n * outRate / inRate), worked out apart from the conversion's own integer arithmetic.
qint64 resampledLength(qint64 frames, qint32 inRate, qint32 outRate)
{
    return std::llround(double(frames) * outRate / inRate);
}

// A cue position "mm:ss:ff" of a count of CD frames.
QByteArray cdTime(int cdFrames)
{
    return QByteArray::number(cdFrames / 75 / 60).rightJustified(2, '0') + ':' +
           QByteArray::number(cdFrames / 75 % 60).rightJustified(2, '0') + ':' +
           QByteArray::number(cdFrames % 75).rightJustified(2, '0');
}

// What a layout puts on disk, and how its tracks must come out.
struct Layout
{
    QStringList added; // the files given to the list, in this order
    // Per group of joined tracks: the file and the span of it that the group is, converted in one
    // job as the reference; and the tracks' starts in that file's frames.
    struct Group
    {
        QString source;
        qint64 start = 0;
        std::vector<double> samples; // the group's audio as written
        QList<qint64> trackStarts;   // from the group's start, in source frames
    };
    QList<Group> groups;
};

void ensureWritten(bool written)
{
    if (!written)
        qFatal("a fixture could not be written");
}

// "one FILE", "pregaps", "hidden track", "two FILEs", "tagged FLAC album", "untagged files" in dir.
Layout makeLayout(const QString& dir, const QString& name, const QString& kind, qint32 rate)
{
    Layout layout;
    const qint64 perCd = rate / 75;
    // A cue image: (file name, CD frames, INDEX lines of its tracks as (track, index 00 or -1, index 01)).
    struct Track
    {
        int pregap;
        int start;
    };
    QByteArray sheet;
    int trackNumber = 0;
    const auto image = [&](const QString& file, int cdFrames, const QList<Track>& tracks, quint64 seed) {
        const std::vector<double> samples = makeSignal(kind, cdFrames * perCd, rate, seed);
        ensureWritten(writeAudio(dir + u'/' + file, wavType(24), rate, 2, samples));
        sheet += "FILE \"" + file.toUtf8() + "\" WAVE\n";
        Layout::Group group;
        group.source = dir + u'/' + file;
        group.start = tracks.first().start * perCd;
        group.samples = frameRange(samples, group.start, qint64(samples.size()) / 2 - group.start);
        for (const Track& track : tracks) {
            ++trackNumber;
            sheet += "  TRACK " + QByteArray::number(trackNumber).rightJustified(2, '0') + " AUDIO\n    TITLE \"T" +
                     QByteArray::number(trackNumber) + "\"\n";
            if (track.pregap >= 0)
                sheet += "    INDEX 00 " + cdTime(track.pregap) + '\n';
            sheet += "    INDEX 01 " + cdTime(track.start) + '\n';
            group.trackStarts.append(track.start * perCd - group.start);
        }
        layout.groups.append(group);
    };
    const auto files = [&](bool tagged) {
        // Lengths off the CD grid, so the cuts need rounding.
        const QList<qint64> lengths = {rate * 2 / 5 + 7, rate / 3 + 11, rate / 2 + 3};
        const std::vector<double> whole = makeSignal(kind, lengths[0] + lengths[1] + lengths[2], rate, 7);
        qint64 at = 0;
        for (int k = 0; k < 3; ++k) {
            const QString path =
                tagged ? dir + u"/album %1.flac"_s.arg(k + 1) : dir + u"/%1.flac"_s.arg(QChar(u'x' + k));
            const QByteArray number = QByteArray::number(k + 1);
            const QByteArray title = "T" + number;
            AudioTags tags;
            if (tagged)
                tags = {title.constData(), "Live", number.constData()};
            ensureWritten(writeAudio(path, flacType(24), rate, 2, frameRange(whole, at, lengths[k]), tags));
            layout.added << path;
            if (tagged && k == 0)
                layout.groups.append(Layout::Group{});
            if (!tagged) {
                layout.groups.append({path, 0, frameRange(whole, at, lengths[k]), {0}});
            } else {
                layout.groups.last().trackStarts.append(at);
            }
            at += lengths[k];
        }
        if (tagged) {
            // The reference: the album as one file.
            layout.groups.last().source = dir + u"/whole.wav"_s;
            layout.groups.last().samples = whole;
            ensureWritten(writeAudio(dir + u"/whole.wav"_s, wavType(24), rate, 2, whole));
        }
    };
    if (name == u"one FILE"_s) {
        image(u"image.wav"_s, 90, {{-1, 0}, {-1, 25}, {-1, 61}}, 1);
    } else if (name == u"pregaps"_s) {
        image(u"image.wav"_s, 90, {{-1, 0}, {20, 27}, {55, 62}}, 2);
    } else if (name == u"hidden track"_s) {
        image(u"image.wav"_s, 90, {{0, 14}, {-1, 40}, {-1, 70}}, 3);
    } else if (name == u"two FILEs"_s) {
        image(u"a.wav"_s, 60, {{-1, 0}, {-1, 30}}, 4);
        image(u"b.wav"_s, 60, {{-1, 0}, {40, 43}}, 5);
    } else {
        files(name == u"tagged FLAC album"_s);
        return layout;
    }
    ensureWritten(writeFile(dir + u"/album.cue"_s, sheet));
    layout.added << dir + u"/album.cue"_s;
    return layout;
}

// Whether the list has read every file it was given.
bool reading(const ConversionList& list)
{
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.index(row, ConversionList::FormatColumn).data().toString() == u"読み込み中"_s)
            return true;
    return false;
}

} // namespace

class TstConvertJoined : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void joinedEqualsWhole_data();
    void joinedEqualsWhole();
    void faultyTrackLeavesOthers_data();
    void faultyTrackLeavesOthers();
    void stopInAlbum();

private:
    CaseFolders m_dir;
};

void TstConvertJoined::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_dir.isValid());
}

void TstConvertJoined::joinedEqualsWhole_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<qint32>("rate");
    QTest::addColumn<int>("target");

    const QStringList layouts = {u"one FILE"_s,  u"pregaps"_s,           u"hidden track"_s,
                                 u"two FILEs"_s, u"tagged FLAC album"_s, u"untagged files"_s};
    const QStringList signalKinds = {u"partials"_s, u"noise"_s, u"sweep"_s};
    const QList<std::pair<qint32, DvdTarget>> conversions = {
        {44100, DvdTarget::Pcm24_48}, {44100, DvdTarget::Pcm16_48}, {88200, DvdTarget::Pcm24_96}};
    for (const QString& layout : layouts)
        for (const QString& kind : signalKinds)
            for (const auto& [rate, target] : conversions)
                QTest::addRow("%s, %s, %d -> %s", qPrintable(layout), qPrintable(kind), rate,
                              qPrintable(targetText(target)))
                    << layout << kind << rate << int(target);
}

// The tracks as the dialog lists and runs them: those of one group come out as the group converted
// in one job, sample for sample (at 16 bits with the same dither sequence), cut at the rounded
// boundaries; groups are what joins (one image's FILE, a tagged album), and untagged unrelated
// files stay files of their own.
void TstConvertJoined::joinedEqualsWhole()
{
    QFETCH(QString, layout);
    QFETCH(QString, signal);
    QFETCH(qint32, rate);
    QFETCH(int, target);

    const QString dir = m_dir.next();
    const Layout made = makeLayout(dir, layout, signal, rate);
    ConversionList list;
    list.chooseTarget(DvdTarget(target));
    list.addFiles(made.added);
    QTRY_VERIFY(!reading(list));
    const QList<ConvertJob> jobs = list.startRun(dir + u"/DVD"_s);
    qsizetype tracks = 0;
    for (const Layout::Group& group : made.groups)
        tracks += group.trackStarts.size();
    QCOMPARE(jobs.size(), tracks);

    ConvertRunner runner;
    runner.start(jobs, 2);
    runner.wait();
    QCoreApplication::processEvents();
    const QList<ConvertResult> results = runner.results();
    QCOMPARE(list.finishRun(results).size(), tracks);

    const qint32 outRate = targetRate(DvdTarget(target));
    qsizetype job = 0;
    for (const Layout::Group& group : made.groups) {
        ConvertJob whole{group.source, dir + u"/whole"_s, DvdTarget(target)};
        whole.startFrame = group.start;
        const ConvertResult reference = convertFile(whole);
        QVERIFY2(reference.succeeded(), qPrintable(reference.reason));
        const qint64 frames = qint64(group.samples.size()) / 2;
        QCOMPARE(reference.outputFrames, resampledLength(frames, rate, outRate));
        std::vector<double> joined;
        for (qsizetype k = 0; k < group.trackStarts.size(); ++k, ++job) {
            // Joined with the next track exactly within the group.
            QCOMPARE(jobs.at(job).joinsNext, k + 1 < group.trackStarts.size());
            const ConvertResult& result = results.at(job);
            QVERIFY2(result.succeeded(), qPrintable(result.reason));
            const qint64 end = k + 1 < group.trackStarts.size() ? group.trackStarts.at(k + 1) : frames;
            QCOMPARE(result.outputFrames,
                     resampledLength(end, rate, outRate) - resampledLength(group.trackStarts.at(k), rate, outRate));
            qint32 readRate = 0;
            const std::vector<double> track = readAudio(result.outputPath, &readRate);
            QCOMPARE(readRate, outRate);
            QCOMPARE(qint64(track.size()) / 2, result.outputFrames);
            joined.insert(joined.end(), track.begin(), track.end());
        }
        const std::vector<double> expected = readAudio(reference.outputPath);
        QVERIFY2(joined == expected, qPrintable(sampleDifference(joined, expected)));
    }
}

void TstConvertJoined::faultyTrackLeavesOthers_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("outcome");
    QTest::newRow("the second refused (a name out of the folder)")
        << u"refused"_s << int(ConvertResult::Outcome::Refused);
    QTest::newRow("the second cut short (its FLAC ends early)")
        << u"cut short"_s << int(ConvertResult::Outcome::Failed);
}

// A track that cannot be converted, or fails on the way, ends the stream where it begins; the
// tracks around it still convert, each as the stream it then belongs to, and it leaves nothing behind.
void TstConvertJoined::faultyTrackLeavesOthers()
{
    QFETCH(QString, fault);
    QFETCH(int, outcome);
    const QString dir = m_dir.next();
    const Layout made = makeLayout(dir, u"tagged FLAC album"_s, u"sweep"_s, 44100);
    QList<ConvertJob> jobs;
    for (const QString& path : made.added) {
        ConvertJob job{path, dir + u"/DVD"_s, DvdTarget::Pcm16_48};
        job.joinsNext = true;
        jobs.append(job);
    }
    if (fault == u"refused"_s) {
        jobs[1].outputBaseName = u"../escape"_s;
    } else {
        const QByteArray whole = readFile(jobs.at(1).sourcePath);
        QVERIFY(writeFile(jobs.at(1).sourcePath, whole.left(whole.size() / 2)));
    }
    const QList<ConvertResult> results = convertJoined(jobs);
    QCOMPARE(results.size(), 3);
    QCOMPARE(int(results.at(1).outcome), outcome);
    QVERIFY(!results.at(1).reason.isEmpty());
    QVERIFY2(results.at(0).succeeded(), qPrintable(results.at(0).reason));
    QVERIFY2(results.at(2).succeeded(), qPrintable(results.at(2).reason));
    QCOMPARE(folderEntries(dir + u"/DVD"_s), (QStringList{u"album 1.wav"_s, u"album 3.wav"_s}));
    for (const int k : {0, 2}) {
        ConvertJob alone = jobs.at(k);
        alone.outputDir = dir + u"/alone"_s;
        const ConvertResult expected = convertFile(alone);
        QVERIFY(readFile(results.at(k).outputPath) == readFile(expected.outputPath));
    }
}

// A stop while the second file of an album is being converted: the first stays converted and is
// handed to the table, nothing is left of the others.
void TstConvertJoined::stopInAlbum()
{
    const QString dir = m_dir.next();
    const Layout made = makeLayout(dir, u"tagged FLAC album"_s, u"noise"_s, 44100);
    ConversionList list;
    list.chooseTarget(DvdTarget::Pcm24_48);
    list.addFiles(made.added);
    QTRY_VERIFY(!reading(list));
    const QList<ConvertJob> jobs = list.startRun(dir + u"/DVD"_s);
    QCOMPARE(jobs.size(), 3);
    QVERIFY(jobs.at(0).joinsNext && jobs.at(1).joinsNext);

    // The stop is asked for as the first file is handed over: the run is held there, not raced.
    std::stop_source stop;
    JoinedReports reports;
    QList<int> started;
    reports.started = [&](int job) { started.append(job); };
    reports.finished = [&](int job, const ConvertResult&) {
        if (job == 0)
            stop.request_stop();
    };
    const QList<ConvertResult> results = convertJoined(jobs, stop.get_token(), reports);
    QCOMPARE(results.at(0).outcome, ConvertResult::Outcome::Converted);
    QVERIFY(started.contains(1)); // the second file was under way
    QCOMPARE(results.at(1).outcome, ConvertResult::Outcome::Cancelled);
    QCOMPARE(results.at(2).outcome, ConvertResult::Outcome::Cancelled);
    QCOMPARE(folderEntries(dir + u"/DVD"_s), QStringList{u"01 T1.wav"_s});
    const QList<ConvertedFile> converted = list.finishRun(results);
    QCOMPARE(converted.size(), 1);
    QCOMPARE(converted.first().outputPath, results.at(0).outputPath);
}

QTEST_GUILESS_MAIN(TstConvertJoined)
#include "tst_convertjoined.moc"
