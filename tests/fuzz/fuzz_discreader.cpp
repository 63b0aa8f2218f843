// libFuzzer target for the read-back of a finished disc: any bytes given as a title set IFO, or as its
// menus or the video manager's, end in a summary or an error, every command read is 8 bytes and a page has
// no more buttons than a menu may hold, any bytes given as a VOB pack hand out only payloads inside the pack, and any
// bytes read as xorriso's lines give drives with names, a medium's size in whole sectors and a share
// between 0 and 1.
#include "disc/discburner.h"
#include "disc/discfacts.h"
#include "disc/discreader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const IfoSummary ifo = readVtsIfo(bytes);
    if (ifo.error.isEmpty()) {
        // A summary read is one a disc could state: counts within their fields' ranges, chapters mapped.
        if (ifo.titles < 1 || ifo.chapterCells.size() != ifo.chapters || ifo.cells.size() > 255 ||
            ifo.programCells.size() > 255)
            __builtin_trap();
    }

    const MenuSummary menus = readMenus(bytes);
    if (menus.error.isEmpty()) {
        for (const MenuPgc& pgc : menus.pgcs) {
            for (const QByteArray& command : pgc.pre + pgc.post + pgc.cell) {
                const CommandJump jump = commandJump(command);
                if (command.size() != 8 || jump.chapter < 0 || jump.chapter > 1023 || jump.title < 0)
                    __builtin_trap();
            }
            if (pgc.cells < 0 || pgc.cells > 255 || buttonJumps(pgc).size() > 36)
                __builtin_trap();
        }
    }

    // The same bytes as one pack: padded or cut to a sector.
    QByteArray pack = bytes.left(DvdDisc::SectorBytes);
    pack.resize(DvdDisc::SectorBytes, '\0');
    qint64 seen = 0;
    const QString problem = lpcmPayloads(pack, [&](const LpcmPacket& packet) {
        const QByteArrayView payload = packet.payload;
        if (packet.pts && (*packet.pts < 0 || *packet.pts >= (qint64(1) << 33)))
            __builtin_trap();
        if (payload.data() < pack.constData() || payload.data() + payload.size() > pack.constData() + pack.size())
            __builtin_trap();
        seen += payload.size();
    });
    if (seen > DvdDisc::SectorBytes || (problem.isEmpty() && pack.left(4) != QByteArray::fromHex("000001ba")))
        __builtin_trap();

    const QString lines = QString::fromUtf8(bytes);
    for (const BurnDrive& drive : parseBurnDrives(lines)) {
        if (drive.device.isEmpty())
            __builtin_trap();
    }
    const BurnMedium medium = parseBurnMedium(lines);
    if (medium.freeBytes < -1 || (medium.freeBytes > 0 && medium.freeBytes % 2048 != 0))
        __builtin_trap();
    const std::optional<double> fraction = parseBurnProgress(lines);
    if (fraction && (*fraction < 0 || *fraction > 1))
        __builtin_trap();
    return 0;
}
