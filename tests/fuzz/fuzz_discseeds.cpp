// Writes the seed corpora for the disc read-back fuzzers: a small title set IFO, the menus of a title set
// and of a video manager, and a pack of LPCM into
// the first folder, a title as our program stream writer makes it (cells first) into the second; the title must
// pass the stream audit.
#include "discbytes.h"
#include "streamfuzzplan.h"
#include "wavbuilder.h"

#include "disc/programstream.h"
#include "disc/streamaudit.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// A written title of the fuzzing plan (silent tracks, the encoder-shaped GOP), behind its cells' sectors.
bool writeStreamSeed(const QDir& dir)
{
    QTemporaryDir tracks;
    QStringList paths;
    const DiscPlan shape = streamFuzzPlan({});
    for (const PlannedTrack& track : shape.tracks) {
        paths.append(tracks.filePath(QStringLiteral("%1.wav").arg(paths.size())));
        if (!writeWav(paths.last(), pcmShape(16, 48000, 2, qint32(track.frames * 4))))
            return false;
    }
    const DiscPlan plan = streamFuzzPlan(paths);
    QString problem;
    const GopTemplate still = takeGopTemplate(stillGop(18) + stillGop(18) + stillGop(18), 18, &problem);
    const StreamSchedule schedule = scheduleProgramStream(plan, still);
    QByteArray stream;
    QBuffer buffer(&stream);
    buffer.open(QIODevice::WriteOnly);
    if (!problem.isEmpty() || !schedule.problem.isEmpty() ||
        !writeProgramStream(plan, still, schedule, buffer).isEmpty())
        return false;
    QByteArray seed;
    const QList<int> gops = gopLengths(plan);
    qint64 frame = 0;
    qsizetype gop = 0;
    PackWalk walk(plan, still, schedule);
    StreamSchedule::Pack pack;
    for (qint64 k = 0; walk.next(&pack); ++k) {
        if (pack.kind != StreamSchedule::Nav)
            continue;
        for (const PlannedTrack& track : plan.tracks) {
            if (track.chapterFrame == frame) {
                const char sector[4] = {char(k >> 24), char(k >> 16), char(k >> 8), char(k)};
                seed.append(sector, 4);
            }
        }
        frame += gops.at(gop++);
    }
    // A seed the audit refuses would start the fuzzer off the paths of a good title.
    QList<qint64> cells;
    for (qsizetype k = 0; k + 4 <= seed.size(); k += 4)
        cells.append((qint64(quint8(seed[k])) << 24) | (quint8(seed[k + 1]) << 16) | (quint8(seed[k + 2]) << 8) |
                     quint8(seed[k + 3]));
    TitleAudit audit(plan, cells);
    for (qsizetype at = 0; at < stream.size(); at += DvdDisc::SectorBytes) {
        if (const QString fault = audit.addPack(QByteArrayView(stream).sliced(at, DvdDisc::SectorBytes));
            !fault.isEmpty()) {
            QTextStream(stderr) << "the seed title fails the audit: " << fault << '\n';
            return false;
        }
    }
    if (const QString fault = audit.finish(); !fault.isEmpty()) {
        QTextStream(stderr) << "the seed title fails the audit: " << fault << '\n';
        return false;
    }
    QFile file(dir.filePath(QStringLiteral("title")));
    return dir.mkpath(QStringLiteral(".")) && file.open(QIODevice::WriteOnly) && file.write(seed + stream) > 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        QTextStream(stderr) << "usage: fuzz_discseeds <reader-corpus-folder> <stream-corpus-folder>\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    const QList<QPair<QString, QByteArray>> seeds{{QStringLiteral("ifo"), smallIfo()},
                                                  {QStringLiteral("menus"), smallMenuIfo(false)},
                                                  {QStringLiteral("manager"), smallMenuIfo(true)},
                                                  {QStringLiteral("pack"), lpcmPack(1000, 'x')},
                                                  {QStringLiteral("full-pack"), lpcmPack(2048 - 41, 'y')}};
    for (const auto& [name, bytes] : seeds) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    return writeStreamSeed(QDir(QString::fromLocal8Bit(argv[2]))) ? 0 : 1;
}
