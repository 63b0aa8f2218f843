// The Create command: refusal, the empty table, the title list box, failed writes, and the documents
// folder taking the files when the program's folder cannot.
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

// Time, seconds and size are fixed filler. The tests vary just the name, which ends up in the
// title list, and the two formats, which decide whether the table is uniform.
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

// Both rows share bits and rate, so Create accepts the table. The second name has two dots, to
// show that the title loses just its last suffix.
void fillUniform(TrackTable& table)
{
    table.appendRows({track(u"track01.wav"_s, u"16"_s, u"48000"_s), track(u"my.song.wav"_s, u"16"_s, u"48000"_s)});
    // Totals are worked out after the rows are in, so they cover both.
    table.CalcTotals();
}

} // namespace

// The tests build their own temporary folder and table, so none depends on what another left
// behind. CreateProject takes the table, the program's folder, the documents folder and whether
// the title list is wanted.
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
    void documentsFolder_data();
    void documentsFolder();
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
    // Just the bit depth differs, 16 against 24, and that alone is enough for a refusal.
    table.appendRows({track(u"a.wav"_s, u"16"_s, u"48000"_s), track(u"b.wav"_s, u"24"_s, u"48000"_s)});
    table.CalcTotals();

    // The empty braces stand for no documents folder, so there is no second place to write to.
    const CreateOutcome outcome = CreateProject(table, dir.path(), {}, true);
    QCOMPARE(outcome.result, CreateOutcome::Result::Refused);
    QCOMPARE(outcome.statusText, u"Wavファイルが揃っていません！Bit・S_周波数をチェック！"_s);
    // The title list was asked for as well, yet a refusal leaves neither file.
    QCOMPARE(folderEntries(dir.path()), QStringList());
}

void TstCreateproject::emptyTableDoesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    table.CalcTotals();

    const CreateOutcome outcome = CreateProject(table, dir.path(), {}, true);
    // An empty table is its own result, apart from Refused, and has no status text for the window.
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

// Checks the result, the two texts and the bytes on disk for one successful Create.
void TstCreateproject::written()
{
    QFETCH(bool, titleList);
    QFETCH(QString, dirSuffix);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    fillUniform(table);

    const CreateOutcome outcome = CreateProject(table, dir.path() + dirSuffix, {}, titleList);
    QCOMPARE(outcome.result, CreateOutcome::Result::Written);
    // Built from the path without the suffix, so in the trailing-separator row the extra slash has
    // to be gone from both the message and the reported folder.
    QCOMPARE(outcome.statusText,
             u"処理終了： "_s + QDir::toNativeSeparators(dir.path()) + u"にMyProject.qvpを作成しました"_s);
    QCOMPARE(outcome.folder, QDir::toNativeSeparators(dir.path()));

    // The expected bytes come from the project writer itself. This shows that they reach the disk
    // unchanged under the right name; it does not check the project format.
    QCOMPARE(readFile(dir.filePath(u"MyProject.qvp"_s)), projectFileBytes(table, dir.path()));
    if (titleList) {
        // The whole folder listing is compared, so a leftover temporary file would fail the test
        // too.
        QCOMPARE(folderEntries(dir.path()), (QStringList{u"MyProject.qvp"_s, u"WavList.txt"_s}));
        // Titles are the names without ".wav", in row order, with a CR LF after each, the last one
        // included.
        QCOMPARE(readFile(dir.filePath(u"WavList.txt"_s)), QByteArray("track01\r\nmy.song\r\n"));
    } else {
        QCOMPARE(folderEntries(dir.path()), QStringList{u"MyProject.qvp"_s});
    }
}

// With the box unticked, an existing title list is neither rewritten nor deleted.
void TstCreateproject::untickedBoxKeepsEarlierTitleList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray earlier("from an earlier run\r\n");
    QVERIFY(writeFile(dir.filePath(u"WavList.txt"_s), earlier));
    TrackTable table;
    fillUniform(table);

    QCOMPARE(CreateProject(table, dir.path(), {}, false).result, CreateOutcome::Result::Written);
    QCOMPARE(readFile(dir.filePath(u"WavList.txt"_s)), earlier);
}

// The two rows pin the order of writing. The project goes first: if it fails, the title list is
// left alone, and if the title list fails, the new project stays.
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
    // Recognisable old content makes it possible to tell a file that was left alone from one that
    // was written again.
    const QByteArray earlier("from an earlier run\r\n");
    QVERIFY(writeFile(dir.filePath(other), earlier));
    TrackTable table;
    fillUniform(table);

    // No documents folder is given, so the failure has to be reported and cannot be avoided by
    // writing elsewhere.
    const CreateOutcome outcome = CreateProject(table, dir.path(), {}, true);
    QCOMPARE(outcome.result, CreateOutcome::Result::Failed);
    QCOMPARE(outcome.statusText, status);

    // The folder in the way must not be removed or replaced to make room for the file.
    QVERIFY(QFileInfo(dir.filePath(blocked)).isDir());
    // With the title list blocked, the project has been replaced by new bytes; with the project
    // blocked, the older title list is intact.
    QCOMPARE(readFile(dir.filePath(other)), projectWritten ? projectFileBytes(table, dir.path()) : earlier);
    // No half-written or temporary file is left beside the two names.
    QStringList expected{u"MyProject.qvp"_s, u"WavList.txt"_s};
    QCOMPARE(folderEntries(dir.path()), expected);
}

void TstCreateproject::documentsFolder_data()
{
    QTest::addColumn<QString>("documentsPlace"); // in the test folder; what stands there is set up below
    QTest::addColumn<QString>("inTheWay");       // "" nothing, "file": a file named Tremvale in documents
    QTest::addColumn<bool>("written");

    // The parent "home" does not exist either, so the whole chain of folders has to be made.
    QTest::newRow("documents folder missing: made with Tremvale in it") << u"home/Documents"_s << QString() << true;
    QTest::newRow("a file named Tremvale in documents: the project's write error")
        << u"home/Documents"_s << u"file"_s << false;
    QTest::newRow("no documents folder known: the project's write error") << QString() << QString() << false;
}

void TstCreateproject::documentsFolder()
{
    QFETCH(QString, documentsPlace);
    QFETCH(QString, inTheWay);
    QFETCH(bool, written);

    // Root writes into any folder, so the program's "folder" is a file: nothing can be created in it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(u"program"_s);
    QVERIFY(writeFile(program, "not a folder"));
    // The empty string is kept empty and not joined to the test folder, because it means that no
    // documents folder is known.
    const QString documents = documentsPlace.isEmpty() ? QString() : dir.filePath(documentsPlace);
    const QString folder = documents.isEmpty() ? QString() : documents + u"/Tremvale"_s;
    if (inTheWay == u"file"_s) {
        // The documents folder has to exist before a file can be placed where its Tremvale folder
        // would go.
        QVERIFY(QDir().mkpath(documents));
        QVERIFY(writeFile(folder, "in the way"));
    }
    TrackTable table;
    fillUniform(table);

    // A refused or empty Create makes no folder: the documents folder is made only to write into it.
    TrackTable mixed;
    mixed.appendRows({track(u"a.wav"_s, u"16"_s, u"48000"_s), track(u"b.wav"_s, u"24"_s, u"48000"_s)});
    QCOMPARE(CreateProject(mixed, program, documents, true).result, CreateOutcome::Result::Refused);
    QCOMPARE(CreateProject(TrackTable(), program, documents, true).result, CreateOutcome::Result::NothingToDo);
    // This has to come before the successful Create below, which makes the folder. The row with a
    // file in the way is left out because the test itself made documents there.
    if (inTheWay.isEmpty() && !documents.isEmpty())
        QVERIFY(!QFileInfo::exists(documents));

    const CreateOutcome outcome = CreateProject(table, program, documents, true);
    // The folder is reported on failure too: the one that was tried, or an empty string when there
    // was none.
    QCOMPARE(outcome.folder, QDir::toNativeSeparators(folder));
    if (written) {
        QCOMPARE(outcome.result, CreateOutcome::Result::Written);
        QCOMPARE(outcome.statusText,
                 u"処理終了： "_s + QDir::toNativeSeparators(folder) + u"にMyProject.qvpを作成しました"_s);
        // The project names the picture in the folder it went into.
        const QByteArray project = readFile(folder + u"/MyProject.qvp"_s);
        // The project's bytes depend on its folder, so they are built for the documents folder and
        // not for the program's.
        QCOMPARE(project, projectFileBytes(table, folder));
        QVERIFY(project.contains(QDir::toNativeSeparators(folder + u"/MyVScene.BMP"_s).toUtf8()));
        QCOMPARE(readFile(folder + u"/WavList.txt"_s), QByteArray("track01\r\nmy.song\r\n"));
    } else {
        QCOMPARE(outcome.result, CreateOutcome::Result::Failed);
        // The user sees the ordinary write error for the project; nothing in the text mentions the
        // second folder.
        QCOMPARE(outcome.statusText, u"MyProject.qvpを作成できませんでした。フォルダへの書き込みを確認してください"_s);
        // The file in the way keeps its content.
        if (!folder.isEmpty())
            QCOMPARE(readFile(folder), QByteArray("in the way"));
    }
    // The file standing in for the program's folder has to come through unchanged, whatever the
    // outcome.
    QCOMPARE(readFile(program), QByteArray("not a folder"));
}

// No window is involved, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstCreateproject)
#include "tst_createproject.moc"
