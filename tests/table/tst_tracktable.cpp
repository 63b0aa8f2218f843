// Tests of the track table model: start times and totals, row removal and moves, model signals.
#include "table/texts.h"
#include "table/tracktable.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A row whose every column is told apart by its index, so a column that fails to move with its row shows.
TrackRow track(int id, const QString& seconds, const QString& size = u"1000"_s)
{
    // One digit feeds every column. The time text has room for a single digit only, so ids stay
    // within 0 to 9. Id 1 gives t1.wav, 00:00:01:00, bits 11 and rate 48001.
    const QString n = QString::number(id);
    TrackRow row;
    row.name = u"t%1.wav"_s.arg(n);
    row.time = u"00:00:0%1:00"_s.arg(n);
    row.seconds = seconds;
    row.elapsed = u"stale %1"_s.arg(n); // must never be taken by the table
    row.size = size;
    row.bits = u"1%1"_s.arg(n);
    row.rate = u"4800%1"_s.arg(n);
    // Differs from the name in its capitals as well, so a path shown in place of a name, or the
    // reverse, cannot pass unnoticed.
    row.fullpath = u"C:\\m\\T%1.WAV"_s.arg(n);
    return row;
}

// Reads one column from top to bottom with the default display role. A cell without data yields an
// invalid QVariant, which turns into an empty string here, so "no start time yet" compares equal
// to QString().
QStringList column(const TrackTable& table, TrackTable::Column c)
{
    QStringList texts;
    for (int k = 0; k < table.rowCount(); ++k)
        texts.append(table.data(table.index(k, c)).toString());
    return texts;
}

// The seven columns that rows carry with them, read through the model as a view would.
QStringList rowTexts(const TrackTable& table, int k)
{
    QStringList texts;
    for (int c = 0; c < TrackTable::ColumnCount; ++c) {
        // Start times are left out because they do not follow the row contents in every edit: a
        // swap leaves them in place. The tests compare them separately through column().
        if (c != TrackTable::Elapsed)
            texts.append(table.data(table.index(k, c)).toString());
    }
    return texts;
}

// The expected counterpart of the overload above. The fields must stand in the order of
// TrackTable::Column without Elapsed, since the two lists are compared position by position.
QStringList rowTexts(const TrackRow& row)
{
    return {row.name, row.time, row.seconds, row.size, row.bits, row.rate, row.fullpath};
}

// Three tracks of 27.57, 30.01 and 12.5 seconds with their totals computed.
QList<TrackRow> threeTracks()
{
    // These are plain rows. Each test appends them and calls CalcTotals itself when it needs the
    // start times 0, 27.57 and 57.58. Every size is the default 1000, so the size total is 3000.
    return {track(0, u"27.57"_s), track(1, u"30.01"_s), track(2, u"12.5"_s)};
}

// Track id with the given bits and rate texts.
TrackRow formatTrack(int id, const QString& bits, const QString& rate)
{
    // One second per track, because the mark tests look only at the format. The bits and rate from
    // track() would make every row differ from the next.
    TrackRow row = track(id, u"1"_s);
    row.bits = bits;
    row.rate = rate;
    return row;
}

// The Bits and Rate marks of every row, as "BR" letters where marked and "-" where not.
QStringList marks(const TrackTable& table)
{
    QStringList result;
    for (int k = 0; k < table.rowCount(); ++k) {
        QString m;
        // An invalid QVariant converts to false, so a cell that offers no MarkRole data counts as
        // unmarked, just like one that answers false.
        m += table.data(table.index(k, TrackTable::Bits), TrackTable::MarkRole).toBool() ? u'B' : u'-';
        m += table.data(table.index(k, TrackTable::Rate), TrackTable::MarkRole).toBool() ? u'R' : u'-';
        result.append(m);
    }
    return result;
}

// A header whose fields agree with each other: 2 channels of 16 bits make a 4-byte block, and
// 48000 blocks make 192000 bytes a second. A dataSize of 192000 is thus one second in a file of
// 192044 bytes. Tests that need a doubtful header change one field of the result.
WavHeader soundHeader(qint32 dataSize)
{
    WavHeader h;
    h.formatTag = 1;
    h.channels = 2;
    h.sampleRate = 48000;
    h.avgBytesPerSecond = 192000;
    h.blockAlign = 4;
    h.bitsPerSample = 16;
    h.dataSize = dataSize;
    h.dataOffset = 44;
    h.fileSize = 44 + dataSize;
    return h;
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot once per row of the matching _data
// slot. Each test builds its own table, so the tests can run in any order or alone. Rows come from
// track() or formatTrack() and results are read back through the model interface, mostly with
// column() and rowTexts().
class TstTracktable : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. Text formatted through the default locale then does not
    // depend on the regional settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void calcTotals_data();
    void calcTotals();
    void totalsEmptyBeforeFirstCalcTotals();
    void calcTotalsNotifiesOnceForTheColumn();
    void appendIgnoresElapsedAndLeavesNewRowsWithout();
    void appendStopsAtMaxRows();
    void headers_data();
    void headers();
    void removeTrack_data();
    void removeTrack();
    void swapWithNext_data();
    void swapWithNext();
    void swapIsARowMoveNotAReset();
    void replaceTrack_data();
    void replaceTrack();

    void mismatchMarks_data();
    void mismatchMarks();
    void headerAdviceTravelsWithItsRow();
};

// A row's expected start is the sum of the seconds of the rows before it, so the first is 0 and
// the last track's length shows only in the total time. The total reads hours, minutes, seconds
// and hundredths.
void TstTracktable::calcTotals_data()
{
    QTest::addColumn<QStringList>("seconds");
    QTest::addColumn<QStringList>("sizes");
    QTest::addColumn<QStringList>("elapsed");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("size");

    // 27.57 + 30.01 gives the third start, 57.58, and adding 12.5 gives 70.08, or 1 minute 10
    // seconds. The hundredths are cut rather than rounded, so a sum held slightly below 70.08
    // shows 07. The start times are printed as short decimals and do not lose a hundredth this
    // way.
    QTest::newRow("27.57, 30.01, 12.5 -> starts 0, 27.57, 57.58; binary sum 70.08 shows hundredths 07")
        << QStringList{u"27.57"_s, u"30.01"_s, u"12.5"_s} << QStringList{u"1"_s, u"2"_s, u"3"_s}
        << QStringList{u"0"_s, u"27.57"_s, u"57.58"_s} << u" 3"_s << u"00:01:10:07"_s << u"6"_s;
    // These values are exact in binary, so cutting the hundredths of 30.75 loses nothing, unlike
    // in the row above.
    QTest::newRow("10.5 + 20.25 -> 00:00:30:75")
        << QStringList{u"10.5"_s, u"20.25"_s} << QStringList{u"1"_s, u"1"_s} << QStringList{u"0"_s, u"10.5"_s}
        << u" 2"_s << u"00:00:30:75"_s << u"2"_s;
    QTest::newRow("empty table -> zero time, blank and 0 count, empty size")
        << QStringList{} << QStringList{} << QStringList{} << u" 0"_s << u"00:00:00:00"_s << QString();
    QTest::newRow("sizes 5292044 + 1000 -> grouped 5,293,044")
        << QStringList{u"1"_s, u"1"_s} << QStringList{u"5292044"_s, u"1000"_s} << QStringList{u"0"_s, u"1"_s} << u" 2"_s
        << u"00:00:02:00"_s << u"5,293,044"_s;
    // In decimal the four lengths add up to 60.00. Rounding the seconds on their own would carry
    // to 60 without touching the minutes; cutting every part keeps the text a valid time.
    QTest::newRow("binary sum 59.99999999999999 reads 00:00:59:99, never :60")
        << QStringList{u"15.07"_s, u"4.04"_s, u"29.52"_s, u"11.37"_s} << QStringList{u"1"_s, u"1"_s, u"1"_s, u"1"_s}
        << QStringList{u"0"_s, u"15.07"_s, u"19.11"_s, u"48.63"_s} << u" 4"_s << u"00:00:59:99"_s << u"4"_s;
    // 359999.5 + 3600 is 363599.5 seconds: 100 hours take 360000 and the remaining 3599.5 are
    // 59:59:50. Both sizes are 0 here, which shows that a zero size total is an empty text even
    // when the table has rows.
    QTest::newRow("hours past a day keep all their digits")
        << QStringList{u"359999.5"_s, u"3600"_s} << QStringList{u"0"_s, u"0"_s} << QStringList{u"0"_s, u"359999.5"_s}
        << u" 2"_s << u"100:59:59:50"_s << QString();
}

void TstTracktable::calcTotals()
{
    QFETCH(QStringList, seconds);
    QFETCH(QStringList, sizes);
    QFETCH(QStringList, elapsed);
    QFETCH(QString, count);
    QFETCH(QString, time);
    QFETCH(QString, size);

    TrackTable table;
    // Checks the model's consistency whenever it emits a signal and reports a breach as a failure
    // of the running test, so it has to be attached before the first edit.
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<TrackRow> rows;
    // Indexes both lists with the same k, so each data row must give as many sizes as seconds.
    for (int k = 0; k < seconds.size(); ++k)
        rows.append(track(k, seconds.at(k), sizes.at(k)));
    table.appendRows(rows);
    table.CalcTotals();

    QCOMPARE(column(table, TrackTable::Elapsed), elapsed);
    QCOMPARE(table.elapsedCount(), int(elapsed.size()));
    QCOMPARE(table.totals().count, count);
    QCOMPARE(table.totals().time, time);
    QCOMPARE(table.totals().size, size);
}

void TstTracktable::totalsEmptyBeforeFirstCalcTotals()
{
    TrackTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.appendRows(threeTracks());

    // A table that was never calculated differs from an empty one that was: here all three texts
    // are empty, while CalcTotals on no rows yields " 0" and 00:00:00:00.
    QCOMPARE(table.totals(), Totals{});
    QCOMPARE(table.elapsedCount(), 0);
    // The outer parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    QCOMPARE(column(table, TrackTable::Elapsed), (QStringList{QString(), QString(), QString()}));

    // Created after the append, so the count of one belongs to CalcTotals alone.
    QSignalSpy totalsSpy(&table, &TrackTable::totalsChanged);
    table.CalcTotals();
    QCOMPARE(totalsSpy.count(), 1);
    QCOMPARE(table.totals(), (Totals{u" 3"_s, u"00:01:10:07"_s, u"3,000"_s}));
}

void TstTracktable::calcTotalsNotifiesOnceForTheColumn()
{
    // A full table must repaint its start times once, not once per row.
    TrackTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.appendRows(threeTracks());
    // Attached after the append, so that only the signals of CalcTotals are counted.
    QSignalSpy changed(&table, &TrackTable::dataChanged);

    table.CalcTotals();

    QCOMPARE(changed.count(), 1);
    // The first two arguments of dataChanged are the corners of the changed block. Both must lie
    // in the Elapsed column, from row 0 to row 2, so that views leave the other columns alone.
    const auto topLeft = changed.at(0).at(0).value<QModelIndex>();
    const auto bottomRight = changed.at(0).at(1).value<QModelIndex>();
    QCOMPARE(topLeft, table.index(0, TrackTable::Elapsed));
    QCOMPARE(bottomRight, table.index(2, TrackTable::Elapsed));
}

void TstTracktable::appendIgnoresElapsedAndLeavesNewRowsWithout()
{
    TrackTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&table, &TrackTable::rowsInserted);
    // Both rows arrive in one insertion. Arguments 1 and 2 of rowsInserted are the first and last
    // new row, here 0 and 1.
    table.appendRows({track(0, u"27.57"_s), track(1, u"30.01"_s)});
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    table.CalcTotals();

    // Appended after the calculation, so this row has no start time until the next CalcTotals.
    // elapsedCount() then stays at 2 while rowCount() is 3, and code that reads start times by row
    // must allow for this gap.
    table.appendRow(track(2, u"12.5"_s));

    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.elapsedCount(), 2);
    QCOMPARE(column(table, TrackTable::Elapsed), (QStringList{u"0"_s, u"27.57"_s, QString()}));
    // track() supplied "stale 2" here; the table drops it, as start times come from CalcTotals
    // only.
    QCOMPARE(table.row(2).elapsed, QString());
    QCOMPARE(rowTexts(table, 2), rowTexts(track(2, u"12.5"_s)));
    // Screen readers get the same text as the display.
    QCOMPARE(table.data(table.index(2, TrackTable::Name), Qt::AccessibleTextRole).toString(), u"t2.wav"_s);
    // Cells answer no edit text, so an invalid QVariant is the expected result here rather than an
    // empty string.
    QVERIFY(!table.data(table.index(2, TrackTable::Name), Qt::EditRole).isValid());
}

void TstTracktable::appendStopsAtMaxRows()
{
    TrackTable table;
    // One row short of the limit, so that the batch of two below crosses it halfway.
    QList<TrackRow> rows(TrackTable::MaxRows - 1, track(0, u"1"_s));
    table.appendRows(rows);
    QSignalSpy inserted(&table, &TrackTable::rowsInserted);

    // Only the first of the two fits. The batch is neither refused as a whole nor allowed past the
    // limit: t1.wav becomes the last row and t2.wav is dropped, with one insertion signal.
    table.appendRows({track(1, u"2"_s), track(2, u"3"_s)});

    QCOMPARE(table.rowCount(), TrackTable::MaxRows);
    QCOMPARE(table.text(TrackTable::Name, TrackTable::MaxRows - 1), u"t1.wav"_s);
    QCOMPARE(inserted.count(), 1);
    // On a full table nothing is inserted, so no signal may be sent either; announcing a row that
    // never arrives would leave views out of step with the model.
    table.appendRow(track(3, u"4"_s));
    QCOMPARE(table.rowCount(), TrackTable::MaxRows);
    QCOMPARE(inserted.count(), 1);
}

void TstTracktable::headers_data()
{
    QTest::addColumn<int>("column");
    // Held as a QVariant so that "no caption" can be expected as an invalid value, which differs
    // from a valid empty string.
    QTest::addColumn<QVariant>("caption");

    QTest::newRow("Name") << int(TrackTable::Name) << QVariant(u"ファイル名"_s);
    QTest::newRow("Time") << int(TrackTable::Time) << QVariant(u"時間"_s);
    QTest::newRow("Seconds stands third") << int(TrackTable::Seconds) << QVariant(u"秒数"_s);
    QTest::newRow("Elapsed") << int(TrackTable::Elapsed) << QVariant(u"経過累秒数"_s);
    QTest::newRow("Size") << int(TrackTable::Size) << QVariant(u"ファイルサイズ"_s);
    QTest::newRow("Bits") << int(TrackTable::Bits) << QVariant(u"Bit"_s);
    QTest::newRow("Rate") << int(TrackTable::Rate) << QVariant(u"S_周波数"_s);
    QTest::newRow("Fullpath has no caption") << int(TrackTable::Fullpath) << QVariant();
}

void TstTracktable::headers()
{
    // This local hides the column() helper for the rest of the function.
    QFETCH(int, column);
    QFETCH(QVariant, caption);

    TrackTable table;
    QCOMPARE(table.columnCount(), 8);
    QCOMPARE(table.headerData(column, Qt::Horizontal), caption);
    // For Fullpath the invalid QVariant turns into an empty string, so headerCaption() must return
    // an empty text where headerData() returns no value.
    QCOMPARE(table.headerCaption(TrackTable::Column(column)), caption.toString());
}

void TstTracktable::removeTrack_data()
{
    QTest::addColumn<int>("row");
    // Original row numbers in the order they should be left, used to look up the expected texts.
    QTest::addColumn<QList<int>>("remaining");
    QTest::addColumn<QStringList>("elapsedBefore"); // after the removal, before CalcTotals
    QTest::addColumn<QStringList>("elapsedAfter");

    // Removing row 0 takes its start 0 along and leaves 27.57 and 57.58. CalcTotals then begins at
    // 0 again, and the second start is the 30.01 seconds of the new first track.
    QTest::newRow("first row: later start times move up with their rows")
        << 0 << QList<int>{1, 2} << QStringList{u"27.57"_s, u"57.58"_s} << QStringList{u"0"_s, u"30.01"_s};
    QTest::newRow("middle row") << 1 << QList<int>{0, 2} << QStringList{u"0"_s, u"57.58"_s}
                                << QStringList{u"0"_s, u"27.57"_s};
    // A start depends only on the rows before it, so removing the last row leaves nothing to
    // correct and both lists are equal.
    QTest::newRow("last row") << 2 << QList<int>{0, 1} << QStringList{u"0"_s, u"27.57"_s}
                              << QStringList{u"0"_s, u"27.57"_s};
    QTest::newRow("row -1 (no selection) changes nothing")
        << -1 << QList<int>{0, 1, 2} << QStringList{u"0"_s, u"27.57"_s, u"57.58"_s}
        << QStringList{u"0"_s, u"27.57"_s, u"57.58"_s};
    QTest::newRow("row past the end changes nothing")
        << 3 << QList<int>{0, 1, 2} << QStringList{u"0"_s, u"27.57"_s, u"57.58"_s}
        << QStringList{u"0"_s, u"27.57"_s, u"57.58"_s};
}

void TstTracktable::removeTrack()
{
    QFETCH(int, row);
    QFETCH(QList<int>, remaining);
    QFETCH(QStringList, elapsedBefore);
    QFETCH(QStringList, elapsedAfter);

    TrackTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<TrackRow> rows = threeTracks();
    table.appendRows(rows);
    table.CalcTotals();
    QSignalSpy removed(&table, &TrackTable::rowsRemoved);

    table.removeTrack(row);

    // The expected number of signals follows from the data: two of three rows left means one
    // removal, three left means none.
    QCOMPARE(removed.count(), remaining.size() < rows.size() ? 1 : 0);
    QCOMPARE(table.rowCount(), int(remaining.size()));
    for (int k = 0; k < remaining.size(); ++k)
        QCOMPARE(rowTexts(table, k), rowTexts(rows.at(remaining.at(k))));
    // A removed row takes its start time with it, and the others keep theirs although they are
    // outdated. This differs from a swap, where the start times do not move.
    QCOMPARE(column(table, TrackTable::Elapsed), elapsedBefore);
    QCOMPARE(table.elapsedCount(), int(elapsedBefore.size()));

    table.CalcTotals();
    QCOMPARE(column(table, TrackTable::Elapsed), elapsedAfter);
}

void TstTracktable::swapWithNext_data()
{
    QTest::addColumn<QStringList>("seconds");
    QTest::addColumn<int>("row");
    // The original row number expected at each position after the swap.
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QStringList>("elapsedAfter");

    QTest::newRow("30.01 moved ahead of 27.57: second start becomes 30.01")
        << QStringList{u"27.57"_s, u"30.01"_s} << 0 << QList<int>{1, 0} << QStringList{u"0"_s, u"30.01"_s};
    // Row 2 moves ahead of row 1, so the last start becomes 27.57 + 12.5 = 40.07 instead of 57.58.
    QTest::newRow("last pair of three") << QStringList{u"27.57"_s, u"30.01"_s, u"12.5"_s} << 1 << QList<int>{0, 2, 1}
                                        << QStringList{u"0"_s, u"27.57"_s, u"40.07"_s};
    QTest::newRow("last row has no next: nothing moves")
        << QStringList{u"27.57"_s, u"30.01"_s} << 1 << QList<int>{0, 1} << QStringList{u"0"_s, u"27.57"_s};
    QTest::newRow("row -1 (no selection): nothing moves")
        << QStringList{u"27.57"_s, u"30.01"_s} << -1 << QList<int>{0, 1} << QStringList{u"0"_s, u"27.57"_s};
    // Neither row 0 nor a next row exists here, so the bounds check must hold for a row count of
    // zero too.
    QTest::newRow("empty table: nothing moves") << QStringList{} << 0 << QList<int>{} << QStringList{};
}

void TstTracktable::swapWithNext()
{
    QFETCH(QStringList, seconds);
    QFETCH(int, row);
    QFETCH(QList<int>, order);
    QFETCH(QStringList, elapsedAfter);

    TrackTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<TrackRow> rows;
    for (int k = 0; k < seconds.size(); ++k)
        rows.append(track(k, seconds.at(k)));
    table.appendRows(rows);
    table.CalcTotals();
    const QStringList elapsedBefore = column(table, TrackTable::Elapsed);

    table.swapWithNext(row);

    for (int k = 0; k < order.size(); ++k)
        QCOMPARE(rowTexts(table, k), rowTexts(rows.at(order.at(k))));
    // Start times belong to positions on the disc: they stay until CalcTotals recomputes them.
    QCOMPARE(column(table, TrackTable::Elapsed), elapsedBefore);
    table.CalcTotals();
    QCOMPARE(column(table, TrackTable::Elapsed), elapsedAfter);
}

void TstTracktable::swapIsARowMoveNotAReset()
{
    // Views keep their selection and scroll position only if a swap is announced as a move.
    TrackTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.appendRows(threeTracks());
    // The two persistent indexes stand on different rows and in different columns, so the checks
    // below show that both rows of the pair are tracked across their whole width.
    const QPersistentModelIndex first(table.index(0, TrackTable::Name));
    const QPersistentModelIndex second(table.index(1, TrackTable::Rate));
    QSignalSpy moved(&table, &TrackTable::rowsMoved);
    QSignalSpy reset(&table, &TrackTable::modelReset);
    QSignalSpy layout(&table, &TrackTable::layoutChanged);

    table.swapWithNext(0);

    // Exactly one rowsMoved and neither a reset nor a layout change, which would make views
    // rebuild far more than two rows.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(layout.count(), 0);
    // Each persistent index follows its track: the first now points to row 1 and still reads
    // t0.wav, the second to row 0 with the rate of track 1.
    QCOMPARE(first.row(), 1);
    QCOMPARE(first.data().toString(), u"t0.wav"_s);
    QCOMPARE(second.row(), 0);
    QCOMPARE(second.data().toString(), u"48001"_s);
}

void TstTracktable::replaceTrack_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("middle row: texts and header replaced, its start kept until CalcTotals") << 1 << true;
    QTest::newRow("row -1 changes nothing") << -1 << false;
    QTest::newRow("row past the end changes nothing") << 3 << false;
}

void TstTracktable::replaceTrack()
{
    QFETCH(int, row);
    QFETCH(bool, replaced);

    TrackTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<TrackRow> rows = threeTracks();
    table.appendRows(rows);
    table.CalcTotals();
    const QPersistentModelIndex selected(table.index(1, TrackTable::Name));
    const QStringList elapsedBefore = column(table, TrackTable::Elapsed);
    QSignalSpy changed(&table, &TrackTable::dataChanged);
    QSignalSpy reset(&table, &TrackTable::modelReset);
    QSignalSpy removed(&table, &TrackTable::rowsRemoved);
    QSignalSpy inserted(&table, &TrackTable::rowsInserted);

    // Its id and length match none of the three rows, so every replaced text differs from the old
    // one.
    const TrackRow replacement = track(7, u"40"_s);
    table.replaceTrack(row, Track{replacement, soundHeader(192000)});

    // Replacing must not be done by removing and inserting or by a reset, since views would then
    // lose the selection on that row.
    QCOMPARE(reset.count() + removed.count() + inserted.count(), 0);
    QCOMPARE(changed.count(), replaced ? 1 : 0);
    for (int k = 0; k < rows.size(); ++k)
        QCOMPARE(rowTexts(table, k), rowTexts(replaced && k == row ? replacement : rows.at(k)));
    // Rows added with appendRows() carry no header, so row 1 has one only after the replacement,
    // which in the data takes place at row 1 alone.
    QCOMPARE(table.header(1).has_value(), replaced);
    // A view's selection stays on the row, and the start times stay where they were until recomputed.
    QCOMPARE(selected.row(), 1);
    QCOMPARE(column(table, TrackTable::Elapsed), elapsedBefore);
    // The rest reads the first recorded signal, and there is none when nothing was replaced.
    if (!replaced)
        return;
    // The signal spans the row from its first to its last column, the hidden path included, so
    // every view on the model refreshes its cell.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), table.index(row, TrackTable::Name));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), table.index(row, TrackTable::Fullpath));
    table.CalcTotals();
    // Row 1 still starts at 27.57, as that depends on row 0 alone. Row 2 now starts at 27.57 + 40
    // = 67.57.
    QCOMPARE(column(table, TrackTable::Elapsed), (QStringList{u"0"_s, u"27.57"_s, u"67.57"_s}));
}

void TstTracktable::mismatchMarks_data()
{
    // Rows 16/48000, 24/96000, 16/44100, 16/48000; an edit; then the marks of each row.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("at");
    QTest::addColumn<QStringList>("expected");

    // Each row is compared with row 0 and not with its neighbour: the last row follows a 44100 Hz
    // track but matches row 0, so it stays unmarked.
    QTest::newRow("as appended: row 0 never marked, each differing column marked")
        << u"none"_s << -1 << QStringList{u"--"_s, u"BR"_s, u"-R"_s, u"--"_s};
    QTest::newRow("row 0 removed: the 24/96 row becomes the reference")
        << u"remove"_s << 0 << QStringList{u"--"_s, u"BR"_s, u"BR"_s};
    QTest::newRow("a later row removed: row 0 stays the reference")
        << u"remove"_s << 1 << QStringList{u"--"_s, u"-R"_s, u"--"_s};
    // The order is now 24/96, 16/48, 16/44.1, 16/48. No text has changed, yet all three later rows
    // are marked because the reference has.
    QTest::newRow("rows 0 and 1 swapped: the 24/96 row leads")
        << u"swap"_s << 0 << QStringList{u"--"_s, u"BR"_s, u"BR"_s, u"BR"_s};
    QTest::newRow("rows 1 and 2 swapped: the marks move with their rows")
        << u"swap"_s << 1 << QStringList{u"--"_s, u"-R"_s, u"BR"_s, u"--"_s};
    QTest::newRow("row 0 replaced by a 24/96 track: it is the new reference")
        << u"replace"_s << 0 << QStringList{u"--"_s, u"--"_s, u"BR"_s, u"BR"_s};
    QTest::newRow("row 2 replaced by a 24/96 track: its marks follow its new texts")
        << u"replace"_s << 2 << QStringList{u"--"_s, u"BR"_s, u"BR"_s, u"--"_s};
}

void TstTracktable::mismatchMarks()
{
    QFETCH(QString, edit);
    QFETCH(int, at);
    QFETCH(QStringList, expected);

    TrackTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.appendRows({formatTrack(0, u"16"_s, u"48000"_s), formatTrack(1, u"24"_s, u"96000"_s),
                      formatTrack(2, u"16"_s, u"44100"_s), formatTrack(3, u"16"_s, u"48000"_s)});
    table.CalcTotals();
    // A plain copy of the texts that goes through the same edit as the table below, so that
    // afterwards the two must agree row by row.
    QList<QStringList> before;
    for (int k = 0; k < table.rowCount(); ++k)
        before.append(rowTexts(table, k));

    QSignalSpy changed(&table, &TrackTable::dataChanged);
    if (edit == u"remove"_s) {
        table.removeTrack(at);
        before.removeAt(at);
    } else if (edit == u"swap"_s) {
        table.swapWithNext(at);
        before.swapItemsAt(at, at + 1);
    } else if (edit == u"replace"_s) {
        const TrackRow replacement = formatTrack(9, u"24"_s, u"96000"_s);
        // No header is given: the marks on bits and rate come from the row texts alone.
        table.replaceTrack(at, Track{replacement, std::nullopt});
        before[at] = rowTexts(replacement);
    }

    QCOMPARE(marks(table), expected);
    // The marks are advisory: every text stays what it was.
    for (int k = 0; k < table.rowCount(); ++k)
        QCOMPARE(rowTexts(table, k), before.at(k));

    // A mark and its tip tell the same: the tip names row 0's format, and a screen reader reads it too.
    for (int k = 0; k < table.rowCount(); ++k) {
        for (TrackTable::Column c : {TrackTable::Bits, TrackTable::Rate}) {
            const QModelIndex cell = table.index(k, c);
            const QString tip = cell.data(Qt::ToolTipRole).toString();
            // Checks both directions: a marked cell without a tip fails, and so does a tip on an
            // unmarked cell.
            QCOMPARE(!tip.isEmpty(), cell.data(TrackTable::MarkRole).toBool());
            QCOMPARE(cell.data(Qt::AccessibleDescriptionRole).toString(), tip);
            if (!tip.isEmpty()) {
                QCOMPARE(
                    tip,
                    u"1曲目の形式(%1Bit / %2Hz)と異なります。作成するにはすべての曲を同じ形式にしてください。"_s.arg(
                        table.text(TrackTable::Bits, 0), table.text(TrackTable::Rate, 0)));
            }
        }
    }

    // When row 0 changes, one notification covers the bits and rate of every row, so views repaint them.
    if (at == 0) {
        bool covered = false;
        // An edit may send other dataChanged signals too, such as the one for a replaced row, so
        // the block is looked for among all of them. Its last row is taken from the count after
        // the edit: with row 0 of four removed, it must reach row 2.
        for (const QList<QVariant>& args : changed) {
            const auto topLeft = args.at(0).value<QModelIndex>();
            const auto bottomRight = args.at(1).value<QModelIndex>();
            covered = covered || (topLeft == table.index(0, TrackTable::Bits) &&
                                  bottomRight == table.index(table.rowCount() - 1, TrackTable::Rate));
        }
        QVERIFY(covered);
    }
}

void TstTracktable::headerAdviceTravelsWithItsRow()
{
    TrackTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    WavHeader cut = soundHeader(192000);
    // The file shrinks to 190124 bytes while the header still claims 192000 bytes of data from
    // offset 44, which would end at 192044.
    cut.fileSize -= 1920; // the file ends before its data does
    // The third row comes without a header (as from a caller that has none): it carries no advice.
    table.appendTracks({{track(0, u"1"_s), soundHeader(192000)}, {track(1, u"1"_s), cut}, {track(2, u"1"_s), {}}});

    // Both lambdas look the cell up again on each call, so after a swap or removal they read
    // whichever track is then at row k.
    const auto nameTip = [&](int k) { return table.index(k, TrackTable::Name).data(Qt::ToolTipRole); };
    const auto nameMark = [&](int k) { return table.index(k, TrackTable::Name).data(TrackTable::MarkRole).toBool(); };
    // 192000 bytes a second times 8 bits is 1,536 kbps. A sound header yields this summary line
    // alone and no mark.
    QCOMPARE(nameTip(0).toString(), u"2ch / 1,536 kbps"_s);
    QVERIFY(!nameMark(0));
    // The doubt follows on a second line and quotes the data size claimed by the header, not the
    // one that is there.
    QVERIFY(nameTip(1).toString().startsWith(u"2ch / 1,536 kbps\ndataのサイズ(192,000バイト)"_s));
    QVERIFY(nameMark(1));
    QCOMPARE(table.index(1, TrackTable::Name).data(Qt::AccessibleDescriptionRole), nameTip(1));
    // Without a header there is no tip at all, an invalid value rather than an empty text.
    QVERIFY(!nameTip(2).isValid());
    QVERIFY(!nameMark(2));
    // Only the name, bits and rate columns advise.
    QVERIFY(!table.index(1, TrackTable::Size).data(Qt::ToolTipRole).isValid());

    // Kept as text before the swap, because afterwards row 1 holds the other track.
    const QString cutTip = nameTip(1).toString();
    table.swapWithNext(0);
    QCOMPARE(nameTip(0).toString(), cutTip);
    QVERIFY(nameMark(0));
    QCOMPARE(table.header(0)->fileSize, cut.fileSize);

    // Removes the cut track, which the swap brought to row 0. The track with the sound header
    // moves up to row 0 and the one without a header to row 1.
    table.removeTrack(0);
    QCOMPARE(nameTip(0).toString(), u"2ch / 1,536 kbps"_s);
    QVERIFY(!nameMark(0));
    QVERIFY(!table.header(1));
    // Row 2 no longer exists; asking for its header gives an empty result, as it does for a row
    // without one.
    QVERIFY(!table.header(2));
}

// A model needs no window, so the tests run on a QCoreApplication without a display. The .moc file
// has to be included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstTracktable)
#include "tst_tracktable.moc"
