// An exact signed decimal of at most 28 significant digits: the arithmetic behind every track duration.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <optional>

// The mantissa needs more than 64 bits; __extension__ keeps -Wpedantic quiet about the GCC/Clang type.
__extension__ typedef __int128 SecondsMantissa;
// Its size without sign, for intermediate results.
__extension__ typedef unsigned __int128 SecondsMagnitude;

// value = mantissa / 10^scale, with |mantissa| < 10^28 and 0 <= scale <= 28.
//
// Every operation (+, -, *, /) gives the exact result when it fits 28 significant digits and at most
// 28 decimals, and otherwise that result rounded half to even to 28 significant digits (fewer when
// the 28 decimals run out first): the rule of a 28-digit decimal context. Only a result whose integer
// part needs more than 28 digits makes the value invalid (isValid() is false); invalid is sticky
// through every later operation, so an overflow is seen where the result is used instead of
// wrapping silently.
//
// A default-constructed value is 0: a running total "with no value yet" counts as 0 in every sum.
class SecondsValue
{
public:
    static constexpr int MaxDigits = 28;
    static constexpr int MaxScale = 28;

    SecondsValue() = default;
    explicit SecondsValue(qint64 value);

    // The value that stands for a result out of range (isValid() is false).
    static SecondsValue invalid();

    // The double is first rounded to 15 significant decimal digits and that decimal is taken exactly,
    // so the double nearest 0.1 + 0.2 becomes 0.3. NaN and infinities give an invalid value.
    static SecondsValue fromDouble(double value);
    // Exact parse of an optional sign, digits, and an optional "." followed by digits (at least one
    // digit in all). Anything else, or a value outside the range, gives nullopt.
    static std::optional<SecondsValue> fromText(QStringView text);

    bool isValid() const { return m_valid; }
    bool isNegative() const { return m_valid && m_mantissa < 0; }

    SecondsValue operator+(const SecondsValue& other) const;
    SecondsValue operator-(const SecondsValue& other) const;
    SecondsValue operator*(const SecondsValue& other) const;
    SecondsValue operator/(const SecondsValue& other) const; // division by zero gives invalid

    SecondsValue floor() const; // toward minus infinity

    // The integer value of a whole number that fits in 64 bits; nullopt otherwise.
    std::optional<qint64> toInteger() const;
    double toDouble() const;
    // Digits, a "." only when a fractional part remains, no trailing zeros, "-" for negatives,
    // no grouping: 27.57, 27.5, 27, 0. Invalid gives an empty text.
    QString toText() const;

    // Numeric comparison (27.50 == 27.5); an invalid value equals only another invalid value.
    friend bool operator==(const SecondsValue& a, const SecondsValue& b);
    friend std::partial_ordering operator<=>(const SecondsValue& a, const SecondsValue& b);

private:
    // Takes the fields as given: callers pass a mantissa below 10^28 without trailing fractional zeros.
    static SecondsValue fromParts(SecondsMantissa mantissa, int scale);
    friend SecondsValue makeExact(SecondsMagnitude magnitude, bool negative, int scale);

    SecondsMantissa m_mantissa = 0;
    int m_scale = 0;
    bool m_valid = true;
};
