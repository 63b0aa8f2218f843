// Changes the sample rate of interleaved double frames at the resampling library's very high
// quality (28-bit precision, linear phase, its delay taken out so output lines up with input).
#pragma once

#include <QtGlobal>

#include <memory>

class Resampler
{
public:
    // One thread per resampler: files are converted side by side, one per core, instead.
    Resampler(qint32 inRate, qint32 outRate, int channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    bool isValid() const;
    // Takes up to inFrames frames (in == nullptr: no more input, the rest is flushed) and gives up
    // to outCapacity frames; *used and *made count them. False on a resampling error.
    bool process(const double* in, qint64 inFrames, qint64* used, double* out, qint64 outCapacity, qint64* made);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};
