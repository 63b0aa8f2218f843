#include "discestimate.h"

#include "menulayout.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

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
    estimate.bytes = estimatedDiscBytes(plan.lpcmBytes(), plan.videoFrames, plan.system);
    if (withMenu)
        estimate.bytes += estimatedMenuBytes(int(tracks.size()), system, format);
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
