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
// The half-width picture, the DVD-Video size of either system with 352 pixels a line.
inline constexpr int HalfPictureWidth = 352;
// Volume labels are at most 32 characters of A-Z, 0-9 and "_".
inline constexpr int VolumeLabelLength = 32;

// The program stream of a title. Packs arrive at no more than 10.08 Mbit/s, the rate a player reads the
// disc at; the pack header states it in units of 50 bytes a second.
inline constexpr qint64 MuxBytesPerSecond = 1260000;
inline constexpr int MuxRateUnits = 25200;
// The system clock runs at 27 MHz; presentation times count its 90 kHz part.
inline constexpr qint64 SystemClockHz = 27000000;
inline constexpr qint64 SystemTicksPerClockTick = SystemClockHz / ClockTicksPerSecond;
// A pack cannot follow the one before it sooner than its 2048 bytes take at the mux rate (43,885.7
// ticks of 27 MHz, rounded up so the rate is never exceeded).
inline constexpr qint64 PackSystemTicks = (SectorBytes * SystemClockHz + MuxBytesPerSecond - 1) / MuxBytesPerSecond;
// The decoder's input buffers, as the system header of every navigation pack bounds them: video 232 KiB,
// private stream 1 (the LPCM) 58 KiB. A stream that overflows one is one a player may drop bytes of.
inline constexpr qint64 VideoBufferBytes = 232 * 1024;
inline constexpr qint64 LpcmBufferBytes = 58 * 1024;
// One LPCM unit lasts 150 ticks of 90 kHz; its number counts modulo 20 in the LPCM header.
inline constexpr qint64 LpcmUnitClockTicks = ClockTicksPerSecond / LpcmUnitsPerSecond;
inline constexpr int LpcmUnitNumberModulo = 20;
// Stream ids of the program stream.
inline constexpr int VideoStreamId = 0xE0;
inline constexpr int PrivateStream1Id = 0xBD;
inline constexpr int PaddingStreamId = 0xBE;
inline constexpr int PrivateStream2Id = 0xBF;
inline constexpr int SystemHeaderId = 0xBB;
// A navigation pack: pack header, system header, then the presentation control (980 bytes after its
// packet header) and the search information (1018), which the authoring program fills in.
inline constexpr int PackHeaderBytes = 14;
inline constexpr int SystemHeaderBytes = 24;
inline constexpr int NavControlBytes = 980;
inline constexpr int NavSearchBytes = 1018;
// MPEG-2 video start codes the still video is cut and rewritten at.
inline constexpr int PictureStartCode = 0x00;
inline constexpr int SequenceHeaderCode = 0xB3;
inline constexpr int GopStartCode = 0xB8;
inline constexpr int SequenceEndCode = 0xB7;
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
