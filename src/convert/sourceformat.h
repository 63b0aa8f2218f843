// What a source file holds, as found by decoding its header: the facts the target choice and the
// dialog's "format found" column need.
#pragma once

#include <QString>

struct SourceFormat
{
    enum class Container
    {
        Wav,
        WavExtensible,
        Flac,
        Aiff,
        W64,
        Other,
    };
    Container container = Container::Other;
    int bits = 0; // bits per sample as stored; 0 for compressed encodings other than FLAC
    bool isFloat = false;
    qint32 rate = 0;
    int channels = 0;
    // The frames the header announces; UnknownFrames when it does not say (a FLAC written to a pipe
    // leaves its total at 0, and the decoding library then knows no length).
    qint64 frames = 0;
    static constexpr qint64 UnknownFrames = -1;

    friend bool operator==(const SourceFormat&, const SourceFormat&) = default;
};

// "24Bit/44.1kHz 2ch 拡張形式": bits, rate in kHz with its decimals only where needed, channels, marks.
QString formatText(const SourceFormat& format);
