// The DVD-Video LPCM format judgement and the check that all tracks share one format.
#pragma once

#include <QString>

class TrackTable;

// bits + rate parsed as binary doubles, rounded to the nearest 32-bit integer: 48016, 48024, 96024
// are the accepted DVD-Video LPCM formats.
int FormatCode(const TrackTable& table, int row);
// 1 when some row's FormatCode is not an accepted one, else 0 (also for an empty table).
int CheckDvdFormat(const TrackTable& table);
// 1 when two neighbouring rows differ in bits or in rate, else 0.
int CheckUniformFormat(const TrackTable& table);

// What EnableCreate and DisableCreate set: CreateEnabled and the status text.
struct CreateState
{
    bool createEnabled = true;
    QString statusText;
};
CreateState EnableCreate();
CreateState DisableCreate();
// DisableCreate() when CheckDvdFormat is 1, else EnableCreate().
CreateState judgeDvdFormat(const TrackTable& table);
