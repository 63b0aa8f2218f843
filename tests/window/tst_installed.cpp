// What an installed copy adds to the window: files named on the command line taken exactly as a drop
// of them, and the status naming the folder Create wrote into, which need not be the program's.
#include "testfiles.h"
#include "windowfixture.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Everything a drop can change, read back from a window as the user sees it.
QStringList shown(const Form1& window)
{
    QStringList texts;
    // Every list ends with a "|" entry, even an empty one, so a row that moves between lists
    // changes the result: two rows in List1 read a, b, |, | while one row each in List1 and List2
    // reads a, |, b, |.
    for (const int number : {1, 2, 7, 3, 4, 5, 6, 8}) {
        const auto* view = window.findChild<QListView*>(u"List"_s + QString::number(number));
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts.append(view->model()->index(row, view->modelColumn()).data().toString());
        texts.append(u"|"_s);
    }
    for (const char* name : {"sokyokusu", "soujikansu", "souflsz"})
        texts.append(window.findChild<QLabel*>(QString::fromLatin1(name))->text());
    const auto* status = window.findChild<QStatusBar*>(u"StatusBar1"_s)->findChild<QLabel*>();
    texts << status->text() << status->toolTip() << status->accessibleDescription();
    // The button's state joins the list as a word, so one comparison of two string lists covers
    // rows, totals, status and button together.
    texts.append(window.findChild<QPushButton*>(u"jikkou"_s)->isEnabled() ? u"enabled"_s : u"disabled"_s);
    return texts;
}

QLabel* statusOf(const Form1& window)
{
    return window.findChild<QStatusBar*>(u"StatusBar1"_s)->findChild<QLabel*>();
}

} // namespace

class TstInstalled : public WindowFixture
{
    Q_OBJECT

private slots:
    void commandLineFilesAsDrop_data();
    void commandLineFilesAsDrop();
    void statusNamesOutputFolder_data();
    void statusNamesOutputFolder();
};

// The rows fix only the files and the number of message boxes; what the window then shows is not
// spelled out, since the test takes it from the first window. b.wav stands before a.wav so that
// sorting by name would not pass for keeping the order.
void TstInstalled::commandLineFilesAsDrop_data()
{
    QTest::addColumn<QStringList>("files"); // in the fixture's folder
    QTest::addColumn<int>("boxCount");

    QTest::newRow("two files, in the order given") << QStringList{u"b.wav"_s, u"a.wav"_s} << 0;
    QTest::newRow("not WAVE in the middle: the same box, the first row kept")
        << QStringList{u"a.wav"_s, u"Bad.wav"_s, u"b.wav"_s} << 1;
    QTest::newRow("missing file: the same refusal") << QStringList{u"gone.wav"_s} << 1;
    QTest::newRow("a folder: as a drop of that folder") << QStringList{u"album"_s} << 1;
    QTest::newRow("44.1 kHz: Create disabled with the same advice") << QStringList{u"cd.wav"_s} << 0;
}

// Runs the same paths through AddFiles on the fixture's window and through a drop on a second one,
// then compares the two readings and the boxes pair by pair.
void TstInstalled::commandLineFilesAsDrop()
{
    QFETCH(QStringList, files);
    QFETCH(int, boxCount);

    // All the files are made for every row, whichever of them it names; gone.wav alone is never
    // made, which is what its row needs.
    wav16(u"a.wav"_s, 100);
    wav16(u"b.wav"_s, 250);
    wav(u"cd.wav"_s, pcmShape(16, 44100, 2, 17640));
    // Only the form type departs from an ordinary 16-bit 48 kHz stereo file, so the sample format
    // gives no other ground for refusing it.
    WavShape notWave = pcmShape(16, 48000, 2, 1920);
    notWave.formType = QByteArrayLiteral("AVI ");
    wav(u"Bad.wav"_s, notWave);
    QVERIFY(QDir().mkdir(filePath(u"album"_s)));
    wav16(u"album/c.wav"_s, 100);
    QStringList paths;
    for (const QString& file : files)
        paths.append(QDir::toNativeSeparators(filePath(file)));

    // Arranged before the call because the box opens while AddFiles runs; the second window needs
    // its own arrangement before the drop.
    closeNextMessageBox();
    window().AddFiles(paths);
    const QStringList fromCommandLine = shown(window());
    // A copy taken now, because boxes() goes on collecting: after the second window it holds both
    // windows' boxes, the first window's in front.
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
    // With boxCount 1 this compares box 1 with box 0; with boxCount 0 there is nothing to pair and
    // the loop does not run.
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

    const QString done = u"処理終了： %1にMyProject.qvpを作成しました"_s;
    QTest::newRow("program folder writable: written there, named") << true << false << done;
    QTest::newRow("program folder not writable: documents folder written, named") << false << false << done;
    QTest::newRow("documents folder cannot be made: the write error, the folder named")
        << false << true << u"MyProject.qvpを作成できませんでした。フォルダへの書き込みを確認してください"_s;
}

// Builds its own window from a program folder and a documents folder, presses Create on two
// tracks, and checks that the status, tooltip and accessible description agree on the folder, then
// that the project is really there.
void TstInstalled::statusNamesOutputFolder()
{
    QFETCH(bool, programWritable);
    QFETCH(bool, documentsBlocked);
    QFETCH(QString, status);

    // Root may write into any folder, so an unwritable program folder is a path with a file in its place.
    const QString program = programWritable ? programDir() : filePath(u"installed"_s);
    if (!programWritable) {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString documents = filePath(u"home/Documents"_s);
    // The folder expected in the texts. It is the one under documents even when that cannot be
    // made, since the tooltip and description still name it after a failed write.
    const QString folder = programWritable ? program : documents + u"/Tremvale"_s;
    if (documentsBlocked) {
        // Opening a file does not create its parent folders, so they are made first. In the other
        // rows this test leaves the documents folder unmade, and the program has to create the
        // whole path.
        QVERIFY(QDir().mkpath(documents));
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    Form1 installed(program, documents);
    installed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&installed));
    drop({wav16(u"one.wav"_s, 100), wav16(u"two.wav"_s, 200)}, &installed);
    QTest::mouseClick(installed.findChild<QPushButton*>(u"jikkou"_s), Qt::LeftButton);

    const QString native = QDir::toNativeSeparators(folder);
    // The failure text has no %1, and QString::arg warns when there is no place marker to fill, so
    // that text is used as it stands.
    const QString text = status.contains(u"%1"_s) ? status.arg(native) : status;
    const QLabel* line = statusOf(installed);
    QCOMPARE(line->text(), text);
    QCOMPARE(line->toolTip(), text + u"\n出力先フォルダ："_s + native);
    QCOMPARE(line->accessibleDescription(), u"状態。出力先フォルダ："_s + native);
    // After a successful write the button is disabled; after a failed one it stays enabled, so
    // Create can be pressed again.
    QCOMPARE(installed.findChild<QPushButton*>(u"jikkou"_s)->isEnabled(), documentsBlocked);
    if (!documentsBlocked) {
        const QAbstractItemModel* model = installed.findChild<QListView*>(u"List1"_s)->model();
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(readFile(folder + u"/MyProject.qvp"_s).contains("MyVScene.BMP"));
        // The project must hold the picture's full path in the folder written to, with native
        // separators and as UTF-8 bytes, not just the file name checked above.
        QVERIFY(readFile(folder + u"/MyProject.qvp"_s)
                    .contains(QDir::toNativeSeparators(folder + u"/MyVScene.BMP"_s).toUtf8()));
    }
}

QTEST_MAIN(TstInstalled)
#include "tst_installed.moc"
