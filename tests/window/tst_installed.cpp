// What an installed copy adds to the window: files named on the command line taken exactly as a drop
// of them, and the status naming the folder Create wrote into, which need not be the program's.
#include "windowfixture.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

namespace {

// Everything a drop can change, read back from a window as the user sees it.
QStringList shown(const Form1& window)
{
    QStringList texts;
    for (const int number : {1, 2, 7, 3, 4, 5, 6, 8}) {
        const auto* view = window.findChild<QListView*>(QStringLiteral("List") + QString::number(number));
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts.append(view->model()->index(row, view->modelColumn()).data().toString());
        texts.append(QStringLiteral("|"));
    }
    for (const char* name : {"sokyokusu", "soujikansu", "souflsz"})
        texts.append(window.findChild<QLabel*>(QString::fromLatin1(name))->text());
    const auto* status = window.findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->findChild<QLabel*>();
    texts << status->text() << status->toolTip() << status->accessibleDescription();
    texts.append(window.findChild<QPushButton*>(QStringLiteral("jikkou"))->isEnabled() ? QStringLiteral("enabled")
                                                                                       : QStringLiteral("disabled"));
    return texts;
}

QLabel* statusOf(const Form1& window)
{
    return window.findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->findChild<QLabel*>();
}

} // namespace

class TstInstalled : public WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandLineFilesAsDrop_data();
    void commandLineFilesAsDrop();
    void statusNamesOutputFolder_data();
    void statusNamesOutputFolder();
};

void TstInstalled::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TstInstalled::init()
{
    startWindow();
}

void TstInstalled::cleanup()
{
    stopWindow();
}

void TstInstalled::commandLineFilesAsDrop_data()
{
    QTest::addColumn<QStringList>("files"); // in the fixture's folder
    QTest::addColumn<int>("boxCount");

    QTest::newRow("two files, in the order given")
        << QStringList{QStringLiteral("b.wav"), QStringLiteral("a.wav")} << 0;
    QTest::newRow("not WAVE in the middle: the same box, the first row kept")
        << QStringList{QStringLiteral("a.wav"), QStringLiteral("Bad.wav"), QStringLiteral("b.wav")} << 1;
    QTest::newRow("missing file: the same refusal") << QStringList{QStringLiteral("gone.wav")} << 1;
    QTest::newRow("a folder: as a drop of that folder") << QStringList{QStringLiteral("album")} << 1;
    QTest::newRow("44.1 kHz: Create disabled with the same advice") << QStringList{QStringLiteral("cd.wav")} << 0;
}

void TstInstalled::commandLineFilesAsDrop()
{
    QFETCH(QStringList, files);
    QFETCH(int, boxCount);

    wav16(QStringLiteral("a.wav"), 100);
    wav16(QStringLiteral("b.wav"), 250);
    wav(QStringLiteral("cd.wav"), pcmShape(16, 44100, 2, 17640));
    WavShape notWave = pcmShape(16, 48000, 2, 1920);
    notWave.formType = QByteArrayLiteral("AVI ");
    wav(QStringLiteral("Bad.wav"), notWave);
    QVERIFY(QDir().mkdir(filePath(QStringLiteral("album"))));
    wav16(QStringLiteral("album/c.wav"), 100);
    QStringList paths;
    for (const QString& file : files)
        paths.append(QDir::toNativeSeparators(filePath(file)));

    closeNextMessageBox();
    window().AddFiles(paths);
    const QStringList fromCommandLine = shown(window());
    const QList<SeenBox> commandLineBoxes = boxes();
    QCOMPARE(commandLineBoxes.size(), boxCount);

    // The same files dropped on a second window over the same folders.
    Form1 other(programDir());
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    closeNextMessageBox();
    drop(paths, &other);
    QCOMPARE(shown(other), fromCommandLine);
    QCOMPARE(boxes().size(), 2 * boxCount);
    for (int k = 0; k < boxCount; ++k) {
        QCOMPARE(boxes().at(boxCount + k).text, commandLineBoxes.at(k).text);
        QCOMPARE(boxes().at(boxCount + k).title, commandLineBoxes.at(k).title);
        QCOMPARE(boxes().at(boxCount + k).icon, commandLineBoxes.at(k).icon);
    }
}

void TstInstalled::statusNamesOutputFolder_data()
{
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<bool>("documentsBlocked"); // a file named Tremvale in the documents folder
    QTest::addColumn<QString>("status");        // %1: the folder

    const QString done = QStringLiteral(u"処理終了： %1にMyProject.qvpを作成しました");
    QTest::newRow("program folder writable: written there, named") << true << false << done;
    QTest::newRow("program folder not writable: documents folder written, named") << false << false << done;
    QTest::newRow("documents folder cannot be made: the write error, the folder named")
        << false << true
        << QStringLiteral(u"MyProject.qvpを作成できませんでした。フォルダへの書き込みを確認してください");
}

void TstInstalled::statusNamesOutputFolder()
{
    QFETCH(bool, programWritable);
    QFETCH(bool, documentsBlocked);
    QFETCH(QString, status);

    // Root may write into any folder, so an unwritable program folder is a path with a file in its place.
    const QString program = programWritable ? programDir() : filePath(QStringLiteral("installed"));
    if (!programWritable) {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString documents = filePath(QStringLiteral("home/Documents"));
    const QString folder = programWritable ? program : documents + QStringLiteral("/Tremvale");
    if (documentsBlocked) {
        QVERIFY(QDir().mkpath(documents));
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    Form1 installed(program, documents);
    installed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&installed));
    drop({wav16(QStringLiteral("one.wav"), 100), wav16(QStringLiteral("two.wav"), 200)}, &installed);
    QTest::mouseClick(installed.findChild<QPushButton*>(QStringLiteral("jikkou")), Qt::LeftButton);

    const QString native = QDir::toNativeSeparators(folder);
    const QString text = status.contains(QStringLiteral("%1")) ? status.arg(native) : status;
    const QLabel* line = statusOf(installed);
    QCOMPARE(line->text(), text);
    QCOMPARE(line->toolTip(), text + QStringLiteral(u"\n出力先フォルダ：") + native);
    QCOMPARE(line->accessibleDescription(), QStringLiteral(u"状態。出力先フォルダ：") + native);
    QCOMPARE(installed.findChild<QPushButton*>(QStringLiteral("jikkou"))->isEnabled(), documentsBlocked);
    if (!documentsBlocked) {
        const QAbstractItemModel* model = installed.findChild<QListView*>(QStringLiteral("List1"))->model();
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(fileBytes(folder + QStringLiteral("/MyProject.qvp")).contains("MyVScene.BMP"));
        QVERIFY(fileBytes(folder + QStringLiteral("/MyProject.qvp"))
                    .contains(QDir::toNativeSeparators(folder + QStringLiteral("/MyVScene.BMP")).toUtf8()));
    }
}

QTEST_MAIN(TstInstalled)
#include "tst_installed.moc"
