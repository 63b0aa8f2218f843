/*
 * Does decimal arithmetic on GMP integers, each value being whole digits plus a scale that counts
 * its decimals. parse() and fromInteger() make values exactly as given; the four operations form
 * an exact fraction and hand it to rounded(), the one place where a result is cut to the precision
 * limit. A result that is too large, or a division by zero, becomes an invalid value, which later
 * operations pass on and text() turns into an empty string. marume() and timeText() are built from
 * these operations, so they round at each step just as a chain of separate calls would.
 */
#include "decimalreference.h"

#include <vector>

namespace DecimalReference {

namespace {

// Limits the digits kept by rounded(), and is also the largest number of decimals it gives a value
// below one.
constexpr int Digits = 28;

// Powers of ten up to 10^60 cover every exponent used here (products reach 56 decimals).
const mpz_class& pow10(int n)
{
    // Built once, on first use. at() throws for an exponent outside 0 to 60 instead of reading
    // past the table.
    static const std::vector<mpz_class> table = [] {
        std::vector<mpz_class> powers(61);
        powers[0] = 1;
        for (std::size_t i = 1; i < powers.size(); ++i)
            powers[i] = powers[i - 1] * 10;
        return powers;
    }();
    return table.at(std::size_t(n));
}

// Round half to even of numerator / denominator, both non-negative.
mpz_class roundHalfEven(const mpz_class& numerator, const mpz_class& denominator)
{
    mpz_class whole;
    mpz_class rest;
    mpz_fdiv_qr(whole.get_mpz_t(), rest.get_mpz_t(), numerator.get_mpz_t(), denominator.get_mpz_t());
    // Twice the remainder against the denominator tells which side of the half it lies on. 5 / 2
    // is a tie and stays at the even 2; 7 / 2 is a tie above the odd 3 and goes up to 4.
    const int side = cmp(rest * 2, denominator);
    if (side > 0 || (side == 0 && mpz_odd_p(whole.get_mpz_t())))
        return whole + 1;
    return whole;
}

// The number of decimal digits of a positive integer.
int digitCount(const mpz_class& n)
{
    const int count = int(mpz_sizeinbase(n.get_mpz_t(), 10)); // exact or one too many
    // If 999 is estimated at 4 digits, it is below 10^3 and the answer becomes 3. Zero has no such
    // answer, so rounded() handles it before calling.
    return n < pow10(count - 1) ? count - 1 : count;
}

Value invalid()
{
    return Value{mpz_class(0), 0, false};
}

// Both operands' digits over the larger of their scales.
struct Aligned
{
    mpz_class a;
    mpz_class b;
    int scale;
};

Aligned align(const Value& a, const Value& b)
{
    // 1.5 and 0.25 become 150 and 25 at scale 2, so their digits can be added or subtracted
    // directly.
    const int scale = std::max(a.scale, b.scale);
    return Aligned{a.digits * pow10(scale - a.scale), b.digits * pow10(scale - b.scale), scale};
}

} // namespace

// Takes an optional sign, digits and a point, and keeps trailing zeros: "-12.50" gives digits
// -1250 at scale 2. Text without digits gives a valid zero.
Value parse(std::string_view text)
{
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string digits;
    int scale = 0;
    bool fraction = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '.') {
            fraction = true;
            continue;
        }
        digits += text[i];
        if (fraction)
            ++scale;
    }
    const mpz_class magnitude = digits.empty() ? mpz_class(0) : mpz_class(digits, 10);
    return Value{negative ? mpz_class(-magnitude) : magnitude, scale, true};
}

Value fromInteger(std::int64_t value)
{
    return Value{mpz_class(static_cast<long>(value)), 0, true};
}

// The denominator must be positive. The work is done on the magnitude and the sign is put back at
// the end, so a value and its negative round alike.
Value rounded(const mpz_class& numerator, const mpz_class& denominator)
{
    const bool negative = sgn(numerator) < 0;
    const mpz_class magnitude = abs(numerator);
    const mpz_class whole = magnitude / denominator;
    const int wholeDigits = whole == 0 ? 0 : digitCount(whole);
    if (wholeDigits > Digits)
        return invalid();
    // Digits used by the whole part are taken from the decimals: 123.4 may keep 25 of them. Below
    // one, leading zeros after the point count against the 28.
    int scale = wholeDigits == 0 ? Digits : Digits - wholeDigits;
    mpz_class kept = roundHalfEven(magnitude * pow10(scale), denominator);
    // Rounding up can carry into a 29th digit. The result is then a power of ten, so dropping one
    // zero and one decimal loses nothing; with no decimal left to drop, the value does not fit.
    if (kept == pow10(Digits)) {
        if (scale == 0)
            return invalid();
        kept /= 10;
        --scale;
    }
    return Value{negative ? mpz_class(-kept) : kept, scale, true};
}

Value add(const Value& a, const Value& b)
{
    if (!a.valid || !b.valid)
        return invalid();
    const Aligned x = align(a, b);
    return rounded(x.a + x.b, pow10(x.scale));
}

Value subtract(const Value& a, const Value& b)
{
    if (!a.valid || !b.valid)
        return invalid();
    const Aligned x = align(a, b);
    return rounded(x.a - x.b, pow10(x.scale));
}

Value multiply(const Value& a, const Value& b)
{
    if (!a.valid || !b.valid)
        return invalid();
    return rounded(a.digits * b.digits, pow10(a.scale + b.scale));
}

Value divide(const Value& a, const Value& b)
{
    if (!a.valid || !b.valid || sgn(b.digits) == 0)
        return invalid();
    // (a / 10^sa) / (b / 10^sb) = a * 10^sb / (b * 10^sa), with the sign carried by the numerator.
    mpz_class numerator = a.digits * pow10(b.scale);
    mpz_class denominator = b.digits * pow10(a.scale);
    // rounded() reads the sign from the numerator only, so a negative divisor passes its sign up.
    if (sgn(denominator) < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return rounded(numerator, denominator);
}

Value floor(const Value& a)
{
    if (!a.valid)
        return invalid();
    mpz_class whole;
    // Divides towards minus infinity, so -1.5 becomes -2 rather than -1.
    mpz_fdiv_q(whole.get_mpz_t(), a.digits.get_mpz_t(), pow10(a.scale).get_mpz_t());
    return Value{whole, 0, true};
}

// Shifts one place further than the decimals wanted, adds `added` in that place and cuts it off.
// For 2.345 with 2 decimals, adding 5 gives 2350, then 235, then 2.35; adding 0 gives 2.34.
Value marume(const Value& x, int decimals, int added)
{
    const Value p = Value{pow10(decimals + 1), 0, true};
    const Value ten = fromInteger(10);
    return divide(floor(divide(add(multiply(x, p), fromInteger(added)), ten)), divide(p, ten));
}

std::string text(const Value& v)
{
    if (!v.valid)
        return {};
    std::string digits = mpz_class(abs(v.digits)).get_str(10);
    // Pads with zeros so that one digit is left before the point: digits 5 at scale 3 become
    // "0005", which prints as 0.005.
    if (digits.size() <= std::size_t(v.scale))
        digits.insert(0, std::size_t(v.scale) + 1 - digits.size(), '0');
    std::string result = digits.substr(0, digits.size() - std::size_t(v.scale));
    std::string fraction = digits.substr(digits.size() - std::size_t(v.scale));
    // When the fraction is all zeros the search finds nothing and npos + 1 wraps to 0, so the
    // whole fraction goes and no point is written.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (!fraction.empty()) {
        result.push_back('.');
        result.append(fraction);
    }
    if (sgn(v.digits) < 0 && result != "0")
        result.insert(result.begin(), '-');
    return result;
}

// Splits seconds into hours, minutes, seconds and hundredths: 3725.5 gives h = 1, m = 62 - 60 = 2,
// s = 3725 - 3600 - 120 = 5 and f = 50, written 01:02:05:50.
std::string timeText(const Value& t)
{
    const Value h = floor(divide(t, fromInteger(3600)));
    const Value m = subtract(floor(divide(t, fromInteger(60))), multiply(fromInteger(60), h));
    const Value s = subtract(subtract(marume(t, 0, 0), multiply(fromInteger(3600), h)), multiply(fromInteger(60), m));
    // The fraction is exact in decimal, so 57.58 gives 58 here, with no binary error to pull it
    // down to 57.
    const Value f = floor(multiply(fromInteger(100), subtract(t, floor(t))));
    std::string result;
    for (const Value* field : {&h, &m, &s, &f}) {
        if (!field->valid)
            return {};
        std::string digits = text(*field);
        // Pads a single digit to two; longer fields stay whole, so 100 hours keeps three digits.
        if (digits.size() < 2)
            digits.insert(0, 1, '0');
        if (!result.empty())
            result += ':';
        result += digits;
    }
    return result;
}

} // namespace DecimalReference
