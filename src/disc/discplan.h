// The plan of a disc: which samples go where, the chapter frames, the end padding and the video
// length, all in integers so that a plan never depends on how a double rounds.
#pragma once

#include "discfacts.h"

#include "intake/wavinspection.h"

#include <QList>
#include <QString>

#include <optional>

// One row of the table as the disc takes it: where its file is, what the table showed of it.
struct DiscTrack
{
    QString path;
    QString name;     // the name text of the row ("track01.wav")
    QString sizeText; // the size text of the row, the file's length when it was listed
    std::optional<WavHeader> header;
};

// The title a row shows on a generated picture: the name up to its last ".", as the title list has it.
QString trackTitle(const QString& name);

struct DiscFormat
{
    int bits = 0;
    qint32 rate = 0;
    int channels = 0;
    int frameBytes() const { return channels * bits / 8; }
    friend bool operator==(const DiscFormat&, const DiscFormat&) = default;
};

struct PlannedTrack
{
    QString path;
    QString name;
    qint64 dataOffset = 0;   // first byte of the samples in the file
    qint64 frames = 0;       // whole sample frames taken from the file
    qint64 start = 0;        // first sample frame on the disc
    qint64 chapterFrame = 0; // the video frame holding start: the chapter begins there
};

struct DiscPlan
{
    VideoSystem system = VideoSystem::Ntsc;
    DiscFormat format;
    QList<PlannedTrack> tracks;
    qint64 sourceFrames = 0; // every track's frames
    qint64 paddedFrames = 0; // with the silence at the end
    qint64 videoFrames = 0;  // pictures of the still video, covering the padded audio
    // Pixels a line of the still video: the full width unless the picture had to be made smaller to fit.
    int pictureWidth = DvdDisc::PictureWidth;

    qint64 lpcmBytes() const { return paddedFrames * format.frameBytes(); }
    // Seconds of the video frame k, as the authoring program takes chapter times.
    double frameSeconds(qint64 k) const;
    // Video frames of chapter k, from its chapter frame to the next one (or the end of the video): also
    // its cell time, which the authoring program writes in whole frames (NTSC in "seconds" of 30 frames).
    qint64 chapterFrames(qsizetype k) const;
};

// The plan from the tracks' formats and lengths alone. Chapter k starts at the last video frame at or
// before its first sample; the audio is padded with silence to whole 1/600 s units (NTSC) or whole
// video frames (PAL); the video covers the padded audio. No file is read.
DiscPlan makePlan(const DiscFormat& format, const QList<PlannedTrack>& tracks, VideoSystem system);

struct PlanOutcome
{
    std::optional<DiscPlan> plan;
    QString refusal; // why there is no plan, as the user reads it
};

// Reads every source's header again and refuses, with the reason, an empty set, more rows than a title
// has chapters, a file changed or gone since it was listed, a set not all in one DVD-Video LPCM form,
// and a track shorter than one video frame (two chapters cannot share a frame).
PlanOutcome planDisc(const QList<DiscTrack>& sources, VideoSystem system);
