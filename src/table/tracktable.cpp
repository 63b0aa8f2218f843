#include "tracktable.h"

#include "intake/advisory.h"
#include "intake/numbertexts.h"
#include "table/texts.h"

#include <algorithm>
#include <utility>

TrackTable::TrackTable(QObject* parent) : QAbstractTableModel(parent) {}

int TrackTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_tracks.size());
}

int TrackTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrackTable::data(const QModelIndex& index, int role) const
{
    // Views ask with invalid indexes too (the model tester does on purpose); that is no fault here.
    if (!index.isValid() || index.model() != this || index.column() >= ColumnCount)
        return {};
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(column, index.row());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        // An empty text would still show an empty tip; no value shows none.
        const QString advice = advisory(column, index.row());
        return advice.isEmpty() ? QVariant() : QVariant(advice);
    }
    case MarkRole:
        return marked(column, index.row());
    default:
        return {};
    }
}

QVariant TrackTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (section < 0 || section >= ColumnCount || section == Fullpath)
        return {};
    return headerCaption(Column(section));
}

QString TrackTable::headerCaption(Column column)
{
    switch (column) {
    case Name:
        return TableTexts::HeaderName;
    case Time:
        return TableTexts::HeaderTime;
    case Seconds:
        return TableTexts::HeaderSeconds;
    case Elapsed:
        return TableTexts::HeaderElapsed;
    case Size:
        return TableTexts::HeaderSize;
    case Bits:
        return TableTexts::HeaderBits;
    case Rate:
        return TableTexts::HeaderRate;
    case Fullpath:
    case ColumnCount:
        break;
    }
    return {};
}

QString TrackTable::text(Column column, int row) const
{
    if (row < 0 || row >= m_tracks.size())
        return {};
    const TrackRow& r = m_tracks.at(row).texts;
    switch (column) {
    case Name:
        return r.name;
    case Time:
        return r.time;
    case Seconds:
        return r.seconds;
    case Elapsed:
        return row < m_elapsedCount ? r.elapsed : QString();
    case Size:
        return r.size;
    case Bits:
        return r.bits;
    case Rate:
        return r.rate;
    case Fullpath:
        return r.fullpath;
    case ColumnCount:
        break;
    }
    return {};
}

TrackRow TrackTable::row(int row) const
{
    if (row < 0 || row >= m_tracks.size())
        return {};
    TrackRow r = m_tracks.at(row).texts;
    r.elapsed = text(Elapsed, row);
    return r;
}

int TrackTable::elapsedCount() const
{
    return m_elapsedCount;
}

std::optional<WavHeader> TrackTable::header(int row) const
{
    if (row < 0 || row >= m_tracks.size())
        return std::nullopt;
    return m_tracks.at(row).header;
}

QString TrackTable::advisory(Column column, int row) const
{
    if (row < 0 || row >= m_tracks.size())
        return {};
    switch (column) {
    case Name: {
        const std::optional<WavHeader>& h = m_tracks.at(row).header;
        return h ? headerAdvice(*h) : QString();
    }
    case Bits:
    case Rate: {
        if (!marked(column, row))
            return {};
        const TrackRow& first = m_tracks.first().texts;
        return TableTexts::DiffersFromFirst.arg(first.bits, first.rate);
    }
    default:
        return {};
    }
}

bool TrackTable::marked(Column column, int row) const
{
    if (row < 0 || row >= m_tracks.size())
        return false;
    switch (column) {
    case Name: {
        const std::optional<WavHeader>& h = m_tracks.at(row).header;
        return h && checkHeader(*h) != HeaderFlags();
    }
    // Row 0 is what the others are compared with, so it is never marked here.
    case Bits:
        return m_tracks.at(row).texts.bits != m_tracks.first().texts.bits;
    case Rate:
        return m_tracks.at(row).texts.rate != m_tracks.first().texts.rate;
    default:
        return false;
    }
}

void TrackTable::firstRowChanged()
{
    if (!m_tracks.isEmpty()) {
        emit dataChanged(index(0, Bits), index(int(m_tracks.size()) - 1, Rate),
                         {Qt::ToolTipRole, Qt::AccessibleDescriptionRole, MarkRole});
    }
}

void TrackTable::appendTracks(const QList<Track>& tracks)
{
    // Callers stop a drop at MaxRows and tell the user; anything still beyond it is dropped here so
    // row positions never leave the 16-bit range.
    const qsizetype room = std::max<qsizetype>(0, MaxRows - m_tracks.size());
    const qsizetype count = std::min(tracks.size(), room);
    if (count == 0)
        return;
    const int first = int(m_tracks.size());
    beginInsertRows({}, first, first + int(count) - 1);
    m_tracks.reserve(m_tracks.size() + count);
    for (qsizetype i = 0; i < count; ++i) {
        m_tracks.append(tracks.at(i));
        // A new row has no start time until the next CalcTotals.
        m_tracks.last().texts.elapsed.clear();
    }
    // Rows already there keep their marks: row 0 stays what it was.
    endInsertRows();
}

void TrackTable::appendRows(const QList<TrackRow>& rows)
{
    QList<Track> tracks;
    tracks.reserve(rows.size());
    for (const TrackRow& row : rows)
        tracks.append(Track{row, std::nullopt});
    appendTracks(tracks);
}

void TrackTable::appendRow(const TrackRow& row)
{
    appendTracks({Track{row, std::nullopt}});
}

void TrackTable::replaceTrack(int row, const Track& track)
{
    if (row < 0 || row >= m_tracks.size())
        return;
    QString elapsed = std::move(m_tracks[row].texts.elapsed);
    m_tracks[row] = track;
    m_tracks[row].texts.elapsed = std::move(elapsed);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    if (row == 0)
        firstRowChanged();
}

void TrackTable::removeTrack(int row)
{
    if (row < 0 || row >= m_tracks.size())
        return;
    beginRemoveRows({}, row, row);
    m_tracks.removeAt(row);
    // The elapsed column loses its text at this row too, so the texts after it move up with their rows.
    if (row < m_elapsedCount)
        --m_elapsedCount;
    endRemoveRows();
    if (row == 0)
        firstRowChanged();
}

void TrackTable::swapWithNext(int row)
{
    if (row < 0 || row + 1 >= m_tracks.size())
        return;
    beginMoveRows({}, row + 1, row + 1, {}, row);
    m_tracks.swapItemsAt(row, row + 1);
    // elapsed is not part of the swap: it holds start positions on the disc, which stay where they are
    // until CalcTotals recomputes them for the new order.
    std::swap(m_tracks[row].texts.elapsed, m_tracks[row + 1].texts.elapsed);
    endMoveRows();
    if (row < m_elapsedCount)
        emit dataChanged(index(row, Elapsed), index(std::min(row + 1, m_elapsedCount - 1), Elapsed));
    if (row == 0)
        firstRowChanged();
}

void TrackTable::CalcTotals()
{
    // Both sums are binary doubles of the parsed texts, not exact decimals: the start times and the
    // total time depend on that in their last digit (27.57 + 30.01 + 12.5 gives hundredths 7, not 8).
    double running = 0.0;
    double sizesum = 0.0;
    const int n = int(m_tracks.size());
    for (int k = 0; k < n; ++k) {
        TrackRow& r = m_tracks[k].texts;
        r.elapsed = decimalText(Marume(running, 2, 9));
        running += parseTableText(r.seconds);
        sizesum += parseTableText(r.size);
    }
    m_elapsedCount = n;
    m_totals.count = countText(n);
    m_totals.time = TimeText(totalTimeFields(running));
    m_totals.size = sizeTotalText(sizesum);

    // One notification for the whole column, so a full table repaints once, not once per row.
    if (n > 0)
        emit dataChanged(index(0, Elapsed), index(n - 1, Elapsed), {Qt::DisplayRole, Qt::AccessibleTextRole});
    emit totalsChanged();
}
