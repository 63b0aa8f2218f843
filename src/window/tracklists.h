// The eight lists of the track table, one column each, kept in step by the name list List1.
#pragma once

#include "table/tracktable.h"

#include <QHash>
#include <QObject>
#include <QString>

class QListView;
class QWidget;
class TwipLayout;
struct WindowControl;

// Every list shows one column of the one TrackTable through a one-column model of its own, and keeps
// its own selection and top row. List1 drives: its selected row and top row are given to the others,
// never taken from them. The row buttons act on List1's selected row.
class TrackLists : public QObject
{
    Q_OBJECT

public:
    // Makes the lists of the window's control table, each in its container (found by name in
    // containers) at its layout place: List1..List7 in the table's frame, the full-path list List8
    // in the client area, where the window shows it nowhere.
    TrackLists(TrackTable* table, const QHash<QString, QWidget*>& containers, const TwipLayout& layout,
               QObject* parent = nullptr);

    QListView* list(TrackTable::Column column) const { return m_lists[column]; }
    int selectedRow() const;

    // Removes List1's selected row and rebuilds the totals; true when there was a row to remove.
    bool DeleteRow();
    // Swap List1's selected row with its neighbour and rebuild the totals, also when nothing moves.
    void MoveRowUp();
    void MoveRowDown();

private:
    void addList(QWidget* container, const WindowControl& control, const QRect& geometry);
    void SyncSelection();
    void SyncScroll(int topRow);
    void moveRow(int from, int to);
    void elapsedFollowsList1();

    TrackTable* m_table;
    bool m_editing = false; // our own selection changes must not run SyncSelection again
    // Indexed by TrackTable::Column: m_lists[Name] is List1, m_lists[Fullpath] is the hidden List8.
    QListView* m_lists[TrackTable::ColumnCount] = {};
};
