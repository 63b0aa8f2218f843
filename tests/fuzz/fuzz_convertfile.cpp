// libFuzzer target: any bytes given to the conversion as a file end in a canonical WAV whose header
// and size agree with the frames reported, or in a reason with nothing left behind; never a crash,
// a hang or an allocation sized by a header field.
#include "convert/convertfile.h"
#include "intake/wavinspection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        __builtin_trap();
    const QString source = dir.filePath(QStringLiteral("in.audio"));
    const QString out = dir.filePath(QStringLiteral("out"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            __builtin_trap();
    }
    // The length picks the target, so every input keeps all its bytes for the file.
    const auto target = static_cast<DvdTarget>(size % 3);
    const ConvertResult result = convertFile({source, out, target});

    if (!result.succeeded()) {
        // Refused, failed or stopped: a reason, and the folder it made is gone again.
        if (result.reason.isEmpty() || !result.outputPath.isEmpty() || QFileInfo::exists(out))
            __builtin_trap();
        return 0;
    }
    // A success is a file the intake accepts, in the target's format, holding what was reported.
    const qint64 bytesPerFrame = qint64(result.source.channels) * targetBits(target) / 8;
    QFile written(result.outputPath);
    if (written.size() != 44 + result.outputFrames * bytesPerFrame || !written.open(QIODevice::ReadOnly))
        __builtin_trap();
    const WavInfo info = inspectWav(written, written.size(), QStringLiteral(u"out.wav"));
    if (info.report.kind != WavReport::Kind::None || info.bits.toInt() != targetBits(target) ||
        info.rate.toInt() != targetRate(target))
        __builtin_trap();
    written.close();
    QDir(out).removeRecursively();
    return 0;
}
