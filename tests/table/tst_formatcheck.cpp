// Tests of the DVD-Video format judgement, the uniformity check and the Create states they lead to.
#include "table/formatcheck.h"
#include "table/tracktable.h"

#include <QtTest>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Format = std::pair<QString, QString>; // bits text, rate text

void fill(TrackTable& table, const QList<Format>& formats)
{
    QList<TrackRow> rows;
    for (const auto& [bits, rate] : formats) {
        TrackRow row;
        row.name = u"t%1.wav"_s.arg(rows.size());
        row.seconds = u"1"_s;
        row.size = u"1000"_s;
        row.bits = bits;
        row.rate = rate;
        rows.append(row);
    }
    table.appendRows(rows);
}

const Format f16at48{u"16"_s, u"48000"_s};
const Format f24at48{u"24"_s, u"48000"_s};
const Format f24at96{u"24"_s, u"96000"_s};
const Format f16at44{u"16"_s, u"44100"_s};

// Typed out independently of the product's texts; U+FF64 is the half-width ideographic comma.
const QString readyText = u"DVD_VideoのWavデータです。プロジェクトファイルが作成できます! "_s;
const QString notDvdText =
    u"DVD_VideoのWavデータ(24Bit/96kHz,24Bit/48kHz,16Bit/48kHz)ではないものがあります。終了して\uFF64やり直してください! "_s;

} // namespace

// Lets the pair travel through addColumn and QFETCH as a column type. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Format)

class TstFormatcheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void formatCode_data();
    void formatCode();
    void checks_data();
    void checks();
    void createStates();
};

void TstFormatcheck::formatCode_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<int>("code");

    // The code is rate plus bits: 48000 + 16 = 48016.
    QTest::newRow("16 bits at 48000 Hz -> 48016") << f16at48 << 48016;
    QTest::newRow("24 bits at 96000 Hz -> 96024") << f24at96 << 96024;
    QTest::newRow("16 bits at 44100 Hz -> 44116") << f16at44 << 44116;
    // 4294967295 does not fit an int, whose maximum is 2147483647. The code is expected to stop at
    // that maximum; a wrapped sum could land on an ordinary-looking number.
    QTest::newRow("rate beyond 32 bits gives no accepted code and no overflow")
        << Format{u"16"_s, u"4294967295"_s} << std::numeric_limits<int>::max();
}

void TstFormatcheck::formatCode()
{
    QFETCH(Format, format);
    QFETCH(int, code);

    TrackTable table;
    fill(table, {format});
    QCOMPARE(FormatCode(table, 0), code);
}

// In both flag columns true means that the check found a problem, so a passing set is false,
// false.
void TstFormatcheck::checks_data()
{
    QTest::addColumn<QList<Format>>("formats");
    QTest::addColumn<bool>("dvd");     // some row is not a DVD-Video format
    QTest::addColumn<bool>("uniform"); // neighbours differ

    QTest::newRow("16/48 passes") << QList<Format>{f16at48} << false << false;
    QTest::newRow("24/48 passes") << QList<Format>{f24at48} << false << false;
    QTest::newRow("24/96 passes") << QList<Format>{f24at96, f24at96, f24at96} << false << false;
    QTest::newRow("16/44.1 (44116) fails") << QList<Format>{f16at44} << true << false;
    // The offending row comes last, so a check that looked only at the first rows would miss it.
    // Its code also differs from its neighbour's, hence the second true.
    QTest::newRow("44116 after passing rows still fails") << QList<Format>{f16at48, f16at48, f16at44} << true << true;
    QTest::newRow("mixed 48016 and 96024 pass the DVD check, not uniformity")
        << QList<Format>{f16at48, f24at96} << false << true;
    // The codes are 48016 and 48024, so comparing rates alone would not be enough.
    QTest::newRow("16/48 then 24/48: same rate, bits differ") << QList<Format>{f16at48, f24at48} << false << true;
    // Rows 0 and 1 match and only rows 1 and 2 differ, which catches a loop that ends one pair
    // early.
    QTest::newRow("only the last neighbours differ") << QList<Format>{f24at96, f24at96, f24at48} << false << true;
    // 48008 + 8 is 48016, the same code as 16 bits at 48000 Hz; the check sees only the sum.
    QTest::newRow("any pair summing to an accepted code passes (8 bits at 48008 Hz)")
        << QList<Format>{{u"8"_s, u"48008"_s}} << false << false;
    // Both rows get the same capped code, which is not an accepted one.
    QTest::newRow("equal rates beyond 32 bits: wrong format, still uniform")
        << QList<Format>{{u"16"_s, u"4294967295"_s}, {u"16"_s, u"4294967295"_s}} << true << false;
    QTest::newRow("empty table passes both") << QList<Format>{} << false << false;
}

void TstFormatcheck::checks()
{
    QFETCH(QList<Format>, formats);
    QFETCH(bool, dvd);
    QFETCH(bool, uniform);

    TrackTable table;
    fill(table, formats);

    QCOMPARE(CheckDvdFormat(table), dvd);
    QCOMPARE(CheckUniformFormat(table), uniform);
    // Create depends on the DVD check alone: a mix of 48016 and 96024 is not uniform, yet its
    // state is still enabled with the ready text.
    const CreateState state = judgeDvdFormat(table);
    QCOMPARE(state.createEnabled, !dvd);
    QCOMPARE(state.statusText, dvd ? notDvdText : readyText);
}

// The two fixed states need no table and must carry the same texts that judgeDvdFormat chooses
// between.
void TstFormatcheck::createStates()
{
    const CreateState enabled = EnableCreate();
    QVERIFY(enabled.createEnabled);
    QCOMPARE(enabled.statusText, readyText);

    const CreateState disabled = DisableCreate();
    QVERIFY(!disabled.createEnabled);
    QCOMPARE(disabled.statusText, notDvdText);
}

QTEST_GUILESS_MAIN(TstFormatcheck)
#include "tst_formatcheck.moc"
