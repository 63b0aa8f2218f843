// The chunks of a RIFF-family file (RIFF, RF64 and BW64 WAVE, Sony Wave64), one after another: the one
// walk the conversion's own readers share, the size check before the decoding library opens a file and
// the search for samples that can be kept byte for byte.
#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

class QIODevice;

struct RiffChunk
{
    // The four letters naming the chunk; a Wave64 chunk whose GUID is not one of the RIFF-named ones has
    // four zero bytes.
    std::array<char, 4> id{};
    qint64 offset = 0; // first byte of the chunk's header
    qint64 body = 0;   // first byte of its body
    qint64 size = 0;   // bytes of the body as the header gives them: it may run past the end of the file

    bool is(const char (&name)[5]) const;
    qint64 end() const { return body + size; }
};

class RiffChunks
{
public:
    enum class Form
    {
        None, // not a RIFF-family WAVE file
        Riff, // RIFF WAVE: 32-bit sizes, odd bodies followed by a pad byte
        Rf64, // RF64 or BW64 WAVE: laid out as RIFF, the sizes of 2^32-1 deferring to "ds64"
        W64,  // Sony Wave64: GUIDs, 64-bit sizes counting the 24-byte header, 8-byte alignment
    };

    // Reads the file's header; the chunks follow it.
    explicit RiffChunks(QIODevice& device);
    // The RIFF chunks inside [begin, end), as in a LIST chunk's body.
    RiffChunks(QIODevice& device, qint64 begin, qint64 end);

    Form form() const { return m_form; }
    // The next chunk whose header lies inside the file (or the range); none at the end or when the walk
    // cannot go on: then failed() tells whether it ended in a header that could not be read, a Wave64
    // size shorter than its own header, or more chunks than any real file has.
    std::optional<RiffChunk> next();
    bool failed() const { return m_failed; }

private:
    QIODevice& m_device;
    Form m_form = Form::None;
    qint64 m_offset = 0;
    qint64 m_end = 0;
    int m_count = 0;
    bool m_failed = false;
};
