// Walks the chunks of RIFF-family files (RIFF, RF64, BW64 and Sony Wave64) before the decoding
// library opens them: that library can loop for ever inside its open on a chunk whose size points
// past the end of the file, and no stop request reaches it there.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

enum class ChunkWalk
{
    NotRiff,    // another container: left to the decoding library
    Sound,      // every chunk before the samples lies inside the file
    Impossible, // a chunk's size cannot be right: refuse the file without decoding it
};

ChunkWalk walkChunks(QIODevice& device);
// The same for a file; an unreadable one is NotRiff (the decoding library then reports it).
ChunkWalk walkChunks(const QString& path);
