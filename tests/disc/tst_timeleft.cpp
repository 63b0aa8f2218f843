// The time left of a run: no estimate before there is enough to go on, then the rest of the work at the
// pace so far, rounded up; and the clock form the dialog shows.
#include "disc/timeleft.h"

#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

// Qt Test calls each _data slot to fill a table, then runs the slot of the same base name once per
// row, so a new case needs only a new row. One table feeds secondsLeft and the other clockText;
// the rows share nothing but the default locale, set before the first of them.
class TstTimeLeft : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void estimates_data();
    void estimates();
    void clock_data();
    void clock();
};

void TstTimeLeft::estimates_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<qint64>("left"); // -1: no estimate

    QTest::newRow("nothing done yet") << qint64(5000) << 0.0 << qint64(-1);
    // The 2% and 2 s rows below do get an estimate, so this row and the next hold the limits
    // between 1% and 2% done and between 1 s and 2 s elapsed.
    QTest::newRow("1% after 10 s: too little done") << qint64(10000) << 0.01 << qint64(-1);
    QTest::newRow("half after 1 s: too soon") << qint64(1000) << 0.5 << qint64(-1);
    QTest::newRow("half after 10 s: 10 s more") << qint64(10000) << 0.5 << qint64(10);
    QTest::newRow("a quarter after 3 s: 9 s more") << qint64(3000) << 0.25 << qint64(9);
    QTest::newRow("a third after 2 s: 4 s more") << qint64(2000) << 1.0 / 3 << qint64(4);
    QTest::newRow("90% after 9.1 s: 1.0111 s rounds up to 2") << qint64(9100) << 0.9 << qint64(2);
    QTest::newRow("all done: none left") << qint64(20000) << 1.0 << qint64(0);
    QTest::newRow("past the end: nonsense") << qint64(20000) << 1.5 << qint64(-1);
    // NaN compares false with every number, so a plain range check can let it through.
    QTest::newRow("not a number") << qint64(20000) << std::numeric_limits<double>::quiet_NaN() << qint64(-1);
    QTest::newRow("negative elapsed") << qint64(-5000) << 0.5 << qint64(-1);
    // 2147483647 × 0.98 / 0.02 is 105226698703 ms, past 32 bits, and rounds up to 105226699 s.
    QTest::newRow("2^31-1 ms at 2%: 49 times as long again") << qint64(2147483647) << 0.02 << qint64(105226699);
}

void TstTimeLeft::estimates()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(double, fraction);
    QFETCH(qint64, left);
    const std::optional<qint64> got = secondsLeft(elapsedMs, fraction);
    // No estimate becomes -1, which no real time left can equal.
    QCOMPARE(got.value_or(-1), left);
}

void TstTimeLeft::clock_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << qint64(0) << u"0:00"_s;
    QTest::newRow("7 s") << qint64(7) << u"0:07"_s;
    QTest::newRow("59 s") << qint64(59) << u"0:59"_s;
    QTest::newRow("754 s") << qint64(754) << u"12:34"_s;
    QTest::newRow("an hour less a second") << qint64(3599) << u"59:59"_s;
    QTest::newRow("an hour") << qint64(3600) << u"1:00:00"_s;
    QTest::newRow("3723 s") << qint64(3723) << u"1:02:03"_s;
    QTest::newRow("negative shows zero") << qint64(-3) << u"0:00"_s;
    // 1193046 × 3600 + 28 × 60 + 15: the hours run on without turning into days.
    QTest::newRow("2^32-1 s") << qint64(4294967295) << u"1193046:28:15"_s;
}

void TstTimeLeft::clock()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(clockText(seconds), text);
}

QTEST_GUILESS_MAIN(TstTimeLeft)
#include "tst_timeleft.moc"
