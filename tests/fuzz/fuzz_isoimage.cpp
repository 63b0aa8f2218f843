// libFuzzer target for the read-back of an ISO image's tree: the input is the image from its volume
// descriptor on (the 16 sectors before it are zeros), and whatever it holds, the walk ends with every
// entry inside the volume it states, or with an error.
#include "disc/isoimage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray image =
        QByteArray(16 * 2048, '\0') + QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const IsoTree tree = readIsoTree(
        [&](qint64 offset, qint64 count) {
            return offset < 0 || count < 0 || offset > image.size() ? QByteArray() : image.mid(offset, count);
        },
        image.size());
    if (!tree.error.isEmpty() && !tree.entries.isEmpty())
        __builtin_trap();
    for (const IsoEntry& entry : tree.entries) {
        if (entry.offset < 0 || entry.size < 0 || entry.offset + entry.size > tree.imageBytes || entry.path.isEmpty())
            __builtin_trap();
    }
    return 0;
}
