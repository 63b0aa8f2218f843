// What the disc dialog shows before a disc is made: the size from the listed headers, the disc it fits,
// rows that give no length, and the folder a disc goes into by default.
#include "noisetracks.h"

#include "disc/discestimate.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A row as the table lists it: only the header counts.
DiscTrack listed(int bits, qint32 rate, int channels, qint64 frames)
{
    WavHeader header;
    header.formatTag = 1;
    header.bitsPerSample = qint16(bits);
    header.sampleRate = rate;
    header.channels = quint16(channels);
    header.blockAlign = quint16(bits / 8 * channels);
    header.dataSize = qint32(frames * header.blockAlign);
    return {u"/music/曲 集/t.wav"_s, u"t.wav"_s, QString(), header};
}

} // namespace

class TstDiscEstimate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void estimate_data();
    void estimate();
    void nothingToEstimate();
    void folders();
};

void TstDiscEstimate::estimate_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QList<qint64>>("frames");
    QTest::addColumn<qint64>("bytes"); // -1: only the disc it fits is checked
    QTest::addColumn<int>("fits");

    const int single = int(DiscEstimate::Fits::SingleLayer);
    const int dual = int(DiscEstimate::Fits::DualLayer);
    const int neither = int(DiscEstimate::Fits::Neither);
    // Counted by hand. 192,000 bytes of audio in packets of 2,008 (2,048 less the pack header 14, the packet
    // header 9, its time stamp 5 and the LPCM header 7, in whole pairs of 8 bytes): 96 packs. 30 NTSC frames in
    // two GOPs of 15, each a navigation pack and 12 x 2,015 bytes of video at 2,015 a pack (the last 4 more, the
    // sequence end, in a 13th pack): 13 + 14 packs. The IFOs: 48 sectors of tables and a sector of address map
    // each, the title set's two (its map and its menu's): (50 + 49) x 2 sectors. The image adds 2 MiB.
    QTest::newRow("one second of 16/48 stereo")
        << 16 << 48000 << 2 << QList<qint64>{48000} << qint64((96 + 27 + 198) * 2048 + 2097152) << single;
    // Padded to the next 1/600 s unit: 80 frames, 320 bytes in one pack; one frame of video in one GOP.
    QTest::newRow("one frame: one LPCM unit")
        << 16 << 48000 << 2 << QList<qint64>{1} << qint64((1 + 14 + 198) * 2048 + 2097152) << single;
    // The largest data chunk of 24/96 in six channels: 2 GB and 20.7 minutes (113 MB of picture) each.
    const qint64 largest = ((qint64(1) << 31) - 1) / 18;
    QTest::newRow("two of the largest tracks: 4.4 GB")
        << 24 << 96000 << 6 << QList<qint64>(2, largest) << qint64(-1) << single;
    QTest::newRow("three of them: 6.7 GB") << 24 << 96000 << 6 << QList<qint64>(3, largest) << qint64(-1) << dual;
    QTest::newRow("five of them: 11.1 GB") << 24 << 96000 << 6 << QList<qint64>(5, largest) << qint64(-1) << neither;
}

void TstDiscEstimate::estimate()
{
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(QList<qint64>, frames);
    QFETCH(qint64, bytes);
    QFETCH(int, fits);

    QList<DiscTrack> sources;
    qint64 audio = 0;
    for (const qint64 f : frames) {
        sources.append(listed(bits, rate, channels, f));
        audio += f * bits / 8 * channels;
    }
    const std::optional<DiscEstimate> estimate = estimateDisc(sources, VideoSystem::Ntsc);
    QVERIFY(estimate);
    if (bytes >= 0)
        QCOMPARE(estimate->bytes, bytes);
    QVERIFY(estimate->bytes > audio);
    QCOMPARE(int(estimate->fits), fits);
}

// No row, rows without a header, and formats no LPCM unit divides give no estimate; a row without a
// header among others is left out.
void TstDiscEstimate::nothingToEstimate()
{
    QVERIFY(!estimateDisc({}, VideoSystem::Pal));
    DiscTrack unread = listed(16, 48000, 2, 48000);
    unread.header.reset();
    QVERIFY(!estimateDisc({unread}, VideoSystem::Pal));
    QVERIFY(!estimateDisc({listed(16, 599, 2, 48000)}, VideoSystem::Ntsc));
    DiscTrack noFrames = listed(16, 48000, 2, 48000);
    noFrames.header->blockAlign = 0;
    QVERIFY(!estimateDisc({noFrames}, VideoSystem::Ntsc));

    const std::optional<DiscEstimate> withUnread =
        estimateDisc({unread, listed(16, 48000, 2, 48000), noFrames}, VideoSystem::Ntsc);
    QVERIFY(withUnread);
    QCOMPARE(withUnread->bytes, qint64((96 + 27 + 198) * 2048 + 2097152));
}

void TstDiscEstimate::folders()
{
    QCOMPARE(defaultDiscFolder({}), QString());
    QCOMPARE(defaultDiscFolder({listed(16, 48000, 2, 1), listed(24, 96000, 2, 1)}), u"/music/曲 集/DVD-Video"_s);
    QCOMPARE(discFolderIn(u"/out"_s), u"/out/DVD-Video"_s);
}

QTEST_GUILESS_MAIN(TstDiscEstimate)
#include "tst_discestimate.moc"
