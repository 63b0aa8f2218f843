// The time a run has left, estimated from how far it has come and how long that took, and the clock
// form the dialog shows it in.
#pragma once

#include <QString>

#include <optional>

// Seconds still to go, rounded up, when fraction (0..1) of the work took elapsedMs; none while too
// little has been done or waited for an estimate to mean anything, and none for nonsense input.
std::optional<qint64> secondsLeft(qint64 elapsedMs, double fraction);

// "0:07", "12:34", "1:02:03": minutes and seconds, hours only when there are any.
QString clockText(qint64 seconds);
