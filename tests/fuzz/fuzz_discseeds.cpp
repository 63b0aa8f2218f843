// Writes the seed corpus for the disc read-back fuzzer: a small title set IFO and a pack of LPCM.
#include "discbytes.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: fuzz_discseeds <corpus-folder>\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    const QList<QPair<QString, QByteArray>> seeds{{QStringLiteral("ifo"), smallIfo()},
                                                  {QStringLiteral("pack"), lpcmPack(1000, 'x')},
                                                  {QStringLiteral("full-pack"), lpcmPack(2048 - 41, 'y')}};
    for (const auto& [name, bytes] : seeds) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}
