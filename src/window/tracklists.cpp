#include "tracklists.h"

#include "markdelegate.h"
#include "table/columnproxy.h"
#include "twiplayout.h"
#include "windowcontrols.h"

#include <QListView>
#include <QScrollBar>
#include <QStyle>

namespace {

int selectedRowOf(const QListView* view)
{
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int topRow(const QListView* view)
{
    // With ScrollPerItem the scroll bar counts rows, so its value is the top row.
    return view->verticalScrollBar()->value();
}

void selectRow(QListView* view, int row)
{
    QItemSelectionModel* selection = view->selectionModel();
    if (row < 0) {
        selection->clear();
        return;
    }
    selection->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void setTopRow(QListView* view, int row)
{
    // A view that has not laid out its new rows yet would clamp the value to its old range.
    if (view->verticalScrollBar()->maximum() < row)
        view->doItemsLayout();
    view->verticalScrollBar()->setValue(row);
}

} // namespace

TrackLists::TrackLists(TrackTable* table, const QHash<QString, QWidget*>& containers, const TwipLayout& layout,
                       QObject* parent)
    : QObject(parent), m_table(table)
{
    for (const WindowControl& control : windowControls()) {
        if (control.kind == WindowControl::Kind::List)
            addList(containers.value(control.container), control, layout.rect(control.twips));
    }

    QListView* list1 = m_lists[TrackTable::Name];
    // Keys move the selection without a click, and a click on the row already selected changes
    // nothing in the selection model: both reach SyncSelection.
    connect(list1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TrackLists::SyncSelection);
    connect(list1, &QListView::clicked, this, &TrackLists::SyncSelection);
    connect(list1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TrackLists::SyncScroll);

    // Marks beside the texts: a doubtful header on the name, a format unlike the first row's on
    // bits and rate (whose texts also turn red, as Create will refuse the set).
    const QIcon warning = list1->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    list1->setItemDelegate(new MarkDelegate(warning, QColor(), this));
    auto* formatMarks = new MarkDelegate(warning, MarkColor, this);
    m_lists[TrackTable::Bits]->setItemDelegate(formatMarks);
    m_lists[TrackTable::Rate]->setItemDelegate(formatMarks);
}

void TrackLists::addList(QWidget* container, const WindowControl& control, const QRect& geometry)
{
    auto* list = new QListView(container);
    list->setObjectName(control.name);
    list->setAccessibleName(control.caption);
    // Its own one-column model (and so its own selection model) over the one table.
    list->setModel(new ColumnProxy(m_table, control.column, list));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    list->setGeometry(geometry);
    m_lists[control.column] = list;
}

int TrackLists::selectedRow() const
{
    return selectedRowOf(m_lists[TrackTable::Name]);
}

void TrackLists::SyncSelection()
{
    if (m_editing)
        return;
    m_editing = true;
    const int row = selectedRow();
    for (QListView* list : m_lists)
        selectRow(list, row);
    m_editing = false;
}

void TrackLists::SyncScroll(int topRow)
{
    for (QListView* list : m_lists) {
        if (list != m_lists[TrackTable::Name])
            setTopRow(list, topRow);
    }
}

void TrackLists::elapsedFollowsList1()
{
    QListView* elapsed = m_lists[TrackTable::Elapsed];
    selectRow(elapsed, selectedRow());
    setTopRow(elapsed, topRow(m_lists[TrackTable::Name]));
}

bool TrackLists::DeleteRow()
{
    const int row = selectedRow();
    if (row < 0)
        return false;
    m_editing = true;
    // A view whose selected row goes away would select a neighbour; like every column that showed
    // the deleted row, it is left without a selection instead.
    QList<QListView*> selectingDeleted;
    for (QListView* list : m_lists) {
        if (selectedRowOf(list) == row)
            selectingDeleted.append(list);
    }
    m_table->removeTrack(row);
    for (QListView* list : selectingDeleted)
        selectRow(list, -1);
    m_table->CalcTotals();
    elapsedFollowsList1();
    m_editing = false;
    return true;
}

void TrackLists::MoveRowUp()
{
    const int row = selectedRow();
    if (row > 0)
        moveRow(row, row - 1);
    else
        moveRow(-1, -1);
}

void TrackLists::MoveRowDown()
{
    const int row = selectedRow();
    if (row != -1 && row < m_table->rowCount() - 1)
        moveRow(row, row + 1);
    else
        moveRow(-1, -1);
}

// Swaps rows from and to (neighbours) and selects the moved row in every column; with from = -1
// nothing moves. Either way the start times are rebuilt. The format check is not run: it does not
// depend on the order, and a written project must not be offered again by a mere reordering.
void TrackLists::moveRow(int from, int to)
{
    m_editing = true;
    if (from >= 0) {
        m_table->swapWithNext(qMin(from, to));
        for (int column = 0; column < TrackTable::ColumnCount; ++column) {
            if (column != TrackTable::Elapsed)
                selectRow(m_lists[column], to);
        }
    }
    m_table->CalcTotals();
    elapsedFollowsList1();
    m_editing = false;
}
