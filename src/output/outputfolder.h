// Where Create writes: beside the program when it may write there, else a folder of its own in the
// user's documents folder (an installed copy lives in a folder only root may change).
#pragma once

#include <QString>

struct OutputFolder
{
    QString path;       // the folder the files go into (or would have gone into)
    bool ready = false; // false when that is the documents folder and it could not be made
};

// Whether a new file can be created in dir right now. This is asked of the file system itself by
// creating (and at once removing) a hidden file: permission bits do not answer it, as root may write
// into any folder whatever its bits, and a read-only mount refuses even root.
bool IsWritableFolder(const QString& dir);

// programDir when it is writable; otherwise the folder "Tremvale" in documentsLocation, made (with
// documentsLocation itself) when missing. An empty documentsLocation (the system knows none) leaves
// no folder to write into.
OutputFolder ChooseOutputFolder(const QString& programDir, const QString& documentsLocation);
