// Tracks of CD images converted one by one: cue sheets of the layouts rippers write, checked against
// the images' own samples, and spans of a source at their edges (the last frame, the end, past it,
// hostile numbers, a stop, a FLAC that knows no length) on each path of the conversion.
#include "audiofixture.h"
#include "convert/convertfile.h"
#include "convert/cuesheet.h"
#include "testfiles.h"
#include "wavbuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QtTest>

#include <cmath>
#include <limits>
#include <random>
#include <stop_token>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Starts and lengths at the limits of qint64, for spans whose end would not fit 64 bits: 1 +
// Int64Max already overflows.
constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 Int64Min = std::numeric_limits<qint64>::min();

// Noise at half full scale in exact steps of `bits`, so an image reads back as the very doubles
// written and any shift, cut or swap of a single sample shows.
std::vector<double> noise(qint64 frames, int bits, quint64 seed)
{
    // The seed is fixed, so a run repeats the same noise, and images made with different seeds
    // hold different samples.
    std::mt19937_64 random(seed);
    // For 16 bits, half is 16384 and step is 2^-15, so samples run from -0.5 to just under 0.5.
    // Each is a whole number of steps, which a double and a file of that depth both hold without
    // rounding.
    const qint64 half = qint64(1) << (bits - 2);
    std::uniform_int_distribution<qint64> value(-half, half - 1);
    const double step = std::ldexp(1.0, 1 - bits);
    // Samples are interleaved stereo, so frame n sits at 2n (left) and 2n + 1 (right). The factor
    // of 2 elsewhere in these tests rests on this.
    std::vector<double> samples(static_cast<std::size_t>(frames * 2));
    for (double& sample : samples)
        sample = double(value(random)) * step;
    return samples;
}

struct Image
{
    QString path;
    QString kind; // wav16, wav24, flac16, streamed16 (a FLAC that knows no length)
    qint32 rate = 0;
    int bits = 16;
    std::vector<double> samples; // as the decoding library reads them back
};

// "name|kind|rate|frames": a stereo noise image in dir.
std::optional<Image> makeImage(const QString& dir, const QString& layout, quint64 seed)
{
    // The four parts are taken by position without a check, so each layout must have all of them,
    // and a name must not contain '|'.
    const QStringList parts = layout.split(u'|');
    Image image;
    image.path = dir + u'/' + parts.at(0);
    image.kind = parts.at(1);
    image.rate = parts.at(2).toInt();
    // Only a kind ending in 24 gives 24 bits; flac16 and streamed16 both fall to 16.
    image.bits = image.kind.endsWith(u"24"_s) ? 24 : 16;
    const std::vector<double> written = noise(parts.at(3).toLongLong(), image.bits, seed);
    const bool wav = image.kind.startsWith(u"wav"_s);
    if (!writeAudio(image.path, wav ? wavType(image.bits) : flacType(image.bits), image.rate, 2, written))
        return std::nullopt;
    // A streamed image is first written as an ordinary FLAC, then read back, passed through
    // streamedFlac and written over itself, so the path and the audio stay the same.
    if (image.kind.startsWith(u"streamed"_s) && !writeFile(image.path, streamedFlac(readFile(image.path))))
        return std::nullopt;
    // The image must read back exactly as written before it may serve as a reference. If not, the
    // caller's QVERIFY(image) fails there, and a broken fixture is not mistaken for a broken
    // conversion.
    image.samples = readAudio(image.path);
    if (image.samples != written)
        return std::nullopt;
    return image;
}

// Copies frames start to start + frames, the end excluded. Frames 1234 to 5555 are samples 2468 to
// 11110. Nothing is clamped: the caller must have checked that the range lies inside the image, or
// the iterators run out of bounds.
std::vector<double> frameRange(const std::vector<double>& samples, qint64 start, qint64 frames)
{
    return {samples.begin() + start * 2, samples.begin() + (start + frames) * 2};
}

// round(n * outRate / inRate): the length of n frames after resampling, worked out apart from the
// conversion's own integer arithmetic.
qint64 resampledLength(qint64 frames, qint32 inRate, qint32 outRate)
{
    // The product is taken first, in floating point, and is exact at these sizes. 4321 frames from
    // 44100 to 48000 give 4703.13, so 4703.
    return std::llround(double(frames) * outRate / inRate);
}

// The expected text when a source ends early. `needed` counts from the start of the file to the
// end of the span, not the span's own length: 6007 frames from 4001 need 10008 where 10007 are
// there.
QString shortRead(qint64 needed, qint64 there)
{
    return u"ファイルが途中で終わっています(%1フレームのうち%2フレームしか読めませんでした)。"_s.arg(needed).arg(there);
}

// The expected text for a span refused on its numbers alone. Both are quoted just as the job gave
// them, so a job that asks for AllFrames shows that constant's raw value as its length.
QString badSpan(qint64 start, qint64 count)
{
    return u"変換する範囲が正しくありません(開始%1フレーム、長さ%2フレーム)。"_s.arg(start).arg(count);
}

// Expected where the source cannot tell its length and the span's own size is what rules the
// conversion out.
const QString TooLarge = u"変換後のファイルが2GB以上になるため変換できません。"_s;

// The target comes as an int because the data tables carry it in an int column. outputBaseName is
// left unset, so the output takes the source's name.
ConvertJob spanJob(const QString& source, const QString& out, int target, qint64 start, qint64 count)
{
    ConvertJob job{source, out, DvdTarget(target)};
    job.startFrame = start;
    job.frameCount = count;
    return job;
}

} // namespace

// Runs convertFile on spans and holds the result against two independent references: the image's
// own samples, compared one by one where the rate stays the same, and the conversion of a separate
// file cut to just that span, compared byte for byte. The second covers resampling, where the
// output samples cannot be read off the image.
class TstConvertSpan : public QObject
{
    Q_OBJECT

private:
    // Each row takes its own folder through next(). Several tests compare a folder's whole
    // listing, so rows must not share one.
    CaseFolders m_dir;

    // The conversion of a file the test cuts out of an image, holding just these samples.
    QByteArray convertedCut(const Image& image, const std::vector<double>& cut, int target)
    {
        // The cut gets a folder of its own, so neither it nor its output shows up in the listings
        // the calling test checks.
        const QString dir = m_dir.next();
        // The cut is a WAV even where the image is a FLAC. The byte comparison therefore also
        // demands that the output does not depend on the source's container or name. For a 48k/16
        // FLAC going to 16/48, the decoding path has to match what the header-only path makes of
        // the cut.
        const QString path = dir + u"/cut.wav"_s;
        // QVERIFY cannot be used in a function that returns a value. The marker texts here and
        // below match no converted file, so the caller's comparison fails instead.
        if (!writeAudio(path, wavType(image.bits), image.rate, 2, cut))
            return "<not written>";
        const ConvertResult result = convertFile({path, dir + u"/DVD"_s, DvdTarget(target)});
        return result.succeeded() ? readFile(result.outputPath) : "<not converted>";
    }

private slots:
    void initTestCase()
    {
        // Fixes the default locale, so that formatting which goes through it does not vary with
        // the machine's settings.
        QLocale::setDefault(QLocale::c());
        // If this fails, Qt Test runs none of the test functions, so they can count on the
        // folders.
        QVERIFY(m_dir.isValid());
    }

    // Qt Test pairs these by name: X_data() fills the table, then X() runs once for each row.
    // Renaming one without the other breaks the pair.
    void cueTracks_data();
    void cueTracks();
    void spanEdges_data();
    void spanEdges();
    void stopInSpan_data();
    void stopInSpan();
    void progressOverSpan_data();
    void progressOverSpan();
    void outputNames_data();
    void outputNames();
};

// INDEX times are minutes:seconds:CD frames, with 75 CD frames to the second. One CD frame is 588
// audio frames at 44.1 kHz and 640 at 48 kHz. The image lengths are not multiples of these, so the
// last track has to run to the image's true end and not to a CD frame boundary.
void TstConvertSpan::cueTracks_data()
{
    QTest::addColumn<QStringList>("images"); // "name|kind|rate|frames", in the sheet's order
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<int>("target");
    QTest::addColumn<qint64>("leftOut"); // frames of the first image before track 1's INDEX 01
    QTest::addColumn<QStringList>("names");

    const int t16 = int(DvdTarget::Pcm16_48);
    const int t24 = int(DvdTarget::Pcm24_48);
    // At 44.1 kHz, track 2 starts at 20 x 588 = 11760 and track 3 at 80 x 588 = 47040, because
    // 00:01:05 is 75 + 5 CD frames. Track 3 then takes the remaining 41171 of 88211 frames.
    const QByteArray threeTitled = "  TRACK 01 AUDIO\n    TITLE \"First\"\n    INDEX 01 00:00:00\n"
                                   "  TRACK 02 AUDIO\n    TITLE \"Second\"\n    INDEX 01 00:00:20\n"
                                   "  TRACK 03 AUDIO\n    TITLE \"Third\"\n    INDEX 01 00:01:05\n";
    const QStringList threeNames = {u"01 First.wav"_s, u"02 Second.wav"_s, u"03 Third.wav"_s};
    QTest::newRow("44.1k/16 WAV, three titled tracks, a quoted name -> 16/48, resampled")
        << QStringList{u"image.wav|wav16|44100|88211"_s} << "FILE \"image.wav\" WAVE\n" + threeTitled << t16
        << qint64(0) << threeNames;
    // The sheet says WAVE although the image is a FLAC; the type word must not decide how the file
    // is read.
    QTest::newRow("44.1k/16 FLAC, the same tracks -> 24/48, resampled")
        << QStringList{u"image.flac|flac16|44100|88211"_s} << "FILE \"image.flac\" WAVE\n" + threeTitled << t24
        << qint64(0) << threeNames;

    // The ten CD frames between track 2's INDEX 00 and INDEX 01 are 6400 audio frames here. The
    // joined comparison demands that they appear once, neither dropped nor doubled. A track
    // without TITLE is named after its image.
    QTest::newRow("pregaps, CR LF, an unquoted name with a blank, two tracks without TITLE: 48k/16 WAV, header only")
        << QStringList{u"my image.wav|wav16|48000|96007"_s}
        << QByteArray("FILE my image.wav WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                      "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    INDEX 00 00:00:40\r\n    INDEX 01 00:00:50\r\n"
                      "  TRACK 03 AUDIO\r\n    INDEX 00 00:01:00\r\n    INDEX 01 00:01:02\r\n")
        << t16 << qint64(0) << QStringList{u"01 my image.wav"_s, u"02 Two.wav"_s, u"03 my image.wav"_s};
    // 33 CD frames at 48 kHz: 33 x 640 frames left out.
    QTest::newRow("a hidden track before track 1: 48k/24 WAV, header only")
        << QStringList{u"htoa.wav|wav24|48000|72007"_s}
        << QByteArray("FILE \"htoa.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"A\"\n    INDEX 00 00:00:00\n"
                      "    INDEX 01 00:00:33\n  TRACK 02 AUDIO\n    TITLE \"B\"\n    INDEX 01 00:01:10\n")
        << t24 << qint64(33 * 640) << QStringList{u"01 A.wav"_s, u"02 B.wav"_s};
    // "日本語" and "表" in Shift_JIS; "表" ends in the byte of a backslash.
    QTest::newRow("Shift_JIS with CR LF, Japanese names: 48k/16 FLAC decoded, not resampled")
        << QStringList{u"表.flac|flac16|48000|60001"_s}
        << QByteArray("FILE \"\x95\x5c.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"\x93\xfa\x96\x7b\x8c\xea\"\r\n"
                      "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE \"\x95\x5c\"\r\n"
                      "    INDEX 01 00:00:40\r\n")
        << t16 << qint64(0) << QStringList{u"01 日本語.wav"_s, u"02 表.wav"_s};
    // The slash in the title cannot stand in a file name, so the expected name has a full-width
    // one in its place; the half-width kana stay as they are. At 48 kHz the source already has the
    // target's rate but not its 24 bits, so it is converted and not merely given a new header.
    QTest::newRow("UTF-8 with a byte order mark, a title with a slash: 48k/16 WAV -> 24/48, not resampled")
        << QStringList{u"image.wav|wav16|48000|50001"_s}
        << QByteArray("\xEF\xBB\xBF"
                      "FILE \"image.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"ｱｲｳ/エオ\"\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    TITLE \"カ\"\n    INDEX 01 00:00:07\n")
        << t24 << qint64(0) << QStringList{u"01 ｱｲｳ／エオ.wav"_s, u"02 カ.wav"_s};
    // Track 3's gap is the first 10 x 588 = 5880 frames of b.flac. An entry spans a single image
    // and b.flac is expected whole, so those frames must go to track 3, which starts at frame 0 of
    // b.flac and not at its INDEX 01.
    QTest::newRow("two FILEs, the gap prepended to the second: 44.1k/16 WAV and FLAC -> 16/48, resampled")
        << QStringList{u"a.wav|wav16|44100|30011"_s, u"b.flac|flac16|44100|40013"_s}
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"A1\"\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    TITLE \"A2\"\n    INDEX 01 00:00:30\n"
                      "FILE \"b.flac\" WAVE\n  TRACK 03 AUDIO\n    TITLE \"B1\"\n    INDEX 00 00:00:00\n"
                      "    INDEX 01 00:00:10\n  TRACK 04 AUDIO\n    TITLE \"B2\"\n    INDEX 01 00:00:50\n")
        << t16 << qint64(0) << QStringList{u"01 A1.wav"_s, u"02 A2.wav"_s, u"03 B1.wav"_s, u"04 B2.wav"_s};
    // Track 2 has its INDEX 00 in a.wav, at 40 x 640 = 25600, but its INDEX 01 in b.flac. The 4411
    // frames left in a.wav must stay with track 1, which therefore runs to the end of that file.
    QTest::newRow("two FILEs, the gap appended to the first, no TITLE: 48k/16 WAV (header only) and FLAC")
        << QStringList{u"a.wav|wav16|48000|30011"_s, u"b.flac|flac16|48000|40013"_s}
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 00 00:00:40\nFILE \"b.flac\" WAVE\n    INDEX 01 00:00:00\n"
                      "  TRACK 03 AUDIO\n    INDEX 01 00:00:30\n")
        << t16 << qint64(0) << QStringList{u"01 a.wav"_s, u"02 b.wav"_s, u"03 b.wav"_s};
    // The sheet gives the last track no end and the file cannot supply one, so that track can only
    // be converted by reading until the audio stops. It starts at 78 CD frames: 49920 at 48 kHz,
    // 45864 at 44.1 kHz.
    const QByteArray streamedSheet = "FILE \"stream.flac\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"S1\"\n"
                                     "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"S2\"\n"
                                     "    INDEX 01 00:00:25\n  TRACK 03 AUDIO\n    TITLE \"S3\"\n"
                                     "    INDEX 01 00:01:03\n";
    const QStringList streamedNames = {u"01 S1.wav"_s, u"02 S2.wav"_s, u"03 S3.wav"_s};
    QTest::newRow("a FLAC that knows no length, 48k/16: the last track to its end")
        << QStringList{u"stream.flac|streamed16|48000|70001"_s} << streamedSheet << t16 << qint64(0) << streamedNames;
    QTest::newRow("a FLAC that knows no length, 44.1k/16 -> 24/48, resampled")
        << QStringList{u"stream.flac|streamed16|44100|70001"_s} << streamedSheet << t24 << qint64(0) << streamedNames;
}

void TstConvertSpan::cueTracks()
{
    QFETCH(QStringList, images);
    QFETCH(QByteArray, sheet);
    QFETCH(int, target);
    QFETCH(qint64, leftOut);
    QFETCH(QStringList, names);

    const QString dir = m_dir.next();
    QHash<QString, Image> byName;
    std::vector<double> expected; // the images from track 1's INDEX 01 on, each further image whole
    // A new seed for each image gives each its own noise, so a track taken from the wrong image
    // shows.
    quint64 seed = 1;
    for (const QString& layout : images) {
        const std::optional<Image> image = makeImage(dir, layout, seed++);
        QVERIFY(image);
        // `expected` is empty only for the first image, the one that can have audio left out
        // before track 1. For the hidden track row this skips 21120 frames, which is 42240
        // samples.
        const std::size_t from = expected.empty() ? static_cast<std::size_t>(leftOut * 2) : 0;
        expected.insert(expected.end(), image->samples.begin() + qsizetype(from), image->samples.end());
        // Entries are matched to images by file name alone, so names must differ within a row.
        byName.insert(QFileInfo(image->path).fileName(), *image);
    }
    const QString sheetPath = dir + u"/album.cue"_s;
    QVERIFY(writeFile(sheetPath, sheet));
    const CueSheet cue = loadCueSheet(sheetPath);
    QCOMPARE(cue.refusal, QString());

    const QString out = dir + u"/DVD"_s;
    const qint32 outRate = targetRate(DvdTarget(target));
    QStringList written;
    std::vector<double> cuts;   // the tracks' spans of their images, one after another
    std::vector<double> joined; // the converted tracks one after another, where no rate changes
    bool resampled = false;
    for (const CueEntry& e : cue.entries) {
        QVERIFY2(e.convertible(), qPrintable(e.refusal));
        const QString imageName = QFileInfo(e.sourcePath).fileName();
        QVERIFY(byName.contains(imageName));
        const Image& image = byName[imageName];
        QCOMPARE(e.format.rate, image.rate);
        const qint64 imageFrames = qint64(image.samples.size()) / 2;
        // An entry may leave its end open with AllFrames. The true length is worked out from the
        // decoded image, which is known here even when the FLAC itself does not state it.
        const qint64 frames = e.frameCount == ConvertJob::AllFrames ? imageFrames - e.startFrame : e.frameCount;
        // Must come before frameRange, which would step outside the vector on a bad span.
        QVERIFY(e.startFrame >= 0 && frames > 0 && e.startFrame + frames <= imageFrames);
        const std::vector<double> cut = frameRange(image.samples, e.startFrame, frames);
        cuts.insert(cuts.end(), cut.begin(), cut.end());

        // Passes the entry's own frameCount and not the resolved `frames`, so an open end reaches
        // convertFile as AllFrames and is tested as such.
        ConvertJob job = spanJob(e.sourcePath, out, target, e.startFrame, e.frameCount);
        job.outputBaseName = e.outputBaseName();
        const ConvertResult result = convertFile(job);
        QVERIFY2(result.succeeded(), qPrintable(result.reason));
        // Samples can be kept as they are only if container, rate and bit depth all fit the
        // target. If any one differs, the file has to be decoded, and the outcome must say so.
        const bool headerOnly =
            image.kind.startsWith(u"wav"_s) && image.rate == outRate && image.bits == targetBits(DvdTarget(target));
        QCOMPARE(result.outcome,
                 headerOnly ? ConvertResult::Outcome::HeaderRewritten : ConvertResult::Outcome::Converted);
        QCOMPARE(QFileInfo(result.outputPath).dir(), QDir(out));
        written << QFileInfo(result.outputPath).fileName();
        qint32 rate = 0;
        const std::vector<double> track = readAudio(result.outputPath, &rate);
        QCOMPARE(rate, outRate);
        QCOMPARE(qint64(track.size()) / 2, result.outputFrames);
        // Without a rate change the samples must survive exactly, even from 16 to 24 bits, as each
        // 16-bit step is also a 24-bit step. They are collected here and compared as a whole after
        // the loop.
        if (image.rate == outRate) {
            joined.insert(joined.end(), track.begin(), track.end());
            continue;
        }
        // Resampled: exactly what the same span converts to as a file of its own.
        resampled = true;
        QCOMPARE(result.outputFrames, resampledLength(frames, image.rate, outRate));
        QVERIFY(readFile(result.outputPath) == convertedCut(image, cut, target));
    }
    // Checks the names in the order of the sheet. The folder listing below then shows that nothing
    // else was left there, such as a temporary file.
    QCOMPARE(written, names);
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(folderEntries(out), sorted);
    // The tracks' spans, one after another, are the images from track 1's INDEX 01 on, in the
    // source rate; where no rate changes, the converted tracks are too, sample by sample.
    QVERIFY2(cuts == expected, qPrintable(sampleDifference(cuts, expected)));
    // Skipped if even one track was resampled, because `joined` then lacks that track. Such tracks
    // have already been compared in the loop.
    if (!resampled)
        QVERIFY2(joined == expected, qPrintable(sampleDifference(joined, expected)));
}

void TstConvertSpan::spanEdges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint32>("rate");
    QTest::addColumn<int>("target");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("count");
    // Compared only in rows that carry a reason; the others just need succeeded().
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason"); // empty: converted

    constexpr qint64 N = 10007; // frames of every source
    constexpr qint64 All = ConvertJob::AllFrames;
    const int converted = -1; // either success, as the source's format decides
    const int failed = int(ConvertResult::Outcome::Failed);
    const int refused = int(ConvertResult::Outcome::Refused);
    struct Source
    {
        const char* name;
        const char* kind;
        qint32 rate;
        DvdTarget target;
    };
    // One source for each way through the conversion, so every span below is tried on all four.
    // The rate, depth and container together pick the way.
    const Source sources[] = {
        {"header only (48k/16 WAV -> 16/48)", "wav16", 48000, DvdTarget::Pcm16_48},
        {"decoded (48k/16 FLAC -> 16/48)", "flac16", 48000, DvdTarget::Pcm16_48},
        {"resampled (44.1k/16 WAV -> 24/48)", "wav16", 44100, DvdTarget::Pcm24_48},
        {"no length (48k/16 FLAC -> 24/48)", "streamed16", 48000, DvdTarget::Pcm24_48},
    };
    for (const Source& source : sources) {
        const bool streamed = QByteArray(source.kind).startsWith("streamed");
        // Adds one row for the current source. The name is formatted into the row's tag within the
        // call, so passing a temporary string is fine.
        const auto row = [&](const char* name, qint64 start, qint64 count, int outcome, const QString& reason) {
            QTest::addRow("%s, %s", source.name, name) << QString::fromLatin1(source.kind) << source.rate
                                                       << int(source.target) << start << count << outcome << reason;
        };
        row("from 0 to the end: the whole file", 0, All, converted, {});
        row("from 0, the file's length", 0, N, converted, {});
        row("from 1 to the end", 1, All, converted, {});
        // Frame 10006, the highest start that still has a frame behind it.
        row("the last frame only", N - 1, 1, converted, {});
        row("from the middle to exactly the end", 4001, N - 4001, converted, {});
        row("a span inside", 1234, 4321, converted, {});
        row("one frame past the end", 4001, N - 4001 + 1, failed, shortRead(N + 1, N));
        // A span to the end must hold at least one frame. Starting at N = 10007, it needs frame
        // 10008, hence N + 1 in the message.
        row("from the end to the end", N, All, failed, shortRead(N + 1, N));
        row("one frame from the end", N, 1, failed, shortRead(N + 1, N));
        // The first needed end is 2^31, just beyond a signed 32-bit number; in the next row it is
        // 2^32, which would wrap to 0 in 32 bits. The message must show the full value.
        row("from 2^31-1", 0x7FFFFFFF, All, failed, shortRead(0x80000000LL, N));
        row("one frame from 2^32-1", 0xFFFFFFFFLL, 1, failed, shortRead(0x100000000LL, N));
        // Where the length is not known, only the size the span would make can be judged before reading.
        for (const qint64 count : {qint64(0x7FFFFFFF), qint64(0xFFFFFFFFLL), Int64Max})
            row(qPrintable(u"from 0, %1 frames"_s.arg(count)), 0, count, streamed ? refused : failed,
                streamed ? TooLarge : shortRead(count, N));
        // From here on the numbers themselves are invalid, so the refusal is the same for all four
        // sources, whether or not the length is known.
        row("from 1, 2^63-1 frames: the end beyond 64 bits", 1, Int64Max, refused, badSpan(1, Int64Max));
        // Even an open end needs one frame after the start, and 2^63 - 1 + 1 does not fit.
        row("from 2^63-1 to the end", Int64Max, All, refused, badSpan(Int64Max, All));
        row("one frame from 2^63-1", Int64Max, 1, refused, badSpan(Int64Max, 1));
        row("from -1", -1, All, refused, badSpan(-1, All));
        row("from -2^63", Int64Min, 1, refused, badSpan(Int64Min, 1));
        // A length must be positive or AllFrames. Zero is refused and does not yield an empty
        // file.
        row("no frames", 0, 0, refused, badSpan(0, 0));
        row("-2 frames", 0, -2, refused, badSpan(0, -2));
        row("-2^63 frames", 5, Int64Min, refused, badSpan(5, Int64Min));
    }
}

void TstConvertSpan::spanEdges()
{
    QFETCH(QString, kind);
    QFETCH(qint32, rate);
    QFETCH(int, target);
    QFETCH(qint64, start);
    QFETCH(qint64, count);
    QFETCH(int, outcome);
    QFETCH(QString, reason);

    const QString dir = m_dir.next();
    const QString name = kind.startsWith(u"wav"_s) ? u"source.wav"_s : u"source.flac"_s;
    // The 10007 repeats N from the data function; change both together. The seed is the same for
    // every row.
    const std::optional<Image> image = makeImage(dir, u"%1|%2|%3|10007"_s.arg(name, kind).arg(rate), 7);
    QVERIFY(image);
    const QString out = dir + u"/DVD"_s;
    const ConvertResult result = convertFile(spanJob(image->path, out, target, start, count));
    // A reason marks a row where no file may be made. Besides the exact text, the result must name
    // no output, the DVD folder must not exist, and the source must be alone in its folder.
    if (!reason.isEmpty()) {
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.reason, reason);
        QVERIFY(result.outputPath.isEmpty());
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(folderEntries(dir), QStringList{QFileInfo(image->path).fileName()});
        return;
    }
    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    // The output is a .wav named after the source, also where that is source.flac.
    QCOMPARE(result.outputPath, out + u"/source.wav"_s);
    const qint64 frames = count == ConvertJob::AllFrames ? 10007 - start : count;
    const std::vector<double> cut = frameRange(image->samples, start, frames);
    const qint32 outRate = targetRate(DvdTarget(target));
    // At an unchanged rate the samples are compared directly, which pins the start and end to the
    // exact frame. Otherwise only the length is checked here, and the content by the byte
    // comparison below.
    if (rate == outRate) {
        QCOMPARE(result.outputFrames, frames);
        const std::vector<double> got = readAudio(result.outputPath);
        QVERIFY2(got == cut, qPrintable(sampleDifference(got, cut)));
    } else {
        QCOMPARE(result.outputFrames, resampledLength(frames, rate, outRate));
    }
    // Byte for byte what a file holding just the span converts to (for the whole span, the whole
    // file's conversion as it always was).
    QVERIFY(readFile(result.outputPath) == convertedCut(*image, cut, target));
}

void TstConvertSpan::stopInSpan_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("beforeStart");

    // Spans of 200,000 frames from 50,000: several blocks, so a stop after the first has work to cut short.
    QTest::newRow("header only") << u"s.wav|wav16|48000|300000"_s << int(DvdTarget::Pcm16_48) << false;
    QTest::newRow("resampled") << u"s.wav|wav16|44100|300000"_s << int(DvdTarget::Pcm24_48) << false;
    QTest::newRow("a FLAC of no length") << u"s.flac|streamed16|48000|300000"_s << int(DvdTarget::Pcm24_48) << false;
    // Here the stop is already requested when convertFile is called, with 50,000 frames still to
    // be passed over before the span begins.
    QTest::newRow("a FLAC of no length, stopped while reading up to the start")
        << u"s.flac|streamed16|48000|300000"_s << int(DvdTarget::Pcm24_48) << true;
}

void TstConvertSpan::stopInSpan()
{
    QFETCH(QString, layout);
    QFETCH(int, target);
    QFETCH(bool, beforeStart);

    const QString dir = m_dir.next();
    const std::optional<Image> image = makeImage(dir, layout, 3);
    QVERIFY(image);
    std::stop_source stop;
    // The token taken below shares this state, so a request made now is visible to convertFile
    // from the beginning.
    if (beforeStart)
        stop.request_stop();
    const QString out = dir + u"/DVD"_s;
    const ConvertResult result =
        convertFile(spanJob(image->path, out, target, 50000, 200000), stop.get_token(), [&](double fraction) {
            // The first report is 0, which progressOverSpan checks, so waiting for more than 0
            // places the stop after part of the span is done. Later reports may ask again; a
            // repeated request has no effect.
            if (fraction > 0)
                stop.request_stop();
        });
    // A stop is an outcome of its own, not a failure, and the output folder must be gone too or
    // never have been made.
    QCOMPARE(result.outcome, ConvertResult::Outcome::Cancelled);
    QCOMPARE(result.reason, u"中止しました。"_s);
    QVERIFY(!QFileInfo::exists(out));
}

void TstConvertSpan::progressOverSpan_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("target");

    QTest::newRow("header only") << u"s.wav|wav16|48000|300000"_s << int(DvdTarget::Pcm16_48);
    QTest::newRow("resampled") << u"s.wav|wav16|44100|300000"_s << int(DvdTarget::Pcm24_48);
    QTest::newRow("a FLAC of no length") << u"s.flac|streamed16|48000|300000"_s << int(DvdTarget::Pcm24_48);
}

void TstConvertSpan::progressOverSpan()
{
    // Two thirds of the file from its middle: measured over the file, the last block would report 2/3.
    QFETCH(QString, layout);
    QFETCH(int, target);
    const QString dir = m_dir.next();
    const std::optional<Image> image = makeImage(dir, layout, 4);
    QVERIFY(image);
    QList<double> fractions;
    // The empty braces pass a default stop token, which can never be stopped.
    const ConvertResult result = convertFile(spanJob(image->path, dir + u"/DVD"_s, target, 50000, 200000), {},
                                             [&](double fraction) { fractions.append(fraction); });
    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    // The least there can be is the opening 0, the last block's 1 and the closing 1. This also
    // keeps at(size() - 2) below within the list.
    QVERIFY(fractions.size() >= 3);
    QCOMPARE(fractions.first(), 0.0);
    // Equal neighbours pass, as they must: the last two reports are both 1.
    QVERIFY(std::is_sorted(fractions.cbegin(), fractions.cend()));
    // The span's last block reports it all done, before the file is given its name.
    QCOMPARE(fractions.at(fractions.size() - 2), 1.0);
    QCOMPARE(fractions.last(), 1.0);
}

void TstConvertSpan::outputNames_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("expected"); // the file made in the output folder, or why none was

    // The message quotes the name unchanged, including any NUL in it.
    const auto refusal = [](const QString& name) { return u"出力ファイル名「%1」は使えません。"_s.arg(name); };
    QTest::newRow("a track's name") << u"03 タイトル"_s << u"03 タイトル.wav"_s;
    QTest::newRow("empty: the source's own name") << QString() << u"source.wav"_s;
    // Two dots are refused only as the entire name, not inside a longer one.
    QTest::newRow("dots inside a name") << u"a..b"_s << u"a..b.wav"_s;
    // Each of these would lead out of the output folder, into a subfolder or to no file at all.
    // The absolute path points into the test's own root folder, so outputNames can look for a
    // stray file there.
    for (const QString& name :
         {u"../escape"_s, u"sub/name"_s, m_dir.filePath(u"absolute"_s), u"name/"_s, u"."_s, u".."_s})
        QTest::addRow("%s", qPrintable(name)) << name << refusal(name);
    // A QString keeps its length apart from its content, so the NUL does not end it. An interface
    // that takes C strings would see only "a" and miss the separator behind it.
    const QString withNul = u"a"_s + QChar(0) + u"/../b"_s;
    QTest::newRow("a NUL before a separator") << withNul << refusal(withNul);
    // No separator here: the NUL alone is reason enough to refuse, since the name could be cut
    // short to "name".
    const QString nulOnly = u"name"_s + QChar(0) + u"x"_s;
    QTest::newRow("a NUL") << nulOnly << refusal(nulOnly);
}

void TstConvertSpan::outputNames()
{
    QFETCH(QString, baseName);
    QFETCH(QString, expected);
    const QString dir = m_dir.next();
    const std::optional<Image> image = makeImage(dir, u"source.wav|wav16|48000|4801"_s, 5);
    QVERIFY(image);
    const QString out = dir + u"/DVD"_s;
    ConvertJob job{image->path, out, DvdTarget::Pcm16_48};
    job.outputBaseName = baseName;
    const ConvertResult result = convertFile(job);
    // Whatever the name, nothing appears beside the source or above it.
    const QStringList left = result.succeeded() ? QStringList{u"DVD"_s, u"source.wav"_s} : QStringList{u"source.wav"_s};
    // A name like ../escape, resolved from the DVD folder, would land in this folder and show in
    // its listing.
    QCOMPARE(folderEntries(dir), left);
    // Checked separately, because an absolute name would place its file above this row's folder.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(u"absolute.wav"_s)));
    // The branch follows the actual result, yet a wrong one cannot pass: a good name refused would
    // have to match a file name as its reason, and a bad name accepted would have to match the
    // refusal text as its path.
    if (!result.succeeded()) {
        QCOMPARE(result.outcome, ConvertResult::Outcome::Refused);
        QCOMPARE(result.reason, expected);
        return;
    }
    QCOMPARE(result.outputPath, out + u'/' + expected);
    // Just this one file, so no temporary file is left beside it.
    QCOMPARE(folderEntries(out), QStringList{expected});
}

// Provides a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstConvertSpan)
#include "tst_convertspan.moc"
