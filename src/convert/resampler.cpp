// The wrapper around libsoxr: its handle and its settings structures stay in this file.
#include "resampler.h"

#include <soxr.h>

struct Resampler::Handle
{
    // Stays null when creation failed, which is the one thing isValid() tests.
    soxr_t soxr = nullptr;
    ~Handle()
    {
        if (soxr)
            soxr_delete(soxr);
    }
};

Resampler::Resampler(qint32 inRate, qint32 outRate, int channels) : m_handle(std::make_unique<Handle>())
{
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    m_handle->soxr = soxr_create(inRate, outRate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime);
    // A handle that came with an error is freed and nulled, so a non-null handle means creation
    // succeeded.
    if (error && m_handle->soxr) {
        soxr_delete(m_handle->soxr);
        m_handle->soxr = nullptr;
    }
}

// Defined here because unique_ptr can delete Handle only where that type is complete.
Resampler::~Resampler() = default;

bool Resampler::isValid() const
{
    return m_handle->soxr != nullptr;
}

bool Resampler::process(const double* in, qint64 inFrames, qint64* used, double* out, qint64 outCapacity, qint64* made)
{
    size_t idone = 0;
    size_t odone = 0;
    // A null in with length 0 tells soxr the input has ended, whatever inFrames says. Lengths and
    // counts are frames, not single samples.
    const soxr_error_t error = soxr_process(m_handle->soxr, in, in ? static_cast<size_t>(inFrames) : 0, &idone, out,
                                            static_cast<size_t>(outCapacity), &odone);
    *used = static_cast<qint64>(idone);
    *made = static_cast<qint64>(odone);
    return error == nullptr;
}
