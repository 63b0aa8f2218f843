// The still video's GOPs: which GOP of an encode becomes the template and which streams are refused, how
// the chapters split the video into GOPs, and the time codes of the GOPs made from the template.
#include "discbytes.h"

#include "disc/stillvideo.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the template's whole way on small byte patterns, with no encoder run. stillGop builds
// streams of known sizes and fill bytes, takeGopTemplate picks or refuses a GOP from them, and
// gopBytes cuts a shorter GOP out of the result and stamps it with the code that gopTimeCode works
// out. The split into GOPs is tested separately, on plans that planOf makes from bare track
// lengths in 16-bit 48 kHz stereo, so no sound file is needed. The tests share no state.
DiscPlan planOf(const QList<qint64>& frames, VideoSystem system)
{
    QList<PlannedTrack> tracks;
    for (const qint64 length : frames) {
        PlannedTrack track;
        track.frames = length;
        tracks.append(track);
    }
    return makePlan({16, 48000, 2}, tracks, system);
}

} // namespace

class TstStillVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void takesTheLastButOneGop();
    void refusesOtherStreams_data();
    void refusesOtherStreams();
    void gopLengthsFollowTheChapters_data();
    void gopLengthsFollowTheChapters();
    void timeCodes_data();
    void timeCodes();
    void gopIsAPrefixWithItsTimeCode();
};

void TstStillVideo::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TstStillVideo::takesTheLastButOneGop()
{
    // Four GOPs that differ in size and fill show which one was taken: only the third has 3000
    // bytes of 'c'. A 12-byte sequence header and an 8-byte GOP header come before its first
    // picture, so the time code lies at 12 + 4 = 16, right behind the GOP start code.
    const QByteArray stream =
        stillGop(18, 5000, 'a') + stillGop(18, 4000, 'b') + stillGop(18, 3000, 'c') + stillGop(18, 2000, 'd');
    QString problem;
    const GopTemplate still = takeGopTemplate(stream, 18, &problem);
    QCOMPARE(problem, QString());
    QCOMPARE(still.bytes, stillGop(18, 3000, 'c'));
    QCOMPARE(still.pictures.size(), 18);
    QCOMPARE(still.firstPictureBytes(), 12 + 8 + 3000);
    QCOMPARE(still.timeCodeAt, 16);
}

void TstStillVideo::refusesOtherStreams_data()
{
    QTest::addColumn<QByteArray>("gop");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QString>("problem");

    QTest::newRow("as encoded") << stillGop(15) << 15 << QString();
    QTest::newRow("another GOP length") << stillGop(12) << 15 << u"12 pictures in a GOP of 15"_s;
    QByteArray open = stillGop(15);
    // Byte 19 is the last of the four time code bytes and holds the closed flag in bit 6.
    open[16 + 3] = 0x00;
    QTest::newRow("open GOP") << open << 15 << u"the GOP is not closed"_s;
    QByteArray bFrame = stillGop(15);
    const qsizetype second = 20 + 3000;
    // Byte 5 of a picture header holds the low two bits of the temporal reference and then the
    // coding type. The reference stays 1, so the type 3, a B-picture, is all that can be refused.
    bFrame[second + 5] = char((1 << 6) | (3 << 3));
    QTest::newRow("a B-frame") << bFrame << 15 << u"picture 1 is not the expected I or P picture"_s;
    QByteArray reordered = stillGop(15);
    // Byte 4 holds the upper eight bits of the temporal reference: 255 * 4 plus the remaining 1
    // makes 1021.
    reordered[second + 4] = char(0xFF);
    QTest::newRow("temporal reference 1021") << reordered << 15 << u"picture 1 is not the expected I or P picture"_s;
    QByteArray noGop = stillGop(15);
    // Turns the GOP start code into the one of user data, so the header is no longer found.
    noGop[15] = char(0xB2);
    QTest::newRow("no GOP header") << noGop << 15 << u"no GOP header before the pictures"_s;
    // Keeps the second picture's start code and one more byte, so the byte with the coding type is
    // gone.
    QTest::newRow("cut inside the last picture header")
        << QByteArray(stillGop(2).left(20 + 3000 + 5)) << 2 << u"a picture header cut short"_s;
    QTest::newRow("no picture") << stillGop(0) << 15 << u"no GOP header before the pictures"_s;
}

// Every stream here has the GOP under test between two whole GOPs, so only that GOP decides.
void TstStillVideo::refusesOtherStreams()
{
    QFETCH(QByteArray, gop);
    QFETCH(int, pictures);
    QFETCH(QString, problem);
    QString found;
    takeGopTemplate(stillGop(15) + gop + stillGop(15), pictures, &found);
    QCOMPARE(found, problem);
    // Two whole GOPs are too few whatever the row holds; a template needs three.
    takeGopTemplate(stillGop(15) + stillGop(15), 15, &found);
    QCOMPARE(found, u"too few GOPs"_s);
}

void TstStillVideo::gopLengthsFollowTheChapters_data()
{
    QTest::addColumn<VideoSystem>("system");
    QTest::addColumn<QList<qint64>>("frames"); // sample frames of each track at 48 kHz
    QTest::addColumn<QList<int>>("gops");

    // PAL: 1920 samples a frame, so the lengths are exact.
    QTest::newRow("PAL one GOP") << VideoSystem::Pal << QList<qint64>{15 * 1920} << QList<int>{15};
    QTest::newRow("PAL 16 frames: two even GOPs") << VideoSystem::Pal << QList<qint64>{16 * 1920} << QList<int>{8, 8};
    // 40 frames need three GOPs of at most 15. They are spread evenly, 14 + 13 + 13, with the odd
    // frame in the first, and not as 15 + 15 + 10.
    QTest::newRow("PAL 40 frames") << VideoSystem::Pal << QList<qint64>{40 * 1920} << QList<int>{14, 13, 13};
    QTest::newRow("PAL chapter shorter than a GOP between longer ones")
        << VideoSystem::Pal << QList<qint64>{31 * 1920, 4 * 1920, 30 * 1920} << QList<int>{11, 10, 10, 4, 15, 15};
    // NTSC: a track starting inside a frame puts its chapter on that frame.
    QTest::newRow("NTSC 19 frames, the next track one sample into frame 19")
        << VideoSystem::Ntsc << QList<qint64>{30431, 48000} << QList<int>{10, 9, 16, 15};
}

void TstStillVideo::gopLengthsFollowTheChapters()
{
    QFETCH(VideoSystem, system);
    QFETCH(QList<qint64>, frames);
    QFETCH(QList<int>, gops);
    const DiscPlan plan = planOf(frames, system);
    const QList<int> lengths = gopLengths(plan);
    QCOMPARE(lengths, gops);
    // Whatever the lengths: they cover the video, none is longer than the system's GOP, every chapter frame
    // starts one.
    QList<qint64> starts;
    qint64 frame = 0;
    for (const int length : lengths) {
        QVERIFY(length >= 1 && length <= videoFacts(system).gop);
        starts.append(frame);
        frame += length;
    }
    QCOMPARE(frame, plan.videoFrames);
    for (const PlannedTrack& track : plan.tracks)
        QVERIFY(starts.contains(track.chapterFrame));
}

void TstStillVideo::timeCodes_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<VideoSystem>("system");
    QTest::addColumn<quint32>("code");

    // hours << 26 | minutes << 20 | marker | seconds << 13 | pictures << 7 | closed
    QTest::newRow("frame 0") << qint64(0) << VideoSystem::Ntsc << quint32(0x00080040);
    QTest::newRow("NTSC frame 29: picture 29") << qint64(29) << VideoSystem::Ntsc << quint32(0x00080040 | 29 << 7);
    QTest::newRow("NTSC frame 30: 1 s, counted at 30") << qint64(30) << VideoSystem::Ntsc << quint32(0x00082040);
    QTest::newRow("PAL frame 25: 1 s") << qint64(25) << VideoSystem::Pal << quint32(0x00082040);
    // 108000 is 30 * 3600: as no frame numbers are dropped, the hour comes out even. The mask
    // clears the lowest picture bit and leaves 0x04080040, hour 1 with the marker and the closed
    // flag.
    QTest::newRow("NTSC frame 108000: 1 h") << qint64(108000) << VideoSystem::Ntsc << quint32(0x040800C0 & ~0x80u);
    // Minutes, seconds and pictures all stand at their highest value, so a field placed a bit off
    // would run into its neighbour.
    QTest::newRow("PAL 59 min 59 s 24") << qint64(3599 * 25 + 24) << VideoSystem::Pal
                                        << quint32(59u << 20 | 1u << 19 | 59u << 13 | 24u << 7 | 1u << 6);
    // A PAL day has 24 * 3600 * 25 = 2160000 frames, and 2147483647 leaves a rest of 443647, which
    // is 4 h 55 min 45 s and 22 pictures. The expected code comes from gopTimeCode itself, so this
    // row checks the wrap alone.
    QTest::newRow("PAL 2^31-1 frames wraps at 24 h")
        << qint64(2147483647) << VideoSystem::Pal << gopTimeCode(2147483647 % (24 * 3600 * 25), VideoSystem::Pal);
}

void TstStillVideo::timeCodes()
{
    QFETCH(qint64, frame);
    QFETCH(VideoSystem, system);
    QFETCH(quint32, code);
    QCOMPARE(gopTimeCode(frame, system), code);
}

void TstStillVideo::gopIsAPrefixWithItsTimeCode()
{
    QString problem;
    const GopTemplate still = takeGopTemplate(stillGop(15) + stillGop(15) + stillGop(15), 15, &problem);
    QCOMPARE(problem, QString());
    // Frame 1528 is 1 min 1 s and 3 pictures in PAL, so every field but the hours is set.
    const QByteArray four = gopBytes(still, 4, 25 * 61 + 3, VideoSystem::Pal);
    // pictures holds the offset of each picture, so four pictures end where the one at index 4
    // begins.
    QCOMPARE(four.size(), still.pictures.at(4));
    QCOMPARE(four.mid(20), still.bytes.mid(20, four.size() - 20));
    const quint32 code = gopTimeCode(25 * 61 + 3, VideoSystem::Pal);
    // The code is stored with its highest byte first. number() drops leading zeros, so the padding
    // is needed to get four bytes: 0x1821C0 becomes 00 18 21 c0.
    QCOMPARE(four.mid(16, 4), QByteArray::fromHex(QByteArray::number(code, 16).rightJustified(8, '0')));
    // At full length and frame 0 nothing changes, since stillGop's own time code is already that
    // of frame 0.
    QCOMPARE(gopBytes(still, 15, 0, VideoSystem::Pal), still.bytes);
}

QTEST_GUILESS_MAIN(TstStillVideo)
#include "tst_stillvideo.moc"
