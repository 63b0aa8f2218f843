// The Create command: refuse mixed formats, write the project and the title list, say where they went.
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
};

CreateOutcome CreateProject(const TrackTable& table, const QString& programDir, bool writeTitleList);
