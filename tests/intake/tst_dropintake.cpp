// The drop loop without a window: which paths a drop carries, the order, the stop on the first
// refused file, the row limit, and which text ends a drop cut short.
#include "intake/dropintake.h"

#include "wavbuilder.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Writes a few small WAV files into a temporary folder, then passes lists of their paths to
// takeDroppedFiles and compares the tracks, boxes and stop text that come back. A callback
// collects the message boxes, so nothing has to be shown or clicked. The files are written once in
// initTestCase and each row names the ones it needs, so rows do not depend on one another. The
// path tests for drops and command lines work on names alone and need none of these files.
const QString ErrorText = u"エラーが発生！やり直してください"_s;
// The text names 32767 whatever room a row allows: a drop with room for 2 ends with it too.
const QString LimitText = u"曲数が上限(32767曲)に達しました"_s;

// Keeps the order and any duplicates, so one list comparison checks which files were taken and in
// what sequence.
QStringList names(const QList<Track>& tracks)
{
    QStringList texts;
    for (const Track& track : tracks)
        texts.append(track.texts.name);
    return texts;
}

} // namespace

class TstDropintake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void droppedPathsAreLocalFilesInOrder();
    void commandLinePaths_data();
    void commandLinePaths();
    void stops_data();
    void stops();

private:
    QString wav(const QString& name, const WavShape& shape);

    // Removes the folder and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TstDropintake::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    // A failure here makes Qt Test skip the test functions, which would otherwise run without
    // their files.
    QVERIFY(m_dir.isValid());
    // Each kind of file the stops below are built from.
    wav(u"a.wav"_s, pcmShape(16, 48000, 2, 192000));
    // Its rate differs from that of a.wav, so a track that carried another file's header would be
    // noticed in stops().
    wav(u"b.wav"_s, pcmShape(24, 96000, 2, 576000));
    WavShape notWave = pcmShape(16, 48000, 2, 1920);
    // The blank keeps the form type at the four bytes a RIFF header has for it.
    notWave.formType = QByteArrayLiteral("AVI ");
    wav(u"notwave.wav"_s, notWave);
    WavShape extensible = pcmShape(24, 48000, 2, 2880);
    // 0xFFFE is the WAVE extensible tag, whose format chunk is 40 bytes long, so tag and chunk
    // size are set together.
    extensible.formatTag = 0xFFFE;
    extensible.firstChunkSize = 40;
    wav(u"ext.wav"_s, extensible);
    WavShape floating = pcmShape(32, 48000, 2, 3840);
    // Tag 3 is IEEE float: a real WAVE file, but not PCM, which separates this refusal from that
    // of notwave.wav.
    floating.formatTag = 3;
    wav(u"float.wav"_s, floating);
}

// A failed write ends the whole run, since a missing file would be refused for the wrong reason
// and could make a stop row look right.
QString TstDropintake::wav(const QString& name, const WavShape& shape)
{
    const QString path = m_dir.filePath(name);
    if (!writeWav(path, shape))
        qFatal("cannot write a test file");
    return path;
}

void TstDropintake::droppedPathsAreLocalFilesInOrder()
{
    QMimeData data;
    // B before a shows that the paths are not sorted, and the web address between them must drop
    // out without ending the list.
    data.setUrls({QUrl::fromLocalFile(u"/music/B.wav"_s), QUrl(u"https://example.org/c.wav"_s),
                  QUrl::fromLocalFile(u"/music/a.wav"_s)});
    QCOMPARE(droppedPaths(&data),
             (QStringList{QDir::toNativeSeparators(u"/music/B.wav"_s), QDir::toNativeSeparators(u"/music/a.wav"_s)}));

    QMimeData text;
    text.setText(u"/music/a.wav"_s);
    // A path given as plain text is no dropped file; just the URLs count. A null pointer likewise
    // gives an empty list.
    QCOMPARE(droppedPaths(&text), QStringList());
    QCOMPARE(droppedPaths(nullptr), QStringList());
}

void TstDropintake::commandLinePaths_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("relative names, order kept, duplicates kept")
        << QStringList{u"B.wav"_s, u"a.wav"_s, u"B.wav"_s}
        << QStringList{u"/home/u/B.wav"_s, u"/home/u/a.wav"_s, u"/home/u/B.wav"_s};
    QTest::newRow("absolute names as they are") << QStringList{u"/music/a.wav"_s, u"/music/x y/b.wav"_s}
                                                << QStringList{u"/music/a.wav"_s, u"/music/x y/b.wav"_s};
    // Cleaning works on the text alone: "../m//b.wav" from /home/u climbs to /home and becomes
    // /home/m/b.wav, though no such folder need exist.
    QTest::newRow("dots and doubled slashes cleaned")
        << QStringList{u"./a.wav"_s, u"../m//b.wav"_s, u"sub/../c.wav"_s}
        << QStringList{u"/home/u/a.wav"_s, u"/home/m/b.wav"_s, u"/home/u/c.wav"_s};
    QTest::newRow("a folder: named as a drop of it names it")
        << QStringList{u"music/"_s, u"."_s} << QStringList{u"/home/u/music"_s, u"/home/u"_s};
    QTest::newRow("option-like and non-ASCII names are file names")
        << QStringList{u"-x.wav"_s, u"曲 一.wav"_s} << QStringList{u"/home/u/-x.wav"_s, u"/home/u/曲 一.wav"_s};
    // The empty argument keeps its place as an empty path. Resolved like the others it would turn
    // into the folder /home/u itself.
    QTest::newRow("empty argument names no file")
        << QStringList{u""_s, u"a.wav"_s} << QStringList{QString(), u"/home/u/a.wav"_s};
    QTest::newRow("no arguments") << QStringList() << QStringList();
}

void TstDropintake::commandLinePaths()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, paths);

    QStringList native;
    for (const QString& path : paths)
        native.append(QDir::toNativeSeparators(path));
    // The leading :: reaches the free function, which the slot of the same name hides. The base
    // folder is passed in, so the result does not depend on where the test is started.
    QCOMPARE(::commandLinePaths(arguments, u"/home/u"_s), native);
}

void TstDropintake::stops_data()
{
    QTest::addColumn<QStringList>("files"); // in the test folder, in drop order
    QTest::addColumn<int>("room");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("shown"); // message boxes, in order
    QTest::addColumn<QString>("stoppedWith");
    QTest::addColumn<bool>("advised");
    QTest::addColumn<int>("refusedAt"); // the refused file's position in the drop, -1 for none

    // Files by their stems: "b a" stands for b.wav, then a.wav.
    const auto wavs = [](const QString& stems) {
        QStringList names;
        // Skipping empty parts makes an empty string give an empty list; otherwise it would give
        // one file called ".wav".
        for (const QString& stem : stems.split(u' ', Qt::SkipEmptyParts))
            names.append(stem + u".wav"_s);
        return names;
    };
    const QStringList box{u"notwave.wav　は、Wavデータではありません！"_s};
    const QStringList noBox;
    // Null, not merely empty: stops() reads a null text as "the drop was not stopped".
    const QString none;
    QTest::newRow("all taken, in order") << wavs(u"b a b"_s) << 10 << wavs(u"b a b"_s) << noBox << none << false << -1;
    // A refused file stops the drop: the third file is never looked at, so one box only.
    QTest::newRow("not WAVE: box") << wavs(u"a notwave notwave"_s) << 10 << wavs(u"a"_s) << box << ErrorText << false
                                   << 1;
    // Ends with the same text as a file that is not WAVE, but without a box.
    QTest::newRow("not PCM: stop, no box")
        << wavs(u"a float b"_s) << 10 << wavs(u"a"_s) << noBox << ErrorText << false << 1;
    QTest::newRow("extensible: refusal kept")
        << wavs(u"ext a"_s) << 10 << wavs(u""_s) << noBox << ErrorText << true << 0;
    // Running out of room is no refusal, so the position stays -1 although the third file was left
    // out.
    QTest::newRow("room for 2 of 3 -> limit")
        << wavs(u"a b a"_s) << 2 << wavs(u"a b"_s) << noBox << LimitText << false << -1;
    QTest::newRow("room for exactly all -> no stop")
        << wavs(u"a b"_s) << 2 << wavs(u"a b"_s) << noBox << none << false << -1;
    // With no room the limit comes before the file is inspected: notwave.wav would otherwise raise
    // its box.
    QTest::newRow("full table -> limit") << wavs(u"notwave"_s) << 0 << wavs(u""_s) << noBox << LimitText << false << -1;
    QTest::newRow("nothing dropped -> no stop") << wavs(u""_s) << 0 << wavs(u""_s) << noBox << none << false << -1;
}

void TstDropintake::stops()
{
    QFETCH(QStringList, files);
    QFETCH(int, room);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, shown);
    QFETCH(QString, stoppedWith);
    QFETCH(bool, advised);
    QFETCH(int, refusedAt);

    QStringList paths;
    for (const QString& file : files)
        paths.append(m_dir.filePath(file));
    QStringList boxes;
    const DropIntake drop = takeDroppedFiles(paths, room, [&boxes](const QString& text) { boxes.append(text); });

    QCOMPARE(names(drop.tracks), taken);
    QCOMPARE(boxes, shown);
    QCOMPARE(drop.stoppedWith.value_or(QString()), stoppedWith);
    // value_or turns a missing stop text into an empty one, so this line checks separately that
    // the value is really absent.
    QCOMPARE(drop.stoppedWith.has_value(), !stoppedWith.isNull());
    QCOMPARE(drop.extensibleRefusal, advised ? u"ext.wavはPCMのWavデータではありません"_s : QString());
    QCOMPARE(drop.refusedAt, qsizetype(refusedAt));
    // Every taken track keeps the header it was read with, for the advice beside its row.
    for (const Track& track : drop.tracks) {
        QVERIFY(track.header);
        // Compares the kept header with the rate text of the same track, over rows that mix 48000
        // and 96000.
        QCOMPARE(track.header->sampleRate, track.texts.rate.toInt());
        QVERIFY(track.texts.elapsed.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstDropintake)
#include "tst_dropintake.moc"
