// The canonical PCM WAV header we write, and the search for integer PCM samples in a RIFF WAVE
// file whose samples can be kept byte for byte while only its header is written anew.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

inline constexpr qint64 CanonicalHeaderBytes = 44;

// RIFF, WAVE, a 16-byte "fmt " chunk with format tag 1, "data" of dataBytes: nothing else.
QByteArray canonicalHeader(int channels, qint32 rate, int bits, qint64 dataBytes);

// Where a WAVE file's little-endian integer samples lie and what they are.
struct PcmLayout
{
    int channels = 0;
    qint32 rate = 0;
    int bits = 0;
    qint64 dataOffset = 0;
    // Whole frames only, and only what the file really holds: a "data" size that runs past the end
    // (a cut file, a streaming writer's placeholder) is taken as far as the file goes.
    qint64 dataBytes = 0;
};

// The layout when the file is RIFF WAVE with integer PCM of 16 or 24 bits in containers of the same
// width (format tag 1, or the extensible tag with the PCM sub-format), whatever chunks surround them.
std::optional<PcmLayout> findPcmLayout(const QString& path);
