// What a DVD-Video disc takes: the audio forms, the limits and the capacities that every check,
// conversion and writer of this program derives from.
#pragma once

#include <QtGlobal>

#include <algorithm>

namespace DvdDisc {
// Capacities in bytes, for the share the audio takes; the picture and disc structures come on top.
inline constexpr qint64 SingleLayerBytes = 4700372992;
inline constexpr qint64 DualLayerBytes = 8543666176;
// More chapters than this, and many authoring tools and players give up.
inline constexpr int CommonChapterLimit = 99;
// A WAV file of this many bytes (2 GB) or more is refused, by the intake and the conversion alike:
// the signed 32-bit sizes of a WAV header no longer reach that far.
inline constexpr qint64 FileSizeLimit = qint64(1) << 31;
// The extensible format tag many editors write for 24-bit audio; such a file is refused as not PCM.
inline constexpr quint16 ExtensibleFormatTag = 0xFFFE;

// LPCM carries at most this many bits per second, and never more than this many channels.
inline constexpr qint64 LpcmMaxBitRate = 6144000;
inline constexpr int LpcmMaxChannels = 8;

// The most channels of bits x rate that fit the bit rate: a whole number, rounded down.
constexpr int lpcmChannelsAt(int bits, qint32 rate)
{
    return int(std::min<qint64>(LpcmMaxChannels, LpcmMaxBitRate / (qint64(bits) * rate)));
}

struct LpcmFormat
{
    int bits;
    qint32 rate;
    int maxChannels;
};
constexpr LpcmFormat lpcmFormat(int bits, qint32 rate)
{
    return {bits, rate, lpcmChannelsAt(bits, rate)};
}
// The three LPCM forms a disc's audio may take, with the channels each carries (8, 5 and 2).
inline constexpr LpcmFormat LpcmFormats[] = {lpcmFormat(16, 48000), lpcmFormat(24, 48000), lpcmFormat(24, 96000)};
} // namespace DvdDisc
