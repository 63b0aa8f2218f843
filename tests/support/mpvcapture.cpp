// mpv's arguments for the disc tests' playback.
#include "mpvcapture.h"

using namespace Qt::StringLiterals;

QStringList mpvPcmArguments(const QString& device, const QString& capture, int bits, int channels)
{
    // Any depth but 16 is asked for as 32-bit samples, which mpvSamples() cuts down to 24.
    return {u"--no-config"_s,
            u"--really-quiet"_s,
            u"--untimed"_s,
            u"--vo=null"_s,
            u"--ao=pcm"_s,
            u"--ao-pcm-file="_s + capture,
            u"--ao-pcm-waveheader=no"_s,
            bits == 16 ? u"--audio-format=s16"_s : u"--audio-format=s32"_s,
            u"--audio-channels=%1"_s.arg(channels),
            u"--dvd-device="_s + device};
}

QByteArray mpvSamples(const QByteArray& raw, int bits)
{
    if (bits == 16)
        return raw;
    QByteArray samples;
    samples.reserve(raw.size() / 4 * 3);
    // On a little-endian machine the lowest byte comes first and is skipped: 00 56 34 12 gives 56
    // 34 12. Fewer than four bytes left at the end are dropped.
    for (qsizetype k = 0; k + 3 < raw.size(); k += 4)
        samples.append(raw.constData() + k + 1, 3);
    return samples;
}
