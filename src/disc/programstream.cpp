#include "programstream.h"

#include "lpcmstream.h"
#include "texts.h"

#include <QDir>
#include <QFileDevice>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

using Pack = StreamSchedule::Pack;

constexpr qint64 Sector = DvdDisc::SectorBytes;
constexpr qint64 PackTicks = DvdDisc::PackSystemTicks;
constexpr qint64 PesFixedBytes = 9; // start code, id, length, the two flag bytes and the header length
// Every video packet keeps room for a PTS and a DTS, every LPCM packet for a PTS, so a packet's payload
// never depends on whether a picture or an audio unit starts in it; unused room is stuffing.
constexpr qint64 VideoStampBytes = 10;
constexpr qint64 LpcmStampBytes = 5;
constexpr qint64 LpcmPrefixBytes = 1 + DvdDisc::LpcmHeaderBytes; // substream id and LPCM header
constexpr qint64 PacketRoom = Sector - DvdDisc::PackHeaderBytes;
constexpr qint64 VideoPayload = PacketRoom - PesFixedBytes - VideoStampBytes;
constexpr qint64 PaddingHeaderBytes = 6;

qint64 pairBytes(const DiscFormat& format)
{
    return 2 * qint64(format.frameBytes());
}

qint64 lpcmPayload(const DiscFormat& format)
{
    const qint64 room = PacketRoom - PesFixedBytes - LpcmStampBytes - LpcmPrefixBytes;
    return room - room % pairBytes(format);
}

qint64 unitBytes(const DiscFormat& format)
{
    return qint64(format.frameBytes()) * format.rate / DvdDisc::LpcmUnitsPerSecond;
}

// The facts of the still video's GOPs that the schedule and the writer share.
struct VideoLayout
{
    QList<int> gops;
    QList<const GopTemplate*> stills; // the picture each GOP repeats
    QList<qint64> starts;             // byte of the video stream where each GOP starts; the last entry is its end
    QList<qint64> firstFrames;        // title frame of each GOP's I-frame

    int gopAt(qint64 byte) const
    {
        return int(std::upper_bound(starts.cbegin(), starts.cend(), byte) - starts.cbegin()) - 1;
    }
    // The picture of GOP g whose bytes hold local offset: the sequence and GOP headers belong to the I-frame.
    int pictureAt(int g, qint64 offset) const
    {
        const auto begin = stills.at(g)->pictures.cbegin();
        const auto end = begin + gops.at(g);
        const qint64 k = qint64(std::upper_bound(begin, end, offset) - begin) - 1;
        return int(std::max<qint64>(0, k));
    }
    qint64 frameAt(qint64 byte) const
    {
        const int g = gopAt(byte);
        return firstFrames.at(g) + pictureAt(g, byte - starts.at(g));
    }
};

VideoLayout videoLayout(const DiscPlan& plan, const StillPictures& stills)
{
    VideoLayout layout;
    layout.gops = gopLengths(plan);
    qint64 byte = 0;
    qint64 frame = 0;
    qsizetype chapter = 0;
    for (qsizetype g = 0; g < layout.gops.size(); ++g) {
        // No GOP crosses a chapter frame, so the chapter a GOP belongs to is the last one begun by its first.
        while (chapter + 1 < plan.tracks.size() && plan.tracks.at(chapter + 1).chapterFrame <= frame)
            ++chapter;
        const GopTemplate& still = stills.ofChapter(chapter);
        const int frames = layout.gops.at(g);
        layout.stills.append(&still);
        layout.starts.append(byte);
        layout.firstFrames.append(frame);
        byte += frames < still.pictures.size() ? still.pictures.at(frames) : still.bytes.size();
        frame += frames;
    }
    // The sequence end code closes the last GOP.
    layout.starts.append(byte + 4);
    return layout;
}

// Times in 27 MHz ticks with the first presentation at 0; the schedule moves them all later at the end.
qint64 videoDeadline(const VideoLayout& video, const TitleClock& clock, qint64 from)
{
    return clock.frameDts(video.frameAt(from)) * DvdDisc::SystemTicksPerClockTick;
}

qint64 audioUnitTime(const DiscFormat& format, const TitleClock& clock, qint64 byte)
{
    return (clock.firstPts + byte / unitBytes(format) * DvdDisc::LpcmUnitClockTicks) * DvdDisc::SystemTicksPerClockTick;
}

void put16(char* at, qint64 value)
{
    at[0] = char(value >> 8);
    at[1] = char(value);
}

// A presentation or decoding time stamp: the four-bit prefix, 33 bits of 90 kHz with marker bits.
void putStamp(char* at, int prefix, qint64 ticks)
{
    at[0] = char((prefix << 4) | ((ticks >> 29) & 0x0E) | 1);
    at[1] = char(ticks >> 22);
    at[2] = char(((ticks >> 14) & 0xFE) | 1);
    at[3] = char(ticks >> 7);
    at[4] = char(((ticks << 1) & 0xFE) | 1);
}

void putPackHeader(char* at, qint64 scr)
{
    const qint64 base = scr / DvdDisc::SystemTicksPerClockTick;
    const qint64 extension = scr % DvdDisc::SystemTicksPerClockTick;
    at[0] = 0;
    at[1] = 0;
    at[2] = 1;
    at[3] = char(0xBA);
    at[4] = char(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 0x03));
    at[5] = char(base >> 20);
    at[6] = char(((base >> 12) & 0xF8) | 0x04 | ((base >> 13) & 0x03));
    at[7] = char(base >> 5);
    at[8] = char(((base << 3) & 0xF8) | 0x04 | ((extension >> 7) & 0x03));
    at[9] = char(((extension << 1) & 0xFE) | 1);
    const qint64 rate = (qint64(DvdDisc::MuxRateUnits) << 2) | 3;
    at[10] = char(rate >> 16);
    at[11] = char(rate >> 8);
    at[12] = char(rate);
    at[13] = char(0xF8); // no pack stuffing
}

void putStartCode(char* at, int id)
{
    at[0] = 0;
    at[1] = 0;
    at[2] = 1;
    at[3] = char(id);
}

// A P-STD buffer bound of the system header: scale 1 counts kilobytes, scale 0 units of 128 bytes.
void putBufferBound(char* at, int id, qint64 bytes)
{
    const bool kilobytes = bytes % 1024 == 0 && bytes >= 1024;
    const qint64 size = kilobytes ? bytes / 1024 : bytes / 128;
    at[0] = char(id);
    put16(at + 1, 0xC000 | (kilobytes ? 0x2000 : 0) | size);
}

QByteArray navPack(qint64 scr)
{
    QByteArray pack(Sector, '\0');
    char* p = pack.data();
    putPackHeader(p, scr);
    char* system = p + DvdDisc::PackHeaderBytes;
    putStartCode(system, DvdDisc::SystemHeaderId);
    put16(system + 4, DvdDisc::SystemHeaderBytes - 6);
    const qint64 rateBound = (qint64(1) << 23) | (qint64(DvdDisc::MuxRateUnits) << 1) | 1;
    system[6] = char(rateBound >> 16);
    system[7] = char(rateBound >> 8);
    system[8] = char(rateBound);
    system[9] = char(0x04);  // one audio stream, variable rate, not constrained
    system[10] = char(0xE1); // audio and video locked to the clock, one video stream
    system[11] = char(0xFF); // packet rate restricted
    putBufferBound(system + 12, 0xB9, DvdDisc::VideoBufferBytes); // all video streams
    putBufferBound(system + 15, 0xB8, 4096);                      // all MPEG audio streams: none here
    putBufferBound(system + 18, DvdDisc::PrivateStream1Id, DvdDisc::LpcmBufferBytes);
    putBufferBound(system + 21, DvdDisc::PrivateStream2Id, Sector);
    char* control = system + DvdDisc::SystemHeaderBytes;
    putStartCode(control, DvdDisc::PrivateStream2Id);
    put16(control + 4, DvdDisc::NavControlBytes);
    control[6] = 0x00; // presentation control; the authoring program fills the rest
    char* search = control + 6 + DvdDisc::NavControlBytes;
    putStartCode(search, DvdDisc::PrivateStream2Id);
    put16(search + 4, DvdDisc::NavSearchBytes);
    search[6] = 0x01; // search information
    return pack;
}

// Fills the rest of a pack from used on: stuffing in the PES header it ends with when fewer bytes are left
// than a padding packet needs, else a padding packet.
void padPack(char* pack, qint64 used)
{
    const qint64 left = Sector - used;
    if (left == 0)
        return;
    char* pad = pack + used;
    putStartCode(pad, DvdDisc::PaddingStreamId);
    put16(pad + 4, left - PaddingHeaderBytes);
    std::fill(pad + PaddingHeaderBytes, pack + Sector, char(0xFF));
}

// Writes a PES packet of payload after the pack header: header room for stampBytes stamps (those given
// in stamps, the rest stuffing), prefix, payload. Returns the bytes of the pack used.
qint64 putPacket(char* pack, int id, QByteArrayView stamps, qint64 stampBytes, QByteArrayView prefix,
                 QByteArrayView payload)
{
    qint64 content = PesFixedBytes + stampBytes + prefix.size() + payload.size();
    // Fewer than a padding packet's bytes left: they go into the header as stuffing.
    const qint64 left = PacketRoom - content;
    const qint64 stuffing = left > 0 && left < PaddingHeaderBytes ? left : 0;
    const qint64 header = stampBytes + stuffing;
    content += stuffing;
    char* p = pack + DvdDisc::PackHeaderBytes;
    putStartCode(p, id);
    put16(p + 4, content - 6);
    p[6] = char(0x81); // MPEG-2 PES, original
    const bool both = stamps.size() == 10;
    p[7] = char(stamps.isEmpty() ? 0x00 : both ? 0xC0 : 0x80);
    p[8] = char(header);
    std::copy(stamps.begin(), stamps.end(), p + 9);
    std::fill(p + 9 + stamps.size(), p + 9 + header, char(0xFF));
    char* data = p + 9 + header;
    std::copy(prefix.begin(), prefix.end(), data);
    std::copy(payload.begin(), payload.end(), data + prefix.size());
    return DvdDisc::PackHeaderBytes + content;
}

int lpcmFormatByte(const DiscFormat& format)
{
    const int quantization = format.bits == 16 ? 0 : format.bits == 20 ? 1 : 2;
    const int rate = format.rate == 96000 ? 1 : 0;
    return (quantization << 6) | (rate << 4) | (format.channels - 1);
}

} // namespace

bool DecoderBuffer::arrive(qint64 at, qint64 bytes, qint64 leave)
{
    while (!m_held.empty() && m_held.top().first <= at) {
        m_fill -= m_held.top().second;
        m_held.pop();
    }
    m_fill += bytes;
    m_held.emplace(leave, bytes);
    m_peak = std::max(m_peak, m_fill);
    return m_fill <= m_capacity;
}

qint64 cellAudioByte(const DiscPlan& plan, qsizetype k)
{
    const qint64 start = plan.tracks.at(k).start;
    const qint64 first = plan.format.bits == 24 ? start - start % 2 : start;
    return first * plan.format.frameBytes();
}

StreamSchedule scheduleProgramStream(const DiscPlan& plan, const StillPictures& stills)
{
    StreamSchedule schedule;
    const VideoFacts facts = videoFacts(plan.system);
    schedule.clock.frameTicks = DvdDisc::ClockTicksPerSecond * facts.fpsDen / facts.fpsNum;
    const VideoLayout video = videoLayout(plan, stills);
    schedule.gops = video.gops;
    schedule.gopStarts = video.starts;
    const TitleClock& clock = schedule.clock;
    const qint64 videoBytes = video.starts.last();
    const qint64 audioBytes = plan.lpcmBytes();
    const qint64 audioPayload = lpcmPayload(plan.format);

    // The chapter each GOP opens, and where each chapter's audio begins.
    QList<qint64> chapterGop(plan.tracks.size(), 0);
    for (qsizetype k = 0, g = 0, frame = 0; k < plan.tracks.size(); ++k) {
        while (frame < plan.tracks.at(k).chapterFrame)
            frame += video.gops.at(g++);
        chapterGop[k] = g;
    }
    QList<qint64> cellAudio;
    for (qsizetype k = 0; k < plan.tracks.size(); ++k)
        cellAudio.append(cellAudioByte(plan, k));
    cellAudio.append(audioBytes);

    // The audio in packets, none across a chapter's first byte, in the order they are sent.
    qsizetype audioChapter = 0;
    qint64 audioAt = 0;
    auto nextAudio = [&]() -> Pack {
        while (audioChapter + 1 < cellAudio.size() && audioAt >= cellAudio.at(audioChapter + 1))
            ++audioChapter;
        const qint64 end = std::min(cellAudio.at(audioChapter + 1), audioAt + audioPayload);
        Pack pack{0, audioAt, qint32(end - audioAt), StreamSchedule::Audio};
        audioAt = end;
        return pack;
    };
    auto audioDeadline = [&](const Pack& pack) { return audioUnitTime(plan.format, clock, pack.from); };

    // The merge: GOP by GOP a navigation pack and the GOP's video, with each audio packet put before the
    // first video packet due later than it, except that a chapter's navigation pack waits for all audio
    // before the chapter and no audio of the chapter goes before it.
    schedule.packs.reserve(size_t(videoBytes / VideoPayload + audioBytes / audioPayload + 2 * video.gops.size() + 16));
    std::vector<qint64> deadlines;
    deadlines.reserve(schedule.packs.capacity());
    qsizetype chapter = 0; // chapters whose navigation pack is out
    std::optional<Pack> waiting;
    auto takeAudio = [&](qint64 before, qint64 chapterLimit) {
        for (;;) {
            if (!waiting && audioAt < audioBytes)
                waiting = nextAudio();
            if (!waiting || waiting->from >= cellAudio.at(chapterLimit) || audioDeadline(*waiting) >= before)
                return;
            schedule.packs.push_back(*waiting);
            deadlines.push_back(audioDeadline(*waiting));
            waiting.reset();
        }
    };
    for (qsizetype g = 0; g < video.gops.size(); ++g) {
        const qint64 gopEnd = video.starts.at(g + 1);
        if (chapter < plan.tracks.size() && chapterGop.at(chapter) == g) {
            takeAudio(std::numeric_limits<qint64>::max(), chapter);
            ++chapter;
        } else {
            takeAudio(videoDeadline(video, clock, video.starts.at(g)), chapter);
        }
        schedule.packs.push_back({0, g, 0, StreamSchedule::Nav});
        deadlines.push_back(std::numeric_limits<qint64>::max());
        for (qint64 at = video.starts.at(g); at < gopEnd; at += VideoPayload) {
            const Pack pack{0, at, qint32(std::min(VideoPayload, gopEnd - at)), StreamSchedule::Video};
            takeAudio(videoDeadline(video, clock, at), chapter);
            schedule.packs.push_back(pack);
            deadlines.push_back(videoDeadline(video, clock, at));
        }
    }
    takeAudio(std::numeric_limits<qint64>::max(), plan.tracks.size());

    // Each pack as late as its deadline and the packs after it allow: it must be in whole by its deadline
    // and before the next one starts.
    qint64 next = std::numeric_limits<qint64>::max();
    for (size_t i = schedule.packs.size(); i-- > 0;) {
        next = std::min(deadlines.at(i), next) - PackTicks;
        schedule.packs[i].scr = next;
    }
    // Then all later by whole 90 kHz ticks, so that the first pack starts the clock at about 0.
    const qint64 shift = schedule.packs.empty() ? 0 : -schedule.packs.front().scr;
    const qint64 shiftTicks = (shift + DvdDisc::SystemTicksPerClockTick - 1) / DvdDisc::SystemTicksPerClockTick;
    schedule.clock.firstPts = shiftTicks;
    for (Pack& pack : schedule.packs)
        pack.scr += shiftTicks * DvdDisc::SystemTicksPerClockTick;

    // The decoder buffers over the whole title: a byte leaves with the picture or audio unit of the
    // packet's last byte, which never lets one leave too early.
    DecoderBuffer videoBuffer(DvdDisc::VideoBufferBytes);
    DecoderBuffer lpcmBuffer(DvdDisc::LpcmBufferBytes);
    for (const Pack& pack : schedule.packs) {
        bool fits = true;
        if (pack.kind == StreamSchedule::Video) {
            const qint64 leave =
                clock.frameDts(video.frameAt(pack.from + pack.bytes - 1)) * DvdDisc::SystemTicksPerClockTick;
            fits = videoBuffer.arrive(pack.scr, pack.bytes, leave);
        } else if (pack.kind == StreamSchedule::Audio) {
            fits = lpcmBuffer.arrive(pack.scr, pack.bytes + LpcmPrefixBytes,
                                     audioUnitTime(plan.format, clock, pack.from + pack.bytes - 1));
        }
        if (!fits) {
            schedule.problem = DiscTexts::StillTooLarge.arg(QLocale::c().toString(stills.largestFirstPictureBytes()));
            break;
        }
    }
    schedule.videoPeak = videoBuffer.peak();
    schedule.lpcmPeak = lpcmBuffer.peak();
    return schedule;
}

QString writeProgramStream(const DiscPlan& plan, const StillPictures& stills, const StreamSchedule& schedule,
                           QIODevice& out, const std::function<bool(double)>& progress)
{
    const VideoLayout video = videoLayout(plan, stills);
    const TitleClock& clock = schedule.clock;
    const qint64 unit = unitBytes(plan.format);
    LpcmStream audio(plan);
    QByteArray audioData; // the LPCM stream from audioStart on, as far as it has been read
    qint64 audioStart = 0;
    constexpr qint64 AudioKeep = 1 << 20;
    int cachedGop = -1;
    QByteArray gop;

    constexpr qsizetype PacksPerWrite = 256;
    QByteArray buffer;
    buffer.reserve(PacksPerWrite * Sector);
    auto flush = [&]() {
        const bool ok = out.write(buffer) == buffer.size();
        buffer.clear();
        return ok;
    };
    // Each pack is made in place at the end of the buffer, which never grows past its reserve: the audio is
    // copied once from the LPCM stream into its pack.
    const auto newPack = [&buffer](qint64 scr) {
        const qsizetype at = buffer.size();
        buffer.resize(at + Sector);
        char* pack = buffer.data() + at;
        std::fill(pack, pack + Sector, '\0');
        putPackHeader(pack, scr);
        return pack;
    };
    const auto* file = qobject_cast<const QFileDevice*>(&out);
    const QString writeFailed =
        DiscTexts::WriteFailed.arg(file ? QDir::toNativeSeparators(file->fileName()) : QString());

    for (size_t i = 0; i < schedule.packs.size(); ++i) {
        const Pack& pack = schedule.packs.at(i);
        if (pack.kind == StreamSchedule::Nav) {
            buffer += navPack(pack.scr);
        } else if (pack.kind == StreamSchedule::Video) {
            const int g = video.gopAt(pack.from);
            if (g != cachedGop) {
                cachedGop = g;
                gop = gopBytes(*video.stills.at(g), video.gops.at(g), video.firstFrames.at(g), plan.system);
                if (g + 1 == video.gops.size())
                    gop += QByteArray::fromHex("000001b7");
            }
            const qint64 offset = pack.from - video.starts.at(g);
            // The stamps belong to the first picture whose start code begins in the packet.
            char stamps[10];
            qsizetype stampCount = 0;
            for (int j = 0; j < video.gops.at(g); ++j) {
                const qint64 at = video.stills.at(g)->pictures.at(j);
                if (at >= offset && at < offset + pack.bytes) {
                    const qint64 frame = video.firstFrames.at(g) + j;
                    putStamp(stamps, 3, clock.framePts(frame));
                    putStamp(stamps + 5, 1, clock.frameDts(frame));
                    stampCount = 10;
                    break;
                }
            }
            char* bytes = newPack(pack.scr);
            const qint64 used = putPacket(bytes, DvdDisc::VideoStreamId, QByteArrayView(stamps, stampCount),
                                          VideoStampBytes, {}, QByteArrayView(gop).sliced(offset, pack.bytes));
            padPack(bytes, used);
        } else {
            while (audioStart + audioData.size() < pack.from + pack.bytes) {
                const QByteArray block = audio.next();
                if (block.isEmpty())
                    return audio.failed() ? DiscTexts::TrackChanged.arg(audio.error()) : writeFailed;
                audioData += block;
            }
            // What earlier packets took is dropped now and then, not at every packet.
            if (pack.from - audioStart >= AudioKeep) {
                audioData.remove(0, pack.from - audioStart);
                audioStart = pack.from;
            }
            const QByteArrayView payload = QByteArrayView(audioData).sliced(pack.from - audioStart, pack.bytes);
            const qint64 firstUnit = (pack.from + unit - 1) / unit;
            const qint64 lastUnit = (pack.from + pack.bytes - 1) / unit;
            const qint64 units = std::max<qint64>(0, lastUnit - firstUnit + 1);
            char stamps[5];
            qsizetype stampCount = 0;
            char prefix[LpcmPrefixBytes];
            prefix[0] = char(DvdDisc::LpcmSubstream);
            prefix[1] = char(units);
            put16(prefix + 2, units > 0 ? firstUnit * unit - pack.from + DvdDisc::LpcmPointerBase : 0);
            prefix[4] = char(firstUnit % DvdDisc::LpcmUnitNumberModulo);
            prefix[5] = char(lpcmFormatByte(plan.format));
            prefix[6] = char(0x80); // no dynamic range control
            if (units > 0) {
                putStamp(stamps, 2, clock.firstPts + firstUnit * DvdDisc::LpcmUnitClockTicks);
                stampCount = 5;
            }
            char* bytes = newPack(pack.scr);
            const qint64 used = putPacket(bytes, DvdDisc::PrivateStream1Id, QByteArrayView(stamps, stampCount),
                                          LpcmStampBytes, QByteArrayView(prefix, LpcmPrefixBytes), payload);
            padPack(bytes, used);
        }
        if (buffer.size() >= PacksPerWrite * Sector) {
            if (!flush())
                return writeFailed;
            if (progress && !progress(double(i) / double(schedule.packs.size())))
                return DiscTexts::Cancelled;
        }
    }
    if (!flush())
        return writeFailed;
    if (audio.failed())
        return DiscTexts::TrackChanged.arg(audio.error());
    return {};
}

qint64 countProgramStreamPacks(const DiscPlan& plan, const std::function<qint64(qsizetype gop, int frames)>& videoBytes)
{
    // The schedule's own layout, counted: the audio packets of each chapter's cell, none across its first byte;
    // a navigation pack and the video packets of each GOP, the last one closed by the sequence end code.
    qint64 packs = 0;
    const qint64 audioPayload = lpcmPayload(plan.format);
    for (qsizetype k = 0; k < plan.tracks.size(); ++k) {
        const qint64 end = k + 1 < plan.tracks.size() ? cellAudioByte(plan, k + 1) : plan.lpcmBytes();
        packs += (end - cellAudioByte(plan, k) + audioPayload - 1) / audioPayload;
    }
    const QList<int> gops = gopLengths(plan);
    for (qsizetype g = 0; g < gops.size(); ++g) {
        const qint64 bytes = videoBytes(g, gops.at(g)) + (g + 1 == gops.size() ? 4 : 0);
        packs += 1 + (bytes + VideoPayload - 1) / VideoPayload;
    }
    return packs;
}

qint64 countProgramStreamPacks(const DiscPlan& plan, const StillPictures& stills)
{
    const VideoLayout video = videoLayout(plan, stills);
    // The last entry of the starts holds the sequence end code, which the count adds itself.
    return countProgramStreamPacks(plan, [&](qsizetype g, int) {
        return video.starts.at(g + 1) - video.starts.at(g) - (g + 2 == video.starts.size() ? 4 : 0);
    });
}
