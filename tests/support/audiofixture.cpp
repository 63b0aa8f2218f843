// Fixture signals through libsndfile, so the inputs are what real programs write.
#include "audiofixture.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <sndfile.h>

namespace {

// Eight bits means unsigned here, as WAV stores them; flacType() and aiffType() choose the signed
// code themselves. Any width other than 8, 16 or 24 is taken as 32.
int pcmSubtype(int bits)
{
    switch (bits) {
    case 8:
        return SF_FORMAT_PCM_U8;
    case 16:
        return SF_FORMAT_PCM_16;
    case 24:
        return SF_FORMAT_PCM_24;
    default:
        return SF_FORMAT_PCM_32;
    }
}

} // namespace

// With isFloat set, 64 bits selects double and any other width selects 32-bit float.
AudioFileType wavType(int bits, bool isFloat)
{
    return {SF_FORMAT_WAV, isFloat ? (bits == 64 ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT) : pcmSubtype(bits)};
}

AudioFileType wavExtensibleType(int bits)
{
    return {SF_FORMAT_WAVEX, pcmSubtype(bits)};
}

AudioFileType flacType(int bits)
{
    return {SF_FORMAT_FLAC, bits == 8 ? SF_FORMAT_PCM_S8 : pcmSubtype(bits)};
}

AudioFileType aiffType(int bits)
{
    return {SF_FORMAT_AIFF, bits == 8 ? SF_FORMAT_PCM_S8 : pcmSubtype(bits)};
}

AudioFileType w64Type(int bits)
{
    return {SF_FORMAT_W64, pcmSubtype(bits)};
}

// Each channel runs a quarter turn ahead of the one before: at n = 0, channel 0 is 0 while channel
// 1 is at the full amplitude.
double toneSample(qint64 n, int channel, qint32 rate, double frequency, double amplitude)
{
    return amplitude *
           std::sin(2 * std::numbers::pi * frequency * double(n) / double(rate) + channel * std::numbers::pi / 2);
}

std::vector<double> tone(qint64 frames, int channels, qint32 rate, double frequency)
{
    // Samples are interleaved by frame: in stereo, frame 2 of channel 1 lands at index 2 * 2 + 1 =
    // 5.
    std::vector<double> samples(static_cast<std::size_t>(frames * channels));
    for (qint64 n = 0; n < frames; ++n) {
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(n * channels + c)] = toneSample(n, c, rate, frequency);
    }
    return samples;
}

bool writeAudio(const QString& path, AudioFileType type, qint32 rate, int channels, const std::vector<double>& samples,
                const AudioTags& tags)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    // The container and the sample encoding occupy separate bits of libsndfile's format code, so
    // OR joins them.
    info.format = type.major | type.subtype;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Strings go in before the audio: FLAC writes its comments with the header.
    for (auto [kind, text] : {std::pair{SF_STR_TITLE, tags.title},
                              {SF_STR_ALBUM, tags.album},
                              {SF_STR_TRACKNUMBER, tags.track},
                              {SF_STR_ARTIST, tags.artist}}) {
        // Null tags are skipped. A tag the library refuses fails the whole call, and the file is
        // closed before returning so the handle does not leak.
        if (text && sf_set_string(file, kind, text) != 0) {
            sf_close(file);
            return false;
        }
    }
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    // Integers are scaled here by 2^(bits-1), as the reading side divides: the library's own
    // scaling on writing is 2^(bits-1) - 1, a gain error of -90 dB at 16 bits.
    int bits = 0;
    // Float and double types leave bits at 0, and their samples then go to the library unscaled
    // and unclamped.
    switch (type.subtype) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
        bits = 8;
        break;
    case SF_FORMAT_PCM_16:
        bits = 16;
        break;
    case SF_FORMAT_PCM_24:
        bits = 24;
        break;
    case SF_FORMAT_PCM_32:
        bits = 32;
        break;
    default:
        break;
    }
    std::vector<double> scaled = samples;
    if (bits > 0) {
        // With normalisation off, the library takes the doubles as integer sample values and does
        // not scale them a second time.
        sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        // At 16 bits this is 32768: 0.5 becomes 16384 and -1.0 becomes -32768, while 1.0 would be
        // 32768 and is clamped to 32767, the largest value that fits.
        const double full = std::ldexp(1.0, bits - 1);
        for (double& x : scaled)
            x = std::clamp(std::round(x * full), -full, full - 1);
    }
    const bool ok = sf_writef_double(file, scaled.data(), frames) == frames;
    // The close comes first in the condition so that it runs even after a short write. Its own
    // result counts too, because closing finishes the file.
    return sf_close(file) == 0 && ok;
}

std::vector<double> readAudio(const QString& path, qint32* rate, int* channels)
{
    SF_INFO info = {};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    // In blocks, not by the length announced: a FLAC written to a pipe announces the largest count there is.
    constexpr sf_count_t Block = 65536;
    std::vector<double> samples;
    // Starting got at Block lets the loop begin, and a short block ends it. 70000 frames are read
    // as 65536 and then 4464; an exact multiple of Block takes one more read that returns 0.
    for (sf_count_t got = Block; got == Block;) {
        const std::size_t at = samples.size();
        // The buffer may move when it grows, so the write position is kept as an index and data()
        // is taken afresh after the resize. The second resize cuts off what was not filled.
        samples.resize(at + static_cast<std::size_t>(Block * info.channels));
        got = sf_readf_double(file, samples.data() + at, Block);
        samples.resize(at + static_cast<std::size_t>(got * info.channels));
    }
    sf_close(file);
    if (rate)
        *rate = info.samplerate;
    if (channels)
        *channels = info.channels;
    return samples;
}

double residualDb(const std::vector<double>& samples, int channels, qint32 rate, double edge)
{
    const qint64 frames = qint64(samples.size()) / channels;
    // At 48000 Hz the default edge of 0.05 seconds leaves out 2400 frames at each end.
    const qint64 skip = std::llround(edge * rate);
    double error = 0;
    double signal = 0;
    for (qint64 n = skip; n < frames - skip; ++n) {
        for (int c = 0; c < channels; ++c) {
            const double ideal = toneSample(n, c, rate);
            const double d = samples[static_cast<std::size_t>(n * channels + c)] - ideal;
            error += d * d;
            signal += ideal * ideal;
        }
    }
    // An error power of a billionth of the signal gives -90 dB. Identical samples give minus
    // infinity, and if the edges leave no frames, 0 / 0 gives NaN.
    return 10 * std::log10(error / signal);
}

QByteArray pcmToneBytes(qint64 frames, int channels, qint32 rate, int bits)
{
    const int bytes = bits / 8;
    const double scale = bits == 16 ? 32768.0 : 8388608.0;
    QByteArray out(frames * channels * bytes, '\0');
    char* p = out.data();
    for (qint64 n = 0; n < frames; ++n) {
        for (int c = 0; c < channels; ++c) {
            // The default peak of about 0.891 comes to about 29204 at 16 bits, well inside the
            // range, so no clamp is needed.
            const auto v = static_cast<qint32>(std::lround(toneSample(n, c, rate) * scale));
            char le[4];
            // The low byte comes first, so copying the first two or three bytes keeps the value.
            // The bytes left out only repeat the sign: -2 at 24 bits is FE FF FF.
            qToLittleEndian<qint32>(v, le);
            for (int b = 0; b < bytes; ++b)
                *p++ = le[b];
        }
    }
    return out;
}

QByteArray streamedFlac(QByteArray flac)
{
    // 42 bytes are the 4-byte marker, the 4-byte block header and the 34 bytes of STREAMINFO.
    // Anything shorter cannot hold the fields cleared below.
    if (flac.size() < 42)
        return {};
    // The upper four bits of this byte belong to the sample width and must survive. The loop then
    // clears the other 32 bits of the count and the 16 bytes of the signature.
    flac[21] = static_cast<char>(flac[21] & 0xF0);
    for (int i = 22; i < 26 + 16; ++i)
        flac[i] = 0;
    return flac;
}
