// One file's conversion: checks, then either a new header over the same sample bytes or decoding,
// resampling and requantising, written through a temporary file renamed into place.
#include "convertfile.h"

#include "audiosource.h"
#include "pcmlayout.h"
#include "quantizer.h"
#include "resampler.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <vector>

#ifdef Q_OS_LINUX
#include <cerrno>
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

// The output: a temporary file in the output folder, removed unless it was committed.
class OutputFile
{
public:
    explicit OutputFile(const QString& dir)
        : m_dir(dir), m_file(QDir(dir).filePath(QStringLiteral(".tremvale-XXXXXX.part")))
    {}

    bool open() { return m_file.open(); }
    bool write(const char* data, qint64 len) { return m_file.write(data, len) == len; }
    QFile& file() { return m_file; }

    // Renames into the first free name: base.wav, "base (2).wav", ... Never replaces a file: the
    // rename refuses an existing name (even one made by another conversion at the same moment).
    QString commit(const QString& baseName)
    {
        if (!m_file.flush())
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
            if (m_file.rename(path)) {
                m_file.setAutoRemove(false); // it is no longer ours to clean up
                return path;
            }
            if (!QFileInfo::exists(path))
                return {};
        }
        return {};
    }

private:
    QString m_dir;
    QTemporaryFile m_file;
};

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

ConvertResult rewriteHeader(ConvertResult result, const ConvertJob& job, const PcmLayout& layout, OutputFile& out,
                            std::stop_token stop, const ConvertProgress& progress)
{
    QFile source(job.sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::Unreadable);
    const QString folder = QDir::toNativeSeparators(job.outputDir);
    const QByteArray header = canonicalHeader(layout.channels, layout.rate, layout.bits, layout.dataBytes);
    if (!out.write(header.constData(), header.size()))
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));
    switch (copySamples(source, layout.dataOffset, layout.dataBytes, out, stop, progress)) {
    case CopyOutcome::Done:
        break;
    case CopyOutcome::ReadFailed:
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::ReadFailed);
    case CopyOutcome::WriteFailed:
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));
    case CopyOutcome::Cancelled:
        return finished(std::move(result), ConvertResult::Outcome::Cancelled, ConvertTexts::Cancelled);
    }
    result.outputFrames = layout.dataBytes / (layout.channels * layout.bits / 8);
    result.outcome = ConvertResult::Outcome::HeaderRewritten;
    return result;
}

// Decodes, resamples when the rates differ, requantises and writes; the header is written last,
// from the frames actually made.
ConvertResult transcode(ConvertResult result, const ConvertJob& job, AudioSource& source, OutputFile& out,
                        std::stop_token stop, const ConvertProgress& progress)
{
    const SourceFormat& format = source.format();
    const int channels = format.channels;
    const qint32 outRate = targetRate(job.target);
    const int bits = targetBits(job.target);
    const bool resampling = format.rate != outRate;
    // Dither only where there is something finer than 16 bits to hide: a 16-bit (or 8-bit) source
    // kept at its rate is copied exactly.
    const bool dither = resampling || format.isFloat || format.bits > 16 || format.bits == 0;
    Quantizer quantizer(bits, dither, job.ditherSeed);
    const int bytesPerFrame = channels * quantizer.bytesPerSample();
    const QString folder = QDir::toNativeSeparators(job.outputDir);

    std::unique_ptr<Resampler> resampler;
    if (resampling) {
        resampler = std::make_unique<Resampler>(format.rate, outRate, channels);
        if (!resampler->isValid())
            return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::Unreadable);
    }
    const qint64 outCapacity = outputFrames(BlockFrames, format.rate, outRate) + 1024;
    std::vector<double> in(static_cast<std::size_t>(BlockFrames * channels));
    std::vector<double> resampled(resampling ? static_cast<std::size_t>(outCapacity * channels) : 0);
    std::vector<char> bytes(static_cast<std::size_t>(std::max(outCapacity, BlockFrames) * bytesPerFrame));

    // The frames the file says it has bound what is written; should it hold fewer, the output is
    // cut to match below.
    const qint64 limit = outputFrames(format.frames, format.rate, outRate);
    qint64 written = 0;
    bool writeOk = out.write(QByteArray(CanonicalHeaderBytes, '\0').constData(), CanonicalHeaderBytes);
    const auto emitFrames = [&](const double* frames, qint64 count) {
        count = std::min(count, limit - written);
        if (count <= 0 || !writeOk)
            return;
        quantizer.encode(frames, count * channels, bytes.data());
        writeOk = out.write(bytes.data(), count * bytesPerFrame);
        written += count;
    };

    qint64 read = 0;
    for (;;) {
        if (stop.stop_requested())
            return finished(std::move(result), ConvertResult::Outcome::Cancelled, ConvertTexts::Cancelled);
        const qint64 got = source.read(in.data(), BlockFrames);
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
                if (!resampler->process(in.data() + pos * channels, got - pos, &used, resampled.data(), outCapacity,
                                        &made))
                    return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::ReadFailed);
                // The resampler takes all it is given while the output has room; a call that neither
                // takes nor gives would otherwise repeat for ever.
                if (used == 0 && made == 0)
                    return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::ReadFailed);
                emitFrames(resampled.data(), made);
                pos += used;
            }
        } else {
            emitFrames(in.data(), got);
        }
        if (!writeOk)
            return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));
        if (format.frames > 0)
            report(progress, double(read) / double(format.frames));
    }
    if (resampler) {
        // The filter's tail: what the last input frames still owe the output.
        for (;;) {
            qint64 used = 0;
            qint64 made = 0;
            if (!resampler->process(nullptr, 0, &used, resampled.data(), outCapacity, &made))
                return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::ReadFailed);
            if (made == 0 || written >= limit)
                break;
            emitFrames(resampled.data(), made);
        }
    }

    // Exactly round(n * r_out / r_in) frames: the filter may give a frame more or fewer at the end.
    const qint64 target = outputFrames(read, format.rate, outRate);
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

ConvertResult convertFile(const ConvertJob& job, std::stop_token stop, const ConvertProgress& progress)
{
    ConvertResult result;
    AudioSource source(job.sourcePath);
    if (!source.isOpen())
        return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::Unreadable);
    const SourceFormat& format = source.format();
    result.source = format;

    const int maxChannels = targetMaxChannels(job.target);
    if (format.channels > maxChannels)
        return finished(
            std::move(result), ConvertResult::Outcome::Refused,
            ConvertTexts::TooManyChannels.arg(format.channels).arg(targetText(job.target)).arg(maxChannels));
    const qint64 frames = outputFrames(format.frames, format.rate, targetRate(job.target));
    const qint64 bytes = CanonicalHeaderBytes + frames * format.channels * (targetBits(job.target) / 8);
    if (bytes >= TooLargeBytes)
        return finished(std::move(result), ConvertResult::Outcome::Refused, ConvertTexts::TooLarge);

    const QString folder = QDir::toNativeSeparators(job.outputDir);
    if (!QDir().mkpath(job.outputDir))
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::FolderFailed.arg(folder));
    OutputFile out(job.outputDir);
    if (!out.open())
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));

    report(progress, 0.0);
    const std::optional<PcmLayout> layout = findPcmLayout(job.sourcePath);
    if (layout && layout->bits == targetBits(job.target) && layout->rate == targetRate(job.target) &&
        layout->channels == format.channels)
        result = rewriteHeader(std::move(result), job, *layout, out, stop, progress);
    else
        result = transcode(std::move(result), job, source, out, stop, progress);
    if (!result.succeeded())
        return result;
    // A stop asked for during the last block still leaves nothing: the temporary file goes.
    if (stop.stop_requested())
        return finished(std::move(result), ConvertResult::Outcome::Cancelled, ConvertTexts::Cancelled);

    result.outputPath = out.commit(QFileInfo(job.sourcePath).completeBaseName());
    if (result.outputPath.isEmpty())
        return finished(std::move(result), ConvertResult::Outcome::Failed, ConvertTexts::WriteFailed.arg(folder));
    report(progress, 1.0);
    return result;
}
