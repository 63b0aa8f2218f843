// Where the track table meets the conversion: the table's rows with the formats their headers give,
// and converted files taking their rows' places through the same intake as a drop.
#pragma once

#include "convert/conversionlist.h"

#include <QList>
#include <QStringList>

class TrackTable;

// Every row of the table in order, with its file and the format its header gives: the intake took
// only PCM WAVs, so nothing needs reading again. A row formed without a header has no format.
QList<TableRow> tableRows(const TrackTable& table);

// Each converted file is inspected as a dropped one would be: a row's file takes that row's place,
// an added file (or one whose row no longer shows its source) is appended, in order. The totals and
// the format judgement are left to the caller, as after a drop. The answer holds, per file, why it
// did not reach the table, or an empty text when it did.
QStringList applyConversions(TrackTable& table, const QList<ConvertedFile>& files);
