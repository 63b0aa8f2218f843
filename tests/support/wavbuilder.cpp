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

QByteArray wavBytes(const WavSpec& spec)
{
    const qint32 blockAlign = spec.blockAlign >= 0 ? spec.blockAlign : spec.channels * spec.bitsPerSample / 8;
    const qint32 avg = spec.avgBytesPerSecond >= 0 ? spec.avgBytesPerSecond : spec.sampleRate * blockAlign;

    QByteArray body;
    body += spec.formType.left(4);
    body += chunkHeader(spec.firstChunkId, spec.firstChunkSize);
    QByteArray format;
    appendLe16(format, spec.formatTag);
    appendLe16(format, spec.channels);
    appendLe32(format, static_cast<quint32>(spec.sampleRate));
    appendLe32(format, static_cast<quint32>(avg));
    appendLe16(format, static_cast<quint16>(blockAlign));
    appendLe16(format, static_cast<quint16>(spec.bitsPerSample));
    if (spec.firstChunkSize > 16)
        format += QByteArray(spec.firstChunkSize - 16, '\0');
    body += format;
    if (spec.firstChunkSize % 2 != 0)
        body += '\0';
    for (const QByteArray& c : spec.chunksBeforeData)
        body += c;
    if (spec.withData) {
        body += chunkHeader(QByteArrayLiteral("data"), spec.dataSize);
        const qint64 audio = spec.dataBytes >= 0 ? spec.dataBytes : spec.dataSize;
        body += QByteArray(audio, '\0');
    }

    QByteArray out = spec.riffId.left(4);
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

bool writeWav(const QString& path, const WavSpec& spec)
{
    return writeFile(path, wavBytes(spec));
}

QByteArray withLe32(QByteArray bytes, qsizetype offset, qint32 value)
{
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
    return file.resize(length);
}

WavSpec pcmSpec(qint16 bits, qint32 rate, quint16 channels, qint32 dataSize)
{
    WavSpec spec;
    spec.bitsPerSample = bits;
    spec.sampleRate = rate;
    spec.channels = channels;
    spec.dataSize = dataSize;
    return spec;
}
