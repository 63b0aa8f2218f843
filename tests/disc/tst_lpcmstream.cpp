// The LPCM stream: the DVD byte order of 16- and 24-bit samples, frame pairs across tracks, the padding,
// and a track that changed since it was planned.
#include "noisetracks.h"
#include "wavbuilder.h"

#include "disc/lpcmstream.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstLpcmStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void dvdOrder_data();
    void dvdOrder();
    void streamCrossesTracks();
};

void TstLpcmStream::dvdOrder_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QByteArray>("dvd");

    QTest::newRow("16 bit: every sample byte-swapped")
        << 16 << 2 << QByteArray::fromHex("0102 0304 0506 0708") << QByteArray::fromHex("0201 0403 0605 0807");
    // Frame pair L0 R0 L1 R1, samples as little-endian lo-mid-hi: the high 16 bits of all four, then the lows.
    QTest::newRow("24 bit stereo: a pair of frames") << 24 << 2 << QByteArray::fromHex("a1b1c1 a2b2c2 a3b3c3 a4b4c4")
                                                     << QByteArray::fromHex("c1b1 c2b2 c3b3 c4b4 a1a2a3a4");
    QTest::newRow("24 bit mono: two frames")
        << 24 << 1 << QByteArray::fromHex("a1b1c1 a2b2c2") << QByteArray::fromHex("c1b1 c2b2 a1a2");
}

void TstLpcmStream::dvdOrder()
{
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(QByteArray, wav);
    QFETCH(QByteArray, dvd);

    QByteArray out(wav.size(), '\0');
    toDvdOrder(wav.constData(), out.data(), wav.size(), bits, channels);
    QCOMPARE(out.toHex(), dvd.toHex());
}

// A frame pair may start in one track and end in the next; the padding is zeros in the same layout.
void TstLpcmStream::streamCrossesTracks()
{
    QTemporaryDir dir;
    const NoiseTracks tracks = writeNoiseTracks(dir.path(), 24, 48000, 2, {3, 2}, 7);
    const PlanOutcome planned = planDisc(tracks.sources, VideoSystem::Ntsc);
    QVERIFY2(!planned.plan, "five frames are shorter than one video frame");
    DiscPlan plan = makePlan({24, 48000, 2}, plannedTracks({3, 2}), VideoSystem::Ntsc);
    plan.tracks[0].path = tracks.sources.at(0).path;
    plan.tracks[1].path = tracks.sources.at(1).path;
    plan.tracks[0].dataOffset = plan.tracks[1].dataOffset = 44;
    LpcmStream stream(plan);
    QByteArray all;
    for (QByteArray block = stream.next(); !block.isEmpty(); block = stream.next())
        all += block;
    QVERIFY(!stream.failed());
    QByteArray wav = tracks.samples + QByteArray((80 - 5) * 6, '\0');
    QByteArray expected(wav.size(), '\0');
    toDvdOrder(wav.constData(), expected.data(), wav.size(), 24, 2);
    QCOMPARE(all.size(), 80 * 6);
    QCOMPARE(all.toHex(), expected.toHex());
    // The second pair holds the last frame of track 1 and the first of track 2.
    QCOMPARE(all.mid(12, 2).toHex(),
             tracks.samples.mid(2 * 6 + 2, 1).toHex() + tracks.samples.mid(2 * 6 + 1, 1).toHex());

    // A track that lost its samples since it was planned fails the stream, naming the file.
    QVERIFY(writeFile(tracks.sources.at(1).path, wavBytes(pcmShape(24, 48000, 2, 0))));
    LpcmStream cut(plan);
    while (!cut.next().isEmpty()) {
    }
    QVERIFY(cut.failed());
    QCOMPARE(cut.error(), plan.tracks.at(1).path);
}

QTEST_GUILESS_MAIN(TstLpcmStream)
#include "tst_lpcmstream.moc"
