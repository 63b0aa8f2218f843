// The table's side of making a disc.
#include "tabledisc.h"

#include "table/tracktable.h"

// Copies the table's rows into disc tracks in row order, so a track's index in the list is its
// row.
QList<DiscTrack> discTracks(const TrackTable& table)
{
    QList<DiscTrack> sources;
    for (int row = 0; row < table.rowCount(); ++row)
        sources.append({table.text(TrackTable::Fullpath, row), table.text(TrackTable::Name, row),
                        table.text(TrackTable::Size, row), table.header(row)});
    return sources;
}
