// Cue sheets: lines to tracks (layouts rippers write, encodings, hostile fields), tracks to spans of
// CD frames, and spans to sample frames checked sample by sample on small images.
#include "audiofixture.h"
#include "convert/audiodecoder.h"
#include "convert/cuesheet.h"
#include "testfiles.h"
#include "wavbuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Expected rows name files relative to this path. The tests don't create it, so the parse rows
// pass only while a name can be resolved without the file being there.
const QString Folder = u"/music/album"_s;

// One line per entry: "NN title | file in the folder | startCd-endCd | refusal", after the sheet's
// note; or the sheet's refusal alone.
QString render(const CueSheet& sheet)
{
    // A refusal hides the entries here, so hostileFields() checks separately that a refused sheet
    // holds none.
    if (!sheet.refusal.isEmpty())
        return sheet.refusal;
    QStringList lines;
    // The note gets a line only when there is one, so an expected text without that line also
    // asserts that the sheet has nothing to note.
    if (!sheet.note().isEmpty())
        lines.append(sheet.note());
    for (const CueEntry& e : sheet.entries) {
        // A negative endCd means "to the end of the file" and prints as "end". An empty sourcePath
        // leaves an empty middle field, as in "01 01 |  | 0-end".
        QString line =
            u"%1 %2 | %3 | %4-%5"_s.arg(e.track, 2, 10, QLatin1Char('0'))
                .arg(e.displayTitle(), e.sourcePath.isEmpty() ? QString() : QDir(Folder).relativeFilePath(e.sourcePath))
                .arg(e.startCd)
                .arg(e.endCd < 0 ? u"end"_s : QString::number(e.endCd));
        // The refusal follows the span instead of replacing it, so a row can pin down the
        // positions that led to it, such as "4500-2250" for a track that would end before it
        // starts.
        if (!e.refusal.isEmpty())
            line += u" | "_s + e.refusal;
        lines.append(line);
    }
    return lines.join(u'\n');
}

// The same after resolving: "NN startFrame+frameCount" ("+end" for the end of a file of unknown
// length) or "NN refusal".
QString renderSpans(const CueSheet& sheet)
{
    if (!sheet.refusal.isEmpty())
        return sheet.refusal;
    QStringList lines;
    // Unlike render(), this prints either the span or the refusal: an entry that cannot be
    // converted has no sample frames to compare.
    for (const CueEntry& e : sheet.entries)
        lines.append(e.convertible() ? u"%1 %2+%3"_s.arg(e.track, 2, 10, QLatin1Char('0'))
                                           .arg(e.startFrame)
                                           .arg(e.frameCount < 0 ? u"end"_s : QString::number(e.frameCount))
                                     : u"%1 %2"_s.arg(e.track, 2, 10, QLatin1Char('0')).arg(e.refusal));
    return lines.join(u'\n');
}

// Frame n of a ramp image: the left sample counts up (wrapping at 16 bits), the right one is its
// complement, so any shift, cut or channel swap shows.
qint16 rampLeft(qint64 n)
{
    // The low 16 bits are taken as a signed number: frame 32767 gives 32767, frame 32768 gives
    // -32768 and frame 65536 gives 0 again. The value depends on the frame number alone, so the
    // expected samples can be computed for any position.
    return qint16(quint16(n & 0xFFFF));
}

// Samples are interleaved, left then right, scaled to the range from -1 up to but not including 1.
// Dividing a 16-bit number by 32768 is exact in a double, which lets spansOnImages() compare with
// plain equality.
std::vector<double> rampSamples(qint64 frames)
{
    std::vector<double> samples;
    samples.reserve(std::size_t(frames) * 2);
    for (qint64 n = 0; n < frames; ++n) {
        samples.push_back(rampLeft(n) / 32768.0);
        // The complement of x is -x - 1: frame 0 gives -1 and frame 1 gives -2. No whole number
        // equals its own complement, so left and right differ in each frame and swapped channels
        // cannot match.
        samples.push_back(qint16(~rampLeft(n)) / 32768.0);
    }
    return samples;
}

// A 16-bit stereo ramp as a canonical WAV, built byte by byte.
bool writeRampWav(const QString& path, qint32 rate, qint64 frames)
{
    // A frame takes 4 bytes, two channels of 2 bytes. The size is a 32-bit number, so the cast
    // holds for up to 536870911 frames, far more than the rows ask for.
    WavShape shape = pcmShape(16, rate, 2, qint32(frames * 4));
    // The loop below appends the samples itself, so the shape is asked for no data bytes of its
    // own.
    shape.dataBytes = 0;
    QByteArray bytes = wavBytes(shape);
    for (qint64 n = 0; n < frames; ++n) {
        char sample[4];
        // WAV stores samples with the low byte first. Converting explicitly gives the same file on
        // a machine of either byte order.
        qToLittleEndian<qint16>(rampLeft(n), sample);
        qToLittleEndian<qint16>(qint16(~rampLeft(n)), sample + 2);
        // The length has to be given: samples contain zero bytes (frame 0 has a left sample of 0),
        // and appending as a C string would stop at the first one.
        bytes.append(sample, 4);
    }
    return writeFile(path, bytes);
}

// "name|rate|frames" makes a ramp image (FLAC when the name says so), "name|rate|frames|streamed" a
// FLAC that knows no length, "name|text" a file that is no audio.
bool makeFile(const QString& dir, const QString& layout)
{
    // The number of parts decides what is made: two are a text file, three a ramp, four a streamed
    // FLAC. A text must therefore hold no "|", or it would be taken for a rate and a length.
    const QStringList parts = layout.split(u'|');
    const QString path = dir + u'/' + parts.at(0);
    if (parts.size() == 2)
        return writeFile(path, parts.at(1).toUtf8());
    const qint32 rate = parts.at(1).toInt();
    const qint64 frames = parts.at(2).toLongLong();
    // A streamed FLAC is first written whole, then read back and overwritten with the changed
    // bytes. Only the presence of a fourth part is looked at, not its word, and the suffix must be
    // in lower case.
    if (path.endsWith(u".flac"_s))
        return writeAudio(path, flacType(16), rate, 2, rampSamples(frames)) &&
               (parts.size() < 4 || writeFile(path, streamedFlac(readFile(path))));
    return writeRampWav(path, rate, frames);
}

// The sheet is taken by value, so the caller's bytes stay as they are. It must come in with bare
// LF line ends, since a CR LF would become CR CR LF.
QByteArray withCrLf(QByteArray sheet)
{
    return sheet.replace("\n", "\r\n");
}

} // namespace

// The tests follow a sheet through its stages: parseCueSheet() turns bytes into entries measured
// in CD frames, sampleSpan() turns CD frames into sample frames at a file's rate, and
// loadCueSheet() does both for a sheet on disk with its audio files beside it. The early stages
// need no files, so a failure there points at the parser or the arithmetic rather than at
// decoding.
class TstCueSheet : public QObject
{
    Q_OBJECT

private slots:
    // Notes and refusals contain formatted numbers, such as the 32.00 seconds of a hidden track.
    // Fixing the locale keeps the machine's own settings from having a say in them.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // QtTest pairs these slots by name: parse_data() fills a table and parse() then runs once for
    // each of its rows. Renaming one of a pair without the other leaves QFETCH with no data.
    void parse_data();
    void parse();
    void encodings_data();
    void encodings();
    void albumAndPerformer_data();
    void albumAndPerformer();
    void hostileFields_data();
    void hostileFields();
    void outputBaseName_data();
    void outputBaseName();
    void sampleSpan_data();
    void sampleSpan();
    void spansOnImages_data();
    void spansOnImages();
    void fuzzSeeds();
    void sheetFile();
    void largeSheets();
};

void TstCueSheet::parse_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("expected");

    // A time is minutes:seconds:frames with 75 CD frames to the second. So 00:02:00 is 150, and
    // 01:00:74 is 60 * 75 + 74 = 4574.
    const QByteArray threeTracks = "FILE \"album.wav\" WAVE\n"
                                   "  TRACK 01 AUDIO\n    TITLE \"First\"\n    INDEX 01 00:00:00\n"
                                   "  TRACK 02 AUDIO\n    TITLE \"Second\"\n    INDEX 01 00:02:00\n"
                                   "  TRACK 03 AUDIO\n    TITLE \"Third\"\n    INDEX 01 01:00:74\n";
    const QString threeTracksParsed = u"01 First | album.wav | 0-150\n"
                                      u"02 Second | album.wav | 150-4574\n"
                                      u"03 Third | album.wav | 4574-end"_s;
    QTest::newRow("one image, three tracks: each to the next INDEX 01, the last to the end")
        << threeTracks << threeTracksParsed;
    QTest::newRow("CR LF lines") << withCrLf(threeTracks) << threeTracksParsed;
    // The original is const and serves other rows too, so the replacement works on a copy.
    QTest::newRow("CR lines") << QByteArray(threeTracks).replace('\n', '\r') << threeTracksParsed;

    // The pregap starts at 75, but track 1 ends at 150, track 2's INDEX 01. No audio between the
    // two tracks gets lost.
    QTest::newRow("a pregap (INDEX 00) stays at the end of the track before")
        << QByteArray("FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:02:00\n")
        << u"01 01 | album.wav | 0-150\n02 02 | album.wav | 150-end"_s;
    // INDEX 01 at 32 seconds is CD frame 2400, where track 1 starts. The 2400 frames before it
    // belong to no entry, so the note has to mention them.
    QTest::newRow("audio before track 1's INDEX 01 (hidden track) is left out and said")
        << QByteArray("FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:32:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 01:00:00\n")
        << u"トラック1のINDEX 01より前の音声(32.00秒)は変換しません。\n"
           u"01 01 | album.wav | 2400-4500\n02 02 | album.wav | 4500-end"_s;
    // Only a TITLE after a TRACK line belongs to that track. The one before FILE is the album's,
    // so track 1 shows its number as its title.
    QTest::newRow("no TITLE: the track number; the album's TITLE names no track")
        << QByteArray("REM GENRE Pop\nPERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"album.wav\" WAVE\n"
                      "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n"
                      "    INDEX 01 00:01:00\n  TRACK 03 AUDIO\n    INDEX 01 00:03:00\n")
        << u"01 01 | album.wav | 0-75\n02 Two | album.wav | 75-225\n03 03 | album.wav | 225-end"_s;
    // Track 2's INDEX 00 lies at three minutes of 01.wav, CD frame 13500, yet track 1 ends at
    // "end" and not there: a pregap does not cut the track before it. Track 2 starts in 02.wav,
    // where its INDEX 01 is.
    QTest::newRow("a file per track, gaps appended: INDEX 00 in the file before, so to that file's end")
        << QByteArray("FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 00 03:00:00\n"
                      "FILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n"
                      "  TRACK 03 AUDIO\n    INDEX 00 02:00:00\n"
                      "FILE \"03.wav\" WAVE\n    INDEX 01 00:00:00\n")
        << u"01 01 | 01.wav | 0-end\n02 02 | 02.wav | 0-end\n03 03 | 03.wav | 0-end"_s;
    // Track 2's INDEX 01 is at 150 but its span starts at 0. Only the head of the sheet's first
    // file is left out as a hidden track. Here the two seconds would otherwise be in no track at
    // all.
    QTest::newRow("a file per track, gaps prepended: the head of a later file goes with its track")
        << QByteArray("FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n")
        << u"01 01 | 01.wav | 0-end\n02 02 | 02.wav | 0-end"_s;
    // A track ends at the next INDEX 01 in the same file. Track 2 has none after it in a.wav, so
    // it runs to that file's end, whatever b.wav's positions are.
    QTest::newRow("two images of two tracks")
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n"
                      "FILE \"b.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 04 AUDIO\n    INDEX 01 00:05:00\n")
        << u"01 01 | a.wav | 0-750\n02 02 | a.wav | 750-end\n03 03 | b.wav | 0-375\n04 04 | b.wav | 375-end"_s;
    // Coming back to a.wav after b.wav must not count as a new file. Track 2 then ends at track
    // 4's position, 20 * 75 = 1500, and track 4 starts there and not at 0.
    QTest::newRow("the same FILE before every track: one file whose positions run on")
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "FILE \"a.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n"
                      "FILE \"b.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n"
                      "FILE \"a.wav\" WAVE\n  TRACK 04 AUDIO\n    INDEX 01 00:20:00\n")
        << u"01 01 | a.wav | 0-750\n02 02 | a.wav | 750-1500\n03 03 | b.wav | 0-end\n04 04 | a.wav | 1500-end"_s;
    // Without the data track's position, track 1 would run to the end of the file and take in data
    // as sound. It ends at 10 * 75 = 750 instead.
    QTest::newRow("a data track is no entry but ends the audio track before it, and is named")
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 MODE1/2352\n    INDEX 01 00:10:00\n")
        << u"データトラック(トラック2)は変換しません。\n01 01 | a.wav | 0-750"_s;
    // An Enhanced CD: twelve audio tracks, then the data session's track with only its INDEX 00.
    QByteArray enhanced = "FILE \"Enhanced.wav\" WAVE\n";
    // The note comes first in the expected text, so the tracks are appended to it, each with a
    // line break in front.
    QString enhancedParsed = u"データトラック(トラック13)は変換しません。"_s;
    // Tracks are three minutes long: track t starts at 3 * (t - 1) * 60 * 75, so track 2 starts at
    // 13500 and track 12 at 148500. Track 12 ends at the data track's INDEX 00, 680 * 60 * 75 =
    // 3060000.
    for (int t = 1; t <= 12; ++t) {
        enhanced += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2:00:00\n")
                        .arg(t, 2, 10, QLatin1Char('0'))
                        .arg(3 * (t - 1), 2, 10, QLatin1Char('0'))
                        .toLatin1();
        enhancedParsed += u"\n%1 %1 | Enhanced.wav | %2-%3"_s.arg(t, 2, 10, QLatin1Char('0'))
                              .arg(3 * (t - 1) * 60 * 75)
                              .arg(t == 12 ? u"3060000"_s : QString::number(3 * t * 60 * 75));
    }
    // With no INDEX 01 on the data track, its INDEX 00 has to end track 12. An audio track without
    // INDEX 01 refuses the whole sheet instead, as the last row of this table shows.
    enhanced += "  TRACK 13 MODE1/2352\n    INDEX 00 680:00:00\n";
    QTest::newRow("an Enhanced CD: twelve audio tracks offered, the data track with only INDEX 00 named")
        << enhanced << enhancedParsed;
    // Without quotes, the last word is dropped as the file type only where there is one: "My Other
    // Album.flac wave" loses "wave", while "bare.wav" is all name. The two blanks inside the
    // unquoted title are kept.
    QTest::newRow("names with blanks, quoted and not; lower-case keywords; an unquoted title")
        << QByteArray("FILE \"My Album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "file My Other Album.flac wave\n  track 02 audio\n    title Plain  words\n"
                      "    index 01 00:00:00\n"
                      "FILE bare.wav\n  TRACK 03 AUDIO\n  \tINDEX 01 00:00:00\n")
        << u"01 01 | My Album.wav | 0-end\n02 Plain  words | My Other Album.flac | 0-end\n"
           u"03 03 | bare.wav | 0-end"_s;
    QTest::newRow("a title holding quotes runs to the last quote; without a closing quote, to the end")
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Say \"Hi\" twice\"\n"
                      "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Open ended\n    INDEX 01 00:01:00\n")
        << u"01 Say \"Hi\" twice | a.wav | 0-75\n02 Open ended | a.wav | 75-end"_s;
    // PREGAP and POSTGAP stand for silence that is not in the file, so the span still starts at 0.
    // The INDEX behind REM is a comment and must not count as a second INDEX 01.
    QTest::newRow("REM, FLAGS, ISRC, PREGAP, POSTGAP, CATALOG and blank lines change nothing")
        << QByteArray("REM COMMENT \"x\"\nCATALOG 0000000000000\n\nFILE \"a.wav\" WAVE\n"
                      "  TRACK 01 AUDIO\n    FLAGS DCP\n    ISRC JPXX00000000\n    PREGAP 00:02:00\n"
                      "    INDEX 01 00:00:00\n    POSTGAP 00:02:00\n  REM INDEX 01 00:00:00\n")
        << u"01 01 | a.wav | 0-end"_s;
    // Both "/" and "\" separate folders, on whatever system the sheet is read. parse() also checks
    // for each row that a source lies directly in the sheet's folder.
    QTest::newRow("paths outside the folder: only the last component, looked for beside the sheet")
        << QByteArray("FILE \"../../etc/passwd\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "FILE \"C:\\Music\\Album.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
                      "FILE \"/tmp/x.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n")
        << u"01 01 | passwd | 0-end\n02 02 | Album.wav | 0-end\n03 03 | x.wav | 0-end"_s;
    // Qt takes a path that starts with a colon for one of its built-in resources. ":/x.wav" is cut
    // at its slash to x.wav, while ":22" has no slash and must stay a plain name in the folder.
    QTest::newRow("a name starting with a colon is a file beside the sheet, not one of Qt's resources")
        << QByteArray("FILE \":/x.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "FILE \":22\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n")
        << u"01 01 | x.wav | 0-end\n02 02 | :22 | 0-end"_s;
    // After cutting, these names leave "..", nothing and ".", none of which can be a file. The
    // entry stays, with an empty path and a refusal quoting the name as the sheet has it.
    QTest::newRow("a name that is a folder, not a file")
        << QByteArray("FILE \"..\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "FILE \"sub/\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
                      "FILE \"./.\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n")
        << u"01 01 |  | 0-end | ファイル .. が見つかりません。\n"
           u"02 02 |  | 0-end | ファイル sub/ が見つかりません。\n"
           u"03 03 |  | 0-end | ファイル ./. が見つかりません。"_s;
    // Track 2 ends before it starts (4500 to 2250). Tracks 3 and 4 run forwards themselves, but
    // lie before the 4500 already reached, so they are refused too. Track 5 at 9000 is past that
    // point and is good again.
    QTest::newRow("indexes backwards: the tracks around the fault are refused, the others kept")
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 01:00:00\n  TRACK 03 AUDIO\n    INDEX 01 00:30:00\n"
                      "  TRACK 04 AUDIO\n    INDEX 01 00:45:00\n  TRACK 05 AUDIO\n    INDEX 01 02:00:00\n")
        << u"01 01 | a.wav | 0-4500\n"
           u"02 02 | a.wav | 4500-2250 | INDEXの順序が正しくありません。\n"
           u"03 03 | a.wav | 2250-3375 | INDEXの順序が正しくありません。\n"
           u"04 04 | a.wav | 3375-9000 | INDEXの順序が正しくありません。\n"
           u"05 05 | a.wav | 9000-end"_s;
    // The two times are equal, so it is the order of the lines that is at fault. Track 1 still
    // ends at track 2's INDEX 01 and is kept.
    QTest::newRow("INDEX 00 after INDEX 01")
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n    INDEX 00 00:10:00\n")
        << u"01 01 | a.wav | 0-750\n02 02 | a.wav | 750-end | INDEXの順序が正しくありません。"_s;
    // An empty span counts as a fault of order. Only track 2 is refused: track 3 starts at the
    // same 750 but has audio after it.
    QTest::newRow("two tracks at one position: the first would be empty")
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n  TRACK 03 AUDIO\n    INDEX 01 00:10:00\n")
        << u"01 01 | a.wav | 0-750\n02 02 | a.wav | 750-750 | INDEXの順序が正しくありません。\n"
           u"03 03 | a.wav | 750-end"_s;
    QTest::newRow("no track at all") << QByteArray("FILE \"a.wav\" WAVE\n")
                                     << u"キューシートにオーディオトラックがありません。"_s;
    // An empty sheet has neither a track nor a FILE line. The missing track is what gets reported.
    QTest::newRow("empty") << QByteArray() << u"キューシートにオーディオトラックがありません。"_s;
    QTest::newRow("data tracks only") << QByteArray(
                                             "FILE \"a.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n")
                                      << u"キューシートにオーディオトラックがありません。"_s;
    // The missing FILE line is reported for the sheet as a whole only when no such line follows
    // either. The next row has one further down, and there the TRACK line itself is at fault.
    QTest::newRow("no FILE line at all: the sheet names no file")
        << QByteArray("TITLE \"Album\"\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n")
        << u"キューシートに音声ファイルを指定するFILE行がありません。"_s;
    QTest::newRow("a TRACK before the FILE line: a fault of that line")
        << QByteArray("TRACK 01 AUDIO\nFILE \"a.wav\" WAVE\n    INDEX 01 00:00:00\n")
        << u"キューシートの1行目を読み込めません: TRACK 01 AUDIO"_s;
    // Track 1 alone would be convertible, but a missing INDEX 01 leaves a track without a start,
    // and the sheet is refused as a whole.
    QTest::newRow("a track without INDEX 01")
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 00 00:10:00\n")
        << u"キューシートのトラック02にINDEX 01がありません。"_s;
}

void TstCueSheet::parse()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, expected);
    // Bytes go in and no file is opened by the test, so the spans are still in CD frames: sample
    // frames need a file's rate.
    const CueSheet parsed = parseCueSheet(sheet, Folder);
    QCOMPARE(render(parsed), expected);
    // Whatever the sheet names, every source lies directly in the sheet's folder.
    for (const CueEntry& e : parsed.entries)
        if (!e.sourcePath.isEmpty())
            QCOMPARE(QFileInfo(e.sourcePath).absolutePath(), Folder);
}

void TstCueSheet::encodings_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("expected");

    // "表" is 0x95 0x5C in Shift_JIS: a backslash byte inside a character, which must not cut the name.
    // "～" is 0x81 0x60 and "①" 0x87 0x40 as Windows writes them.
    const QByteArray sjisTitle("\x93\xfa\x96\x7b\x8c\xea\x81\x60\x87\x40 \xb1\xb2");
    // The byte 0x5C matters because a backslash separates folders in a FILE name. Searching the
    // raw bytes would cut this name in two, so the text has to be decoded first.
    const QByteArray sjis = "FILE \"\x95\x5c.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"" + sjisTitle +
                            "\"\r\n    INDEX 01 00:00:00\r\n";
    // The same text as above, typed in directly: this relies on the compiler storing plain string
    // literals as UTF-8.
    const QByteArray utf8 =
        "FILE \"表.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"日本語～① ｱｲ\"\n    INDEX 01 00:00:00\n";
    const QString parsed = u"01 日本語～① ｱｲ | 表.wav | 0-end"_s;
    const QString unknown = u"キューシートの文字コードがUTF-8でもShift_JISでもないため読み込めません。"_s;

    QTest::newRow("Shift_JIS with CR LF") << sjis << parsed;
    QTest::newRow("UTF-8") << utf8 << parsed;
    QTest::newRow("UTF-8 with a byte order mark") << "\xEF\xBB\xBF" + utf8 << parsed;
    // A byte order mark settles the encoding. The rest would read well as Shift_JIS, as the first
    // row shows, but is not tried as such.
    QTest::newRow("a byte order mark, then bytes that are not UTF-8") << "\xEF\xBB\xBF" + sjis << unknown;
    // The literal holds zero bytes, so its length is given: 2 bytes of mark and 8 of text. It is
    // split in two because the F would otherwise be read as a further hex digit of \xFE.
    QTest::newRow("UTF-16 with its byte order mark") << QByteArray("\xFF\xFE"
                                                                   "F\0I\0L\0E\0",
                                                                   10)
                                                     << unknown;
    // A NUL is valid in UTF-8 but has no place in a sheet, so it is refused like an unknown
    // encoding. The length of 19 takes in the zero byte after the 18 bytes of the line.
    QTest::newRow("a NUL byte") << QByteArray("FILE \"a.wav\" WAVE\n\0", 19) << unknown;
    // 0x93 opens a two-byte character, as in the first character of the title, and nothing follows
    // it here.
    QTest::newRow("Shift_JIS cut inside a character") << sjis + "\x93" << unknown;
    QTest::newRow("bytes neither encoding has") << QByteArray("TITLE \"\x80\xA0\xFD\"\n") << unknown;
}

void TstCueSheet::encodings()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, expected);
    QCOMPARE(render(parseCueSheet(sheet, Folder)), expected);
}

void TstCueSheet::albumAndPerformer_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("performer");

    const QByteArray tracks = "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"一曲目\"\n    PERFORMER \"客演\"\n"
                              "    INDEX 01 00:00:00\n";
    QTest::newRow("before the first track: the album's")
        << "REM GENRE Jazz\nPERFORMER \"青い鳥\"\nTITLE \"夜の散歩\"\n" + tracks << u"夜の散歩"_s << u"青い鳥"_s;
    QTest::newRow("unquoted, with blanks around")
        << "TITLE   Night Walk  \nPERFORMER Blue Bird\n" + tracks << u"Night Walk"_s << u"Blue Bird"_s;
    // These fields come after a TRACK line, so they are the track's. Both album fields stay empty
    // rather than borrowing from track 1.
    QTest::newRow("a track's title and performer name no album") << tracks << QString() << QString();
    // This row spells out its own track lines: those in "tracks" hold UTF-8 text, and one sheet
    // cannot mix the two encodings.
    QTest::newRow("Shift_JIS") << QByteArray("TITLE \"\x96\xe9\"\nPERFORMER \"\x92\xb9\"\n") + tracks.first(0) +
                                      "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                               << u"夜"_s << u"鳥"_s;
    // QCOMPARE finds a null and an empty QString equal, so either will do for a missing album
    // title.
    QTest::newRow("an empty quoted title") << "TITLE \"\"\n" + tracks << QString() << QString();
    // Both fields are read before the sheet turns out to have no track. What was read so far must
    // not be left in the refused result.
    QTest::newRow("a refused sheet has none") << QByteArray("TITLE \"x\"\nPERFORMER \"y\"\n") << QString() << QString();
}

void TstCueSheet::albumAndPerformer()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, album);
    QFETCH(QString, performer);
    const CueSheet parsed = parseCueSheet(sheet, Folder);
    QCOMPARE(parsed.album, album);
    QCOMPARE(parsed.performer, performer);
}

void TstCueSheet::hostileFields_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected"); // the first track's span, or why the sheet is refused

    const auto bad = [](const char* line) {
        return u"キューシートの3行目を読み込めません: "_s + QString::fromUtf8(line);
    };
    // (99 * 60 + 59) * 75 + 74 = 449999.
    QTest::newRow("99:59:74, the longest CD time") << QByteArray("INDEX 01 99:59:74") << u"449999-end"_s;
    // Minutes have no limit of two digits, since an image may be longer than a CD: 120 * 60 * 75 =
    // 540000.
    QTest::newRow("minutes beyond 99") << QByteArray("INDEX 01 120:00:00") << u"540000-end"_s;
    // 477218 * 4500 + 35 * 75 + 22 = 2147483647, the largest 32-bit signed number. The first
    // refused line below is one CD frame later.
    QTest::newRow("the last time inside 2^31-1 CD frames")
        << QByteArray("INDEX 01 477218:35:22") << u"2147483647-end"_s;
    // Each line breaks one rule: seconds go to 59, frames to 74, an INDEX number to 99 and a TRACK
    // number from 1 to 99, in plain ASCII digits, with exactly three parts to a time and nothing
    // after it. Values such as 4294967295 would turn into -1 if they were cut to 32 bits before
    // being checked.
    for (const char* line : {"INDEX 01 477218:35:23",
                             "INDEX 01 2147483647:00:00",
                             "INDEX 01 4294967295:00:00",
                             "INDEX 01 99999999999999999999:00:00",
                             "INDEX 01 00:60:00",
                             "INDEX 01 00:00:75",
                             "INDEX 01 00:00:4294967295",
                             "INDEX 01 -1:00:00",
                             "INDEX 01 00:-1:00",
                             "INDEX 01 00:00",
                             "INDEX 01 00:00:00:00",
                             "INDEX 01 ::",
                             "INDEX 01 0a:00:00",
                             "INDEX 01 １:00:00",
                             "INDEX 01",
                             "INDEX",
                             "INDEX 01 00:00:00 00:00:00",
                             "INDEX 100 00:00:00",
                             "INDEX 4294967295 00:00:00",
                             "INDEX -1 00:00:00",
                             "TRACK 00 AUDIO",
                             "TRACK 100 AUDIO",
                             "TRACK 2147483647 AUDIO",
                             "TRACK 4294967295 AUDIO",
                             "TRACK 01",
                             "TRACK"})
        QTest::newRow(line) << QByteArray(line) << bad(line);
    // The quote keeps 40 characters, here up to the blank after "more", and then adds an ellipsis.
    // The longest line in the list above is shorter than that and is quoted whole.
    const char* longLine = "INDEX 01 00:00:00 and a great deal more text after the time";
    QTest::newRow("a long line is quoted shortened")
        << QByteArray(longLine) << u"キューシートの3行目を読み込めません: INDEX 01 00:00:00 and a great deal more …"_s;
}

void TstCueSheet::hostileFields()
{
    // The hostile line replaces track 1's INDEX 01 (or its TRACK line, which then has none).
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    const QByteArray sheet = "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\n" + line + "\n";
    // A hostile TRACK line gets a good INDEX after it, so a parser that let the line through would
    // produce a track and fail the comparison, instead of being refused for a missing index.
    const QByteArray withIndex = line.startsWith("TRACK") ? sheet + "INDEX 01 00:00:00\n" : sheet;
    const CueSheet parsed = parseCueSheet(withIndex, Folder);
    // Both ways compare with the same expected text, so a sheet refused by mistake fails on its
    // message, and one accepted by mistake fails below on its span.
    if (!parsed.refusal.isEmpty()) {
        QCOMPARE(parsed.refusal, expected);
        QVERIFY(parsed.entries.isEmpty());
        return;
    }
    QCOMPARE(parsed.entries.size(), 1);
    const CueEntry& e = parsed.entries.first();
    QCOMPARE(u"%1-end"_s.arg(e.startCd), expected);
}

void TstCueSheet::outputBaseName_data()
{
    QTest::addColumn<int>("track");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a title") << 3 << u"タイトル"_s << u"image.flac"_s << u"03 タイトル"_s;
    // The slashes become full-width ones, so the title keeps its look but can no longer name a
    // folder. The dots may stay, as without a slash they lead nowhere.
    QTest::newRow("a title with a slash stays in the folder")
        << 12 << u"AC/DC ../x"_s << u"image.flac"_s << u"12 AC／DC ..／x"_s;
    // The fallback drops both folders and suffix from the FILE name, which may be a Windows path
    // on any system.
    QTest::newRow("no title: the image's name") << 7 << QString() << u"C:\\rips\\My Image.flac"_s << u"07 My Image"_s;
    QTest::newRow("a title of dots: the image's name") << 7 << u".."_s << u"My Image.flac"_s << u"07 My Image"_s;
    // Without its suffix, "...wav" leaves only dots, which is no better than the title. The track
    // number alone always gives a name.
    QTest::newRow("nothing usable: the number") << 7 << u"."_s << u"...wav"_s << u"07"_s;
}

void TstCueSheet::outputBaseName()
{
    QFETCH(int, track);
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    // The entry is filled by hand, so names can be tried that do not depend on what the parser
    // lets through.
    CueEntry entry;
    entry.track = track;
    entry.title = title;
    entry.fileName = fileName;
    QCOMPARE(entry.outputBaseName(), expected);
}

void TstCueSheet::sampleSpan_data()
{
    QTest::addColumn<qint64>("startCd");
    QTest::addColumn<qint64>("endCd");
    QTest::addColumn<qint32>("rate");
    QTest::addColumn<qint64>("fileFrames");
    QTest::addColumn<QString>("expected"); // "start+count" or the refusal

    // 44100 / 75 = 588, so the span starts at 588 and ends at 3 * 588 = 1764, which leaves 1176
    // frames.
    QTest::newRow("44.1 kHz: 588 samples a CD frame") << 1LL << 3LL << 44100 << 44100LL << u"588+1176"_s;
    QTest::newRow("48 kHz: 640") << 75LL << -1LL << 48000 << 96000LL << u"48000+48000"_s;
    QTest::newRow("96 kHz: 1280") << 2LL << 5LL << 96000 << 96000LL << u"2560+3840"_s;
    // Start and end are each rounded, and the count is their difference: 853 - 427 = 426. Rounding
    // the length of 426.67 by itself would give 427 and overlap the next track by one sample.
    QTest::newRow("32 kHz: 426.67 rounds to 427, 853.33 to 853") << 1LL << 2LL << 32000 << 32000LL << u"427+426"_s;
    // The start is 74 * 588 = 43512, and the 588 frames left are exactly the last CD frame.
    QTest::newRow("to the end") << 74LL << -1LL << 44100 << 44100LL << u"43512+588"_s;
    QTest::newRow("ending exactly at the end") << 0LL << 75LL << 44100 << 44100LL << u"0+44100"_s;
    // It is the end that lies outside, so the message names CD frame 76, 00:01:01, and not the
    // start.
    QTest::newRow("ending one CD frame past the end")
        << 0LL << 76LL << 44100 << 44100LL << u"INDEXの位置 00:01:01 がファイルの長さ 00:01:00 を超えています。"_s;
    // Nothing is left after the start, so a position equal to the length is already refused when
    // it is where a track begins, though it is fine as an end.
    QTest::newRow("starting at the end") << 75LL << -1LL << 44100 << 44100LL
                                         << u"INDEXの位置 00:01:00 がファイルの長さ 00:01:00 を超えています。"_s;
    QTest::newRow("an empty file") << 0LL << -1LL << 44100 << 0LL
                                   << u"INDEXの位置 00:00:00 がファイルの長さ 00:00:00 を超えています。"_s;
    // The product (2^31-1) * (2^31-1) is just under 2^62 and fits a 64-bit number. Divided by 75
    // it gives 61489146855098941.45, rounded down, and 2^62 less that is the count.
    QTest::newRow("2^31-1 CD frames at a rate of 2^31-1: no overflow")
        << 2147483647LL << -1LL << 2147483647 << (qint64(1) << 62) << u"61489146855098941+4550196871572288963"_s;
    QTest::newRow("2^31-1 CD frames, past a short file's end")
        << 2147483647LL << -1LL << 44100 << 44100LL
        << u"INDEXの位置 477218:35:22 がファイルの長さ 00:01:00 を超えています。"_s;
    // 1/75 and 2/75 both round to sample 0, so a span that is not empty in CD frames becomes empty
    // in samples and has to be refused.
    QTest::newRow("a rate too low for one sample a CD frame")
        << 1LL << 2LL << 1 << 100LL << u"INDEXの順序が正しくありません。"_s;
    // With a rate of 0 no position has a meaning, and the 100 frames have no length in time. The
    // span is refused without a division by zero.
    QTest::newRow("rate 0") << 0LL << -1LL << 0 << 100LL
                            << u"INDEXの位置 00:00:00 がファイルの長さ 00:00:00 を超えています。"_s;
    // A file that does not know its length: nothing to check the span against; to its end is -1.
    QTest::newRow("unknown length, to the end") << 75LL << -1LL << 44100 << -1LL << u"44100+-1"_s;
    // The span is worked out as for a file of known length. Whether it reaches past the end shows
    // only when the file is read.
    QTest::newRow("unknown length, a span") << 1LL << 3LL << 44100 << -1LL << u"588+1176"_s;
    QTest::newRow("unknown length, 2^31-1 CD frames at 2^31-1 Hz")
        << 2147483647LL << -1LL << 2147483647 << -1LL << u"61489146855098941+-1"_s;
    // An empty span needs no file length to be recognised, so it is refused here as well.
    QTest::newRow("unknown length, an empty span")
        << 3LL << 3LL << 44100 << -1LL << u"INDEXの順序が正しくありません。"_s;
    QTest::newRow("unknown length, rate 0")
        << 0LL << -1LL << 0 << -1LL << u"INDEXの位置 00:00:00 がファイルの長さ 00:00:00 を超えています。"_s;
}

void TstCueSheet::sampleSpan()
{
    QFETCH(qint64, startCd);
    QFETCH(qint64, endCd);
    QFETCH(qint32, rate);
    QFETCH(qint64, fileFrames);
    QFETCH(QString, expected);
    // The leading "::" is needed: inside this class the plain name means the test slot, which
    // hides the function under test.
    const SampleSpan span = ::sampleSpan(startCd, endCd, rate, fileFrames);
    QCOMPARE(span.refusal.isEmpty() ? u"%1+%2"_s.arg(span.startFrame).arg(span.frameCount) : span.refusal, expected);
}

void TstCueSheet::spansOnImages_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("expected");

    // 00:00:10 is 10 * 588 = 5880 and 00:01:33 is 108 * 588 = 63504. The last track gets the rest,
    // 88200 - 63504 = 24696, and the INDEX 00 at 5 changes nothing.
    QTest::newRow("44.1 kHz image, three tracks")
        << QStringList{u"a.wav|44100|88200"_s}
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 00 00:00:05\n    INDEX 01 00:00:10\n"
                      "  TRACK 03 AUDIO\n    INDEX 01 00:01:33\n")
        << u"01 0+5880\n02 5880+57624\n03 63504+24696"_s;
    // Track 1 starts at 20 * 588 = 11760. The samples before it are in no track, so the check that
    // tracks join up begins at this start and not at 0.
    QTest::newRow("hidden track left out, CR LF")
        << QStringList{u"a.wav|44100|88200"_s}
        << withCrLf("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:20\n"
                    "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n")
        << u"01 11760+32340\n02 44100+44100"_s;
    // The counts add up to the whole file, 427 + 426 + 31147 = 32000, with no sample lost or
    // doubled at the rounded borders.
    QTest::newRow("32 kHz: rounded positions still meet")
        << QStringList{u"a.wav|32000|32000"_s}
        << QByteArray("FILE a.wav WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:00:01\n  TRACK 03 AUDIO\n    INDEX 01 00:00:02\n")
        << u"01 0+427\n02 427+426\n03 853+31147"_s;
    // Positions are converted at the rate of the file they lie in: 30 CD frames are 30 * 640 =
    // 19200 in b.wav, where a.wav's rate would give 17640.
    QTest::newRow("two files at two rates, the gap appended to the first")
        << QStringList{u"a.wav|44100|44100"_s, u"b.wav|48000|48000"_s}
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 00 00:00:50\nFILE \"b.wav\" WAVE\n    INDEX 01 00:00:00\n"
                      "  TRACK 03 AUDIO\n    INDEX 01 00:00:30\n")
        << u"01 0+44100\n02 0+19200\n03 19200+28800"_s;
    QTest::newRow("two files, the gap prepended to the second")
        << QStringList{u"a.wav|44100|44100"_s, u"b.wav|44100|44100"_s}
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:30\n")
        << u"01 0+44100\n02 0+44100"_s;
    // Programs that compress an image often leave the sheet's FILE line alone. With no image.wav
    // there, the FLAC of the same base name is used: 25 * 588 = 14700.
    QTest::newRow("a FLAC image the sheet names as WAV")
        << QStringList{u"image.flac|44100|44100"_s}
        << QByteArray("FILE \"image.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:00:25\n")
        << u"01 0+14700\n02 14700+29400"_s;
    QTest::newRow("the name in another case")
        << QStringList{u"image.wav|48000|48000"_s}
        << QByteArray("FILE \"IMAGE.WAV\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n") << u"01 0+48000"_s;
    QTest::newRow("a file whose name starts with a colon")
        << QStringList{u":image.wav|44100|44100"_s}
        << QByteArray("FILE \":image.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n") << u"01 0+44100"_s;
    // The file is 75 CD frames long and the fault is at 85. Track 2 ends there and track 3 starts
    // there, so both are refused with the same position, while track 1 ends at 50 and stays.
    QTest::newRow("indexes past the end refuse those tracks alone")
        << QStringList{u"a.wav|44100|44100"_s}
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:00:50\n  TRACK 03 AUDIO\n    INDEX 01 00:01:10\n")
        << u"01 0+29400\n02 INDEXの位置 00:01:10 がファイルの長さ 00:01:00 を超えています。\n"
           u"03 INDEXの位置 00:01:10 がファイルの長さ 00:01:00 を超えています。"_s;
    // The same sheet on a FLAC that knows no length: the conversion, reading it, finds its end.
    QTest::newRow("a FLAC of no length: indexes past its end are left for the conversion")
        << QStringList{u"a.flac|44100|44100|streamed"_s}
        << QByteArray("FILE \"a.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:00:50\n  TRACK 03 AUDIO\n    INDEX 01 00:01:10\n")
        << u"01 0+29400\n02 29400+20580\n03 49980+end"_s;
    // The last count stays open, shown as "end", since there is no length to subtract from. The
    // test below works it out from the decoded samples.
    QTest::newRow("a FLAC of no length: the last track to its end")
        << QStringList{u"a.flac|44100|44100|streamed"_s}
        << QByteArray("FILE \"a.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:00:25\n")
        << u"01 0+14700\n02 14700+end"_s;
    // The audio of an Enhanced CD ripped alone ends before its data track: the last audio track runs to
    // the image's end.
    QTest::newRow("a data track past the image's end: the last audio track to the end")
        << QStringList{u"a.wav|44100|44100"_s}
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:00:25\n  TRACK 03 MODE1/2352\n    INDEX 00 00:02:32\n")
        << u"01 0+14700\n02 14700+29400"_s;
    // The data track starts exactly where the image ends, at CD frame 75. That is a valid end, so
    // track 1 gets the whole file.
    QTest::newRow("a data track at the image's end")
        << QStringList{u"a.wav|44100|44100"_s}
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 MODE1/2352\n    INDEX 00 00:01:00\n")
        << u"01 0+44100"_s;
    QTest::newRow("a missing file refuses its tracks alone")
        << QStringList{u"a.wav|44100|44100"_s}
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "FILE \"gone.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n")
        << u"01 0+44100\n02 ファイル gone.wav が見つかりません。"_s;
    // This file exists, so the refusal differs from that of a missing one.
    QTest::newRow("a file that is not audio")
        << QStringList{u"a.wav|not audio at all"_s}
        << QByteArray("FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n")
        << u"01 ファイル a.wav を音声ファイルとして読み込めません。"_s;
}

void TstCueSheet::spansOnImages()
{
    QFETCH(QStringList, files);
    QFETCH(QByteArray, sheet);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& file : files)
        QVERIFY(makeFile(dir.path(), file));
    // The sheet goes into the same folder as the images, since that is where loadCueSheet() looks
    // for the files it names.
    const QString sheetPath = dir.filePath(u"album.cue"_s);
    QVERIFY(writeFile(sheetPath, sheet));

    const CueSheet loaded = loadCueSheet(sheetPath);
    QCOMPARE(renderSpans(loaded), expected);

    // Sample by sample: each track holds exactly the image's frames of its span, and the tracks of
    // a file, one after another, hold the file from the first track's start to its end.
    QHash<QString, qint64> reached;
    // Set when a span reaches past a file of unknown length. The tracks then do not add up to the
    // file, and the last check has to be left out.
    bool pastEnd = false;
    for (const CueEntry& e : loaded.entries) {
        if (!e.convertible())
            continue;
        // The file's own format, as the conversion list shows it.
        QCOMPARE(e.format, probeFile(e.sourcePath).value_or(SourceFormat()));
        // The indexes below multiply frames by 2, which holds for stereo only.
        QCOMPARE(e.format.channels, 2);
        const std::vector<double> image = readAudio(e.sourcePath);
        QVERIFY(!image.empty());
        // An open count is filled in from the samples really decoded: in the streamed row with
        // 14700+end it is 44100 - 14700 = 29400.
        const qint64 count = e.frameCount < 0 ? qint64(image.size()) / 2 - e.startFrame : e.frameCount;
        // In the streamed row with late indexes, track 2 would end at 49980 of 44100 frames, and
        // track 3 starts there, which makes its count -5880. Both must stop here, as the iterators
        // below would leave the image.
        if (count <= 0 || e.startFrame + count > qint64(image.size()) / 2) {
            // Only where the file knows no length may a span reach past it.
            QCOMPARE(e.format.frames, SourceFormat::UnknownFrames);
            pastEnd = true;
            continue;
        }
        // The ramp is built from frame 0 up to the track's end and compared from the track's start
        // on, so a track cut from the wrong place meets the wrong numbers.
        const std::vector<double> expectedSamples = rampSamples(e.startFrame + count);
        const std::vector<double> track(image.begin() + e.startFrame * 2, image.begin() + (e.startFrame + count) * 2);
        QVERIFY(std::equal(track.begin(), track.end(), expectedSamples.begin() + e.startFrame * 2));
        // The first track seen of a file may start anywhere, because of hidden audio before it.
        // Later ones have to start exactly where the one before ended.
        if (reached.contains(e.sourcePath))
            QCOMPARE(e.startFrame, reached.value(e.sourcePath));
        reached.insert(e.sourcePath, e.startFrame + count);
    }
    // A refused track leaves a gap at the end of its file, so rows that expect a refusal are told
    // by the words in its message and skipped. In the others the last track has to reach the last
    // sample.
    if (!expected.contains(u"INDEX"_s) && !expected.contains(u"ファイル"_s) && !pastEnd)
        for (auto end = reached.cbegin(); end != reached.cend(); ++end)
            QCOMPARE(qsizetype(end.value() * 2), qsizetype(readAudio(end.key()).size()));
}

// The fuzzer's seeds are layouts rippers write, the hostile one included: each is a sheet with tracks, so
// the fuzzer starts from inside the parser, not from its first refusal.
void TstCueSheet::fuzzSeeds()
{
    // The macro has to be a string literal set by the build, naming the folder of seeds. Without
    // it this does not compile.
    const QDir seeds(QStringLiteral(TREMVALE_CUE_SEEDS));
    const QStringList names = seeds.entryList({u"*.cue"_s}, QDir::Files, QDir::Name);
    // A wrong or empty folder gives an empty list, and the loop below would then pass without
    // testing anything. This check prevents that.
    QVERIFY(names.contains(u"enhanced-cd-data.cue"_s));
    for (const QString& name : names) {
        const CueSheet sheet = parseCueSheet(readFile(seeds.filePath(name)), Folder);
        QVERIFY2(sheet.refusal.isEmpty(), qPrintable(name + u": "_s + sheet.refusal));
        QVERIFY2(!sheet.entries.isEmpty(), qPrintable(name));
        // Three audio tracks become entries, and the fourth, the data track, appears only in the
        // note.
        if (name == u"enhanced-cd-data.cue"_s) {
            QCOMPARE(sheet.entries.size(), 3);
            QCOMPARE(sheet.note(), u"データトラック(トラック4)は変換しません。"_s);
        }
    }
}

void TstCueSheet::sheetFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(loadCueSheet(dir.filePath(u"none.cue"_s)).refusal, u"キューシートを読み込めません。"_s);
    // 1 MiB is still read (and then refused for what it holds); one byte more is not read at all.
    const QString atLimit = dir.filePath(u"limit.cue"_s);
    // The sparse file reads as 1048576 zero bytes. The refusal for its encoding proves that the
    // content was looked at, since a file over the limit gets another message.
    QVERIFY(writeSparse(atLimit, QByteArray(), qint64(1) << 20));
    QCOMPARE(loadCueSheet(atLimit).refusal,
             u"キューシートの文字コードがUTF-8でもShift_JISでもないため読み込めません。"_s);
    const QString tooLarge = dir.filePath(u"large.cue"_s);
    QVERIFY(writeSparse(tooLarge, QByteArray(), (qint64(1) << 20) + 1));
    QCOMPARE(loadCueSheet(tooLarge).refusal, u"キューシートが大きすぎます(1MB以上)。"_s);
    // A folder exists but cannot be read as a sheet, so it gets the same answer as a missing file.
    QCOMPARE(loadCueSheet(dir.path()).refusal, u"キューシートを読み込めません。"_s);
}

void TstCueSheet::largeSheets()
{
    // Sheets near the size limit are parsed in one pass: these would take hours if any step compared
    // every track or file with every other.
    QByteArray manyFiles;
    const int files = 16000;
    // Track numbers run from 1 to 99 and start again, as higher ones are refused. Repeated numbers
    // must therefore be accepted.
    for (int k = 0; k < files; ++k)
        manyFiles += "FILE \"f" + QByteArray::number(k) + ".wav\" WAVE\nTRACK " + QByteArray::number(k % 99 + 1) +
                     " AUDIO\nINDEX 01 00:00:00\n";
    // An entry takes at most 56 bytes, 896000 for all of them. That keeps the sheet within the 1
    // MiB that loadCueSheet() would still read, so the case can really occur.
    QVERIFY(manyFiles.size() < (1 << 20));
    const CueSheet parsed = parseCueSheet(manyFiles, Folder);
    QCOMPARE(parsed.entries.size(), files);
    // Each track is alone in its file, so each one has to run to that file's end.
    QVERIFY(std::all_of(parsed.entries.cbegin(), parsed.entries.cend(),
                        [](const CueEntry& e) { return e.convertible() && e.endCd == -1; }));

    // The x at the end keeps the million blanks from being trailing ones that could simply be
    // trimmed, so the parser has to get through all of them.
    const QByteArray oneLongLine = "FILE a.wav WAVE\nTRACK 01 AUDIO" + QByteArray(1000000, ' ') + "x\n";
    // "TRACK 01 AUDIO" has 14 characters, and 26 blanks fill the quote up to its 40.
    QCOMPARE(parseCueSheet(oneLongLine, Folder).refusal,
             u"キューシートの2行目を読み込めません: TRACK 01 AUDIO"_s + QString(26, u' ') + u"…"_s);
}

// The tests need an event loop's application object but no display. The .moc include after it is
// needed because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstCueSheet)
#include "tst_cuesheet.moc"
