// Tests for the exact decimal seconds: parsing, exact sums and products, rounded division, range checks.
#include "intake/secondsvalue.h"

#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Long operands written once, so the rows stay readable.
const QString Nines28 = u"9999999999999999999999999999"_s;
// 10^27 already has 28 digits, so the sum rows that pair it with a smaller operand must round.
const QString TenPow27 = u"1000000000000000000000000000"_s;
const QString Tiny = u"0.0000000000000000000000000001"_s; // 10^-28, the smallest unit

// Stops the whole run on bad operand text, so a mistyped row can't pass for a wrong result.
// QVERIFY can't do this job here: on failure it returns without a value, which a function
// returning SecondsValue can't do.
SecondsValue parsed(const QString& text)
{
    const std::optional<SecondsValue> v = SecondsValue::fromText(text);
    if (!v)
        qFatal("test operand does not parse: %s", qPrintable(text));
    return *v;
}

SecondsValue parsed(const char* text)
{
    return parsed(QString::fromLatin1(text));
}

} // namespace

// The comparison rows store SecondsValue itself in their columns, and QtTest hands column data
// over through Qt's meta-type system.
Q_DECLARE_METATYPE(SecondsValue)

class TstSecondsvalue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void fromTextRoundTrip_data();
    void fromTextRoundTrip();
    void fromTextRejects_data();
    void fromTextRejects();
    void arithmetic_data();
    void arithmetic();
    void invalidIsSticky();
    void floorTowardMinusInfinity_data();
    void floorTowardMinusInfinity();
    void fromDouble_data();
    void fromDouble();
    void comparison_data();
    void comparison();
    void integerAndDouble();
};

void TstSecondsvalue::fromTextRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals stay") << u"27.57"_s << u"27.57"_s;
    QTest::newRow("trailing zero dropped") << u"27.50"_s << u"27.5"_s;
    QTest::newRow("all-zero fraction dropped") << u"27.000"_s << u"27"_s;
    QTest::newRow("plus sign") << u"+3"_s << u"3"_s;
    QTest::newRow("negative fraction") << u"-0.5"_s << u"-0.5"_s;
    QTest::newRow("minus zero is plain 0") << u"-0.00"_s << u"0"_s;
    QTest::newRow("no digit before the point") << u".5"_s << u"0.5"_s;
    QTest::newRow("no digit after the point") << u"5."_s << u"5"_s;
    QTest::newRow("leading zeros") << u"0007.0"_s << u"7"_s;
    // 28 digits is the upper limit for text; the same limit is crossed by one digit in the "29
    // digits" row of fromTextRejects_data.
    QTest::newRow("28 nines") << Nines28 << Nines28;
    QTest::newRow("smallest unit") << Tiny << Tiny;
    QTest::newRow("28 digits across the point")
        << u"123456789012345678.9012345678"_s << u"123456789012345678.9012345678"_s;
    // Without its point the number is 10^27 + 1, far above the 1.8 × 10^19 that 64 bits hold. A
    // mantissa cut to 64 bits would lose the digits on either side of the zeros.
    QTest::newRow("zeros inside a mantissa beyond 64 bits")
        << u"1000000000000000000.000000001"_s << u"1000000000000000000.000000001"_s;
    QTest::newRow("zeros past 28 decimals do not count") << u"0.100000000000000000000000000000000"_s << u"0.1"_s;
}

void TstSecondsvalue::fromTextRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The optional is checked before it is dereferenced; a failed QVERIFY leaves the function, so
    // the later lines can rely on a value.
    const std::optional<SecondsValue> v = SecondsValue::fromText(text);
    QVERIFY(v.has_value());
    QVERIFY(v->isValid());
    QCOMPARE(v->toText(), expected);
}

void TstSecondsvalue::fromTextRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << u""_s;
    QTest::newRow("sign alone") << u"-"_s;
    QTest::newRow("point alone") << u"."_s;
    QTest::newRow("two points") << u"1.2.3"_s;
    QTest::newRow("leading blank") << u" 1"_s;
    QTest::newRow("trailing blank") << u"1 "_s;
    QTest::newRow("exponent") << u"1e5"_s;
    QTest::newRow("double sign") << u"--1"_s;
    // QChar::isDigit() accepts this character, so a parser built on it would read 1. Only ASCII
    // digits may count.
    QTest::newRow("full-width digit") << u"１"_s;
    // 10^28 has one significant digit but still fails: zeros before the point count, unlike
    // surplus zeros at the end of the decimals.
    QTest::newRow("29 digits") << u"10000000000000000000000000000"_s;
    QTest::newRow("29 decimals") << u"0.00000000000000000000000000001"_s;
    // Parsing refuses what it can't hold exactly, while arithmetic rounds: the sum 1 + 10^-28 in
    // arithmetic_data has this same exact value and gives 1.
    QTest::newRow("29 significant digits across the point") << u"1.0000000000000000000000000001"_s;
}

void TstSecondsvalue::fromTextRejects()
{
    QFETCH(QString, text);
    QVERIFY(!SecondsValue::fromText(text).has_value());
}

// Results keep at most 28 significant digits and 28 decimals, whichever limit is met first, with
// ties going to the even digit. A result too small becomes 0 and stays valid; one that needs 29
// integer digits is invalid.
void TstSecondsvalue::arithmetic_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QChar>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected"); // empty: the result is out of range (invalid)

    QTest::newRow("0.1 + 0.2 is exactly 0.3") << u"0.1"_s << QChar(u'+') << u"0.2"_s << u"0.3"_s;
    QTest::newRow("difference below zero") << u"1"_s << QChar(u'-') << u"1.5"_s << u"-0.5"_s;
    QTest::newRow("difference to zero") << u"27.57"_s << QChar(u'-') << u"27.57"_s << u"0"_s;
    QTest::newRow("largest plus its negative") << QChar(u'-') + Nines28 << QChar(u'+') << Nines28 << u"0"_s;
    QTest::newRow("sum past 28 digits") << Nines28 << QChar(u'+') << u"1"_s << u""_s;
    QTest::newRow("difference past 28 digits") << QChar(u'-') + Nines28 << QChar(u'-') << u"1"_s << u""_s;
    // The exact sum is 10008.979166666666666666666667, 29 digits long. Dropping the final 7 raises
    // the 6 before it to 7.
    QTest::newRow("sum needing 29 digits keeps the nearest 28")
        << u"9999.979166666666666666666667"_s << QChar(u'+') << u"9"_s << u"10008.97916666666666666666667"_s;
    QTest::newRow("negative sum rounds by magnitude")
        << u"-9999.979166666666666666666667"_s << QChar(u'-') << u"9"_s << u"-10008.97916666666666666666667"_s;
    QTest::newRow("1 plus the smallest unit rounds to 1") << u"1"_s << QChar(u'+') << Tiny << u"1"_s;
    // Brought to 28 decimals, 10^27 becomes 10^55 units, while 128 bits end near 3.4 × 10^38.
    // Aligning the operands in plain 128-bit arithmetic would overflow.
    QTest::newRow("large plus smallest unit, beyond 128 bits when aligned")
        << TenPow27 << QChar(u'+') << Tiny << u"1000000000000000000000000000"_s;
    // The exact difference is 55 nines, 27 before the point and 28 after. Rounding to 28 digits
    // carries through all of them, and the result must come back as 10^27 with its scale adjusted.
    QTest::newRow("large minus smallest unit carries back to 10^27")
        << TenPow27 << QChar(u'-') << Tiny << u"1000000000000000000000000000"_s;
    QTest::newRow("smallest unit minus large") << Tiny << QChar(u'-') << TenPow27 << u"-1000000000000000000000000000"_s;
    QTest::newRow("tie in a sum keeps the even last digit")
        << u"9999999999999999999999999998"_s << QChar(u'+') << u"0.5"_s << u"9999999999999999999999999998"_s;
    QTest::newRow("over a tie in a sum rounds up")
        << u"9999999999999999999999999998"_s << QChar(u'+') << u"0.51"_s << u"9999999999999999999999999999"_s;
    // The last digit 9 is odd, so the tie goes up and gives 10^28. The range therefore has to be
    // checked after rounding, not just before it.
    QTest::newRow("tie in a sum carrying into a 29th integer digit") << Nines28 << QChar(u'+') << u"0.5"_s << u""_s;

    QTest::newRow("product with trailing zeros removed") << u"0.5"_s << QChar(u'*') << u"0.2"_s << u"0.1"_s;
    // The mantissas multiply to about 1.2 × 10^54, yet the result fits in 28 digits. Size alone,
    // before scaling down, is no reason to call a product invalid.
    QTest::newRow("product exact though 10^54 before zeros go")
        << TenPow27 << QChar(u'*') << u"0.1234567890123456789012345678"_s << u"123456789012345678901234567.8"_s;
    QTest::newRow("negative product") << u"-1.5"_s << QChar(u'*') << u"3600"_s << u"-5400"_s;
    QTest::newRow("product past 28 digits") << Nines28 << QChar(u'*') << u"10"_s << u""_s;
    QTest::newRow("product needing 32 decimals rounds to 0")
        << u"0.0000000000000001"_s << QChar(u'*') << u"0.0000000000000001"_s << u"0"_s;
    // The exact product is 2.0000000000000000000000000001; its 29th digit is a 1 and falls away,
    // leaving 2 with no decimals.
    QTest::newRow("product just over a whole number")
        << u"0.6666666666666666666666666667"_s << QChar(u'*') << u"3"_s << u"2"_s;
    // The exact product is 0.4999…9995 with 29 decimals. The 5 is a tie, the 9 before it is odd,
    // so it rounds up and the carry runs to the first decimal, giving 0.5.
    QTest::newRow("product tie carries across every digit")
        << u"1.5"_s << QChar(u'*') << u"0.3333333333333333333333333333"_s << u"0.5"_s;
    QTest::newRow("product of the largest values") << Nines28 << QChar(u'*') << Nines28 << u""_s;

    QTest::newRow("1/3 to 28 decimals") << u"1"_s << QChar(u'/') << u"3"_s << u"0.3333333333333333333333333333"_s;
    QTest::newRow("2/3 rounds its last digit up")
        << u"2"_s << QChar(u'/') << u"3"_s << u"0.6666666666666666666666666667"_s;
    // One digit stands before the point, so only 27 decimals remain; for 1/3 above, the limit of
    // 28 decimals applies instead.
    QTest::newRow("10/3 keeps 28 significant digits")
        << u"10"_s << QChar(u'/') << u"3"_s << u"3.333333333333333333333333333"_s;
    QTest::newRow("negative quotient") << u"-2"_s << QChar(u'/') << u"3"_s << u"-0.6666666666666666666666666667"_s;
    QTest::newRow("exact quotient") << u"7"_s << QChar(u'/') << u"2"_s << u"3.5"_s;
    QTest::newRow("divisor with decimals") << u"3725.5"_s << QChar(u'/') << u"0.01"_s << u"372550"_s;
    // Half a unit lies between 0 and 1, and 0 is even. The next row has 1.5 units, between 1 and
    // 2, and goes to 2.
    QTest::newRow("tie at the last decimal goes to even 0") << Tiny << QChar(u'/') << u"2"_s << u"0"_s;
    QTest::newRow("tie at the last decimal goes to even 2")
        << u"0.0000000000000000000000000003"_s << QChar(u'/') << u"2"_s << u"0.0000000000000000000000000002"_s;
    // The exact half is 4999…999.5; the odd 9 goes up and the carry gives 5 × 10^27, still 28
    // digits. In the next row the half ends in 8.5, and the even 8 stays.
    QTest::newRow("tie at the 28th digit rounds odd up")
        << Nines28 << QChar(u'/') << u"2"_s << u"5000000000000000000000000000"_s;
    QTest::newRow("tie at the 28th digit keeps even")
        << u"9999999999999999999999999997"_s << QChar(u'/') << u"2"_s << u"4999999999999999999999999998"_s;
    QTest::newRow("division by zero") << u"1"_s << QChar(u'/') << u"0"_s << u""_s;
    QTest::newRow("quotient past 28 digits") << Nines28 << QChar(u'/') << u"0.1"_s << u""_s;
}

void TstSecondsvalue::arithmetic()
{
    QFETCH(QString, a);
    QFETCH(QChar, op);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    const SecondsValue x = parsed(a);
    const SecondsValue y = parsed(b);
    // Starts as a valid 0 and is replaced in each branch of the switch.
    SecondsValue result;
    switch (op.unicode()) {
    case u'+':
        result = x + y;
        break;
    case u'-':
        result = x - y;
        break;
    case u'*':
        result = x * y;
        break;
    // Any operator other than +, - and * divides, so a row with a new symbol needs its own case
    // first.
    default:
        result = x / y;
        break;
    }
    // An empty expected text stands for an invalid result, so this line checks validity and the
    // next one also requires toText() to be empty for it.
    QCOMPARE(result.isValid(), !expected.isEmpty());
    QCOMPARE(result.toText(), expected);
}

// Once a result is out of range, no later step may bring it back, or a long calculation could end
// in a plausible wrong number.
void TstSecondsvalue::invalidIsSticky()
{
    const SecondsValue overflowed = parsed(Nines28) + SecondsValue(1);
    QVERIFY(!overflowed.isValid());
    // 10^28 - 1 would fit again, but the value was lost at the overflow and must stay invalid.
    QVERIFY(!(overflowed - SecondsValue(1)).isValid());
    // Multiplying by 0 must not take a shortcut to 0 before validity is looked at.
    QVERIFY(!(SecondsValue(0) * overflowed).isValid());
    QVERIFY(!(overflowed / SecondsValue(1)).isValid());
    QVERIFY(!overflowed.floor().isValid());
    QVERIFY(!overflowed.toInteger().has_value());
    QVERIFY(std::isnan(overflowed.toDouble()));
}

void TstSecondsvalue::floorTowardMinusInfinity_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("positive fraction") << u"27.999"_s << u"27"_s;
    QTest::newRow("whole number") << u"-2"_s << u"-2"_s;
    // Cutting off the decimals would give 0 here; a negative value with a fraction must go one
    // further down.
    QTest::newRow("negative fraction goes down") << u"-0.5"_s << u"-1"_s;
    QTest::newRow("negative just below a whole") << u"-27.001"_s << u"-28"_s;
    QTest::newRow("smallest unit") << Tiny << u"0"_s;
    // Rounding instead of flooring, or a detour through double with its 15 to 17 digits, would end
    // in 679 or worse.
    QTest::newRow("28 digits across the point") << u"123456789012345678.9999999999"_s << u"123456789012345678"_s;
}

void TstSecondsvalue::floorTowardMinusInfinity()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(parsed(value).floor().toText(), expected);
}

// Doubles are rounded to 15 significant digits on the way in, which removes binary noise: 0.1 +
// 0.2 is 0.30000000000000004 as a double and becomes 0.3.
void TstSecondsvalue::fromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected"); // empty: invalid
    QTest::newRow("double nearest 0.1 + 0.2 is 0.3") << 0.1 + 0.2 << u"0.3"_s;
    QTest::newRow("double nearest 27.561, just below it") << 27.561 << u"27.561"_s;
    // In decimals the four terms add up to exactly 60. Without the rounding, a floor of the binary
    // sum would give 59.
    QTest::newRow("binary sum just below a minute") << 15.07 + 4.04 + 29.52 + 11.37 << u"60"_s;
    QTest::newRow("zero") << 0.0 << u"0"_s;
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
    QTest::newRow("negative") << -1.5 << u"-1.5"_s;
    QTest::newRow("third cut to 15 digits") << 1.0 / 3.0 << u"0.333333333333333"_s;
    // The digits 123456789012345|678 are split after the 15th, which rounds up to 6; zeros fill
    // the remaining places.
    QTest::newRow("large value keeps 15 digits") << 123456789012345678.0 << u"123456789012346000"_s;
    QTest::newRow("10^27") << 1e27 << TenPow27;
    QTest::newRow("small value") << 1e-5 << u"0.00001"_s;
    // Too small is not out of range: the result is a valid 0, unlike the too large values below.
    QTest::newRow("far below the last decimal") << 1e-30 << u"0"_s;
    QTest::newRow("10^28 is out of range") << 1e28 << u""_s;
    QTest::newRow("largest in range") << 9.99999999999999e27 << u"9999999999999990000000000000"_s;
    // 10^40 is above the 3.4 × 10^38 that 128 bits hold, so the range must be checked before any
    // conversion to such an integer, which could wrap into a plausible value.
    QTest::newRow("10^40, past 128 bits when scaled") << 1e40 << u""_s;
    QTest::newRow("huge") << 1e300 << u""_s;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u""_s;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u""_s;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << u""_s;
}

void TstSecondsvalue::fromDouble()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    const SecondsValue v = SecondsValue::fromDouble(value);
    QCOMPARE(v.isValid(), !expected.isEmpty());
    QCOMPARE(v.toText(), expected);
}

void TstSecondsvalue::comparison_data()
{
    QTest::addColumn<SecondsValue>("a");
    QTest::addColumn<SecondsValue>("b");
    QTest::addColumn<int>("order"); // -1 a < b, 0 equal, 1 a > b, 2 unordered
    QTest::newRow("trailing zeros do not matter") << parsed("27.50") << parsed("27.5") << 0;
    // A default-constructed value is a valid 0; the out-of-range state comes from
    // SecondsValue::invalid() and is kept apart from it in the last row.
    QTest::newRow("no value equals 0") << SecondsValue() << parsed("0.000") << 0;
    QTest::newRow("negative below positive") << parsed("-1") << parsed("0.5") << -1;
    QTest::newRow("last decimal decides") << parsed("27.56") << parsed("27.561") << -1;
    QTest::newRow("large above the smallest unit") << parsed(TenPow27) << parsed(Tiny) << 1;
    QTest::newRow("large negative below the smallest unit") << parsed(QChar(u'-') + TenPow27) << parsed(Tiny) << -1;
    QTest::newRow("smallest unit below large") << parsed(Tiny) << parsed(TenPow27) << -1;
    // Differs from a floating-point NaN, which is not equal to itself.
    QTest::newRow("invalid equals invalid") << SecondsValue::invalid() << SecondsValue::invalid() << 0;
    QTest::newRow("invalid is unordered with 0") << SecondsValue::invalid() << SecondsValue() << 2;
}

void TstSecondsvalue::comparison()
{
    QFETCH(SecondsValue, a);
    QFETCH(SecondsValue, b);
    QFETCH(int, order);
    // Each row checks all three operators; with order 2 none of them may be true.
    QCOMPARE(a == b, order == 0);
    QCOMPARE(a < b, order == -1);
    QCOMPARE(a > b, order == 1);
}

void TstSecondsvalue::integerAndDouble()
{
    QCOMPARE(SecondsValue(-5).toText(), u"-5"_s);
    // The magnitude 2^63 has no positive qint64, so negating inside 64 bits would overflow in
    // either direction. If toInteger() gave nothing, the fallback 0 would fail the comparison.
    QCOMPARE(SecondsValue(std::numeric_limits<qint64>::min()).toInteger().value_or(0),
             std::numeric_limits<qint64>::min());
    QCOMPARE(parsed("42.0").toInteger().value_or(0), qint64(42));
    QVERIFY(!parsed("4.2").toInteger().has_value());
    // About 10^20 fits easily in 28 digits but not in qint64, which ends near 9.2 × 10^18, so the
    // result is empty rather than wrapped or clamped.
    QVERIFY(!parsed("99999999999999999999").toInteger().has_value());
    // The double nearest the decimal, not one that drifted on the way.
    QCOMPARE(parsed("27.561").toDouble(), 27.561);
    QCOMPARE(parsed("0.3").toDouble(), 0.3);
    QCOMPARE(SecondsValue().toDouble(), 0.0);
}

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstSecondsvalue)
#include "tst_secondsvalue.moc"
