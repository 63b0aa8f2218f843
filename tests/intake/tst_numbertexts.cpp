// Tests for rounding, the time fields in their decimal and binary variants, the number texts and file names.
#include "intake/numbertexts.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Feeds written-out numbers to the rounding, splitting and parsing functions and compares the
// results exactly. Two kinds of arithmetic meet here and both outcomes are deliberate:
// SecondsValue works in decimal, while the totals and the scene times go through binary doubles,
// so 12.29 seconds has 29 hundredths in the one and 28 in the other. Making the two agree would
// break these tables. The tests share no state except the default locale, so they can run singly
// or in any order.
SecondsValue parsed(const QString& text)
{
    const std::optional<SecondsValue> v = SecondsValue::fromText(text);
    // Ends the run on a malformed operand, so a slip in a table cannot pass for a real value.
    if (!v)
        qFatal("test operand does not parse: %s", qPrintable(text));
    return *v;
}

} // namespace

// Several slots bear the name of the function they test and hide it inside the class, so their
// bodies call it with a leading ::.
class TstNumbertexts : public QObject
{
    Q_OBJECT

private slots:
    // Set before the first test so that separators and digits do not follow the machine's regional
    // settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void marume_data();
    void marume();
    void marumeOfNoValue();
    void marumeOfDouble_data();
    void marumeOfDouble();
    void trackTimeFields_data();
    void trackTimeFields();
    void totalTimeFields_data();
    void totalTimeFields();
    void sceneTimeFields_data();
    void sceneTimeFields();
    void outOfRangeDurationsGiveZeroFields();
    void timeText_data();
    void timeText();
    void integerAndCountText_data();
    void integerAndCountText();
    void sizeTotalText_data();
    void sizeTotalText();
    void thousandthsFraction_data();
    void thousandthsFraction();
    void parseTableText_data();
    void parseTableText();
    void getFilename_data();
    void getFilename();
    void getFilenameUsesThePlatformSeparator();
};

void TstNumbertexts::marume_data()
{
    QTest::addColumn<QString>("num");
    QTest::addColumn<int>("keta");
    // The amount added at the first dropped digit before the rest is cut: 9 rounds up from a digit
    // of 1, 5 rounds half up, 0 only cuts.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    // 27.561 + 0.009 = 27.570, cut to 27.57.
    QTest::newRow("27.561 to 2 places, mode 9 -> 27.57") << u"27.561"_s << 2 << 9 << u"27.57"_s;
    // 27.5601 + 0.009 = 27.5691, cut to 27.56: what stands behind the first dropped digit cannot
    // lift the result by itself.
    QTest::newRow("27.5601 to 2 places, mode 9 -> 27.56 (only the first dropped digit counts)")
        << u"27.5601"_s << 2 << 9 << u"27.56"_s;
    QTest::newRow("27.56 to 2 places, mode 9 -> 27.56") << u"27.56"_s << 2 << 9 << u"27.56"_s;
    QTest::newRow("27.569 to 2 places, mode 9 -> 27.57") << u"27.569"_s << 2 << 9 << u"27.57"_s;
    QTest::newRow("27.999 to 0 places, mode 0 -> 27 (floor)") << u"27.999"_s << 0 << 0 << u"27"_s;
    QTest::newRow("3725.5 to 0 places, mode 0 -> 3725") << u"3725.5"_s << 0 << 0 << u"3725"_s;
    // 27.565 + 0.005 reaches 27.570, while 27.564 + 0.005 in the next row stops at 27.569 and is
    // cut to 27.56.
    QTest::newRow("27.565 to 2 places, mode 5 -> 27.57 (half up)") << u"27.565"_s << 2 << 5 << u"27.57"_s;
    QTest::newRow("27.564 to 2 places, mode 5 -> 27.56") << u"27.564"_s << 2 << 5 << u"27.56"_s;
    // The first dropped digit is 0 here, not the 1 of 27.561, so a tiny binary error in the
    // operand would cost a whole hundredth.
    QTest::newRow("exact binary digits of 27.561 (cut to 28) -> 27.56")
        << u"27.56099999999999994315658114"_s << 2 << 9 << u"27.56"_s;
    // 12.291 + 0.009 = 12.300, shown as 12.3: trailing zeros are not kept even when two places are
    // asked for.
    QTest::newRow("text with blanks around it") << u" 12.291 "_s << 2 << 9 << u"12.3"_s;
}

void TstNumbertexts::marume()
{
    QFETCH(QString, num);
    QFETCH(int, keta);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QCOMPARE(decimalText(Marume(num, keta, mode)), expected);
    // The same row goes through the overload for SecondsValue. The blanks are trimmed first,
    // because accepting them is asked of the text overload alone.
    QCOMPARE(decimalText(Marume(parsed(num.trimmed()), keta, mode)), expected);
}

void TstNumbertexts::marumeOfNoValue()
{
    // No value counts as 0, whose text is "0".
    QCOMPARE(decimalText(Marume(SecondsValue(), 2, 9)), u"0"_s);
    QCOMPARE(decimalText(Marume(QStringView(), 2, 9)), u"0"_s);
    // Text that is no number counts as 0 as well, unlike the double that is not a number in the
    // next table, which gives an invalid result.
    QCOMPARE(decimalText(Marume(u"abc"_s, 2, 9)), u"0"_s);
}

void TstNumbertexts::marumeOfDouble_data()
{
    QTest::addColumn<double>("num");
    QTest::addColumn<int>("keta");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected"); // empty: invalid
    // Each double is first rounded to 15 significant digits; its exact binary value would give the
    // other answer.
    QTest::newRow("double nearest 27.561 (just below it) -> 27.57") << 27.561 << 2 << 9 << u"27.57"_s;
    QTest::newRow("double nearest 0.1 + 0.2 to 1 place, mode 9 -> 0.3") << 0.1 + 0.2 << 1 << 9 << u"0.3"_s;
    // The decimal sum is exactly 60, but the binary one falls just short and would floor to 59.
    // Rounding to 15 digits first restores 60.
    QTest::newRow("binary sum just below a minute, floor -> 60") << 15.07 + 4.04 + 29.52 + 11.37 << 0 << 0 << u"60"_s;
    QTest::newRow("not a number -> invalid") << std::numeric_limits<double>::quiet_NaN() << 2 << 9 << u""_s;
}

void TstNumbertexts::marumeOfDouble()
{
    QFETCH(double, num);
    QFETCH(int, keta);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    const SecondsValue result = Marume(num, keta, mode);
    // Validity is checked apart from the text, so an invalid result and one that merely prints
    // oddly fail on different lines.
    QCOMPARE(result.isValid(), !expected.isEmpty());
    QCOMPARE(decimalText(result), expected);
}

void TstNumbertexts::trackTimeFields_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("expected");
    // 3725.5 = 1 × 3600 + 2 × 60 + 5.5, and the half second gives 50 hundredths.
    QTest::newRow("3725.5 s -> 01:02:05:50") << u"3725.5"_s << u"01:02:05:50"_s;
    // Hundredths are cut, not rounded: rounding .999 up would carry into a 60th second.
    QTest::newRow("59.999 s -> 00:00:59:99") << u"59.999"_s << u"00:00:59:99"_s;
    QTest::newRow("0 s -> 00:00:00:00") << u"0"_s << u"00:00:00:00"_s;
    // Marume with mode 9 makes 27.57 of these same seconds, so a row's seconds and its time may
    // differ by one hundredth.
    QTest::newRow("27.5625 s -> 00:00:27:56 (hundredths cut)") << u"27.5625"_s << u"00:00:27:56"_s;
    QTest::newRow("12.29 s -> 29 hundredths in decimal") << u"12.29"_s << u"00:00:12:29"_s;
    QTest::newRow("57.58 s -> 58 hundredths in decimal") << u"57.58"_s << u"00:00:57:58"_s;
    QTest::newRow("3599.99 s -> 00:59:59:99") << u"3599.99"_s << u"00:59:59:99"_s;
    // 123 × 3600 + 45 × 60 = 445,500. Hours do not wrap at 24 or at 100.
    QTest::newRow("123 h 45 m -> three-digit hours") << u"445500.5"_s << u"123:45:00:50"_s;
}

void TstNumbertexts::trackTimeFields()
{
    QFETCH(QString, seconds);
    QFETCH(QString, expected);
    QCOMPARE(TimeText(::trackTimeFields(parsed(seconds))), expected);
}

void TstNumbertexts::totalTimeFields_data()
{
    QTest::addColumn<double>("running");
    QTest::addColumn<QString>("expected");
    // The sum that Marume lifts to 60 is used here as it stands, just below 60, so it yields 59
    // seconds and 99 hundredths.
    QTest::newRow("15.07 + 4.04 + 29.52 + 11.37 in binary -> 00:00:59:99, never :60")
        << 15.07 + 4.04 + 29.52 + 11.37 << u"00:00:59:99"_s;
    // The double nearest 70.08 leaves slightly less than .08 after the whole seconds are taken
    // off, and cutting gives 07.
    QTest::newRow("70.08 -> 00:01:10:07 (binary fraction below .08)") << 70.08 << u"00:01:10:07"_s;
    // .75 is exact in binary, so nothing is lost.
    QTest::newRow("30.75 -> 00:00:30:75") << 30.75 << u"00:00:30:75"_s;
    QTest::newRow("12.29 -> 28 hundredths in binary") << 12.29 << u"00:00:12:28"_s;
    QTest::newRow("3725.5 -> 01:02:05:50") << 3725.5 << u"01:02:05:50"_s;
    QTest::newRow("0 -> 00:00:00:00") << 0.0 << u"00:00:00:00"_s;
}

void TstNumbertexts::totalTimeFields()
{
    QFETCH(double, running);
    QFETCH(QString, expected);
    QCOMPARE(TimeText(::totalTimeFields(running)), expected);
}

void TstNumbertexts::sceneTimeFields_data()
{
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("expected");
    // The elapsed time arrives as decimal text but is split in binary, hence 57 where
    // trackTimeFields gives 58 for the same number.
    QTest::newRow("57.58 -> 00:00:57:57 (binary hundredths)") << u"57.58"_s << u"00:00:57:57"_s;
    QTest::newRow("12.29 -> 00:00:12:28 (binary hundredths)") << u"12.29"_s << u"00:00:12:28"_s;
    // Binary splitting does not cost a hundredth each time: here the 57 survives.
    QTest::newRow("27.57 -> 00:00:27:57") << u"27.57"_s << u"00:00:27:57"_s;
    QTest::newRow("3725.5 -> 01:02:05:50") << u"3725.5"_s << u"01:02:05:50"_s;
    QTest::newRow("0 -> 00:00:00:00") << u"0"_s << u"00:00:00:00"_s;
}

void TstNumbertexts::sceneTimeFields()
{
    QFETCH(QString, elapsed);
    QFETCH(QString, expected);
    QCOMPARE(TimeText(::sceneTimeFields(elapsed)), expected);
}

void TstNumbertexts::outOfRangeDurationsGiveZeroFields()
{
    // No real duration comes near; such values must neither overflow nor invent hours.
    const TimeFields zero;
    // 28 nines still parse as a SecondsValue but lie far above the largest 64-bit integer, about
    // 9.2 × 10^18, so converting the seconds unchecked would overflow.
    const QString huge = u"9999999999999999999999999999"_s;
    QCOMPARE(::trackTimeFields(parsed(huge)), zero);
    QCOMPARE(::trackTimeFields(SecondsValue::invalid()), zero);
    QCOMPARE(::totalTimeFields(1e22), zero);
    // Not-a-number compares false with any bound, so a test for "too large" alone would let it
    // through.
    QCOMPARE(::totalTimeFields(std::numeric_limits<double>::quiet_NaN()), zero);
    QCOMPARE(::sceneTimeFields(huge), zero);
}

void TstNumbertexts::timeText_data()
{
    QTest::addColumn<qint64>("h");
    QTest::addColumn<qint64>("m");
    QTest::addColumn<qint64>("s");
    QTest::addColumn<qint64>("f");
    QTest::addColumn<QString>("expected");
    // The casts are needed: Qt Test requires the type of each value to match its column, and a
    // plain 1 is an int.
    QTest::newRow("each field padded to two digits")
        << qint64(1) << qint64(2) << qint64(5) << qint64(50) << u"01:02:05:50"_s;
    QTest::newRow("all zero") << qint64(0) << qint64(0) << qint64(0) << qint64(0) << u"00:00:00:00"_s;
    // Fields are written as given, and two digits are a minimum width, not a limit.
    QTest::newRow("hours written in full past two digits")
        << qint64(123) << qint64(59) << qint64(59) << qint64(99) << u"123:59:59:99"_s;
}

void TstNumbertexts::timeText()
{
    QFETCH(qint64, h);
    QFETCH(qint64, m);
    QFETCH(qint64, s);
    QFETCH(qint64, f);
    QFETCH(QString, expected);
    QCOMPARE(TimeText(TimeFields{h, m, s, f}), expected);
}

void TstNumbertexts::integerAndCountText_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("integer");
    QTest::addColumn<QString>("count");
    // The count text keeps a place for the sign: a blank for 3, the minus itself for -2.
    // parseTableText has to accept that blank when it reads such a text.
    QTest::newRow("3") << qint64(3) << u"3"_s << u" 3"_s;
    QTest::newRow("0") << qint64(0) << u"0"_s << u" 0"_s;
    QTest::newRow("-2") << qint64(-2) << u"-2"_s << u"-2"_s;
    QTest::newRow("48000, no grouping") << qint64(48000) << u"48000"_s << u" 48000"_s;
    QTest::newRow("5292044") << qint64(5292044) << u"5292044"_s << u" 5292044"_s;
}

void TstNumbertexts::integerAndCountText()
{
    QFETCH(qint64, value);
    QFETCH(QString, integer);
    QFETCH(QString, count);
    QCOMPARE(integerText(value), integer);
    QCOMPARE(countText(value), count);
}

void TstNumbertexts::sizeTotalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1234567 -> 1,234,567") << 1234567.0 << u"1,234,567"_s;
    // A total of zero shows as nothing, where integerText gives "0".
    QTest::newRow("0 -> empty") << 0.0 << u""_s;
    QTest::newRow("three digits, no comma") << 999.0 << u"999"_s;
    QTest::newRow("1000 -> 1,000") << 1000.0 << u"1,000"_s;
    QTest::newRow("twelve digits") << 123456789012.0 << u"123,456,789,012"_s;
    // Still below 2^53, so the double holds the value exactly and the last digits can be compared.
    QTest::newRow("beyond the pattern's four groups") << 1234567890123456.0 << u"1,234,567,890,123,456"_s;
}

void TstNumbertexts::sizeTotalText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::sizeTotalText(value), expected);
}

void TstNumbertexts::thousandthsFraction_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    // The last three digits are 200; the trailing zeros go and .2 remains.
    QTest::newRow("1411200 -> .2") << qint64(1411200) << u".2"_s;
    // The remainder is 50 of 1000, which must be padded to 050 before the trailing zero is
    // dropped, or it would read .5.
    QTest::newRow("22050 -> .05, the inner zero kept") << qint64(22050) << u".05"_s;
    QTest::newRow("64008 -> .008") << qint64(64008) << u".008"_s;
    QTest::newRow("999 -> .999") << qint64(999) << u".999"_s;
    QTest::newRow("48000 -> none") << qint64(48000) << u""_s;
    QTest::newRow("0 -> none") << qint64(0) << u""_s;
    QTest::newRow("-1411200 -> .2, the sign is the caller's") << qint64(-1411200) << u".2"_s;
    QTest::newRow("largest 64-bit value -> .807") << std::numeric_limits<qint64>::max() << u".807"_s;
    // The positive counterpart of this value does not fit into 64 bits, so the sign cannot simply
    // be removed before the remainder is taken.
    QTest::newRow("smallest 64-bit value -> .808") << std::numeric_limits<qint64>::min() << u".808"_s;
}

void TstNumbertexts::thousandthsFraction()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(::thousandthsFraction(value), expected);
}

void TstNumbertexts::parseTableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("decimal text") << u"27.57"_s << 27.57;
    QTest::newRow("0.3 is the double nearest 0.3") << u"0.3"_s << 0.3;
    // The digits lie just below 27.561, and the nearest double is the one 27.561 itself gives.
    // Rounding at more than one step could end on a neighbour.
    QTest::newRow("many digits round once, to nearest") << u"27.56099999999999994315658114"_s << 27.561;
    QTest::newRow("count text with its leading blank") << u" 3"_s << 3.0;
    QTest::newRow("blanks and a minus") << u"   -0.5"_s << -0.5;
    QTest::newRow("plus sign") << u"+2.5"_s << 2.5;
    QTest::newRow("no digit before the point") << u".5"_s << 0.5;
    QTest::newRow("stops at a letter") << u"12abc"_s << 12.0;
    QTest::newRow("stops at a second point") << u"1.2.3"_s << 1.2;
    // The exponent is not read, so the result is 1; a general number parser would return 100,000.
    QTest::newRow("stops at an exponent") << u"1e5"_s << 1.0;
    // A grouped size total therefore cannot be read back with this function: it would yield 1.
    QTest::newRow("stops at a group comma") << u"1,234,567"_s << 1.0;
    QTest::newRow("blank inside the number ends it") << u"1 2"_s << 1.0;
    QTest::newRow("tab is not a blank") << u"\t5"_s << 0.0;
    QTest::newRow("empty -> 0") << u""_s << 0.0;
    QTest::newRow("no number -> 0") << u"abc"_s << 0.0;
    QTest::newRow("point alone -> 0") << u"."_s << 0.0;
    QTest::newRow("sign alone -> 0") << u"-"_s << 0.0;
    // The expected zero is positive, and since -0.0 == 0.0 is true, it takes the sign comparison
    // in the test body to tell them apart.
    QTest::newRow("minus zero -> plain 0") << u"-0"_s << 0.0;
    QTest::newRow("full-width digits are not digits") << u"１２"_s << 0.0;
    QTest::newRow("longer than the stack buffer, read in full")
        << QString(u"1"_s + QString(70, u'0') + u".5"_s) << 1e70;
    // About 9 × 10^400, beyond the largest double of roughly 1.8 × 10^308.
    QTest::newRow("too large -> infinity")
        << QString(u"9"_s + QString(400, u'0')) << std::numeric_limits<double>::infinity();
    // 10^-401 is below the smallest double. Both this row and the one above are out of range, so
    // the direction has to be told apart.
    QTest::newRow("too small a fraction -> 0, not infinity") << QString(u"0."_s + QString(400, u'0') + u"1"_s) << 0.0;
}

void TstNumbertexts::parseTableText()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double actual = ::parseTableText(text);
    // Exact comparison: the last bit matters when these values are summed.
    QVERIFY2(actual == expected && std::signbit(actual) == std::signbit(expected),
             QByteArray::number(actual, 'g', 17).constData());
}

void TstNumbertexts::getFilename_data()
{
    QTest::addColumn<QString>("path");
    // Passed explicitly, so the rules for both separators are checked on whatever platform the
    // test runs.
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    const QChar back(u'\\');
    const QChar slash(u'/');
    QTest::newRow("\\ full path, lower-cased") << u"C:\\Music\\Track01.WAV"_s << back << u"track01.wav"_s;
    QTest::newRow("\\ ends with separator -> empty") << u"C:\\Music\\"_s << back << u""_s;
    // Without a separator the name starts after the first colon.
    QTest::newRow("\\ drive and name -> after the colon") << u"D:song.wav"_s << back << u"song.wav"_s;
    QTest::newRow("\\ drive alone -> empty") << u"D:"_s << back << u""_s;
    // With neither separator nor colon the result is empty, not the text itself.
    QTest::newRow("\\ bare name -> empty") << u"song"_s << back << u""_s;
    QTest::newRow("\\ blanks around are trimmed") << u"  C:\\Music\\Track01.WAV  "_s << back << u"track01.wav"_s;
    QTest::newRow("\\ tab is not trimmed") << u"C:\\Music\\Track01.WAV\t"_s << back << u"track01.wav\t"_s;
    // Trimming comes first and leaves a path that ends in its separator, so there is no name after
    // it.
    QTest::newRow("\\ blank after the separator stays empty") << u"C:\\Music\\ "_s << back << u""_s;
    QTest::newRow("\\ empty path") << u""_s << back << u""_s;
    // Later colons belong to the name, so the search must run from the front.
    QTest::newRow("\\ first colon counts") << u"C:a:b.wav"_s << back << u"a:b.wav"_s;

    QTest::newRow("/ full path, lower-cased") << u"/home/user/Music/Track01.WAV"_s << slash << u"track01.wav"_s;
    QTest::newRow("/ ends with separator -> empty") << u"/home/user/Music/"_s << slash << u""_s;
    QTest::newRow("/ drive and name -> after the colon") << u"D:song.wav"_s << slash << u"song.wav"_s;
    QTest::newRow("/ drive alone -> empty") << u"D:"_s << slash << u""_s;
    QTest::newRow("/ bare name -> empty") << u"song"_s << slash << u""_s;
    // Just the given separator divides the path; the backslash stays in the name.
    QTest::newRow("/ backslash is part of the name") << u"/music/Back\\Slash.WAV"_s << slash << u"back\\slash.wav"_s;
    QTest::newRow("/ letters beyond A to Z are lower-cased") << u"/music/ÄÖ曲.WAV"_s << slash << u"äö曲.wav"_s;
}

void TstNumbertexts::getFilename()
{
    QFETCH(QString, path);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(GetFilename(path, separator), expected);
}

// Leaves the separator to its default, which depends on the platform, so the expected names are
// chosen when the test is compiled.
void TstNumbertexts::getFilenameUsesThePlatformSeparator()
{
#ifdef Q_OS_WIN
    QCOMPARE(GetFilename(u"C:\\Music\\Track01.WAV"), u"track01.wav"_s);
#else
    QCOMPARE(GetFilename(u"/home/user/Music/Track01.WAV"), u"track01.wav"_s);
    // "\" is an ordinary character here, so only the drive rule applies.
    QCOMPARE(GetFilename(u"C:\\Music\\Track01.WAV"), u"\\music\\track01.wav"_s);
#endif
}

QTEST_GUILESS_MAIN(TstNumbertexts)
#include "tst_numbertexts.moc"
