// The one door to the decoding library: reads any audio file it knows (WAV of every width, extensible
// WAV, FLAC, AIFF, W64, ...) as interleaved frames of doubles, full scale at +-1.0, with the texts of its
// tags. Every file passes the chunk walk first: one that would hang the library's open never reaches it.
#pragma once

#include "sourceformat.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class AudioDecoder
{
public:
    enum class Tag
    {
        Title,
        Album,
        Artist,
        TrackNumber,
    };

    // Opens the file; isOpen() tells whether it could be decoded.
    explicit AudioDecoder(const QString& path);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    bool isOpen() const;
    const SourceFormat& format() const;
    // A tag's text as the file holds it, in whatever encoding; empty when it has none.
    QByteArray tag(Tag which) const;
    // Up to frames frames into buffer (frames x channels doubles): the count read, 0 at the end,
    // -1 when reading fails. Integer samples come as exact multiples of 2^-(bits-1).
    qint64 read(double* buffer, qint64 frames);
    // Moves so that the next read starts at frame, counted from the start of the file: by seeking
    // where the file has a known length and allows it, else (a FLAC written to a pipe, which knows no
    // length) by reading and discarding. The frame reached: less than frame when the file ends first
    // or a stop is requested on the way, -1 when reading or seeking fails or frame lies behind a
    // position that cannot be gone back to.
    qint64 seek(qint64 frame, std::stop_token stop = {});

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    SourceFormat m_format;
    qint64 m_position = 0; // the frame the next read starts at
};

// The format of a file without reading its audio; nothing when it cannot be decoded. May take as
// long as the decoding library takes to open the file: call it off the GUI thread.
std::optional<SourceFormat> probeFile(const QString& path);
// How the readers of a list find a file's format: probeFile, or a stand-in that tests hold.
using FormatProbe = std::function<std::optional<SourceFormat>(const QString& path)>;
