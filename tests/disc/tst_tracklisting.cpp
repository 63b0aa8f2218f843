// A track's line on the generated picture: the title without a number the line already shows, and
// the playing time to the nearest second from the header.
#include "disc/tracklisting.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Checks listedTrack from a table: a row gives a file name, a data size and the track's number,
// and listed() builds a header from the size before it compares title and duration. The header's
// other fields are fixed at 192000 bytes a second, which is why the sizes are written as 48000 * 4
// times the seconds wanted.
class TstTrackListing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void listed_data();
    void listed();
};

void TstTrackListing::listed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<qint32>("dataSize"); // of a 16-bit 48 kHz stereo header; -1: no header
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("duration");

    QTest::newRow("a converted copy: its number goes")
        << u"01 夜明け前.wav"_s << 1 << qint32(48000 * 4 * 205) << u"夜明け前"_s << u"3:25"_s;
    QTest::newRow("another place's number stays") << u"03 c.wav"_s << 1 << qint32(0) << u"03 c"_s << u"0:00"_s;
    QTest::newRow("a title that starts with a number")
        << u"99 Luftballons.wav"_s << 3 << qint32(-1) << u"99 Luftballons"_s << QString();
    QTest::newRow("number, dot, title") << u"7.Seven.WAV"_s << 7 << qint32(-1) << u"Seven"_s << QString();
    QTest::newRow("a number alone is the title") << u"05.wav"_s << 5 << qint32(-1) << u"05"_s << QString();
    QTest::newRow("a number and blanks alone") << u"05 .wav"_s << 5 << qint32(-1) << u"05 "_s << QString();
    QTest::newRow("half a second rounds up")
        << u"a.wav"_s << 1 << qint32(48000 * 4 * 59 + 96000) << u"a"_s << u"1:00"_s;
    QTest::newRow("just under half a second rounds down")
        << u"a.wav"_s << 1 << qint32(48000 * 4 * 59 + 95996) << u"a"_s << u"0:59"_s;
    // A file's name may hold anything but "/": what would break the line is a blank, on one line.
    QTest::newRow("line and paragraph separators are blanks")
        << u"02 前半\u2028後半\u2029終.wav"_s << 2 << qint32(-1) << u"前半 後半 終"_s << QString();
    QTest::newRow("control characters are blanks")
        << u"a\nb\tc\rd\u0085e.wav"_s << 1 << qint32(-1) << u"a b c d e"_s << QString();
    QTest::newRow("2^31-1 bytes") << u"a.wav"_s << 1 << qint32(2147483647) << u"a"_s << u"3:06:25"_s;
}

void TstTrackListing::listed()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(qint32, dataSize);
    QFETCH(QString, title);
    QFETCH(QString, duration);

    std::optional<WavHeader> header;
    if (dataSize >= 0) {
        header.emplace();
        header->formatTag = 1;
        header->channels = 2;
        header->sampleRate = 48000;
        header->blockAlign = 4;
        header->bitsPerSample = 16;
        header->dataSize = dataSize;
    }
    const ListedTrack track = listedTrack(name, header, number);
    QCOMPARE(track.title, title);
    QCOMPARE(track.duration, duration);
}

QTEST_GUILESS_MAIN(TstTrackListing)
#include "tst_tracklisting.moc"
