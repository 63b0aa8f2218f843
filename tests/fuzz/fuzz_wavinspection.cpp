// libFuzzer target: any bytes given to the WAV inspection end in a duration or a report, never a crash,
// and an accepted file always has the row texts it will show.
#include "intake/numbertexts.h"
#include "intake/wavinspection.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        __builtin_trap();

    const WavInfo info = inspectWav(buffer, bytes.size(), u"fuzz.wav"_s);

    // Exactly one of the two answers: an accepted file has a duration and texts, a rejected one says why.
    const bool rejected = info.report.kind != WavReport::Kind::None;
    if (info.duration.has_value() == rejected)
        __builtin_trap();
    if (rejected && info.report.text.isEmpty())
        __builtin_trap();
    if (!rejected && (info.bits.isEmpty() || info.rate.isEmpty() || !info.duration->isValid()))
        __builtin_trap();
    if (rejected)
        return 0;

    // An accepted file's row texts are never empty, and the seconds text reads back as the number it shows.
    const SecondsValue seconds = Marume(*info.duration, 2, 9);
    const QString secondsText = decimalText(seconds);
    const QString timeText = TimeText(trackTimeFields(*info.duration));
    if (secondsText.isEmpty() || timeText.size() < 11 || timeText.contains(u'-'))
        __builtin_trap();
    const std::optional<SecondsValue> readBack = SecondsValue::fromText(secondsText);
    if (!readBack || *readBack != seconds || parseTableText(secondsText) != seconds.toDouble())
        __builtin_trap();
    return 0;
}
