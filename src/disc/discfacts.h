// The facts of a DVD-Video disc that only its making needs, in the same DvdDisc namespace as the intake's
// facts (the LPCM formats, the chapter limit, the disc sizes), which the format checks share.
#pragma once

#include "intake/dvdvideo.h"

#include <QtGlobal>

namespace DvdDisc {
// Everything on the disc, the program stream included, is laid out in sectors of this size.
inline constexpr qint64 SectorBytes = 2048;
// The authoring program closes a title VOB at this many sectors and goes on in the next
// VTS_01_<n>.VOB, so a reader must take VTS_01_1..9 in order.
inline constexpr qint64 VobSplitSectors = 524272;
// LPCM access units are 1/600 s: the multiplexer drops an incomplete last unit, so the stream it is
// given always holds whole units.
inline constexpr int LpcmUnitsPerSecond = 600;
// The substream of the first LPCM audio stream in private stream 1, and its header after that id.
inline constexpr int LpcmSubstream = 0xA0;
inline constexpr int LpcmHeaderBytes = 6;
// The LPCM header's first-unit pointer counts from its own second byte, four bytes before the samples.
inline constexpr int LpcmPointerBase = 4;
// Presentation times count 90,000 ticks a second.
inline constexpr qint64 ClockTicksPerSecond = 90000;
// A title VOB set holds at most this many VOB files.
inline constexpr int MaxTitleVobs = 9;
// The picture area a 4:3 picture is fitted into before it is squeezed to the DVD's 720 pixels.
inline constexpr int PictureWidth = 720;
// Volume labels are at most 32 characters of A-Z, 0-9 and "_".
inline constexpr int VolumeLabelLength = 32;
} // namespace DvdDisc

enum class VideoSystem
{
    Ntsc,
    Pal,
};

// Frame rate as a fraction and picture geometry of a video system.
struct VideoFacts
{
    qint64 fpsNum;
    qint64 fpsDen;
    int height;      // lines of the DVD picture (720 wide)
    int squareWidth; // width of the square-pixel 4:3 area of the same height
    int gop;         // the GOP length the DVD presets use
    const char* name;
};

constexpr VideoFacts videoFacts(VideoSystem system)
{
    return system == VideoSystem::Ntsc ? VideoFacts{30000, 1001, 480, 640, 18, "ntsc"}
                                       : VideoFacts{25, 1, 576, 768, 15, "pal"};
}
