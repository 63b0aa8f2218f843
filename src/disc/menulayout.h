// Where everything of the disc's song menu lies: which tracks each page lists, the rectangle of each
// button, how the remote's arrows move between them, and the commands the authoring program is given.
#pragma once

#include "discplan.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

// What the disc does when it is put in: show the first page of the menu, or play the songs at once (the
// menu is then still reached with the remote's Menu key).
enum class MenuStart
{
    Menu,
    Title,
};

struct MenuButton
{
    enum class Kind
    {
        Track,
        Previous,
        PlayAll,
        Next,
    };
    Kind kind = Kind::Track;
    int track = 0; // the track a Track button plays from, 0-based over the disc
    QRect square;  // in the page's square-pixel picture
    // Buttons the arrows move to, 1-based on the page (a button that leads to itself stays).
    int up = 0;
    int down = 0;
    int left = 0;
    int right = 0;
};

struct MenuPage
{
    int firstTrack = 0;
    int trackCount = 0;
    // The tracks' rows in order, then "previous", "play all" and "next" where the page has them.
    QList<MenuButton> buttons;
    // The 1-based number of the page's button of a kind, 0 when it has none.
    int buttonOf(MenuButton::Kind kind) const;
};

// The geometry of the square-pixel picture (640x480 or 768x576) in which the pages are drawn.
struct MenuGeometry
{
    QRect picture;
    QRect safe;   // what a TV surely shows: the text stays inside
    QRect header; // the disc title and "n/m"
    int listTop = 0;
    int pitch = 0; // of the rows, an even number of lines so each row keeps both fields of a frame
    QRect navigation;
};

struct MenuLayout
{
    VideoSystem system = VideoSystem::Ntsc;
    int rowsPerPage = 0;
    MenuGeometry geometry;
    QList<MenuPage> pages;
};

namespace MenuFacts {
// Rows a page shows: more make dense kanji a blot on a TV across the room.
inline constexpr int NtscRows = 10;
inline constexpr int PalRows = 12;
// The highlight's bar under a row, in lines.
inline constexpr int BarLines = 4;
// The silence under a page lasts 0.6 s, exactly one GOP of either system.
inline constexpr qint64 SilenceMs = 600;
} // namespace MenuFacts

int menuRowsPerPage(VideoSystem system);

// The sample frames of the silence under a page, at the title's rate: the menu's audio is in the title's
// own format, so a player meets no change of format where the title returns to the menu.
qint64 menuSilenceFrames(qint32 rate);

// The menu's share of the disc: each page and the video manager's copy of the first, at most a GOP of the
// page's rate each (about 190 KB measured) and the silence in the title's format, with their navigation files.
qint64 estimatedMenuBytes(int tracks, VideoSystem system, const DiscFormat& format);
MenuLayout menuLayout(int tracks, VideoSystem system);

// A rectangle of the square-pixel picture on the 720-pixel-wide DVD picture, top and bottom on even lines
// as the subpicture's buttons need them.
QRect dvdRect(const QRect& square, VideoSystem system);

// The menu's names in the work folder.
QString menuPicture(int page);   // the page as drawn
QString menuHighlight(int page); // the highlight image of the selected button
QString menuSelect(int page);    // and of the button being pressed
QString menuStream(int page);    // the page's program stream before the buttons are added
QString menuButtons(int page);   // the subpicture script
QString menuWithButtons(int page);

// The script for the subpicture multiplexer of a page: its buttons with their links.
QByteArray spumuxXml(const MenuLayout& layout, int page);

// The project with the menus: the video manager's title menu forwarding to the first page, a root menu of
// one program chain per page, each button remembering its page and itself before it jumps, and the title
// calling the menu when it ends, so the listener lands where they left.
QByteArray menuAuthorXml(const DiscPlan& plan, const MenuLayout& layout, MenuStart start, const QString& vob);
