#include "discverify.h"

#include "discreader.h"
#include "lpcmstream.h"
#include "texts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The IFO's title structure against the plan; the name of the first field that differs, or empty.
QString ifoDifference(const IfoSummary& ifo, const DiscPlan& plan)
{
    const int tracks = int(plan.tracks.size());
    if (ifo.titles != 1 || ifo.pgcs != 1)
        return QStringLiteral(u"タイトル数");
    if (ifo.chapters != tracks || ifo.programCells.size() != tracks || ifo.cells.size() != tracks)
        return QStringLiteral(u"チャプター数");
    for (int k = 0; k < tracks; ++k) {
        if (ifo.programCells.at(k) != k + 1 || ifo.chapterCells.at(k) != k + 1)
            return QStringLiteral(u"チャプターとセルの対応");
    }
    if (ifo.pictureWidth != plan.pictureWidth)
        return QStringLiteral(u"映像の属性");
    if (ifo.audioStreams != 1 || ifo.audioCoding != 4 || ifo.audioBits != plan.format.bits ||
        ifo.audioRate != plan.format.rate || ifo.audioChannels != plan.format.channels)
        return QStringLiteral(u"音声の属性");
    const int fps = plan.system == VideoSystem::Ntsc ? 30 : 25;
    for (int k = 0; k < tracks; ++k) {
        const IfoCell& cell = ifo.cells.at(k);
        if (k > 0 && !cell.seamless)
            return QStringLiteral(u"シームレス再生の指定");
        // The authoring program counts an NTSC cell's 90 kHz length in seconds of 90,090 ticks, 30 frames
        // each, rounded to the nearest frame: the planned frames exactly, as in PAL.
        if (cell.fps != fps || cell.frames != plan.chapterFrames(k))
            return QStringLiteral(u"セルの再生時間");
    }
    return {};
}

} // namespace

QString verifyDisc(const DiscPlan& plan, const QString& videoTs, const std::function<bool(double)>& progress)
{
    const QDir dir(videoTs);
    QFile ifoFile(dir.filePath(QStringLiteral("VTS_01_0.IFO")));
    if (!ifoFile.open(QIODevice::ReadOnly))
        return DiscTexts::IfoUnreadable.arg(ifoFile.errorString());
    // The IFO of one title is a few kilobytes; a megabyte bounds a hostile one.
    const IfoSummary ifo = readVtsIfo(ifoFile.read(1 << 20));
    if (!ifo.error.isEmpty())
        return DiscTexts::IfoUnreadable.arg(ifo.error);
    const QString difference = ifoDifference(ifo, plan);
    if (!difference.isEmpty())
        return DiscTexts::IfoMismatch.arg(difference);

    LpcmStream planned(plan);
    QByteArray expected;
    qsizetype used = 0; // bytes of expected already compared
    qint64 compared = 0;
    QString mismatch;
    // The clock of the first packet with a PTS: every later one must lie where its bytes put it.
    std::optional<std::pair<qint64, qint64>> clockBase; // PTS and stream byte of its first unit
    const qint64 bytesPerSecond = qint64(plan.format.rate) * plan.format.frameBytes();
    // Compares each payload with the planned stream as it comes, a block of the stream at a time.
    auto sink = [&](const LpcmPacket& packet) {
        if (packet.pts && mismatch.isEmpty()) {
            const qint64 unit = compared + packet.firstUnitPointer - DvdDisc::LpcmPointerBase;
            if (!clockBase)
                clockBase = std::make_pair(*packet.pts, unit);
            // Within one tick: |dPTS - dBytes x 90000 / bytesPerSecond| <= 1, kept in integers.
            const qint64 drift = (*packet.pts - clockBase->first) * bytesPerSecond -
                                 (unit - clockBase->second) * DvdDisc::ClockTicksPerSecond;
            if (qAbs(drift) > bytesPerSecond) {
                mismatch = DiscTexts::ClockMismatch.arg(compared);
                return;
            }
        }
        QByteArrayView payload = packet.payload;
        while (!payload.isEmpty() && mismatch.isEmpty()) {
            if (used == expected.size()) {
                expected = planned.next();
                used = 0;
                if (expected.isEmpty()) {
                    mismatch = planned.failed() ? DiscTexts::TrackChangedDuringCheck.arg(planned.error())
                                                : DiscTexts::AudioLong.arg(plan.lpcmBytes());
                    return;
                }
            }
            const qsizetype n = std::min(payload.size(), expected.size() - used);
            const QByteArrayView want(expected.constData() + used, n);
            if (payload.first(n) != want) {
                qsizetype k = 0;
                while (payload.at(k) == want.at(k))
                    ++k;
                mismatch = DiscTexts::AudioMismatch.arg(compared + k);
                return;
            }
            payload = payload.sliced(n);
            used += n;
            compared += n;
        }
    };

    const QString problem = readTitlePacks(
        videoTs,
        [&](const QString& vob, QByteArrayView pack) {
            const QString malformed = lpcmPayloads(pack, sink);
            return malformed.isEmpty() ? mismatch : DiscTexts::FileUnreadable.arg(vob, malformed);
        },
        [&](qint64) {
            return !progress || progress(double(compared) / double(std::max<qint64>(1, plan.lpcmBytes())));
        });
    if (!problem.isEmpty())
        return problem;
    if (compared != plan.lpcmBytes())
        return DiscTexts::AudioShort.arg(compared).arg(plan.lpcmBytes());
    return {};
}

QString readTitlePacks(const QString& videoTs, const std::function<QString(const QString&, QByteArrayView)>& pack,
                       const std::function<bool(qint64)>& progress)
{
    const QDir dir(videoTs);
    constexpr qint64 PacksPerRead = 512;
    qint64 packs = 0;
    for (int vob = 1; vob <= DvdDisc::MaxTitleVobs; ++vob) {
        const QString name = QStringLiteral("VTS_01_%1.VOB").arg(vob);
        QFile file(dir.filePath(name));
        if (!file.exists())
            break;
        if (!file.open(QIODevice::ReadOnly))
            return DiscTexts::FileUnreadable.arg(name, file.errorString());
        // Players read a VOB file only up to the size at which the authoring program starts the next one.
        if (file.size() % DvdDisc::SectorBytes != 0 || file.size() > DvdDisc::VobSplitSectors * DvdDisc::SectorBytes)
            return DiscTexts::FileUnreadable.arg(name, QStringLiteral(u"not whole packs of a VOB file's size"));
        while (!file.atEnd()) {
            const QByteArray block = file.read(PacksPerRead * DvdDisc::SectorBytes);
            if (block.isEmpty() || block.size() % DvdDisc::SectorBytes != 0)
                return DiscTexts::FileUnreadable.arg(name, file.errorString());
            for (qsizetype at = 0; at < block.size(); at += DvdDisc::SectorBytes) {
                const QString fault = pack(name, QByteArrayView(block).sliced(at, DvdDisc::SectorBytes));
                if (!fault.isEmpty())
                    return fault;
                ++packs;
            }
            if (progress && !progress(packs))
                return DiscTexts::Cancelled;
        }
    }
    return {};
}
