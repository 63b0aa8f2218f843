// The list of files to convert and its rules.
#include "conversionlist.h"

#include "convert/cuetexts.h"
#include "convert/texts.h"
#include "trackname.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <algorithm>

ConversionList::ConversionList(Probe probe, QObject* parent)
    : QAbstractTableModel(parent), m_probe(std::move(probe)), m_target(startTarget(SourceFormat())), m_calls(this)
{}

ConversionList::~ConversionList() = default;

int ConversionList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ConversionList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConversionList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (index.column()) {
    case FileColumn:
        if (role == Qt::DisplayRole)
            return row.sheetPath.isEmpty() ? QFileInfo(row.source.path).fileName() : row.title;
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
            const QString path = row.sheetPath.isEmpty() ? row.source.path : row.sheetPath + u'\n' + row.source.path;
            const bool joined = joinsNext(index.row()) || (index.row() > 0 && joinsNext(index.row() - 1));
            return joined ? path + u'\n' + ConvertTexts::JoinedNote : path;
        }
        break;
    case FormatColumn:
        if (role != Qt::DisplayRole)
            break;
        switch (row.reading) {
        case Reading::Pending:
            return ConvertTexts::FormatReading;
        case Reading::NotAnswering:
            return ConvertTexts::FormatNotAnswering;
        case Reading::Read:
        case Reading::Unreadable:
            return row.format ? formatText(*row.format) : QString();
        }
        break;
    case StateColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return stateText(row);
        break;
    default:
        break;
    }
    return {};
}

QVariant ConversionList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case FileColumn:
        return ConvertTexts::FileColumn;
    case FormatColumn:
        return ConvertTexts::FormatColumn;
    case StateColumn:
        return ConvertTexts::StateColumn;
    default:
        return {};
    }
}

QString ConversionList::stateText(const Row& row) const
{
    if (row.running)
        return ConvertTexts::StateRunning;
    // The sheet's note goes with its first track for as long as nothing more urgent is to be said.
    const auto withNote = [&row](const QString& state) {
        return row.note.isEmpty() ? state : state + ConvertTexts::ReasonJoin + row.note;
    };
    if (row.result) {
        const bool failed = row.result->outcome == ConvertResult::Outcome::Refused ||
                            row.result->outcome == ConvertResult::Outcome::Failed;
        const QString reason = failed ? row.result->reason : row.intakeReason;
        QString state = row.result->stateText();
        if (!reason.isEmpty())
            return state + ConvertTexts::ReasonJoin + reason;
        return withNote(state);
    }
    switch (row.reading) {
    case Reading::Unreadable:
        return ConvertTexts::StateFailed + ConvertTexts::ReasonJoin +
               (row.refusal.isEmpty() ? ConvertTexts::Unreadable : row.refusal);
    case Reading::NotAnswering:
        return ConvertTexts::StateFailed + ConvertTexts::ReasonJoin + ConvertTexts::NotAnswering;
    case Reading::Pending:
    case Reading::Read:
        break;
    }
    return withNote(ConvertTexts::StateWaiting);
}

int ConversionList::rowOf(quint64 id) const
{
    for (int k = 0; k < m_rows.size(); ++k) {
        if (m_rows.at(k).id == id)
            return k;
    }
    return -1;
}

void ConversionList::emitRowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

namespace {

// The number a file of an album is known by: its track tag, else the digits its name starts with
// ("03 Title.flac", "03-title.wav").
int albumNumber(const TrackTags& tags, const QString& path)
{
    return tags.track > 0 ? tags.track : tagNumber(QFileInfo(path).fileName());
}

bool sameFormat(const SourceFormat& a, const SourceFormat& b)
{
    return a.container == b.container && a.bits == b.bits && a.isFloat == b.isFloat && a.rate == b.rate &&
           a.channels == b.channels;
}

} // namespace

bool ConversionList::joins(const Row& first, const Row& second) const
{
    if (!m_joining || first.reading != Reading::Read || second.reading != Reading::Read || !first.format ||
        !second.format || !sameFormat(*first.format, *second.format) || first.format->rate == targetRate(m_target))
        return false;
    // The next track of the same image, starting where this one ends.
    if (!first.sheetPath.isEmpty() || !second.sheetPath.isEmpty())
        return first.sheetPath == second.sheetPath && first.source.path == second.source.path &&
               first.frameCount != ConvertJob::AllFrames && first.startFrame + first.frameCount == second.startFrame;
    // The next file of an album. Tags that name albums must name the same one; files without them
    // must lie in one folder. Either way the numbers run on by one.
    const int number = albumNumber(first.tags, first.source.path);
    if (number <= 0 || albumNumber(second.tags, second.source.path) != number + 1)
        return false;
    if (!first.tags.album.isEmpty() || !second.tags.album.isEmpty())
        return first.tags.album == second.tags.album && first.tags.albumArtist == second.tags.albumArtist &&
               std::max(first.tags.disc, 1) == std::max(second.tags.disc, 1);
    return QFileInfo(first.source.path).dir() == QFileInfo(second.source.path).dir();
}

bool ConversionList::joinsNext(int row) const
{
    return row >= 0 && row + 1 < m_rows.size() && joins(m_rows.at(row), m_rows.at(row + 1));
}

void ConversionList::setJoining(bool on)
{
    if (m_joining == on || m_running)
        return;
    m_joining = on;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, FileColumn), index(rowCount() - 1, FileColumn));
}

void ConversionList::setTableRows(const QList<TableRow>& rows)
{
    m_table = rows;
    decideTarget();
    offerTableRows();
}

void ConversionList::addFiles(const QStringList& paths)
{
    if (m_running)
        return;
    const bool wasEmpty = m_rows.isEmpty();
    const quint64 batch = m_nextBatch++;
    for (const QString& path : paths) {
        const QString native = QDir::toNativeSeparators(path);
        // A sheet is listed as its tracks; adding it, or an image it cuts, again lists nothing new.
        const bool listed = std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const Row& row) {
            return row.source.path == native || row.sheetPath == native;
        });
        if (native.isEmpty() || listed)
            continue;
        Row row;
        row.id = m_nextId++;
        row.batch = batch;
        row.source = {native, -1};
        row.reading = Reading::Pending;
        const int at = static_cast<int>(m_rows.size());
        beginInsertRows({}, at, at);
        m_rows.append(row);
        endInsertRows();
        if (wasEmpty && at == 0 && !m_targetSettled)
            m_firstAdded = row.id;
        startProbe(row);
    }
}

// The probe is a detached call: nobody waits for it. The timer marks the row when the answer is late
// (or never comes, when no thread could be had); an answer after that is ignored. A file the probe
// cannot cope with is one it cannot read.
void ConversionList::startProbe(const Row& row)
{
    const quint64 id = row.id;
    m_calls.run(
        [probe = m_probe, path = QDir::fromNativeSeparators(row.source.path)] {
            ProbeAnswer answer;
            if (isCueSheetPath(path)) {
                answer.sheet = loadCueSheet(path, probe);
            } else {
                answer.format = probe(path);
                if (answer.format)
                    answer.tags = readTrackTags(path);
            }
            return answer;
        },
        [this, id](const ProbeAnswer& answer) { probeAnswered(id, answer); }, ProbeAnswer{});
    QTimer::singleShot(m_probeTimeout, this, [this, id] { probeTimedOut(id); });
}

void ConversionList::probeAnswered(quint64 id, const ProbeAnswer& answer)
{
    const int row = rowOf(id);
    if (row < 0 || m_rows.at(row).reading != Reading::Pending)
        return;
    const quint64 batch = m_rows.at(row).batch;
    const bool first = id == m_firstAdded;
    if (answer.sheet) {
        expandSheet(row, *answer.sheet);
    } else {
        Row& item = m_rows[row];
        item.reading = answer.format ? Reading::Read : Reading::Unreadable;
        item.format = answer.format;
        item.tags = answer.tags;
        if (!answer.tags.title.isEmpty())
            item.outputBaseName = taggedBaseName(answer.tags, QDir::fromNativeSeparators(item.source.path));
        emitRowChanged(row);
    }
    // A sheet may also have taken the place of the first file: its image, added beside it.
    if (first || answer.sheet) {
        decideTarget();
        offerTableRows();
    }
    orderBatch(batch);
}

void ConversionList::probeTimedOut(quint64 id)
{
    const int row = rowOf(id);
    if (row < 0 || m_rows.at(row).reading != Reading::Pending)
        return;
    m_rows[row].reading = Reading::NotAnswering;
    emitRowChanged(row);
    const quint64 batch = m_rows.at(row).batch;
    if (id == m_firstAdded) {
        decideTarget();
        offerTableRows();
    }
    orderBatch(batch);
}

// The sheet's row gives way to one row per audio track; a refused sheet stays one row with its reason.
void ConversionList::expandSheet(int row, const CueSheet& sheet)
{
    Row sheetRow = m_rows.at(row);
    if (!sheet.refusal.isEmpty() || sheet.entries.isEmpty()) {
        Row& item = m_rows[row];
        item.reading = Reading::Unreadable;
        item.refusal = sheet.refusal.isEmpty() ? CueTexts::NoAudioTrack : sheet.refusal;
        emitRowChanged(row);
        return;
    }
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // An image added beside its sheet (the two are dropped together) is converted as the sheet's
    // tracks, not once more as a whole. A table row stays: the table shows it.
    QStringList images;
    for (const CueEntry& entry : sheet.entries)
        images.append(QDir::toNativeSeparators(entry.sourcePath));
    for (int k = static_cast<int>(m_rows.size()) - 1; k >= 0; --k) {
        const Row& added = m_rows.at(k);
        if (added.source.tableRow >= 0 || !added.sheetPath.isEmpty() || added.tried() ||
            !images.contains(added.source.path))
            continue;
        if (added.id == m_firstAdded)
            m_firstAdded = sheetRow.id; // the sheet's first track stands for it below
        beginRemoveRows({}, k, k);
        m_rows.removeAt(k);
        endRemoveRows();
        if (k < row)
            --row;
    }
    QList<Row> tracks;
    for (const CueEntry& entry : sheet.entries) {
        Row track;
        track.id = m_nextId++;
        track.batch = sheetRow.batch;
        track.source = {QDir::toNativeSeparators(entry.sourcePath), -1};
        track.sheetPath = sheetRow.source.path;
        track.title = entry.displayTitle();
        // The copy carries no tags: the sheet's album and artist go along with it to the table.
        track.tags.album = sheet.album;
        track.tags.artist = sheet.performer;
        if (entry.convertible()) {
            track.reading = Reading::Read;
            track.format = entry.format;
            track.startFrame = entry.startFrame;
            track.frameCount = entry.frameCount;
            track.outputBaseName = entry.outputBaseName();
        } else {
            track.reading = Reading::Unreadable;
            track.refusal = entry.refusal;
        }
        tracks.append(track);
    }
    tracks.first().note = sheet.note();
    beginInsertRows({}, row, row + static_cast<int>(tracks.size()) - 1);
    for (qsizetype k = 0; k < tracks.size(); ++k)
        m_rows.insert(row + k, tracks.at(k));
    endInsertRows();
    // The sheet's first track stands for it where the first file added decides the target.
    if (m_firstAdded == sheetRow.id)
        m_firstAdded = tracks.first().id;
}

void ConversionList::orderBatch(quint64 batch)
{
    QList<int> places;
    for (int k = 0; k < m_rows.size(); ++k) {
        if (m_rows.at(k).batch != batch)
            continue;
        if (m_rows.at(k).reading == Reading::Pending)
            return; // ordered once the last file of the batch has been read
        places.append(k);
    }
    // A cue track or an unreadable file has no track number of its own and keeps its place.
    QList<TrackTags> tags;
    for (const int place : std::as_const(places)) {
        const Row& row = m_rows.at(place);
        tags.append(row.sheetPath.isEmpty() && row.reading == Reading::Read ? row.tags : TrackTags{});
    }
    const QList<qsizetype> order = trackOrder(tags);
    bool moved = false;
    for (qsizetype k = 0; k < order.size(); ++k)
        moved = moved || order.at(k) != k;
    if (!moved)
        return;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<Row> rows;
    for (const qsizetype from : order)
        rows.append(m_rows.at(places.at(from)));
    // Where each of the batch's old places went.
    QHash<int, int> movedTo;
    for (qsizetype k = 0; k < order.size(); ++k) {
        m_rows[places.at(k)] = rows.at(k);
        movedTo.insert(places.at(order.at(k)), places.at(k));
    }
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after.append(this->index(movedTo.value(index.row(), index.row()), index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void ConversionList::decideTarget()
{
    if (m_targetSettled)
        return;
    if (!m_table.isEmpty()) {
        setTarget(startTarget(m_table.first().format.value_or(SourceFormat())));
        return;
    }
    const int first = rowOf(m_firstAdded);
    if (first < 0 || m_rows.at(first).reading == Reading::Pending)
        return;
    // A file that cannot be read or does not answer counts as no format at all.
    setTarget(startTarget(m_rows.at(first).format.value_or(SourceFormat())));
    m_firstAdded = 0;
}

void ConversionList::setTarget(DvdTarget target)
{
    if (target == m_target)
        return;
    m_target = target;
    emit targetChanged(target);
}

void ConversionList::chooseTarget(DvdTarget target)
{
    m_targetSettled = true;
    m_firstAdded = 0;
    m_target = target;
    offerTableRows();
    // Whether rows join depends on the rate they go to.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, FileColumn), index(rowCount() - 1, FileColumn));
}

// The table's rows in another format than the target come first, in table order, then the files
// added here. Rows offered for an earlier target and never tried give way; rows tried already stay,
// so their results are not lost.
void ConversionList::offerTableRows()
{
    if (m_running)
        return;
    const auto offered = [this](const TableRow& table) {
        return !table.format || dvdTargetOf(table.format->bits, table.format->rate, table.format->isFloat) != m_target;
    };
    for (int k = static_cast<int>(m_rows.size()) - 1; k >= 0; --k) {
        const Row& row = m_rows.at(k);
        if (row.source.tableRow < 0 || row.tried())
            continue;
        const int tableRow = row.source.tableRow;
        const bool stays =
            tableRow < m_table.size() && m_table.at(tableRow).source == row.source && offered(m_table.at(tableRow));
        if (!stays) {
            beginRemoveRows({}, k, k);
            m_rows.removeAt(k);
            endRemoveRows();
        }
    }
    for (const TableRow& table : std::as_const(m_table)) {
        if (!offered(table))
            continue;
        // Table rows stay sorted by their place in the table, ahead of the added files.
        int at = 0;
        bool listed = false;
        for (const Row& row : std::as_const(m_rows)) {
            if (row.source.tableRow < 0 || row.source.tableRow > table.source.tableRow)
                break;
            listed = listed || row.source.tableRow == table.source.tableRow;
            ++at;
        }
        if (listed)
            continue;
        Row row;
        row.id = m_nextId++;
        row.source = table.source;
        row.format = table.format;
        beginInsertRows({}, at, at);
        m_rows.insert(at, row);
        endInsertRows();
    }
}

QString ConversionList::defaultFolder() const
{
    return m_rows.isEmpty() ? QString() : defaultOutputDir(m_rows.first().source.path);
}

QString ConversionList::outputFolder(const QString& chosen) const
{
    const QString folder = chosen.trimmed();
    return folder.isEmpty() ? defaultFolder() : QDir::fromNativeSeparators(folder);
}

bool ConversionList::hasWork() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const Row& row) { return row.reading == Reading::Read && !row.done(); });
}

QList<ConvertJob> ConversionList::startRun(const QString& folder)
{
    if (m_running)
        return {};
    const QString outputDir = outputFolder(folder);
    QList<ConvertJob> jobs;
    m_runRows.clear();
    m_convertedRows.clear();
    int lastRow = -1;
    for (int k = 0; k < m_rows.size(); ++k) {
        Row& row = m_rows[k];
        // A file still being read waits for the next run; one that cannot be read is never tried.
        if (row.reading != Reading::Read || row.done())
            continue;
        // A chain runs on only through rows that are in this run, one after another.
        if (!jobs.isEmpty())
            jobs.last().joinsNext = lastRow + 1 == k && joinsNext(lastRow);
        lastRow = k;
        row.result.reset();
        row.intakeReason.clear();
        m_runRows.append(row.id);
        ConvertJob job;
        job.sourcePath = row.source.path;
        job.outputDir = outputDir;
        job.target = m_target;
        job.startFrame = row.startFrame;
        job.frameCount = row.frameCount;
        job.outputBaseName = row.outputBaseName;
        jobs.append(job);
    }
    if (jobs.isEmpty())
        return {};
    m_running = true;
    // The target the copies are made in is settled now: a file read later does not move it.
    m_targetSettled = true;
    m_firstAdded = 0;
    emit dataChanged(index(0, StateColumn), index(rowCount() - 1, StateColumn));
    return jobs;
}

void ConversionList::setJobStarted(int job)
{
    if (!m_running || job < 0 || job >= m_runRows.size())
        return;
    if (const int row = rowOf(m_runRows.at(job)); row >= 0) {
        m_rows[row].running = true;
        emitRowChanged(row);
    }
}

void ConversionList::setJobResult(int job, const ConvertResult& result)
{
    if (!m_running || job < 0 || job >= m_runRows.size())
        return;
    if (const int row = rowOf(m_runRows.at(job)); row >= 0) {
        m_rows[row].running = false;
        m_rows[row].result = result;
        emitRowChanged(row);
    }
}

QList<ConvertedFile> ConversionList::finishRun(const QList<ConvertResult>& results)
{
    if (!m_running)
        return {};
    m_running = false;
    QList<ConvertedFile> converted;
    for (qsizetype job = 0; job < m_runRows.size(); ++job) {
        const int row = rowOf(m_runRows.at(job));
        if (row < 0)
            continue;
        Row& item = m_rows[row];
        item.running = false;
        if (job < results.size())
            item.result = results.at(job);
        if (item.done()) {
            converted.append({item.source, item.result->outputPath, item.tags});
            m_convertedRows.append(item.id);
        }
    }
    m_runRows.clear();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    return converted;
}

void ConversionList::setIntakeReasons(const QStringList& reasons)
{
    for (qsizetype k = 0; k < m_convertedRows.size() && k < reasons.size(); ++k) {
        if (const int row = rowOf(m_convertedRows.at(k)); row >= 0) {
            m_rows[row].intakeReason = reasons.at(k);
            emitRowChanged(row);
        }
    }
}
