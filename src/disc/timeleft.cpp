#include "timeleft.h"

#include <algorithm>
#include <cmath>

namespace {

// Before this, the first step's start (the work folder, the audio's first blocks) weighs too much.
constexpr double LeastFraction = 0.02;
constexpr qint64 LeastElapsedMs = 2000;

} // namespace

std::optional<qint64> secondsLeft(qint64 elapsedMs, double fraction)
{
    if (!std::isfinite(fraction) || fraction < LeastFraction || fraction > 1.0 || elapsedMs < LeastElapsedMs)
        return std::nullopt;
    // Binary doubles carry noise in the last digit (a third done after 2 s gives 4.0000000001 s), so the
    // rest is rounded to whole milliseconds first and only then up to whole seconds.
    const qint64 leftMs = std::llround(double(elapsedMs) * (1.0 - fraction) / fraction);
    return (leftMs + 999) / 1000;
}

QString clockText(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const auto twoDigits = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const qint64 hours = seconds / 3600;
    if (hours == 0)
        return QString::number(seconds / 60) + u':' + twoDigits(seconds % 60);
    return QString::number(hours) + u':' + twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
}
