// The picture a disc without one of its own shows: a header with the album and artist, then each
// track's number, title and playing time, in the window's font on black, so the TV says what plays.
#pragma once

#include "disc/discfacts.h"
#include "disc/stillvideo.h"
#include "disc/tracklisting.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

struct TrackListing
{
    QString album;  // empty when no tag gives it
    QString artist; // likewise
    QList<ListedTrack> tracks;
};

// How the lines are laid out: one column at a size down to the floor while they fit, as long titles
// need the whole width; else two columns down to the floor; else pages of two columns at the floor.
struct TrackListLayout
{
    int pixelSize = 0; // of the track lines
    int columns = 1;
    int rowsPerColumn = 0;
    int pages = 1;
    // The text each line shows after its number and before its time, cut in the middle where too long,
    // in track order.
    QStringList shownTitles;
};

namespace TrackListFacts {
// The smallest line on a 480-line picture that a TV across a room still shows readable, and the
// largest any list is drawn in; scaled for 576 lines.
inline constexpr int FloorPixelSize480 = 18;
inline constexpr int LargestPixelSize480 = 32;
} // namespace TrackListFacts

// The floor size of the system's picture height.
int trackListFloorPixelSize(VideoSystem system);

TrackListLayout trackListLayout(const TrackListing& listing, const QFont& font, VideoSystem system);

// Every page, each of the square-pixel 4:3 size of the system (640x480 or 768x576).
QList<QImage> trackListPages(const TrackListing& listing, const QFont& font, VideoSystem system);

// Every page as PNG bytes with the first track it lists (counted from 0): the disc shows each page during
// the chapters of its tracks.
QList<PicturePage> trackListPicture(const TrackListing& listing, const QFont& font, VideoSystem system);
