// One column of a table model seen as a one-column list, so a list view offers that column alone.
#pragma once

#include <QAbstractProxyModel>

// Rows stay the source's rows, one to one: selections and scroll positions taken from one column
// mean the same rows in every other. Inserts, removals and moves are passed on as such (never as a
// reset), so each view keeps its own selection and scroll position through them. Item views and
// their accessibility read the model's column count, whatever the view shows; with this model a
// screen reader is offered the one column the list shows, and a selected row is a whole row.
class ColumnProxy : public QAbstractProxyModel
{
    Q_OBJECT

public:
    ColumnProxy(QAbstractItemModel* source, int sourceColumn, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    void forwardDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    int m_sourceColumn;
};
