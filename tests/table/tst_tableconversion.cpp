// The table's side of a conversion: which rows are offered, the target a set starts with, and
// converted files taking their rows' places (or the table's end) as dropped files would.
#include "convert/tableconversion.h"
#include "intake/trackrow.h"
#include "table/tracktable.h"

#include "wavbuilder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A table row of the given format, as the table holds it; only its bits, rate and path matter here.
TrackRow formatRow(const QString& format, int id)
{
    TrackRow row;
    // The text must contain a slash, or parts.at(1) below has nothing to read: "24/96000" gives
    // bits "24" and rate "96000".
    const QStringList parts = format.split(u'/');
    row.name = u"t%1.wav"_s.arg(id);
    row.seconds = u"1"_s;
    row.size = u"1000"_s;
    row.bits = parts.at(0);
    row.rate = parts.at(1);
    row.fullpath = u"/m/t%1.wav"_s.arg(id);
    return row;
}

// formats like "16/44100"; an empty list gives an empty table.
void fill(TrackTable& table, const QStringList& formats)
{
    // The index serves as the id, so row k has the path /m/tk.wav and no two rows share one.
    for (int k = 0; k < formats.size(); ++k)
        table.appendRow(formatRow(formats.at(k), k));
}

// Keeps the order of the sources, so comparing the result also checks that rows are offered from
// top to bottom.
QList<int> rowsOf(const QList<ConversionSource>& sources)
{
    QList<int> rows;
    for (const ConversionSource& s : sources)
        rows.append(s.tableRow);
    return rows;
}

} // namespace

class TstTableConversion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void rowsToConvert_data();
    void rowsToConvert();
    void startTarget_data();
    void startTarget();
    void applyConversions_data();
    void applyConversions();
};

void TstTableConversion::rowsToConvert_data()
{
    QTest::addColumn<QStringList>("formats");
    // The target travels as an int and is cast back in the test, so the enum needs no column type
    // of its own.
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("rows");

    const QStringList mixed{u"16/44100"_s, u"16/48000"_s, u"24/96000"_s, u"24/48000"_s};
    // Row 1 is already 16/48000. Row 3 has the right rate but is offered for its bits.
    QTest::newRow("to 16/48: the CD rip and both 24-bit rows") << mixed << int(DvdTarget::Pcm16_48) << QList{0, 2, 3};
    QTest::newRow("to 24/96: all but the 24/96 row") << mixed << int(DvdTarget::Pcm24_96) << QList{0, 1, 3};
    QTest::newRow("a set already in the target: none")
        << QStringList{u"24/48000"_s, u"24/48000"_s} << int(DvdTarget::Pcm24_48) << QList<int>{};
    QTest::newRow("empty table: none") << QStringList{} << int(DvdTarget::Pcm16_48) << QList<int>{};
}

void TstTableConversion::rowsToConvert()
{
    QFETCH(QStringList, formats);
    QFETCH(int, target);
    QFETCH(QList<int>, rows);

    TrackTable table;
    fill(table, formats);
    // The leading :: is needed because the test slot of the same name hides the free function
    // here.
    const QList<ConversionSource> sources = ::rowsToConvert(table, DvdTarget(target));

    QCOMPARE(rowsOf(sources), rows);
    // A source must name the file that its own row shows; a right list of rows with shifted paths
    // would fail here.
    for (const ConversionSource& s : sources)
        QCOMPARE(s.path, table.text(TrackTable::Fullpath, s.tableRow));
}

void TstTableConversion::startTarget_data()
{
    QTest::addColumn<QStringList>("formats");
    // The source's format mostly differs from the table's first row, so the expected target shows
    // which of the two decided.
    QTest::addColumn<int>("bits"); // of the first source
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("isFloat");
    QTest::addColumn<QString>("target");

    // The table's first row decides: the source is 16/44100, yet the target is 24/96.
    QTest::newRow("first row 24/96: the set is made like it")
        << QStringList{u"24/96000"_s, u"16/44100"_s} << 16 << 44100 << false << u"24Bit/96kHz"_s;
    // Neither the better 24/48 row further down nor the 24-bit source raises the target above the
    // first row's 16/48.
    QTest::newRow("first row 16/48 with a 24/48 row after it")
        << QStringList{u"16/48000"_s, u"24/48000"_s} << 24 << 48000 << false << u"16Bit/48kHz"_s;
    QTest::newRow("first row a CD rip: 16/48")
        << QStringList{u"16/44100"_s} << 16 << 44100 << false << u"16Bit/48kHz"_s;
    // 88200 is not one of the target rates; it goes up to 96000, not down to 48000.
    QTest::newRow("first row 24/88.2: 24/96") << QStringList{u"24/88200"_s} << 24 << 88200 << false << u"24Bit/96kHz"_s;
    // With no row to follow, the file itself decides: 32-bit float becomes 24 bits and 44100
    // becomes 48000.
    QTest::newRow("empty table, a float file added first: 24/48")
        << QStringList{} << 32 << 44100 << true << u"24Bit/48kHz"_s;
}

void TstTableConversion::startTarget()
{
    QFETCH(QStringList, formats);
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(bool, isFloat);
    QFETCH(QString, target);

    TrackTable table;
    fill(table, formats);
    const SourceFormat first{SourceFormat::Container::Wav, bits, isFloat, rate, 2, 0};
    QCOMPARE(targetText(::startTarget(table, first)), target);
}

// Each case gives the table's expected names and rates, and one reason per converted file, empty
// when the file was taken.
void TstTableConversion::applyConversions_data()
{
    // The table holds a.wav (16/44.1, 1 s) and b.wav (16/48, 1 s); each case converts some files.
    QTest::addColumn<QStringList>("converted"); // "row:output name" with row -1 for an added file
    QTest::addColumn<QStringList>("names");     // the table's names afterwards
    QTest::addColumn<QStringList>("rates");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<bool>("replaced"); // row 0 now shows out/a.wav
    QTest::addColumn<int>("inserted");  // insertions announced

    // The name stays a.wav, so the change shows in the rate, 44100 to 48000. No insertion may be
    // announced, as the row is replaced in place.
    QTest::newRow("row 0's copy takes its place")
        << QStringList{u"0:out/a.wav"_s} << QStringList{u"a.wav"_s, u"b.wav"_s} << QStringList{u"48000"_s, u"48000"_s}
        << QStringList{QString()} << true << 0;
    QTest::newRow("an added file goes to the end")
        << QStringList{u"-1:out/c.wav"_s} << QStringList{u"a.wav"_s, u"b.wav"_s, u"c.wav"_s}
        << QStringList{u"44100"_s, u"48000"_s, u"48000"_s} << QStringList{QString()} << false << 1;
    // The file claims row 1 with a.wav as its source, but row 1 shows b.wav. The copy must not
    // overwrite b.wav, so it becomes a third row.
    QTest::newRow("a row that no longer shows its source: appended")
        << QStringList{u"1:out/a.wav"_s} << QStringList{u"a.wav"_s, u"b.wav"_s, u"a.wav"_s}
        << QStringList{u"44100"_s, u"48000"_s, u"48000"_s} << QStringList{QString()} << false << 1;
    // The refused file leaves row 0 at 44100 and does not stop the one after it: c.wav is still
    // appended, which is the single insertion.
    QTest::newRow("a copy the intake refuses keeps the row, with the intake's reason")
        << QStringList{u"0:out/bad.wav"_s, u"-1:out/c.wav"_s} << QStringList{u"a.wav"_s, u"b.wav"_s, u"c.wav"_s}
        << QStringList{u"44100"_s, u"48000"_s, u"48000"_s}
        << QStringList{u"bad.wav　は、Wavデータではありません！"_s, QString()} << false << 1;
}

void TstTableConversion::applyConversions()
{
    QFETCH(QStringList, converted);
    QFETCH(QStringList, names);
    QFETCH(QStringList, rates);
    QFETCH(QStringList, reasons);
    QFETCH(bool, replaced);
    QFETCH(int, inserted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"out"_s));
    // Sixteen-bit stereo takes 4 bytes a frame, so rate * 4 data bytes last one second: 176400 at
    // 44100 Hz.
    const auto wav = [&](const QString& name, qint32 rate) {
        const QString path = dir.filePath(name);
        // A failed QVERIFY would leave only the lambda, so a file that cannot be written ends the
        // whole program.
        if (!writeWav(path, pcmShape(16, rate, 2, rate * 4)))
            qFatal("cannot write a test file");
        return path;
    };
    const QString a = wav(u"a.wav"_s, 44100);
    const QString b = wav(u"b.wav"_s, 48000);
    wav(u"out/a.wav"_s, 48000);
    wav(u"out/c.wav"_s, 48000);
    // 64 bytes of x have no RIFF header, so the intake has to refuse the file although it exists
    // and can be read.
    QVERIFY(writeFile(dir.filePath(u"out/bad.wav"_s), QByteArray(64, 'x')));

    TrackTable table;
    // Watches the model's signals from here on, so a wrongly announced replacement or insertion
    // fails the test even when the final texts are right.
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString& path : {a, b}) {
        TrackIntake intake = inspectTrack(path);
        // The row is missing when the intake refuses a file, so this check must come before the
        // dereference below.
        QVERIFY(intake.row);
        table.appendTracks({Track{*intake.row, intake.header}});
    }
    // Fills the elapsed column, as in a table already in use; the comparison at the end has to
    // allow for it.
    table.CalcTotals();

    // Rows 0 and 1 are given a.wav as their source: row 1, which shows b.wav, no longer shows it.
    QList<ConvertedFile> files;
    for (const QString& c : converted) {
        // The first field is the row and everything after the first colon is the file:
        // "-1:out/c.wav" gives -1 and out/c.wav.
        const int row = c.section(u':', 0, 0).toInt();
        // An added file gets a source path that the test never creates; only the converted copy
        // has to exist.
        files.append({{row < 0 ? dir.filePath(u"elsewhere.flac"_s) : a, row}, dir.filePath(c.section(u':', 1))});
    }
    // Made after a.wav and b.wav are in the table, or their own insertions would be counted too.
    QSignalSpy insertions(&table, &TrackTable::rowsInserted);

    QCOMPARE(::applyConversions(table, files), reasons);

    // Read back through the table's own texts after the call, row by row, so order and row count
    // are checked along with the values.
    QStringList shownNames;
    QStringList shownRates;
    for (int row = 0; row < table.rowCount(); ++row) {
        shownNames.append(table.text(TrackTable::Name, row));
        shownRates.append(table.text(TrackTable::Rate, row));
    }
    QCOMPARE(shownNames, names);
    QCOMPARE(shownRates, rates);
    QCOMPARE(int(insertions.size()), inserted);
    // A replaced row is the copy's, with every text the intake forms and the header it read.
    if (replaced) {
        const TrackIntake copy = inspectTrack(dir.filePath(u"out/a.wav"_s));
        TrackRow shown = table.row(0);
        // The elapsed text depends on the row's place in the table and not on the file, so it is
        // cleared in this copy before comparing.
        shown.elapsed.clear();
        QCOMPARE(shown, *copy.row);
        // The header must change with the texts; one left from the original a.wav would still say
        // 44100.
        QCOMPARE(table.header(0)->sampleRate, 48000);
    }
}

QTEST_GUILESS_MAIN(TstTableConversion)
#include "tst_tableconversion.moc"
