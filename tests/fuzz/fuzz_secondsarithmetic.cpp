// libFuzzer target: the fuzzer's bytes choose two values and an operation; the result of the seconds
// arithmetic must equal the independent big-integer reference to the last digit, or both be out of range.
#include "decimalreference.h"
#include "intake/numbertexts.h"
#include "intake/secondsvalue.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Each operand takes 13 bytes: 12 for the digits (taken modulo 10^28, so every 28-digit mantissa can
// occur) and one that sets the scale (0 to 28), the sign and how many digits are kept. Missing bytes
// read as 0.
constexpr std::size_t OperandBytes = 13;

using Wide = unsigned __int128;

constexpr std::array<Wide, 29> PowersOfTen = [] {
    std::array<Wide, 29> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

std::string operandText(const std::uint8_t* data, std::size_t size)
{
    Wide raw = 0;
    for (std::size_t i = 0; i < 12; ++i)
        raw = (raw << 8) | (i < size ? data[i] : 0);
    const std::uint8_t control = size > 12 ? data[12] : 0;
    // 12 bytes reach 2^96, some 7.9 * 10^28. Short operands matter as much as long ones, so the control
    // byte also says how many digits to keep: 28, 20, 12 or 4.
    const int keep = 28 - (control / 58) % 4 * 8;
    raw %= PowersOfTen[std::size_t(keep)];
    // The digits of raw, then the sign, the integer part, the point and the fraction around them.
    std::array<char, 40> digits{};
    char* d = digits.data();
    const auto high = static_cast<std::uint64_t>(raw / PowersOfTen[19]);
    const auto low = static_cast<std::uint64_t>(raw % PowersOfTen[19]);
    if (high != 0) {
        d = std::to_chars(d, d + 20, high).ptr;
        std::array<char, 20> lowDigits{};
        char* lowEnd = std::to_chars(lowDigits.data(), lowDigits.data() + lowDigits.size(), low).ptr;
        d = std::fill_n(d, 19 - (lowEnd - lowDigits.data()), '0');
        d = std::copy(lowDigits.data(), lowEnd, d);
    } else {
        d = std::to_chars(d, d + 20, low).ptr;
    }
    const auto count = std::size_t(d - digits.data());
    const std::size_t scale = control % 29u;
    std::string text;
    text.reserve(64);
    if ((control / 29) % 2 == 1)
        text += '-';
    if (count > scale) {
        text.append(digits.data(), count - scale);
    } else {
        text += '0';
    }
    if (scale > 0) {
        text += '.';
        if (count < scale)
            text.append(scale - count, '0');
        text.append(d - std::min(count, scale), d);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int operation = data[0] % 6;
    const std::string a = operandText(data + 1, size - 1);
    const std::string b = operandText(data + 1 + OperandBytes, size > 1 + OperandBytes ? size - 1 - OperandBytes : 0);

    const std::optional<SecondsValue> x = SecondsValue::fromText(QString::fromStdString(a));
    const std::optional<SecondsValue> y = SecondsValue::fromText(QString::fromStdString(b));
    if (!x || !y)
        __builtin_trap(); // every operand made above is a valid 28-digit text
    namespace Ref = DecimalReference;
    const Ref::Value rx = Ref::parse(a);
    const Ref::Value ry = Ref::parse(b);

    QString ours;
    std::string reference;
    switch (operation) {
    case 0:
        ours = (*x + *y).toText();
        reference = Ref::text(Ref::add(rx, ry));
        break;
    case 1:
        ours = (*x - *y).toText();
        reference = Ref::text(Ref::subtract(rx, ry));
        break;
    case 2:
        ours = (*x * *y).toText();
        reference = Ref::text(Ref::multiply(rx, ry));
        break;
    case 3:
        ours = (*x / *y).toText();
        reference = Ref::text(Ref::divide(rx, ry));
        break;
    case 4:
        ours = x->floor().toText();
        reference = Ref::text(Ref::floor(rx));
        break;
    default:
        ours = Marume(*x, 2, 9).toText();
        reference = Ref::text(Ref::marume(rx, 2, 9));
        break;
    }
    if (ours.toStdString() != reference)
        __builtin_trap();
    return 0;
}
