// Where the track table meets the disc: the rows as the disc takes them.
#pragma once

#include "disc/discplan.h"

#include <QList>

class TrackTable;

// The rows of the table in order: each file, the name and size the row shows and the header it was read with.
QList<DiscTrack> discTracks(const TrackTable& table);
