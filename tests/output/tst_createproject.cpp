// The Create command: refusal, the empty table, the title list box and failed writes.
#include "output/createproject.h"
#include "output/projectwriter.h"
#include "table/tracktable.h"

#include "testfiles.h"
#include "wavbuilder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

TrackRow track(const QString& name, const QString& bits, const QString& rate)
{
    TrackRow row;
    row.name = name;
    row.time = u"00:00:27:56"_s;
    row.seconds = u"27.57"_s;
    row.size = u"5292044"_s;
    row.bits = bits;
    row.rate = rate;
    row.fullpath = u"/music/"_s + name;
    return row;
}

void fillUniform(TrackTable& table)
{
    table.appendRows({track(u"track01.wav"_s, u"16"_s, u"48000"_s), track(u"my.song.wav"_s, u"16"_s, u"48000"_s)});
    table.CalcTotals();
}

} // namespace

class TstCreateproject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mixedFormatsRefused();
    void emptyTableDoesNothing();
    void written_data();
    void written();
    void untickedBoxKeepsEarlierTitleList();
    void failedWrite_data();
    void failedWrite();
};

void TstCreateproject::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TstCreateproject::mixedFormatsRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    table.appendRows({track(u"a.wav"_s, u"16"_s, u"48000"_s), track(u"b.wav"_s, u"24"_s, u"48000"_s)});
    table.CalcTotals();

    const CreateOutcome outcome = CreateProject(table, dir.path(), true);
    QCOMPARE(outcome.result, CreateOutcome::Result::Refused);
    QCOMPARE(outcome.statusText, u"Wavファイルが揃っていません！Bit・S_周波数をチェック！"_s);
    QCOMPARE(folderEntries(dir.path()), QStringList());
}

void TstCreateproject::emptyTableDoesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    table.CalcTotals();

    const CreateOutcome outcome = CreateProject(table, dir.path(), true);
    QCOMPARE(outcome.result, CreateOutcome::Result::NothingToDo);
    QCOMPARE(outcome.statusText, QString());
    QCOMPARE(folderEntries(dir.path()), QStringList());
}

void TstCreateproject::written_data()
{
    QTest::addColumn<bool>("titleList");
    QTest::addColumn<QString>("dirSuffix");

    QTest::newRow("box ticked: project and title list") << true << QString();
    QTest::newRow("box unticked: project only") << false << QString();
    QTest::newRow("directory given with a trailing separator") << true << u"/"_s;
}

void TstCreateproject::written()
{
    QFETCH(bool, titleList);
    QFETCH(QString, dirSuffix);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    fillUniform(table);

    const CreateOutcome outcome = CreateProject(table, dir.path() + dirSuffix, titleList);
    QCOMPARE(outcome.result, CreateOutcome::Result::Written);
    QCOMPARE(outcome.statusText,
             u"処理終了： "_s + QDir::toNativeSeparators(dir.path()) + u"にMyProject.qvpを作成しました"_s);

    QCOMPARE(readFile(dir.filePath(u"MyProject.qvp"_s)), projectFileBytes(table, dir.path()));
    if (titleList) {
        QCOMPARE(folderEntries(dir.path()), (QStringList{u"MyProject.qvp"_s, u"WavList.txt"_s}));
        QCOMPARE(readFile(dir.filePath(u"WavList.txt"_s)), QByteArray("track01\r\nmy.song\r\n"));
    } else {
        QCOMPARE(folderEntries(dir.path()), QStringList{u"MyProject.qvp"_s});
    }
}

void TstCreateproject::untickedBoxKeepsEarlierTitleList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray earlier("from an earlier run\r\n");
    QVERIFY(writeFile(dir.filePath(u"WavList.txt"_s), earlier));
    TrackTable table;
    fillUniform(table);

    QCOMPARE(CreateProject(table, dir.path(), false).result, CreateOutcome::Result::Written);
    QCOMPARE(readFile(dir.filePath(u"WavList.txt"_s)), earlier);
}

void TstCreateproject::failedWrite_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("projectWritten");

    QTest::newRow("folder named MyProject.qvp: nothing written, project named")
        << u"MyProject.qvp"_s << u"MyProject.qvpを作成できませんでした。フォルダへの書き込みを確認してください"_s
        << false;
    QTest::newRow("folder named WavList.txt: project written, title list named")
        << u"WavList.txt"_s << u"WavList.txtを作成できませんでした。フォルダへの書き込みを確認してください"_s << true;
}

void TstCreateproject::failedWrite()
{
    QFETCH(QString, blocked);
    QFETCH(QString, status);
    QFETCH(bool, projectWritten);

    // Root may write into read-only folders, so a folder in the file's place makes the write fail.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(blocked));
    // Whichever of the two files is not blocked exists from an earlier run.
    const QString other = blocked == u"MyProject.qvp"_s ? u"WavList.txt"_s : u"MyProject.qvp"_s;
    const QByteArray earlier("from an earlier run\r\n");
    QVERIFY(writeFile(dir.filePath(other), earlier));
    TrackTable table;
    fillUniform(table);

    const CreateOutcome outcome = CreateProject(table, dir.path(), true);
    QCOMPARE(outcome.result, CreateOutcome::Result::Failed);
    QCOMPARE(outcome.statusText, status);

    QVERIFY(QFileInfo(dir.filePath(blocked)).isDir());
    QCOMPARE(readFile(dir.filePath(other)), projectWritten ? projectFileBytes(table, dir.path()) : earlier);
    // No half-written or temporary file is left beside the two names.
    QStringList expected{u"MyProject.qvp"_s, u"WavList.txt"_s};
    QCOMPARE(folderEntries(dir.path()), expected);
}

QTEST_GUILESS_MAIN(TstCreateproject)
#include "tst_createproject.moc"
