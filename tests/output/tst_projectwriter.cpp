// The project file and the title list, byte for byte, from small tables built in code.
#include "output/projectwriter.h"
#include "table/tracktable.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds one table row as text, the form in which these tests hand every value to the table. Bits
// and rate are fixed, so a test varies only the fields passed in.
TrackRow track(const QString& name, const QString& time, const QString& seconds, const QString& size,
               const QString& fullpath)
{
    TrackRow row;
    row.name = name;
    row.time = time;
    row.seconds = seconds;
    row.size = size;
    row.bits = u"16"_s;
    row.rate = u"48000"_s;
    row.fullpath = fullpath;
    return row;
}

// A track whose only interesting text is its seconds: it decides the next track's start.
TrackRow trackOfSeconds(const QString& seconds)
{
    // The size of 1044 leaves 1000 once the 44 header bytes are taken off, so the row is well
    // formed whatever seconds it is given.
    return track(u"a.wav"_s, u"00:00:01:00"_s, seconds, u"1044"_s, u"/music/a.wav"_s);
}

// Cuts the file's bytes into lines without their CR LF, so tests can compare whole lines and step
// by index from a known one. Blank lines inside the file stay in the list, which keeps the indexes
// equal to the line positions.
QList<QByteArray> fileLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // The final line end leaves one empty piece after the split. Only that piece is dropped, so
    // empty input gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        // A line without a CR passes unchanged, so a bare LF goes unnoticed here. That is why
        // oneRowStructure() counts line ends on the raw bytes.
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// Two tracks, with every line of the file written out by hand from the format's rules.
const char* const GoldenTwoRows = R"(Section=Settings
{
Destination Folder=@DIR@
Item=Palette
{
Name=DefaultPalette
Color 0=0, 0, 255
Color 1=255, 0, 0
Color 2=0, 0, 0
Color 3=255, 255, 255
Color 4=0, 255, 0
Color 5=255, 0, 255
Color 6=255, 255, 0
Color 7=0, 125, 125
Color 8=125, 125, 125
Color 9=225, 225, 225
Color 10=125, 0, 0
Color 11=0, 125, 0
Color 12=0, 0, 125
Color 13=222, 0, 255
Color 14=222, 125, 0
Color 15=125, 0, 125
}
}
Section=Content
{
Item=Segment
{
Name=Segment_1
Display Mode=4:3
Resolution=720x480
Force=No
Item=Video Stream
{
Coding Mode=Mpeg-2
Standard=NTSC
CC Field 1=No
CC Field 2=No
Item=Video Play
{
File=@PICTURE@
Size=0
Duration=00:00:27:56
}
Item=Video Play
{
File=@PICTURE@
Size=0
Duration=00:01:02:05
}
}
Item=Audio Stream
{
Stream Number=1
Language Extension=1
Delay=0
Type=8491
Frame Size=960
Item=Audio Play
{
File=/music/Track01.WAV
Size= 5292000 
}
Item=Audio Play
{
File=/music/My.Song.wav
Size= 11904000 
}
}
Item=Scene List
{
Item=Scene
{
Name=Segment_1_scn1
Scene Time=00:00:00:00
Uop=00000000
}
Item=Scene
{
Name=Segment_1_scn2
Scene Time=00:00:27:57
Uop=00000000
}
}
}
}
Section=Navigation
{
Item=First PGC
{
Name=FP
Menu ID=No Menu
Uop=00000000
PG Playback Mode=Sequential Playback
Repeat Times=0
PGC Still Time=0
Palette=DefaultPalette
Item=Pre Commands
{
JumpTT VTS01_TTL01
}
Item=Post Commands
{
}
Item=Cell Commands
{
}
Item=Program List
{
}
}
Item=VMG
{
Item=Language
{
Name=Unspecified_0
Language=unspecified
Item=PGC
{
Name=Unspecified_title
Menu ID=Title Menu
Uop=00000000
Next PGC=
GoUp PGC=
PG Playback Mode=Sequential Playback
Repeat Times=0
PGC Still Time=0
Palette=DefaultPalette
Item=Pre Commands
{
JumpTT VTS01_TTL01
}
Item=Post Commands
{
}
Item=Cell Commands
{
}
Item=Program List
{
}
}
}
}
Item=VTS01
{
Item=Language
{
Name=Unspecified_1
Language=unspecified
Item=PGC
{
Name=Unspecified_root
Menu ID=Root Menu
Uop=00000000
Next PGC=
GoUp PGC=
PG Playback Mode=Sequential Playback
Repeat Times=0
PGC Still Time=0
Palette=DefaultPalette
Item=Pre Commands
{
JumpVTS_TT VTS01_TTL01
}
Item=Post Commands
{
}
Item=Cell Commands
{
}
Item=Program List
{
}
}
}
Item=Title
{
Name=VTS01_TTL01
Uop=0
Item=PGC
{
Name=VTS01_TTL01_PGC1
Menu ID=Title Entry
Uop=00000000
Next PGC=
Prev PGC=
GoUp PGC=
PG Playback Mode=Sequential Playback
Repeat Times=0
PGC Still Time=0
Palette=DefaultPalette
Item=Pre Commands
{
}
Item=Post Commands
{
}
Item=Cell Commands
{
}
Item=Program List
{
Item=Program
{
Name=VTS01_TTL01_pg1
Item=Cell
{
Name=VTS01_TTL01_cell1
Linked Scene=Segment_1_scn1
Command=
Cell Still Time=0
Access Restriction Flag=Permitted
}
}
Item=Program
{
Name=VTS01_TTL01_pg2
Item=Cell
{
Name=VTS01_TTL01_cell2
Linked Scene=Segment_1_scn2
Command=
Cell Still Time=0
Access Restriction Flag=Permitted
}
}
}
}
Item=Part of Title List
{
Item=VTS01_TTL01_pg1
Item=VTS01_TTL01_pg2
}
}
}
}
)";

} // namespace

// The tests share no state: each builds its own TrackTable, calls CalcTotals() after adding rows
// because scene starts come from the totals, and then inspects the bytes or the files written. A
// slot named with _data feeds the rows of the test that has the same name.
class TstProjectwriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenTwoRows();
    void oneRowStructure();
    void sceneTime_data();
    void sceneTime();
    void missingElapsedStartsAtZero();
    void audioSize_data();
    void audioSize();
    void wavList_data();
    void wavList();
    void writingTwiceReplacesTheFile();
    void directoryWithTrailingSeparator();
};

void TstProjectwriter::initTestCase()
{
    // Qt Test runs this slot once before the others. Any code that formats numbers through the
    // default locale then gives the same text on every machine.
    QLocale::setDefault(QLocale::c());
}

// Compares the whole file with the golden text, first as bytes in memory and then as read back
// from disk, so a failure tells whether the content or the writing differs.
void TstProjectwriter::goldenTwoRows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    // The time text ends in 56 and the seconds in .57, so the golden text shows the source of each
    // line: Duration repeats the time text (00:00:27:56), while the second Scene Time comes from
    // the seconds (00:00:27:57). Likewise, File keeps the capitals of the full path, not the
    // lower-case name.
    table.appendRows({track(u"track01.wav"_s, u"00:00:27:56"_s, u"27.57"_s, u"5292044"_s, u"/music/Track01.WAV"_s),
                      track(u"my.song.wav"_s, u"00:01:02:05"_s, u"62.06"_s, u"11904044"_s, u"/music/My.Song.wav"_s)});
    table.CalcTotals();

    const QString nativeDir = QDir::toNativeSeparators(dir.path());
    QString expected = QString::fromUtf8(GoldenTwoRows);
    // The temporary folder differs on each run, so its path can only be filled in now, in native
    // form because the expected lines use native separators.
    expected.replace(u"@PICTURE@"_s, nativeDir + QDir::separator() + u"MyVScene.BMP"_s);
    expected.replace(u"@DIR@"_s, nativeDir);
    // A raw string literal holds bare LF line ends, while the file is expected to have CR LF.
    expected.replace(u'\n', u"\r\n"_s);
    // The template is UTF-8, but the file is expected in the system encoding. This matters as soon
    // as the temporary path holds characters outside ASCII.
    const QByteArray expectedBytes = QStringEncoder(QStringConverter::System).encode(expected);

    QCOMPARE(projectFileBytes(table, dir.path()), expectedBytes);
    QVERIFY(WriteProjectFile(table, dir.path()));
    QCOMPARE(readFile(dir.filePath(u"MyProject.qvp"_s)), expectedBytes);
}

// Checks line ends, block counts and brace nesting for the smallest list, where nothing may be
// written for a second track.
void TstProjectwriter::oneRowStructure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    table.appendRow(track(u"track01.wav"_s, u"00:00:27:56"_s, u"27.57"_s, u"5292044"_s, u"/music/track01.wav"_s));
    table.CalcTotals();
    const QByteArray bytes = projectFileBytes(table, dir.path());

    // Every line ends CR LF: no bare LF and no CR elsewhere.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
    // The comparison before this one shows that each LF has a CR in front of it. Equal totals then
    // leave no CR over for anywhere else.
    QCOMPARE(bytes.count('\r'), bytes.count('\n'));
    QVERIFY(bytes.endsWith("\r\n"));

    const QList<QByteArray> lines = fileLines(bytes);
    // The count matches whole lines, so "Item=Scene" does not count "Item=Scene List", and
    // "Item=Program" does not count "Item=Program List".
    for (const char* item : {"Item=Video Play", "Item=Audio Play", "Item=Scene", "Item=Program", "Item=VTS01_TTL01_pg1",
                             "Item=First PGC", "Item=Part of Title List"})
        QCOMPARE(lines.count(QByteArray(item)), 1);
    // The three are the title menu, the root menu and the title itself. "Item=First PGC" is a
    // different line and is not counted.
    QCOMPARE(lines.count(QByteArray("Item=PGC")), 3);
    QCOMPARE(lines.count(QByteArray("Item=VTS01_TTL01_pg2")), 0);

    // Each "{" opens the block named on the line before it; the depth never goes below zero and
    // comes back to zero at the end.
    int depth = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] == "{") {
            // The index is tested first, so a brace on the very first line fails the check instead
            // of reading before the list.
            QVERIFY2(i > 0 && (lines[i - 1].startsWith("Section=") || lines[i - 1].startsWith("Item=")),
                     qPrintable(QString::number(i)));
            ++depth;
        } else if (lines[i] == "}") {
            --depth;
            QVERIFY2(depth >= 0, qPrintable(QString::number(i)));
        }
    }
    QCOMPARE(depth, 0);
    QCOMPARE(lines.count(QByteArray("Section=Settings")), 1);
    QCOMPARE(lines.count(QByteArray("Section=Content")), 1);
    QCOMPARE(lines.count(QByteArray("Section=Navigation")), 1);
}

// The first track's seconds become the second scene's start, so each row gives one number and the
// text expected for it. For example, 3725.5 is 3600 + 120 + 5.5, which gives 01:02:05:50.
void TstProjectwriter::sceneTime_data()
{
    QTest::addColumn<QString>("firstSeconds");
    QTest::addColumn<QByteArray>("secondSceneTime");

    // These three rows fix the lower edge: a start below one second is written as zero, hundredths
    // included, and the row for 1 is the first to show a time.
    QTest::newRow("start 0 -> zero") << u"0"_s << QByteArray("00:00:00:00");
    QTest::newRow("start under one second 0.5 -> zero") << u"0.5"_s << QByteArray("00:00:00:00");
    QTest::newRow("start 0.99 -> zero") << u"0.99"_s << QByteArray("00:00:00:00");
    QTest::newRow("start 1 -> 00:00:01:00") << u"1"_s << QByteArray("00:00:01:00");
    QTest::newRow("27.57 -> 00:00:27:57") << u"27.57"_s << QByteArray("00:00:27:57");
    QTest::newRow("3725.5 -> 01:02:05:50") << u"3725.5"_s << QByteArray("01:02:05:50");
    // 57.58 has no exact binary form, and the expected text keeps the hundredth below it, 57. The
    // row for 12.29 does the same with 28, so computing in decimal or rounding to nearest would
    // break both.
    QTest::newRow("57.58 binary hundredths -> 00:00:57:57") << u"57.58"_s << QByteArray("00:00:57:57");
    QTest::newRow("12.29 binary hundredths -> 00:00:12:28") << u"12.29"_s << QByteArray("00:00:12:28");
    // 360000 / 3600 is 100 hours: two digits are a minimum width, not a limit.
    QTest::newRow("over 100 hours keeps three digits") << u"360000"_s << QByteArray("100:00:00:00");
}

void TstProjectwriter::sceneTime()
{
    QFETCH(QString, firstSeconds);
    QFETCH(QByteArray, secondSceneTime);

    TrackTable table;
    // The second track's own 5 seconds play no part in the expected times, since a scene starts
    // where the tracks before it end.
    table.appendRows({trackOfSeconds(firstSeconds), trackOfSeconds(u"5"_s)});
    table.CalcTotals();
    const QList<QByteArray> lines = fileLines(projectFileBytes(table, u"/p"_s));
    const qsizetype second = lines.indexOf(QByteArray("Name=Segment_1_scn2"));
    QVERIFY(second > 0);
    QCOMPARE(lines.at(lines.indexOf(QByteArray("Name=Segment_1_scn1")) + 1), QByteArray("Scene Time=00:00:00:00"));
    QCOMPARE(lines.at(second + 1), "Scene Time=" + secondSceneTime);
}

void TstProjectwriter::missingElapsedStartsAtZero()
{
    // A drop that stopped part-way leaves its rows without a start time until the totals are rebuilt.
    TrackTable table;
    // Totals are built for two rows and the third is added afterwards, which leaves its start
    // empty. The check on Elapsed confirms this state before the output is examined.
    table.appendRows({trackOfSeconds(u"30"_s), trackOfSeconds(u"40"_s)});
    table.CalcTotals();
    table.appendRow(trackOfSeconds(u"50"_s));
    QCOMPARE(table.text(TrackTable::Elapsed, 2), QString());

    const QList<QByteArray> lines = fileLines(projectFileBytes(table, u"/p"_s));
    // The second scene still starts at 30 seconds. The third would start at 70 after a rebuild,
    // but with no start text it is written as zero and its scene is kept.
    QCOMPARE(lines.at(lines.indexOf(QByteArray("Name=Segment_1_scn2")) + 1), QByteArray("Scene Time=00:00:30:00"));
    QCOMPARE(lines.at(lines.indexOf(QByteArray("Name=Segment_1_scn3")) + 1), QByteArray("Scene Time=00:00:00:00"));
    QCOMPARE(lines.count(QByteArray("Item=Scene")), 3);
}

// The written size is the file size less a 44-byte header. A blank stands where a minus sign would
// go and another follows the number, so 10 - 44 gives "Size=-34 " with no leading blank.
void TstProjectwriter::audioSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("5292044 bytes less the header -> blank 5292000 blank")
        << u"5292044"_s << QByteArray("Size= 5292000 ");
    QTest::newRow("header only -> blank 0 blank") << u"44"_s << QByteArray("Size= 0 ");
    QTest::newRow("shorter than the header -> minus sign, no leading blank") << u"10"_s << QByteArray("Size=-34 ");
}

void TstProjectwriter::audioSize()
{
    QFETCH(QString, size);
    QFETCH(QByteArray, line);

    TrackTable table;
    table.appendRow(track(u"a.wav"_s, u"00:00:01:00"_s, u"1"_s, size, u"/music/a.wav"_s));
    table.CalcTotals();
    const QList<QByteArray> lines = fileLines(projectFileBytes(table, u"/p"_s));
    // The offsets used below count from this line: one further is the opening brace, two is File
    // and three is Size.
    const qsizetype audio = lines.indexOf(QByteArray("Item=Audio Play"));
    QVERIFY(audio > 0);
    QCOMPARE(lines.at(audio + 2), QByteArray("File=/music/a.wav"));
    QCOMPARE(lines.at(audio + 3), line);
}

void TstProjectwriter::wavList_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("expected");

    // Only the text from the last dot onwards is dropped, so my.song.wav keeps its first dot and
    // becomes my.song.
    QTest::newRow("extensions dropped, disc order kept")
        << QStringList{u"track01.wav"_s, u"my.song.wav"_s} << QByteArray("track01\r\nmy.song\r\n");
    QTest::newRow("name without a dot stays whole") << QStringList{u"noextension"_s} << QByteArray("noextension\r\n");
    // Nothing comes before the dot in ".wav", so that track is written as a blank line and the
    // list still has one line per track.
    QTest::newRow("trailing dot and leading dot") << QStringList{u"song."_s, u".wav"_s} << QByteArray("song\r\n\r\n");
    // The expected bytes go through the system encoder too, so the row follows whatever encoding
    // the machine uses.
    QTest::newRow("Japanese name in the system code page")
        << QStringList{u"曲.wav"_s} << QByteArray(QStringEncoder(QStringConverter::System).encode(u"曲\r\n"));
}

void TstProjectwriter::wavList()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    for (const QString& name : names)
        table.appendRow(track(name, u"00:00:01:00"_s, u"1"_s, u"1044"_s, u"/music/"_s + name));
    table.CalcTotals();

    QVERIFY(WriteWavList(table, dir.path()));
    QCOMPARE(readFile(dir.filePath(u"WavList.txt"_s)), expected);
}

// Writes three tracks and then one into the same folder. The second output is shorter, so any tail
// of the first left in a file would show.
void TstProjectwriter::writingTwiceReplacesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    table.appendRows({trackOfSeconds(u"1"_s), trackOfSeconds(u"2"_s), trackOfSeconds(u"3"_s)});
    table.CalcTotals();
    QVERIFY(WriteProjectFile(table, dir.path()));
    QVERIFY(WriteWavList(table, dir.path()));

    // The higher index goes first: removing row 1 would move row 2 down into its place, and index
    // 2 would no longer exist.
    table.removeTrack(2);
    table.removeTrack(1);
    table.CalcTotals();
    QVERIFY(WriteProjectFile(table, dir.path()));
    QVERIFY(WriteWavList(table, dir.path()));

    QCOMPARE(readFile(dir.filePath(u"MyProject.qvp"_s)), projectFileBytes(table, dir.path()));
    QCOMPARE(readFile(dir.filePath(u"WavList.txt"_s)), QByteArray("a\r\n"));
    // Nothing beside the two outputs: no temporary file is left behind.
    QCOMPARE(folderEntries(dir.path()), (QStringList{u"MyProject.qvp"_s, u"WavList.txt"_s}));
}

// A folder given with a slash at its end must lead to the same paths as one without, with no
// doubled separator, both in the output file names and inside the project file.
void TstProjectwriter::directoryWithTrailingSeparator()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    table.appendRow(trackOfSeconds(u"1"_s));
    table.CalcTotals();

    const QString nativeDir = QDir::toNativeSeparators(dir.path());
    const QString withSeparator = dir.path() + QLatin1Char('/');
    QCOMPARE(projectFilePath(withSeparator), nativeDir + QDir::separator() + u"MyProject.qvp"_s);
    QCOMPARE(wavListPath(withSeparator), nativeDir + QDir::separator() + u"WavList.txt"_s);

    const QList<QByteArray> lines = fileLines(projectFileBytes(table, withSeparator));
    // Index 2 is the third line, after the section name and its brace. The bytes are decoded from
    // the system encoding before they are compared with the path.
    QCOMPARE(QString::fromLocal8Bit(lines.at(2)), u"Destination Folder="_s + nativeDir);
    const qsizetype video = lines.indexOf(QByteArray("Item=Video Play"));
    QVERIFY(video > 0);
    QCOMPARE(QString::fromLocal8Bit(lines.at(video + 2)),
             u"File="_s + nativeDir + QDir::separator() + u"MyVScene.BMP"_s);
}

// Runs the tests with a core application only, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstProjectwriter)
#include "tst_projectwriter.moc"
