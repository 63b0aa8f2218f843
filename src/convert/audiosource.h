// Reads any audio file the decoding library knows (WAV of every width, extensible WAV, FLAC, AIFF,
// W64, ...) as interleaved frames of doubles, full scale at +-1.0.
#pragma once

#include "sourceformat.h"

#include <QString>

#include <memory>
#include <optional>

class AudioSource
{
public:
    // Opens the file; isOpen() tells whether it could be decoded.
    explicit AudioSource(const QString& path);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    bool isOpen() const;
    const SourceFormat& format() const;
    // Up to frames frames into buffer (frames x channels doubles): the count read, 0 at the end,
    // -1 when reading fails. Integer samples come as exact multiples of 2^-(bits-1).
    qint64 read(double* buffer, qint64 frames);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    SourceFormat m_format;
};

// The format of a file without reading its audio; nothing when it cannot be decoded. May take as
// long as the decoding library takes to open the file: call it off the GUI thread.
std::optional<SourceFormat> probeFile(const QString& path);
