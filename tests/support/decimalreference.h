// An independent reference for the seconds arithmetic and the texts made from it: exact fractions of
// GMP's big integers, each result rounded by the rule of a 28-digit decimal context, and every formula
// of the row texts followed step by step.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace DecimalReference {

// A value that a 28-digit decimal holds, digits / 10^scale, or invalid when the integer part needed
// more than 28 digits. Every result is formed exactly as a fraction of big integers first, then rounded.
struct Value
{
    mpz_class digits;
    int scale = 0;
    bool valid = true;
};

// The exact value of a decimal text (sign, digits, "."), which the caller knows to be well formed.
Value parse(std::string_view text);
Value fromInteger(std::int64_t value);

// The nearest value to numerator / denominator (denominator > 0) with at most 28 significant digits
// and at most 28 decimals, ties to the even last digit; invalid when the integer part needs more
// than 28 digits.
Value rounded(const mpz_class& numerator, const mpz_class& denominator);

Value add(const Value& a, const Value& b);
Value subtract(const Value& a, const Value& b);
Value multiply(const Value& a, const Value& b);
Value divide(const Value& a, const Value& b); // by zero: invalid
Value floor(const Value& a);

// floor((x * 10^(decimals+1) + added) / 10) / 10^decimals, each operation rounded as above.
Value marume(const Value& x, int decimals, int added);

// Digits, "." only when a fraction remains, no trailing zeros, "-" for negatives; "" when invalid.
std::string text(const Value& v);
// hh:mm:ss:ff of a duration, every field in decimal arithmetic; "" when a step is invalid.
std::string timeText(const Value& t);

} // namespace DecimalReference
