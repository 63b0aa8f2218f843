// Reads a cue sheet: the audio tracks of a CD image (one or more WAV or FLAC files beside the sheet) as
// sample-exact spans of those files, each to be converted on its own.
#pragma once

#include "audiodecoder.h"
#include "sourceformat.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A CD frame (sector) is 1/75 s: the unit of every position in a cue sheet ("mm:ss:ff").
inline constexpr qint64 CdFramesPerSecond = 75;
// The largest position a sheet may give, in CD frames (about 331 days): keeps every sample count
// computed from it (CD frames x rate) far inside 64 bits.
inline constexpr qint64 MaxCdFrames = 0x7FFFFFFF;

struct CueEntry
{
    int track = 0;      // the TRACK number, 1 to 99
    QString title;      // its TITLE; empty when the sheet gives none
    QString fileName;   // the FILE's name as the sheet writes it
    QString sourcePath; // the file of that name in the sheet's folder
    // The span in CD frames of its file: from INDEX 01 (or from 0, when the track opens a file other
    // than the first and the audio before its INDEX 01 belongs to no other track) to the next
    // track's INDEX 01 in the same file, or to the end of the file (endCd -1). A pregap (INDEX 00)
    // thus stays at the end of the track before, as players play it.
    qint64 startCd = 0;
    qint64 endCd = -1;
    // endCd is where a data track begins: a rip of the audio alone may end before it, and the track then
    // runs to the end of its file.
    bool endsAtData = false;
    // The same span in the file's sample frames, once resolved against the file. A file that does not
    // know its length (a FLAC written to a pipe) cannot be checked: the track that runs to its end
    // gets frameCount -1 (ConvertJob::AllFrames), and an index past its end shows only as the
    // conversion's failure.
    qint64 startFrame = 0;
    qint64 frameCount = 0;
    SourceFormat format; // the file's, once resolved against it
    QString refusal;     // why this track cannot be converted, in Japanese; empty when it can

    bool convertible() const { return refusal.isEmpty(); }
    // The title, else the track number in two digits: what the list shows.
    QString displayTitle() const;
    // The converted file's name without ".wav": "03 タイトル", or "03 " and the image's own name when
    // the track has no title, made safe for any file system.
    QString outputBaseName() const;
};

struct CueSheet
{
    QString refusal; // why the whole sheet is refused, in Japanese; then there are no entries
    QList<CueEntry> entries;
    // Audio of the first file before track 1's INDEX 01 (hidden track or pregap): in no entry.
    qint64 leftOutCd = 0;
    // The numbers of the tracks that are not audio (an Enhanced CD's data track): in no entry.
    QList<int> dataTracks;
    // The TITLE and PERFORMER written before the first TRACK: the album's; empty when none is given.
    QString album;
    QString performer;

    // The note for the list when audio is left out, else empty.
    QString note() const;
};

// Whether a file is a cue sheet, as the lists take it: by its suffix ".cue", in any case.
bool isCueSheetPath(const QString& path);

// Parses a sheet's bytes (UTF-8 with or without a byte order mark, or Shift_JIS; CR LF, LF or CR).
// Only TRACK nn AUDIO become entries; other tracks still end the track before them, at their INDEX 01
// or, without one (an Enhanced CD's data track often has only INDEX 00), at their first index. A FILE is
// looked for in folder under its last path component alone, so a sheet can name nothing outside its
// folder, and stale absolute paths written on another machine still find the image beside the sheet.
// The files are not opened: the entries' sample frames are left for resolveCueSheet.
CueSheet parseCueSheet(const QByteArray& bytes, const QString& folder);

// CD frames as sample frames at rate: exact when rate is a multiple of 75 (588 per CD frame at
// 44.1 kHz), else rounded to the nearest, the same way for every position so spans still meet.
qint64 cdFramesToSamples(qint64 cdFrames, qint32 rate);

struct SampleSpan
{
    qint64 startFrame = 0;
    qint64 frameCount = 0; // -1: to the end of a file of unknown length
    QString refusal;       // the index past the file's end; empty when the span lies inside the file
};
// The span [startCd, endCd) (endCd -1: to the end) of a file of fileFrames frames at rate. An
// index at or past the end of the file refuses the span: it would be empty or cut short. For a
// file of unknown length (SourceFormat::UnknownFrames) nothing is checked against the end, and a
// span to the end has frameCount -1.
SampleSpan sampleSpan(qint64 startCd, qint64 endCd, qint32 rate, qint64 fileFrames);

// Opens each entry's file once (a missing file is also looked for under another case or extension,
// e.g. a sheet naming "CDImage.wav" beside "CDImage.flac") and fills the entries' formats and sample
// frames, or their refusals. Each file is read with probe.
void resolveCueSheet(CueSheet& sheet, const FormatProbe& probe = probeFile);

// Reads the sheet at path, parses it and resolves it against the files beside it.
CueSheet loadCueSheet(const QString& path, const FormatProbe& probe = probeFile);
