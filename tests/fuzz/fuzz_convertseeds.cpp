// Writes the seed corpus for the conversion fuzzer: small files in each container the decoding
// library reads, a FLAC that does not know its length among them.
#include "audiofixture.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: fuzz_convertseeds <corpus-folder>\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    struct Seed
    {
        const char* name;
        AudioFileType type;
        qint32 rate;
        int channels;
    };
    const Seed seeds[] = {
        {"pcm16-44k.wav", wavType(16), 44100, 2},       {"pcm24-48k.wav", wavType(24), 48000, 2},
        {"float-96k.wav", wavType(32, true), 96000, 1}, {"ext24-88k.wav", wavExtensibleType(24), 88200, 2},
        {"pcm8-22k.wav", wavType(8), 22050, 1},         {"aiff16-48k.aiff", aiffType(16), 48000, 2},
        {"w64-24-96k.w64", w64Type(24), 96000, 2},      {"flac16-44k.flac", flacType(16), 44100, 2},
        {"flac24-96k.flac", flacType(24), 96000, 6},
    };
    for (const Seed& seed : seeds) {
        if (!writeAudio(dir.filePath(QString::fromLatin1(seed.name)), seed.type, seed.rate, seed.channels,
                        tone(64, seed.channels, seed.rate)))
            return 1;
    }
    // Tagged files, so the tag reading is fuzzed from its fields: Vorbis comments and a WAV's INFO list.
    const AudioTags tags{"\xe6\x9b\xb2/\x01Title", "Album", "3/12"};
    if (!writeAudio(dir.filePath(QStringLiteral("tagged16-44k.flac")), flacType(16), 44100, 2, tone(64, 2, 44100),
                    tags) ||
        !writeAudio(dir.filePath(QStringLiteral("tagged16-48k.wav")), wavType(16), 48000, 2, tone(64, 2, 48000), tags))
        return 1;
    // A FLAC written to a pipe: STREAMINFO's total samples left at 0.
    QFile flac(dir.filePath(QStringLiteral("flac16-44k.flac")));
    if (!flac.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = streamedFlac(flac.readAll());
    QFile streamed(dir.filePath(QStringLiteral("streamed.flac")));
    return !bytes.isEmpty() && streamed.open(QIODevice::WriteOnly) && streamed.write(bytes) == bytes.size() ? 0 : 1;
}
