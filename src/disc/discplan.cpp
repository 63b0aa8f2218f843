/*
 * Turns a list of tracks into the layout of one disc, or into the reason there is none. planDisc
 * rereads each file's header, checks it against the listing and the other tracks, and collects
 * data offsets and frame counts. makePlan then lays the tracks end to end on one running sample
 * count and derives chapter frames, padding and video length from it. Chapters can only be
 * compared once that layout exists, so that check comes last. The first problem found ends the
 * planning.
 */
#include "discplan.h"

#include "texts.h"

#include "intake/dvdvideo.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Rounds up for a >= 0 and b > 0: 81 over 80 gives 2, and 0 stays 0.
qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

bool isDvdFormat(const DiscFormat& format)
{
    return std::any_of(std::begin(DvdDisc::LpcmFormats), std::end(DvdDisc::LpcmFormats),
                       [&](const DvdDisc::LpcmFormat& f) {
                           return f.bits == format.bits && f.rate == format.rate && format.channels >= 1 &&
                                  format.channels <= f.maxChannels;
                       });
}

// The header fields that decide which bytes are audio; a difference means the file is not the one listed.
bool sameAudio(const WavHeader& a, const WavHeader& b)
{
    return a.formatTag == b.formatTag && a.channels == b.channels && a.sampleRate == b.sampleRate &&
           a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample && a.dataSize == b.dataSize &&
           a.dataOffset == b.dataOffset && a.fileSize == b.fileSize;
}

} // namespace

QString trackTitle(const QString& name)
{
    // Only the last dot counts: "a.b.wav" becomes "a.b", and ".wav" becomes an empty title.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

double DiscPlan::frameSeconds(qint64 k) const
{
    const VideoFacts video = videoFacts(system);
    return double(k) * double(video.fpsDen) / double(video.fpsNum);
}

qint64 DiscPlan::chapterFrames(qsizetype k) const
{
    // k must be a valid index. Since the first chapter starts at frame 0, the lengths add up to
    // videoFrames.
    const qint64 end = k + 1 < tracks.size() ? tracks.at(k + 1).chapterFrame : videoFrames;
    return end - tracks.at(k).chapterFrame;
}

DiscPlan makePlan(const DiscFormat& format, const QList<PlannedTrack>& tracks, VideoSystem system)
{
    const VideoFacts video = videoFacts(system);
    DiscPlan plan;
    plan.system = system;
    plan.format = format;
    plan.tracks = tracks;
    // Counts the samples of all earlier tracks. At 48 kHz NTSC, a start of 48000 gives
    // 1,440,000,000 / 48,048,000, so chapter frame 29.
    qint64 start = 0;
    for (PlannedTrack& track : plan.tracks) {
        track.start = start;
        // frame = floor(start / (rate * den / num)): whole numbers, at most 2^31 frames x 30000.
        track.chapterFrame = start * video.fpsNum / (qint64(format.rate) * video.fpsDen);
        start += track.frames;
    }
    plan.sourceFrames = start;
    // A PAL frame is a whole number of samples (1920 or 3840); an NTSC frame is not, so NTSC pads to the
    // LPCM unit only and its video runs up to a frame past the audio.
    const qint64 unit = system == VideoSystem::Pal ? qint64(format.rate) * video.fpsDen / video.fpsNum
                                                   : format.rate / DvdDisc::LpcmUnitsPerSecond;
    // At least one unit is kept even without samples. At 48 kHz NTSC the unit is 80, so 48001
    // frames become 48080. A rate below 600 would make that unit 0, a division by zero;
    // estimateDisc turns such rates away beforehand.
    plan.paddedFrames = std::max<qint64>(1, ceilDiv(start, unit)) * unit;
    // Rounded up so the pictures cover the last sample: those 48080 frames last 30.02 pictures, so
    // 31 are planned.
    plan.videoFrames = ceilDiv(plan.paddedFrames * video.fpsNum, qint64(format.rate) * video.fpsDen);
    return plan;
}

PlanOutcome planDisc(const QList<DiscTrack>& sources, VideoSystem system)
{
    if (sources.isEmpty())
        return {std::nullopt, DiscTexts::EmptyTable};
    if (sources.size() > DvdDisc::CommonChapterLimit)
        return {std::nullopt, DiscTexts::TooManyTracks.arg(sources.size()).arg(DvdDisc::CommonChapterLimit)};

    QList<PlannedTrack> tracks;
    std::optional<DiscFormat> format;
    for (const DiscTrack& source : sources) {
        const WavInfo info = GetPlayTime(source.path);
        const WavHeader& header = info.header;
        // A row listed without a header or size text skips that comparison. The last test catches
        // a header promising more data than the file holds.
        const bool changed = !info.duration || (source.header && !sameAudio(*source.header, header)) ||
                             (!source.sizeText.isEmpty() && source.sizeText != QString::number(header.fileSize)) ||
                             header.dataOffset + qint64(header.dataSize) > header.fileSize;
        if (changed)
            return {std::nullopt, DiscTexts::TrackChanged.arg(source.path)};
        const DiscFormat found{header.bitsPerSample, header.sampleRate, header.channels};
        // Tag 1 is plain PCM. The block size must equal the packed frame, 6 bytes for 24-bit
        // stereo, because the frame count below divides by it.
        if (header.formatTag != 1 || !isDvdFormat(found) || header.blockAlign != found.frameBytes() ||
            (format && *format != found))
            return {std::nullopt, DiscTexts::NotOneFormat};
        format = found;
        PlannedTrack track;
        track.path = source.path;
        track.name = source.name;
        track.dataOffset = header.dataOffset;
        // A partial frame at the end of the data is no sample: it is left out, as every player does.
        track.frames = header.dataSize / header.blockAlign;
        tracks.append(track);
    }

    DiscPlan plan = makePlan(*format, tracks, system);
    for (qsizetype k = 0; k < plan.tracks.size(); ++k) {
        // An empty last track can still get a picture from the rounding up of videoFrames, so zero
        // frames are tested separately.
        const qint64 next = k + 1 < plan.tracks.size() ? plan.tracks.at(k + 1).chapterFrame : plan.videoFrames;
        if (next <= plan.tracks.at(k).chapterFrame || plan.tracks.at(k).frames == 0)
            return {std::nullopt, DiscTexts::TrackTooShort.arg(plan.tracks.at(k).path)
                                      .arg(QString::number(plan.frameSeconds(1), 'f', 3))};
    }
    return {plan, {}};
}
