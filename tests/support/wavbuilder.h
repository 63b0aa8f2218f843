// Builds WAV headers byte by byte so tests can make exactly the file shape a case needs.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct WavShape
{
    QByteArray riffId = QByteArrayLiteral("RIFF");
    QByteArray formType = QByteArrayLiteral("WAVE");
    QByteArray firstChunkId = QByteArrayLiteral("fmt ");
    qint32 firstChunkSize = 16; // bytes after the 16 of the format record are written as zeros
    quint16 formatTag = 1;
    quint16 channels = 2;
    qint32 sampleRate = 48000;
    qint32 avgBytesPerSecond = -1; // -1: sampleRate * blockAlign
    qint32 blockAlign = -1;        // -1: channels * bits / 8
    qint16 bitsPerSample = 16;
    QList<QByteArray> chunksBeforeData; // whole chunks (see chunk()), written after the format chunk
    bool withData = true;
    qint32 dataSize = 0;
    qint64 dataBytes = -1; // bytes of audio actually written; -1: dataSize (zeros)
};

// A chunk: 4-byte id, little-endian size, body, and a pad byte when the body is odd-sized.
QByteArray chunk(const QByteArray& id, const QByteArray& body);
// A chunk header alone with any size field (for sizes that lie).
QByteArray chunkHeader(const QByteArray& id, qint32 size);

QByteArray wavBytes(const WavShape& shape);
// Writes the bytes to path; returns false when the file cannot be written.
bool writeFile(const QString& path, const QByteArray& bytes);
bool writeWav(const QString& path, const WavShape& shape);
// bytes with the 32-bit little-endian field at offset replaced, for fields the shape cannot express
// (a negative average bytes per second, a RIFF size that lies).
QByteArray withLe32(QByteArray bytes, qsizetype offset, qint32 value);
// A sparse file of the given length whose first bytes are head (nothing else takes disk space).
bool writeSparse(const QString& path, const QByteArray& head, qint64 length);

// A canonical 44-byte-header PCM file: bits/rate/channels with the given number of data bytes.
WavShape pcmShape(qint16 bits, qint32 rate, quint16 channels, qint32 dataSize);
