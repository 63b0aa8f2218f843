// The outside programs' side of the disc: the volume label, the messages that fail a run, the authoring
// project file and the arguments that place the key frames, without running them; and the still's ladder as
// ffmpeg encodes it.
#include "noisetracks.h"
#include "wavbuilder.h"

#include "disc/disctools.h"
#include "disc/stillvideo.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

// Feeds fixed inputs to the free functions and compares their results with expected strings,
// numbers and argument lists. Qt Test pairs a slot with the one of the same name ending in _data:
// the latter fills a table, and the test body then runs once per row, reading its columns by name
// through QFETCH. Rows and test bodies share no state through the class, which has no fields, so
// the tests do not depend on the order they run in. Only the ladder test starts a program and
// writes files, inside a temporary directory that is removed when the row ends.
class TstDiscTools : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test, so code that formats numbers through the
    // default QLocale gives the same text on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void volumeLabel_data();
    void volumeLabel();
    void discFileStem_data();
    void discFileStem();
    void toolProblem_data();
    void toolProblem();
    void projectFile();
    void keyFrames();
    void ladderMakesTheStillSmaller_data();
    void ladderMakesTheStillSmaller();
    void toolCalls_data();
    void toolCalls();
};

void TstDiscTools::volumeLabel_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("label");

    QTest::newRow("letters up, a hyphen to _") << u"DVD-Video"_s << u"DVD_VIDEO"_s;
    // One mark gives one underscore and runs are not merged: the blank and the "(" before the 2
    // become two.
    QTest::newRow("blanks and marks to _") << u"Live 2026 (2)"_s << u"LIVE_2026__2_"_s;
    // Replacing alone would leave "___" here, with no letter or digit, so the fallback stands in.
    // The next row keeps its three underscores because digits follow them.
    QTest::newRow("Japanese only: the fallback") << u"演奏会"_s << u"DVD_VIDEO"_s;
    QTest::newRow("Japanese and digits") << u"演奏会2026"_s << u"___2026"_s;
    // The input has 36 characters: 26 letters and the digits 0 to 5 fill the 32, and 6 to 9 are
    // dropped.
    QTest::newRow("cut at 32") << u"abcdefghijklmnopqrstuvwxyz0123456789"_s << u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"_s;
    QTest::newRow("full-width letters are not ASCII") << u"ＤＶＤ1"_s << u"___1"_s;
}

void TstDiscTools::volumeLabel()
{
    QFETCH(QString, folder);
    QFETCH(QString, label);
    // The leading :: is needed because the slot of the same name hides the free function inside
    // the class.
    QCOMPARE(::volumeLabel(folder), label);
}

void TstDiscTools::discFileStem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");

    QTest::newRow("a plain name is kept") << u"夜明け Album 1"_s << u"夜明け Album 1"_s;
    // The trailing tab is trimmed away rather than turned into an underscore, which is what
    // control characters inside a name become.
    QTest::newRow("blanks around go") << u"  Album \t"_s << u"Album"_s;
    QTest::newRow("slashes and backslashes") << u"a/b\\c"_s << u"a_b_c"_s;
    QTest::newRow("\"..\" climbs nowhere") << u".."_s << u"_."_s;
    // The slashes become underscores and so does the very first dot; the later dots stay, since
    // without a slash they are plain text.
    QTest::newRow("\"../../etc/passwd\"") << u"../../etc/passwd"_s << u"_._.._etc_passwd"_s;
    QTest::newRow("a leading \".\" hides nothing") << u".hidden"_s << u"_hidden"_s;
    QTest::newRow("a leading \"-\" is no option") << u"-rf"_s << u"_rf"_s;
    QTest::newRow("\"-\" and \".\" inside are kept") << u"a-b.c"_s << u"a-b.c"_s;
    QTest::newRow("\"%d\" and \"file:\" are text") << u"file:%d"_s << u"file:%d"_s;
    QTest::newRow("control characters") << u"a\u0001b\u007Fc\nd"_s << u"a_b_c_d"_s;
    // A name with nothing left gives an empty stem, not an underscore or a fallback, so the caller
    // has to cope with an empty result.
    QTest::newRow("only blanks") << u" \t "_s << QString();
    QTest::newRow("empty") << QString() << QString();
    // The limit counts UTF-8 bytes, not characters: 81 characters take 243 bytes, and one more
    // would make 246.
    QTest::newRow("3-byte characters cut at 244 bytes") << QString(100, u'長') << QString(81, u'長');
    // Each of these is two UTF-16 units in a QString and four bytes in UTF-8, so 61 of them fill
    // exactly 244 bytes. A cut between the two units would leave a broken character at the end.
    QTest::newRow("4-byte characters never halved") << QString(u"🎵"_s).repeated(70) << QString(u"🎵"_s).repeated(61);
    QTest::newRow("ASCII cut at 244") << QString(300, u'a') << QString(244, u'a');
}

void TstDiscTools::discFileStem()
{
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QCOMPARE(::discFileStem(name), stem);
    // This is where 244 comes from: the suffix " (9999).iso" takes 11 bytes, and 244 + 11 = 255,
    // the usual limit for one file name.
    QVERIFY(QFile::encodeName(stem + u" (9999).iso"_s).size() <= 255);
}

void TstDiscTools::toolProblem_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("warningsFail");
    QTest::addColumn<QString>("problem");

    QTest::newRow("dvdauthor's statistics are no problem")
        << u"INFO: dvdauthor creating VTS\nSTAT: VOBU 16 at 0MB, 1 PGCs\n"_s << true << QString();
    // The error wins although a warning comes first and warnings fail too, so the message names
    // what stopped the run. An empty result means no problem.
    QTest::newRow("dvdauthor's error after its warnings: the error")
        << u"WARN: first\nERR:  2 opening input video file\n"_s << true << u"ERR:  2 opening input video file"_s;
    QTest::newRow("mplex's warning when warnings fail")
        << u"   INFO: [mplex] rate\n**WARN: [mplex] Discarding incomplete final frame\n"_s << true
        << u"**WARN: [mplex] Discarding incomplete final frame"_s;
    QTest::newRow("mplex's warning where warnings do not fail") << u"**WARN: [mplex] x\n"_s << false << QString();
    // Errors are reported even with warningsFail off; the flag matters for warnings only.
    QTest::newRow("mplex's error") << u"**ERROR: [mplex] Illegal LPCM option(s): 44100:2:16\n"_s << false
                                   << u"**ERROR: [mplex] Illegal LPCM option(s): 44100:2:16"_s;
    QTest::newRow("a word containing warn is no warning") << u"INFO: forewarned\n"_s << true << QString();
    // dvdauthor ends its progress lines in "\r": the error that follows one is a line of its own.
    QTest::newRow("dvdauthor's error after progress lines ending in \\r")
        << u"DVDAuthor::dvdauthor, version 0.7.2.\nSTAT: VOBU 16 at 3MB, 1 PGCs\rSTAT: VOBU 32 at 6MB, 1 PGCs\r"
           u"ERR: Error 28 -- No space left on device\n"_s
        << true << u"ERR: Error 28 -- No space left on device"_s;
    QTest::newRow("a warning after a progress line, with no line end at all")
        << u"STAT: VOBU 16 at 3MB, 1 PGCs\rWARN: Skipping sector"_s << true << u"WARN: Skipping sector"_s;
}

void TstDiscTools::toolProblem()
{
    QFETCH(QString, output);
    QFETCH(bool, warningsFail);
    QFETCH(QString, problem);
    QCOMPARE(::toolProblem(output, warningsFail), problem);
}

void TstDiscTools::projectFile()
{
    // Chapters start on whole frames, rounded down. The second track begins at 120017 / 48000 =
    // 2.50035 s, which is 62.5 frames at PAL's 25 a second, so frame 62 and 2.480 s; the third
    // begins at 201620 / 48000 = 4.20042 s, so frame 105 and 4.200 s.
    DiscPlan plan = makePlan({16, 48000, 2}, plannedTracks({120017, 81603, 148801}), VideoSystem::Pal);
    const QString xml = QString::fromUtf8(authorXml(plan, u"a&b <\"c\">.vob"_s));
    QVERIFY(xml.contains(u"<vmgm><menus><video format=\"pal\"/></menus></vmgm>"_s));
    QVERIFY(xml.contains(u"<video format=\"pal\" aspect=\"4:3\" resolution=\"720x576\"/>"_s));
    // The file name goes into an XML attribute, so its quotes must be escaped as well as & and the
    // angle brackets, or the attribute would end early.
    QVERIFY(xml.contains(u"<vob file=\"a&amp;b &lt;&quot;c&quot;&gt;.vob\" chapters=\"0.000,2.480,4.200\"/>"_s));
    // A picture made at half width is declared so: the title's video attributes must say its size.
    plan.pictureWidth = DvdDisc::HalfPictureWidth;
    QVERIFY(QString::fromUtf8(authorXml(plan, u"t.vob"_s))
                .contains(u"<video format=\"pal\" aspect=\"4:3\" resolution=\"352x576\"/>"_s));
}

void TstDiscTools::ladderMakesTheStillSmaller_data()
{
    QTest::addColumn<VideoSystem>("system");
    QTest::newRow("NTSC") << VideoSystem::Ntsc;
    QTest::newRow("PAL") << VideoSystem::Pal;
}

// A frame of noise, the hardest picture there is, encoded at every rung as the runner encodes it: each rung's
// I-frame is smaller than the one before, and the stream is as wide as the rung says.
void TstDiscTools::ladderMakesTheStillSmaller()
{
    QFETCH(VideoSystem, system);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray frame(stillFrameBytes(system), Qt::Uninitialized);
    // The fixed seed makes the same noise on every run, so a failure can be repeated. The values
    // run from 16 to 235.
    QRandomGenerator random(7);
    for (char& byte : frame)
        byte = char(16 + random.bounded(220));
    QVERIFY(writeFile(dir.filePath(u"noise.yuv"_s), frame));
    const int gop = videoFacts(system).gop;
    // Starting from the largest possible value lets the first rung pass the size comparison, as it
    // has no predecessor.
    qsizetype before = std::numeric_limits<qsizetype>::max();
    for (int k = 0; k < StillRungs; ++k) {
        const StillRung& rung = StillLadder[k];
        const ToolCall call =
            templateCall(system, dir.filePath(u"noise.yuv"_s), dir.filePath(u"%1.m2v"_s.arg(k)), rung);
        // A null result counts as failure, while an empty one that is not null passes.
        QVERIFY(!runProgram(call.tool.program, call.arguments).isNull());
        QFile video(dir.filePath(u"%1.m2v"_s.arg(k)));
        QVERIFY(video.open(QIODevice::ReadOnly));
        QString problem;
        const GopTemplate still = takeGopTemplate(video.readAll(), gop, &problem);
        // This has to come before the header is read below, since at(4) and at(5) need a stream
        // that was really taken.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The sequence header's horizontal size, 12 bits after its start code.
        const int width = (quint8(still.bytes.at(4)) << 4) | (quint8(still.bytes.at(5)) >> 4);
        QCOMPARE(width, rung.width);
        qInfo("rung %d: I-frame %lld bytes", k, qlonglong(still.firstPictureBytes()));
        // The comparison is strict: two neighbouring rungs of equal size fail too.
        QVERIFY2(still.firstPictureBytes() < before,
                 qPrintable(u"rung %1: %2 bytes after %3"_s.arg(k).arg(still.firstPictureBytes()).arg(before)));
        before = still.firstPictureBytes();
    }
}

void TstDiscTools::keyFrames()
{
    const DiscPlan plan = makePlan({16, 48000, 2}, plannedTracks({120017, 81603, 148801}), VideoSystem::Ntsc);
    const QStringList args = encodeArguments(plan, u"still.yuv"_s, u"still.m2v"_s);
    // Half a frame before frames 74 and 125, so rounding cannot slip the key frame to the next one.
    const qsizetype at = args.indexOf(u"-force_key_frames"_s);
    // indexOf gives -1 for a missing option, and at + 1 would then quietly point at the first
    // argument.
    QVERIFY(at > 0);
    // An NTSC frame lasts 1001/30000 s, so 73.5 frames are 2.452450 s and 124.5 frames are
    // 4.154150 s. The first track needs no entry.
    QCOMPARE(args.at(at + 1), u"2.452450,4.154150"_s);
    // The three tracks last 350421 / 48000 = 7.30044 s, or 218.8 frames, taken up to 219 so that
    // the picture covers the sound to its end.
    QCOMPARE(args.at(args.indexOf(u"-frames:v"_s) + 1), u"219"_s);
    QCOMPARE(args.last(), u"still.m2v"_s);
    QCOMPARE(
        mplexArguments(plan, u"v"_s, u"a"_s, u"o"_s),
        (QStringList{u"-v"_s, u"1"_s, u"-f"_s, u"8"_s, u"-L"_s, u"48000:2:16"_s, u"-o"_s, u"o"_s, u"v"_s, u"a"_s}));
}

void TstDiscTools::toolCalls_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("output");
    QTest::addColumn<double>("fraction");

    // The template is 40 GOPs: 720 frames at NTSC.
    QTest::newRow("ffmpeg's last frame count") << u"ffmpeg"_s << u"frame=120\nfps=0\nframe=360\n"_s << 0.5;
    // Here -1 means the output tells nothing about progress, which differs from 0.0, a start that
    // was reported.
    QTest::newRow("ffmpeg says no frame") << u"ffmpeg"_s << u"progress=continue\n"_s << -1.0;
    QTest::newRow("ffmpeg frame 0") << u"ffmpeg"_s << u"frame=0\n"_s << 0.0;
    QTest::newRow("dvdauthor's STAT line") << u"dvdauthor"_s << u"STAT: VOBU 16 at 0MB, 1 PGCS\n"_s << 0.0;
    QTest::newRow("dvdauthor says no size") << u"dvdauthor"_s << u"INFO: dvdauthor creating VTS\n"_s << -1.0;
}

void TstDiscTools::toolCalls()
{
    QFETCH(QString, program);
    QFETCH(QString, output);
    QFETCH(double, fraction);
    const DiscPlan plan = makePlan({16, 48000, 2}, plannedTracks({120017, 81603}), VideoSystem::Ntsc);
    // The template call depends on the video system and the rung, not on the plan; only the
    // authoring call uses the plan built above.
    const ToolCall call = program == u"ffmpeg"_s ? templateCall(VideoSystem::Ntsc, u"f"_s, u"v"_s, StillLadder[0])
                                                 : authorCall(plan, u"p.xml"_s, u"dvd"_s);
    QCOMPARE(call.tool.program, program);
    QCOMPARE(call.warningsFail, program == u"dvdauthor"_s);
    QCOMPARE(call.progress(output), fraction);
    if (program == u"ffmpeg"_s) {
        // The progress goes to standard output, before the output file, which stays last.
        QCOMPARE(call.arguments.last(), u"v"_s);
        QCOMPARE(call.arguments.at(call.arguments.indexOf(u"-progress"_s) + 1), u"pipe:1"_s);
        QCOMPARE(call.arguments.at(call.arguments.indexOf(u"-b:v"_s) + 1), u"300k"_s);
        QCOMPARE(call.arguments.at(call.arguments.indexOf(u"-frames:v"_s) + 1), u"720"_s);
        QVERIFY(!call.arguments.contains(u"-force_key_frames"_s));
    }
}

// Makes a main() with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstDiscTools)
#include "tst_disctools.moc"
