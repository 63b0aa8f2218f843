// One file's conversion: checks, then either a new header over the same sample bytes or decoding,
// resampling and requantising, written through a temporary file renamed into place.
#include "convertfile.h"

#include "audiodecoder.h"
#include "chunkwalk.h"
#include "convert/texts.h"
#include "intake/safefiles.h"
#include "pcmlayout.h"
#include "quantizer.h"
#include "resampler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// 64k frames: large enough that the per-block costs vanish, small enough (3 MB of doubles at 6 ch)
// that memory stays flat and a stop request is answered within milliseconds.
constexpr qint64 BlockFrames = 65536;
// Bytes per step when copying samples unchanged.
constexpr qint64 CopyStepBytes = qint64(8) << 20;
// A file of this size or more cannot be inspected or authored.
constexpr qint64 TooLargeBytes = DvdDisc::FileSizeLimit;

ConvertResult finished(ConvertResult result, ConvertResult::Outcome outcome, const QString& reason = {})
{
    result.outcome = outcome;
    result.reason = reason;
    if (!result.succeeded())
        result.outputPath.clear();
    return result;
}

// A name the output folder can hold as one file: no folder separator (nor a NUL, which would cut the
// name short on its way to the system), and not "." or "..".
bool isPlainBaseName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") && !name.contains(u'/') &&
           !name.contains(QChar(u'\0'));
}

// A span the arithmetic below can take: a start of 0 or more and a count of 1 or more (or to the
// end), whose end, and the frame after its start, are still 64-bit numbers.
bool isValidSpan(qint64 start, qint64 count)
{
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    if (start < 0 || start == Max)
        return false;
    return count == ConvertJob::AllFrames || (count > 0 && count <= Max - start);
}

// The frames of the job's span in a file of fileFrames frames: its count, else what lies after its
// start (negative when the start lies past the end); nothing when it runs to the end of a file whose
// length is unknown.
std::optional<qint64> spanFrames(const ConvertJob& job, qint64 fileFrames)
{
    if (job.frameCount != ConvertJob::AllFrames)
        return job.frameCount;
    if (fileFrames == SourceFormat::UnknownFrames)
        return std::nullopt;
    return fileFrames - job.startFrame;
}

// How long the file must be for the span, counted from the file's start like the frames a whole
// file announces: to the span's end, or one frame past a start other than 0 for a span to the end
// (a whole file may be empty, a part of it may not).
qint64 framesNeeded(const ConvertJob& job)
{
    if (job.frameCount != ConvertJob::AllFrames)
        return job.startFrame + job.frameCount;
    return job.startFrame > 0 ? job.startFrame + 1 : 0;
}

// A span reaching past the end of a file of fileFrames frames is a file that ends too soon: the
// frames needed and the frames there, both from the file's start.
std::optional<QString> pastEnd(const ConvertJob& job, qint64 fileFrames)
{
    if (framesNeeded(job) <= fileFrames)
        return std::nullopt;
    return ConvertTexts::ShortRead.arg(framesNeeded(job)).arg(fileFrames);
}

// The output: a temporary file in the output folder, removed unless it was committed.
class OutputFile
{
public:
    explicit OutputFile(const QString& dir)
        : m_dir(dir), m_file(QDir(dir).filePath(QStringLiteral(".tremvale-XXXXXX.part")))
    {}

    bool open()
    {
        if (!m_file.open())
            return false;
        // Kept apart from the file object: the path must outlive any failed attempt to rename it.
        m_path = m_file.fileName();
        return true;
    }
    bool write(const char* data, qint64 len) { return m_file.write(data, len) == len; }
    QFile& file() { return m_file; }

    // Renames into the first free name: base.wav, "base (2).wav", ... Never replaces a file: the
    // rename itself refuses an existing name, so a name taken by another conversion at the same
    // moment only moves this one on to the next.
    QString commit(const QString& baseName)
    {
        // Checked before the conversion began; a name that still holds a separator is never followed.
        if (baseName.contains(u'/') || !m_file.flush())
            return {};
        // The temporary file is made private to its owner; a converted file is read like any other.
        if (!m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ReadOther))
            return {};
        const QDir dir(m_dir);
        for (int n = 1; n < 10000; ++n) {
            const QString name =
                n == 1 ? baseName + QStringLiteral(".wav") : QStringLiteral("%1 (%2).wav").arg(baseName).arg(n);
            const QString path = dir.filePath(name);
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                continue;
            const std::optional<bool> renamed = renameNoReplace(m_path, path);
            if (!renamed)
                return {};
            if (*renamed) {
                m_file.setAutoRemove(false); // it is no longer ours to clean up
                m_file.close();
                return path;
            }
        }
        return {};
    }

private:
    QString m_dir;
    QString m_path;
    QTemporaryFile m_file;
};

// The folders a conversion had to make, removed again unless kept: whatever ends a conversion
// short (a refusal, a failure, a stop, a throw) leaves no empty folder of its making behind.
class MadeFolders
{
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    // rmdir removes only empty folders, so one that another conversion has written to stays.
    ~MadeFolders()
    {
        if (m_top.isEmpty())
            return;
        for (QString at = m_leaf; QDir().rmdir(at) && at != m_top;)
            at = QFileInfo(at).path();
    }

    // Makes dir and the parents it lacks; false when that fails.
    bool make(const QString& dir)
    {
        m_leaf = QDir::cleanPath(QDir(dir).absolutePath());
        for (QString at = m_leaf; !QFileInfo::exists(at); at = QFileInfo(at).path()) {
            m_top = at;
            if (QFileInfo(at).path() == at)
                break;
        }
        return QDir().mkpath(dir);
    }
    void keep() { m_top.clear(); }

private:
    QString m_top;
    QString m_leaf;
};

// Whether the file holds exactly the header and the frames it announces: nothing is called done
// on the strength of writes that each said they succeeded.
bool writtenAsPlanned(OutputFile& out, qint64 frames, qint64 bytesPerFrame)
{
    return out.file().flush() && out.file().size() == CanonicalHeaderBytes + frames * bytesPerFrame;
}

void report(const ConvertProgress& progress, double fraction)
{
    if (progress)
        progress(std::clamp(fraction, 0.0, 1.0));
}

// Copies count bytes from offset of the source into the output after its header, in steps.
enum class CopyOutcome
{
    Done,
    ReadFailed,
    WriteFailed,
    Cancelled,
};

CopyOutcome copySamples(QFile& source, qint64 offset, qint64 count, OutputFile& out, std::stop_token stop,
                        const ConvertProgress& progress)
{
    qint64 done = 0;
#ifdef Q_OS_LINUX
    // In the kernel, without passing the bytes through this process.
    if (out.file().flush()) {
        loff_t in = offset;
        loff_t to = CanonicalHeaderBytes;
        while (done < count) {
            if (stop.stop_requested())
                return CopyOutcome::Cancelled;
            const ssize_t n = ::copy_file_range(source.handle(), &in, out.file().handle(), &to,
                                                static_cast<size_t>(std::min(CopyStepBytes, count - done)), 0);
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                break; // not supported here or a short file: the plain copy below takes over
            }
            done += n;
            report(progress, double(done) / double(count));
        }
        if (done == count)
            return CopyOutcome::Done;
        if (!out.file().seek(CanonicalHeaderBytes + done))
            return CopyOutcome::WriteFailed;
    }
#endif
    if (!source.seek(offset + done))
        return CopyOutcome::ReadFailed;
    std::vector<char> buffer(static_cast<std::size_t>(std::min(CopyStepBytes, std::max<qint64>(count, 1))));
    while (done < count) {
        if (stop.stop_requested())
            return CopyOutcome::Cancelled;
        const qint64 want = std::min<qint64>(qint64(buffer.size()), count - done);
        if (source.read(buffer.data(), want) != want)
            return CopyOutcome::ReadFailed;
        if (!out.write(buffer.data(), want))
            return CopyOutcome::WriteFailed;
        done += want;
        report(progress, double(done) / double(count));
    }
    return CopyOutcome::Done;
}

// The span's bytes under a new header. The span is measured against the samples the file really
// holds, which may be fewer than its header or the decoding library announced.
ConvertResult rewriteHeader(ConvertResult result, const ConvertJob& job, const PcmLayout& layout, OutputFile& out,
                            std::stop_token stop, const ConvertProgress& progress)
{
    const qint64 bytesPerFrame = qint64(layout.channels) * layout.bits / 8;
    const qint64 fileFrames = layout.dataBytes / bytesPerFrame;
    if (const std::optional<QString> reason = pastEnd(job, fileFrames))
        return finished(std::move(result), ConvertResult::Outcome::Failed, *reason);
    // Inside the file from here on, so neither product below can leave 64 bits.
    const qint64 frames = spanFrames(job, fileFrames).value_or(0);
    const qint64 dataBytes = frames * bytesPerFrame;
    QFile source(job.sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::Unreadable);
    const QString folder = QDir::toNativeSeparators(job.outputDir);
    const QByteArray header = canonicalHeader(layout.channels, layout.rate, layout.bits, dataBytes);
    if (!out.write(header.constData(), header.size()))
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));
    switch (copySamples(source, layout.dataOffset + job.startFrame * bytesPerFrame, dataBytes, out, stop, progress)) {
    case CopyOutcome::Done:
        break;
    case CopyOutcome::ReadFailed:
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::ReadFailed);
    case CopyOutcome::WriteFailed:
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));
    case CopyOutcome::Cancelled:
        return finished(std::move(result), ConvertResult::Outcome::Cancelled, ConvertTexts::Cancelled);
    }
    if (!writtenAsPlanned(out, frames, bytesPerFrame))
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::SizeMismatch);
    result.outputFrames = frames;
    result.outcome = ConvertResult::Outcome::HeaderRewritten;
    return result;
}

// Decodes the span, resamples when the rates differ, requantises and writes; the header is written
// last, from the frames actually made. The span is converted as if it were a file of its own. A span
// to the end of a source of unknown length is read to its end, and refused only once its output
// really reaches the size limit.
ConvertResult transcode(ConvertResult result, const ConvertJob& job, AudioDecoder& source, OutputFile& out,
                        std::stop_token stop, const ConvertProgress& progress)
{
    const SourceFormat& format = source.format();
    const int channels = format.channels;
    const qint32 outRate = targetRate(job.target);
    const int bits = targetBits(job.target);
    const bool resampling = format.rate != outRate;
    const qint64 start = job.startFrame;
    // The frames to read; nothing when they run to the end of a source of unknown length.
    const std::optional<qint64> span = spanFrames(job, format.frames);
    const bool counted = job.frameCount != ConvertJob::AllFrames;
    // Dither only where there is something finer than 16 bits to hide: a 16-bit (or 8-bit) source
    // kept at its rate is copied exactly.
    const bool dither = resampling || format.isFloat || format.bits > 16 || format.bits == 0;
    Quantizer quantizer(bits, dither, job.ditherSeed);
    const qint64 bytesPerFrame = qint64(channels) * quantizer.bytesPerSample();
    const QString folder = QDir::toNativeSeparators(job.outputDir);

    std::unique_ptr<Resampler> resampler;
    if (resampling) {
        resampler = std::make_unique<Resampler>(format.rate, outRate, channels);
        if (!resampler->isValid())
            return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::Unreadable);
    }
    // Input goes to the resampler in pieces that make about half a block of output, so the output
    // buffer is one block whatever the ratio (the rest of it takes the filter's delay).
    const qint64 piece = std::max<qint64>(1, BlockFrames * format.rate / outRate / 2);
    std::vector<double> in(static_cast<std::size_t>(BlockFrames * channels));
    std::vector<double> resampled(resampling ? static_cast<std::size_t>(BlockFrames * channels) : 0);
    std::vector<char> bytes(static_cast<std::size_t>(BlockFrames * bytesPerFrame));

    // A known length bounds what is written (the filter may owe a frame more); an unknown one is
    // bounded by the size limit alone.
    const qint64 maxFrames = (TooLargeBytes - 1 - CanonicalHeaderBytes) / bytesPerFrame;
    const qint64 limit = span ? outputFrames(*span, format.rate, outRate).value_or(0) : maxFrames + 1;
    qint64 written = 0;
    bool writeOk = out.write(QByteArray(CanonicalHeaderBytes, '\0').constData(), CanonicalHeaderBytes);
    const auto writeFrames = [&](const double* frames, qint64 count) {
        count = std::min(count, limit - written);
        if (count <= 0 || !writeOk)
            return;
        quantizer.encode(frames, count * channels, bytes.data());
        writeOk = out.write(bytes.data(), count * bytesPerFrame);
        written += count;
    };
    const auto tooLarge = [&] { return written > maxFrames; };

    if (start > 0) {
        const qint64 reached = source.seek(start, stop);
        if (stop.stop_requested())
            return finished(std::move(result), ConvertResult::Outcome::Cancelled, ConvertTexts::Cancelled);
        if (reached < 0)
            return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::ReadFailed);
        if (reached < start)
            return finished(std::move(result), ConvertResult::Outcome::Failed,
                            ConvertTexts::ShortRead.arg(framesNeeded(job)).arg(reached));
    }

    qint64 read = 0;
    for (;;) {
        if (stop.stop_requested())
            return finished(std::move(result), ConvertResult::Outcome::Cancelled, ConvertTexts::Cancelled);
        // A counted span stops at its end; anything else goes on to the end of the file.
        const qint64 want = counted ? std::min(BlockFrames, job.frameCount - read) : BlockFrames;
        if (want == 0)
            break;
        const qint64 got = source.read(in.data(), want);
        if (got < 0)
            return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::ReadFailed);
        if (got == 0)
            break;
        read += got;
        if (resampler) {
            qint64 pos = 0;
            while (pos < got) {
                qint64 used = 0;
                qint64 made = 0;
                if (!resampler->process(in.data() + pos * channels, std::min(piece, got - pos), &used, resampled.data(),
                                        BlockFrames, &made))
                    return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::ReadFailed);
                // The resampler takes all it is given while the output has room; a call that neither
                // takes nor gives would otherwise repeat for ever.
                if (used == 0 && made == 0)
                    return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::ReadFailed);
                writeFrames(resampled.data(), made);
                pos += used;
            }
        } else {
            writeFrames(in.data(), got);
        }
        if (!writeOk)
            return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));
        if (tooLarge())
            return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::TooLarge);
        if (span && *span > 0)
            report(progress, double(read) / double(*span));
    }
    // A decoder that stops short of the length it announced, or of the span's end, has lost audio:
    // never a success. Counted from the file's start, like the frames a whole file announces.
    if (span && read != *span)
        return finished(std::move(result), ConvertResult::Outcome::Failed,
                        ConvertTexts::ShortRead.arg(start + *span).arg(start + read));
    // A span to the end of a source of unknown length that starts right at its end holds nothing.
    if (!span && read == 0 && start > 0)
        return finished(std::move(result), ConvertResult::Outcome::Failed,
                        ConvertTexts::ShortRead.arg(framesNeeded(job)).arg(start));
    if (resampler) {
        // The filter's tail: what the last input frames still owe the output.
        for (;;) {
            qint64 used = 0;
            qint64 made = 0;
            if (!resampler->process(nullptr, 0, &used, resampled.data(), BlockFrames, &made))
                return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::ReadFailed);
            if (made == 0 || written >= limit)
                break;
            writeFrames(resampled.data(), made);
        }
    }

    // Exactly round(n * r_out / r_in) frames: the filter may give a frame more or fewer at the end.
    const std::optional<qint64> planned = outputFrames(read, format.rate, outRate);
    if (!planned || *planned > maxFrames)
        return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::TooLarge);
    const qint64 target = *planned;
    if (written < target) {
        const std::vector<char> silence(
            static_cast<std::size_t>(std::min(target - written, BlockFrames) * bytesPerFrame), '\0');
        while (writeOk && written < target) {
            const qint64 count = std::min(target - written, BlockFrames);
            writeOk = out.write(silence.data(), count * bytesPerFrame);
            written += count;
        }
    } else if (written > target) {
        writeOk = out.file().flush() && out.file().resize(CanonicalHeaderBytes + target * bytesPerFrame);
        written = target;
    }
    const QByteArray header = canonicalHeader(channels, outRate, bits, written * bytesPerFrame);
    writeOk = writeOk && out.file().seek(0) && out.write(header.constData(), header.size());
    if (!writeOk)
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));
    if (!writtenAsPlanned(out, target, bytesPerFrame))
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::SizeMismatch);
    result.outputFrames = written;
    result.clippedSamples = quantizer.clipped();
    result.outcome = ConvertResult::Outcome::Converted;
    return result;
}

} // namespace

QString ConvertResult::stateText() const
{
    switch (outcome) {
    case Outcome::Converted:
    case Outcome::HeaderRewritten: {
        QString text = outcome == Outcome::Converted ? ConvertTexts::StateConverted : ConvertTexts::StateHeaderOnly;
        if (clippedSamples > 0)
            text += ConvertTexts::ClippedNote.arg(clippedSamples);
        return text;
    }
    case Outcome::Refused:
    case Outcome::Failed:
        return ConvertTexts::StateFailed;
    case Outcome::Cancelled:
        return ConvertTexts::StateCancelled;
    }
    return {};
}

QString defaultOutputDir(const QString& firstSource)
{
    return QFileInfo(firstSource).dir().filePath(QStringLiteral("DVD"));
}

namespace {

ConvertResult convertChecked(const ConvertJob& job, std::stop_token stop, const ConvertProgress& progress)
{
    ConvertResult result;
    // The span and the name are the caller's: checked before any file is touched.
    if (!job.outputBaseName.isEmpty() && !isPlainBaseName(job.outputBaseName))
        return finished(std::move(result), ConvertResult::Outcome::Refused,
                        ConvertTexts::BadOutputName.arg(job.outputBaseName));
    if (!isValidSpan(job.startFrame, job.frameCount))
        return finished(std::move(result), ConvertResult::Outcome::Refused,
                        ConvertTexts::BadSpan.arg(job.startFrame).arg(job.frameCount));
    // Sizes the decoding library would follow out of the file are refused before it sees them.
    if (walkChunks(job.sourcePath) == ChunkWalk::Impossible)
        return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::BrokenChunks);
    AudioDecoder source(job.sourcePath);
    if (!source.isOpen())
        return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::Unreadable);
    const SourceFormat& format = source.format();
    result.source = format;

    if (!isConvertibleRate(format.rate))
        return finished(std::move(result), ConvertResult::Outcome::Refused,
                        ConvertTexts::RateOutOfRange.arg(format.rate));
    const int maxChannels = targetMaxChannels(job.target);
    if (format.channels > maxChannels)
        return finished(
            std::move(result), ConvertResult::Outcome::Refused,
            ConvertTexts::TooManyChannels.arg(format.channels).arg(targetText(job.target)).arg(maxChannels));
    // A span past the end of a file that says how long it is fails before anything is written; in one
    // that does not, only the reading finds the end.
    if (format.frames != SourceFormat::UnknownFrames)
        if (const std::optional<QString> reason = pastEnd(job, format.frames))
            return finished(std::move(result), ConvertResult::Outcome::Failed, *reason);
    if (const std::optional<qint64> span = spanFrames(job, format.frames)) {
        const std::optional<qint64> frames = outputFrames(*span, format.rate, targetRate(job.target));
        const qint64 bytesPerFrame = qint64(format.channels) * (targetBits(job.target) / 8);
        if (!frames || *frames > (TooLargeBytes - 1 - CanonicalHeaderBytes) / bytesPerFrame)
            return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::TooLarge);
    }

    const QString folder = QDir::toNativeSeparators(job.outputDir);
    MadeFolders made;
    if (!made.make(job.outputDir))
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::FolderFailed.arg(folder));
    std::optional<OutputFile> out(std::in_place, job.outputDir);
    if (!out->open()) {
        // Another conversion may have removed the folder it made a moment ago: make it once more.
        out.emplace(job.outputDir);
        if (!QDir().mkpath(job.outputDir) || !out->open())
            return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));
    }

    report(progress, 0.0);
    const std::optional<PcmLayout> layout = findPcmLayout(job.sourcePath);
    if (layout && layout->bits == targetBits(job.target) && layout->rate == targetRate(job.target) &&
        layout->channels == format.channels)
        result = rewriteHeader(std::move(result), job, *layout, *out, stop, progress);
    else
        result = transcode(std::move(result), job, source, *out, stop, progress);
    if (!result.succeeded())
        return result;
    // A stop asked for during the last block still leaves nothing: the temporary file goes.
    if (stop.stop_requested())
        return finished(std::move(result), ConvertResult::Outcome::Cancelled, ConvertTexts::Cancelled);

    result.outputPath =
        out->commit(job.outputBaseName.isEmpty() ? QFileInfo(job.sourcePath).completeBaseName() : job.outputBaseName);
    if (result.outputPath.isEmpty())
        return result =
                   finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));
    report(progress, 1.0);
    return result;
}

} // namespace

ConvertResult convertFile(const ConvertJob& job, std::stop_token stop, const ConvertProgress& progress)
{
    // A conversion that throws (out of memory, a fault in a library) is that file's failure alone;
    // the temporary file has gone with the unwinding.
    try {
        return convertChecked(job, stop, progress);
    } catch (const std::bad_alloc&) {
        return finished({}, ConvertResult::Outcome::Failed, ConvertTexts::OutOfMemory);
    } catch (...) {
        return finished({}, ConvertResult::Outcome::Failed, ConvertTexts::Unexpected);
    }
}
