// The table's side of a conversion.
#include "tableconversion.h"

#include "intake/texts.h"
#include "intake/trackrow.h"
#include "table/tracktable.h"

// Turns table rows into the sources of a conversion and puts the converted files back into the
// table. Each source carries its row number beside its path, and applyConversions checks both, so
// a row that now shows another file is not overwritten. Its reasons are kept in step with the
// files, one for each.
QList<TableRow> tableRows(const TrackTable& table)
{
    QList<TableRow> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        TableRow offered{{table.text(TrackTable::Fullpath, row), row}, std::nullopt};
        if (const std::optional<WavHeader> header = table.header(row)) {
            SourceFormat format;
            format.container = SourceFormat::Container::Wav;
            format.bits = header->bitsPerSample;
            format.rate = header->sampleRate;
            format.channels = header->channels;
            // A block size of 0 gives 0 frames instead of a division by zero; 1000 data bytes in
            // blocks of 4 give 250.
            format.frames = header->blockAlign > 0 ? qint64(header->dataSize) / header->blockAlign : 0;
            offered.format = format;
        }
        rows.append(offered);
    }
    return rows;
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
        if (row >= 0 && row < table.rowCount() && table.text(TrackTable::Fullpath, row) == file.source.path) {
            // A replacement adds no row, so it is tried before the MaxRows test and still works in
            // a full table.
            table.replaceTrack(row, track);
        } else if (table.rowCount() >= TrackTable::MaxRows) {
            reasons.append(IntakeTexts::TooManyTracks);
            continue;
        } else {
            table.appendTracks({track});
        }
        reasons.append(QString());
    }
    return reasons;
}
