// Writes the authoring tool's project file and the title list from the track table.
#pragma once

#include <QByteArray>
#include <QString>

class TrackTable;

// The directory as the outputs and the status show it: native separators, no trailing separator.
QString nativeProgramDir(const QString& programDir);
// programDir + native separator + "MyProject.qvp" / "WavList.txt".
QString projectFilePath(const QString& programDir);
QString wavListPath(const QString& programDir);

// The whole project file: lines ending CR LF, encoded in the system's 8-bit code page. programDir
// is written in native form, without a trailing separator.
QByteArray projectFileBytes(const TrackTable& table, const QString& programDir);
// One title per row (the name up to its last "."), CR LF, system 8-bit code page.
QByteArray wavListBytes(const TrackTable& table);

// Replace the file atomically: a failed write leaves any earlier file as it was. False on failure.
bool WriteProjectFile(const TrackTable& table, const QString& programDir);
bool WriteWavList(const TrackTable& table, const QString& programDir);
