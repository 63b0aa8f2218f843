#include "programstream.h"

#include "lpcmstream.h"
#include "texts.h"

#include <QDir>
#include <QFileDevice>
#include <QLocale>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>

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

// The title's audio in packets, in the order they are sent. None crosses a chapter's first byte, so each
// chapter's audio begins with its track's first sample. Each holds the start of an LPCM unit and so carries a
// time stamp: a packet without one is placed by a player's guess, and some guess it a unit wrong. A chapter
// is cut into full packets from its first byte on; where its last packet would hold no unit start (the track
// ends inside a unit), the cuts before it move back onto unit starts, as few as needed, so the chapter keeps
// its number of packets and each stays within the payload.
class AudioPackets
{
public:
    AudioPackets(const DiscPlan& plan, qint64 payload) : m_payload(payload), m_unit(unitBytes(plan.format))
    {
        for (qsizetype k = 0; k < plan.tracks.size(); ++k)
            m_cells.append(cellAudioByte(plan, k));
        m_cells.append(plan.lpcmBytes());
    }
    bool atEnd() const { return m_at >= m_cells.last(); }
    // The first byte of the next packet.
    qint64 position() const { return m_at; }
    Pack next()
    {
        while (m_chapter + 1 < m_cells.size() && m_at >= m_cells.at(m_chapter + 1))
            enterChapter();
        ++m_packet;
        const qint64 start = m_cells.at(m_chapter);
        const qint64 end =
            m_packet >= m_firstMoved ? m_tail.at(size_t(m_packet - m_firstMoved)) : start + m_packet * m_payload;
        Pack pack{0, m_at, qint32(end - m_at), StreamSchedule::Audio};
        m_at = end;
        return pack;
    }

private:
    void enterChapter()
    {
        ++m_chapter;
        m_packet = 0;
        const qint64 start = m_cells.at(m_chapter);
        const qint64 end = m_cells.at(m_chapter + 1);
        const qint64 packets = (end - start + m_payload - 1) / m_payload;
        // From the end back: while the packet after cut j holds no unit start, cut j moves back to the last
        // unit start before that packet's end. Moving back by less than a unit keeps it after the cut before,
        // as a payload is never shorter than a unit.
        m_tail.assign(1, end);
        qint64 j = packets - 1;
        for (qint64 after = end; j >= 1; --j) {
            const qint64 cut = start + j * m_payload;
            if ((cut + m_unit - 1) / m_unit * m_unit < after)
                break;
            after = (after - 1) / m_unit * m_unit;
            m_tail.insert(m_tail.begin(), after);
        }
        m_firstMoved = j + 1;
    }

    QList<qint64> m_cells; // the first byte of each chapter's audio, and the end of the stream
    qint64 m_payload;
    qint64 m_unit;
    qsizetype m_chapter = -1;
    qint64 m_at = 0;
    qint64 m_packet = 0;     // packets of the chapter so far
    qint64 m_firstMoved = 0; // the first packet of the chapter whose end is m_tail's first cut
    std::vector<qint64> m_tail;
};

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

namespace {

// The merge of the title's packs in the order they are sent, made pack by pack: GOP by GOP a navigation pack
// and the GOP's video, with each audio packet put before the first video packet due later than it, except
// that a chapter's navigation pack waits for all audio before the chapter and no audio of the chapter goes
// before it. Each pack comes with its deadline, in 27 MHz ticks with the first presentation at 0 (none for a
// navigation pack); its clock is left for the schedule to set.
class PackMerge
{
public:
    static constexpr qint64 NoDeadline = std::numeric_limits<qint64>::max();
    struct Due
    {
        Pack pack;
        qint64 deadline = NoDeadline;
    };

    PackMerge(const DiscPlan& plan, const VideoLayout& video, qint64 frameTicks)
        : m_plan(plan), m_video(video), m_audio(plan, lpcmPayload(plan.format))
    {
        m_clock.frameTicks = frameTicks;
        // The GOP each chapter opens, and where each chapter's audio begins.
        for (qsizetype k = 0, g = 0, frame = 0; k < plan.tracks.size(); ++k) {
            while (frame < plan.tracks.at(k).chapterFrame)
                frame += video.gops.at(g++);
            m_chapterGop.append(g);
            m_cellAudio.append(cellAudioByte(plan, k));
        }
        m_cellAudio.append(plan.lpcmBytes());
    }

    // The next pack, false after the last.
    bool next(Due* due)
    {
        while (m_ready.empty() && !m_done)
            step();
        if (m_ready.empty())
            return false;
        *due = m_ready.front();
        m_ready.pop_front();
        return true;
    }

private:
    // One navigation or video pack, and the audio that goes before it.
    void step()
    {
        if (m_gop == m_video.gops.size()) {
            takeAudio(NoDeadline, m_plan.tracks.size());
            m_done = true;
            return;
        }
        const qint64 gopStart = m_video.starts.at(m_gop);
        if (m_at < 0) {
            if (m_chapter < m_plan.tracks.size() && m_chapterGop.at(m_chapter) == m_gop) {
                takeAudio(NoDeadline, m_chapter);
                ++m_chapter;
            } else {
                takeAudio(videoDeadline(m_video, m_clock, gopStart), m_chapter);
            }
            m_ready.push_back({{0, m_gop, 0, StreamSchedule::Nav}, NoDeadline});
            m_at = gopStart;
            return;
        }
        const qint64 gopEnd = m_video.starts.at(m_gop + 1);
        const qint64 deadline = videoDeadline(m_video, m_clock, m_at);
        takeAudio(deadline, m_chapter);
        m_ready.push_back({{0, m_at, qint32(std::min(VideoPayload, gopEnd - m_at)), StreamSchedule::Video}, deadline});
        m_at += VideoPayload;
        if (m_at >= gopEnd) {
            ++m_gop;
            m_at = -1;
        }
    }

    // The audio packets due before the time before, up to the first byte of chapter chapterLimit.
    void takeAudio(qint64 before, qsizetype chapterLimit)
    {
        for (;;) {
            if (!m_waiting && !m_audio.atEnd())
                m_waiting = m_audio.next();
            if (!m_waiting || m_waiting->from >= m_cellAudio.at(chapterLimit))
                return;
            const qint64 deadline = audioUnitTime(m_plan.format, m_clock, m_waiting->from);
            if (deadline >= before)
                return;
            m_ready.push_back({*m_waiting, deadline});
            m_waiting.reset();
        }
    }

    const DiscPlan& m_plan;
    const VideoLayout& m_video;
    TitleClock m_clock; // the first presentation at 0
    AudioPackets m_audio;
    QList<qsizetype> m_chapterGop;
    QList<qint64> m_cellAudio;
    std::deque<Due> m_ready;
    std::optional<Pack> m_waiting;
    qsizetype m_chapter = 0; // chapters whose navigation pack is out
    qsizetype m_gop = 0;
    qint64 m_at = -1; // the next video byte of the GOP, or -1 before its navigation pack
    bool m_done = false;
};

} // namespace

// Each pack is sent as late as its deadline and the packs after it allow: it must be in whole by its deadline
// and before the next one starts, so pack i starts at min over j >= i of (deadline j - (j - i + 1) pack times).
// The schedule keeps that minimum only at the start of every chunk of packs; a walk makes each chunk's packs
// again and sets their clocks from the chunk after it.
// The walk keeps its own copies of the plan, the pictures and the schedule (their lists are shared, not
// copied): the layout points into the pictures, which may be a caller's temporary.
struct PackWalk::Chunks
{
    Chunks(const DiscPlan& planned, const StillPictures& pictures, const StreamSchedule& scheduled)
        : plan(planned), stills(pictures), schedule(scheduled), video(videoLayout(plan, stills)),
          merge(plan, video, schedule.clock.frameTicks)
    {}
    const DiscPlan plan;
    const StillPictures stills;
    const StreamSchedule schedule;
    const VideoLayout video;
    PackMerge merge;
    std::vector<Pack> packs; // the current chunk's, with their clocks
    std::vector<qint64> deadlines;
    size_t next = 0;
    qint64 first = 0; // the number of the chunk's first pack
};

PackWalk::PackWalk(const DiscPlan& plan, const StillPictures& stills, const StreamSchedule& schedule)
    : m_chunks(std::make_unique<Chunks>(plan, stills, schedule))
{
    const size_t chunk = size_t(std::min(schedule.chunkPacks, schedule.packCount));
    m_chunks->packs.reserve(chunk);
    m_chunks->deadlines.reserve(chunk);
}

PackWalk::~PackWalk() = default;

bool PackWalk::next(StreamSchedule::Pack* pack)
{
    Chunks& c = *m_chunks;
    if (c.next == c.packs.size()) {
        c.first += qint64(c.packs.size());
        c.packs.clear();
        c.deadlines.clear();
        c.next = 0;
        PackMerge::Due due;
        while (qint64(c.packs.size()) < c.schedule.chunkPacks && c.merge.next(&due)) {
            c.packs.push_back(due.pack);
            c.deadlines.push_back(due.deadline);
        }
        if (c.packs.empty())
            return false;
        const qint64 chunk = c.first / c.schedule.chunkPacks;
        qint64 latest =
            chunk + 1 < c.schedule.chunkLatest.size() ? c.schedule.chunkLatest.at(chunk + 1) : PackMerge::NoDeadline;
        const qint64 shift = c.schedule.clock.firstPts * DvdDisc::SystemTicksPerClockTick;
        for (size_t i = c.packs.size(); i-- > 0;) {
            const qint64 number = c.first + qint64(i);
            if (c.deadlines.at(i) != PackMerge::NoDeadline)
                latest = std::min(latest, c.deadlines.at(i) - (number + 1) * PackTicks);
            c.packs[i].scr = latest + number * PackTicks + shift;
        }
    }
    *pack = c.packs.at(c.next++);
    return true;
}

StreamSchedule scheduleProgramStream(const DiscPlan& plan, const StillPictures& stills, qint64 chunkPacks)
{
    StreamSchedule schedule;
    schedule.chunkPacks = std::max<qint64>(1, chunkPacks);
    const VideoFacts facts = videoFacts(plan.system);
    schedule.clock.frameTicks = DvdDisc::ClockTicksPerSecond * facts.fpsDen / facts.fpsNum;
    const VideoLayout video = videoLayout(plan, stills);
    schedule.gops = video.gops;
    schedule.gopStarts = video.starts;

    // The packs once through, for each chunk the least of (deadline j - (j + 1) pack times) over it and every
    // chunk after it.
    {
        PackMerge merge(plan, video, schedule.clock.frameTicks);
        PackMerge::Due due;
        for (qint64 number = 0; merge.next(&due); ++number) {
            if (number % schedule.chunkPacks == 0)
                schedule.chunkLatest.append(PackMerge::NoDeadline);
            if (due.deadline != PackMerge::NoDeadline)
                schedule.chunkLatest.last() =
                    std::min(schedule.chunkLatest.last(), due.deadline - (number + 1) * PackTicks);
            schedule.packCount = number + 1;
        }
        for (qsizetype c = schedule.chunkLatest.size() - 1; c-- > 0;)
            schedule.chunkLatest[c] = std::min(schedule.chunkLatest.at(c), schedule.chunkLatest.at(c + 1));
    }
    // Then all later by whole 90 kHz ticks, so that the first pack starts the clock at about 0.
    const qint64 shift = schedule.chunkLatest.isEmpty() ? 0 : -schedule.chunkLatest.first();
    schedule.clock.firstPts = (shift + DvdDisc::SystemTicksPerClockTick - 1) / DvdDisc::SystemTicksPerClockTick;
    const TitleClock& clock = schedule.clock;

    // The decoder buffers over the whole title: a byte leaves with the picture or audio unit of the
    // packet's last byte, which never lets one leave too early.
    DecoderBuffer videoBuffer(DvdDisc::VideoBufferBytes);
    DecoderBuffer lpcmBuffer(DvdDisc::LpcmBufferBytes);
    PackWalk walk(plan, stills, schedule);
    for (Pack pack; walk.next(&pack);) {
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

    PackWalk walk(plan, stills, schedule);
    Pack pack;
    for (qint64 i = 0; walk.next(&pack); ++i) {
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
            if (progress && !progress(double(i) / double(std::max<qint64>(1, schedule.packCount))))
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
