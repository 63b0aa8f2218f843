// The plan the stream audit is fuzzed with, shared by the fuzzer and its seeds: 16/48 stereo NTSC, three
// tracks of 4801, 1601 and 4001 frames, read from paths when the seeds are written (the audit reads none).
#pragma once

#include "disc/discplan.h"

#include <QStringList>

inline DiscPlan streamFuzzPlan(const QStringList& paths)
{
    QList<PlannedTrack> tracks;
    const qint64 frames[] = {4801, 1601, 4001};
    for (int k = 0; k < 3; ++k) {
        PlannedTrack track;
        track.path = paths.value(k);
        track.dataOffset = 44;
        track.frames = frames[k];
        tracks.append(track);
    }
    return makePlan({16, 48000, 2}, tracks, VideoSystem::Ntsc);
}
