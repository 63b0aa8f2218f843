// The list of files to convert: which table rows are offered, what a target change keeps, duplicates,
// the target the first file chooses, the reasons a row shows, jobs out and results in, and files read
// off the GUI thread, including one whose reading never ends.
#include "convert/conversionlist.h"

#include "audiofixture.h"
#include "gate.h"
#include "wavbuilder.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the decoding library. A file's name says what it holds: "a_24_96000.wav" is 24-bit
// 96 kHz stereo, "f_32f_44100.wav" 32-bit float; a name without them is not audio; a name starting
// with "hang" is read until the gate opens, and is then not audio either.
ConversionList::Probe fakeProbe(const std::shared_ptr<Gate>& gate)
{
    return [gate](const QString& path) -> std::optional<SourceFormat> {
        const QString name = QFileInfo(path).completeBaseName();
        if (name.startsWith(u"hang"_s)) {
            gate->pass();
            return std::nullopt;
        }
        const QStringList parts = name.split(u'_');
        if (parts.size() != 3)
            return std::nullopt;
        SourceFormat format;
        format.container = SourceFormat::Container::Wav;
        format.isFloat = parts.at(1).endsWith(u'f');
        format.bits = QString(parts.at(1)).remove(u'f').toInt();
        format.rate = parts.at(2).toInt();
        format.channels = 2;
        return format;
    };
}

// A time limit no probe that answers can reach in a test, so only the stuck ones are given up on.
constexpr std::chrono::hours NeverLate{1};

// Table rows "/m/t0.wav", "/m/t1.wav", ... in formats like "16/44100"; "" is a row without a header.
QList<TableRow> tableOf(const QStringList& formats)
{
    QList<TableRow> rows;
    for (int k = 0; k < formats.size(); ++k) {
        TableRow row{{u"/m/t%1.wav"_s.arg(k), k}, std::nullopt};
        if (!formats.at(k).isEmpty()) {
            SourceFormat format;
            format.container = SourceFormat::Container::Wav;
            format.bits = formats.at(k).section(u'/', 0, 0).toInt();
            format.rate = formats.at(k).section(u'/', 1).toInt();
            format.channels = 2;
            row.format = format;
        }
        rows.append(row);
    }
    return rows;
}

// The list as shown: one "file | format | state" line per row.
QStringList shown(const ConversionList& list)
{
    QStringList lines;
    for (int row = 0; row < list.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list.columnCount(); ++column)
            cells.append(list.index(row, column).data().toString());
        lines.append(cells.join(u" | "_s));
    }
    return lines;
}

QStringList fileNames(const ConversionList& list)
{
    QStringList names;
    for (int row = 0; row < list.rowCount(); ++row)
        names.append(list.index(row, ConversionList::FileColumn).data().toString());
    return names;
}

ConvertResult resultOf(ConvertResult::Outcome outcome, const QString& reason, const QString& outputPath = {})
{
    ConvertResult result;
    result.outcome = outcome;
    result.reason = reason;
    result.outputPath = outputPath;
    return result;
}

constexpr auto Failed = ConvertResult::Outcome::Failed;
constexpr auto Refused = ConvertResult::Outcome::Refused;
constexpr auto Cancelled = ConvertResult::Outcome::Cancelled;
constexpr auto Converted = ConvertResult::Outcome::Converted;

} // namespace

class TstConversionList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init();
    void cleanup();

    void offeredRows_data();
    void offeredRows();
    void startTarget_data();
    void startTarget();
    void targetChange_data();
    void targetChange();
    void duplicates_data();
    void duplicates();
    void reasons_data();
    void reasons();
    void jobs_data();
    void jobs();
    void readsOffTheThread();
    void realFilesAreRead();
    void cueSheetTracks();
    void cueSheetsRefused_data();
    void cueSheetsRefused();
    void cueImagesReadByTheProbe();
    void taggedFilesInTrackOrder_data();
    void taggedFilesInTrackOrder();
    void albumJoining_data();
    void albumJoining();
    void probeThatNeverAnswers();
    void goesWhileAProbeIsStuck();

private:
    // Waits until every file added has been read or marked.
    static void waitForReading(const ConversionList& list);

    std::shared_ptr<Gate> m_gate;
    std::unique_ptr<ConversionList> m_list;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TstConversionList::init()
{
    m_gate = std::make_shared<Gate>();
    m_list = std::make_unique<ConversionList>(fakeProbe(m_gate));
    m_list->setProbeTimeout(NeverLate);
    m_tester = std::make_unique<QAbstractItemModelTester>(m_list.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TstConversionList::cleanup()
{
    m_tester.reset();
    m_list.reset();
    m_gate->release(); // a probe still stuck ends now
}

void TstConversionList::waitForReading(const ConversionList& list)
{
    const auto reading = [&] {
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.index(row, ConversionList::FormatColumn).data().toString() == u"読み込み中"_s)
                return true;
        }
        return false;
    };
    QTRY_VERIFY(!reading());
}

void TstConversionList::offeredRows_data()
{
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("files");

    const QStringList mixed{u"16/44100"_s, u"16/48000"_s, u"24/96000"_s, u"24/48000"_s};
    QTest::newRow("to 16/48: the CD rip and both 24-bit rows")
        << mixed << int(DvdTarget::Pcm16_48) << QStringList{u"t0.wav"_s, u"t2.wav"_s, u"t3.wav"_s};
    QTest::newRow("to 24/96: all but the 24/96 row")
        << mixed << int(DvdTarget::Pcm24_96) << QStringList{u"t0.wav"_s, u"t1.wav"_s, u"t3.wav"_s};
    QTest::newRow("a set already in the target: none")
        << QStringList{u"24/48000"_s, u"24/48000"_s} << int(DvdTarget::Pcm24_48) << QStringList{};
    QTest::newRow("empty table: none") << QStringList{} << int(DvdTarget::Pcm16_48) << QStringList{};
    QTest::newRow("a row without a header is offered for any target")
        << QStringList{u"16/48000"_s, u""_s} << int(DvdTarget::Pcm16_48) << QStringList{u"t1.wav"_s};
}

void TstConversionList::offeredRows()
{
    QFETCH(QStringList, formats);
    QFETCH(int, target);
    QFETCH(QStringList, files);

    m_list->setTableRows(tableOf(formats));
    m_list->chooseTarget(DvdTarget(target));

    QCOMPARE(fileNames(*m_list), files);
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const ConversionItem source = m_list->source(row);
        QCOMPARE(source.path, u"/m/t%1.wav"_s.arg(source.tableRow));
        // The whole path is there for the tool tip and for screen readers.
        QCOMPARE(m_list->index(row, 0).data(Qt::ToolTipRole).toString(), source.path);
        QCOMPARE(m_list->index(row, 0).data(Qt::AccessibleDescriptionRole).toString(), source.path);
    }
    QCOMPARE(m_list->headerData(0, Qt::Horizontal).toString(), u"ファイル"_s);
    QCOMPARE(m_list->headerData(1, Qt::Horizontal).toString(), u"見つかった形式"_s);
    QCOMPARE(m_list->headerData(2, Qt::Horizontal).toString(), u"状態"_s);
}

void TstConversionList::startTarget_data()
{
    QTest::addColumn<QStringList>("formats"); // of the table's rows
    QTest::addColumn<QStringList>("added");   // files added to the list afterwards
    QTest::addColumn<int>("chosen");          // a target the user picks right after adding; -1 none
    QTest::addColumn<QString>("target");

    QTest::newRow("first row 24/96: the set is made like it")
        << QStringList{u"24/96000"_s, u"16/44100"_s} << QStringList{} << -1 << u"24Bit/96kHz"_s;
    QTest::newRow("first row 16/48 with a 24/48 row after it")
        << QStringList{u"16/48000"_s, u"24/48000"_s} << QStringList{} << -1 << u"16Bit/48kHz"_s;
    QTest::newRow("first row a CD rip: 16/48") << QStringList{u"16/44100"_s} << QStringList{} << -1 << u"16Bit/48kHz"_s;
    QTest::newRow("first row 24/88.2: 24/96") << QStringList{u"24/88200"_s} << QStringList{} << -1 << u"24Bit/96kHz"_s;
    QTest::newRow("empty table, a float file added first: 24/48")
        << QStringList{} << QStringList{u"/a/f_32f_44100.wav"_s, u"/a/b_24_96000.wav"_s} << -1 << u"24Bit/48kHz"_s;
    QTest::newRow("empty table, a 24/96 file added first: 24/96")
        << QStringList{} << QStringList{u"/a/b_24_96000.wav"_s, u"/a/c_16_44100.wav"_s} << -1 << u"24Bit/96kHz"_s;
    QTest::newRow("the table's first row wins over an added file")
        << QStringList{u"16/48000"_s} << QStringList{u"/a/b_24_96000.wav"_s} << -1 << u"16Bit/48kHz"_s;
    QTest::newRow("the user's choice before the file is read stays")
        << QStringList{} << QStringList{u"/a/b_24_96000.wav"_s} << int(DvdTarget::Pcm16_48) << u"16Bit/48kHz"_s;
    QTest::newRow("nothing listed: 16/48") << QStringList{} << QStringList{} << -1 << u"16Bit/48kHz"_s;
}

void TstConversionList::startTarget()
{
    QFETCH(QStringList, formats);
    QFETCH(QStringList, added);
    QFETCH(int, chosen);
    QFETCH(QString, target);

    QSignalSpy moved(m_list.get(), &ConversionList::targetChanged);
    m_list->setTableRows(tableOf(formats));
    m_list->addFiles(added);
    if (chosen >= 0)
        m_list->chooseTarget(DvdTarget(chosen));
    waitForReading(*m_list);

    QCOMPARE(targetText(m_list->target()), target);
    // The dialog hears of every move the list makes itself, and the last one is where it stands.
    if (chosen < 0 && !moved.isEmpty())
        QCOMPARE(moved.last().at(0).value<DvdTarget>(), m_list->target());
    if (chosen >= 0)
        QVERIFY(moved.isEmpty());
}

void TstConversionList::targetChange_data()
{
    // The table holds t0 16/44.1, t1 24/96, t2 16/48; 16/48 is chosen, then x_24_48000.wav added.
    QTest::addColumn<bool>("run"); // t0 fails, t1 is stopped and x converted before the change
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after"); // once 24/96 is chosen

    QTest::newRow("untried rows not offered any more go, newly offered ones come in table order")
        << false
        << QStringList{u"t0.wav | 16Bit/44.1kHz 2ch | 待機中"_s, u"t1.wav | 24Bit/96kHz 2ch | 待機中"_s,
                       u"x_24_48000.wav | 24Bit/48kHz 2ch | 待機中"_s}
        << QStringList{u"t0.wav | 16Bit/44.1kHz 2ch | 待機中"_s, u"t2.wav | 16Bit/48kHz 2ch | 待機中"_s,
                       u"x_24_48000.wav | 24Bit/48kHz 2ch | 待機中"_s};
    QTest::newRow("tried rows stay with their results, even one no longer offered")
        << true
        << QStringList{u"t0.wav | 16Bit/44.1kHz 2ch | 変換できません：読み込みの途中でエラーになりました。"_s,
                       u"t1.wav | 24Bit/96kHz 2ch | 中止"_s, u"x_24_48000.wav | 24Bit/48kHz 2ch | 変換しました"_s}
        << QStringList{u"t0.wav | 16Bit/44.1kHz 2ch | 変換できません：読み込みの途中でエラーになりました。"_s,
                       u"t1.wav | 24Bit/96kHz 2ch | 中止"_s, u"t2.wav | 16Bit/48kHz 2ch | 待機中"_s,
                       u"x_24_48000.wav | 24Bit/48kHz 2ch | 変換しました"_s};
}

void TstConversionList::targetChange()
{
    QFETCH(bool, run);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    m_list->setTableRows(tableOf({u"16/44100"_s, u"24/96000"_s, u"16/48000"_s}));
    m_list->chooseTarget(DvdTarget::Pcm16_48);
    m_list->addFiles({u"/a/x_24_48000.wav"_s});
    waitForReading(*m_list);
    if (run) {
        QCOMPARE(m_list->startRun(u"/out"_s).size(), 3);
        m_list->finishRun({resultOf(Failed, u"読み込みの途中でエラーになりました。"_s),
                           resultOf(Cancelled, u"中止しました。"_s), resultOf(Converted, {}, u"/out/x.wav"_s)});
    }
    QCOMPARE(shown(*m_list), before);

    m_list->chooseTarget(DvdTarget::Pcm24_96);
    QCOMPARE(shown(*m_list), after);

    // Back to 16/48: a row that went comes back in its place, the untried t2 goes again.
    m_list->chooseTarget(DvdTarget::Pcm16_48);
    QCOMPARE(fileNames(*m_list), (QStringList{u"t0.wav"_s, u"t1.wav"_s, u"x_24_48000.wav"_s}));
}

void TstConversionList::duplicates_data()
{
    // The table holds /m/t0.wav (16/44.1), offered for 16/48.
    QTest::addColumn<QList<QStringList>>("additions"); // one addFiles call each
    QTest::addColumn<QStringList>("files");

    QTest::newRow("a file the table offers already")
        << QList<QStringList>{{u"/m/t0.wav"_s}} << QStringList{u"t0.wav"_s};
    QTest::newRow("the same file twice in one addition")
        << QList<QStringList>{{u"/a/b_16_44100.wav"_s, u"/a/b_16_44100.wav"_s}}
        << QStringList{u"t0.wav"_s, u"b_16_44100.wav"_s};
    QTest::newRow("the same file added again later")
        << QList<QStringList>{{u"/a/b_16_44100.wav"_s}, {u"/a/c_16_44100.wav"_s, u"/a/b_16_44100.wav"_s}}
        << QStringList{u"t0.wav"_s, u"b_16_44100.wav"_s, u"c_16_44100.wav"_s};
    QTest::newRow("a file of the same name in another folder is another file")
        << QList<QStringList>{{u"/a/b_16_44100.wav"_s, u"/b/b_16_44100.wav"_s}}
        << QStringList{u"t0.wav"_s, u"b_16_44100.wav"_s, u"b_16_44100.wav"_s};
}

void TstConversionList::duplicates()
{
    QFETCH(QList<QStringList>, additions);
    QFETCH(QStringList, files);

    m_list->setTableRows(tableOf({u"16/44100"_s}));
    for (const QStringList& paths : additions)
        m_list->addFiles(paths);
    waitForReading(*m_list);
    QCOMPARE(fileNames(*m_list), files);
}

void TstConversionList::reasons_data()
{
    // One added file is converted with this result; a converted copy then meets the table's intake.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");       // the result's
    QTest::addColumn<QString>("intakeReason"); // why the copy did not reach the table
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("workLeft");

    QTest::newRow("a failed file shows its reason")
        << int(Failed) << u"読み込みの途中でエラーになりました。"_s << QString()
        << u"変換できません：読み込みの途中でエラーになりました。"_s << true;
    QTest::newRow("a refused file shows its reason")
        << int(Refused) << u"メモリーが足りないため変換できません。"_s << QString()
        << u"変換できません：メモリーが足りないため変換できません。"_s << true;
    QTest::newRow("a stopped file shows only that it stopped")
        << int(Cancelled) << u"中止しました。"_s << QString() << u"中止"_s << true;
    QTest::newRow("a copy the intake refuses shows the intake's reason")
        << int(Converted) << QString() << u"x.wav　は、Wavデータではありません！"_s
        << u"変換しました：x.wav　は、Wavデータではありません！"_s << false;
    QTest::newRow("a copy that reached the table")
        << int(Converted) << QString() << QString() << u"変換しました"_s << false;
}

void TstConversionList::reasons()
{
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    QFETCH(QString, intakeReason);
    QFETCH(QString, state);
    QFETCH(bool, workLeft);

    m_list->addFiles({u"/a/x_16_44100.wav"_s});
    waitForReading(*m_list);
    QVERIFY(m_list->hasWork());
    const QList<ConvertJob> jobs = m_list->startRun(u"/out"_s);
    QCOMPARE(jobs.size(), 1);
    QVERIFY(m_list->isRunning());
    m_list->setJobStarted(0);
    QCOMPARE(shown(*m_list), QStringList{u"x_16_44100.wav | 16Bit/44.1kHz 2ch | 変換中"_s});

    const ConvertResult result = resultOf(ConvertResult::Outcome(outcome), reason, u"/out/x.wav"_s);
    m_list->setJobResult(0, result);
    const QList<ConvertedFile> converted = m_list->finishRun({result});
    QVERIFY(!m_list->isRunning());
    if (result.succeeded()) {
        QCOMPARE(converted.size(), 1);
        QCOMPARE(converted.at(0).source, (ConversionItem{u"/a/x_16_44100.wav"_s, -1}));
        QCOMPARE(converted.at(0).outputPath, u"/out/x.wav"_s);
        m_list->setIntakeReasons({intakeReason});
    } else {
        QVERIFY(converted.isEmpty());
    }
    QCOMPARE(m_list->index(0, ConversionList::StateColumn).data().toString(), state);
    QCOMPARE(m_list->index(0, ConversionList::StateColumn).data(Qt::ToolTipRole).toString(), state);
    // What failed or stopped is tried again by the next run; a converted file is not.
    QCOMPARE(m_list->hasWork(), workLeft);
    QCOMPARE(m_list->startRun(u"/out"_s).size(), workLeft ? 1 : 0);
}

void TstConversionList::jobs_data()
{
    QTest::addColumn<QString>("folder"); // as typed in the dialog
    QTest::addColumn<QString>("outputDir");

    QTest::newRow("a chosen folder") << u"/out/here"_s << u"/out/here"_s;
    QTest::newRow("blanks around a chosen folder") << u"  /out/here "_s << u"/out/here"_s;
    QTest::newRow("an empty folder: DVD beside the first file") << QString() << u"/m/DVD"_s;
    QTest::newRow("a blank folder: DVD beside the first file") << u"   "_s << u"/m/DVD"_s;
}

void TstConversionList::jobs()
{
    QFETCH(QString, folder);
    QFETCH(QString, outputDir);

    // Two table rows, a readable file, an unreadable one and one whose reading never ends. Only the
    // last is given a short time limit, so no file that answers is ever late, however busy the machine.
    m_list->setTableRows(tableOf({u"16/44100"_s, u"24/96000"_s}));
    m_list->chooseTarget(DvdTarget::Pcm24_48);
    m_list->addFiles({u"/a/b_24_44100.wav"_s, u"/a/bad.wav"_s});
    m_list->setProbeTimeout(std::chrono::milliseconds(100));
    m_list->addFiles({u"/a/hang.wav"_s});
    QCOMPARE(m_list->defaultFolder(), u"/m/DVD"_s);
    waitForReading(*m_list);

    const QList<ConvertJob> jobs = m_list->startRun(folder);
    QStringList sources;
    for (const ConvertJob& job : jobs) {
        sources.append(job.sourcePath);
        QCOMPARE(job.outputDir, outputDir);
        QCOMPARE(job.target, DvdTarget::Pcm24_48);
    }
    QCOMPARE(sources, (QStringList{u"/m/t0.wav"_s, u"/m/t1.wav"_s, u"/a/b_24_44100.wav"_s}));
    // Nothing is added and no target offered anew while a run goes.
    m_list->addFiles({u"/a/c_16_44100.wav"_s});
    QCOMPARE(m_list->rowCount(), 5);
    QVERIFY(m_list->startRun(folder).isEmpty());
}

void TstConversionList::readsOffTheThread()
{
    m_list->addFiles({u"/a/a_24_96000.wav"_s, u"/a/bad.wav"_s});
    // Both are being read; nothing can be converted yet.
    QCOMPARE(shown(*m_list),
             (QStringList{u"a_24_96000.wav | 読み込み中 | 待機中"_s, u"bad.wav | 読み込み中 | 待機中"_s}));
    QVERIFY(!m_list->hasWork());
    QVERIFY(m_list->startRun(u"/out"_s).isEmpty());

    waitForReading(*m_list);
    QCOMPARE(shown(*m_list), (QStringList{u"a_24_96000.wav | 24Bit/96kHz 2ch | 待機中"_s,
                                          u"bad.wav |  | 変換できません：音声ファイルとして読み込めません。"_s}));
    QVERIFY(m_list->hasWork());
}

void TstConversionList::realFilesAreRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString rip = dir.filePath(u"rip.wav"_s);
    const QString junk = dir.filePath(u"junk.wav"_s);
    QVERIFY(writeWav(rip, pcmShape(16, 44100, 2, 44100 * 4)));
    QVERIFY(writeFile(junk, QByteArray(64, 'x')));

    ConversionList list; // reads with the decoding library
    list.setProbeTimeout(NeverLate);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.addFiles({rip, junk});
    waitForReading(list);
    QCOMPARE(shown(list), (QStringList{u"rip.wav | 16Bit/44.1kHz 2ch | 待機中"_s,
                                       u"junk.wav |  | 変換できません：音声ファイルとして読み込めません。"_s}));
    QCOMPARE(list.target(), DvdTarget::Pcm16_48);
    QCOMPARE(list.defaultFolder(), dir.filePath(u"DVD"_s));
}

// A sheet's tracks are rows of their own, each converting its span under its title; the audio before
// track 1 is left out and its first track says so.
void TstConversionList::cueSheetTracks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 8 s of 44.1 kHz stereo: 588 frames per CD frame.
    QVERIFY(writeWav(dir.filePath(u"image.wav"_s), pcmShape(16, 44100, 2, 44100 * 4 * 8)));
    QVERIFY(writeFile(dir.filePath(u"album.cue"_s), u"FILE \"image.wav\" WAVE\r\n"
                                                    u"  TRACK 01 AUDIO\r\n    TITLE \"朝/夜\"\r\n"
                                                    u"    INDEX 01 00:01:00\r\n"
                                                    u"  TRACK 02 AUDIO\r\n    INDEX 00 00:03:00\r\n"
                                                    u"    INDEX 01 00:04:00\r\n"
                                                    u"  TRACK 03 AUDIO\r\n    TITLE \"先\"\r\n"
                                                    u"    INDEX 01 00:07:00\r\n"_s.toUtf8()));

    ConversionList list;
    list.setProbeTimeout(NeverLate);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The image dropped with its sheet is converted as the sheet's tracks only.
    list.addFiles({dir.filePath(u"image.wav"_s), dir.filePath(u"album.cue"_s)});
    waitForReading(list);
    QCOMPARE(
        shown(list),
        (QStringList{u"朝/夜 | 16Bit/44.1kHz 2ch | 待機中：トラック1のINDEX 01より前の音声(1.00秒)は変換しません。"_s,
                     u"02 | 16Bit/44.1kHz 2ch | 待機中"_s, u"先 | 16Bit/44.1kHz 2ch | 待機中"_s}));
    // Resampled to 48 kHz, the tracks run on into each other as one stream.
    QCOMPARE(list.index(0, ConversionList::FileColumn).data(Qt::ToolTipRole).toString(),
             dir.filePath(u"album.cue"_s) + u'\n' + dir.filePath(u"image.wav"_s) +
                 u"\n前後のトラックとつなげて変換します"_s);
    QCOMPARE(list.target(), DvdTarget::Pcm16_48);
    QCOMPARE(list.defaultFolder(), dir.filePath(u"DVD"_s));

    // The sheet and its image are listed once however often they are added.
    list.addFiles({dir.filePath(u"album.cue"_s), dir.filePath(u"image.wav"_s)});
    QCOMPARE(list.rowCount(), 3);

    // Track 1 runs from 1 s to track 2's INDEX 01, its pregap included; the last track to the end.
    const QList<ConvertJob> jobs = list.startRun({});
    QCOMPARE(jobs.size(), 3);
    QCOMPARE(jobs.at(0).sourcePath, dir.filePath(u"image.wav"_s));
    QCOMPARE(jobs.at(0).startFrame, 44100);
    QCOMPARE(jobs.at(0).frameCount, 3 * 44100);
    QCOMPARE(jobs.at(0).outputBaseName, u"01 朝／夜"_s);
    QCOMPARE(jobs.at(1).startFrame, 4 * 44100);
    QCOMPARE(jobs.at(1).frameCount, 3 * 44100);
    QCOMPARE(jobs.at(1).outputBaseName, u"02 image"_s);
    QCOMPARE(jobs.at(2).startFrame, 7 * 44100);
    QCOMPARE(jobs.at(2).frameCount, 44100);
    QCOMPARE(jobs.at(2).outputBaseName, u"03 先"_s);
    // The tracks come back to the table as added files; the note stays with the first.
    const QList<ConvertedFile> converted = list.finishRun(
        {resultOf(Converted, {}, u"/o/1.wav"_s), resultOf(Converted, {}, u"/o/2.wav"_s), resultOf(Failed, u"x"_s)});
    QCOMPARE(converted.size(), 2);
    QCOMPARE(converted.at(1).source.tableRow, -1);
    QCOMPARE(shown(list).first(),
             u"朝/夜 | 16Bit/44.1kHz 2ch | 変換しました：トラック1のINDEX 01より前の音声(1.00秒)は変換しません。"_s);
}

// A sheet that cannot be used stays one row with its reason; a good file beside it still converts.
void TstConversionList::cueSheetsRefused_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("state");

    QTest::newRow("no audio track") << "FILE \"image.wav\" WAVE\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"_ba
                                    << u"変換できません：キューシートにオーディオトラックがありません。"_s;
    QTest::newRow("neither UTF-8 nor Shift_JIS")
        << "FILE \"\xff\xfe\x80.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"_ba
        << u"変換できません：キューシートの文字コードがUTF-8でもShift_JISでもないため読み込めません。"_s;
    QTest::newRow("empty") << QByteArray() << u"変換できません：キューシートにオーディオトラックがありません。"_s;
}

void TstConversionList::cueSheetsRefused()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, state);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeWav(dir.filePath(u"image.wav"_s), pcmShape(16, 44100, 2, 44100 * 4)));
    QVERIFY(writeFile(dir.filePath(u"bad.cue"_s), sheet));
    QVERIFY(writeFile(dir.filePath(u"missing.cue"_s),
                      "FILE \"gone.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"_ba));

    ConversionList list;
    list.setProbeTimeout(NeverLate);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.addFiles({dir.filePath(u"bad.cue"_s), dir.filePath(u"missing.cue"_s), dir.filePath(u"image.wav"_s)});
    waitForReading(list);
    QCOMPARE(shown(list), (QStringList{u"bad.cue |  | "_s + state,
                                       u"01 |  | 変換できません：ファイル gone.flac が見つかりません。"_s,
                                       u"image.wav | 16Bit/44.1kHz 2ch | 待機中"_s}));
    const QList<ConvertJob> jobs = list.startRun({});
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.at(0).sourcePath, dir.filePath(u"image.wav"_s));
    QCOMPARE(jobs.at(0).frameCount, ConvertJob::AllFrames);
    QVERIFY(jobs.at(0).outputBaseName.isEmpty());
}

// A sheet's image is read by the list's own probe, as any file is: the stand-in holds the image named
// "hang..." and the sheet stays in reading until it is let go; the image is then not audio.
void TstConversionList::cueImagesReadByTheProbe()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeWav(dir.filePath(u"hang_16_44100.wav"_s), pcmShape(16, 44100, 2, 44100 * 4)));
    QVERIFY(writeFile(dir.filePath(u"album.cue"_s),
                      "FILE \"hang_16_44100.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"_ba));
    m_list->addFiles({dir.filePath(u"album.cue"_s)});
    QTRY_COMPARE(m_gate->blocked.load(), 1);
    QCOMPARE(shown(*m_list), QStringList{u"album.cue | 読み込み中 | 待機中"_s});
    m_gate->release();
    waitForReading(*m_list);
    QCOMPARE(m_gate->released.load(), 1);
    QVERIFY(!m_list->hasWork());
}

// Files added together that carry track numbers are listed album by album, disc by disc, track by
// track, in the places such files held; the others keep theirs. A title names the copy.
void TstConversionList::taggedFilesInTrackOrder_data()
{
    QTest::addColumn<QStringList>("files"); // name:title:album:track, in drop order; "-": no tag
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("names"); // the jobs' output base names, in list order

    QTest::newRow("an album given backwards")
        << QStringList{u"c.flac:Gamma:A:3"_s, u"b.flac:Beta:A:2"_s, u"a.flac:Alpha:A:1"_s}
        << QStringList{u"a.flac"_s, u"b.flac"_s, u"c.flac"_s}
        << QStringList{u"01 Alpha"_s, u"02 Beta"_s, u"03 Gamma"_s};
    QTest::newRow("an untagged file keeps its place")
        << QStringList{u"t2.flac:二:A:2"_s, u"plain.flac:-:-:-"_s, u"t1.flac:一:A:1"_s}
        << QStringList{u"t1.flac"_s, u"plain.flac"_s, u"t2.flac"_s} << QStringList{u"01 一"_s, QString(), u"02 二"_s};
    QTest::newRow("a title without a track number names the copy alone")
        << QStringList{u"x.flac:Solo:-:-"_s, u"y.flac:-:-:7"_s} << QStringList{u"x.flac"_s, u"y.flac"_s}
        << QStringList{u"Solo"_s, QString()};
    QTest::newRow("a title with a slash stays one name")
        << QStringList{u"z.flac:AC/DC:-:1"_s} << QStringList{u"z.flac"_s} << QStringList{u"01 AC／DC"_s};
}

void TstConversionList::taggedFilesInTrackOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, names);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList paths;
    for (const QString& file : std::as_const(files)) {
        const QStringList parts = file.split(u':');
        QByteArray tags[3];
        for (int k = 0; k < 3; ++k)
            tags[k] = parts.at(k + 1).toUtf8();
        const auto tag = [&](int k) { return tags[k] == "-" ? nullptr : tags[k].constData(); };
        paths.append(dir.filePath(parts.at(0)));
        QVERIFY(
            writeAudio(paths.last(), flacType(16), 44100, 1, tone(441, 1, 44100), AudioTags{tag(0), tag(1), tag(2)}));
    }

    ConversionList list;
    list.setProbeTimeout(NeverLate);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.addFiles(paths);
    waitForReading(list);
    QCOMPARE(fileNames(list), listed);
    QStringList made;
    for (const ConvertJob& job : list.startRun({}))
        made.append(job.outputBaseName);
    QCOMPARE(made, names);
}

void TstConversionList::probeThatNeverAnswers()
{
    // The stuck file is given up on soon; the other, added after it, is never late.
    m_list->setProbeTimeout(std::chrono::milliseconds(200));
    m_list->addFiles({u"/a/hang.wav"_s});
    m_list->setProbeTimeout(NeverLate);
    m_list->addFiles({u"/a/b_24_96000.wav"_s});
    QTRY_COMPARE(m_gate->blocked.load(), 1);

    // The other file is read meanwhile and can be converted; the stuck one waits for its time limit.
    QTRY_COMPARE(m_list->index(1, ConversionList::FormatColumn).data().toString(), u"24Bit/96kHz 2ch"_s);
    QVERIFY(m_list->hasWork());
    QTRY_COMPARE(
        shown(*m_list),
        (QStringList{
            u"hang.wav | 応答しません | 変換できません：ファイルの読み込みが数秒たっても終わらないため変換できません。"_s,
            u"b_24_96000.wav | 24Bit/96kHz 2ch | 待機中"_s}));
    // The first file chose the target as an empty format would; the stuck file is never converted.
    QCOMPARE(m_list->target(), DvdTarget::Pcm16_48);
    const QList<ConvertJob> jobs = m_list->startRun(u"/out"_s);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.at(0).sourcePath, u"/a/b_24_96000.wav"_s);

    // An answer after the limit changes nothing.
    m_gate->release();
    QTRY_COMPARE(m_gate->released.load(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(m_list->index(0, ConversionList::FormatColumn).data().toString(), u"応答しません"_s);
}

void TstConversionList::goesWhileAProbeIsStuck()
{
    m_list->addFiles({u"/a/hang.wav"_s});
    QTRY_COMPARE(m_gate->blocked.load(), 1);
    m_tester.reset();
    m_list.reset();

    // The stuck probe ends after the list has gone; its answer finds nobody.
    m_gate->release();
    QTRY_COMPARE(m_gate->released.load(), 1);
    QTest::qWait(50); // lets the thread deliver into the mailbox and end
    QCoreApplication::processEvents();
}

void TstConversionList::albumJoining_data()
{
    QTest::addColumn<QStringList>("files"); // "folder/name|rate|bits|album|track"
    QTest::addColumn<bool>("joining");
    QTest::addColumn<QList<bool>>("joinsNext");

    const QStringList album = {u"a/x.flac|44100|24|Live|1"_s, u"a/y.flac|44100|24|Live|2"_s,
                               u"b/z.flac|44100|24|Live|3"_s};
    QTest::newRow("one album, tracks 1 2 3 (two folders): joined") << album << true << QList<bool>{true, true, false};
    QTest::newRow("the same, joining turned off") << album << false << QList<bool>{false, false, false};
    QTest::newRow("tracks 1 and 3: not consecutive")
        << QStringList{u"a/x.flac|44100|24|Live|1"_s, u"a/y.flac|44100|24|Live|3"_s} << true
        << QList<bool>{false, false};
    QTest::newRow("two albums, tracks 1 and 2: apart")
        << QStringList{u"a/x.flac|44100|24|Live|1"_s, u"a/y.flac|44100|24|Studio|2"_s} << true
        << QList<bool>{false, false};
    QTest::newRow("one album in 24 and 16 bits: apart")
        << QStringList{u"a/x.flac|44100|24|Live|1"_s, u"a/y.flac|44100|16|Live|2"_s} << true
        << QList<bool>{false, false};
    QTest::newRow("one album at the target's rate: nothing to join")
        << QStringList{u"a/x.flac|48000|24|Live|1"_s, u"a/y.flac|48000|24|Live|2"_s} << true
        << QList<bool>{false, false};
    QTest::newRow("untagged, unnumbered files of one folder: apart")
        << QStringList{u"a/x.flac|44100|24||"_s, u"a/y.flac|44100|24||"_s} << true << QList<bool>{false, false};
    QTest::newRow("untagged files numbered 01 02 in one folder: joined")
        << QStringList{u"a/01 x.flac|44100|24||"_s, u"a/02 y.flac|44100|24||"_s} << true << QList<bool>{true, false};
    QTest::newRow("untagged files numbered 01 02 in two folders: apart")
        << QStringList{u"a/01 x.flac|44100|24||"_s, u"b/02 y.flac|44100|24||"_s} << true << QList<bool>{false, false};
}

// Which of an album's files join into one stream: the jobs say so, and the rows' tool tips show it.
void TstConversionList::albumJoining()
{
    QFETCH(QStringList, files);
    QFETCH(bool, joining);
    QFETCH(QList<bool>, joinsNext);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList paths;
    for (const QString& file : files) {
        const QStringList f = file.split(u'|');
        const QString path = dir.filePath(f.at(0));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QByteArray albumTag = f.at(3).toUtf8();
        const QByteArray trackTag = f.at(4).toUtf8();
        AudioTags tags;
        if (!albumTag.isEmpty())
            tags = {"T", albumTag.constData(), trackTag.constData()};
        QVERIFY(writeAudio(path, flacType(f.at(2).toInt()), f.at(1).toInt(), 2, tone(441, 2, f.at(1).toInt()), tags));
        paths << path;
    }
    ConversionList list;
    list.setProbeTimeout(NeverLate);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.chooseTarget(DvdTarget::Pcm24_48);
    list.setJoining(joining);
    list.addFiles(paths);
    waitForReading(list);
    QCOMPARE(list.rowCount(), files.size());
    for (int row = 0; row < list.rowCount(); ++row) {
        const bool joined = joinsNext.at(row) || (row > 0 && joinsNext.at(row - 1));
        QCOMPARE(list.index(row, ConversionList::FileColumn)
                     .data(Qt::ToolTipRole)
                     .toString()
                     .endsWith(u"前後のトラックとつなげて変換します"_s),
                 joined);
    }
    const QList<ConvertJob> jobs = list.startRun(dir.filePath(u"DVD"_s));
    QList<bool> got;
    for (const ConvertJob& job : jobs)
        got << job.joinsNext;
    QCOMPARE(got, joinsNext);
    list.finishRun({});
}

QTEST_GUILESS_MAIN(TstConversionList)
#include "tst_conversionlist.moc"
