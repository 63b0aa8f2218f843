// One column of the track table as a one-column list: its texts and roles, and the table's inserts,
// removals, moves and changes passed on so selections follow their rows.
#include "table/columnproxy.h"
#include "table/tracktable.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

TrackRow track(const QString& name, const QString& seconds, const QString& bits = u"16"_s)
{
    return TrackRow{name, u"00:00:01:00"_s, seconds, QString(), u"1044"_s, bits, u"48000"_s, u"/m/"_s + name};
}

QStringList texts(const QAbstractItemModel& model)
{
    QStringList all;
    for (int row = 0; row < model.rowCount(); ++row)
        all.append(model.index(row, 0).data().toString());
    return all;
}

} // namespace

class TstColumnproxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void oneColumnOfItsOwn();
    void rowChangesPassOn();
    void changesReachOnlyTheirColumns();
};

void TstColumnproxy::oneColumnOfItsOwn()
{
    TrackTable table;
    ColumnProxy seconds(&table, TrackTable::Seconds);
    QAbstractItemModelTester tester(&seconds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.appendRows({track(u"a.wav"_s, u"1.5"_s), track(u"b.wav"_s, u"2.25"_s, u"24"_s)});

    QCOMPARE(seconds.columnCount(), 1);
    QCOMPARE(seconds.rowCount(), 2);
    QCOMPARE(texts(seconds), (QStringList{u"1.5"_s, u"2.25"_s}));
    QVERIFY(!seconds.index(0, 1).isValid());
    QCOMPARE(seconds.headerData(0, Qt::Horizontal).toString(), u"秒数"_s);
    QCOMPARE(seconds.mapToSource(seconds.index(1, 0)), table.index(1, TrackTable::Seconds));
    QCOMPARE(seconds.mapFromSource(table.index(1, TrackTable::Seconds)), seconds.index(1, 0));
    QVERIFY(!seconds.mapFromSource(table.index(1, TrackTable::Name)).isValid());

    // Every role reaches the table's cell: the bits column's mark and tip come through its own list.
    ColumnProxy bits(&table, TrackTable::Bits);
    QCOMPARE(bits.index(1, 0).data(TrackTable::MarkRole).toBool(), true);
    QCOMPARE(bits.index(1, 0).data(Qt::ToolTipRole), table.index(1, TrackTable::Bits).data(Qt::ToolTipRole));
    QCOMPARE(bits.index(0, 0).data(Qt::AccessibleTextRole).toString(), u"16"_s);
}

void TstColumnproxy::rowChangesPassOn()
{
    TrackTable table;
    ColumnProxy names(&table, TrackTable::Name);
    QAbstractItemModelTester tester(&names, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QItemSelectionModel selection(&names);
    QSignalSpy resets(&names, &QAbstractItemModel::modelReset);
    table.appendRows({track(u"a.wav"_s, u"1"_s), track(u"b.wav"_s, u"2"_s), track(u"c.wav"_s, u"3"_s)});

    // A selection made in this column follows its row through a move, as a view's does.
    selection.select(names.index(1, 0), QItemSelectionModel::ClearAndSelect);
    table.swapWithNext(1);
    QCOMPARE(texts(names), (QStringList{u"a.wav"_s, u"c.wav"_s, u"b.wav"_s}));
    QCOMPARE(selection.selectedRows(), QModelIndexList{names.index(2, 0)});

    table.removeTrack(0);
    QCOMPARE(texts(names), (QStringList{u"c.wav"_s, u"b.wav"_s}));
    QCOMPARE(selection.selectedRows(), QModelIndexList{names.index(1, 0)});
    table.removeTrack(1);
    QVERIFY(selection.selectedRows().isEmpty());
    // Never a reset: that would throw away every view's selection and scroll position.
    QCOMPARE(resets.count(), 0);
}

void TstColumnproxy::changesReachOnlyTheirColumns()
{
    TrackTable table;
    ColumnProxy elapsed(&table, TrackTable::Elapsed);
    ColumnProxy name(&table, TrackTable::Name);
    ColumnProxy rate(&table, TrackTable::Rate);
    table.appendRows({track(u"a.wav"_s, u"1"_s), track(u"b.wav"_s, u"2"_s)});
    QSignalSpy elapsedChanges(&elapsed, &QAbstractItemModel::dataChanged);
    QSignalSpy nameChanges(&name, &QAbstractItemModel::dataChanged);
    QSignalSpy rateChanges(&rate, &QAbstractItemModel::dataChanged);

    table.CalcTotals();
    QCOMPARE(texts(elapsed), (QStringList{u"0"_s, u"1"_s}));
    QCOMPARE(elapsedChanges.count(), 1);
    QCOMPARE(elapsedChanges.first().at(0).toModelIndex(), elapsed.index(0, 0));
    QCOMPARE(elapsedChanges.first().at(1).toModelIndex(), elapsed.index(1, 0));
    QCOMPARE(nameChanges.count(), 0);

    // A change over bits to rate (the first row's format marks) reaches the rate list too.
    table.removeTrack(0);
    QCOMPARE(rateChanges.count(), 1);
    QCOMPARE(nameChanges.count(), 0);
}

QTEST_GUILESS_MAIN(TstColumnproxy)
#include "tst_columnproxy.moc"
