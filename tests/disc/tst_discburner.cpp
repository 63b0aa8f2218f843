// Burning with xorriso against its pseudo-drive, a file standing in for a writer: the image is written
// and read back equal; a full disk, a written medium, a medium too small, a drive that writes wrong
// bytes and no drive at all each end with their reason and leave the image untouched. xorriso's lines are
// read with hostile numbers in them.
#include "noisetracks.h"

#include "disc/discburner.h"
#include "disc/texts.h"

#include "wavbuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as an empty array, so a comparison against real content fails
// instead of the helper stopping the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The image is built once and shared by the burn rows, which compare against m_image, the bytes
// kept in memory. Each row gets its own folder for the pseudo-drive, and PATH is the one piece of
// process-wide state a row may change.
class TstDiscBurner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void drives_data();
    void drives();
    void medium_data();
    void medium();
    void progressLines_data();
    void progressLines();
    void burn_data();
    void burn();
    void findsDrives();

private:
    QTemporaryDir m_dir;
    QString m_iso;
    QByteArray m_image;
    QByteArray m_path;
};

void TstDiscBurner::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_dir.isValid());
    m_path = qgetenv("PATH");
    const QString folder = m_dir.filePath(u"dvd"_s);
    QVERIFY(QDir().mkpath(folder + u"/VIDEO_TS"_s));
    QByteArray bytes;
    // The bytes k * 13 alone would repeat every 256 positions. The k / 251 term adds one per 251
    // bytes, so two bytes 256 apart always differ and displaced content does not look like the
    // original.
    for (int k = 0; k < 300000; ++k)
        bytes.append(char(k * 13 + k / 251));
    QVERIFY(writeFile(folder + u"/VIDEO_TS/VTS_01_1.VOB"_s, bytes));
    m_iso = m_dir.filePath(u"disc.iso"_s);
    // The test is for a null array, not an empty one: a quiet run that succeeds may print nothing.
    QVERIFY(!runProgram(u"genisoimage"_s, {u"-quiet"_s, u"-o"_s, m_iso, folder}).isNull());
    m_image = readAll(m_iso);
    // The image must be larger than the one file in it. This also stops the suite here when the
    // image could not be read, as readAll() then gives no bytes.
    QVERIFY(m_image.size() > 300000);
}

void TstDiscBurner::cleanup()
{
    qputenv("PATH", m_path);
}

void TstDiscBurner::drives_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("drives"); // "device|description"

    QTest::newRow("none") << u"Beginning to scan for devices ...\nxorriso : SORRY : No drives found\n"_s
                          << QStringList();
    QTest::newRow("one") << u"0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'\n"_s
                         << QStringList({u"/dev/sr0|HL-DT-ST DVDRAM GH24NSD1"_s});
    // Blanks inside the quotes are tidied: the one after PIONEER and the three before BDR-209D
    // each come out as a single blank. The version line yields no drive.
    QTest::newRow("two, and a line of something else")
        << u"xorriso 1.5.4 : RockRidge\n0  -dev '/dev/sr0' rwrw-- :  'A' 'B'\n"
           u"1  -dev '/dev/sr1' rwrw-- :  'PIONEER ' 'BD-RW   BDR-209D'\n"_s
        << QStringList({u"/dev/sr0|A B"_s, u"/dev/sr1|PIONEER BD-RW BDR-209D"_s});
}

void TstDiscBurner::drives()
{
    QFETCH(QString, output);
    QFETCH(QStringList, drives);
    QStringList found;
    for (const BurnDrive& drive : parseBurnDrives(output))
        found.append(drive.device + u'|' + drive.description);
    QCOMPARE(found, drives);
}

void TstDiscBurner::medium_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("freeBytes");

    // Builds the report around the two values that vary between rows, the state words and the
    // sector count with its trailing "s".
    const auto status = [](const char* state, const char* space) {
        return u"Drive current: -outdev 'stdio:/x'\nMedia current: stdio file, overwriteable\nMedia status : "_s +
               QLatin1StringView(state) + u"\nMedia space  : "_s + QLatin1StringView(space) + u"\n"_s;
    };
    // Sectors are 2048 bytes: 41067478 of them make 84,106,194,944 bytes, which needs 64-bit
    // arithmetic.
    QTest::newRow("blank, 41067478 sectors")
        << status("is blank", "41067478s") << int(BurnMedium::State::Blank) << qint64(41067478) * 2048;
    // An appendable disc counts as written although it has room left; state and free space are
    // read independently of each other.
    QTest::newRow("appendable") << status("is written , is appendable", "2294922s") << int(BurnMedium::State::Written)
                                << qint64(2294922) * 2048;
    QTest::newRow("closed") << status("is written , is closed", "0s") << int(BurnMedium::State::Written) << qint64(0);
    // Without a space line the free size is -1, unknown, which is kept apart from the 0 of a
    // closed disc.
    QTest::newRow("no disc") << u"Media current: is not present\n"_s << int(BurnMedium::State::Absent) << qint64(-1);
    QTest::newRow("a drive that cannot be had") << u"libburn : SORRY : Neither stdio-path nor its directory exist\n"_s
                                                << int(BurnMedium::State::Unknown) << qint64(-1);
    // chopped(1) drops the "s" before the count is converted. The largest, 4294967295, gives
    // 8,796,093,020,160 bytes.
    for (const char* sectors : {"1s", "2147483647s", "4294967295s"})
        QTest::addRow("blank, %s", sectors) << status("is blank", sectors) << int(BurnMedium::State::Blank)
                                            << QByteArray(sectors).chopped(1).toLongLong() * 2048;
    // The count does not fit 64 bits, so the size becomes unknown while the state is still read.
    QTest::newRow("blank, 40 digits of sectors") << status("is blank", "1234567890123456789012345678901234567890s")
                                                 << int(BurnMedium::State::Blank) << qint64(-1);
}

void TstDiscBurner::medium()
{
    QFETCH(QString, output);
    QFETCH(int, state);
    QFETCH(qint64, freeBytes);
    const BurnMedium medium = parseBurnMedium(output);
    QCOMPARE(int(medium.state), state);
    QCOMPARE(medium.freeBytes, freeBytes);
}

void TstDiscBurner::progressLines_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<double>("fraction"); // -1: none

    QTest::newRow("none") << u"Beginning to write data track.\n"_s << -1.0;
    // A total of zero has no fraction; dividing would give 0 / 0.
    QTest::newRow("0 of 0") << u"xorriso : UPDATE :    0 of    0 MB written [buf  50%]\n"_s << -1.0;
    // Output gathers many updates and the newest one counts: 100 / 400 = 0.25, not 10 / 400.
    QTest::newRow("the last of two")
        << u"xorriso : UPDATE :   10 of  400 MB written\nxorriso : UPDATE :  100 of  400 MB written\n"_s << 0.25;
    // A count above its total is dropped, not cut down to 1.0.
    QTest::newRow("more written than the whole") << u"xorriso : UPDATE : 4294967295 of 1 MB written\n"_s << -1.0;
    QTest::newRow("2147483647 of 2147483647") << u"2147483647 of 2147483647 MB written"_s << -1.0;
    // Nine digits are still taken, while the ten-digit pair in the row above gives no fraction
    // even though both of its numbers are equal.
    QTest::newRow("999999999 of 999999999") << u"999999999 of 999999999 MB written"_s << 1.0;
}

void TstDiscBurner::progressLines()
{
    QFETCH(QString, output);
    QFETCH(double, fraction);
    const std::optional<double> found = parseBurnProgress(output);
    QCOMPARE(found.value_or(-1.0), fraction);
}

// The situations burn() sets up. WrittenFile, FullDisk and NewFile run the real xorriso; TooSmall,
// WrongBytes and Killed put a shell script in its place.
enum class Drive
{
    NewFile,
    WrittenFile,
    FullDisk,
    NoDrive,
    TooSmall,
    WrongBytes,
    Killed,
};

void TstDiscBurner::burn_data()
{
    QTest::addColumn<Drive>("drive");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("text"); // %1: the drive, %2: the image; ends in ": " where only the start is known

    QTest::newRow("a new file")
        << Drive::NewFile << u"Burned"_s
        << u"%1 に書き込み、読み返した内容がISOイメージと一致することを確かめました(SHA-256: %3)。"_s;
    QTest::newRow("a written medium") << Drive::WrittenFile << u"Refused"_s
                                      << u"%1 のディスクは空ではありません。空のDVD-RかDVD+Rを入れてください。"_s;
    QTest::newRow("a full disk") << Drive::FullDisk << u"Failed"_s << u"書き込みに失敗しました: "_s;
    QTest::newRow("no writer")
        << Drive::NoDrive << u"Refused"_s
        << u"DVDに書き込めるドライブが見つかりません。ISOイメージ %2 は、ほかの書き込みプログラムで「イメージとして」書き込んでください。"_s;
    QTest::newRow("a medium too small") << Drive::TooSmall << u"Refused"_s
                                        << u"%1 のディスクの空き(約1MB)が、ISOイメージ(約1MB)より小さいです。"_s;
    QTest::newRow("xorriso killed while it writes")
        << Drive::Killed << u"Failed"_s << u"書き込みに失敗しました: xorriso が異常終了しました。"_s;
    QTest::newRow("a drive that writes zeros and says it is done")
        << Drive::WrongBytes
        << u"Failed"_s
        // The image's first 32 KiB are zeros too.
        << u"書き込んだディスクを読み返した内容がISOイメージと違います(32768バイト目)。"_s;
}

void TstDiscBurner::burn()
{
    QFETCH(Drive, drive);
    QFETCH(QString, outcome);
    QFETCH(QString, text);

    QTemporaryDir dir;
    QString device = u"stdio:"_s + dir.filePath(u"writer"_s);
    const QString bin = dir.filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    // Writes an executable script named xorriso and puts its folder first on PATH, so a program
    // started by that name is the script. The folder goes away with dir at the end of the row.
    const auto standIn = [&](const QByteArray& body) {
        const QString path = QDir(bin).filePath(u"xorriso"_s);
        QVERIFY(writeFile(path, "#!/bin/sh\n" + body));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_path);
    };
    switch (drive) {
    case Drive::NewFile:
        break;
    case Drive::WrittenFile:
        // The real xorriso writes the image once beforehand, so the burn under test meets a medium
        // that already holds data.
        QVERIFY(!runProgram(u"xorriso"_s, {u"-as"_s, u"cdrecord"_s, u"dev="_s + device, m_iso}).isNull());
        break;
    case Drive::FullDisk:
        // Linux fails every write to /dev/full with "no space left on device".
        device = u"stdio:/dev/full"_s;
        break;
    case Drive::NoDrive:
        // An empty device name stands for no drive found, and that row's message names only the
        // image.
        device.clear();
        break;
    case Drive::TooSmall:
        standIn("echo 'Media status : is blank'; echo 'Media space  : 10s'\n");
        break;
    case Drive::WrongBytes:
        // A call starting with -outdev is the question about the medium; any other call writes as
        // many zeros as the image has bytes and exits with success. The length is right, so only
        // comparing the content can show the difference. No space line is printed, and the burn is
        // expected to go ahead without one.
        standIn("case \"$1\" in -outdev) echo 'Media status : is blank';;\n"
                "*) head -c " +
                QByteArray::number(m_image.size()) + " /dev/zero > '" + QFile::encodeName(dir.filePath(u"writer"_s)) +
                "';; esac\n");
        break;
    case Drive::Killed:
        // After one progress line the shell kills itself with signal 9, so the process ends by a
        // crash and not with an exit code.
        standIn("case \"$1\" in -outdev) echo 'Media status : is blank';;\n"
                "*) echo 'xorriso : UPDATE :    1 of    2 MB written'; kill -9 $$;; esac\n");
        break;
    }
    // Taken after the medium was prepared and before the burn, to show at the end that a refused
    // disc kept its bytes.
    const QByteArray before = drive == Drive::WrittenFile ? readAll(dir.filePath(u"writer"_s)) : QByteArray();

    DiscBurner burner;
    // Both spies exist before burn() is called, so a result emitted straight from that call,
    // without a turn of the event loop, is counted too.
    QSignalSpy finished(&burner, &DiscBurner::finished);
    QSignalSpy steps(&burner, &DiscBurner::stepStarted);
    burner.burn(m_iso, device);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 120000);
    const BurnResult result = finished.first().first().value<BurnResult>();
    // replace() leaves a text without the marker as it is, so rows may use any subset of %1, %2
    // and %3.
    const QString expected =
        QString(text)
            .replace(u"%1"_s, device)
            .replace(u"%2"_s, QDir::toNativeSeparators(m_iso))
            .replace(u"%3"_s,
                     QString::fromLatin1(QCryptographicHash::hash(m_image, QCryptographicHash::Sha256).toHex()));
    if (expected.endsWith(u": "_s))
        QVERIFY2(result.text.startsWith(expected), qPrintable(result.text));
    else
        QCOMPARE(result.text, expected);
    // Indexed by the outcome's number, so the order must follow the enumerators of BurnResult's
    // outcome.
    const QString outcomes[] = {u"Burned"_s, u"Refused"_s, u"Failed"_s, u"Cancelled"_s};
    QCOMPARE(outcomes[int(result.outcome)], outcome);
    // The image is only ever read.
    QCOMPARE(readAll(m_iso), m_image);
    if (drive == Drive::NewFile) {
        // Only the start is compared: the pseudo-drive's file may hold more bytes after the image.
        QVERIFY(readAll(dir.filePath(u"writer"_s)).startsWith(m_image));
        // One step for writing and one for reading back.
        QCOMPARE(steps.count(), 2);
    }
    if (drive == Drive::WrittenFile)
        QCOMPARE(readAll(dir.filePath(u"writer"_s)), before);
}

void TstDiscBurner::findsDrives()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"xorriso"_s);
    // The script answers only when its first argument is -devices and fails otherwise, so this
    // checks the call as well as the parsing. The double quotes around the echoed line keep the
    // single quotes that mark the device and names.
    QVERIFY(writeFile(path, "#!/bin/sh\n[ \"$1\" = -devices ] || exit 1\n"
                            "echo \"0  -dev '/dev/sr0' rwrw-- :  'TEAC' 'DV-W28S'\"\n"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + m_path);
    DiscBurner burner;
    QSignalSpy found(&burner, &DiscBurner::drivesFound);
    burner.findDrives();
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 60000);
    const QList<BurnDrive> drives = found.first().first().value<QList<BurnDrive>>();
    QCOMPARE(drives.size(), 1);
    QCOMPARE(drives.first().device, u"/dev/sr0"_s);
    QCOMPARE(drives.first().description, u"TEAC DV-W28S"_s);
}

QTEST_GUILESS_MAIN(TstDiscBurner)
#include "tst_discburner.moc"
