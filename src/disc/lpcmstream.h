// The LPCM stream of a planned disc, made from the tracks' data chunks in DVD byte order: 16-bit
// samples big-endian, 24-bit samples in the pair layout, silence to the padded end.
#pragma once

#include "discplan.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// Reads the tracks one after another, never holding more than one block; the writer and the self-check
// both draw the same bytes from it, so the disc is compared with the stream that was planned rather
// than with a copy kept on disk.
class LpcmStream
{
public:
    explicit LpcmStream(const DiscPlan& plan);
    ~LpcmStream();

    // The next block of the stream, at most about a megabyte; empty at the end or after a read error.
    QByteArray next();
    bool failed() const { return !m_error.isEmpty(); }
    // The track file that could not be read as planned.
    QString error() const { return m_error; }
    qint64 position() const { return m_position; }
    qint64 size() const { return m_plan.lpcmBytes(); }

private:
    // Fills out with the next source bytes in WAV order (little-endian), silence after the last track.
    bool readSource(char* out, qint64 bytes);

    DiscPlan m_plan;
    qsizetype m_track = 0;
    qint64 m_trackRead = 0; // bytes of the current track read so far
    std::unique_ptr<QFile> m_file;
    qint64 m_position = 0; // bytes of the stream handed out
    QByteArray m_source;
    QString m_error;
};

// The DVD order of whole sample-frame pairs of little-endian WAV samples, in place of size bytes at data.
// 16 bit: each sample byte-swapped. 24 bit: for each pair of frames, the upper 16 bits of all its samples
// big-endian, then their low bytes, in the same order. size is a whole number of frame pairs.
void toDvdOrder(const char* data, char* out, qint64 size, int bits, int channels);
