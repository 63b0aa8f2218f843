#include "riffchunks.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace {

constexpr qint64 RiffHeaderBytes = 12;
constexpr qint64 RiffChunkHeaderBytes = 8;
constexpr qint64 W64HeaderBytes = 40;
constexpr qint64 W64ChunkHeaderBytes = 24;
// A file this many chunks deep is not audio anyone made; a walk must end in bounded time.
constexpr int MaxChunks = 100000;

// Wave64 names its chunks by GUIDs; the RIFF ones are the four letters followed by this tail.
constexpr unsigned char W64RiffGuid[16] = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                           0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr unsigned char W64Tail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

bool readAt(QIODevice& device, qint64 offset, char* buffer, qint64 len)
{
    return device.seek(offset) && device.read(buffer, len) == len;
}

} // namespace

bool RiffChunk::is(const char (&name)[5]) const
{
    return std::memcmp(id.data(), name, 4) == 0;
}

RiffChunks::RiffChunks(QIODevice& device) : m_device(device), m_end(device.size())
{
    char head[W64HeaderBytes];
    if (m_end < RiffHeaderBytes || !readAt(device, 0, head, RiffHeaderBytes))
        return;
    // Only WAVE forms: other RIFF forms are no audio the conversion reads.
    const bool wave = std::memcmp(head + 8, "WAVE", 4) == 0;
    if (std::memcmp(head, "RIFF", 4) == 0 && wave)
        m_form = Form::Riff;
    else if ((std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0) && wave)
        m_form = Form::Rf64;
    else if (std::memcmp(head, W64RiffGuid, 12) == 0 && m_end >= W64HeaderBytes &&
             readAt(device, 0, head, W64HeaderBytes) && std::memcmp(head, W64RiffGuid, sizeof W64RiffGuid) == 0)
        m_form = Form::W64;
    m_offset = m_form == Form::W64 ? W64HeaderBytes : RiffHeaderBytes;
}

RiffChunks::RiffChunks(QIODevice& device, qint64 begin, qint64 end)
    : m_device(device), m_form(Form::Riff), m_offset(begin), m_end(end)
{}

std::optional<RiffChunk> RiffChunks::next()
{
    if (m_form == Form::None || m_failed)
        return std::nullopt;
    const bool w64 = m_form == Form::W64;
    const qint64 headerBytes = w64 ? W64ChunkHeaderBytes : RiffChunkHeaderBytes;
    if (m_offset + headerBytes > m_end)
        return std::nullopt;
    char head[W64ChunkHeaderBytes];
    if (++m_count > MaxChunks || !readAt(m_device, m_offset, head, headerBytes)) {
        m_failed = true;
        return std::nullopt;
    }
    RiffChunk chunk;
    chunk.offset = m_offset;
    chunk.body = m_offset + headerBytes;
    if (w64) {
        if (std::memcmp(head + 4, W64Tail, sizeof W64Tail) == 0)
            std::memcpy(chunk.id.data(), head, 4);
        // 64-bit sizes that count the header itself; the next chunk starts on an 8-byte boundary.
        const quint64 size = qFromLittleEndian<quint64>(head + 16);
        if (size < quint64(W64ChunkHeaderBytes)) {
            m_failed = true;
            return std::nullopt;
        }
        // A size past the end is kept past the end (for the caller to judge) but the walk stops after it:
        // 64 bits of it would overflow any offset.
        if (size > quint64(m_end - m_offset)) {
            chunk.size = m_end - chunk.body + 1;
            m_offset = m_end;
        } else {
            chunk.size = qint64(size) - W64ChunkHeaderBytes;
            m_offset += qint64((size + 7) & ~quint64(7));
        }
    } else {
        std::memcpy(chunk.id.data(), head, 4);
        // Unsigned 32-bit sizes; an odd body is followed by a pad byte it does not count.
        chunk.size = qFromLittleEndian<quint32>(head + 4);
        m_offset = chunk.end() + (chunk.size & 1);
    }
    return chunk;
}
