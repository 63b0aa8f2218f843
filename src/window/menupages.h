// The song menu's pages as the disc shows them, drawn in the window's font: a header with the disc's
// title and the page number, a row per track, the navigation row, on the chosen picture dimmed; and the
// highlight images that mark the selected row with an arrow and a bar.
#pragma once

#include "disc/menubuild.h"
#include "disc/menulayout.h"
#include "disc/tracklisting.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

struct MenuListing
{
    QString discTitle;
    QList<ListedTrack> tracks;
};

namespace MenuLook {
// Glyphs of the rows over the row pitch: 19 pixels in 28 lines.
inline constexpr int GlyphPercent = 68;
// The header's title is this much larger than a row.
inline constexpr int HeaderPercent = 130;
// How much of the chosen picture shows through under the text.
inline constexpr int BackgroundAlpha = 80;
inline const QColor HighlightColour{0xff, 0xd2, 0x3c};
inline const QColor SelectColour{0xff, 0x5a, 0x28};
} // namespace MenuLook

// The titles as the rows show them in width pixels: cut in the middle with "…" where too long, and two
// different titles never cut to the same text.
QStringList menuRowTitles(const QStringList& titles, const QFontMetrics& metrics, int width);

// The background every page is drawn on: the picture fitted into the square-pixel 4:3 area with black
// bars and dimmed, or a dark gradient when there is none.
QImage menuBackground(const QImage& picture, VideoSystem system);

// A page in square pixels.
QImage menuPageImage(const MenuLayout& layout, int page, const MenuListing& listing, const QFont& font,
                     const QImage& background);

// The arrow and bar of every button of a page at the DVD's 720 pixels, in one colour on transparent, with
// no smoothing: the subpicture holds only a few colours.
QImage menuButtonImage(const MenuLayout& layout, int page, const QColor& colour);

// Every page and its highlight images, as the disc job takes them.
DiscMenu drawDiscMenu(const MenuListing& listing, const QFont& font, VideoSystem system, const QImage& picture,
                      MenuStart start);
