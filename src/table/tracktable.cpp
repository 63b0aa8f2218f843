// The one store of track data: the ordered rows of texts that the eight list columns show.
#include "tracktable.h"

#include "intake/advisory.h"
#include "intake/numbertexts.h"
#include "texts.h"

#include <algorithm>
#include <utility>

TrackTable::TrackTable(QObject* parent) : QAbstractTableModel(parent) {}

int TrackTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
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
    if (row < 0 || row >= m_rows.size())
        return {};
    const TrackRow& r = m_rows.at(row);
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
    if (row < 0 || row >= m_rows.size())
        return {};
    TrackRow r = m_rows.at(row);
    r.elapsed = text(Elapsed, row);
    return r;
}

int TrackTable::elapsedCount() const
{
    return m_elapsedCount;
}

std::optional<WavHeader> TrackTable::header(int row) const
{
    if (row < 0 || row >= m_headers.size())
        return std::nullopt;
    return m_headers.at(row);
}

QString TrackTable::advisory(Column column, int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    switch (column) {
    case Name: {
        const std::optional<WavHeader>& h = m_headers.at(row);
        return h ? headerAdvice(*h) : QString();
    }
    case Bits:
    case Rate: {
        if (!marked(column, row))
            return {};
        const TrackRow& first = m_rows.first();
        return TableTexts::DiffersFromFirst.arg(first.bits, first.rate);
    }
    default:
        return {};
    }
}

bool TrackTable::marked(Column column, int row) const
{
    if (row < 0 || row >= m_rows.size())
        return false;
    switch (column) {
    case Name:
        return m_headers.at(row) && checkHeader(*m_headers.at(row)) != HeaderFlags();
    // Row 0 is what the others are compared with, so it is never marked here.
    case Bits:
        return m_rows.at(row).bits != m_rows.first().bits;
    case Rate:
        return m_rows.at(row).rate != m_rows.first().rate;
    default:
        return false;
    }
}

void TrackTable::firstRowChanged()
{
    if (!m_rows.isEmpty()) {
        emit dataChanged(index(0, Bits), index(int(m_rows.size()) - 1, Rate),
                         {Qt::ToolTipRole, Qt::AccessibleDescriptionRole, MarkRole});
    }
}

void TrackTable::appendRows(const QList<TrackRow>& rows, const QList<WavHeader>& headers)
{
    // Callers stop a drop at MaxRows and tell the user; anything still beyond it is dropped here so
    // row positions never leave the 16-bit range.
    const qsizetype room = std::max<qsizetype>(0, MaxRows - m_rows.size());
    const qsizetype count = std::min(rows.size(), room);
    if (count == 0)
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(count) - 1);
    m_rows.reserve(m_rows.size() + count);
    m_headers.reserve(m_headers.size() + count);
    for (qsizetype i = 0; i < count; ++i) {
        m_rows.append(rows.at(i));
        // A new row has no start time until the next CalcTotals.
        m_rows.last().elapsed.clear();
        m_headers.append(i < headers.size() ? std::optional<WavHeader>(headers.at(i)) : std::nullopt);
    }
    // Rows already there keep their marks: row 0 stays what it was.
    endInsertRows();
}

void TrackTable::appendRow(const TrackRow& row)
{
    appendRows({row});
}

void TrackTable::removeTrack(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_headers.removeAt(row);
    // The elapsed column loses its text at this row too, so the texts after it move up with their rows.
    if (row < m_elapsedCount)
        --m_elapsedCount;
    endRemoveRows();
    if (row == 0)
        firstRowChanged();
}

void TrackTable::swapWithNext(int row)
{
    if (row < 0 || row + 1 >= m_rows.size())
        return;
    beginMoveRows({}, row + 1, row + 1, {}, row);
    m_rows.swapItemsAt(row, row + 1);
    m_headers.swapItemsAt(row, row + 1);
    // elapsed is not part of the swap: it holds start positions on the disc, which stay where they are
    // until CalcTotals recomputes them for the new order.
    std::swap(m_rows[row].elapsed, m_rows[row + 1].elapsed);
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
    const int n = int(m_rows.size());
    for (int k = 0; k < n; ++k) {
        TrackRow& r = m_rows[k];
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
