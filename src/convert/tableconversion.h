// Where the track table meets the conversion: which rows want converting, the target a set starts
// with, and converted files taking their rows' places through the same intake as a drop.
#pragma once

#include "dvdtarget.h"
#include "sourceformat.h"

#include <QList>
#include <QString>
#include <QStringList>

class TrackTable;

struct ConversionSource
{
    QString path;
    int tableRow = -1; // the table row the file is shown in; -1 for a file added only for converting
    friend bool operator==(const ConversionSource&, const ConversionSource&) = default;
};

// The rows whose bits or rate differ from the target, in table order.
QList<ConversionSource> rowsToConvert(const TrackTable& table, DvdTarget target);

// The first row's own format when it is a DVD-Video one (the set is then made like it), else the
// choice for the first source's format.
DvdTarget startTarget(const TrackTable& table, const SourceFormat& firstSource);

struct ConvertedFile
{
    ConversionSource source;
    QString outputPath;
};

// Each converted file is inspected as a dropped one would be: a row's file takes that row's place,
// an added file (or one whose row no longer shows its source) is appended, in order. The totals and
// the format judgement are left to the caller, as after a drop. The answer holds, per file, why it
// did not reach the table, or an empty text when it did.
QStringList applyConversions(TrackTable& table, const QList<ConvertedFile>& files);
