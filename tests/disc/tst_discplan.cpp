// The disc's arithmetic and texts without any program: chapter frames, padding and video length, the DVD
// byte order, the volume label, the messages that fail a run, the project file, and the read-back of IFO
// and VOB packs given hostile fields.
#include "discbytes.h"
#include "noisetracks.h"

#include "disc/discreader.h"
#include "disc/disctools.h"
#include "disc/lpcmstream.h"

#include "wavbuilder.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QList<PlannedTrack> tracksOf(const QList<qint64>& frames)
{
    QList<PlannedTrack> tracks;
    for (const qint64 f : frames) {
        PlannedTrack track;
        track.frames = f;
        tracks.append(track);
    }
    return tracks;
}

} // namespace

class TstDiscPlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void plan_data();
    void plan();
    void dvdOrder_data();
    void dvdOrder();
    void streamCrossesTracks();
    void volumeLabel_data();
    void volumeLabel();
    void toolProblem_data();
    void toolProblem();
    void projectFile();
    void keyFrames();
    void ifoFields_data();
    void ifoFields();
    void packFields_data();
    void packFields();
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

    const DiscPlan plan = makePlan({16, rate, 2}, tracksOf(frames), system);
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

void TstDiscPlan::dvdOrder_data()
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

void TstDiscPlan::dvdOrder()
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
void TstDiscPlan::streamCrossesTracks()
{
    QTemporaryDir dir;
    const NoiseTracks tracks = writeNoiseTracks(dir.path(), 24, 48000, 2, {3, 2}, 7);
    const PlanOutcome planned = planDisc(tracks.sources, VideoSystem::Ntsc);
    QVERIFY2(!planned.plan, "five frames are shorter than one video frame");
    DiscPlan plan = makePlan({24, 48000, 2}, tracksOf({3, 2}), VideoSystem::Ntsc);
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

void TstDiscPlan::volumeLabel_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("label");

    QTest::newRow("letters up, a hyphen to _") << u"DVD-Video"_s << u"DVD_VIDEO"_s;
    QTest::newRow("blanks and marks to _") << u"Live 2026 (2)"_s << u"LIVE_2026__2_"_s;
    QTest::newRow("Japanese only: the fallback") << u"演奏会"_s << u"DVD_VIDEO"_s;
    QTest::newRow("Japanese and digits") << u"演奏会2026"_s << u"___2026"_s;
    QTest::newRow("cut at 32") << u"abcdefghijklmnopqrstuvwxyz0123456789"_s << u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"_s;
    QTest::newRow("full-width letters are not ASCII") << u"ＤＶＤ1"_s << u"___1"_s;
}

void TstDiscPlan::volumeLabel()
{
    QFETCH(QString, folder);
    QFETCH(QString, label);
    QCOMPARE(::volumeLabel(folder), label);
}

void TstDiscPlan::toolProblem_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("warningsFail");
    QTest::addColumn<QString>("problem");

    QTest::newRow("dvdauthor's statistics are no problem")
        << u"INFO: dvdauthor creating VTS\nSTAT: VOBU 16 at 0MB, 1 PGCs\n"_s << true << QString();
    QTest::newRow("dvdauthor's error after its warnings: the error")
        << u"WARN: first\nERR:  2 opening input video file\n"_s << true << u"ERR:  2 opening input video file"_s;
    QTest::newRow("mplex's warning when warnings fail")
        << u"   INFO: [mplex] rate\n**WARN: [mplex] Discarding incomplete final frame\n"_s << true
        << u"**WARN: [mplex] Discarding incomplete final frame"_s;
    QTest::newRow("mplex's warning where warnings do not fail") << u"**WARN: [mplex] x\n"_s << false << QString();
    QTest::newRow("mplex's error") << u"**ERROR: [mplex] Illegal LPCM option(s): 44100:2:16\n"_s << false
                                   << u"**ERROR: [mplex] Illegal LPCM option(s): 44100:2:16"_s;
    QTest::newRow("a word containing warn is no warning") << u"INFO: forewarned\n"_s << true << QString();
}

void TstDiscPlan::toolProblem()
{
    QFETCH(QString, output);
    QFETCH(bool, warningsFail);
    QFETCH(QString, problem);
    QCOMPARE(::toolProblem(output, warningsFail), problem);
}

void TstDiscPlan::projectFile()
{
    DiscPlan plan = makePlan({16, 48000, 2}, tracksOf({120017, 81603, 148801}), VideoSystem::Pal);
    const QString xml = QString::fromUtf8(authorXml(plan, u"a&b <\"c\">.vob"_s));
    QVERIFY(xml.contains(u"<vmgm><menus><video format=\"pal\"/></menus></vmgm>"_s));
    QVERIFY(xml.contains(u"<video format=\"pal\" aspect=\"4:3\"/>"_s));
    QVERIFY(xml.contains(u"<vob file=\"a&amp;b &lt;&quot;c&quot;&gt;.vob\" chapters=\"0.000,2.480,4.200\"/>"_s));
}

void TstDiscPlan::keyFrames()
{
    const DiscPlan plan = makePlan({16, 48000, 2}, tracksOf({120017, 81603, 148801}), VideoSystem::Ntsc);
    const QStringList args = encodeArguments(plan, u"still.yuv"_s, u"still.m2v"_s);
    // Half a frame before frames 74 and 125, so rounding cannot slip the key frame to the next one.
    const qsizetype at = args.indexOf(u"-force_key_frames"_s);
    QVERIFY(at > 0);
    QCOMPARE(args.at(at + 1), u"2.452450,4.154150"_s);
    QCOMPARE(args.at(args.indexOf(u"-frames:v"_s) + 1), u"219"_s);
    QCOMPARE(args.last(), u"still.m2v"_s);
    QCOMPARE(
        mplexArguments(plan, u"v"_s, u"a"_s, u"o"_s),
        (QStringList{u"-v"_s, u"1"_s, u"-f"_s, u"8"_s, u"-L"_s, u"48000:2:16"_s, u"-o"_s, u"o"_s, u"v"_s, u"a"_s}));
}

void TstDiscPlan::ifoFields_data()
{
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("error");

    // Every field the reader follows, at 0, 1, 2^31-1 and 2^32-1 (2^15-1 and 2^16-1 for 16-bit fields). A
    // summary read despite a changed field is one a disc could state; the self-check then compares it
    // with the plan (a PGC table at sector 0 reads the file's own header as a chain, for instance).
    QTest::newRow("PTT table sector = 0")
        << qsizetype(0xC8) << 4 << quint32(0u) << u"part-of-title table empty or cut"_s;
    QTest::newRow("PTT table sector = 1") << qsizetype(0xC8) << 4 << quint32(1u) << QString();
    QTest::newRow("PTT table sector = 2147483647")
        << qsizetype(0xC8) << 4 << quint32(2147483647u) << u"part-of-title table outside the file"_s;
    QTest::newRow("PTT table sector = 4294967295")
        << qsizetype(0xC8) << 4 << quint32(4294967295u) << u"part-of-title table outside the file"_s;
    QTest::newRow("PGC table sector = 0") << qsizetype(0xCC) << 4 << quint32(0u) << QString();
    QTest::newRow("PGC table sector = 1") << qsizetype(0xCC) << 4 << quint32(1u) << u"program chain outside the file"_s;
    QTest::newRow("PGC table sector = 2147483647")
        << qsizetype(0xCC) << 4 << quint32(2147483647u) << u"program chain table outside the file"_s;
    QTest::newRow("PGC table sector = 4294967295")
        << qsizetype(0xCC) << 4 << quint32(4294967295u) << u"program chain table outside the file"_s;
    QTest::newRow("title count = 0") << qsizetype(PttAt) << 2 << quint32(0u) << u"part-of-title table empty or cut"_s;
    QTest::newRow("title count = 1") << qsizetype(PttAt) << 2 << quint32(1u) << QString();
    QTest::newRow("title count = 32767") << qsizetype(PttAt) << 2 << quint32(32767u)
                                         << u"part-of-title entries outside the table"_s;
    QTest::newRow("title count = 65535") << qsizetype(PttAt) << 2 << quint32(65535u)
                                         << u"part-of-title entries outside the table"_s;
    QTest::newRow("PTT end address = 0") << qsizetype(PttAt + 4) << 4 << quint32(0u)
                                         << u"part-of-title entries outside the table"_s;
    QTest::newRow("PTT end address = 1") << qsizetype(PttAt + 4) << 4 << quint32(1u)
                                         << u"part-of-title entries outside the table"_s;
    QTest::newRow("PTT end address = 2147483647")
        << qsizetype(PttAt + 4) << 4 << quint32(2147483647u) << u"part-of-title table empty or cut"_s;
    QTest::newRow("PTT end address = 4294967295")
        << qsizetype(PttAt + 4) << 4 << quint32(4294967295u) << u"part-of-title table empty or cut"_s;
    QTest::newRow("title 1 offset = 0") << qsizetype(PttAt + 8) << 4 << quint32(0u)
                                        << u"part-of-title entries outside the table"_s;
    QTest::newRow("title 1 offset = 1") << qsizetype(PttAt + 8) << 4 << quint32(1u)
                                        << u"part-of-title entries outside the table"_s;
    QTest::newRow("title 1 offset = 2147483647")
        << qsizetype(PttAt + 8) << 4 << quint32(2147483647u) << u"part-of-title entries outside the table"_s;
    QTest::newRow("title 1 offset = 4294967295")
        << qsizetype(PttAt + 8) << 4 << quint32(4294967295u) << u"part-of-title entries outside the table"_s;
    QTest::newRow("chapter 2 program = 0")
        << qsizetype(PttAt + 18) << 2 << quint32(0u) << u"a chapter names a missing program"_s;
    QTest::newRow("chapter 2 program = 1") << qsizetype(PttAt + 18) << 2 << quint32(1u) << QString();
    QTest::newRow("chapter 2 program = 32767")
        << qsizetype(PttAt + 18) << 2 << quint32(32767u) << u"a chapter names a missing program"_s;
    QTest::newRow("chapter 2 program = 65535")
        << qsizetype(PttAt + 18) << 2 << quint32(65535u) << u"a chapter names a missing program"_s;
    QTest::newRow("PGC count = 0") << qsizetype(PgciAt) << 2 << quint32(0u) << u"program chain outside the file"_s;
    QTest::newRow("PGC count = 1") << qsizetype(PgciAt) << 2 << quint32(1u) << QString();
    QTest::newRow("PGC count = 32767") << qsizetype(PgciAt) << 2 << quint32(32767u) << QString();
    QTest::newRow("PGC count = 65535") << qsizetype(PgciAt) << 2 << quint32(65535u) << QString();
    QTest::newRow("PGC offset = 0") << qsizetype(PgciAt + 12) << 4 << quint32(0u)
                                    << u"a chapter names a missing program"_s;
    QTest::newRow("PGC offset = 1") << qsizetype(PgciAt + 12) << 4 << quint32(1u)
                                    << u"a chapter names a missing program"_s;
    QTest::newRow("PGC offset = 2147483647")
        << qsizetype(PgciAt + 12) << 4 << quint32(2147483647u) << u"program chain outside the file"_s;
    QTest::newRow("PGC offset = 4294967295")
        << qsizetype(PgciAt + 12) << 4 << quint32(4294967295u) << u"program chain outside the file"_s;
    QTest::newRow("program map offset = 0") << qsizetype(PgcAt + 0xE6) << 2 << quint32(0u) << QString();
    QTest::newRow("program map offset = 1") << qsizetype(PgcAt + 0xE6) << 2 << quint32(1u) << QString();
    QTest::newRow("program map offset = 32767")
        << qsizetype(PgcAt + 0xE6) << 2 << quint32(32767u) << u"program map or cell table outside the file"_s;
    QTest::newRow("program map offset = 65535")
        << qsizetype(PgcAt + 0xE6) << 2 << quint32(65535u) << u"program map or cell table outside the file"_s;
    QTest::newRow("cell table offset = 0") << qsizetype(PgcAt + 0xE8) << 2 << quint32(0u) << QString();
    QTest::newRow("cell table offset = 1") << qsizetype(PgcAt + 0xE8) << 2 << quint32(1u) << QString();
    QTest::newRow("cell table offset = 32767")
        << qsizetype(PgcAt + 0xE8) << 2 << quint32(32767u) << u"program map or cell table outside the file"_s;
    QTest::newRow("cell table offset = 65535")
        << qsizetype(PgcAt + 0xE8) << 2 << quint32(65535u) << u"program map or cell table outside the file"_s;
}

// No field sends the reader outside the bytes; a summary read despite a changed field is one a disc
// could have (the self-check then compares it with the plan).
void TstDiscPlan::ifoFields()
{
    QFETCH(qsizetype, at);
    QFETCH(int, width);
    QFETCH(quint32, value);
    QFETCH(QString, error);

    QByteArray bytes = smallIfo();
    if (width == 2)
        putU16(bytes, at, value);
    else
        putU32(bytes, at, value);
    const IfoSummary ifo = readVtsIfo(bytes);
    QCOMPARE(ifo.error, error);
    if (!ifo.error.isEmpty())
        return;
    QVERIFY(ifo.titles >= 1);
    QCOMPARE(ifo.chapterCells.size(), ifo.chapters);
    for (const int cell : ifo.chapterCells)
        QVERIFY(cell >= 0 && cell <= 255);
    QVERIFY(ifo.cells.size() <= 255);
    if (value == 1 && at == 0xC8) {
        QCOMPARE(ifo.chapters, 3);
        QCOMPARE(ifo.chapterCells, (QList<int>{1, 2, 3}));
        QCOMPARE(ifo.cells.size(), 3);
        QCOMPARE(ifo.cells.at(1).frames, 75);
        QVERIFY(!ifo.cells.at(0).seamless && ifo.cells.at(0).stcDiscontinuity && ifo.cells.at(2).seamless);
        QCOMPARE(ifo.audioCoding, 4);
        QCOMPARE(ifo.audioBits, 16);
        QCOMPARE(ifo.audioRate, 48000);
        QCOMPARE(ifo.audioChannels, 2);
    }
}

void TstDiscPlan::packFields_data()
{
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("payload");

    QTest::newRow("as written") << qsizetype(0) << 0 << quint32(0) << QString() << 1000;
    const qsizetype pes = 14;
    for (const quint32 v : {0u, 1u, 0x7FFFu, 0xFFFFu}) {
        const QString error = v <= 1 ? u"a private packet without its header"_s : u"a packet running past its pack"_s;
        QTest::addRow("LPCM packet length %u", v) << pes + 4 << 2 << v << error << 0;
    }
    // Another header length puts the substream number on a byte that is not 0xA0: no LPCM is taken.
    for (const quint32 v : {0u, 1u, 0x7Fu, 0xFFu})
        QTest::addRow("PES header length %u", v) << pes + 8 << 1 << v << QString() << 0;
    QTest::newRow("PES header length past the packet")
        << pes + 4 << 2 << quint32(3 + 5) << u"a private packet without a substream"_s << 0;
    QTest::newRow("stuffing 7") << qsizetype(13) << 1 << quint32(0xFF) << u"no start code where a packet should begin"_s
                                << 0;
    QTest::newRow("MPEG-1 pack") << qsizetype(4) << 1 << quint32(0x21) << u"not an MPEG-2 pack"_s << 0;
    QTest::newRow("no pack header") << qsizetype(0) << 4 << quint32(0xFFFFFFFF) << u"a pack without a pack header"_s
                                    << 0;
    QTest::newRow("padding length 2^16-1") << qsizetype(pes + 6 + 3 + 5 + 1 + 6 + 1000 + 4) << 2 << quint32(0xFFFF)
                                           << u"a packet running past its pack"_s << 1000;
}

void TstDiscPlan::packFields()
{
    QFETCH(qsizetype, at);
    QFETCH(int, width);
    QFETCH(quint32, value);
    QFETCH(QString, error);
    QFETCH(int, payload);

    QByteArray pack = lpcmPack(1000, 'x');
    if (width == 1)
        pack[at] = char(value);
    else if (width == 2)
        putU16(pack, at, value);
    else if (width == 4)
        putU32(pack, at, value);
    int seen = 0;
    const QString problem = lpcmPayloads(pack, [&](const LpcmPacket& packet) {
        const QByteArrayView bytes = packet.payload;
        QVERIFY(bytes.data() >= pack.constData() && bytes.data() + bytes.size() <= pack.constData() + pack.size());
        seen += int(bytes.size());
    });
    QCOMPARE(problem, error);
    if (error.isEmpty())
        QCOMPARE(seen, payload);
}

QTEST_GUILESS_MAIN(TstDiscPlan)
#include "tst_discplan.moc"
