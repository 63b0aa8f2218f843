// The target arithmetic: the default choice, the frame count after resampling, the channel limits.
#include "convert/dvdtarget.h"
#include "convert/sourceformat.h"

#include <QLocale>
#include <QtTest>

#include <limits>

namespace {

// Builds a stereo WAV description, so a row only names what it varies. With isFloat left out the
// samples are integer, which is why 32-bit integer and 32-bit float rows differ only in that flag.
SourceFormat source(int bits, qint32 rate, bool isFloat = false)
{
    SourceFormat format;
    format.container = SourceFormat::Container::Wav;
    format.bits = bits;
    format.rate = rate;
    format.isFloat = isFloat;
    format.channels = 2;
    return format;
}

} // namespace

// Qt Test runs each test slot once per row of the slot with the same name plus "_data", and runs
// initTestCase once before them. The free functions under test share their names with slots, so
// the calls need "::"; without it the name would find the slot, which takes no arguments.
class TstDvdTarget : public QObject
{
    Q_OBJECT

private slots:
    // Pins the default locale before any row runs, so text formed with it has a point as decimal
    // mark, as in "44.1kHz", on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // In these rows 24-bit integer and 32-bit float sources get a 24-bit target and the rest get
    // 16 bits. Only 24-bit integer sources above 48 kHz reach 96 kHz: 88.2 goes up to it and 192
    // comes down.
    void startTarget_data()
    {
        QTest::addColumn<SourceFormat>("first");
        QTest::addColumn<QString>("expected");

        QTest::newRow("16/48 is its own") << source(16, 48000) << QStringLiteral("16Bit/48kHz");
        QTest::newRow("24/48 is its own") << source(24, 48000) << QStringLiteral("24Bit/48kHz");
        QTest::newRow("24/96 is its own") << source(24, 96000) << QStringLiteral("24Bit/96kHz");
        QTest::newRow("CD rip 16/44.1 -> 16/48") << source(16, 44100) << QStringLiteral("16Bit/48kHz");
        QTest::newRow("16/96 -> 16/48") << source(16, 96000) << QStringLiteral("16Bit/48kHz");
        QTest::newRow("24/44.1 -> 24/48") << source(24, 44100) << QStringLiteral("24Bit/48kHz");
        QTest::newRow("24/88.2 -> 24/96") << source(24, 88200) << QStringLiteral("24Bit/96kHz");
        QTest::newRow("24/192 -> 24/96") << source(24, 192000) << QStringLiteral("24Bit/96kHz");
        QTest::newRow("32-bit float 48 -> 24/48") << source(32, 48000, true) << QStringLiteral("24Bit/48kHz");
        // Float input stays at 48 kHz even when its own rate is 96 kHz, unlike the 24/96 row.
        QTest::newRow("32-bit float 96 -> 24/48") << source(32, 96000, true) << QStringLiteral("24Bit/48kHz");
        QTest::newRow("8/22.05 -> 16/48") << source(8, 22050) << QStringLiteral("16Bit/48kHz");
        // Differs from the float row at 96 kHz only in isFloat, yet the expected depth falls to 16
        // bits: the flag decides, not the bit count.
        QTest::newRow("32-bit integer 96 -> 16/48") << source(32, 96000) << QStringLiteral("16Bit/48kHz");
    }

    void startTarget()
    {
        QFETCH(SourceFormat, first);
        QFETCH(QString, expected);
        QCOMPARE(targetText(::startTarget(first)), expected);
    }

    // The expected count is frames * outRate / inRate, rounded to the nearest whole frame with
    // halves going up. 16001 * 48000 / 32000 is 24001.5 and gives 24002, while 22051 * 48000 /
    // 44100 is about 24001.09 and gives 24001.
    void outputFrames_data()
    {
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<int>("inRate");
        QTest::addColumn<int>("outRate");
        // -1: the count cannot be formed.
        QTest::addColumn<qint64>("expected");

        QTest::newRow("same rate keeps the count") << qint64(12345) << 48000 << 48000 << qint64(12345);
        QTest::newRow("44.1k 1 s -> 48000") << qint64(44100) << 44100 << 48000 << qint64(48000);
        QTest::newRow("44.1k 22051 -> 24001.09 -> 24001") << qint64(22051) << 44100 << 48000 << qint64(24001);
        QTest::newRow("44.1k 22053 -> 24003.27 -> 24003") << qint64(22053) << 44100 << 48000 << qint64(24003);
        QTest::newRow("32k 16001 -> 24001.5, half up -> 24002") << qint64(16001) << 32000 << 48000 << qint64(24002);
        QTest::newRow("192k 3 -> 1.5, half up -> 2") << qint64(3) << 192000 << 96000 << qint64(2);
        QTest::newRow("192k 1 -> 0.5, half up -> 1") << qint64(1) << 192000 << 96000 << qint64(1);
        QTest::newRow("88.2k 7 -> 7.62 -> 8") << qint64(7) << 88200 << 96000 << qint64(8);
        // Zero frames is a valid count and must stay apart from -1, the mark for no result.
        QTest::newRow("no frames -> none") << qint64(0) << 44100 << 48000 << qint64(0);
        // 3 hours at 44.1k: products beyond 32 bits, still exact.
        QTest::newRow("476282003 frames at 44.1k -> 518402180.14 -> 518402180")
            << qint64(476282003) << 44100 << 48000 << qint64(518402180);
        // Headers a converter meets in damaged files: no intermediate may overflow or go negative.
        constexpr qint64 maxFrames = std::numeric_limits<qint64>::max();
        QTest::newRow("1 Hz 4 frames -> 192000") << qint64(4) << 1 << 48000 << qint64(192000);
        // 4 * 48000 / 1644211262 is about 0.0001, so even a file that has frames can round to
        // none.
        QTest::newRow("1,644,211,262 Hz 4 frames -> 0") << qint64(4) << 1644211262 << 48000 << qint64(0);
        QTest::newRow("2^31-1 Hz 2^31-1 frames -> 48000") << qint64(2147483647) << 2147483647 << 48000 << qint64(48000);
        // The product (2^32-1) * (2^31-1) is 2^63 - 2^32 - 2^31 + 1, just inside a signed 64-bit
        // value, and equal rates must give the count back unchanged.
        QTest::newRow("2^31-1 Hz to 2^31-1 Hz, 2^32-1 frames -> kept")
            << qint64(4294967295) << 2147483647 << 2147483647 << qint64(4294967295);
        // The result fits 64 bits but frames * outRate does not, so multiplying first in qint64
        // would overflow.
        QTest::newRow("2^63-1 frames 96k -> 48k: 2^62 - 0.5, half up -> 2^62")
            << maxFrames << 96000 << 48000 << qint64(4611686018427387904);
        // 48000 / 44100 is about 1.088, so here the result itself passes 2^63-1 and there is no
        // count to return.
        QTest::newRow("2^63-1 frames 44.1k -> 48k: beyond 64 bits -> none")
            << maxFrames << 44100 << 48000 << qint64(-1);
        QTest::newRow("2^63-1 frames 1 Hz -> 48k: beyond 64 bits -> none") << maxFrames << 1 << 48000 << qint64(-1);
        QTest::newRow("negative frames -> none") << qint64(-1) << 44100 << 48000 << qint64(-1);
        QTest::newRow("rate 0 -> none") << qint64(100) << 0 << 48000 << qint64(-1);
        QTest::newRow("negative rate -> none") << qint64(100) << -44100 << 48000 << qint64(-1);
    }

    void outputFrames()
    {
        QFETCH(qint64, frames);
        QFETCH(int, inRate);
        QFETCH(int, outRate);
        QFETCH(qint64, expected);
        // An empty result is turned into -1 so that one qint64 column can hold both outcomes.
        QCOMPARE(::outputFrames(frames, inRate, outRate).value_or(-1), expected);
    }

    // The limit follows from channels * bits * rate against 6,144 kbps. 8 * 16 * 48000 is exactly
    // 6,144,000 and is allowed; at 24/48 five channels need 5,760,000 and six would need
    // 6,912,000; at 24/96 two need 4,608,000 and three would need 6,912,000. The target travels as
    // an int and is cast back in the test.
    void maxChannels_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("expected");
        QTest::newRow("16/48: 8 ch (6,144 kbps exactly)") << int(DvdTarget::Pcm16_48) << 8;
        QTest::newRow("24/48: 5 ch") << int(DvdTarget::Pcm24_48) << 5;
        QTest::newRow("24/96: 2 ch") << int(DvdTarget::Pcm24_96) << 2;
    }

    void maxChannels()
    {
        QFETCH(int, target);
        QFETCH(int, expected);
        QCOMPARE(targetMaxChannels(static_cast<DvdTarget>(target)), expected);
    }

    void formatText_data()
    {
        QTest::addColumn<SourceFormat>("format");
        QTest::addColumn<QString>("expected");
        // source() sets the plain WAV container, so the rows for other containers change it
        // afterwards. Plain integer WAV gets no suffix; extensible, float and FLAC each add one
        // after the channel count.
        SourceFormat extensible = source(24, 48000);
        extensible.container = SourceFormat::Container::WavExtensible;
        SourceFormat flac = source(16, 44100);
        flac.container = SourceFormat::Container::Flac;
        QTest::newRow("CD rip") << source(16, 44100) << QStringLiteral("16Bit/44.1kHz 2ch");
        QTest::newRow("22.05 kHz keeps both decimals") << source(8, 22050) << QStringLiteral("8Bit/22.05kHz 2ch");
        QTest::newRow("extensible") << extensible << QStringLiteral(u"24Bit/48kHz 2ch 拡張形式");
        QTest::newRow("float") << source(32, 96000, true) << QStringLiteral(u"32Bit/96kHz 2ch 浮動小数点");
        QTest::newRow("FLAC") << flac << QStringLiteral(u"16Bit/44.1kHz 2ch FLAC");
    }

    void formatText()
    {
        QFETCH(SourceFormat, format);
        QFETCH(QString, expected);
        QCOMPARE(::formatText(format), expected);
    }
};

// The GUI-less main creates only a QCoreApplication, so the test needs no display. The moc output
// is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TstDvdTarget)
#include "tst_dvdtarget.moc"
