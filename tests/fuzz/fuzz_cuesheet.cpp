// libFuzzer target: any bytes given to the cue sheet parser end in a refused sheet or in tracks whose
// spans stay inside their files, never overlap, never name a file outside the sheet's folder and
// always give a usable file name.
#include "convert/cuesheet.h"
#include "convert/trackname.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

const QString Folder = QStringLiteral("/fuzz/album");

// The files every track is resolved against: an hour and a half at 44.1 kHz (most indexes fall
// inside), the extremes of rate and length a file may have, and a file that knows no length.
struct FileShape
{
    qint32 rate;
    qint64 frames;
};
constexpr FileShape Shapes[] = {
    {44100, qint64(44100) * 90 * 60}, {0x7FFFFFFF, qint64(1) << 62}, {1, 100}, {44100, SourceFormat::UnknownFrames}};

constexpr qint64 MaxFrames = std::numeric_limits<qint64>::max();

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CueSheet sheet = parseCueSheet(bytes, Folder);

    // Either refused with a reason and nothing to convert, or at least one track.
    check(sheet.refusal.isEmpty() != sheet.entries.isEmpty());
    check(sheet.leftOutCd >= 0 && sheet.leftOutCd <= MaxCdFrames);

    for (const CueEntry& e : sheet.entries) {
        check(e.track >= 1 && e.track <= 99);
        check(e.startCd >= 0 && e.startCd <= MaxCdFrames);
        check(e.endCd == -1 || (e.endCd >= 0 && e.endCd <= MaxCdFrames));
        check(!e.convertible() || !e.sourcePath.isEmpty());
        if (!e.sourcePath.isEmpty())
            check(QFileInfo(e.sourcePath).absolutePath() == Folder && QFileInfo(e.sourcePath).fileName() != u".." &&
                  QFileInfo(e.sourcePath).fileName() != u".");
        const QString name = e.outputBaseName();
        check(!name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0)));
        check(name.toUtf8().size() <= MaxBaseNameBytes);
        check(!e.displayTitle().isEmpty());
        check(!e.convertible() || e.endCd == -1 || e.endCd > e.startCd);
    }

    for (const FileShape& shape : Shapes) {
        QHash<QString, QList<std::pair<qint64, qint64>>> spans; // per file, in sample frames
        for (const CueEntry& e : sheet.entries) {
            if (!e.convertible())
                continue;
            const SampleSpan span = sampleSpan(e.startCd, e.endCd, shape.rate, shape.frames);
            if (!span.refusal.isEmpty())
                continue;
            if (shape.frames == SourceFormat::UnknownFrames) {
                // Nothing to check against: a span to the end says so, any other is counted.
                check(span.startFrame >= 0 && (e.endCd == -1 ? span.frameCount == -1 : span.frameCount > 0));
                spans[e.sourcePath].append(
                    {span.startFrame, span.frameCount < 0 ? MaxFrames : span.startFrame + span.frameCount});
                continue;
            }
            check(span.startFrame >= 0 && span.frameCount > 0 && span.startFrame + span.frameCount <= shape.frames);
            spans[e.sourcePath].append({span.startFrame, span.startFrame + span.frameCount});
        }
        // The tracks taken from one file never share a sample.
        for (QList<std::pair<qint64, qint64>>& list : spans) {
            std::sort(list.begin(), list.end());
            for (qsizetype k = 1; k < list.size(); ++k)
                check(list.at(k - 1).second <= list.at(k).first);
        }
    }
    return 0;
}
