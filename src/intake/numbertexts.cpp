#include "numbertexts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// 10^exponent for the exponents Marume is used with; others are computed on the spot.
SecondsValue pow10(int exponent)
{
    static const auto table = [] {
        std::array<SecondsValue, 8> powers;
        powers[0] = SecondsValue(1);
        for (std::size_t i = 1; i < powers.size(); ++i)
            powers[i] = powers[i - 1] * SecondsValue(10);
        return powers;
    }();
    if (exponent >= 0 && exponent < int(table.size()))
        return table[std::size_t(exponent)];
    SecondsValue result(1);
    for (int i = 0; i < exponent; ++i)
        result = result * SecondsValue(10);
    for (int i = 0; i > exponent; --i)
        result = result / SecondsValue(10);
    return result;
}

// A whole-number result of the decimal arithmetic as an integer; out of range reads as 0, which no
// duration of a real file comes near.
qint64 wholeOf(const SecondsValue& v)
{
    return v.toInteger().value_or(0);
}

// floor() of a double as an integer; values an integer cannot hold (never a real duration) read as 0.
qint64 floorOf(double v)
{
    const double f = std::floor(v);
    if (!std::isfinite(f) || std::fabs(f) >= 9.0e18)
        return 0;
    return static_cast<qint64>(f);
}

qint64 floorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return value % divisor != 0 && value < 0 ? quotient - 1 : quotient;
}

// Far beyond any real duration (some 285 million years); past it the fields could overflow 64 bits, so
// such a value yields all-zero fields instead.
constexpr double MaxFieldSeconds = 9.0e15;

bool inFieldRange(double t)
{
    return std::isfinite(t) && std::fabs(t) <= MaxFieldSeconds;
}

// Hours, minutes and hundredths of a binary duration; the caller supplies the whole seconds.
TimeFields binaryFields(double t)
{
    TimeFields fields;
    if (!inFieldRange(t))
        return fields;
    fields.h = floorOf(t / 3600);
    fields.m = floorOf(t / 60) - 60 * fields.h;
    // The fraction is taken in binary: 12.29 - 12 lies just below 0.29, so it gives 28 hundredths.
    fields.f = floorOf(100 * (t - std::floor(t)));
    return fields;
}

// Appends a field: at least two digits, zero-padded, "-" before a negative one.
void appendField(QString& text, qint64 value)
{
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    if (value < 0)
        text += u'-';
    if (magnitude < 10)
        text += u'0';
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    for (const char* p = digits; p != end; ++p)
        text += QChar(static_cast<char16_t>(*p));
}

} // namespace

SecondsValue Marume(const SecondsValue& value, int decimals, int added)
{
    // With no decimals kept and nothing added the formula is floor((value * 10) / 10): floor(value) itself.
    if (decimals == 0 && added == 0)
        return value.floor();
    const SecondsValue p = pow10(decimals + 1);
    const SecondsValue ten(10);
    return ((value * p + SecondsValue(added)) / ten).floor() / (p / ten);
}

SecondsValue Marume(double value, int decimals, int added)
{
    return Marume(SecondsValue::fromDouble(value), decimals, added);
}

SecondsValue Marume(QStringView value, int decimals, int added)
{
    // Surrounding blanks are ignored, as parseTableText does, so both readings of one text agree.
    const std::optional<SecondsValue> parsed = SecondsValue::fromText(value.trimmed());
    return Marume(parsed.value_or(SecondsValue()), decimals, added);
}

TimeFields trackTimeFields(const SecondsValue& t)
{
    // Exact decimal throughout: the fraction of 12.29 is exactly 0.29, so 29 hundredths.
    TimeFields fields;
    const SecondsValue limit(static_cast<qint64>(MaxFieldSeconds));
    if (!t.isValid() || t > limit || t < SecondsValue() - limit)
        return fields;
    // floor(t / 3600) equals floor(floor(t) / 3600) for every t, so hours and minutes come from the
    // whole seconds in integers: exact, and free of the rounding a 28-digit quotient would add.
    const SecondsValue whole = t.floor();
    const qint64 seconds = wholeOf(whole);
    fields.h = floorDivide(seconds, 3600);
    fields.m = floorDivide(seconds, 60) - 60 * fields.h;
    fields.s = wholeOf(Marume(t, 0, 0)) - 3600 * fields.h - 60 * fields.m;
    fields.f = wholeOf((SecondsValue(100) * (t - whole)).floor());
    return fields;
}

TimeFields totalTimeFields(double running)
{
    TimeFields fields = binaryFields(running);
    if (!inFieldRange(running))
        return fields;
    // The whole seconds come from the same binary value as the other fields: rounding the sum to
    // 15 digits first would turn 59.99999999999999 into 60 and show "00:00:60:99".
    fields.s = floorOf(running) - 3600 * fields.h - 60 * fields.m;
    return fields;
}

TimeFields sceneTimeFields(QStringView elapsedText)
{
    const double t = parseTableText(elapsedText);
    TimeFields fields = binaryFields(t);
    if (!inFieldRange(t))
        return fields;
    // The whole seconds from the text read exactly, the rest from its binary reading.
    fields.s = wholeOf(Marume(elapsedText, 0, 0)) - 3600 * fields.h - 60 * fields.m;
    return fields;
}

QString TimeText(const TimeFields& fields)
{
    QString text;
    text.reserve(11); // hh:mm:ss:ff, one allocation for every time below a hundred hours
    appendField(text, fields.h);
    text += u':';
    appendField(text, fields.m);
    text += u':';
    appendField(text, fields.s);
    text += u':';
    appendField(text, fields.f);
    return text;
}

QString integerText(qint64 value)
{
    return QString::number(value);
}

QString decimalText(const SecondsValue& value)
{
    return value.toText();
}

QString countText(qint64 value)
{
    return value < 0 ? QString::number(value) : QChar(u' ') + QString::number(value);
}

QString sizeTotalText(double value)
{
    if (!std::isfinite(value))
        return {};
    // The pattern shows no decimals: a fraction (never present for byte counts) rounds half away from zero.
    const QString digits = QString::number(std::round(std::fabs(value)), 'f', 0);
    if (digits == u"0")
        return {};
    return value < 0 ? QChar(u'-') + groupedDigits(digits) : groupedDigits(digits);
}

QString groupedDigits(QString digits)
{
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

QString thousandthsFraction(qint64 value)
{
    const qint64 rest = value % 1000;
    if (rest == 0)
        return {};
    QString digits = QString::number(rest < 0 ? -rest : rest).rightJustified(3, u'0');
    while (digits.endsWith(u'0'))
        digits.chop(1);
    return u'.' + digits;
}

double parseTableText(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    // Gather the number's characters as ASCII; std::from_chars then rounds them to the nearest double
    // without regard to the locale. Table texts are short, so they are gathered on the stack.
    std::array<char, 64> shortNumber;
    std::string longNumber;
    qsizetype length = 0;
    const auto put = [&](char c) {
        if (length < qsizetype(shortNumber.size())) {
            shortNumber[std::size_t(length)] = c;
        } else {
            if (longNumber.empty())
                longNumber.assign(shortNumber.data(), shortNumber.size());
            longNumber += c;
        }
        ++length;
    };
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        if (negative)
            put('-');
        ++i;
    }
    bool anyDigit = false;
    bool inFraction = false;
    bool wholePart = false; // a non-zero digit before the "."
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            put(static_cast<char>(c.unicode()));
            anyDigit = true;
            wholePart = wholePart || (!inFraction && c != u'0');
        } else if (c == u'.' && !inFraction) {
            put('.');
            inFraction = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    const char* first = longNumber.empty() ? shortNumber.data() : longNumber.data();
    double result = 0.0;
    const auto [end, ec] = std::from_chars(first, first + length, result);
    if (ec == std::errc::result_out_of_range) {
        // Too large only with a whole part; a fraction beyond the smallest double reads as 0.
        if (!wholePart)
            return 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    // Adding 0.0 turns "-0" into plain 0.
    return result + 0.0;
}

QString GetFilename(QStringView path)
{
#ifdef Q_OS_WIN
    return GetFilename(path, u'\\');
#else
    return GetFilename(path, u'/');
#endif
}

QString GetFilename(QStringView path, QChar separator)
{
    // Only U+0020 counts as a blank here; tabs and other spaces belong to the name.
    qsizetype first = 0;
    qsizetype last = path.size();
    while (first < last && path[first] == u' ')
        ++first;
    while (last > first && path[last - 1] == u' ')
        --last;
    const QString s = path.sliced(first, last - first).toString().toLower();
    if (s.endsWith(separator))
        return {};
    const qsizetype lastSeparator = s.lastIndexOf(separator);
    if (lastSeparator >= 0)
        return s.sliced(lastSeparator + 1);
    // No separator: a drive prefix such as "D:" is cut off, and a text without one gives no name.
    const qsizetype colon = s.indexOf(u':');
    // The index where the name starts: after the colon, or past the end when there is none.
    const qsizetype nameStart = colon >= 0 ? colon + 1 : s.size();
    if (nameStart >= s.size())
        return {};
    return s.sliced(nameStart);
}
