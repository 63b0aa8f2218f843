// libFuzzer target for the read-back of a finished disc: any bytes given as a title set IFO end in a
// summary or an error, and any bytes given as a VOB pack hand out only payloads inside the pack.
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
    return 0;
}
