/*
 * Presents one column of a flat table model as a model of its own, with the same rows and a single
 * column 0. mapToSource() and mapFromSource() keep the row and exchange column 0 for
 * m_sourceColumn. Changes travel the other way: the constructor ties the source's signals to the
 * matching begin and end calls here, and forwardDataChanged() passes on only the changes that
 * touch the column.
 */
#include "columnproxy.h"

ColumnProxy::ColumnProxy(QAbstractItemModel* source, int sourceColumn, QObject* parent)
    : QAbstractProxyModel(parent), m_sourceColumn(sourceColumn)
{
    // The source is flat (a table without children), so only top-level rows are passed on.
    setSourceModel(source);
    // The about-to signal must open the change before the source alters its rows and its partner
    // must close it afterwards, since rowCount() reads the source live.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                // The row numbers hold unchanged: when TrackTable::swapWithNext(2) moves row 3
                // before row 2, first and last are 3 and destination is 2 here too.
                beginMoveRows({}, first, last, {}, destination);
            });
    connect(source, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { emit layoutAboutToBeChanged(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
    connect(source, &QAbstractItemModel::dataChanged, this, &ColumnProxy::forwardDataChanged);
}

QModelIndex ColumnProxy::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex() refuses rows beyond rowCount(), columns other than 0 and any valid parent, which
    // has no rows.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex ColumnProxy::parent(const QModelIndex&) const
{
    return {};
}

int ColumnProxy::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : sourceModel()->rowCount();
}

int ColumnProxy::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool ColumnProxy::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

QModelIndex ColumnProxy::sibling(int row, int column, const QModelIndex&) const
{
    return index(row, column);
}

QVariant ColumnProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return section == 0 ? sourceModel()->headerData(m_sourceColumn, orientation, role) : QVariant();
    // Vertical sections are rows, so the number needs no translation.
    return sourceModel()->headerData(section, orientation, role);
}

QModelIndex ColumnProxy::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    return sourceModel()->index(proxyIndex.row(), m_sourceColumn);
}

QModelIndex ColumnProxy::mapFromSource(const QModelIndex& sourceIndex) const
{
    // Cells of other columns have no counterpart here and give an invalid index.
    if (!sourceIndex.isValid() || sourceIndex.column() != m_sourceColumn || sourceIndex.parent().isValid())
        return {};
    return createIndex(sourceIndex.row(), 0);
}

// With m_sourceColumn 5, a change over columns 0 to 7 is passed on as column 0 of the same rows,
// while one of column 3 alone is dropped.
void ColumnProxy::forwardDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles)
{
    // A change over several columns reaches every column it spans, and no other.
    if (topLeft.parent().isValid() || m_sourceColumn < topLeft.column() || m_sourceColumn > bottomRight.column())
        return;
    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), 0), roles);
}
