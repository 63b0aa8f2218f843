// The exact decimal behind every track duration: a 128-bit mantissa with a power-of-ten scale.
#include "secondsvalue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace {

using Magnitude = SecondsMagnitude;

constexpr Magnitude pow10u(int n)
{
    Magnitude result = 1;
    for (int i = 0; i < n; ++i)
        result *= 10;
    return result;
}

// Every magnitude that a valid value holds lies below this: 28 significant digits.
constexpr Magnitude Limit = pow10u(SecondsValue::MaxDigits);

Magnitude magnitudeOf(SecondsMantissa m)
{
    // |m| < 10^28 always, so negating never overflows.
    return m < 0 ? static_cast<Magnitude>(-m) : static_cast<Magnitude>(m);
}

// A 256-bit unsigned number in four 64-bit limbs, least significant first: wide enough for the exact
// product of two mantissas (below 10^56), so a product that ends in many zeros is not lost to overflow.
struct Wide
{
    std::array<std::uint64_t, 4> limb{};

    // Divides in place and returns the remainder.
    std::uint64_t divideBy(std::uint64_t divisor)
    {
        Magnitude remainder = 0;
        for (int i = 3; i >= 0; --i) {
            const Magnitude current = (remainder << 64) | limb[static_cast<std::size_t>(i)];
            limb[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(current / divisor);
            remainder = current % divisor;
        }
        return static_cast<std::uint64_t>(remainder);
    }

    Magnitude low() const { return (static_cast<Magnitude>(limb[1]) << 64) | limb[0]; }

    static Wide of(Magnitude m)
    {
        Wide w;
        w.limb[0] = static_cast<std::uint64_t>(m);
        w.limb[1] = static_cast<std::uint64_t>(m >> 64);
        return w;
    }

    // Magnitudes here stay far below 2^256 (under 10^57), so the last carry is always 0.
    Wide operator+(const Wide& other) const
    {
        Wide sum;
        Magnitude carry = 0;
        for (std::size_t i = 0; i < limb.size(); ++i) {
            const Magnitude current = Magnitude(limb[i]) + other.limb[i] + carry;
            sum.limb[i] = static_cast<std::uint64_t>(current);
            carry = current >> 64;
        }
        return sum;
    }

    // Requires *this >= other.
    Wide operator-(const Wide& other) const
    {
        Wide difference;
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < limb.size(); ++i) {
            const std::uint64_t subtrahend = other.limb[i] + borrow;
            // other.limb[i] + borrow wraps only when it is 2^64: then this limb borrows in full.
            const bool wrapped = subtrahend < borrow;
            difference.limb[i] = limb[i] - subtrahend;
            borrow = (wrapped || limb[i] < subtrahend) ? 1 : 0;
        }
        return difference;
    }

    friend std::strong_ordering operator<=>(const Wide& a, const Wide& b)
    {
        for (int i = 3; i >= 0; --i) {
            const auto at = static_cast<std::size_t>(i);
            if (a.limb[at] != b.limb[at])
                return a.limb[at] <=> b.limb[at];
        }
        return std::strong_ordering::equal;
    }
};

Wide multiplyWide(Magnitude a, Magnitude b)
{
    const std::array<std::uint64_t, 2> x{static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(a >> 64)};
    const std::array<std::uint64_t, 2> y{static_cast<std::uint64_t>(b), static_cast<std::uint64_t>(b >> 64)};
    Wide result;
    for (std::size_t i = 0; i < 2; ++i) {
        Magnitude carry = 0;
        for (std::size_t j = 0; j < 2; ++j) {
            const Magnitude current = static_cast<Magnitude>(x[i]) * y[j] + result.limb[i + j] + carry;
            result.limb[i + j] = static_cast<std::uint64_t>(current);
            carry = current >> 64;
        }
        result.limb[i + 2] = static_cast<std::uint64_t>(carry);
    }
    return result;
}

// A sign, 28 digits, a point and up to 28 leading zeros of a fraction fit with room to spare.
constexpr int DecimalTextCapacity = 64;

// The digits of a magnitude, without leading zeros ("0" for zero); returns their count.
int writeDigits(Magnitude magnitude, char* out)
{
    constexpr Magnitude Wide64 = std::numeric_limits<std::uint64_t>::max();
    if (magnitude <= Wide64)
        return int(std::to_chars(out, out + 20, static_cast<std::uint64_t>(magnitude)).ptr - out);
    // Above 64 bits: the high part, then the low 19 digits zero-padded.
    const Magnitude split = pow10u(19);
    char* p = std::to_chars(out, out + 20, static_cast<std::uint64_t>(magnitude / split)).ptr;
    std::array<char, 20> low{};
    const int lowLength =
        int(std::to_chars(low.data(), low.data() + low.size(), static_cast<std::uint64_t>(magnitude % split)).ptr -
            low.data());
    p = std::fill_n(p, 19 - lowLength, '0');
    p = std::copy_n(low.data(), lowLength, p);
    return int(p - out);
}

// The decimal text of mantissa / 10^scale: digits, a "." only when a fraction remains (the value
// is kept without trailing fractional zeros), "-" for negatives; returns its length.
int writeDecimal(SecondsMantissa mantissa, int scale, char* out)
{
    std::array<char, 40> digits{};
    const int count = writeDigits(magnitudeOf(mantissa), digits.data());
    char* p = out;
    if (mantissa < 0)
        *p++ = '-';
    if (scale == 0) {
        p = std::copy_n(digits.data(), count, p);
    } else if (count <= scale) {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, scale - count, '0');
        p = std::copy_n(digits.data(), count, p);
    } else {
        p = std::copy_n(digits.data(), count - scale, p);
        *p++ = '.';
        p = std::copy_n(digits.data() + (count - scale), scale, p);
    }
    return int(p - out);
}

} // namespace

// Builds a value from an exact magnitude and scale: trailing fractional zeros are dropped first (so equal
// values share one form and compare by their fields), then anything still beyond 28 digits or 28
// decimals is invalid.
SecondsValue makeExact(Magnitude magnitude, bool negative, int scale)
{
    if (magnitude <= std::numeric_limits<std::uint64_t>::max()) {
        // Most values fit 64 bits, where dividing by ten is far cheaper than in 128.
        auto narrow = static_cast<std::uint64_t>(magnitude);
        while (scale > 0 && narrow != 0 && narrow % 10 == 0) {
            narrow /= 10;
            --scale;
        }
        magnitude = narrow;
    }
    while (scale > 0 && magnitude != 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        --scale;
    }
    if (scale > SecondsValue::MaxScale || magnitude >= Limit)
        return SecondsValue::invalid();
    const auto m = static_cast<SecondsMantissa>(magnitude);
    return SecondsValue::fromParts(negative ? -m : m, scale);
}

namespace {

// Rounds an exact result, magnitude / 10^scale, to what a value holds: at most 28 significant digits
// and at most 28 decimals, the dropped digits going half to even (the rule of a 28-digit decimal
// context). Only an integer part that needs more than 28 digits is out of range. A sum such as
// 9999.979166666666666666666667 + 9 needs 29 digits exactly and keeps the nearest 28.
SecondsValue makeRounded(Wide magnitude, bool negative, int scale)
{
    const Wide limit = Wide::of(Limit);
    int lastDropped = 0;
    bool belowLast = false; // any non-zero digit dropped after the last one
    while (scale > 0 && (magnitude >= limit || scale > SecondsValue::MaxScale)) {
        belowLast = belowLast || lastDropped != 0;
        lastDropped = int(magnitude.divideBy(10));
        --scale;
    }
    if (magnitude >= limit)
        return SecondsValue::invalid();
    Magnitude kept = magnitude.low();
    if (lastDropped > 5 || (lastDropped == 5 && (belowLast || kept % 2 == 1)))
        ++kept;
    if (kept == Limit) {
        // 9.99...95 rounded up to 10.00...0: one digit fewer holds it exactly, unless that digit is
        // the 29th of the integer part.
        if (scale == 0)
            return SecondsValue::invalid();
        kept /= 10;
        --scale;
    }
    return makeExact(kept, negative, scale);
}

} // namespace

SecondsValue SecondsValue::invalid()
{
    SecondsValue v;
    v.m_valid = false;
    return v;
}

SecondsValue SecondsValue::fromParts(SecondsMantissa mantissa, int scale)
{
    SecondsValue v;
    v.m_mantissa = mantissa;
    v.m_scale = mantissa == 0 ? 0 : scale;
    return v;
}

SecondsValue::SecondsValue(qint64 value) : m_mantissa(value) {}

SecondsValue SecondsValue::fromDouble(double value)
{
    if (!std::isfinite(value))
        return invalid();
    // Scientific form with 14 digits after the point is the double rounded to 15 significant digits,
    // to nearest: "d.ddddddddddddddde+XX".
    std::array<char, 40> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, 14);
    if (ec != std::errc())
        return invalid();
    const char* p = buffer.data();
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    Magnitude digits = 0;
    int digitCount = 0;
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + static_cast<Magnitude>(*p - '0');
            ++digitCount;
        }
    }
    if (p == end)
        return invalid();
    int exponent = 0;
    const auto parsed = std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, end, exponent);
    if (parsed.ec != std::errc())
        return invalid();
    // value = digits * 10^(exponent - (digitCount - 1))
    const int power = exponent - (digitCount - 1);
    if (power >= 0) {
        // Checked before multiplying: 15 digits times 10^27 would not fit in 128 bits.
        if (power >= MaxDigits || digits >= pow10u(MaxDigits - power))
            return invalid();
        return makeExact(digits * pow10u(power), negative, 0);
    }
    int scale = -power;
    while (scale > 0 && digits % 10 == 0) {
        digits /= 10;
        --scale;
    }
    if (scale > MaxScale) {
        // Far below any duration: keep 28 decimals, the nearest one, ties to even, as a division would.
        const int drop = scale - MaxScale;
        if (drop > 20)
            return SecondsValue();
        const Magnitude divisor = pow10u(drop);
        Magnitude kept = digits / divisor;
        const Magnitude rest = digits % divisor;
        if (rest * 2 > divisor || (rest * 2 == divisor && kept % 2 == 1))
            ++kept;
        return makeExact(kept, negative, MaxScale);
    }
    return makeExact(digits, negative, scale);
}

std::optional<SecondsValue> SecondsValue::fromText(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    Magnitude magnitude = 0;
    int significant = 0;
    int scale = 0;
    int pendingZeros = 0; // fractional zeros not yet known to be followed by another digit
    bool anyDigit = false;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        const int digit = c.unicode() - u'0';
        if (inFraction && digit == 0) {
            ++pendingZeros;
            continue;
        }
        // Catch up on the zeros held back, then take this digit.
        for (int z = 0; z <= pendingZeros; ++z) {
            const int d = z == pendingZeros ? digit : 0;
            if (magnitude != 0 || d != 0)
                ++significant;
            if (significant > MaxDigits)
                return std::nullopt;
            magnitude = magnitude * 10 + static_cast<Magnitude>(d);
            if (inFraction)
                ++scale;
            if (scale > MaxScale)
                return std::nullopt;
        }
        pendingZeros = 0;
    }
    if (!anyDigit)
        return std::nullopt;
    const SecondsValue v = makeExact(magnitude, negative, scale);
    if (!v.isValid())
        return std::nullopt;
    return v;
}

SecondsValue SecondsValue::operator+(const SecondsValue& other) const
{
    if (!m_valid || !other.m_valid)
        return invalid();
    // Align both to the larger scale. Usually both aligned mantissas and their sum fit 128 bits; when
    // not (up to 10^28 * 10^28), the exact sum is formed in 256 bits and then rounded.
    const int scale = std::max(m_scale, other.m_scale);
    SecondsMantissa a = 0;
    SecondsMantissa b = 0;
    SecondsMantissa sum = 0;
    if (!__builtin_mul_overflow(m_mantissa, static_cast<SecondsMantissa>(pow10u(scale - m_scale)), &a) &&
        !__builtin_mul_overflow(other.m_mantissa, static_cast<SecondsMantissa>(pow10u(scale - other.m_scale)), &b) &&
        !__builtin_add_overflow(a, b, &sum)) {
        const Magnitude magnitude = magnitudeOf(sum);
        if (magnitude < Limit)
            return makeExact(magnitude, sum < 0, scale);
        return makeRounded(Wide::of(magnitude), sum < 0, scale);
    }
    const Wide x = multiplyWide(magnitudeOf(m_mantissa), pow10u(scale - m_scale));
    const Wide y = multiplyWide(magnitudeOf(other.m_mantissa), pow10u(scale - other.m_scale));
    const bool xNegative = m_mantissa < 0;
    const bool yNegative = other.m_mantissa < 0;
    if (xNegative == yNegative)
        return makeRounded(x + y, xNegative, scale);
    // Opposite signs: the larger magnitude gives the sign.
    if (x >= y)
        return makeRounded(x - y, xNegative, scale);
    return makeRounded(y - x, yNegative, scale);
}

SecondsValue SecondsValue::operator-(const SecondsValue& other) const
{
    if (!other.m_valid)
        return invalid();
    return *this + fromParts(-other.m_mantissa, other.m_scale);
}

SecondsValue SecondsValue::operator*(const SecondsValue& other) const
{
    if (!m_valid || !other.m_valid)
        return invalid();
    const Magnitude a = magnitudeOf(m_mantissa);
    const Magnitude b = magnitudeOf(other.m_mantissa);
    const bool negative = (m_mantissa < 0) != (other.m_mantissa < 0);
    int scale = m_scale + other.m_scale;
    constexpr Magnitude Narrow = Magnitude(1) << 64;
    if (a < Narrow && b < Narrow) {
        // Both factors fit 64 bits (every duration and rounding step does): the product fits 128.
        const Magnitude product = a * b;
        if (product < Limit && scale <= MaxScale)
            return makeExact(product, negative, scale);
        return makeRounded(Wide::of(product), negative, scale);
    }
    return makeRounded(multiplyWide(a, b), negative, scale);
}

SecondsValue SecondsValue::operator/(const SecondsValue& other) const
{
    if (!m_valid || !other.m_valid || other.m_mantissa == 0)
        return invalid();
    const Magnitude divisor = magnitudeOf(other.m_mantissa);
    const bool negative = (m_mantissa < 0) != (other.m_mantissa < 0);
    // Long division one decimal digit at a time: quotient and remainder stay below 10^29, so 128 bits
    // always suffice, and the digits stop at 28 significant ones or 28 decimals, whichever comes first.
    int scale = m_scale - other.m_scale;
    Magnitude quotient = magnitudeOf(m_mantissa) / divisor;
    Magnitude remainder = magnitudeOf(m_mantissa) % divisor;
    while (scale < 0) {
        remainder *= 10;
        quotient = quotient * 10 + remainder / divisor;
        remainder %= divisor;
        ++scale;
        if (quotient >= Limit)
            return invalid();
    }
    constexpr Magnitude Room = Limit / 10; // a quotient below this can take one more digit
    constexpr Magnitude NarrowDivisor = std::numeric_limits<std::uint64_t>::max() / 10;
    if (divisor <= NarrowDivisor) {
        // The usual case (a data size over a byte rate): remainder * 10 fits 64 bits, and a 64-bit
        // division per digit costs a fraction of a 128-bit one.
        const auto narrow = static_cast<std::uint64_t>(divisor);
        auto rest = static_cast<std::uint64_t>(remainder);
        while (rest != 0 && scale < MaxScale && quotient < Room) {
            rest *= 10;
            quotient = quotient * 10 + rest / narrow;
            rest %= narrow;
            ++scale;
        }
        remainder = rest;
    } else {
        while (remainder != 0 && scale < MaxScale && quotient < Room) {
            remainder *= 10;
            quotient = quotient * 10 + remainder / divisor;
            remainder %= divisor;
            ++scale;
        }
    }
    // Round half to even on what is left.
    if (remainder != 0 && (remainder * 2 > divisor || (remainder * 2 == divisor && quotient % 2 == 1)))
        ++quotient;
    if (quotient >= Limit) {
        // 9.99...95 rounded up to 10.00...0: one digit fewer holds it exactly.
        if (scale == 0)
            return invalid();
        quotient /= 10;
        --scale;
    }
    return makeExact(quotient, negative, scale);
}

SecondsValue SecondsValue::floor() const
{
    if (!m_valid || m_scale == 0)
        return *this;
    const auto divisor = static_cast<SecondsMantissa>(pow10u(m_scale));
    SecondsMantissa whole = m_mantissa / divisor; // toward zero
    if (m_mantissa < 0 && m_mantissa % divisor != 0)
        --whole;
    return fromParts(whole, 0);
}

std::optional<qint64> SecondsValue::toInteger() const
{
    if (!m_valid || m_scale != 0)
        return std::nullopt;
    if (m_mantissa < std::numeric_limits<qint64>::min() || m_mantissa > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return static_cast<qint64>(m_mantissa);
}

double SecondsValue::toDouble() const
{
    if (!m_valid)
        return std::nan("");
    // Through the decimal text, so the result is the double nearest the exact value.
    std::array<char, DecimalTextCapacity> text{};
    const int length = writeDecimal(m_mantissa, m_scale, text.data());
    double result = 0;
    std::from_chars(text.data(), text.data() + length, result);
    return result;
}

QString SecondsValue::toText() const
{
    if (!m_valid)
        return {};
    std::array<char, DecimalTextCapacity> text{};
    return QString::fromLatin1(text.data(), writeDecimal(m_mantissa, m_scale, text.data()));
}

std::partial_ordering operator<=>(const SecondsValue& a, const SecondsValue& b)
{
    if (!a.m_valid || !b.m_valid)
        return a.m_valid == b.m_valid ? std::partial_ordering::equivalent : std::partial_ordering::unordered;
    const int scale = std::max(a.m_scale, b.m_scale);
    SecondsMantissa x = 0;
    SecondsMantissa y = 0;
    // A mantissa that overflows on scaling is beyond 10^38, far past the other side (below 10^28): its
    // sign alone decides.
    if (__builtin_mul_overflow(a.m_mantissa, static_cast<SecondsMantissa>(pow10u(scale - a.m_scale)), &x))
        return a.m_mantissa < 0 ? std::partial_ordering::less : std::partial_ordering::greater;
    if (__builtin_mul_overflow(b.m_mantissa, static_cast<SecondsMantissa>(pow10u(scale - b.m_scale)), &y))
        return b.m_mantissa < 0 ? std::partial_ordering::greater : std::partial_ordering::less;
    return x <=> y;
}

bool operator==(const SecondsValue& a, const SecondsValue& b)
{
    return (a <=> b) == 0;
}
