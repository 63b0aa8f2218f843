// The seconds arithmetic and the row texts compared with an independent implementation (exact
// fractions of GMP's big integers rounded by the 28-digit rule): on operands at the edges, on every
// frame count just below a power of ten, and on a million seeded random headers.
#include "decimalreference.h"
#include "intake/numbertexts.h"
#include "intake/secondsvalue.h"
#include "intake/wavinspection.h"
#include "wavbuilder.h"

#include <QBuffer>
#include <QtTest>

#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace Ref = DecimalReference;

namespace {

// Mismatches are gathered, not stopped at, so one run shows how wide a fault is; a few are printed.
class Mismatches
{
public:
    // inputs() is called only for a mismatch: most of the cost of a million checks would be the text.
    template <typename Describe>
    void check(const QString& ours, const std::string& reference, Describe inputs)
    {
        ++m_checked;
        const QString theirs = QString::fromStdString(reference);
        if (ours == theirs)
            return;
        if (m_count++ < 10)
            qWarning().noquote() << "mismatch:" << inputs() << "ours" << (ours.isEmpty() ? u"(invalid)"_s : ours)
                                 << "reference" << (theirs.isEmpty() ? u"(invalid)"_s : theirs);
    }
    int count() const { return m_count; }
    qint64 checked() const { return m_checked; }

private:
    int m_count = 0;
    qint64 m_checked = 0;
};

// Operands where faults live: 28-digit mantissas at scales 0 to 28, every power of ten and the value
// just below it, halves that make ties, and the divisors the time fields use.
QStringList edgeOperands()
{
    QStringList operands = {u"0"_s,
                            u"1"_s,
                            u"2"_s,
                            u"3"_s,
                            u"7"_s,
                            u"9"_s,
                            u"10"_s,
                            u"60"_s,
                            u"100"_s,
                            u"1000"_s,
                            u"3600"_s,
                            u"0.5"_s,
                            u"1.5"_s,
                            u"2.5"_s,
                            u"0.05"_s,
                            u"0.01"_s,
                            u"0.001"_s,
                            u"0.0000000000000000000000000001"_s,
                            u"0.0000000000000000000000000005"_s,
                            u"0.6666666666666666666666666667"_s,
                            u"0.3333333333333333333333333333"_s,
                            u"9999.979166666666666666666667"_s};
    const QString mantissa = u"1234567890123456789012345678"_s;
    const QString nines = QString(28, u'9');
    for (int point : {0, 1, 14, 27, 28}) {
        // The 28 digits with `point` of them after the "."
        const auto withPoint = [point](const QString& digits) {
            return point == 0 ? digits : digits.left(28 - point) + u'.' + digits.right(point);
        };
        operands << withPoint(mantissa) << withPoint(nines);
    }
    for (int k = 0; k < 28; ++k) {
        operands << u'1' + QString(k, u'0');                             // 10^k
        operands << QString(k + 1, u'9') + u'.' + QString(27 - k, u'9'); // 10^(k+1) less one unit in the 28th digit
    }
    QStringList withNegatives = operands;
    for (const QString& operand : operands)
        if (operand != u"0"_s)
            withNegatives << u'-' + operand;
    return withNegatives;
}

QString ourText(const SecondsValue& v)
{
    return v.toText();
}

SecondsValue parsed(const QString& text)
{
    return SecondsValue::fromText(text).value();
}

// A random operand: up to 28 digits, up to 28 of them decimals, either sign.
QString randomOperand(std::mt19937_64& random)
{
    const int digits = std::uniform_int_distribution<int>(1, 28)(random);
    const int scale = std::uniform_int_distribution<int>(0, 28)(random);
    QString text;
    for (int i = 0; i < digits; ++i)
        text += QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(random));
    if (scale > 0) {
        if (text.size() < scale + 1)
            text.prepend(QString(scale + 1 - text.size(), u'0'));
        text.insert(text.size() - scale, u'.');
    }
    return random() % 2 ? u'-' + text : text;
}

void compareOperations(Mismatches& mismatches, const QString& a, const QString& b)
{
    const SecondsValue x = parsed(a);
    const SecondsValue y = parsed(b);
    const Ref::Value rx = Ref::parse(a.toStdString());
    const Ref::Value ry = Ref::parse(b.toStdString());
    mismatches.check(ourText(x + y), Ref::text(Ref::add(rx, ry)), [&] { return a + u" + "_s + b; });
    mismatches.check(ourText(x - y), Ref::text(Ref::subtract(rx, ry)), [&] { return a + u" - "_s + b; });
    mismatches.check(ourText(x * y), Ref::text(Ref::multiply(rx, ry)), [&] { return a + u" * "_s + b; });
    mismatches.check(ourText(x / y), Ref::text(Ref::divide(rx, ry)), [&] { return a + u" / "_s + b; });
}

void compareSingle(Mismatches& mismatches, const QString& a)
{
    const SecondsValue x = parsed(a);
    const Ref::Value rx = Ref::parse(a.toStdString());
    mismatches.check(ourText(x.floor()), Ref::text(Ref::floor(rx)), [&] { return u"floor "_s + a; });
    mismatches.check(ourText(Marume(x, 2, 9)), Ref::text(Ref::marume(rx, 2, 9)),
                     [&] { return u"Marume("_s + a + u", 2, 9)"_s; });
    // Marume(x, 0, 0) is floor(x); the formula's x * 10 leaves the range only for a 28-digit integer part.
    if (x.floor().toText().remove(u'-').size() < 28)
        mismatches.check(ourText(Marume(x, 0, 0)), Ref::text(Ref::marume(rx, 0, 0)),
                         [&] { return u"Marume("_s + a + u", 0, 0)"_s; });
}

// The duration and the two row texts of a header, ours against the reference.
void compareDuration(Mismatches& mismatches, const SecondsValue& ours, qint32 dataSize, qint32 avgBytes)
{
    const Ref::Value d = Ref::divide(Ref::fromInteger(dataSize), Ref::fromInteger(avgBytes));
    const auto inputs = [&](const char16_t* what) {
        return u"data "_s + QString::number(dataSize) + u" / "_s + QString::number(avgBytes) + u' ' +
               QString::fromUtf16(what);
    };
    mismatches.check(ours.toText(), Ref::text(d), [&] { return inputs(u"duration"); });
    mismatches.check(decimalText(Marume(ours, 2, 9)), Ref::text(Ref::marume(d, 2, 9)),
                     [&] { return inputs(u"seconds"); });
    mismatches.check(TimeText(trackTimeFields(ours)), Ref::timeText(d), [&] { return inputs(u"time"); });
}

} // namespace

class TstSecondsReference : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void referenceAgreesWithHandWork_data();
    void referenceAgreesWithHandWork();
    void edgeOperands();
    void randomOperands();
    void framesJustBelowPowersOfTen();
    void randomHeaders();
};

// The reference itself is checked on results worked out by hand, so a fault shared by both sides
// cannot pass unseen.
void TstSecondsReference::referenceAgreesWithHandWork_data()
{
    QTest::addColumn<QString>("dataSize");
    QTest::addColumn<QString>("avgBytes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("time");
    QTest::newRow("1,919,996 B at 192,000 B/s is 9.99997916... s")
        << u"1919996"_s << u"192000"_s << u"10"_s << u"00:00:09:99"_s;
    QTest::newRow("4,799,899 frames 16/48 stereo just below 100 s")
        << u"19199596"_s << u"192000"_s << u"100"_s << u"00:01:39:99"_s;
    QTest::newRow("47,999,767 frames 24/48 stereo just below 1000 s")
        << u"287998602"_s << u"288000"_s << u"1000"_s << u"00:16:39:99"_s;
    QTest::newRow("27.5625 s") << u"5292000"_s << u"192000"_s << u"27.57"_s << u"00:00:27:56"_s;
    QTest::newRow("3725.5 s") << u"715296000"_s << u"192000"_s << u"3725.5"_s << u"01:02:05:50"_s;
}

void TstSecondsReference::referenceAgreesWithHandWork()
{
    QFETCH(QString, dataSize);
    QFETCH(QString, avgBytes);
    QFETCH(QString, seconds);
    QFETCH(QString, time);
    const Ref::Value d = Ref::divide(Ref::parse(dataSize.toStdString()), Ref::parse(avgBytes.toStdString()));
    QCOMPARE(QString::fromStdString(Ref::text(Ref::marume(d, 2, 9))), seconds);
    QCOMPARE(QString::fromStdString(Ref::timeText(d)), time);
    const SecondsValue ours = SecondsValue(dataSize.toLongLong()) / SecondsValue(avgBytes.toLongLong());
    QCOMPARE(decimalText(Marume(ours, 2, 9)), seconds);
    QCOMPARE(TimeText(trackTimeFields(ours)), time);
}

void TstSecondsReference::edgeOperands()
{
    const QStringList operands = ::edgeOperands();
    Mismatches mismatches;
    for (const QString& a : operands) {
        compareSingle(mismatches, a);
        for (const QString& b : operands)
            compareOperations(mismatches, a, b);
    }
    qInfo("%lld edge results compared", mismatches.checked());
    QCOMPARE(mismatches.count(), 0);
}

void TstSecondsReference::randomOperands()
{
    std::mt19937_64 random(20261215);
    Mismatches mismatches;
    for (int i = 0; i < 100000; ++i) {
        const QString a = randomOperand(random);
        compareSingle(mismatches, a);
        compareOperations(mismatches, a, randomOperand(random));
    }
    qInfo("%lld random results compared (seed 20261215)", mismatches.checked());
    QCOMPARE(mismatches.count(), 0);
}

// Every frame count whose duration lies in [10^k - 0.01, 10^k): the band where a 28-digit quotient
// that does not terminate carries into one more integer digit when rounded. Each header goes through
// the real inspection.
void TstSecondsReference::framesJustBelowPowersOfTen()
{
    Mismatches mismatches;
    for (int k = 1; k <= 4; ++k) {
        const qint64 power = qint64(std::pow(10, k));
        for (qint32 rate : {44100, 48000, 96000}) {
            for (qint16 bits : {qint16(16), qint16(24)}) {
                for (quint16 channels : {quint16(1), quint16(2), quint16(6)}) {
                    const qint64 frameBytes = qint64(channels) * bits / 8;
                    // Frames n with power - 0.01 <= n / rate < power.
                    const qint64 first = power * rate - rate / 100;
                    const qint64 last = power * rate - 1;
                    if (last * frameBytes > std::numeric_limits<qint32>::max())
                        continue;
                    for (qint64 frames = first; frames <= last; ++frames) {
                        WavShape shape = pcmShape(bits, rate, channels, qint32(frames * frameBytes));
                        shape.dataBytes = 0; // the header alone: the inspection reads only the size field
                        QByteArray bytes = wavBytes(shape);
                        QBuffer buffer(&bytes);
                        buffer.open(QIODevice::ReadOnly);
                        const WavInfo info = inspectWav(buffer, bytes.size(), u"band.wav"_s);
                        if (!info.duration) {
                            mismatches.check({}, "accepted", [&] { return u"rejected "_s + QString::number(frames); });
                            continue;
                        }
                        compareDuration(mismatches, *info.duration, shape.dataSize, info.header.avgBytesPerSecond);
                    }
                }
            }
        }
    }
    qInfo("%lld band results compared", mismatches.checked());
    QCOMPARE(mismatches.count(), 0);
}

// Data sizes 0 to 2^31 - 1 over byte rates 1 to 2^31 - 1: half drawn evenly from the whole ranges,
// half with a random number of bits, so short and very long durations are both well represented.
void TstSecondsReference::randomHeaders()
{
    std::mt19937_64 random(31);
    const auto draw = [&random](qint32 lowest) {
        if (random() % 2)
            return std::uniform_int_distribution<qint32>(lowest, std::numeric_limits<qint32>::max())(random);
        const int bits = std::uniform_int_distribution<int>(1, 31)(random);
        const qint64 top = (qint64(1) << bits) - 1;
        return qint32(std::uniform_int_distribution<qint64>(std::max<qint64>(lowest, top / 2), top)(random));
    };
    Mismatches mismatches;
    for (int i = 0; i < 1000000; ++i) {
        const qint32 dataSize = draw(0);
        const qint32 avgBytes = draw(1);
        compareDuration(mismatches, SecondsValue(dataSize) / SecondsValue(avgBytes), dataSize, avgBytes);
    }
    qInfo("%lld header results compared (seed 31)", mismatches.checked());
    QCOMPARE(mismatches.count(), 0);
}

QTEST_GUILESS_MAIN(TstSecondsReference)
#include "tst_secondsreference.moc"
