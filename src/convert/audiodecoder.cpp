// The wrapper around libsndfile: its handle and constants stay in this file, and no other file calls it.
#include "audiodecoder.h"

#include "chunkwalk.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <vector>

// Opens an audio file through libsndfile, translates its format and hands out its frames as
// doubles. The constructor settles whether the file is usable: on each refusal the handle's file
// pointer ends up null, and tag(), read() and seek() test that pointer before they call the
// library. read() and seek() both move m_position, and seek() compares against it to skip needless
// work or to refuse going back. Destroying the handle closes the file.
struct AudioDecoder::Handle
{
    SNDFILE* file = nullptr;
    SF_INFO info = {};
    ~Handle()
    {
        if (file)
            sf_close(file);
    }
};

namespace {

SourceFormat formatOf(const SF_INFO& info)
{
    SourceFormat format;
    // The library packs container and sample encoding into one integer, so each switch masks out
    // its own half: 0x010002 splits into WAV (0x010000) and 16-bit PCM (0x0002).
    switch (info.format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
        format.container = SourceFormat::Container::Wav;
        break;
    case SF_FORMAT_WAVEX:
        format.container = SourceFormat::Container::WavExtensible;
        break;
    case SF_FORMAT_FLAC:
        format.container = SourceFormat::Container::Flac;
        break;
    case SF_FORMAT_AIFF:
        format.container = SourceFormat::Container::Aiff;
        break;
    case SF_FORMAT_W64:
        format.container = SourceFormat::Container::W64;
        break;
    default:
        format.container = SourceFormat::Container::Other;
        break;
    }
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        format.bits = 8;
        break;
    case SF_FORMAT_PCM_16:
        format.bits = 16;
        break;
    case SF_FORMAT_PCM_24:
        format.bits = 24;
        break;
    case SF_FORMAT_PCM_32:
        format.bits = 32;
        break;
    case SF_FORMAT_FLOAT:
        format.bits = 32;
        format.isFloat = true;
        break;
    case SF_FORMAT_DOUBLE:
        format.bits = 64;
        format.isFloat = true;
        break;
    default:
        // Encodings not named above, such as Vorbis, still open but report 0 bits.
        format.bits = 0;
        break;
    }
    format.rate = info.samplerate;
    format.channels = info.channels;
    // The library answers "no length known" with the largest count it has.
    format.frames = info.frames == SF_COUNT_MAX ? SourceFormat::UnknownFrames : info.frames;
    return format;
}

} // namespace

AudioDecoder::AudioDecoder(const QString& path) : m_handle(std::make_unique<Handle>())
{
    const QByteArray native = QFile::encodeName(path);
    // A null byte inside the name would end the C string early, and sf_open would look for a
    // different path.
    if (native.isEmpty() || native.contains('\0'))
        return;
    if (walkChunks(path) == ChunkWalk::Impossible)
        return;
    m_handle->file = sf_open(native.constData(), SFM_READ, &m_handle->info);
    if (!m_handle->file)
        return;
    m_format = formatOf(m_handle->info);
    // seek() divides by the channel count, so a file without channels must not count as open. The
    // format is cleared as well, so format() does not describe a refused file.
    if (m_format.channels <= 0 || m_format.rate <= 0 ||
        (m_format.frames < 0 && m_format.frames != SourceFormat::UnknownFrames)) {
        sf_close(m_handle->file);
        m_handle->file = nullptr;
        m_format = SourceFormat();
    }
}

AudioDecoder::~AudioDecoder() = default;

QByteArray AudioDecoder::tag(Tag which) const
{
    if (!m_handle->file)
        return {};
    const int id = which == Tag::Title    ? SF_STR_TITLE
                   : which == Tag::Album  ? SF_STR_ALBUM
                   : which == Tag::Artist ? SF_STR_ARTIST
                                          : SF_STR_TRACKNUMBER;
    // A missing tag comes back as a null pointer, which QByteArray turns into an empty array.
    return QByteArray(sf_get_string(m_handle->file, id));
}

bool AudioDecoder::isOpen() const
{
    return m_handle->file != nullptr;
}

const SourceFormat& AudioDecoder::format() const
{
    return m_format;
}

qint64 AudioDecoder::read(double* buffer, qint64 frames)
{
    if (!m_handle->file)
        return -1;
    const sf_count_t got = sf_readf_double(m_handle->file, buffer, frames);
    // A short count alone is just the end of the file; only together with a library error is it a
    // failure.
    if (got < frames && sf_error(m_handle->file) != SF_ERR_NO_ERROR)
        return -1;
    m_position += got;
    return got;
}

qint64 AudioDecoder::seek(qint64 frame, std::stop_token stop)
{
    if (!m_handle->file || frame < 0)
        return -1;
    if (frame == m_position)
        return frame;
    // Only a known length is trusted to seek in: without one the decoding library would have to
    // guess where a frame lies, and a failed seek leaves its decoder in a state it may not read on from.
    if (m_handle->info.seekable && m_format.frames != SourceFormat::UnknownFrames) {
        // In a file of 1000 frames, a request for frame 1200 lands on 1000, and that smaller
        // answer tells the caller the file ended first.
        const qint64 target = std::min(frame, m_format.frames);
        if (sf_seek(m_handle->file, target, SEEK_SET) != target)
            return -1;
        m_position = target;
        return target;
    }
    if (frame < m_position)
        return -1;
    // About 512 kB of doubles whatever the channel count.
    const qint64 step = std::max<qint64>(1, 65536 / m_format.channels);
    std::vector<double> discard(static_cast<std::size_t>(step * m_format.channels));
    while (m_position < frame && !stop.stop_requested()) {
        // read() advances m_position itself. The minimum keeps the last block from overshooting:
        // in stereo, going from 0 to 70000 reads 32768, 32768 and 4464 frames.
        const qint64 got = read(discard.data(), std::min(step, frame - m_position));
        if (got < 0)
            return -1;
        if (got == 0)
            break;
    }
    return m_position;
}

std::optional<SourceFormat> probeFile(const QString& path)
{
    const AudioDecoder decoder(path);
    if (!decoder.isOpen())
        return std::nullopt;
    // Returned by value, as the decoder and its format are gone once this function ends.
    return decoder.format();
}
