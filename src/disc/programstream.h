// The title's program stream, written by us: the still video and the LPCM stream in 2048-byte packs at
// the DVD mux rate, a navigation pack opening every GOP, and at each chapter the previous track's audio
// wholly before the chapter's navigation pack and the track's audio wholly after it.
#pragma once

#include "discplan.h"
#include "stillvideo.h"

#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

// One input buffer of the decoder: bytes come in with their pack and leave when the picture or audio
// unit they belong to is decoded. Times are ticks of the 27 MHz system clock.
class DecoderBuffer
{
public:
    explicit DecoderBuffer(qint64 capacity) : m_capacity(capacity) {}
    // bytes arrive at the time at and leave at leave; false when they do not fit beside what is held.
    bool arrive(qint64 at, qint64 bytes, qint64 leave);
    qint64 peak() const { return m_peak; }

private:
    using Held = std::pair<qint64, qint64>; // leave time, bytes
    std::priority_queue<Held, std::vector<Held>, std::greater<>> m_held;
    qint64 m_capacity;
    qint64 m_fill = 0;
    qint64 m_peak = 0;
};

// The first LPCM byte of the cell of track k: the track's first sample, or for 24-bit audio the frame pair
// holding it, since a pair's samples are interleaved and cannot be cut between two packets. A track that
// starts on the second sample of a pair so begins its cell one sample early, with the last sample of the
// track before: a jump to the chapter then hears all of the track, never a sample of it too late.
qint64 cellAudioByte(const DiscPlan& plan, qsizetype k);

// The title's timing: presentation time of video frame 0 and audio sample 0, in 90 kHz ticks, and the
// frame length in ticks. A picture is decoded one frame before it is shown (no B-frames, no low delay).
struct TitleClock
{
    qint64 firstPts = 0;
    qint64 frameTicks = 0;
    qint64 framePts(qint64 frame) const { return firstPts + frame * frameTicks; }
    qint64 frameDts(qint64 frame) const { return framePts(frame) - frameTicks; }
};

// How the packs of a title are laid out, before any byte is written. The packs themselves are not kept: a
// PackWalk makes them again in order, so a disc of any length is scheduled and written in little memory.
struct StreamSchedule
{
    enum Kind : quint8
    {
        Nav,
        Video,
        Audio,
    };
    struct Pack
    {
        qint64 scr = 0;   // 27 MHz
        qint64 from = 0;  // Nav: the GOP; Video: the byte of the title's video stream; Audio: of the LPCM stream
        qint32 bytes = 0; // payload bytes (Video, Audio)
        Kind kind = Nav;
    };
    QString problem; // empty, or why no stream can be made
    TitleClock clock;
    QList<int> gops;         // frames of each GOP
    QList<qint64> gopStarts; // the byte of the video stream each GOP starts at, and its end
    qint64 packCount = 0;    // the title's packs: its size is packCount sectors
    qint64 videoPeak = 0;    // the decoder buffers' highest fill in bytes
    qint64 lpcmPeak = 0;
    // For each chunk of chunkPacks packs, the bound its packs and all after them put on its clocks: what a
    // walk needs to set the clocks of one chunk without the packs of the others.
    static constexpr qint64 DefaultChunkPacks = 1 << 16;
    qint64 chunkPacks = DefaultChunkPacks;
    QList<qint64> chunkLatest;
};

// The packs of a scheduled title in the order they are sent, each with its clock, made again chunk by chunk
// as they are walked.
class PackWalk
{
public:
    PackWalk(const DiscPlan& plan, const StillPictures& stills, const StreamSchedule& schedule);
    ~PackWalk();
    // The next pack; false after the last.
    bool next(StreamSchedule::Pack* pack);

private:
    struct Chunks;
    std::unique_ptr<Chunks> m_chunks;
};

// Lays out every pack: each in time for its decoder, none sooner than needed (so the buffers hold as little
// as can be), a chapter's preceding audio before its navigation pack. A picture whose I-frame is too large
// for the audio that must reach the decoder before it overflows the LPCM buffer: problem says so.
// chunkPacks: the packs a walk makes at a time (any size gives the same stream; a chunk takes 32 bytes a pack).
StreamSchedule scheduleProgramStream(const DiscPlan& plan, const StillPictures& stills,
                                     qint64 chunkPacks = StreamSchedule::DefaultChunkPacks);

// Writes the scheduled stream to out, drawing the audio from the plan's tracks. Returns an empty text or
// what failed, as the user reads it; progress gets the fraction written and answers false to stop.
QString writeProgramStream(const DiscPlan& plan, const StillPictures& stills, const StreamSchedule& schedule,
                           QIODevice& out, const std::function<bool(double)>& progress = {});

// The packs of the scheduled stream, counted without laying them out: a navigation pack a GOP, the audio's
// packets and each GOP's video packets, videoBytes(g, frames) bytes of video in GOP g of frames pictures.
qint64 countProgramStreamPacks(const DiscPlan& plan,
                               const std::function<qint64(qsizetype gop, int frames)>& videoBytes);
// The same with the still pictures' own GOPs.
qint64 countProgramStreamPacks(const DiscPlan& plan, const StillPictures& stills);
