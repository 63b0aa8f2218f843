// One dropped file turned into the texts of a table row, or into the report that rejects it.
#pragma once

#include "wavinspection.h"

#include <QString>

#include <optional>

// The eight texts of one track, exactly as the table shows and stores them.
struct TrackRow
{
    QString name;    // GetFilename of the path, lower-cased
    QString time;    // hh:mm:ss:ff of the exact duration
    QString seconds; // Marume(duration, 2, 9)
    QString elapsed; // start second on the disc; filled by the table's CalcTotals
    QString size;    // file length in bytes
    QString bits;
    QString rate;
    QString fullpath; // the path as dropped, native separators
    friend bool operator==(const TrackRow&, const TrackRow&) = default;
};

struct TrackIntake
{
    std::optional<TrackRow> row; // none when the file is rejected
    WavReport report;            // the rejection to show when there is no row
    WavHeader header;            // the fields the inspection read
};

// Checks that the path can be written into the project file (no control characters, representable
// in the system's 8-bit code page), inspects the file with GetPlayTime and forms the row texts;
// the size is asked of the file system after the inspection. elapsed stays empty.
TrackIntake inspectTrack(const QString& path);
