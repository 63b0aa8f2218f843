// The Create command: refuse mixed formats, choose the folder, write the project and the title list,
// say where they went.
#pragma once

#include <QString>

class TrackTable;

struct CreateOutcome
{
    enum class Result
    {
        Refused,     // tracks differ in bits or rate; nothing written, CreateEnabled unchanged
        NothingToDo, // empty table; no change at all
        Written,     // CreateEnabled false, status at 8 points with statusText
        Failed,      // a file could not be written; statusText names it, CreateEnabled stays true
    };
    Result result = Result::NothingToDo;
    QString statusText;
    // Written and Failed: the folder written into or tried, native separators, no trailing separator
    // (empty when the system names no documents folder to fall back on).
    QString folder;
};

// The files go beside the program when its folder is writable, else into the folder "Tremvale" in
// documentsLocation (see ChooseOutputFolder); the project names the picture in the same folder.
CreateOutcome CreateProject(const TrackTable& table, const QString& programDir, const QString& documentsLocation,
                            bool writeTitleList);
