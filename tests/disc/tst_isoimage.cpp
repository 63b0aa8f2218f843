// The read-back of an ISO image: genisoimage's own image of a small disc folder is read as the same
// tree and bytes; cut, changed and hostile images end in an error, never in a crash or a hang.
#include "noisetracks.h"

#include "disc/isoimage.h"
#include "disc/texts.h"

#include "wavbuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Reads four bytes, lowest first: 02 01 00 00 gives 258. The quint8 casts keep bytes from 0x80 up
// from being sign-extended where char is signed, which would set all the higher bits. The caller
// must make sure that at + 3 lies inside the array.
quint32 le32(const QByteArray& b, qint64 at)
{
    return quint32(quint8(b.at(at))) | quint32(quint8(b.at(at + 1))) << 8 | quint32(quint8(b.at(at + 2))) << 16 |
           quint32(quint8(b.at(at + 3))) << 24;
}

// Writes v both-endian at at, as ISO 9660 stores its numbers.
void setBoth32(QByteArray& b, qint64 at, quint32 v)
{
    // The low byte goes to both outer ends: 0x7FFFFFFF is stored as FF FF FF 7F, then 7F FF FF FF.
    // Both halves must change together, or the outcome would depend on which half the reader
    // takes.
    for (int k = 0; k < 4; ++k) {
        b[at + k] = char(v >> (8 * k));
        b[at + 7 - k] = char(v >> (8 * k));
    }
}

// The offset of the directory record named name (without version) in the directory at the extent.
qint64 recordOffset(const QByteArray& image, qint64 extent, const QByteArray& name)
{
    // Extents are counted in sectors of 2048 bytes. Only the directory's first sector is searched,
    // which is enough for the few names here.
    const qint64 start = extent * 2048;
    // A record's first byte is its length, which leads to the next record; a zero means that no
    // more follow in this sector.
    for (qint64 at = start; at < start + 2048 && image.at(at) != 0; at += quint8(image.at(at))) {
        // The name's length is at byte 32 of the record and the name itself starts at 33.
        const QByteArray found = image.mid(at + 33, quint8(image.at(at + 32)));
        // Files carry a version such as ";1" and directories do not. Asking for the semicolon
        // keeps a longer name with the same beginning from matching.
        if (found == name || found.startsWith(name + ';'))
            return at;
    }
    return -1;
}

// Lets the reader work on bytes in memory, so a changed image needs no file. A read past the end
// gives fewer bytes, or none, as mid() does.
IsoTree treeOf(const QByteArray& image)
{
    return readIsoTree([&](qint64 offset, qint64 count) { return image.mid(offset, count); }, image.size());
}

} // namespace

// initTestCase builds one folder and one image for all the slots, which treat both as read-only:
// they alter a copy of m_image or of the folder, so no row can disturb another. hostileFields_data
// also relies on initTestCase having run, since it reads m_rootExtent.
class TstIsoImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsTheTreeGenisoimageWrote();
    void comparison_data();
    void comparison();
    void hostileFields_data();
    void hostileFields();

private:
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_iso;
    QByteArray m_image;
    // A sector number, whereas m_videoTs is a byte offset into m_image.
    qint64 m_rootExtent = 0;
    qint64 m_videoTs = 0; // the record of VIDEO_TS in the root
};

// If a check fails here, Qt Test runs none of the other slots, so they may rely on the members
// being filled.
void TstIsoImage::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath(u"dvd"_s);
    QVERIFY(QDir().mkpath(m_folder + u"/VIDEO_TS"_s));
    QVERIFY(QDir().mkpath(m_folder + u"/AUDIO_TS"_s));
    QByteArray vob;
    // 6149 bytes, so the last sector is only partly used. The term k / 256 shifts the pattern
    // every 256 bytes; without it all full sectors would be alike and a mixed-up order would go
    // unnoticed.
    for (int k = 0; k < 3 * 2048 + 5; ++k)
        vob.append(char(k * 7 + k / 256));
    QVERIFY(writeFile(m_folder + u"/VIDEO_TS/VTS_01_1.VOB"_s, vob));
    QVERIFY(writeFile(m_folder + u"/VIDEO_TS/VTS_01_0.IFO"_s, "DVDVIDEO-VTS and the rest"));
    // An empty file has no data to find in the image, yet it must still be listed, with size 0.
    QVERIFY(writeFile(m_folder + u"/VIDEO_TS/VIDEO_TS.IFO"_s, QByteArray()));
    m_iso = m_dir.filePath(u"disc.iso"_s);
    // Without -dvd-video, which would want real IFOs: the tree is written the same way.
    QVERIFY(!runProgram(u"genisoimage"_s, {u"-quiet"_s, u"-V"_s, u"TEST"_s, u"-o"_s, m_iso, m_folder}).isNull());
    QFile file(m_iso);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_image = file.readAll();
    // The volume descriptor is in sector 16, the root's directory record at byte 156 of it, and
    // the extent at byte 2 of that record, little-endian half first.
    m_rootExtent = le32(m_image, 16 * 2048 + 156 + 2);
    m_videoTs = recordOffset(m_image, m_rootExtent, "VIDEO_TS");
    QVERIFY(m_videoTs > 0);
}

void TstIsoImage::readsTheTreeGenisoimageWrote()
{
    const IsoTree tree = treeOf(m_image);
    QCOMPARE(tree.error, QString());
    QCOMPARE(tree.imageBytes, m_image.size());
    QStringList paths;
    for (const IsoEntry& entry : tree.entries) {
        // Folders are written with a slash and files with their size, so one list comparison
        // checks kind, path and size together.
        paths.append(entry.path + (entry.folder ? u"/"_s : u" %1"_s.arg(entry.size)));
        if (entry.path == u"VIDEO_TS/VTS_01_1.VOB"_s) {
            QFile vob(m_folder + u"/VIDEO_TS/VTS_01_1.VOB"_s);
            QVERIFY(vob.open(QIODevice::ReadOnly));
            QCOMPARE(m_image.mid(entry.offset, entry.size), vob.readAll());
        }
    }
    // Sorted so that the test does not depend on the order in which the tree is walked.
    paths.sort();
    QCOMPARE(paths, QStringList({u"AUDIO_TS/"_s, u"VIDEO_TS/"_s, u"VIDEO_TS/VIDEO_TS.IFO 0"_s,
                                 u"VIDEO_TS/VTS_01_0.IFO 25"_s, u"VIDEO_TS/VTS_01_1.VOB 6149"_s}));
}

// What comparison() does to one side before comparing. Some values change the image's bytes and
// others the folder, while Missing and NamedPipe decide what stands at the image's path.
enum class IsoChange
{
    None,
    CutInHalf,
    CutByOneSector,
    VobByteChanged,
    FileAddedToFolder,
    FileRemovedFromFolder,
    Missing,
    NamedPipe,
};

// The text expected from compareIsoWithFolder, empty when image and folder agree. Files are
// compared in both directions, and the message names the first one at fault.
void TstIsoImage::comparison_data()
{
    QTest::addColumn<IsoChange>("change");
    QTest::addColumn<QString>("found");

    QTest::newRow("as written") << IsoChange::None << QString();
    QTest::newRow("half written, as a tool that exits 0 may leave it")
        << IsoChange::CutInHalf << u"ISOイメージを読めません(shorter than its volume)。"_s;
    // The length is held against the size the volume states, so a cut shows even where no file's
    // data is lost.
    QTest::newRow("the last sector missing")
        << IsoChange::CutByOneSector << u"ISOイメージを読めません(shorter than its volume)。"_s;
    QTest::newRow("one byte of the VOB changed")
        << IsoChange::VobByteChanged << u"ISOイメージの VIDEO_TS/VTS_01_1.VOB がフォルダのファイルと違います。"_s;
    QTest::newRow("a file the image lacks")
        << IsoChange::FileAddedToFolder << u"ISOイメージに VIDEO_TS/VTS_01_0.BUP がありません。"_s;
    QTest::newRow("a file the folder lacks")
        << IsoChange::FileRemovedFromFolder << u"ISOイメージにフォルダにない VIDEO_TS/VIDEO_TS.IFO があります。"_s;
    QTest::newRow("no image") << IsoChange::Missing << u"ISOイメージを読めません(cannot open)。"_s;
    // No writer ever opens this pipe, so a plain blocking open would wait forever; the row expects
    // an error instead.
    QTest::newRow("a named pipe in its place") << IsoChange::NamedPipe << u"ISOイメージを読めません(cannot open)。"_s;
}

void TstIsoImage::comparison()
{
    QFETCH(IsoChange, change);
    QFETCH(QString, found);

    // A new directory for each row, also because QFile::copy does not overwrite an existing file.
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"dvd"_s);
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : {u"VIDEO_TS"_s, u"AUDIO_TS"_s})
        QVERIFY(QDir().mkpath(folder + u'/' + name));
    for (const QString& name : {u"VTS_01_1.VOB"_s, u"VTS_01_0.IFO"_s, u"VIDEO_TS.IFO"_s}) {
        QVERIFY(QFile::copy(m_folder + u"/VIDEO_TS/"_s + name, folder + u"/VIDEO_TS/"_s + name));
    }
    QByteArray image = m_image;
    const QString iso = dir.filePath(u"disc.iso"_s);
    switch (change) {
    case IsoChange::None:
    case IsoChange::Missing:
    case IsoChange::NamedPipe:
        break;
    case IsoChange::CutInHalf:
        image.truncate(image.size() / 2);
        break;
    case IsoChange::CutByOneSector:
        image.chop(2048);
        break;
    case IsoChange::VobByteChanged: {
        // The VOB begins with k * 7 for k = 0 to 3, that is 00 07 0e 15. The length is given
        // because a C string would end at the leading zero byte.
        const qsizetype at = image.indexOf(QByteArray::fromRawData("\x00\x07\x0e\x15", 4));
        QVERIFY(at > 0);
        // Byte 4100 lies in the VOB's third sector. Flipping one bit is sure to change the byte
        // and leaves the size alone, so only a comparison of contents can find it.
        image[at + 4100] = char(image.at(at + 4100) ^ 0x40);
        break;
    }
    case IsoChange::FileAddedToFolder:
        QVERIFY(writeFile(folder + u"/VIDEO_TS/VTS_01_0.BUP"_s, "backup"));
        break;
    case IsoChange::FileRemovedFromFolder:
        QVERIFY(QFile::remove(folder + u"/VIDEO_TS/VIDEO_TS.IFO"_s));
        break;
    }
    if (change == IsoChange::NamedPipe)
        QVERIFY(!runProgram(u"mkfifo"_s, {iso}).isNull());
    else if (change != IsoChange::Missing)
        QVERIFY(writeFile(iso, image));
    QCOMPARE(compareIsoWithFolder(iso, folder), found);
}

void TstIsoImage::hostileFields_data()
{
    QTest::addColumn<qint64>("at"); // -1: the root record in the descriptor; -2: VIDEO_TS's record
    QTest::addColumn<int>("field"); // offset in the record or descriptor
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("error");

    // The descriptor's byte offset, 32768. The fields below are four-byte numbers stored in both
    // byte orders: the volume size at 80, a record's extent at 2 and its length at 10.
    constexpr qint64 Descriptor = 16 * 2048;
    const struct
    {
        const char* name;
        qint64 at;
        int field;
        QString error;
    } fields[] = {
        {"volume size", Descriptor, 80, u"a volume smaller than its descriptors"_s},
        {"root extent", -1, 2, u"a directory outside the volume"_s},
        {"root length", -1, 10, u"a directory too large"_s},
        {"VIDEO_TS extent", -2, 2, u"a directory outside the volume"_s},
        {"VIDEO_TS length", -2, 10, u"a directory too large"_s},
    };
    for (const auto& f : fields) {
        // The two smallest values and the two limits, the largest signed 32-bit number and the one
        // that reads as -1 when signed. Times 2048, both large ones need 64-bit arithmetic.
        for (const quint32 value : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            QString error = f.error;
            // Small values are inside the volume: what goes wrong then depends on what lies there.
            if (value <= 1 && f.field != 80)
                error = u"*"_s;
            // The volume size works the other way round: 0 and 1 are too small to hold the
            // descriptors, while a large value passes that check and leaves the outcome open.
            if (f.field == 80 && value > 1)
                error = u"*"_s;
            QTest::addRow("%s %u", f.name, value) << f.at << f.field << value << error;
        }
    }
    // Only the extent changes, so the walk would go down into the root again and again if it did
    // not notice the repeat.
    QTest::newRow("VIDEO_TS is the root again")
        << qint64(-2) << 2 << quint32(m_rootExtent) << u"a directory that contains itself"_s;
}

void TstIsoImage::hostileFields()
{
    QFETCH(qint64, at);
    QFETCH(int, field);
    QFETCH(quint32, value);
    QFETCH(QString, error);

    QByteArray image = m_image;
    // Turns the markers into byte offsets: -1 gives 32768 + 156 = 32924, -2 the record found by
    // initTestCase, and anything else is an offset already.
    const qint64 record = at == -1 ? 16 * 2048 + 156 : at == -2 ? m_videoTs : at;
    setBoth32(image, record + field, value);
    const IsoTree tree = treeOf(image);
    if (error == u"*"_s) {
        // Whatever it reads, it ends; what it lists lies inside the volume it states.
        for (const IsoEntry& entry : tree.entries)
            QVERIFY(entry.offset + entry.size <= tree.imageBytes);
    } else {
        QCOMPARE(tree.error, error);
        // A failed read returns no partial list, so a caller cannot take half a tree for a whole
        // one.
        QVERIFY(tree.entries.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstIsoImage)
#include "tst_isoimage.moc"
