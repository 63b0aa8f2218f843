// Rounding, time fields and the text forms in which every track number is shown and stored.
#pragma once

#include "secondsvalue.h"

#include <QString>
#include <QStringView>

// floor((value * 10^(decimals+1) + added) / 10) / 10^decimals, in exact decimal arithmetic.
// With added 9 the value is cut to `decimals` places and raised by one unit whenever the first dropped
// digit is not 0; with decimals 0 and added 0 it is floor(value).
SecondsValue Marume(const SecondsValue& value, int decimals, int added);
// A double is converted with the 15-significant-digit rule first (SecondsValue::fromDouble), so the
// double nearest 27.561 rounds as 27.561 does.
SecondsValue Marume(double value, int decimals, int added);
// A text is parsed exactly (surrounding blanks ignored); a text that is not a decimal number counts as
// no value, that is 0.
SecondsValue Marume(QStringView value, int decimals, int added);

// hh, mm, ss and hundredths of a duration.
struct TimeFields
{
    qint64 h = 0;
    qint64 m = 0;
    qint64 s = 0;
    qint64 f = 0;
    friend bool operator==(const TimeFields&, const TimeFields&) = default;
};

// The time of a new track: every field in exact decimal arithmetic.
TimeFields trackTimeFields(const SecondsValue& t);
// The total time: h, m and f from the binary double sum; the whole seconds from the same binary
// value (floor(running) - 3600h - 60m), so a sum just below a whole minute never reads :60.
TimeFields totalTimeFields(double running);
// A scene time: h, m and f from the text parsed to a binary double, the whole seconds from
// Marume(text, 0, 0) on the text parsed exactly. The hundredths are binary: 12.29 gives 28.
TimeFields sceneTimeFields(QStringView elapsedText);

// Each field at least two digits, zero-padded, joined by ":" (01:02:05:50; h = 123 stays 123).
QString TimeText(const TimeFields& fields);

// Decimal digits with "-" for negatives and nothing else (48000).
QString integerText(qint64 value);
// SecondsValue::toText(): 27.57, 27.5, 27, 0.
QString decimalText(const SecondsValue& value);
// One blank in place of the sign for 0 and above (" 3"); "-" for negatives.
QString countText(qint64 value);
// "###,###,###,###": groups of three with ",", no leading zeros; 0 gives an empty text.
QString sizeTotalText(double value);
// The digits of a whole number (no sign) in groups of three joined by ",": "1234567" -> "1,234,567".
QString groupedDigits(QString digits);

// The last three digits of a count of thousandths as a decimal fraction without its trailing zeros,
// whatever the sign: 1411200 -> ".2", 22050 -> ".05", 64008 -> ".008", 48000 -> "" (none where it is 0).
// Exact, as the value is an integer; the whole part is the caller's, grouped or not.
QString thousandthsFraction(qint64 value);

// Leading blanks skipped, then an optional sign, digits and an optional "." with digits; reading
// stops at the first other character; no leading number gives 0. Binary double result.
double parseTableText(QStringView text);

// The lower-cased file-name part of a path, or an empty text. The separator is the system's own:
// "\" on Windows, "/" elsewhere, where "\" is an ordinary character of a name.
QString GetFilename(QStringView path);
// The same rule with an explicit separator, so both platforms' forms can be tested anywhere.
QString GetFilename(QStringView path, QChar separator);
