// libFuzzer target for the read-back audit of a title's program stream: the first 12 bytes are the first
// sectors of three cells, the rest is cut into packs; any input ends in a verdict, never in a crash, a
// hang or a read outside the bytes.
#include "streamfuzzplan.h"

#include "disc/discreader.h"
#include "disc/streamaudit.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const DiscPlan plan = streamFuzzPlan({});
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (bytes.size() < 12)
        return 0;
    QList<qint64> cells;
    for (int k = 0; k < 3; ++k)
        cells.append((qint64(quint8(bytes[4 * k])) << 24) | (quint8(bytes[4 * k + 1]) << 16) |
                     (quint8(bytes[4 * k + 2]) << 8) | quint8(bytes[4 * k + 3]));
    TitleAudit audit(plan, cells);
    for (qsizetype at = 12; at < bytes.size(); at += DvdDisc::SectorBytes) {
        QByteArray pack = bytes.mid(at, DvdDisc::SectorBytes);
        pack.resize(DvdDisc::SectorBytes, '\0');
        PackSummary summary;
        if (readPack(pack, &summary).isEmpty()) {
            for (const PesPacket& packet : std::as_const(summary.packets)) {
                if (packet.data.data() < pack.constData() ||
                    packet.data.data() + packet.data.size() > pack.constData() + pack.size())
                    __builtin_trap();
            }
        }
        if (!audit.addPack(pack).isEmpty())
            break;
    }
    audit.finish();
    return 0;
}
