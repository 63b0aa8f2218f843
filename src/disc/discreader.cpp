#include "discreader.h"

#include "discfacts.h"

namespace {

// Big-endian reads over a view it does not own. The u8, u16 and u32 reads check nothing
// themselves; the caller asks has() for the whole span first.
class Bytes
{
public:
    explicit Bytes(QByteArrayView bytes) : m_bytes(bytes) {}
    bool has(qint64 offset, qint64 count) const
    {
        // The count is compared with what remains after the offset, so a huge count cannot
        // overflow a sum. With 16 bytes held, has(12, 4) is true and has(13, 4) is false, as only
        // 3 remain.
        return offset >= 0 && count >= 0 && offset <= m_bytes.size() && count <= m_bytes.size() - offset;
    }
    // Without the cast a byte of 0xFF could come back as -1 and spoil the shifts above it.
    int u8(qint64 offset) const { return quint8(m_bytes.at(offset)); }
    int u16(qint64 offset) const { return (u8(offset) << 8) | u8(offset + 1); }
    // Widened before the shift, so 0xFFFFFFFF stays 4294967295 and does not turn negative as an
    // int would.
    qint64 u32(qint64 offset) const { return (qint64(u16(offset)) << 16) | u16(offset + 2); }

private:
    QByteArrayView m_bytes;
};

int bcd(int byte)
{
    // One decimal digit in each nibble: 0x59 is 5 * 10 + 9 = 59.
    return (byte >> 4) * 10 + (byte & 0x0F);
}

// A playback time: BCD hours, minutes, seconds, then the rate in the top two bits and BCD frames.
IfoCell cellTime(const Bytes& b, qint64 at)
{
    IfoCell cell;
    const int rateBits = b.u8(at + 3) >> 6;
    // An unknown rate gives 0, and then the whole seconds drop out of the frame count below.
    cell.fps = rateBits == 3 ? 30 : rateBits == 1 ? 25 : 0;
    const qint64 seconds = bcd(b.u8(at)) * 3600 + bcd(b.u8(at + 1)) * 60 + bcd(b.u8(at + 2));
    // The mask removes the rate bits. For the bytes 00 01 10 C5 the rate is 30, the seconds are 60
    // + 10 = 70, and the frames 70 * 30 + 5 = 2105.
    cell.frames = seconds * cell.fps + bcd(b.u8(at + 3) & 0x3F);
    return cell;
}

constexpr qint64 Sector = DvdDisc::SectorBytes;
// Offsets in the title set information.
constexpr qint64 PttTableSector = 0xC8;
constexpr qint64 PgcTableSector = 0xCC;
constexpr qint64 VideoAttributes = 0x200;
constexpr qint64 AudioCount = 0x202;
constexpr qint64 AudioAttributes = 0x204;
// Offsets in a program chain.
constexpr qint64 PgcPrograms = 0x02;
constexpr qint64 PgcCells = 0x03;
constexpr qint64 PgcProgramMap = 0xE6;
constexpr qint64 PgcCellTable = 0xE8;
constexpr qint64 CellEntryBytes = 24;

} // namespace

IfoSummary readVtsIfo(QByteArrayView bytes)
{
    IfoSummary ifo;
    const Bytes b(bytes);
    if (!b.has(0, AudioAttributes + 8) || bytes.first(12) != QByteArrayView("DVDVIDEO-VTS")) {
        ifo.error = QStringLiteral(u"not a title set");
        return ifo;
    }
    // The picture size is bits 4-3 of the video attributes' second byte, as the authoring program writes it
    // (libdvdread 6 reads bits 3-2 there, so lsdvd shows every picture as 720 wide).
    const int size = (b.u8(VideoAttributes + 1) >> 3) & 3;
    ifo.pictureWidth = size == 0 ? 720 : size == 1 ? 704 : 352;
    ifo.audioStreams = b.u16(AudioCount);
    const int coding = b.u8(AudioAttributes);
    const int quantRate = b.u8(AudioAttributes + 1);
    ifo.audioCoding = coding >> 5;
    const int quantization = quantRate >> 6;
    ifo.audioBits = quantization == 0 ? 16 : quantization == 1 ? 20 : quantization == 2 ? 24 : 0;
    const int rate = (quantRate >> 4) & 3;
    ifo.audioRate = rate == 0 ? 48000 : rate == 1 ? 96000 : 0;
    ifo.audioChannels = (quantRate & 7) + 1;

    // Parts of title: a count, the end address, then per title the offset of its entries (4 bytes each).
    const qint64 ptt = b.u32(PttTableSector) * Sector;
    if (!b.has(ptt, 8)) {
        ifo.error = QStringLiteral(u"part-of-title table outside the file");
        return ifo;
    }
    ifo.titles = b.u16(ptt);
    const qint64 pttEnd = b.u32(ptt + 4); // offset of the table's last byte
    if (ifo.titles < 1 || !b.has(ptt + 8, 4) || !b.has(ptt, pttEnd + 1)) {
        ifo.error = QStringLiteral(u"part-of-title table empty or cut");
        return ifo;
    }
    const qint64 first = b.u32(ptt + 8);
    const qint64 next = ifo.titles > 1 && b.has(ptt + 12, 4) ? b.u32(ptt + 12) : pttEnd + 1;
    if (first < 8 || next < first || !b.has(ptt + first, next - first)) {
        ifo.error = QStringLiteral(u"part-of-title entries outside the table");
        return ifo;
    }
    ifo.chapters = int((next - first) / 4);
    QList<int> chapterPrograms;
    for (int k = 0; k < ifo.chapters; ++k) {
        // Each entry names a program chain and a program in it; one title here has one chain.
        if (b.u16(ptt + first + 4 * k) != 1) {
            ifo.error = QStringLiteral(u"a chapter outside the first program chain");
            return ifo;
        }
        chapterPrograms.append(b.u16(ptt + first + 4 * k + 2));
    }

    const qint64 pgci = b.u32(PgcTableSector) * Sector;
    if (!b.has(pgci, 16)) {
        ifo.error = QStringLiteral(u"program chain table outside the file");
        return ifo;
    }
    ifo.pgcs = b.u16(pgci);
    const qint64 pgc = pgci + b.u32(pgci + 12);
    if (ifo.pgcs < 1 || !b.has(pgc, 0xEC)) {
        ifo.error = QStringLiteral(u"program chain outside the file");
        return ifo;
    }
    const int programs = b.u8(pgc + PgcPrograms);
    const int cells = b.u8(pgc + PgcCells);
    const qint64 programMap = pgc + b.u16(pgc + PgcProgramMap);
    const qint64 cellTable = pgc + b.u16(pgc + PgcCellTable);
    if (!b.has(programMap, programs) || !b.has(cellTable, qint64(cells) * CellEntryBytes)) {
        ifo.error = QStringLiteral(u"program map or cell table outside the file");
        return ifo;
    }
    for (int k = 0; k < programs; ++k)
        ifo.programCells.append(b.u8(programMap + k));
    for (const int program : std::as_const(chapterPrograms)) {
        if (program < 1 || program > programs) {
            ifo.error = QStringLiteral(u"a chapter names a missing program");
            return ifo;
        }
        ifo.chapterCells.append(ifo.programCells.at(program - 1));
    }
    for (int k = 0; k < cells; ++k) {
        const qint64 entry = cellTable + k * CellEntryBytes;
        IfoCell cell = cellTime(b, entry + 4);
        cell.firstSector = b.u32(entry + 8);
        const int category = b.u8(entry);
        cell.seamless = (category & 0x08) != 0;
        cell.stcDiscontinuity = (category & 0x02) != 0;
        ifo.cells.append(cell);
    }
    return ifo;
}

namespace {

// A 33-bit time stamp spread over five bytes as 3, 8, 7, 8 and 7 bits; the shifts drop the marker
// bits. The bytes 21 00 05 BF 21 give 65536 + 24448 + 16 = 90000, one second. The caller makes
// sure that five bytes are there.
qint64 stamp(const Bytes& b, qint64 p)
{
    return (qint64((b.u8(p) >> 1) & 7) << 30) | (qint64(b.u8(p + 1)) << 22) | (qint64(b.u8(p + 2) >> 1) << 15) |
           (qint64(b.u8(p + 3)) << 7) | (b.u8(p + 4) >> 1);
}

} // namespace

QString readPack(QByteArrayView pack, PackSummary* summary)
{
    *summary = PackSummary();
    const Bytes b(pack);
    // The exact size is tested first, so the fixed header fields below need no has().
    if (pack.size() != Sector || b.u32(0) != 0x000001BA)
        return QStringLiteral(u"a pack without a pack header");
    if ((b.u8(4) >> 6) != 1)
        return QStringLiteral(u"not an MPEG-2 pack");
    // The 33 bits of the clock base lie in pieces of 3, 2, 8, 5, 2, 8 and 5 bits, with marker bits
    // between them that must be skipped.
    const qint64 base = (qint64((b.u8(4) >> 3) & 7) << 30) | (qint64(b.u8(4) & 3) << 28) | (qint64(b.u8(5)) << 20) |
                        (qint64(b.u8(6) >> 3) << 15) | (qint64(b.u8(6) & 3) << 13) | (qint64(b.u8(7)) << 5) |
                        (b.u8(8) >> 3);
    const qint64 extension = (qint64(b.u8(8) & 3) << 7) | (b.u8(9) >> 1);
    // The base counts 90 kHz ticks and the extension the 27 MHz ticks between two of them, so the
    // base is scaled before they are added.
    summary->scr = base * DvdDisc::SystemTicksPerClockTick + extension;
    summary->muxRate = int(((qint64(b.u8(10)) << 16) | (b.u8(11) << 8) | b.u8(12)) >> 2);
    QList<int> ids;
    // The low three bits count stuffing bytes, which lie between the pack header and the first
    // packet.
    qint64 at = DvdDisc::PackHeaderBytes + (b.u8(13) & 7);
    while (b.has(at, 4)) {
        if (b.u16(at) != 0 || b.u8(at + 2) != 1)
            return QStringLiteral(u"no start code where a packet should begin");
        const int id = b.u8(at + 3);
        if (id == 0xB9) // program end
            break;
        if (id < DvdDisc::SystemHeaderId || !b.has(at, 6))
            return QStringLiteral(u"an unexpected start code");
        // The length field counts the bytes after itself. A packet at 14 with length 2028 ends at
        // 14 + 6 + 2028 = 2048, exactly the pack's end. The 6 also moves the walk forward when the
        // length is 0.
        const qint64 end = at + 6 + b.u16(at + 4);
        if (end > Sector)
            return QStringLiteral(u"a packet running past its pack");
        // Kept for packets without a PES header too, since the navigation test below needs their
        // order.
        ids.append(id);
        // System headers, padding and private stream 2 have no PES header, so reading flags from
        // them would take payload for a header.
        const bool pes = id == DvdDisc::PrivateStream1Id || id >= 0xC0;
        if (pes) {
            const bool isPrivate = id == DvdDisc::PrivateStream1Id;
            if (end < at + 9)
                return isPrivate ? QStringLiteral(u"a private packet without its header")
                                 : QStringLiteral(u"a packet without its header");
            const int headerBytes = b.u8(at + 8);
            const qint64 data = at + 9 + headerBytes;
            // An empty payload is accepted for video and audio, but a private packet needs at
            // least the byte with its substream number.
            if (data > end || (isPrivate && data == end))
                return isPrivate ? QStringLiteral(u"a private packet without a substream")
                                 : QStringLiteral(u"a packet header running past its packet");
            PesPacket packet;
            packet.streamId = id;
            const int flags = b.u8(at + 7);
            // A stamp when the flags say so and the header has room for its five bytes.
            if ((flags & 0x80) != 0 && headerBytes >= 5)
                packet.pts = stamp(b, at + 9);
            // The decode stamp follows the presentation stamp, so both flags and ten header bytes
            // are required, and it is read five bytes further on.
            if ((flags & 0xC0) == 0xC0 && headerBytes >= 10)
                packet.dts = stamp(b, at + 14);
            packet.data = pack.sliced(data, end - data);
            summary->packets.append(packet);
        }
        at = end;
    }
    summary->navigation = ids.size() >= 3 && ids.at(0) == DvdDisc::SystemHeaderId &&
                          ids.at(1) == DvdDisc::PrivateStream2Id && ids.at(2) == DvdDisc::PrivateStream2Id;
    return {};
}

// False has two meanings: problem left untouched is another stream or substream, problem set is a
// malformed packet. The caller must pass in an empty problem to tell them apart.
bool lpcmPacket(const PesPacket& packet, LpcmPacket* lpcm, QString* problem)
{
    if (packet.streamId != DvdDisc::PrivateStream1Id || packet.data.isEmpty() ||
        quint8(packet.data.at(0)) != DvdDisc::LpcmSubstream)
        return false;
    const qint64 header = 1 + DvdDisc::LpcmHeaderBytes;
    if (packet.data.size() < header) {
        *problem = QStringLiteral(u"an LPCM packet without its header");
        return false;
    }
    const Bytes b(packet.data);
    lpcm->payload = packet.data.sliced(header);
    lpcm->pts = packet.pts;
    lpcm->units = b.u8(1);
    lpcm->firstUnitPointer = b.u16(2);
    return true;
}

QString lpcmPayloads(QByteArrayView pack, const std::function<void(const LpcmPacket&)>& sink)
{
    PackSummary summary;
    const QString problem = readPack(pack, &summary);
    if (!problem.isEmpty())
        return problem;
    // A fault in the pack's structure is found before this loop, so the sink then gets nothing. A
    // malformed LPCM packet is found in turn, after earlier ones were handed on.
    for (const PesPacket& packet : std::as_const(summary.packets)) {
        LpcmPacket lpcm;
        QString malformed;
        if (lpcmPacket(packet, &lpcm, &malformed))
            sink(lpcm);
        else if (!malformed.isEmpty())
            return malformed;
    }
    return {};
}

namespace {

// Offsets of the menus' program chain tables and the first play.
constexpr qint64 VtsMenuTableSector = 0xD0;
constexpr qint64 VmgMenuTableSector = 0xC8;
constexpr qint64 VmgFirstPlayByte = 0x84;
constexpr qint64 PgcCommandTable = 0xE4;
constexpr qint64 CommandBytes = 8;
// A program chain's fixed part, up to its offsets of the tables that follow.
constexpr qint64 PgcFixedBytes = 0xEC;

// The program chain at pgc: its cells and commands; problem says what lies outside the file.
MenuPgc readMenuPgc(const Bytes& b, QByteArrayView bytes, qint64 pgc, QString* problem)
{
    MenuPgc read;
    if (!b.has(pgc, PgcFixedBytes)) {
        *problem = QStringLiteral(u"menu program chain outside the file");
        return read;
    }
    read.cells = b.u8(pgc + PgcCells);
    const int tableOffset = b.u16(pgc + PgcCommandTable);
    // An offset of 0 means a chain without commands, which is no error; its cell count still
    // holds.
    if (tableOffset == 0)
        return read;
    const qint64 table = pgc + tableOffset;
    if (!b.has(table, 8)) {
        *problem = QStringLiteral(u"command table outside the file");
        return read;
    }
    const int counts[] = {b.u16(table), b.u16(table + 2), b.u16(table + 4)};
    // In the order in which the three runs lie one after another behind the table's header. With
    // counts 1, 2 and 0 the pre command is at table + 8 and the post commands at + 16 and + 24.
    QList<QByteArray>* lists[] = {&read.pre, &read.post, &read.cell};
    qint64 at = table + 8;
    for (int k = 0; k < 3; ++k) {
        if (!b.has(at, qint64(counts[k]) * CommandBytes)) {
            *problem = QStringLiteral(u"commands outside the file");
            return read;
        }
        for (int c = 0; c < counts[k]; ++c, at += CommandBytes)
            lists[k]->append(bytes.sliced(at, CommandBytes).toByteArray());
    }
    return read;
}

} // namespace

MenuSummary readMenus(QByteArrayView bytes)
{
    MenuSummary menus;
    const Bytes b(bytes);
    const bool titleSet = b.has(0, 12) && bytes.first(12) == QByteArrayView("DVDVIDEO-VTS");
    const bool manager = b.has(0, 12) && bytes.first(12) == QByteArrayView("DVDVIDEO-VMG");
    if ((!titleSet && !manager) || !b.has(0, VtsMenuTableSector + 4)) {
        menus.error = QStringLiteral(u"not a title set or video manager");
        return menus;
    }
    if (manager) {
        // A byte offset, unlike the menu table's pointer, so it is not multiplied by the sector
        // size.
        const qint64 firstPlay = b.u32(VmgFirstPlayByte);
        if (firstPlay != 0) {
            menus.firstPlay = readMenuPgc(b, bytes, firstPlay, &menus.error);
            if (!menus.error.isEmpty())
                return menus;
        }
    }
    const qint64 table = b.u32(titleSet ? VtsMenuTableSector : VmgMenuTableSector) * Sector;
    // No menu table is a valid answer: the error stays empty and a first play already read is
    // kept.
    if (table == 0)
        return menus;
    // Language units: a count and the end, then 8 bytes each with the unit's offset in the last four.
    if (!b.has(table, 16) || b.u16(table) < 1) {
        menus.error = QStringLiteral(u"menu table outside the file or empty");
        return menus;
    }
    // The first unit's offset is in the last four bytes of its entry and counts from the table;
    // the chains' offsets below count from the unit.
    const qint64 unit = table + b.u32(table + 12);
    if (!b.has(unit, 8)) {
        menus.error = QStringLiteral(u"menu language unit outside the file");
        return menus;
    }
    const int count = b.u16(unit);
    if (!b.has(unit + 8, qint64(count) * 8)) {
        menus.error = QStringLiteral(u"menu program chains outside the file");
        return menus;
    }
    for (int k = 0; k < count; ++k) {
        const qint64 entry = unit + 8 + qint64(k) * 8;
        MenuPgc pgc = readMenuPgc(b, bytes, unit + b.u32(entry + 4), &menus.error);
        if (!menus.error.isEmpty())
            return menus;
        // The entry bit and the menu it enters.
        const int id = b.u8(entry);
        // Keeps the entry bit and the menu number and drops the bits between: 0x83 stays 0x83,
        // while an id without the top bit gives 0.
        pgc.entry = (id & 0x80) ? id & 0x8F : 0;
        menus.pgcs.append(pgc);
    }
    return menus;
}

CommandJump commandJump(QByteArrayView command)
{
    CommandJump jump;
    if (command.size() != CommandBytes)
        return jump;
    const Bytes b(command);
    // The command's type is in its top three bits. A link within the domain: a link (type 1 without the
    // jump bit) or a register set with a link after it (types 2 and 3), LinkPGCN when the second byte's low
    // nibble is 4.
    const int type = b.u8(0) >> 5;
    const bool jumpBit = (b.u8(0) & 0x10) != 0;
    if (((type == 1 && !jumpBit) || type == 2 || type == 3) && (b.u8(1) & 0x0F) == 4) {
        jump.kind = CommandJump::Kind::Chain;
        // The chain number is the low 15 bits of the last two bytes: 20 04 00 00 00 00 00 02 is a
        // link to chain 2.
        jump.title = b.u16(6) & 0x7FFF;
        return jump;
    }
    // Jumps between domains: type 1 with the jump bit; its kind in the second byte's low nibble.
    if (type != 1 || !jumpBit)
        return jump;
    switch (b.u8(1) & 0x0F) {
    case 2: // JumpTT
        jump.kind = CommandJump::Kind::Title;
        jump.title = b.u8(5) & 0x7F;
        break;
    case 5: // JumpVTS_PTT
        jump.kind = CommandJump::Kind::Chapter;
        jump.title = b.u8(5) & 0x7F;
        // A chapter number has ten bits, the upper two in the byte before: 00 0C is chapter 12, 01
        // 00 is 256.
        jump.chapter = ((b.u8(2) & 0x03) << 8) | b.u8(3);
        break;
    case 6: // JumpSS: to a title set's menu when its top bits say so
        // With 0x83 the top bits are 2 and the menu is 3; other top bits leave the kind at None.
        if ((b.u8(5) >> 6) == 2) {
            jump.kind = CommandJump::Kind::Menu;
            jump.title = b.u8(4);          // the title set
            jump.chapter = b.u8(5) & 0x0F; // the menu: 3 is the root
        }
        break;
    default:
        break;
    }
    return jump;
}

QList<CommandJump> buttonJumps(const MenuPgc& pgc)
{
    QList<CommandJump> jumps;
    for (const QByteArray& command : pgc.post) {
        const Bytes b(command);
        // Goto with an immediate compare for equality: 00 A1 00 register, value (2 bytes), 00, line.
        if (b.u8(0) != 0x00 || b.u8(1) != 0xA1)
            continue;
        const int button = b.u16(4);
        const int line = b.u8(7);
        // Rows count only in the order 1, 2, 3, so that entry n - 1 of the list belongs to button
        // n; a repeated number or one that skips ahead is passed over.
        if (button < 1 || button > 36 || button != jumps.size() + 1)
            continue;
        CommandJump found;
        for (qsizetype at = line - 1; at >= 0 && at < pgc.post.size(); ++at) {
            found = commandJump(pgc.post.at(at));
            // Statements that set registers (type 3) lead on to the jump; anything else ends the search.
            if (found.kind != CommandJump::Kind::None || (quint8(pgc.post.at(at).at(0)) >> 5) != 3)
                break;
        }
        // Added even when no jump was found, as None, or the later buttons would fail the order
        // test above.
        jumps.append(found);
    }
    return jumps;
}
