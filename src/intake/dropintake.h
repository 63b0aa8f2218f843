// The intake of one drop: the dropped paths become tracks, in order, until a file is refused or the
// table is full.
#pragma once

#include "track.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMimeData;

// The local files a drop carries, in the order they were dropped, with native separators; none when
// it carries no file list (dragged text, for example).
QStringList droppedPaths(const QMimeData* data);

// The files named on the command line (by the user, "Open with" or the menu entry), in the form a
// drop of them carries: in the order given, each made absolute against currentDir and cleaned of "."
// and ".." (a drop always carries full paths, and the project file needs them), native separators.
// An empty argument names no file and stays empty, so it is refused as a drop of a missing file is.
QStringList commandLinePaths(const QStringList& arguments, const QString& currentDir);

struct DropIntake
{
    QList<Track> tracks;                // the files taken, in drop order
    std::optional<QString> stoppedWith; // the status text that ends a drop cut short
    // The report on an extensible-format file that stopped the drop, which the window explains further.
    QString extensibleRefusal;
    // The position in the drop of the refused file that stopped it; -1 when no file was refused (the
    // drop was taken whole, or the table filled up).
    qsizetype refusedAt = -1;
};

// Inspects the paths in order for a table with room for `room` more rows. A file refused with a
// message-box report is shown through showMessageBox (which may wait for the user) before the drop
// stops; any refusal stops it with the error text. A path left over when the room is used up stops
// it with the limit text. The tracks taken before a stop are kept.
DropIntake takeDroppedFiles(const QStringList& paths, qsizetype room,
                            const std::function<void(const QString& text)>& showMessageBox);
