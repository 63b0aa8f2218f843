#include "discestimate.h"

#include "disctools.h"
#include "menulayout.h"
#include "programstream.h"
#include "stillvideo.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qint64 Sector = DvdDisc::SectorBytes;

// The authoring program's tables of an IFO file (its header, the chapters, the program chains with their
// cells, the menus' chains, the time map, the cell addresses) in sectors, bounded for 99 chapters and menu
// pages; each VOBU adds 4 bytes to an address map.
constexpr qint64 IfoTableSectors = 48;
// genisoimage's system area, volume descriptors, path tables, directories, the UDF structures up to its anchor
// at sector 256, and the padding after the files (measured: 908 KiB for a disc of five files).
constexpr qint64 ImageStructureBytes = 2 * 1024 * 1024;

qint64 sectorsOf(qint64 bytes)
{
    return (bytes + Sector - 1) / Sector;
}

} // namespace

DiscSize discSize(const DiscPlan& plan, qint64 titlePacks, qint64 menuBytes, qint64 menuVobus)
{
    // Each IFO has its backup; the title set's map lists every GOP of the title (one VOBU each) and its menu's.
    const qint64 titleVobus = gopLengths(plan).size();
    const qint64 vtsIfo = IfoTableSectors + sectorsOf(4 * (titleVobus + 1)) + sectorsOf(4 * (menuVobus + 1));
    const qint64 vmgIfo = IfoTableSectors + sectorsOf(4 * (menuVobus + 1));
    DiscSize size;
    size.folder = titlePacks * Sector + menuBytes + 2 * (vtsIfo + vmgIfo) * Sector;
    size.image = size.folder + ImageStructureBytes;
    return size;
}

DiscSize estimatedDiscSize(const DiscPlan& plan, bool withMenu)
{
    const qint64 packs = countProgramStreamPacks(plan, [](qsizetype, int) { return StillGopBytes; });
    const int tracks = int(plan.tracks.size());
    // Every page of the menu is one VOBU; page 1 is on the disc twice, for the title key's menu too.
    const qint64 pages = withMenu ? menuLayout(tracks, plan.system).pages.size() + 1 : 0;
    return discSize(plan, packs, withMenu ? estimatedMenuBytes(tracks, plan.system, plan.format) : 0, pages);
}

std::optional<DiscEstimate> estimateDisc(const QList<DiscTrack>& sources, VideoSystem system, bool withMenu)
{
    QList<PlannedTrack> tracks;
    DiscFormat format;
    for (const DiscTrack& source : sources) {
        const std::optional<WavHeader>& header = source.header;
        if (!header || header->blockAlign == 0 || header->sampleRate <= 0)
            continue;
        if (format.rate == 0)
            format = {header->bitsPerSample, header->sampleRate,
                      header->blockAlign * 8 / std::max<int>(1, header->bitsPerSample)};
        PlannedTrack track;
        track.frames = header->dataSize / header->blockAlign;
        tracks.append(track);
    }
    if (tracks.isEmpty() || format.rate < DvdDisc::LpcmUnitsPerSecond || format.frameBytes() == 0)
        return std::nullopt;
    const DiscPlan plan = makePlan(format, tracks, system);
    DiscEstimate estimate;
    estimate.bytes = estimatedDiscSize(plan, withMenu).image;
    estimate.fits = estimate.bytes <= DvdDisc::SingleLayerBytes ? DiscEstimate::Fits::SingleLayer
                    : estimate.bytes <= DvdDisc::DualLayerBytes ? DiscEstimate::Fits::DualLayer
                                                                : DiscEstimate::Fits::Neither;
    return estimate;
}

QString discFolderIn(const QString& parent)
{
    return QDir(parent).filePath(DiscTexts::DefaultFolder);
}

QString defaultDiscFolder(const QList<DiscTrack>& sources)
{
    if (sources.isEmpty())
        return {};
    return discFolderIn(QFileInfo(QDir::fromNativeSeparators(sources.first().path)).path());
}
