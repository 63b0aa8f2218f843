// Tests for the exact decimal seconds: parsing, exact sums and products, rounded division, range checks.
#include "intake/secondsvalue.h"

#include <QtTest>

#include <limits>

namespace {

// Long operands written once, so the rows stay readable.
const QString Nines28 = QStringLiteral("9999999999999999999999999999");
const QString TenPow27 = QStringLiteral("1000000000000000000000000000");
const QString Tiny = QStringLiteral("0.0000000000000000000000000001"); // 10^-28, the smallest unit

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
    QTest::newRow("two decimals stay") << "27.57"
                                       << "27.57";
    QTest::newRow("trailing zero dropped") << "27.50"
                                           << "27.5";
    QTest::newRow("all-zero fraction dropped") << "27.000"
                                               << "27";
    QTest::newRow("plus sign") << "+3"
                               << "3";
    QTest::newRow("negative fraction") << "-0.5"
                                       << "-0.5";
    QTest::newRow("minus zero is plain 0") << "-0.00"
                                           << "0";
    QTest::newRow("no digit before the point") << ".5"
                                               << "0.5";
    QTest::newRow("no digit after the point") << "5."
                                              << "5";
    QTest::newRow("leading zeros") << "0007.0"
                                   << "7";
    QTest::newRow("28 nines") << Nines28 << Nines28;
    QTest::newRow("smallest unit") << Tiny << Tiny;
    QTest::newRow("28 digits across the point") << "123456789012345678.9012345678"
                                                << "123456789012345678.9012345678";
    QTest::newRow("zeros inside a mantissa beyond 64 bits") << "1000000000000000000.000000001"
                                                            << "1000000000000000000.000000001";
    QTest::newRow("zeros past 28 decimals do not count") << "0.100000000000000000000000000000000"
                                                         << "0.1";
}

void TstSecondsvalue::fromTextRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const std::optional<SecondsValue> v = SecondsValue::fromText(text);
    QVERIFY(v.has_value());
    QVERIFY(v->isValid());
    QCOMPARE(v->toText(), expected);
}

void TstSecondsvalue::fromTextRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("sign alone") << "-";
    QTest::newRow("point alone") << ".";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("leading blank") << " 1";
    QTest::newRow("trailing blank") << "1 ";
    QTest::newRow("exponent") << "1e5";
    QTest::newRow("double sign") << "--1";
    QTest::newRow("full-width digit") << QStringLiteral(u"１");
    QTest::newRow("29 digits") << "10000000000000000000000000000";
    QTest::newRow("29 decimals") << "0.00000000000000000000000000001";
    QTest::newRow("29 significant digits across the point") << "1.0000000000000000000000000001";
}

void TstSecondsvalue::fromTextRejects()
{
    QFETCH(QString, text);
    QVERIFY(!SecondsValue::fromText(text).has_value());
}

void TstSecondsvalue::arithmetic_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QChar>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected"); // empty: the result is out of range (invalid)

    QTest::newRow("0.1 + 0.2 is exactly 0.3") << "0.1" << QChar(u'+') << "0.2"
                                              << "0.3";
    QTest::newRow("difference below zero") << "1" << QChar(u'-') << "1.5"
                                           << "-0.5";
    QTest::newRow("difference to zero") << "27.57" << QChar(u'-') << "27.57"
                                        << "0";
    QTest::newRow("largest plus its negative") << QChar(u'-') + Nines28 << QChar(u'+') << Nines28 << "0";
    QTest::newRow("sum past 28 digits") << Nines28 << QChar(u'+') << "1"
                                        << "";
    QTest::newRow("difference past 28 digits") << QChar(u'-') + Nines28 << QChar(u'-') << "1"
                                               << "";
    QTest::newRow("sum needing 29 digits keeps the nearest 28") << "9999.979166666666666666666667" << QChar(u'+') << "9"
                                                                << "10008.97916666666666666666667";
    QTest::newRow("negative sum rounds by magnitude") << "-9999.979166666666666666666667" << QChar(u'-') << "9"
                                                      << "-10008.97916666666666666666667";
    QTest::newRow("1 plus the smallest unit rounds to 1") << "1" << QChar(u'+') << Tiny << "1";
    QTest::newRow("large plus smallest unit, beyond 128 bits when aligned")
        << TenPow27 << QChar(u'+') << Tiny << "1000000000000000000000000000";
    QTest::newRow("large minus smallest unit carries back to 10^27")
        << TenPow27 << QChar(u'-') << Tiny << "1000000000000000000000000000";
    QTest::newRow("smallest unit minus large") << Tiny << QChar(u'-') << TenPow27 << "-1000000000000000000000000000";
    QTest::newRow("tie in a sum keeps the even last digit") << "9999999999999999999999999998" << QChar(u'+') << "0.5"
                                                            << "9999999999999999999999999998";
    QTest::newRow("over a tie in a sum rounds up") << "9999999999999999999999999998" << QChar(u'+') << "0.51"
                                                   << "9999999999999999999999999999";
    QTest::newRow("tie in a sum carrying into a 29th integer digit") << Nines28 << QChar(u'+') << "0.5"
                                                                     << "";

    QTest::newRow("product with trailing zeros removed") << "0.5" << QChar(u'*') << "0.2"
                                                         << "0.1";
    QTest::newRow("product exact though 10^54 before zeros go")
        << TenPow27 << QChar(u'*') << "0.1234567890123456789012345678"
        << "123456789012345678901234567.8";
    QTest::newRow("negative product") << "-1.5" << QChar(u'*') << "3600"
                                      << "-5400";
    QTest::newRow("product past 28 digits") << Nines28 << QChar(u'*') << "10"
                                            << "";
    QTest::newRow("product needing 32 decimals rounds to 0")
        << "0.0000000000000001" << QChar(u'*') << "0.0000000000000001"
        << "0";
    QTest::newRow("product just over a whole number") << "0.6666666666666666666666666667" << QChar(u'*') << "3"
                                                      << "2";
    QTest::newRow("product tie carries across every digit") << "1.5" << QChar(u'*') << "0.3333333333333333333333333333"
                                                            << "0.5";
    QTest::newRow("product of the largest values") << Nines28 << QChar(u'*') << Nines28 << "";

    QTest::newRow("1/3 to 28 decimals") << "1" << QChar(u'/') << "3"
                                        << "0.3333333333333333333333333333";
    QTest::newRow("2/3 rounds its last digit up") << "2" << QChar(u'/') << "3"
                                                  << "0.6666666666666666666666666667";
    QTest::newRow("10/3 keeps 28 significant digits") << "10" << QChar(u'/') << "3"
                                                      << "3.333333333333333333333333333";
    QTest::newRow("negative quotient") << "-2" << QChar(u'/') << "3"
                                       << "-0.6666666666666666666666666667";
    QTest::newRow("exact quotient") << "7" << QChar(u'/') << "2"
                                    << "3.5";
    QTest::newRow("divisor with decimals") << "3725.5" << QChar(u'/') << "0.01"
                                           << "372550";
    QTest::newRow("tie at the last decimal goes to even 0") << Tiny << QChar(u'/') << "2"
                                                            << "0";
    QTest::newRow("tie at the last decimal goes to even 2") << "0.0000000000000000000000000003" << QChar(u'/') << "2"
                                                            << "0.0000000000000000000000000002";
    QTest::newRow("tie at the 28th digit rounds odd up") << Nines28 << QChar(u'/') << "2"
                                                         << "5000000000000000000000000000";
    QTest::newRow("tie at the 28th digit keeps even") << "9999999999999999999999999997" << QChar(u'/') << "2"
                                                      << "4999999999999999999999999998";
    QTest::newRow("division by zero") << "1" << QChar(u'/') << "0"
                                      << "";
    QTest::newRow("quotient past 28 digits") << Nines28 << QChar(u'/') << "0.1"
                                             << "";
}

void TstSecondsvalue::arithmetic()
{
    QFETCH(QString, a);
    QFETCH(QChar, op);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    const SecondsValue x = parsed(a);
    const SecondsValue y = parsed(b);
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
    default:
        result = x / y;
        break;
    }
    QCOMPARE(result.isValid(), !expected.isEmpty());
    QCOMPARE(result.toText(), expected);
}

void TstSecondsvalue::invalidIsSticky()
{
    const SecondsValue overflowed = parsed(Nines28) + SecondsValue(1);
    QVERIFY(!overflowed.isValid());
    QVERIFY(!(overflowed - SecondsValue(1)).isValid());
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
    QTest::newRow("positive fraction") << "27.999"
                                       << "27";
    QTest::newRow("whole number") << "-2"
                                  << "-2";
    QTest::newRow("negative fraction goes down") << "-0.5"
                                                 << "-1";
    QTest::newRow("negative just below a whole") << "-27.001"
                                                 << "-28";
    QTest::newRow("smallest unit") << Tiny << "0";
    QTest::newRow("28 digits across the point") << "123456789012345678.9999999999"
                                                << "123456789012345678";
}

void TstSecondsvalue::floorTowardMinusInfinity()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(parsed(value).floor().toText(), expected);
}

void TstSecondsvalue::fromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected"); // empty: invalid
    QTest::newRow("double nearest 0.1 + 0.2 is 0.3") << 0.1 + 0.2 << "0.3";
    QTest::newRow("double nearest 27.561, just below it") << 27.561 << "27.561";
    QTest::newRow("binary sum just below a minute") << 15.07 + 4.04 + 29.52 + 11.37 << "60";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("negative") << -1.5 << "-1.5";
    QTest::newRow("third cut to 15 digits") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("large value keeps 15 digits") << 123456789012345678.0 << "123456789012346000";
    QTest::newRow("10^27") << 1e27 << TenPow27;
    QTest::newRow("small value") << 1e-5 << "0.00001";
    QTest::newRow("far below the last decimal") << 1e-30 << "0";
    QTest::newRow("10^28 is out of range") << 1e28 << "";
    QTest::newRow("largest in range") << 9.99999999999999e27 << "9999999999999990000000000000";
    QTest::newRow("10^40, past 128 bits when scaled") << 1e40 << "";
    QTest::newRow("huge") << 1e300 << "";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "";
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
    QTest::newRow("no value equals 0") << SecondsValue() << parsed("0.000") << 0;
    QTest::newRow("negative below positive") << parsed("-1") << parsed("0.5") << -1;
    QTest::newRow("last decimal decides") << parsed("27.56") << parsed("27.561") << -1;
    QTest::newRow("large above the smallest unit") << parsed(TenPow27) << parsed(Tiny) << 1;
    QTest::newRow("large negative below the smallest unit") << parsed(QChar(u'-') + TenPow27) << parsed(Tiny) << -1;
    QTest::newRow("smallest unit below large") << parsed(Tiny) << parsed(TenPow27) << -1;
    QTest::newRow("invalid equals invalid") << SecondsValue::invalid() << SecondsValue::invalid() << 0;
    QTest::newRow("invalid is unordered with 0") << SecondsValue::invalid() << SecondsValue() << 2;
}

void TstSecondsvalue::comparison()
{
    QFETCH(SecondsValue, a);
    QFETCH(SecondsValue, b);
    QFETCH(int, order);
    QCOMPARE(a == b, order == 0);
    QCOMPARE(a < b, order == -1);
    QCOMPARE(a > b, order == 1);
}

void TstSecondsvalue::integerAndDouble()
{
    QCOMPARE(SecondsValue(-5).toText(), QStringLiteral("-5"));
    QCOMPARE(SecondsValue(std::numeric_limits<qint64>::min()).toInteger().value_or(0),
             std::numeric_limits<qint64>::min());
    QCOMPARE(parsed("42.0").toInteger().value_or(0), qint64(42));
    QVERIFY(!parsed("4.2").toInteger().has_value());
    QVERIFY(!parsed("99999999999999999999").toInteger().has_value());
    // The double nearest the decimal, not one that drifted on the way.
    QCOMPARE(parsed("27.561").toDouble(), 27.561);
    QCOMPARE(parsed("0.3").toDouble(), 0.3);
    QCOMPARE(SecondsValue().toDouble(), 0.0);
}

QTEST_GUILESS_MAIN(TstSecondsvalue)
#include "tst_secondsvalue.moc"
