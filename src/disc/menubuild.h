// Makes the program streams of the song menu's pages: each page's picture as one GOP with silence, written
// by our own program-stream writer, and its buttons added by the subpicture multiplexer.
#pragma once

#include "menulayout.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <stop_token>

// What the window drew for one page, as PNG bytes: the page in square pixels, and the highlight and select
// images of its buttons at the DVD's 720 pixels, few colours and no smoothing.
struct MenuImages
{
    QByteArray picture;
    QByteArray highlight;
    QByteArray select;
};

struct DiscMenu
{
    MenuStart start = MenuStart::Menu;
    QList<MenuImages> pages;
};

namespace MenuTools {
// The subpicture multiplexer comes with the authoring program.
inline constexpr char Spumux[] = "spumux";
// One GOP a page: the last frame is held for as long as the listener looks at it. The rate is that of a
// sharp picture, as text needs; the page is shown still, so no rate is kept up for long.
inline constexpr int PageKbits = 4000;
inline constexpr int PageMaxKbits = 8000;
// Encoded GOPs per page: the template is taken from the last but one.
inline constexpr int PageGops = 3;
inline const QString Silence = QStringLiteral("silence.pcm");
} // namespace MenuTools

// The plan of one page's stream: the silence as its only track, in the title's own LPCM format. A player
// that meets another format where the title returns to the menu restarts its decoder there, and one
// drops the title's last samples and never ends.
DiscPlan menuPagePlan(VideoSystem system, const DiscFormat& format, const QString& silencePath);

// The ffmpeg arguments that encode a page's frame into PageGops GOPs.
QStringList menuEncodeArguments(VideoSystem system, const QString& frame, const QString& video);

// Writes every page's stream with its buttons into workDir (menu1_sp.mpg...) and page 1's stream without
// buttons (menu1.mpg) for the video manager, its silence in format, the title's. Returns an empty text, or what failed
// as the user reads it. Each outside program is checked by its exit and messages and its output read back.
QString buildMenuStreams(const MenuLayout& layout, const DiscMenu& menu, const DiscFormat& format,
                         const QString& workDir, std::stop_token stop,
                         const std::function<void(double)>& progress = {});
