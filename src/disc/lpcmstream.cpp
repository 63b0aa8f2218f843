#include "lpcmstream.h"

#include "intake/safefiles.h"

#include <algorithm>
#include <cstring>

namespace {

// Frame pairs per block: 16,384 pairs is 128 KiB at 16-bit stereo and 768 KiB at 24-bit 8 channels.
constexpr qint64 PairsPerBlock = 16384;

} // namespace

void toDvdOrder(const char* data, char* out, qint64 size, int bits, int channels)
{
    if (bits == 16) {
        for (qint64 k = 0; k + 1 < size; k += 2) {
            out[k] = data[k + 1];
            out[k + 1] = data[k];
        }
        return;
    }
    const qint64 samples = 2 * qint64(channels); // per frame pair
    const qint64 pairBytes = samples * 3;
    for (qint64 pair = 0; pair + pairBytes <= size; pair += pairBytes) {
        const char* in = data + pair;
        char* high = out + pair;
        char* low = high + samples * 2;
        for (qint64 s = 0; s < samples; ++s) {
            high[2 * s] = in[3 * s + 2];
            high[2 * s + 1] = in[3 * s + 1];
            low[s] = in[3 * s];
        }
    }
}

LpcmStream::LpcmStream(const DiscPlan& plan) : m_plan(plan) {}

LpcmStream::~LpcmStream() = default;

bool LpcmStream::readSource(char* out, qint64 bytes)
{
    const qint64 frameBytes = m_plan.format.frameBytes();
    while (bytes > 0) {
        if (m_track >= m_plan.tracks.size()) {
            std::memset(out, 0, size_t(bytes));
            return true;
        }
        const PlannedTrack& track = m_plan.tracks.at(m_track);
        const qint64 trackBytes = track.frames * frameBytes;
        if (!m_file) {
            // A pipe put in the track's place is refused at once rather than waited on for ever.
            m_file = openRegularFile(track.path);
            if (!m_file || !m_file->seek(track.dataOffset)) {
                m_error = track.path;
                return false;
            }
        }
        const qint64 take = std::min(bytes, trackBytes - m_trackRead);
        if (take > 0 && m_file->read(out, take) != take) {
            m_error = track.path;
            return false;
        }
        out += take;
        bytes -= take;
        m_trackRead += take;
        if (m_trackRead == trackBytes) {
            m_file.reset();
            m_trackRead = 0;
            ++m_track;
        }
    }
    return true;
}

QByteArray LpcmStream::next()
{
    const qint64 pairBytes = 2 * qint64(m_plan.format.frameBytes());
    // The padded length is whole 1/600 s units, each an even number of frames: whole pairs throughout.
    const qint64 bytes = std::min(PairsPerBlock * pairBytes, size() - m_position);
    if (bytes <= 0 || failed())
        return {};
    m_source.resize(bytes);
    if (!readSource(m_source.data(), bytes))
        return {};
    QByteArray block(bytes, Qt::Uninitialized);
    toDvdOrder(m_source.constData(), block.data(), bytes, m_plan.format.bits, m_plan.format.channels);
    m_position += bytes;
    return block;
}
