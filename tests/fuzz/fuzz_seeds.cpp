// Writes the seed corpus for the inspection fuzzer: one file per header shape the tests exercise.
#include "wavbuilder.h"

#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: fuzz_seeds <corpus-folder>\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;

    QList<QPair<QString, WavShape>> seeds;
    seeds.append({QStringLiteral("canonical"), pcmShape(16, 48000, 2, 64)});
    seeds.append({QStringLiteral("24-96"), pcmShape(24, 96000, 2, 60)});

    WavShape extended = pcmShape(16, 44100, 1, 20);
    extended.firstChunkSize = 18;
    seeds.append({QStringLiteral("fmt18"), extended});

    WavShape odd = pcmShape(24, 48000, 2, 12);
    odd.firstChunkSize = 17;
    odd.chunksBeforeData = {chunk(QByteArrayLiteral("LIST"), QByteArrayLiteral("INFOISFT")),
                            chunk(QByteArrayLiteral("odd "), QByteArrayLiteral("abc"))};
    seeds.append({QStringLiteral("list-and-odd"), odd});

    WavShape extensible = pcmShape(24, 48000, 2, 12);
    extensible.formatTag = 0xFFFE;
    extensible.firstChunkSize = 40;
    seeds.append({QStringLiteral("extensible"), extensible});

    WavShape factFirst = pcmShape(16, 48000, 2, 8);
    factFirst.firstChunkId = QByteArrayLiteral("fact");
    seeds.append({QStringLiteral("first-not-fmt"), factFirst});

    WavShape lying = pcmShape(16, 48000, 2, 0x7FFFFFFF);
    lying.dataBytes = 4;
    seeds.append({QStringLiteral("data-past-end"), lying});

    WavShape noData = pcmShape(16, 48000, 2, 0);
    noData.withData = false;
    noData.chunksBeforeData = {chunkHeader(QByteArrayLiteral("LIST"), 0x7FFFFFFF)};
    seeds.append({QStringLiteral("huge-chunk"), noData});

    for (const auto& [name, shape] : seeds) {
        if (!writeWav(dir.filePath(name + QStringLiteral(".wav")), shape))
            return 1;
    }
    return 0;
}
