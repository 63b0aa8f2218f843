// libFuzzer target: any bytes given to the conversion as a file, whole or a span of it, end in a
// canonical WAV whose header and size agree with the frames reported, or in a reason with nothing
// left behind; never a crash, a hang or an allocation sized by a header field or a span. Their tags
// read as numbers in range and a title that names one file.
#include "convert/convertfile.h"
#include "convert/trackname.h"
#include "convert/tracktags.h"
#include "intake/wavinspection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The span a conversion is asked for, taken from the input's last 17 bytes (which stay in the
// file too, so the seeds still decode): a byte choosing hostile 64-bit numbers as they are or small
// ones near a short file's length, then the start and the count.
struct Span
{
    qint64 start = 0;
    qint64 count = ConvertJob::AllFrames;
};
constexpr std::size_t SpanBytes = 17;

Span spanOf(const std::uint8_t* tail)
{
    qint64 start = 0;
    qint64 count = 0;
    std::memcpy(&start, tail + 1, sizeof start);
    std::memcpy(&count, tail + 9, sizeof count);
    if (tail[0] & 1)
        return {start, count};
    // From 0 to 255, and from -1 (to the end) through 0 (nothing) to 255 frames.
    return {qint64(quint64(start) % 256), qint64(quint64(count) % 257) - 1};
}

// The spans a conversion takes at all: anything else is refused before a file is opened.
bool isValidSpan(const Span& span)
{
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    if (span.start < 0 || span.start == Max)
        return false;
    return span.count == ConvertJob::AllFrames || (span.count > 0 && span.count <= Max - span.start);
}

} // namespace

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
    // The tags of the same bytes: numbers in range, and a name from them that stays one file name.
    const TrackTags tags = readTrackTags(source);
    if (tags.track < 0 || tags.track > 9999 || tags.disc < 0 || tags.disc > 9999)
        __builtin_trap();
    const QString name = taggedBaseName(tags, source);
    if (name.isEmpty() || name.contains(u'/') || name == QStringLiteral("..") ||
        name.toUtf8().size() > MaxBaseNameBytes)
        __builtin_trap();
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            __builtin_trap();
    }

    // The length picks the target and whether a span of the file is converted rather than all of
    // it, so every input keeps all its bytes for the file.
    const auto target = static_cast<DvdTarget>(size % 3);
    const bool spanned = (size / 3) % 2 == 1 && size >= SpanBytes;
    const Span span = spanned ? spanOf(data + size - SpanBytes) : Span();
    ConvertJob job{source, out, target};
    job.startFrame = span.start;
    job.frameCount = span.count;
    const ConvertResult result = convertFile(job);

    if (!result.succeeded()) {
        // Refused, failed or stopped: a reason, and the folder it made is gone again.
        if (result.reason.isEmpty() || !result.outputPath.isEmpty() || QFileInfo::exists(out))
            __builtin_trap();
        return 0;
    }
    // A span no file can have is never converted; a counted one gives exactly its frames at the
    // target's rate, and lies inside a file that knows its length.
    if (!isValidSpan(span))
        __builtin_trap();
    if (span.count != ConvertJob::AllFrames) {
        if (result.outputFrames != outputFrames(span.count, result.source.rate, targetRate(target)).value_or(-1))
            __builtin_trap();
        if (result.source.frames != SourceFormat::UnknownFrames && span.start + span.count > result.source.frames)
            __builtin_trap();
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
