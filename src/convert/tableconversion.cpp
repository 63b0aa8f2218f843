/*
 * Picks the table rows that differ from a target format and later puts the converted files back
 * into the table. Each source carries its path and row index through the conversion, and
 * applyConversions() needs both to find the row again. Formats are judged by the texts the table
 * shows, without opening the files.
 */
#include "tableconversion.h"

#include "intake/texts.h"
#include "intake/trackrow.h"
#include "table/tracktable.h"

#include <optional>

namespace {

// The row's format as the table shows it; none when a text is not a whole number.
std::optional<DvdTarget> rowTarget(const TrackTable& table, int row)
{
    bool bitsOk = false;
    bool rateOk = false;
    const int bits = table.text(TrackTable::Bits, row).toInt(&bitsOk);
    const qint32 rate = table.text(TrackTable::Rate, row).toInt(&rateOk);
    if (!bitsOk || !rateOk)
        return std::nullopt;
    return dvdTargetOf(bits, rate);
}

} // namespace

QList<ConversionSource> rowsToConvert(const TrackTable& table, DvdTarget target)
{
    QList<ConversionSource> sources;
    for (int row = 0; row < table.rowCount(); ++row) {
        // An empty optional differs from every target, so a row whose bits or rate cannot be
        // parsed is listed too.
        if (rowTarget(table, row) != target)
            sources.append({table.text(TrackTable::Fullpath, row), row});
    }
    return sources;
}

DvdTarget startTarget(const TrackTable& table, const SourceFormat& firstSource)
{
    if (table.rowCount() > 0) {
        if (const std::optional<DvdTarget> own = rowTarget(table, 0))
            return *own;
    }
    return defaultTarget(firstSource);
}

QStringList applyConversions(TrackTable& table, const QList<ConvertedFile>& files)
{
    QStringList reasons;
    for (const ConvertedFile& file : files) {
        TrackIntake intake = inspectTrack(file.outputPath);
        if (!intake.row) {
            reasons.append(intake.report.text);
            continue;
        }
        const Track track{std::move(*intake.row), intake.header};
        const int row = file.source.tableRow;
        // The index alone is not enough: if the row now shows another path, replacing it would
        // overwrite the wrong track. Replacing adds no row, so the limit is tested only before
        // appending.
        if (row >= 0 && row < table.rowCount() && table.text(TrackTable::Fullpath, row) == file.source.path) {
            table.replaceTrack(row, track);
        } else if (table.rowCount() >= TrackTable::MaxRows) {
            reasons.append(IntakeTexts::TooManyTracks);
            continue;
        } else {
            table.appendTracks({track});
        }
        // An empty text marks success and keeps reasons in step with files.
        reasons.append(QString());
    }
    return reasons;
}
