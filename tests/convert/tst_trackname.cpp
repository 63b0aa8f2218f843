// File names from titles: what a file name cannot hold, names that are no names, the byte limit.
#include "convert/trackname.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Both tests compare the name and then measure it in UTF-8 bytes, because the limit counts bytes
// while a QString counts UTF-16 units.
class TstTrackName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void safeFileName_data();
    void safeFileName();
    void trackBaseName_data();
    void trackBaseName();
};

void TstTrackName::safeFileName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A string of one NUL character, not an empty string; it is joined to other text below.
    const QString nul(QChar(0));
    // The leading ideographic space stays, so the ends cannot be cleaned with QString::trimmed(),
    // which would remove it.
    QTest::newRow("Japanese, ideographic spaces kept") << u"　夜の曲　No.1"_s << u"　夜の曲　No.1"_s;
    QTest::newRow("slash and backslash become full-width") << u"AC/DC \\ live"_s << u"AC／DC ＼ live"_s;
    QTest::newRow("what Windows forbids") << u"a<b>c:d\"e|f?g*h"_s << u"a＜b＞c：d＂e｜f？g＊h"_s;
    // The dots at the start go with the trimming of the ends; those between the slashes stay,
    // harmless once no separator is left.
    QTest::newRow("a path upwards stays one name") << u"../../etc/passwd"_s << u"／..／etc／passwd"_s;
    // Six characters become one blank each. The literal is split after \x7F because the "e" that
    // follows would otherwise be read as another hex digit.
    QTest::newRow("NUL, tab, newline, DEL, C1 and line separator become blanks") << u"a"_s + nul +
                                                                                        u"b\tc\nd\x7F"
                                                                                        u"e\u0085f\u2028g"_s
                                                                                 << u"a b c d e f g"_s;
    QTest::newRow("blanks and dots at the ends dropped") << u" .hidden. "_s << u"hidden"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow(".") << u"."_s << QString();
    QTest::newRow("..") << u".."_s << QString();
    QTest::newRow("dots and blanks only") << u" . .. "_s << QString();
    // The three characters turn into blanks first and are then trimmed away, which leaves an empty
    // name.
    QTest::newRow("control characters only") << nul + u"\n\t"_s << QString();
    QTest::newRow("CON") << u"CON"_s << u"CON_"_s;
    // The underscore goes before the first dot, since the device name is the part in front of the
    // extension.
    QTest::newRow("nul.txt") << u"nul.txt"_s << u"nul_.txt"_s;
    QTest::newRow("COM1") << u"com1"_s << u"com1_"_s;
    // A device name has to match as a whole: CONSOLE only begins with CON.
    QTest::newRow("CONSOLE and LPT0 are no devices") << u"CONSOLE LPT0"_s << u"CONSOLE LPT0"_s;
    QTest::newRow("300 ASCII letters: 244 bytes") << QString(300, u'a') << QString(244, u'a');
    // 81 * 3 is 243 bytes; one more kana would make 246 and pass 244.
    QTest::newRow("300 kana of 3 bytes: 81 of them, 243 bytes") << QString(300, u'あ') << QString(81, u'あ');
    // The byte left over after 81 pairs could hold a bare "e", but the cut falls only between
    // whole visible characters.
    QTest::newRow("e and a combining accent (3 bytes) are not parted")
        << u"e\u0301"_s.repeated(100) << u"e\u0301"_s.repeated(81);
    QTest::newRow("4-byte emoji: 61 of them") << u"😀"_s.repeated(100) << u"😀"_s.repeated(61);
    // Each family is 4 + 3 + 4 + 3 + 4 bytes. 13 of them take 234, and the 10 bytes left are not
    // filled with part of another.
    QTest::newRow("joined emoji of 18 bytes: 13 of them")
        << u"👨\u200D👩\u200D👧"_s.repeated(20) << u"👨\u200D👩\u200D👧"_s.repeated(13);
    // The cut at 244 bytes falls right after the blank, so the ends must be trimmed again once the
    // text is cut.
    QTest::newRow("a cut ending in a blank drops it") << QString(243, u'a') + u" b"_s << QString(243, u'a');
}

void TstTrackName::safeFileName()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString name = ::safeFileName(text);
    QCOMPARE(name, expected);
    QVERIFY(name.toUtf8().size() <= MaxBaseNameBytes);
}

void TstTrackName::trackBaseName_data()
{
    QTest::addColumn<int>("track");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");

    QTest::newRow("number and title") << 3 << u"タイトル"_s << u"03 タイトル"_s;
    QTest::newRow("two digits") << 12 << u"x"_s << u"12 x"_s;
    QTest::newRow("three digits") << 123 << u"x"_s << u"123 x"_s;
    QTest::newRow("no number: the title alone") << 0 << u"タイトル"_s << u"タイトル"_s;
    // The fallback is used as it is, without the track number in front.
    QTest::newRow("no title: the fallback") << 3 << QString() << u"source"_s;
    QTest::newRow("a title of dots: the fallback") << 3 << u".."_s << u"source"_s;
    QTest::newRow("a title of a slash") << 3 << u"/"_s << u"03 ／"_s;
    // "03 " takes 3 bytes and 80 kana take 240, together 243. The title is shortened, never the
    // number.
    QTest::newRow("a long title leaves room for the number")
        << 3 << QString(300, u'あ') << u"03 "_s + QString(80, u'あ');
}

void TstTrackName::trackBaseName()
{
    QFETCH(int, track);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    const QString name = ::trackBaseName(track, title, u"source"_s);
    QCOMPARE(name, expected);
    QVERIFY(name.toUtf8().size() <= MaxBaseNameBytes);
}

QTEST_GUILESS_MAIN(TstTrackName)
#include "tst_trackname.moc"
