// The one store of track data: the ordered rows of texts that the eight list columns show.
#pragma once

#include "intake/track.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <optional>

// The three totals texts above the table. Empty from start-up until the first CalcTotals.
struct Totals
{
    QString count; // count text of the number of rows (" 3")
    QString time;  // hh:mm:ss:ff of the binary sum of the seconds texts
    QString size;  // size-total text of the binary sum of the size texts ("5,293,044")
    friend bool operator==(const Totals&, const Totals&) = default;
};

// Every value is held as the text that is displayed; later computations parse the texts back.
// The elapsed column is rebuilt from nothing by CalcTotals and may be shorter than the others in
// between (it then shows empty texts for the rows it lacks).
class TrackTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    // In the order the window shows the columns from left to right; Fullpath is never shown.
    enum Column
    {
        Name,
        Time,
        Seconds,
        Elapsed,
        Size,
        Bits,
        Rate,
        Fullpath,
        ColumnCount
    };
    Q_ENUM(Column)

    // Advisory marks, for the window to draw: true where a cell carries a warning. The table itself
    // stays free of colours and icons.
    enum Role
    {
        MarkRole = Qt::UserRole + 1,
    };

    // Row positions stay within 16-bit signed integers: at most 32767 rows.
    static constexpr int MaxRows = 32767;

    explicit TrackTable(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole and AccessibleTextRole give the column text. ToolTipRole and, for screen readers,
    // AccessibleDescriptionRole give the advisory text of a name, bits or rate cell; MarkRole says
    // whether that cell is marked. None of them changes a text, a check or an output.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The column header captions ("ファイル名", "時間", ...); Fullpath has none.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString headerCaption(Column column);

    // The text of a column at a row; empty for an elapsed row not yet computed.
    QString text(Column column, int row) const;
    TrackRow row(int row) const;
    int elapsedCount() const;
    std::optional<WavHeader> header(int row) const;

    // The advisory text of a cell, empty where there is nothing to say: for Name the channels and bit
    // rate and any doubt about the header; for Bits and Rate, where they differ from row 0's, which
    // format row 0 has.
    QString advisory(Column column, int row) const;
    bool marked(Column column, int row) const;

    // Appends tracks at the end in one insertion (elapsed is not taken from them). Tracks that would
    // take the table past MaxRows are left out: callers stop a drop at the limit and tell the user.
    // A track's header travels with its row and feeds the advisory texts only.
    void appendTracks(const QList<Track>& tracks);
    // Rows without a header, which carry no header advice.
    void appendRows(const QList<TrackRow>& rows);
    void appendRow(const TrackRow& row);
    // Puts track in the place of the row, in every column but elapsed, which keeps its start time
    // until the next CalcTotals; announced as a change of that row, so views keep their selections and
    // top rows. A row outside the table changes nothing.
    void replaceTrack(int row, const Track& track);
    // Removes a row from all eight columns; a row outside the table changes nothing.
    void removeTrack(int row);
    // Swaps row and row + 1 in the seven columns other than elapsed, announced as one row move so
    // views keep their selections; without a next row nothing changes.
    void swapWithNext(int row);

    // Rebuilds elapsed (the rounded running binary sum of the seconds texts before each row) and
    // the three totals in one pass.
    void CalcTotals();
    const Totals& totals() const { return m_totals; }

signals:
    void totalsChanged();

private:
    // Views hold no advisory state: a change of row 0 changes the bits and rate marks of every row.
    void firstRowChanged();

    QList<Track> m_tracks;
    int m_elapsedCount = 0; // rows whose elapsed text is current; the rest read as empty
    Totals m_totals;
};
