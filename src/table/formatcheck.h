// The DVD-Video LPCM format judgement and the check that all tracks share one format.
#pragma once

#include <QString>

class TrackTable;

// bits + rate parsed as binary doubles, rounded to the nearest 32-bit integer: the codes of the
// DVD-Video LPCM forms (48016, 48024, 96024) are the accepted ones.
int FormatCode(const TrackTable& table, int row);
// True when some row's FormatCode is not an accepted one (never for an empty table).
bool CheckDvdFormat(const TrackTable& table);
// True when two neighbouring rows differ in bits or in rate.
bool CheckUniformFormat(const TrackTable& table);
// True when the table holds rows and all of them share one accepted format: what a disc is made of.
bool OneDvdFormat(const TrackTable& table);

// What EnableCreate and DisableCreate set: CreateEnabled and the status text.
struct CreateState
{
    bool createEnabled = true;
    QString statusText;
};
CreateState EnableCreate();
CreateState DisableCreate();
// DisableCreate() when CheckDvdFormat finds a row outside the accepted formats, else EnableCreate().
CreateState judgeDvdFormat(const TrackTable& table);
