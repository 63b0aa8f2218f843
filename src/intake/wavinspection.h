// Decides whether a file is a PCM WAVE file and reads its exact duration, bits and rate from the header.
#pragma once

#include "secondsvalue.h"

#include <QString>

#include <optional>

class QIODevice;

// How a rejected file is reported to the user. The inspection never shows anything itself; the
// window turns a report into a modal message box ("エラー", stop icon, OK) or the status text.
struct WavReport
{
    enum class Kind
    {
        None,
        MessageBox,
        StatusText,
    };
    Kind kind = Kind::None;
    QString text;
    friend bool operator==(const WavReport&, const WavReport&) = default;
};

// The raw header fields as read, kept for advisory checks. Zero where the walk did not reach them.
struct WavHeader
{
    quint16 formatTag = 0;
    quint16 channels = 0;
    qint32 sampleRate = 0;
    qint32 avgBytesPerSecond = 0;
    quint16 blockAlign = 0;
    qint16 bitsPerSample = 0;
    qint32 dataSize = 0;   // the "data" chunk header's size field
    qint64 dataOffset = 0; // file offset of the first byte of the "data" body
    // Length of the file. For an accepted file read from disk it is asked of the open file after the
    // walk, so it is the length the drop intake shows; otherwise the length the walk started from.
    qint64 fileSize = 0;
};

struct WavInfo
{
    std::optional<SecondsValue> duration; // none when the file is rejected
    QString bits;                         // integer text, set only with a duration
    QString rate;                         // integer text, set only with a duration
    WavReport report;                     // what to tell the user when rejected
    WavHeader header;
};

// Reads only the header, the format record and chunk headers, seeking over chunk bodies, so a
// 2 GB file costs what a 44-byte one does. Anything that is not a regular file (a folder, a named
// pipe, a device) is rejected before it is opened, so nothing can block. The file is closed on
// every path.
WavInfo GetPlayTime(const QString& FileName);

// The same walk over an open, seekable device holding size bytes; name is the GetFilename text used
// in the reports. GetPlayTime shares this walk; the fuzz target feeds it memory through a QBuffer.
WavInfo inspectWav(QIODevice& device, qint64 size, const QString& name);
