// Writes the seed corpus for the inspection fuzzer: one file per header shape the tests exercise.
#include "wavbuilder.h"

#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Shapes are gathered in a list first and written in one loop at the end, so a new seed needs only
// another append under a name of its own. Exit code 2 means wrong usage, 1 a folder or file that
// could not be written.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: fuzz_seeds <corpus-folder>\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself with any missing parents; one that already exists is fine.
    if (!dir.mkpath(u"."_s))
        return 1;

    QList<QPair<QString, WavShape>> seeds;
    seeds.append({u"canonical"_s, pcmShape(16, 48000, 2, 64)});
    seeds.append({u"24-96"_s, pcmShape(24, 96000, 2, 60)});

    WavShape extended = pcmShape(16, 44100, 1, 20);
    // 16 bytes of PCM fields plus the 2-byte extension size.
    extended.firstChunkSize = 18;
    seeds.append({u"fmt18"_s, extended});

    WavShape odd = pcmShape(24, 48000, 2, 12);
    // RIFF pads odd-sized chunks to an even offset, which a reader must allow for at 17 bytes here
    // and 3 in "odd ".
    odd.firstChunkSize = 17;
    odd.chunksBeforeData = {chunk(QByteArrayLiteral("LIST"), QByteArrayLiteral("INFOISFT")),
                            chunk(QByteArrayLiteral("odd "), QByteArrayLiteral("abc"))};
    seeds.append({u"list-and-odd"_s, odd});

    WavShape extensible = pcmShape(24, 48000, 2, 12);
    extensible.formatTag = 0xFFFE;
    // 18 bytes as above plus the 22-byte extension that tag 0xFFFE calls for.
    extensible.firstChunkSize = 40;
    seeds.append({u"extensible"_s, extensible});

    WavShape factFirst = pcmShape(16, 48000, 2, 8);
    factFirst.firstChunkId = QByteArrayLiteral("fact");
    seeds.append({u"first-not-fmt"_s, factFirst});

    WavShape lying = pcmShape(16, 48000, 2, 0x7FFFFFFF);
    // The size stated is 2147483647 bytes, against 4 present.
    lying.dataBytes = 4;
    seeds.append({u"data-past-end"_s, lying});

    WavShape noData = pcmShape(16, 48000, 2, 0);
    noData.withData = false;
    // Only a chunk header, with no body behind its claimed size.
    noData.chunksBeforeData = {chunkHeader(QByteArrayLiteral("LIST"), 0x7FFFFFFF)};
    seeds.append({u"huge-chunk"_s, noData});

    for (const auto& [name, shape] : seeds) {
        if (!writeWav(dir.filePath(name + u".wav"_s), shape))
            return 1;
    }
    return 0;
}
