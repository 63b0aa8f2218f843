// The disc plan: chapter frames, padding and video length for both video systems, at the edges of a frame
// and of the largest track.
#include "noisetracks.h"

#include "disc/discplan.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstDiscPlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void plan_data();
    void plan();
};

void TstDiscPlan::plan_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<VideoSystem>("system");
    QTest::addColumn<QList<qint64>>("frames");
    QTest::addColumn<QList<qint64>>("chapterFrames");
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<qint64>("videoFrames");

    // Lengths whose end padding and chapter marks were measured on finished discs.
    const QList<qint64> at48{120017, 81603, 148801};
    const QList<qint64> at96{240035, 163201, 297603};
    QTest::newRow("48 kHz NTSC: 59 samples to the next 80, chapters 2.469 and 4.171 s")
        << 48000 << VideoSystem::Ntsc << at48 << QList<qint64>{0, 74, 125} << qint64(59) << qint64(219);
    QTest::newRow("48 kHz PAL: 939 samples to the next 1920-sample frame")
        << 48000 << VideoSystem::Pal << at48 << QList<qint64>{0, 62, 105} << qint64(939) << qint64(183);
    QTest::newRow("96 kHz NTSC: 121 samples to the next 160")
        << 96000 << VideoSystem::Ntsc << at96 << QList<qint64>{0, 74, 125} << qint64(121) << qint64(219);
    QTest::newRow("96 kHz PAL: 1881 samples to the next 3840")
        << 96000 << VideoSystem::Pal << at96 << QList<qint64>{0, 62, 105} << qint64(1881) << qint64(183);
    // A track start on a frame's first sample belongs to that frame, one sample earlier to the one before.
    QTest::newRow("PAL start exactly on frame 1")
        << 48000 << VideoSystem::Pal << QList<qint64>{1920, 1920} << QList<qint64>{0, 1} << qint64(0) << qint64(2);
    QTest::newRow("PAL start one sample before frame 1")
        << 48000 << VideoSystem::Pal << QList<qint64>{1919, 1921} << QList<qint64>{0, 0} << qint64(0) << qint64(2);
    // NTSC frames are 1601.6 samples: frame 5 starts at 8008, the audio ends on whole 80-sample units.
    QTest::newRow("NTSC start at sample 8008 is frame 5")
        << 48000 << VideoSystem::Ntsc << QList<qint64>{8008, 80} << QList<qint64>{0, 5} << qint64(72) << qint64(6);
    QTest::newRow("one sample: one unit, one frame")
        << 48000 << VideoSystem::Ntsc << QList<qint64>{1} << QList<qint64>{0} << qint64(79) << qint64(1);
    // 2^31 - 1 bytes of 16-bit mono: the largest data chunk, the products still far inside 64 bits.
    QTest::newRow("a 2 GB track, then another") << 48000 << VideoSystem::Ntsc << QList<qint64>{1073741823, 1073741823}
                                                << QList<qint64>{0, 670418} << qint64(34) << qint64(1340837);
}

void TstDiscPlan::plan()
{
    QFETCH(int, rate);
    QFETCH(VideoSystem, system);
    QFETCH(QList<qint64>, frames);
    QFETCH(QList<qint64>, chapterFrames);
    QFETCH(qint64, padding);
    QFETCH(qint64, videoFrames);

    const DiscPlan plan = makePlan({16, rate, 2}, plannedTracks(frames), system);
    QList<qint64> chapters;
    qint64 start = 0;
    for (const PlannedTrack& track : plan.tracks) {
        QCOMPARE(track.start, start);
        start += track.frames;
        chapters.append(track.chapterFrame);
    }
    QCOMPARE(chapters, chapterFrames);
    QCOMPARE(plan.sourceFrames, start);
    QCOMPARE(plan.paddedFrames - plan.sourceFrames, padding);
    QCOMPARE(plan.videoFrames, videoFrames);
    QCOMPARE(plan.lpcmBytes(), plan.paddedFrames * 4);
}

QTEST_GUILESS_MAIN(TstDiscPlan)
#include "tst_discplan.moc"
