// Tests for rounding, the time fields in their decimal and binary variants, the number texts and file names.
#include "intake/numbertexts.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

SecondsValue parsed(const QString& text)
{
    const std::optional<SecondsValue> v = SecondsValue::fromText(text);
    if (!v)
        qFatal("test operand does not parse: %s", qPrintable(text));
    return *v;
}

} // namespace

class TstNumbertexts : public QObject
{
    Q_OBJECT

private slots:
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
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("27.561 to 2 places, mode 9 -> 27.57") << "27.561" << 2 << 9 << "27.57";
    QTest::newRow("27.5601 to 2 places, mode 9 -> 27.56 (only the first dropped digit counts)")
        << "27.5601" << 2 << 9 << "27.56";
    QTest::newRow("27.56 to 2 places, mode 9 -> 27.56") << "27.56" << 2 << 9 << "27.56";
    QTest::newRow("27.569 to 2 places, mode 9 -> 27.57") << "27.569" << 2 << 9 << "27.57";
    QTest::newRow("27.999 to 0 places, mode 0 -> 27 (floor)") << "27.999" << 0 << 0 << "27";
    QTest::newRow("3725.5 to 0 places, mode 0 -> 3725") << "3725.5" << 0 << 0 << "3725";
    QTest::newRow("27.565 to 2 places, mode 5 -> 27.57 (half up)") << "27.565" << 2 << 5 << "27.57";
    QTest::newRow("27.564 to 2 places, mode 5 -> 27.56") << "27.564" << 2 << 5 << "27.56";
    QTest::newRow("exact binary digits of 27.561 (cut to 28) -> 27.56")
        << "27.56099999999999994315658114" << 2 << 9 << "27.56";
    QTest::newRow("text with blanks around it") << " 12.291 " << 2 << 9 << "12.3";
}

void TstNumbertexts::marume()
{
    QFETCH(QString, num);
    QFETCH(int, keta);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QCOMPARE(decimalText(Marume(num, keta, mode)), expected);
    QCOMPARE(decimalText(Marume(parsed(num.trimmed()), keta, mode)), expected);
}

void TstNumbertexts::marumeOfNoValue()
{
    // No value counts as 0, whose text is "0".
    QCOMPARE(decimalText(Marume(SecondsValue(), 2, 9)), QStringLiteral("0"));
    QCOMPARE(decimalText(Marume(QStringView(), 2, 9)), QStringLiteral("0"));
    QCOMPARE(decimalText(Marume(QStringLiteral("abc"), 2, 9)), QStringLiteral("0"));
}

void TstNumbertexts::marumeOfDouble_data()
{
    QTest::addColumn<double>("num");
    QTest::addColumn<int>("keta");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected"); // empty: invalid
    // Each double is first rounded to 15 significant digits; its exact binary value would give the
    // other answer.
    QTest::newRow("double nearest 27.561 (just below it) -> 27.57") << 27.561 << 2 << 9 << "27.57";
    QTest::newRow("double nearest 0.1 + 0.2 to 1 place, mode 9 -> 0.3") << 0.1 + 0.2 << 1 << 9 << "0.3";
    QTest::newRow("binary sum just below a minute, floor -> 60") << 15.07 + 4.04 + 29.52 + 11.37 << 0 << 0 << "60";
    QTest::newRow("not a number -> invalid") << std::numeric_limits<double>::quiet_NaN() << 2 << 9 << "";
}

void TstNumbertexts::marumeOfDouble()
{
    QFETCH(double, num);
    QFETCH(int, keta);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    const SecondsValue result = Marume(num, keta, mode);
    QCOMPARE(result.isValid(), !expected.isEmpty());
    QCOMPARE(decimalText(result), expected);
}

void TstNumbertexts::trackTimeFields_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3725.5 s -> 01:02:05:50") << "3725.5"
                                             << "01:02:05:50";
    QTest::newRow("59.999 s -> 00:00:59:99") << "59.999"
                                             << "00:00:59:99";
    QTest::newRow("0 s -> 00:00:00:00") << "0"
                                        << "00:00:00:00";
    QTest::newRow("27.5625 s -> 00:00:27:56 (hundredths cut)") << "27.5625"
                                                               << "00:00:27:56";
    QTest::newRow("12.29 s -> 29 hundredths in decimal") << "12.29"
                                                         << "00:00:12:29";
    QTest::newRow("57.58 s -> 58 hundredths in decimal") << "57.58"
                                                         << "00:00:57:58";
    QTest::newRow("3599.99 s -> 00:59:59:99") << "3599.99"
                                              << "00:59:59:99";
    QTest::newRow("123 h 45 m -> three-digit hours") << "445500.5"
                                                     << "123:45:00:50";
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
    QTest::newRow("15.07 + 4.04 + 29.52 + 11.37 in binary -> 00:00:59:99, never :60")
        << 15.07 + 4.04 + 29.52 + 11.37 << "00:00:59:99";
    QTest::newRow("70.08 -> 00:01:10:07 (binary fraction below .08)") << 70.08 << "00:01:10:07";
    QTest::newRow("30.75 -> 00:00:30:75") << 30.75 << "00:00:30:75";
    QTest::newRow("12.29 -> 28 hundredths in binary") << 12.29 << "00:00:12:28";
    QTest::newRow("3725.5 -> 01:02:05:50") << 3725.5 << "01:02:05:50";
    QTest::newRow("0 -> 00:00:00:00") << 0.0 << "00:00:00:00";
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
    QTest::newRow("57.58 -> 00:00:57:57 (binary hundredths)") << "57.58"
                                                              << "00:00:57:57";
    QTest::newRow("12.29 -> 00:00:12:28 (binary hundredths)") << "12.29"
                                                              << "00:00:12:28";
    QTest::newRow("27.57 -> 00:00:27:57") << "27.57"
                                          << "00:00:27:57";
    QTest::newRow("3725.5 -> 01:02:05:50") << "3725.5"
                                           << "01:02:05:50";
    QTest::newRow("0 -> 00:00:00:00") << "0"
                                      << "00:00:00:00";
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
    const QString huge = QStringLiteral("9999999999999999999999999999");
    QCOMPARE(::trackTimeFields(parsed(huge)), zero);
    QCOMPARE(::trackTimeFields(SecondsValue::invalid()), zero);
    QCOMPARE(::totalTimeFields(1e22), zero);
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
    QTest::newRow("each field padded to two digits")
        << qint64(1) << qint64(2) << qint64(5) << qint64(50) << "01:02:05:50";
    QTest::newRow("all zero") << qint64(0) << qint64(0) << qint64(0) << qint64(0) << "00:00:00:00";
    QTest::newRow("hours written in full past two digits")
        << qint64(123) << qint64(59) << qint64(59) << qint64(99) << "123:59:59:99";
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
    QTest::newRow("3") << qint64(3) << "3"
                       << " 3";
    QTest::newRow("0") << qint64(0) << "0"
                       << " 0";
    QTest::newRow("-2") << qint64(-2) << "-2"
                        << "-2";
    QTest::newRow("48000, no grouping") << qint64(48000) << "48000"
                                        << " 48000";
    QTest::newRow("5292044") << qint64(5292044) << "5292044"
                             << " 5292044";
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
    QTest::newRow("1234567 -> 1,234,567") << 1234567.0 << "1,234,567";
    QTest::newRow("0 -> empty") << 0.0 << "";
    QTest::newRow("three digits, no comma") << 999.0 << "999";
    QTest::newRow("1000 -> 1,000") << 1000.0 << "1,000";
    QTest::newRow("twelve digits") << 123456789012.0 << "123,456,789,012";
    QTest::newRow("beyond the pattern's four groups") << 1234567890123456.0 << "1,234,567,890,123,456";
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
    QTest::newRow("1411200 -> .2") << qint64(1411200) << ".2";
    QTest::newRow("22050 -> .05, the inner zero kept") << qint64(22050) << ".05";
    QTest::newRow("64008 -> .008") << qint64(64008) << ".008";
    QTest::newRow("999 -> .999") << qint64(999) << ".999";
    QTest::newRow("48000 -> none") << qint64(48000) << "";
    QTest::newRow("0 -> none") << qint64(0) << "";
    QTest::newRow("-1411200 -> .2, the sign is the caller's") << qint64(-1411200) << ".2";
    QTest::newRow("largest 64-bit value -> .807") << std::numeric_limits<qint64>::max() << ".807";
    QTest::newRow("smallest 64-bit value -> .808") << std::numeric_limits<qint64>::min() << ".808";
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
    QTest::newRow("decimal text") << "27.57" << 27.57;
    QTest::newRow("0.3 is the double nearest 0.3") << "0.3" << 0.3;
    QTest::newRow("many digits round once, to nearest") << "27.56099999999999994315658114" << 27.561;
    QTest::newRow("count text with its leading blank") << " 3" << 3.0;
    QTest::newRow("blanks and a minus") << "   -0.5" << -0.5;
    QTest::newRow("plus sign") << "+2.5" << 2.5;
    QTest::newRow("no digit before the point") << ".5" << 0.5;
    QTest::newRow("stops at a letter") << "12abc" << 12.0;
    QTest::newRow("stops at a second point") << "1.2.3" << 1.2;
    QTest::newRow("stops at an exponent") << "1e5" << 1.0;
    QTest::newRow("stops at a group comma") << "1,234,567" << 1.0;
    QTest::newRow("blank inside the number ends it") << "1 2" << 1.0;
    QTest::newRow("tab is not a blank") << "\t5" << 0.0;
    QTest::newRow("empty -> 0") << "" << 0.0;
    QTest::newRow("no number -> 0") << "abc" << 0.0;
    QTest::newRow("point alone -> 0") << "." << 0.0;
    QTest::newRow("sign alone -> 0") << "-" << 0.0;
    QTest::newRow("minus zero -> plain 0") << "-0" << 0.0;
    QTest::newRow("full-width digits are not digits") << QStringLiteral(u"１２") << 0.0;
    QTest::newRow("longer than the stack buffer, read in full")
        << QString(QStringLiteral("1") + QString(70, u'0') + QStringLiteral(".5")) << 1e70;
    QTest::newRow("too large -> infinity")
        << QString(QStringLiteral("9") + QString(400, u'0')) << std::numeric_limits<double>::infinity();
    QTest::newRow("too small a fraction -> 0, not infinity")
        << QString(QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1")) << 0.0;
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
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    const QChar back(u'\\');
    const QChar slash(u'/');
    QTest::newRow("\\ full path, lower-cased") << "C:\\Music\\Track01.WAV" << back << "track01.wav";
    QTest::newRow("\\ ends with separator -> empty") << "C:\\Music\\" << back << "";
    QTest::newRow("\\ drive and name -> after the colon") << "D:song.wav" << back << "song.wav";
    QTest::newRow("\\ drive alone -> empty") << "D:" << back << "";
    QTest::newRow("\\ bare name -> empty") << "song" << back << "";
    QTest::newRow("\\ blanks around are trimmed") << "  C:\\Music\\Track01.WAV  " << back << "track01.wav";
    QTest::newRow("\\ tab is not trimmed") << "C:\\Music\\Track01.WAV\t" << back << "track01.wav\t";
    QTest::newRow("\\ blank after the separator stays empty") << "C:\\Music\\ " << back << "";
    QTest::newRow("\\ empty path") << "" << back << "";
    QTest::newRow("\\ first colon counts") << "C:a:b.wav" << back << "a:b.wav";

    QTest::newRow("/ full path, lower-cased") << "/home/user/Music/Track01.WAV" << slash << "track01.wav";
    QTest::newRow("/ ends with separator -> empty") << "/home/user/Music/" << slash << "";
    QTest::newRow("/ drive and name -> after the colon") << "D:song.wav" << slash << "song.wav";
    QTest::newRow("/ drive alone -> empty") << "D:" << slash << "";
    QTest::newRow("/ bare name -> empty") << "song" << slash << "";
    QTest::newRow("/ backslash is part of the name") << "/music/Back\\Slash.WAV" << slash << "back\\slash.wav";
    QTest::newRow("/ letters beyond A to Z are lower-cased")
        << QStringLiteral(u"/music/ÄÖ曲.WAV") << slash << QStringLiteral(u"äö曲.wav");
}

void TstNumbertexts::getFilename()
{
    QFETCH(QString, path);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(GetFilename(path, separator), expected);
}

void TstNumbertexts::getFilenameUsesThePlatformSeparator()
{
#ifdef Q_OS_WIN
    QCOMPARE(GetFilename(u"C:\\Music\\Track01.WAV"), QStringLiteral("track01.wav"));
#else
    QCOMPARE(GetFilename(u"/home/user/Music/Track01.WAV"), QStringLiteral("track01.wav"));
    // "\" is an ordinary character here, so only the drive rule applies.
    QCOMPARE(GetFilename(u"C:\\Music\\Track01.WAV"), QStringLiteral("\\music\\track01.wav"));
#endif
}

QTEST_GUILESS_MAIN(TstNumbertexts)
#include "tst_numbertexts.moc"
