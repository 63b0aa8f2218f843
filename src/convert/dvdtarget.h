// The three DVD-Video LPCM formats a file can be converted to, and the arithmetic that goes with them.
#pragma once

#include "intake/dvdvideo.h"
#include "sourceformat.h"

#include <QString>

#include <optional>

// In the order of DvdDisc::LpcmFormats, whose bits, rate and channel limit each target takes.
enum class DvdTarget
{
    Pcm16_48,
    Pcm24_48,
    Pcm24_96,
};

int targetBits(DvdTarget target);
qint32 targetRate(DvdTarget target);
// "16Bit/48kHz", "24Bit/48kHz", "24Bit/96kHz".
QString targetText(DvdTarget target);
// The most channels that fit the bit rate at the target: 8, 5 and 2.
int targetMaxChannels(DvdTarget target);
// The target with exactly these bits and rate, if there is one.
std::optional<DvdTarget> dvdTargetOf(int bits, qint32 rate, bool isFloat = false);

// The target a set of files starts with, from the first file (the table's first row, else the first
// file added to an empty list; an unreadable one counts as an empty format): its own format when
// that is a DVD one, so the set is made like it; else 24/96 for a 24-bit source at 88.2 kHz or more,
// 24/48 for another 24-bit or a float source, 16/48 for anything else.
DvdTarget startTarget(const SourceFormat& first);

// The sample rates a source may have: below or above them a header is damaged or the audio is not
// worth a DVD, and every buffer of the conversion is sized for ratios within these bounds.
inline constexpr qint32 MinSourceRate = 8000;
inline constexpr qint32 MaxSourceRate = 768000;
bool isConvertibleRate(qint32 rate);

// Frames after resampling n frames: round(n * outRate / inRate), a half rounded up. Integers only,
// so the count does not depend on how a double rounds. Nothing when the count cannot be formed: a
// negative count, a rate of 0 or less, or a result beyond 64 bits.
std::optional<qint64> outputFrames(qint64 frames, qint32 inRate, qint32 outRate);
