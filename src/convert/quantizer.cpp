// Rounding, dither and clipping of the samples written.
#include "quantizer.h"

namespace {

// Rounds half away from zero by truncation: a cast, so the loop needs no library call.
inline qint64 roundToInteger(double x)
{
    return static_cast<qint64>(x < 0 ? x - 0.5 : x + 0.5);
}

// x scaled to the integer range [lo, hi]: rounded inside it, the limit beyond it (a clip when the
// rounded value would lie outside), silence for a NaN. Infinities and NaNs never reach the cast.
inline qint64 quantize(double x, qint64 lo, qint64 hi, qint64* clipped)
{
    if (x >= double(lo) && x <= double(hi))
        return roundToInteger(x);
    if (x > double(hi)) {
        if (!(x < double(hi) + 0.5))
            ++*clipped;
        return hi;
    }
    if (x < double(lo)) {
        if (!(x > double(lo) - 0.5))
            ++*clipped;
        return lo;
    }
    return 0;
}

} // namespace

Quantizer::Quantizer(int bits, bool dither, quint64 seed) : m_bits(bits), m_dither(dither && bits == 16), m_state(seed)
{}

// xorshift64*: fast, and two 32-bit halves of one draw make the two uniforms of the triangle.
quint64 Quantizer::nextRandom()
{
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 0x2545F4914F6CDD1DULL;
}

void Quantizer::encode(const double* in, qint64 samples, char* out)
{
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    if (m_bits == 24) {
        for (qint64 i = 0; i < samples; ++i) {
            const auto u = static_cast<quint32>(quantize(in[i] * 8388608.0, -8388608, 8388607, &m_clipped));
            bytes[0] = static_cast<unsigned char>(u);
            bytes[1] = static_cast<unsigned char>(u >> 8);
            bytes[2] = static_cast<unsigned char>(u >> 16);
            bytes += 3;
        }
        return;
    }
    // The difference of two uniforms in [0, 1): triangular over (-1, 1) LSB.
    constexpr double TwoPow32 = 4294967296.0;
    for (qint64 i = 0; i < samples; ++i) {
        double x = in[i] * 32768.0;
        if (m_dither) {
            const quint64 r = nextRandom();
            x += (static_cast<double>(r >> 32) - static_cast<double>(r & 0xFFFFFFFFu)) / TwoPow32;
        }
        const auto u = static_cast<quint32>(quantize(x, -32768, 32767, &m_clipped));
        bytes[0] = static_cast<unsigned char>(u);
        bytes[1] = static_cast<unsigned char>(u >> 8);
        bytes += 2;
    }
}
