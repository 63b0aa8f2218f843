// The chunk walk of RIFF-family files. Only sizes are judged: what the chunks hold is the decoding
// library's business once the walk has shown that every size it will follow stays inside the file.
#include "chunkwalk.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

constexpr qint64 RiffHeaderBytes = 12;
constexpr qint64 RiffChunkHeaderBytes = 8;
constexpr qint64 W64HeaderBytes = 40;
constexpr qint64 W64ChunkHeaderBytes = 24;
// A file this many chunks deep is not audio anyone made; the walk must end in bounded time.
constexpr int MaxChunks = 100000;

// Wave64 names its chunks by GUIDs; the RIFF ones are the four letters followed by this tail.
constexpr unsigned char W64RiffGuid[16] = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                           0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr unsigned char W64Tail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

bool readAt(QIODevice& device, qint64 offset, char* buffer, qint64 len)
{
    return device.seek(offset) && device.read(buffer, len) == len;
}

// The sub-chunks of a LIST chunk must each lie inside it: the library walks them too.
bool listSound(QIODevice& device, qint64 begin, qint64 end)
{
    int count = 0;
    for (qint64 offset = begin; offset + RiffChunkHeaderBytes <= end; ++count) {
        if (count > MaxChunks)
            return false;
        char head[RiffChunkHeaderBytes];
        if (!readAt(device, offset, head, RiffChunkHeaderBytes))
            return false;
        const qint64 size = qFromLittleEndian<quint32>(head + 4);
        const qint64 bodyEnd = offset + RiffChunkHeaderBytes + size;
        if (bodyEnd > end)
            return false;
        offset = bodyEnd + (size & 1);
    }
    return true;
}

ChunkWalk walkRiff(QIODevice& device, qint64 fileSize)
{
    qint64 offset = RiffHeaderBytes;
    for (int count = 0; offset + RiffChunkHeaderBytes <= fileSize; ++count) {
        if (count > MaxChunks)
            return ChunkWalk::Impossible;
        char head[RiffChunkHeaderBytes];
        if (!readAt(device, offset, head, RiffChunkHeaderBytes))
            return ChunkWalk::Impossible;
        const qint64 size = qFromLittleEndian<quint32>(head + 4);
        const qint64 body = offset + RiffChunkHeaderBytes;
        // The samples may run past the end (a cut file, a streaming writer's placeholder, RF64's
        // 0xFFFFFFFF that defers to "ds64"): the library reads what is there. Nothing after them
        // is walked.
        if (std::memcmp(head, "data", 4) == 0)
            return ChunkWalk::Sound;
        if (body + size > fileSize)
            return ChunkWalk::Impossible;
        if (std::memcmp(head, "LIST", 4) == 0 && size >= 4 && !listSound(device, body + 4, body + size))
            return ChunkWalk::Impossible;
        offset = body + size + (size & 1);
    }
    return ChunkWalk::Sound;
}

ChunkWalk walkW64(QIODevice& device, qint64 fileSize)
{
    qint64 offset = W64HeaderBytes;
    for (int count = 0; offset + W64ChunkHeaderBytes <= fileSize; ++count) {
        if (count > MaxChunks)
            return ChunkWalk::Impossible;
        char head[W64ChunkHeaderBytes];
        if (!readAt(device, offset, head, W64ChunkHeaderBytes))
            return ChunkWalk::Impossible;
        // Wave64 sizes count the 24-byte header and are 64-bit; chunks start on 8-byte boundaries.
        const quint64 size = qFromLittleEndian<quint64>(head + 16);
        if (size < quint64(W64ChunkHeaderBytes))
            return ChunkWalk::Impossible;
        if (std::memcmp(head, "data", 4) == 0 && std::memcmp(head + 4, W64Tail, sizeof W64Tail) == 0)
            return ChunkWalk::Sound;
        if (size > quint64(fileSize - offset))
            return ChunkWalk::Impossible;
        offset += qint64((size + 7) & ~quint64(7));
    }
    return ChunkWalk::Sound;
}

} // namespace

ChunkWalk walkChunks(QIODevice& device)
{
    const qint64 fileSize = device.size();
    char head[W64HeaderBytes];
    if (fileSize < RiffHeaderBytes || !readAt(device, 0, head, RiffHeaderBytes))
        return ChunkWalk::NotRiff;
    const bool riff =
        std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0;
    // Only WAVE forms go to the decoding library as WAV; other RIFF forms it does not open at all.
    if (riff)
        return std::memcmp(head + 8, "WAVE", 4) == 0 ? walkRiff(device, fileSize) : ChunkWalk::NotRiff;
    if (std::memcmp(head, W64RiffGuid, 12) == 0) {
        if (fileSize < W64HeaderBytes || !readAt(device, 0, head, W64HeaderBytes) ||
            std::memcmp(head, W64RiffGuid, sizeof W64RiffGuid) != 0)
            return ChunkWalk::NotRiff;
        return walkW64(device, fileSize);
    }
    return ChunkWalk::NotRiff;
}

ChunkWalk walkChunks(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ChunkWalk::NotRiff;
    return walkChunks(file);
}
