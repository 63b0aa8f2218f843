// Writes the 44-byte header and walks a WAVE file's chunks to its format and samples.
#include "pcmlayout.h"

#include "riffchunks.h"

#include "intake/dvdvideo.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

void putLe32(char* p, quint32 value)
{
    qToLittleEndian<quint32>(value, p);
}

void putLe16(char* p, quint16 value)
{
    qToLittleEndian<quint16>(value, p);
}

// The tail that makes an extensible sub-format GUID one of the standard KSDATAFORMAT ones; the
// first two bytes are then the plain format tag (1 = integer PCM).
constexpr unsigned char GuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

} // namespace

QByteArray canonicalHeader(int channels, qint32 rate, int bits, qint64 dataBytes)
{
    QByteArray h(CanonicalHeaderBytes, '\0');
    char* p = h.data();
    const int blockAlign = channels * bits / 8;
    std::memcpy(p, "RIFF", 4);
    putLe32(p + 4, static_cast<quint32>(36 + dataBytes));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    putLe32(p + 16, 16);
    putLe16(p + 20, 1);
    putLe16(p + 22, static_cast<quint16>(channels));
    putLe32(p + 24, static_cast<quint32>(rate));
    putLe32(p + 28, static_cast<quint32>(rate * blockAlign));
    putLe16(p + 32, static_cast<quint16>(blockAlign));
    putLe16(p + 34, static_cast<quint16>(bits));
    std::memcpy(p + 36, "data", 4);
    putLe32(p + 40, static_cast<quint32>(dataBytes));
    return h;
}

std::optional<PcmLayout> findPcmLayout(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // Plain RIFF only: the header written anew has 32-bit sizes.
    RiffChunks chunks(file);
    if (chunks.form() != RiffChunks::Form::Riff)
        return std::nullopt;

    PcmLayout layout;
    bool haveFormat = false;
    while (const std::optional<RiffChunk> chunk = chunks.next()) {
        const qint64 chunkSize = chunk->size;
        const qint64 body = chunk->body;
        if (chunk->is("fmt ")) {
            if (chunkSize < 16)
                return std::nullopt;
            char fmt[40] = {};
            const qint64 want = std::min<qint64>(chunkSize, 40);
            if (!file.seek(body) || file.read(fmt, want) != want)
                return std::nullopt;
            quint16 tag = qFromLittleEndian<quint16>(fmt);
            layout.channels = qFromLittleEndian<quint16>(fmt + 2);
            layout.rate = qFromLittleEndian<qint32>(fmt + 4);
            const int blockAlign = qFromLittleEndian<quint16>(fmt + 12);
            layout.bits = qFromLittleEndian<quint16>(fmt + 14);
            if (tag == DvdDisc::ExtensibleFormatTag) {
                // Extensible: the sub-format says what the samples are; a valid-bits field under the
                // container width still means samples of the container width (low bits zero).
                if (want < 40 || qFromLittleEndian<quint16>(fmt + 16) < 22 ||
                    std::memcmp(fmt + 26, GuidTail, sizeof GuidTail) != 0)
                    return std::nullopt;
                tag = qFromLittleEndian<quint16>(fmt + 24);
            }
            if (tag != 1 || (layout.bits != 16 && layout.bits != 24) || layout.channels == 0 || layout.rate <= 0 ||
                blockAlign != layout.channels * layout.bits / 8)
                return std::nullopt;
            haveFormat = true;
        } else if (chunk->is("data")) {
            if (!haveFormat)
                return std::nullopt;
            const qint64 blockAlign = layout.channels * layout.bits / 8;
            const qint64 held = std::min(chunkSize, size - body);
            layout.dataOffset = body;
            layout.dataBytes = held - held % blockAlign;
            return layout;
        }
    }
    return std::nullopt;
}
