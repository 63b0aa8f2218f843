// The chunk walk of RIFF-family files. Only sizes are judged: what the chunks hold is the decoding
// library's business once the walk has shown that every size it will follow stays inside the file.
#include "chunkwalk.h"

#include "riffchunks.h"

#include <QFile>

namespace {

// The sub-chunks of a LIST chunk must each lie inside it: the library walks them too.
bool listSound(QIODevice& device, qint64 begin, qint64 end)
{
    RiffChunks chunks(device, begin, end);
    while (const std::optional<RiffChunk> chunk = chunks.next()) {
        if (chunk->end() > end)
            return false;
    }
    return !chunks.failed();
}

} // namespace

ChunkWalk walkChunks(QIODevice& device)
{
    const qint64 fileSize = device.size();
    RiffChunks chunks(device);
    if (chunks.form() == RiffChunks::Form::None)
        return ChunkWalk::NotRiff;
    while (const std::optional<RiffChunk> chunk = chunks.next()) {
        // The samples may run past the end (a cut file, a streaming writer's placeholder, RF64's
        // 0xFFFFFFFF that defers to "ds64"): the library reads what is there. Nothing after them
        // is walked.
        if (chunk->is("data"))
            return ChunkWalk::Sound;
        if (chunk->end() > fileSize)
            return ChunkWalk::Impossible;
        if (chunks.form() != RiffChunks::Form::W64 && chunk->is("LIST") && chunk->size >= 4 &&
            !listSound(device, chunk->body + 4, chunk->end()))
            return ChunkWalk::Impossible;
    }
    return chunks.failed() ? ChunkWalk::Impossible : ChunkWalk::Sound;
}

ChunkWalk walkChunks(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ChunkWalk::NotRiff;
    return walkChunks(file);
}
