// Where Create writes: the program's folder when a file can be created there, else the folder
// "Tremvale" in the documents folder, made when missing.
#include "output/outputfolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Creates or overwrites the file and reports whether the full length was taken. A missing parent
// folder makes open() fail, and a failed write returns -1, which matches no length.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden entries are listed too, so a leftover probe file would show even if its name began with a
// dot.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// Covers the choice of folder by itself, without a project being written.
class TstOutputfolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choose_data();
    void choose();
};

void TstOutputfolder::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

// The columns hold words for a situation, and choose() turns them into real files and folders. A
// new word therefore needs a branch there as well.
void TstOutputfolder::choose_data()
{
    QTest::addColumn<QString>("program");   // "folder", "read-only folder", "file", "missing"
    QTest::addColumn<QString>("documents"); // "missing", "folder", "Tremvale is a file", "none known"
    QTest::addColumn<QString>("chosen");    // "program", "documents"
    QTest::addColumn<bool>("ready");

    QTest::newRow("writable program folder: used, documents untouched")
        << QStringLiteral("folder") << QStringLiteral("missing") << QStringLiteral("program") << true;
    // The bits do not stop root, and the decision follows what the file system allows, not the bits.
    QTest::newRow("read-only bits: documents for a user, the program folder for root")
        << QStringLiteral("read-only folder") << QStringLiteral("missing")
        << QString::fromLatin1(::geteuid() == 0 ? "program" : "documents") << true;
    // Neither "home" nor "Documents" exists in this row, so both are created on the way to
    // Tremvale.
    QTest::newRow("program path is a file: documents, made with its parents")
        << QStringLiteral("file") << QStringLiteral("missing") << QStringLiteral("documents") << true;
    QTest::newRow("program folder missing: existing documents folder used as it is")
        << QStringLiteral("missing") << QStringLiteral("folder") << QStringLiteral("documents") << true;
    // The path is still reported although it cannot be used; ready is what tells the caller not to
    // write there.
    QTest::newRow("a file named Tremvale in documents: not ready, left alone")
        << QStringLiteral("file") << QStringLiteral("Tremvale is a file") << QStringLiteral("documents") << false;
    // With both places ruled out the path is empty as well.
    QTest::newRow("no documents folder known: nowhere to write")
        << QStringLiteral("file") << QStringLiteral("none known") << QString() << false;
}

void TstOutputfolder::choose()
{
    QFETCH(QString, program);
    QFETCH(QString, documents);
    QFETCH(QString, chosen);
    QFETCH(bool, ready);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Just the path is formed here. In the "missing" row nothing is created under it.
    const QString programDir = dir.filePath(QStringLiteral("bin"));
    if (program == QStringLiteral("folder") || program == QStringLiteral("read-only folder"))
        QVERIFY(QDir().mkdir(programDir));
    // Read and execute without write: an ordinary user can enter and list the folder but not
    // create a file in it.
    if (program == QStringLiteral("read-only folder"))
        QVERIFY(QFile::setPermissions(programDir, QFile::ReadOwner | QFile::ExeOwner));
    if (program == QStringLiteral("file"))
        QVERIFY(writeFile(programDir, "program"));

    const QString documentsDir =
        documents == QStringLiteral("none known") ? QString() : dir.filePath(QStringLiteral("home/Documents"));
    const QString tremvale = dir.filePath(QStringLiteral("home/Documents/Tremvale"));
    if (documents == QStringLiteral("folder")) {
        // Makes the whole chain, including Tremvale itself, so the chooser finds it in place.
        QVERIFY(QDir().mkpath(tremvale));
        QVERIFY(writeFile(tremvale + QStringLiteral("/MyVScene.BMP"), "picture"));
    }
    if (documents == QStringLiteral("Tremvale is a file")) {
        QVERIFY(QDir().mkpath(documentsDir));
        QVERIFY(writeFile(tremvale, "in the way"));
    }

    const OutputFolder folder = ChooseOutputFolder(programDir, documentsDir);
    // Three outcomes: the program's folder, an empty path, or Tremvale inside documents.
    const QString expected = chosen == QStringLiteral("program") ? programDir : chosen.isEmpty() ? QString() : tremvale;
    QCOMPARE(folder.path, expected);
    QCOMPARE(folder.ready, ready);

    if (chosen == QStringLiteral("program")) {
        QVERIFY(IsWritableFolder(programDir));
        // Looks for the topmost folder, so even a half-made documents path would be noticed.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("home"))));
        // The probe leaves nothing behind.
        QCOMPARE(entries(programDir), QStringList());
    } else {
        // The second place is taken just when the first cannot be written, so the probe has to
        // agree with the choice made.
        QVERIFY(!IsWritableFolder(programDir));
    }
    if (chosen == QStringLiteral("documents") && ready) {
        QVERIFY(QFileInfo(tremvale).isDir());
        QVERIFY(IsWritableFolder(tremvale));
        // What was there before (the picture the project names) is kept; the probe leaves nothing.
        QCOMPARE(entries(tremvale),
                 documents == QStringLiteral("folder") ? QStringList{QStringLiteral("MyVScene.BMP")} : QStringList());
    }
    if (documents == QStringLiteral("Tremvale is a file"))
        QVERIFY(QFileInfo(tremvale).isFile());
    // Gives the owner write access back before QTemporaryDir deletes the tree. Where nothing
    // exists at the path the call just fails, and its result is ignored.
    QFile::setPermissions(programDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The tests need no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstOutputfolder)
#include "tst_outputfolder.moc"
