// The table's side of a conversion: the rows with the formats their headers give, and converted
// files taking their rows' places (or the table's end) as dropped files would.
#include "bridge/tableconversion.h"
#include "intake/trackrow.h"
#include "table/tracktable.h"

#include "wavbuilder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A table row without a header, as rows formed elsewhere are.
TrackRow headerlessRow(const QString& path)
{
    TrackRow row;
    row.name = u"h.wav"_s;
    row.seconds = u"1"_s;
    row.size = u"1000"_s;
    row.bits = u"16"_s;
    row.rate = u"44100"_s;
    row.fullpath = path;
    return row;
}

} // namespace

class TstTableConversion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void tableRows();
    void applyConversions_data();
    void applyConversions();
};

void TstTableConversion::tableRows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString rip = dir.filePath(u"rip.wav"_s);
    const QString hi = dir.filePath(u"hi.wav"_s);
    QVERIFY(writeWav(rip, pcmShape(16, 44100, 2, 44100 * 4)));
    QVERIFY(writeWav(hi, pcmShape(24, 96000, 6, 96000 * 18)));
    TrackTable table;
    for (const QString& path : {rip, hi}) {
        TrackIntake intake = inspectTrack(path);
        QVERIFY(intake.row);
        table.appendTracks({Track{*intake.row, intake.header}});
    }
    table.appendRow(headerlessRow(u"/m/h.wav"_s));

    // Each row's format comes from the header the intake read, shown as the probe would show it.
    const QList<TableRow> sources = ::tableRows(table);
    QCOMPARE(sources.size(), 3);
    QStringList paths;
    QStringList formats;
    for (int row = 0; row < sources.size(); ++row) {
        QCOMPARE(sources.at(row).source.tableRow, row);
        paths.append(sources.at(row).source.path);
        formats.append(sources.at(row).format ? formatText(*sources.at(row).format) : u"none"_s);
    }
    QCOMPARE(paths,
             (QStringList{table.text(TrackTable::Fullpath, 0), table.text(TrackTable::Fullpath, 1), u"/m/h.wav"_s}));
    QCOMPARE(formats, (QStringList{u"16Bit/44.1kHz 2ch"_s, u"24Bit/96kHz 6ch"_s, u"none"_s}));
    QCOMPARE(sources.at(0).format, probeFile(rip));
    QCOMPARE(sources.at(1).format, probeFile(hi));
}

void TstTableConversion::applyConversions_data()
{
    // The table holds a.wav (16/44.1, 1 s) and b.wav (16/48, 1 s); each case converts some files.
    QTest::addColumn<QStringList>("converted"); // "row:output name" with row -1 for an added file
    QTest::addColumn<QStringList>("names");     // the table's names afterwards
    QTest::addColumn<QStringList>("rates");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<bool>("replaced"); // row 0 now shows out/a.wav
    QTest::addColumn<int>("inserted");  // insertions announced

    QTest::newRow("row 0's copy takes its place")
        << QStringList{u"0:out/a.wav"_s} << QStringList{u"a.wav"_s, u"b.wav"_s} << QStringList{u"48000"_s, u"48000"_s}
        << QStringList{QString()} << true << 0;
    QTest::newRow("an added file goes to the end")
        << QStringList{u"-1:out/c.wav"_s} << QStringList{u"a.wav"_s, u"b.wav"_s, u"c.wav"_s}
        << QStringList{u"44100"_s, u"48000"_s, u"48000"_s} << QStringList{QString()} << false << 1;
    QTest::newRow("a row that no longer shows its source: appended")
        << QStringList{u"1:out/a.wav"_s} << QStringList{u"a.wav"_s, u"b.wav"_s, u"a.wav"_s}
        << QStringList{u"44100"_s, u"48000"_s, u"48000"_s} << QStringList{QString()} << false << 1;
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
    const auto wav = [&](const QString& name, qint32 rate) {
        const QString path = dir.filePath(name);
        if (!writeWav(path, pcmShape(16, rate, 2, rate * 4)))
            qFatal("cannot write a test file");
        return path;
    };
    const QString a = wav(u"a.wav"_s, 44100);
    const QString b = wav(u"b.wav"_s, 48000);
    wav(u"out/a.wav"_s, 48000);
    wav(u"out/c.wav"_s, 48000);
    QVERIFY(writeFile(dir.filePath(u"out/bad.wav"_s), QByteArray(64, 'x')));

    TrackTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString& path : {a, b}) {
        TrackIntake intake = inspectTrack(path);
        QVERIFY(intake.row);
        table.appendTracks({Track{*intake.row, intake.header}});
    }
    table.CalcTotals();

    // Rows 0 and 1 are given a.wav as their source: row 1, which shows b.wav, no longer shows it.
    QList<ConvertedFile> files;
    for (const QString& c : converted) {
        const int row = c.section(u':', 0, 0).toInt();
        files.append({{row < 0 ? dir.filePath(u"elsewhere.flac"_s) : a, row}, dir.filePath(c.section(u':', 1))});
    }
    QSignalSpy insertions(&table, &TrackTable::rowsInserted);

    QCOMPARE(::applyConversions(table, files), reasons);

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
        shown.elapsed.clear();
        QCOMPARE(shown, *copy.row);
        QCOMPARE(table.header(0)->sampleRate, 48000);
    }
}

QTEST_GUILESS_MAIN(TstTableConversion)
#include "tst_tableconversion.moc"
