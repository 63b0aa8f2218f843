/*
 * Replays the packs of a finished title against the plan and a model of the decoder's two input
 * buffers. The IFO says at which sectors the cells begin; each pack then passes a clock check and,
 * where a cell begins, a check of the audio counted so far, before its packets go on to the video
 * or audio side. Those two count pictures and bytes and derive from the stamps when frame 0 and
 * byte 0 are presented, which gives later packets their deadlines. Packs must come in stream order
 * from the title's first sector, and finish belongs after the last one, since it compares the
 * totals and the two start times.
 */
#include "streamaudit.h"

#include "discreader.h"
#include "discverify.h"
#include "texts.h"

#include <QDir>
#include <QFile>

namespace {

// Stamps count 90 kHz ticks while pack times and DecoderBuffer count 27 MHz ticks, so a stamp is
// multiplied by this before the two meet.
constexpr qint64 Clock = DvdDisc::SystemTicksPerClockTick;

// Tells whether a packet's first byte already belongs to a new picture, a sequence header counting
// towards the picture after it. The casts matter where char is signed: 0xB3 would otherwise
// compare as a negative number.
bool startsPictureOrSequence(QByteArrayView data)
{
    return data.size() >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 &&
           (quint8(data[3]) == DvdDisc::SequenceHeaderCode || quint8(data[3]) == DvdDisc::PictureStartCode);
}

} // namespace

TitleAudit::TitleAudit(const DiscPlan& plan, const QList<qint64>& cellSectors)
    : m_plan(plan), m_cellSectors(cellSectors), m_videoBuffer(DvdDisc::VideoBufferBytes),
      m_lpcmBuffer(DvdDisc::LpcmBufferBytes)
{
    const VideoFacts video = videoFacts(plan.system);
    // Multiplying first keeps the division exact: at 30000/1001 frames a second, 90000 * 1001 /
    // 30000 = 3003 ticks.
    m_frameTicks = DvdDisc::ClockTicksPerSecond * video.fpsDen / video.fpsNum;
    // At least 1, because audio() divides by it.
    m_unitBytes =
        std::max<qint64>(1, qint64(plan.format.frameBytes()) * plan.format.rate / DvdDisc::LpcmUnitsPerSecond);
}

// Keeps the text, so that addPack and finish return this first fault from now on.
QString TitleAudit::fault(const QString& text)
{
    m_fault = text;
    return m_fault;
}

QString TitleAudit::addPack(QByteArrayView bytes)
{
    if (!m_fault.isEmpty())
        return m_fault;
    const qint64 number = m_sector + 1;
    PackSummary pack;
    const QString problem = readPack(bytes, &pack);
    if (!problem.isEmpty())
        return fault(DiscTexts::StreamPack.arg(number).arg(problem));
    // Another multiplexer may round a pack's time down by a tick of 27 MHz; more is faster than the rate.
    if (pack.muxRate <= 0 || pack.muxRate > DvdDisc::MuxRateUnits ||
        (m_lastScr && pack.scr - *m_lastScr < DvdDisc::PackSystemTicks - 1))
        return fault(DiscTexts::StreamClock.arg(number));
    m_lastScr = pack.scr;
    // Cells are matched strictly in list order. One whose sector is never met holds back all after
    // it, and finish then sees m_cell fall short.
    if (m_cell < m_cellSectors.size() && m_cell < m_plan.tracks.size() && m_sector == m_cellSectors.at(m_cell)) {
        const qint64 frame = m_plan.tracks.at(m_cell).chapterFrame;
        if (!pack.navigation)
            return fault(DiscTexts::StreamCellStart.arg(m_cell + 1).arg(frame));
        // This pack's own audio is not counted yet, so equality means that the audio due before
        // the cell has all arrived and none due after it has.
        const qint64 want = cellAudioByte(m_plan, m_cell);
        if (m_audioBytes != want)
            return fault(DiscTexts::StreamCellAudio.arg(m_cell + 1).arg(m_audioBytes).arg(want));
        m_expectFrame = frame;
        // From here m_cell is the one-based number of the cell just begun, as video() prints it.
        ++m_cell;
    }
    for (const PesPacket& packet : std::as_const(pack.packets)) {
        QString found;
        LpcmPacket lpcm;
        if (packet.streamId == DvdDisc::VideoStreamId)
            found = video(packet, pack.scr);
        else if (lpcmPacket(packet, &lpcm, &found))
            found = audio(lpcm, pack.scr);
        else if (!found.isEmpty())
            found = DiscTexts::StreamPack.arg(number).arg(found);
        if (!found.isEmpty())
            return fault(found);
    }
    // Moves on only after the packets, as video() and audio() derive the pack number in their
    // texts from it.
    ++m_sector;
    return {};
}

QString TitleAudit::video(const PesPacket& packet, qint64 scr)
{
    const qint64 number = m_sector + 1;
    // Taken before the loop, which overwrites both: they describe the picture still open when the
    // packet arrives.
    const bool hadPicture = m_pictures > 0;
    const qint64 currentDts = m_lastDts;
    const bool opens = startsPictureOrSequence(packet.data);
    // Start codes may straddle two packets: the last bytes not yet examined are kept for the next one.
    const QByteArray bytes = m_carry + packet.data.toByteArray();
    std::optional<qint64> firstDts;   // of the first picture whose start code begins in this packet
    std::optional<qint64> carriedDts; // of the last one whose start code began in the packet before
    bool stamped = false;
    qsizetype at = 0;
    // Six bytes reach from the start code to the byte with the picture type, so at most five stay
    // unexamined for the next packet.
    for (; at + 6 <= bytes.size(); ++at) {
        if (bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 1 ||
            quint8(bytes[at + 3]) != DvdDisc::PictureStartCode)
            continue;
        const int type = (quint8(bytes[at + 5]) >> 3) & 7;
        qint64 dts = m_lastDts + m_frameTicks;
        // The stamps belong to the first picture whose start code begins in this packet.
        if (!stamped && at >= m_carry.size() && packet.pts) {
            stamped = true;
            dts = packet.dts.value_or(*packet.pts);
            if (dts > *packet.pts)
                return DiscTexts::StreamTiming.arg(number);
            // Counts back to frame 0. With no B-frames, pictures are shown in stream order, so at
            // 3003 ticks a frame a stamped picture 15 must lie 45045 ticks after it.
            if (!m_firstPts)
                m_firstPts = *packet.pts - m_pictures * m_frameTicks;
            if (*packet.pts != *m_firstPts + m_pictures * m_frameTicks)
                return DiscTexts::StreamTiming.arg(number);
        }
        if (m_expectFrame) {
            // m_pictures is still this picture's index, counted from 0; type 1 is an I-frame.
            if (m_pictures != *m_expectFrame || type != 1)
                return DiscTexts::StreamCellStart.arg(m_cell).arg(*m_expectFrame);
            m_expectFrame.reset();
        }
        if (at < m_carry.size())
            carriedDts = dts;
        else if (!firstDts)
            firstDts = dts;
        m_lastDts = dts;
        ++m_pictures;
        // With the loop's own step this skips the whole start code, so a picture is never left in
        // the carry and counted twice.
        at += 3;
    }
    m_carry = bytes.mid(at);
    // The packet must be in whole before the picture its first byte belongs to is decoded.
    std::optional<qint64> deadline = hadPicture ? std::optional(currentDts) : std::nullopt;
    // A picture opening the packet owns its first byte; failing that, one whose start code began
    // in the previous packet's tail; failing that, the picture already open.
    if (opens && firstDts)
        deadline = firstDts;
    else if (carriedDts)
        deadline = carriedDts;
    if (deadline && scr + DvdDisc::PackSystemTicks > *deadline * Clock)
        return DiscTexts::StreamLate.arg(number);
    // The packet is held whole until the last picture begun so far is decoded, even if its first
    // bytes end an earlier one.
    if (!m_videoBuffer.arrive(scr, packet.data.size(), m_lastDts * Clock))
        return DiscTexts::StreamOverflow.arg(number).arg(DiscTexts::VideoBufferName);
    return {};
}

QString TitleAudit::audio(const LpcmPacket& packet, qint64 scr)
{
    const qint64 number = m_sector + 1;
    const qint64 from = m_audioBytes;
    const qint64 size = packet.payload.size();
    m_audioBytes += size;
    // A packet without a unit start has no stamp, and a player places it by a guess; only the title's last may
    // be one, its unit cut off by the end.
    if (!packet.pts && m_audioBytes < m_plan.lpcmBytes())
        return DiscTexts::StreamUnstamped.arg(number);
    if (packet.pts) {
        // The stamp is the time of the first unit starting in the packet, where the pointer says.
        const qint64 unit = from + packet.firstUnitPointer - DvdDisc::LpcmPointerBase;
        if (packet.units == 0 || unit < from || unit >= from + size || unit % m_unitBytes != 0)
            return DiscTexts::StreamTiming.arg(number);
        const qint64 base = *packet.pts - unit / m_unitBytes * DvdDisc::LpcmUnitClockTicks;
        if (!m_audioBase)
            m_audioBase = base;
        if (base != *m_audioBase)
            return DiscTexts::StreamTiming.arg(number);
    }
    // Without a base there is no time to check against; finish reports a base that never came.
    if (!m_audioBase || size == 0)
        return {};
    // The unit holding the first byte sets the deadline, even if it began in an earlier packet:
    // byte 2000 lies in unit 6 of 320 bytes.
    const qint64 deadline = *m_audioBase + from / m_unitBytes * DvdDisc::LpcmUnitClockTicks;
    if (scr + DvdDisc::PackSystemTicks > deadline * Clock)
        return DiscTexts::StreamLate.arg(number);
    // The last byte's unit decides when the packet leaves: 2000 bytes from byte 2000 end at 3999,
    // in unit 12.
    const qint64 leave = *m_audioBase + (from + size - 1) / m_unitBytes * DvdDisc::LpcmUnitClockTicks;
    // The header bytes ahead of the samples take up buffer space too.
    if (!m_lpcmBuffer.arrive(scr, size + 1 + DvdDisc::LpcmHeaderBytes, leave * Clock))
        return DiscTexts::StreamOverflow.arg(number).arg(DiscTexts::AudioBufferName);
    return {};
}

QString TitleAudit::finish()
{
    if (!m_fault.isEmpty())
        return m_fault;
    // A title cut short can pass every check made pack by pack; only the totals show it. The
    // list's size is compared as well because m_cell stops at the number of tracks and would hide
    // surplus cells.
    if (m_pictures != m_plan.videoFrames || m_audioBytes != m_plan.lpcmBytes() || m_cell != m_plan.tracks.size() ||
        m_cellSectors.size() != m_plan.tracks.size())
        return fault(DiscTexts::StreamLength.arg(m_pictures)
                         .arg(m_plan.videoFrames)
                         .arg(m_audioBytes)
                         .arg(m_plan.lpcmBytes())
                         .arg(m_cell)
                         .arg(m_plan.tracks.size()));
    // Sample 0 is heard with frame 0.
    if (!m_audioBase || !m_firstPts || *m_audioBase != *m_firstPts)
        return fault(DiscTexts::StreamTiming.arg(1));
    return {};
}

QString auditTitle(const DiscPlan& plan, const QString& videoTs, const std::function<bool(double)>& progress)
{
    QFile ifoFile(QDir(videoTs).filePath(QStringLiteral("VTS_01_0.IFO")));
    if (!ifoFile.open(QIODevice::ReadOnly))
        return DiscTexts::IfoUnreadable.arg(ifoFile.errorString());
    // Reads at most 1 MiB, however large the file is.
    const IfoSummary ifo = readVtsIfo(ifoFile.read(1 << 20));
    if (!ifo.error.isEmpty())
        return DiscTexts::IfoUnreadable.arg(ifo.error);
    QList<qint64> sectors;
    for (const IfoCell& cell : ifo.cells)
        sectors.append(cell.firstSector);
    TitleAudit audit(plan, sectors);
    // At least 1, so that a plan without audio does not divide by zero in the progress.
    const qint64 total = std::max<qint64>(1, plan.lpcmBytes());
    const QString problem = readTitlePacks(
        videoTs, [&](const QString&, QByteArrayView pack) { return audit.addPack(pack); },
        [&](qint64 packs) { return !progress || progress(double(packs * DvdDisc::SectorBytes) / double(total)); });
    // The totals are judged only after a walk without a problem; otherwise the earlier fault is
    // the one to report.
    return problem.isEmpty() ? audit.finish() : problem;
}
