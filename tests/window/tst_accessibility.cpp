// The lists as a screen reader reads them: each a table of its own column alone, whose selected row
// is reported as a selected row after clicks, moves and deletions.
#include "windowfixture.h"

#include <QAccessible>
#include <QListView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Reads column 0, the only one a list offers. A missing cell becomes a visible placeholder, so the
// comparison fails with a readable text instead of a crash on a null pointer.
QStringList rowTexts(QAccessibleTableInterface* table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface* cell = table->cellAt(row, 0);
        texts.append(cell ? cell->text(QAccessible::Name) : u"<no cell>"_s);
    }
    return texts;
}

} // namespace

// Each test drops the same three files and then asks Qt's accessibility interfaces, not the model,
// so it covers what assistive software receives from the real list widgets.
class TstAccessibility : public WindowFixture
{
    Q_OBJECT

private slots:
    void eachListOffersItsOwnColumn_data();
    void eachListOffersItsOwnColumn();
    void selectedRowFollowsList1_data();
    void selectedRowFollowsList1();
    void fullPathListStaysOutOfReading();

private:
    void dropThree();
};

void TstAccessibility::dropThree()
{
    // The numbers are hundredths of a second: 150 gives 1.5 seconds and, at 1920 bytes per
    // hundredth plus 44 bytes of header, a size of 288044.
    drop({wav16(u"a.wav"_s, 150), wav16(u"b.wav"_s, 225), wav16(u"c.wav"_s, 75)});
}

void TstAccessibility::eachListOffersItsOwnColumn_data()
{
    QTest::addColumn<TrackTable::Column>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("texts");

    const auto row = [](TrackTable::Column column, const QString& name, const QStringList& texts) {
        QTest::newRow(qPrintable(name)) << column << name << texts;
    };
    row(TrackTable::Name, u"ファイル名"_s, {u"a.wav"_s, u"b.wav"_s, u"c.wav"_s});
    row(TrackTable::Time, u"時間"_s, {u"00:00:01:50"_s, u"00:00:02:25"_s, u"00:00:00:75"_s});
    row(TrackTable::Seconds, u"秒数"_s, {u"1.5"_s, u"2.25"_s, u"0.75"_s});
    // Dropping files also computes the start times: 0, then 1.5, then 1.5 + 2.25 = 3.75.
    row(TrackTable::Elapsed, u"経過累秒数"_s, {u"0"_s, u"1.5"_s, u"3.75"_s});
    row(TrackTable::Size, u"ファイルサイズ"_s, {u"288044"_s, u"432044"_s, u"144044"_s});
    row(TrackTable::Bits, u"Bit"_s, {u"16"_s, u"16"_s, u"16"_s});
    row(TrackTable::Rate, u"S_周波数"_s, {u"48000"_s, u"48000"_s, u"48000"_s});
}

void TstAccessibility::eachListOffersItsOwnColumn()
{
    QFETCH(TrackTable::Column, column);
    QFETCH(QString, name);
    QFETCH(QStringList, texts);
    dropThree();

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list(column));
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QAccessibleTableInterface* table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(rowTexts(table), texts);
    // The model has eight columns, but a list must not expose its neighbours: column 1 is already
    // out of range and gives no cell.
    QVERIFY(!table->cellAt(0, 1));
    // Nothing is selected before the user chooses a row.
    QCOMPARE(table->selectedRows(), QList<int>());
    QCOMPARE(table->selectedCellCount(), 0);
}

void TstAccessibility::selectedRowFollowsList1_data()
{
    QTest::addColumn<QString>("button"); // pressed after a click on the second row; empty: none
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("selected"); // the row every list then reports, -1 for none

    QTest::newRow("click on the second row") << QString() << QStringList{u"a.wav"_s, u"b.wav"_s, u"c.wav"_s} << 1;
    // The selection follows the moved track and not the position: b.wav goes from row 1 to row 2
    // and stays selected.
    QTest::newRow("then down") << u"itemdown"_s << QStringList{u"a.wav"_s, u"c.wav"_s, u"b.wav"_s} << 2;
    QTest::newRow("then up") << u"itemup"_s << QStringList{u"b.wav"_s, u"a.wav"_s, u"c.wav"_s} << 0;
    // Deleting leaves nothing selected, although another track moves up into row 1.
    QTest::newRow("then delete") << u"itemdel"_s << QStringList{u"a.wav"_s, u"c.wav"_s} << -1;
}

void TstAccessibility::selectedRowFollowsList1()
{
    QFETCH(QString, button);
    QFETCH(QStringList, names);
    QFETCH(int, selected);
    dropThree();

    clickRow(TrackTable::Name, 1);
    if (!button.isEmpty())
        press(button.toLatin1().constData());

    const QList<int> rows = selected < 0 ? QList<int>() : QList<int>{selected};
    QCOMPARE(rowTexts(accessibleTable(TrackTable::Name)), names);
    // Relies on Name to Rate being consecutive values. Each of these lists must report the
    // selection, though the click went to the name list alone.
    for (int c = TrackTable::Name; c <= TrackTable::Rate; ++c) {
        const auto column = TrackTable::Column(c);
        QAccessibleTableInterface* table = accessibleTable(column);
        QVERIFY(table);
        QCOMPARE(table->selectedRows(), rows);
        QCOMPARE(table->selectedRowCount(), int(rows.size()));
        QCOMPARE(table->selectedCellCount(), int(rows.size()));
        // Row 1 is the one clicked, so after a move or deletion this catches a list that still
        // reports the old position.
        QCOMPARE(table->isRowSelected(1), selected == 1);
        if (selected >= 0) {
            QVERIFY(table->cellAt(selected, 0)->state().selected);
            // The cell reported as selected must also hold the text of the moved track. The
            // fixture's column() needs this-> because the loop's local has the same name.
            QCOMPARE(table->selectedCells().first()->text(QAccessible::Name),
                     column == TrackTable::Name ? names.at(selected) : this->column(column).at(selected));
        }
    }
}

void TstAccessibility::fullPathListStaysOutOfReading()
{
    dropThree();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list(TrackTable::Fullpath));
    QVERIFY(iface);
    // The list exists and answers queries, but its state tells screen readers to pass over it and
    // it takes no keyboard focus.
    QVERIFY(iface->state().invisible);
    QVERIFY(!iface->state().focusable);
    // Still one column of its own: the paths, should anything read it.
    QCOMPARE(iface->tableInterface()->columnCount(), 1);
}

// Real widgets need a full QApplication, which this macro creates before running the tests.
QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
