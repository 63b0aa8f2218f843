// The Create command: refusal, the empty table, the title list box, failed writes, and the documents
// folder taking the files when the program's folder cannot.
#include "output/createproject.h"
#include "output/projectwriter.h"
#include "table/tracktable.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TrackRow track(const QString& name, const QString& bits, const QString& rate)
{
    TrackRow row;
    row.name = name;
    row.time = QStringLiteral(u"00:00:27:56");
    row.seconds = QStringLiteral(u"27.57");
    row.size = QStringLiteral(u"5292044");
    row.bits = bits;
    row.rate = rate;
    row.fullpath = QStringLiteral(u"/music/") + name;
    return row;
}

void fillUniform(TrackTable& table)
{
    table.appendRows({track(QStringLiteral(u"track01.wav"), QStringLiteral(u"16"), QStringLiteral(u"48000")),
                      track(QStringLiteral(u"my.song.wav"), QStringLiteral(u"16"), QStringLiteral(u"48000"))});
    table.CalcTotals();
}

QStringList entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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
    table.appendRows({track(QStringLiteral(u"a.wav"), QStringLiteral(u"16"), QStringLiteral(u"48000")),
                      track(QStringLiteral(u"b.wav"), QStringLiteral(u"24"), QStringLiteral(u"48000"))});
    table.CalcTotals();

    const CreateOutcome outcome = CreateProject(table, dir.path(), {}, true);
    QCOMPARE(outcome.result, CreateOutcome::Result::Refused);
    QCOMPARE(outcome.statusText, QStringLiteral(u"Wavファイルが揃っていません！Bit・S_周波数をチェック！"));
    QCOMPARE(entries(dir), QStringList());
}

void TstCreateproject::emptyTableDoesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrackTable table;
    table.CalcTotals();

    const CreateOutcome outcome = CreateProject(table, dir.path(), {}, true);
    QCOMPARE(outcome.result, CreateOutcome::Result::NothingToDo);
    QCOMPARE(outcome.statusText, QString());
    QCOMPARE(entries(dir), QStringList());
}

void TstCreateproject::written_data()
{
    QTest::addColumn<bool>("titleList");
    QTest::addColumn<QString>("dirSuffix");

    QTest::newRow("box ticked: project and title list") << true << QString();
    QTest::newRow("box unticked: project only") << false << QString();
    QTest::newRow("directory given with a trailing separator") << true << QStringLiteral(u"/");
}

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
    QCOMPARE(outcome.statusText, QStringLiteral(u"処理終了： ") + QDir::toNativeSeparators(dir.path()) +
                                     QStringLiteral(u"にMyProject.qvpを作成しました"));
    QCOMPARE(outcome.folder, QDir::toNativeSeparators(dir.path()));

    QCOMPARE(readFile(dir.filePath(QStringLiteral(u"MyProject.qvp"))), projectFileBytes(table, dir.path()));
    if (titleList) {
        QCOMPARE(entries(dir), (QStringList{QStringLiteral(u"MyProject.qvp"), QStringLiteral(u"WavList.txt")}));
        QCOMPARE(readFile(dir.filePath(QStringLiteral(u"WavList.txt"))), QByteArray("track01\r\nmy.song\r\n"));
    } else {
        QCOMPARE(entries(dir), QStringList{QStringLiteral(u"MyProject.qvp")});
    }
}

void TstCreateproject::untickedBoxKeepsEarlierTitleList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray earlier("from an earlier run\r\n");
    QVERIFY(writeFile(dir.filePath(QStringLiteral(u"WavList.txt")), earlier));
    TrackTable table;
    fillUniform(table);

    QCOMPARE(CreateProject(table, dir.path(), {}, false).result, CreateOutcome::Result::Written);
    QCOMPARE(readFile(dir.filePath(QStringLiteral(u"WavList.txt"))), earlier);
}

void TstCreateproject::failedWrite_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("projectWritten");

    QTest::newRow("folder named MyProject.qvp: nothing written, project named")
        << QStringLiteral(u"MyProject.qvp")
        << QStringLiteral(u"MyProject.qvpを作成できませんでした。フォルダへの書き込みを確認してください") << false;
    QTest::newRow("folder named WavList.txt: project written, title list named")
        << QStringLiteral(u"WavList.txt")
        << QStringLiteral(u"WavList.txtを作成できませんでした。フォルダへの書き込みを確認してください") << true;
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
    const QString other =
        blocked == QStringLiteral(u"MyProject.qvp") ? QStringLiteral(u"WavList.txt") : QStringLiteral(u"MyProject.qvp");
    const QByteArray earlier("from an earlier run\r\n");
    QVERIFY(writeFile(dir.filePath(other), earlier));
    TrackTable table;
    fillUniform(table);

    const CreateOutcome outcome = CreateProject(table, dir.path(), {}, true);
    QCOMPARE(outcome.result, CreateOutcome::Result::Failed);
    QCOMPARE(outcome.statusText, status);

    QVERIFY(QFileInfo(dir.filePath(blocked)).isDir());
    QCOMPARE(readFile(dir.filePath(other)), projectWritten ? projectFileBytes(table, dir.path()) : earlier);
    // No half-written or temporary file is left beside the two names.
    QStringList expected{QStringLiteral(u"MyProject.qvp"), QStringLiteral(u"WavList.txt")};
    QCOMPARE(entries(dir), expected);
}

void TstCreateproject::documentsFolder_data()
{
    QTest::addColumn<QString>("documentsPlace"); // in the test folder; what stands there is set up below
    QTest::addColumn<QString>("inTheWay");       // "" nothing, "file": a file named Tremvale in documents
    QTest::addColumn<bool>("written");

    QTest::newRow("documents folder missing: made with Tremvale in it")
        << QStringLiteral(u"home/Documents") << QString() << true;
    QTest::newRow("a file named Tremvale in documents: the project's write error")
        << QStringLiteral(u"home/Documents") << QStringLiteral(u"file") << false;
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
    const QString program = dir.filePath(QStringLiteral(u"program"));
    QVERIFY(writeFile(program, "not a folder"));
    const QString documents = documentsPlace.isEmpty() ? QString() : dir.filePath(documentsPlace);
    const QString folder = documents.isEmpty() ? QString() : documents + QStringLiteral(u"/Tremvale");
    if (inTheWay == QStringLiteral(u"file")) {
        QVERIFY(QDir().mkpath(documents));
        QVERIFY(writeFile(folder, "in the way"));
    }
    TrackTable table;
    fillUniform(table);

    // A refused or empty Create makes no folder: the documents folder is made only to write into it.
    TrackTable mixed;
    mixed.appendRows({track(QStringLiteral(u"a.wav"), QStringLiteral(u"16"), QStringLiteral(u"48000")),
                      track(QStringLiteral(u"b.wav"), QStringLiteral(u"24"), QStringLiteral(u"48000"))});
    QCOMPARE(CreateProject(mixed, program, documents, true).result, CreateOutcome::Result::Refused);
    QCOMPARE(CreateProject(TrackTable(), program, documents, true).result, CreateOutcome::Result::NothingToDo);
    if (inTheWay.isEmpty() && !documents.isEmpty())
        QVERIFY(!QFileInfo::exists(documents));

    const CreateOutcome outcome = CreateProject(table, program, documents, true);
    QCOMPARE(outcome.folder, QDir::toNativeSeparators(folder));
    if (written) {
        QCOMPARE(outcome.result, CreateOutcome::Result::Written);
        QCOMPARE(outcome.statusText, QStringLiteral(u"処理終了： ") + QDir::toNativeSeparators(folder) +
                                         QStringLiteral(u"にMyProject.qvpを作成しました"));
        // The project names the picture in the folder it went into.
        const QByteArray project = readFile(folder + QStringLiteral(u"/MyProject.qvp"));
        QCOMPARE(project, projectFileBytes(table, folder));
        QVERIFY(project.contains(QDir::toNativeSeparators(folder + QStringLiteral(u"/MyVScene.BMP")).toUtf8()));
        QCOMPARE(readFile(folder + QStringLiteral(u"/WavList.txt")), QByteArray("track01\r\nmy.song\r\n"));
    } else {
        QCOMPARE(outcome.result, CreateOutcome::Result::Failed);
        QCOMPARE(outcome.statusText,
                 QStringLiteral(u"MyProject.qvpを作成できませんでした。フォルダへの書き込みを確認してください"));
        if (!folder.isEmpty())
            QCOMPARE(readFile(folder), QByteArray("in the way"));
    }
    QCOMPARE(readFile(program), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TstCreateproject)
#include "tst_createproject.moc"
