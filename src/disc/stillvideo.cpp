/*
 * Cuts one GOP out of an encoded stream and reissues it throughout the title, changing only its
 * length and time code. takeGopTemplate checks the GOP's structure and records offsets into it,
 * and gopBytes relies on those offsets without checking them again. gopLengths divides each
 * chapter so that no GOP exceeds the system's GOP length, which lets a prefix of one full-length
 * template serve for every GOP.
 */
#include "stillvideo.h"

#include <algorithm>

namespace {

// Positions of every start code 00 00 01 xx whose xx is code, from the first byte on.
QList<qsizetype> startCodes(QByteArrayView bytes, int code)
{
    QList<qsizetype> found;
    for (qsizetype at = 0; at + 3 < bytes.size(); ++at) {
        if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1 && quint8(bytes[at + 3]) == code)
            found.append(at);
    }
    return found;
}

int nominalFps(VideoSystem system)
{
    // Rounds the rate up to whole frames: 30000/1001 gives (30000 + 1000) / 1001 = 30, and 25/1
    // stays 25.
    const VideoFacts video = videoFacts(system);
    return int((video.fpsNum + video.fpsDen - 1) / video.fpsDen);
}

} // namespace

qsizetype GopTemplate::firstPictureBytes() const
{
    return pictures.size() > 1 ? pictures.at(1) : bytes.size();
}

const GopTemplate& StillPictures::ofChapter(qsizetype chapter) const
{
    // upper_bound finds the first picture that starts after the chapter, so the one before it is
    // shown. With starts {0, 4}, chapter 3 gives k = 0 and chapter 4 gives k = 1. templates must
    // not be empty, since the clamp needs a valid index.
    const auto after = std::upper_bound(firstChapters.cbegin(), firstChapters.cend(), chapter);
    const qsizetype k = after - firstChapters.cbegin() - 1;
    return templates.at(std::clamp<qsizetype>(k, 0, templates.size() - 1));
}

qsizetype StillPictures::largestFirstPictureBytes() const
{
    qsizetype largest = 0;
    for (const GopTemplate& still : templates)
        largest = std::max(largest, still.firstPictureBytes());
    return largest;
}

GopTemplate takeGopTemplate(QByteArrayView stream, int gopFrames, QString* problem)
{
    const QList<qsizetype> sequences = startCodes(stream, DvdDisc::SequenceHeaderCode);
    // The last GOP is taken only up to the next sequence header, so the one before it is the template.
    if (sequences.size() < 3) {
        *problem = QStringLiteral(u"too few GOPs");
        return {};
    }
    // Sequence headers at 0, 9000 and 15000 give the bytes 9000 to 14999; the offsets found below
    // count from the start of this cut, not of stream.
    const qsizetype from = sequences.at(sequences.size() - 2);
    const qsizetype to = sequences.at(sequences.size() - 1);
    GopTemplate still;
    still.bytes = stream.sliced(from, to - from).toByteArray();
    still.pictures = startCodes(still.bytes, DvdDisc::PictureStartCode);
    const QList<qsizetype> gops = startCodes(still.bytes, DvdDisc::GopStartCode);
    // The 8 bytes are the GOP start code and the four time code bytes after it. This bound covers
    // the flag read below and the four writes in gopBytes.
    if (gops.size() != 1 || still.pictures.isEmpty() || gops.first() > still.pictures.first() ||
        gops.first() + 8 > still.bytes.size()) {
        *problem = QStringLiteral(u"no GOP header before the pictures");
        return {};
    }
    still.timeCodeAt = gops.first() + 4;
    if ((quint8(still.bytes.at(still.timeCodeAt + 3)) & 0x40) == 0) {
        *problem = QStringLiteral(u"the GOP is not closed");
        return {};
    }
    if (still.pictures.size() != gopFrames) {
        *problem = QStringLiteral(u"%1 pictures in a GOP of %2").arg(still.pictures.size()).arg(gopFrames);
        return {};
    }
    for (qsizetype k = 0; k < still.pictures.size(); ++k) {
        const qsizetype at = still.pictures.at(k);
        if (at + 6 > still.bytes.size()) {
            *problem = QStringLiteral(u"a picture header cut short");
            return {};
        }
        // The temporal reference is 10 bits, followed by 3 bits of picture type. Bytes 0x01 0x50
        // give reference (1 << 2) | 1 = 5 and type 2, a P-frame.
        const int reference = (quint8(still.bytes.at(at + 4)) << 2) | (quint8(still.bytes.at(at + 5)) >> 6);
        const int type = (quint8(still.bytes.at(at + 5)) >> 3) & 7;
        // 1 is an I-frame, 2 a P-frame; a B-frame would refer to a picture after it.
        if (reference != k || type != (k == 0 ? 1 : 2)) {
            *problem = QStringLiteral(u"picture %1 is not the expected I or P picture").arg(k);
            return {};
        }
    }
    problem->clear();
    return still;
}

QList<int> gopLengths(const DiscPlan& plan)
{
    const int gop = videoFacts(plan.system).gop;
    QList<int> lengths;
    for (qsizetype k = 0; k < plan.tracks.size(); ++k) {
        const qint64 from = plan.tracks.at(k).chapterFrame;
        const qint64 to = k + 1 < plan.tracks.size() ? plan.tracks.at(k + 1).chapterFrame : plan.videoFrames;
        const qint64 length = to - from;
        // Rounding up keeps each GOP within gop frames. For 100 frames and gop 15, count is 7: two
        // GOPs of 15 and five of 14.
        const qint64 count = (length + gop - 1) / gop;
        // count GOPs of floor(length / count) frames, the first length % count of them a frame longer.
        for (qint64 g = 0; g < count; ++g)
            lengths.append(int(length / count + (g < length % count ? 1 : 0)));
    }
    return lengths;
}

quint32 gopTimeCode(qint64 frame, VideoSystem system)
{
    // At 30 frames a second, frame 1805 is 60 seconds and 5 pictures, so 00:01:00:05. Hours wrap
    // to 0 after 23.
    const int fps = nominalFps(system);
    const qint64 seconds = frame / fps;
    const quint32 hours = quint32(seconds / 3600 % 24);
    const quint32 minutes = quint32(seconds / 60 % 60);
    const quint32 secs = quint32(seconds % 60);
    const quint32 pictures = quint32(frame % fps);
    // drop_frame 0, hours 5 bits, minutes 6, marker 1, seconds 6, pictures 6, closed_gop 1, broken_link 0.
    return (hours << 26) | (minutes << 20) | (1u << 19) | (secs << 13) | (pictures << 7) | (1u << 6);
}

QByteArray gopBytes(const GopTemplate& still, int frames, qint64 firstFrame, VideoSystem system)
{
    // The cut falls at the start code of the first picture left out; a full-length GOP has none
    // and takes all bytes.
    const qsizetype end = frames < still.pictures.size() ? still.pictures.at(frames) : still.bytes.size();
    QByteArray gop = still.bytes.first(end);
    const quint32 code = gopTimeCode(firstFrame, system);
    for (int k = 0; k < 4; ++k)
        gop[still.timeCodeAt + k] = char(code >> (24 - 8 * k));
    return gop;
}
