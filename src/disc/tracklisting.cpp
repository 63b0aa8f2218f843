#include "tracklisting.h"

#include "discplan.h"
#include "timeleft.h"

#include "intake/onelinetext.h"

#include <QRegularExpression>

ListedTrack listedTrack(const QString& name, const std::optional<WavHeader>& header, int number)
{
    ListedTrack track;
    // A name may hold anything but "/": the title is drawn on one line.
    track.title = oneLineText(trackTitle(name));
    static const QRegularExpression leadingNumber(QStringLiteral("^(\\d{1,3})[ _.\\-]+(?=\\S)"));
    const QRegularExpressionMatch match = leadingNumber.match(track.title);
    if (match.hasMatch() && match.captured(1).toInt() == number)
        track.title = track.title.mid(match.capturedLength());
    if (header && header->blockAlign > 0 && header->sampleRate > 0 && header->dataSize >= 0) {
        // Whole sample frames over the rate, to the nearest second, in integers: no rounding of doubles.
        const qint64 frames = header->dataSize / header->blockAlign;
        track.duration = clockText((frames + header->sampleRate / 2) / header->sampleRate);
    }
    return track;
}
