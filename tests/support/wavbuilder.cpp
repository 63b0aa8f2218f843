/*
 * Assembles a WAV file in memory from a WavShape and writes it, or any other bytes, to disk.
 * wavBytes builds everything after the RIFF size first, so that this size can be taken from the
 * finished body. Sizes inside chunk headers come from the shape unchecked and may disagree with
 * the bytes that follow. Fields are little-endian whatever the host's byte order.
 */
#include "wavbuilder.h"

#include <QFile>
#include <QtEndian>

namespace {

void appendLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLe16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray chunkHeader(const QByteArray& id, qint32 size)
{
    QByteArray out = id.left(4);
    // The cast keeps the bit pattern, so a size of -1 is written as FF FF FF FF.
    appendLe32(out, static_cast<quint32>(size));
    return out;
}

QByteArray chunk(const QByteArray& id, const QByteArray& body)
{
    QByteArray out = chunkHeader(id, static_cast<qint32>(body.size()));
    out += body;
    if (body.size() % 2 != 0)
        out += '\0';
    return out;
}

QByteArray wavBytes(const WavShape& shape)
{
    // Only negative values ask for the derived figure, so a test can still write 0. Stereo 16-bit
    // at 48000 gives 4 and 192000.
    const qint32 blockAlign = shape.blockAlign >= 0 ? shape.blockAlign : shape.channels * shape.bitsPerSample / 8;
    const qint32 avg = shape.avgBytesPerSecond >= 0 ? shape.avgBytesPerSecond : shape.sampleRate * blockAlign;

    QByteArray body;
    body += shape.formType.left(4);
    body += chunkHeader(shape.firstChunkId, shape.firstChunkSize);
    QByteArray format;
    appendLe16(format, shape.formatTag);
    appendLe16(format, shape.channels);
    appendLe32(format, static_cast<quint32>(shape.sampleRate));
    appendLe32(format, static_cast<quint32>(avg));
    appendLe16(format, static_cast<quint16>(blockAlign));
    appendLe16(format, static_cast<quint16>(shape.bitsPerSample));
    // A size of 18 adds two zero bytes; a size below 16 still writes the whole 16-byte record.
    if (shape.firstChunkSize > 16)
        format += QByteArray(shape.firstChunkSize - 16, '\0');
    body += format;
    if (shape.firstChunkSize % 2 != 0)
        body += '\0';
    for (const QByteArray& c : shape.chunksBeforeData)
        body += c;
    if (shape.withData) {
        body += chunkHeader(QByteArrayLiteral("data"), shape.dataSize);
        // Lets the header promise more or less audio than is present. No pad byte follows
        // odd-sized audio.
        const qint64 audio = shape.dataBytes >= 0 ? shape.dataBytes : shape.dataSize;
        body += QByteArray(audio, '\0');
    }

    // The RIFF size leaves out its own 8 bytes: a canonical file with 100 data bytes stores 136
    // and is 144 long.
    QByteArray out = shape.riffId.left(4);
    appendLe32(out, static_cast<quint32>(body.size()));
    out += body;
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

bool writeWav(const QString& path, const WavShape& shape)
{
    return writeFile(path, wavBytes(shape));
}

QByteArray withLe32(QByteArray bytes, qsizetype offset, qint32 value)
{
    // A field that would not fit whole leaves the bytes unchanged.
    if (offset < 0 || offset + 4 > bytes.size())
        return bytes;
    qToLittleEndian(static_cast<quint32>(value), bytes.data() + offset);
    return bytes;
}

bool writeSparse(const QString& path, const QByteArray& head, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(head) != head.size())
        return false;
    // Growing the file after the head is written leaves the rest unwritten; a length shorter than
    // head would cut it.
    return file.resize(length);
}

WavShape pcmShape(qint16 bits, qint32 rate, quint16 channels, qint32 dataSize)
{
    WavShape shape;
    shape.bitsPerSample = bits;
    shape.sampleRate = rate;
    shape.channels = channels;
    shape.dataSize = dataSize;
    return shape;
}
