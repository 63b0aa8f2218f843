// Turns double samples (full scale +-1.0) into 16- or 24-bit little-endian PCM: 24 bits by rounding,
// 16 bits by rounding after triangular (TPDF) dither of one LSB peak, counting the samples clipped.
#pragma once

#include <QtGlobal>

class Quantizer
{
public:
    // dither is used only at 16 bits; seed (a conversion job's) makes the dither repeatable.
    Quantizer(int bits, bool dither, quint64 seed);

    int bytesPerSample() const { return m_bits / 8; }
    // samples doubles into samples * bytesPerSample() bytes at out.
    void encode(const double* in, qint64 samples, char* out);
    // Samples that lay beyond full scale after rounding (and dither) and were set to the limit.
    qint64 clipped() const { return m_clipped; }

private:
    quint64 nextRandom();

    int m_bits;
    bool m_dither;
    quint64 m_state;
    qint64 m_clipped = 0;
};
