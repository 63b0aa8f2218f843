/*
 * Reads the directory tree of an ISO 9660 image and checks the image against a folder on disk. The
 * parser takes its bytes through a read function given by the caller, starts at the root record in
 * the primary volume descriptor and walks the directories depth first into a flat list of paths,
 * offsets and sizes. Its first fault ends the walk and leaves an error with no entries. The
 * comparison runs this parser on the opened image, matches the paths in both directions, and only
 * then compares file contents at the listed offsets. Its result is empty when both agree.
 */
#include "isoimage.h"

#include "discfacts.h"
#include "texts.h"

#include "intake/safefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr qint64 Sector = DvdDisc::SectorBytes;
// The primary volume descriptor sits after the 16 sectors of the system area.
constexpr qint64 DescriptorSector = 16;
// Offsets in the primary volume descriptor; numbers are stored both-endian and the little-endian half
// is read.
constexpr qint64 VolumeBlocks = 80;
// Where the 16-bit block size is stored, not the size itself.
constexpr qint64 BlockSize = 128;
constexpr qint64 RootRecord = 156;
// Offsets in a directory record.
constexpr qint64 RecordExtent = 2;
constexpr qint64 RecordLength = 10;
constexpr qint64 RecordFlags = 25;
constexpr qint64 RecordNameLength = 32;
// The name follows 33 fixed bytes, so the shortest valid record, with a one-byte name, is 34 bytes
// long.
constexpr qint64 RecordName = 33;
constexpr int FlagFolder = 0x02;
// Set when a file goes on in a further record; such files are refused because an IsoEntry holds a
// single offset and size.
constexpr int FlagMultiExtent = 0x80;
// A disc's tree is VIDEO_TS and AUDIO_TS with some dozens of files; these bound a hostile one.
constexpr int MaxDepth = 8;
// Counts files and folders of the whole tree together, while MaxDirectoryBytes limits each
// directory by itself.
constexpr qsizetype MaxEntries = 4096;
constexpr qint64 MaxDirectoryBytes = 1 << 20;

// Widening each byte to qint64 before the shift keeps a high top byte from turning the number
// negative. The result is at most 4294967295, so multiplying it by Sector cannot overflow. The
// caller must make sure that four bytes exist at the offset.
qint64 le32(const QByteArray& b, qint64 at)
{
    return qint64(quint8(b.at(at))) | qint64(quint8(b.at(at + 1))) << 8 | qint64(quint8(b.at(at + 2))) << 16 |
           qint64(quint8(b.at(at + 3))) << 24;
}

int le16(const QByteArray& b, qint64 at)
{
    return quint8(b.at(at)) | quint8(b.at(at + 1)) << 8;
}

// Serves one read of one image: the entries, the first error and the folders already entered
// gather in its members.
class TreeReader
{
public:
    TreeReader(const std::function<QByteArray(qint64, qint64)>& read, qint64 imageSize)
        : m_read(read), m_imageSize(imageSize)
    {}

    IsoTree read()
    {
        // The size is tested first, so the fixed offsets used below lie inside the array.
        const QByteArray descriptor = m_read(DescriptorSector * Sector, Sector);
        if (descriptor.size() != Sector || quint8(descriptor.at(0)) != 1 || descriptor.mid(1, 5) != "CD001")
            return failed(QStringLiteral(u"no primary volume descriptor"));
        if (le16(descriptor, BlockSize) != Sector)
            return failed(QStringLiteral(u"a block size other than 2048"));
        // Must be set before readFolder runs, since inVolume measures every extent against it. An
        // image longer than its volume is accepted.
        m_tree.imageBytes = le32(descriptor, VolumeBlocks) * Sector;
        if (m_tree.imageBytes <= DescriptorSector * Sector)
            return failed(QStringLiteral(u"a volume smaller than its descriptors"));
        // A volume that states more than the image holds was cut short while it was written.
        if (m_imageSize < m_tree.imageBytes)
            return failed(QStringLiteral(u"shorter than its volume"));
        const QByteArray root = descriptor.mid(RootRecord, 34);
        if (quint8(root.at(0)) < RecordName + 1 || !(quint8(root.at(RecordFlags)) & FlagFolder))
            return failed(QStringLiteral(u"no root directory"));
        // The answer can be ignored: a fault is already stored in m_tree.error, and readIsoTree
        // drops the entries gathered before it.
        readFolder(le32(root, RecordExtent), le32(root, RecordLength), QString(), 0);
        return m_tree;
    }

private:
    IsoTree failed(const QString& error)
    {
        m_tree.error = error;
        m_tree.entries.clear();
        return m_tree;
    }

    // Keeps the first error and answers false, so each level of readFolder can return it straight
    // up.
    bool fail(const QString& error)
    {
        if (m_tree.error.isEmpty())
            m_tree.error = error;
        return false;
    }

    // Subtracts instead of adding offset and size, so the sum cannot overflow. In a volume of 4096
    // bytes, offset 2048 with size 2048 fits and size 2049 does not.
    bool inVolume(qint64 offset, qint64 size) const
    {
        return offset >= 0 && size >= 0 && offset <= m_tree.imageBytes && size <= m_tree.imageBytes - offset;
    }

    bool readFolder(qint64 extent, qint64 size, const QString& path, int depth)
    {
        if (depth > MaxDepth)
            return fail(QStringLiteral(u"folders nested too deep"));
        if (size > MaxDirectoryBytes)
            return fail(QStringLiteral(u"a directory too large"));
        if (!inVolume(extent * Sector, size))
            return fail(QStringLiteral(u"a directory outside the volume"));
        // A directory listed twice would be read for ever.
        if (m_folders.contains(extent))
            return fail(QStringLiteral(u"a directory that contains itself"));
        // Entered before the records are read, so a subfolder pointing back at this folder or one
        // above it is caught. Extents are never removed, so two folders sharing one extent are
        // refused too.
        m_folders.insert(extent);
        const QByteArray bytes = m_read(extent * Sector, size);
        if (bytes.size() != size)
            return fail(QStringLiteral(u"a directory cut short"));
        qint64 at = 0;
        while (at < size) {
            const int length = quint8(bytes.at(at));
            // A record never crosses a sector; a zero length ends the sector's records.
            if (length == 0) {
                // Moves to the next sector's start: from 100 to 2048, and from 2048 to 4096. It
                // always advances, so the loop ends.
                at = (at / Sector + 1) * Sector;
                continue;
            }
            // A record of 34 bytes at 2040 would end at 2073, in the next sector, and is refused.
            if (length < RecordName + 1 || at + length > size || at / Sector != (at + length - 1) / Sector)
                return fail(QStringLiteral(u"a malformed directory record"));
            const QByteArray record = bytes.mid(at, length);
            // Advanced before the skip below, or the folder's own record would be read again
            // without end.
            at += length;
            const int nameLength = quint8(record.at(RecordNameLength));
            if (RecordName + nameLength > length)
                return fail(QStringLiteral(u"a name longer than its record"));
            const QByteArray rawName = record.mid(RecordName, nameLength);
            // The folder itself and its parent.
            if (rawName == QByteArray(1, '\0') || rawName == QByteArray(1, '\1'))
                continue;
            const int flags = quint8(record.at(RecordFlags));
            if (flags & FlagMultiExtent)
                return fail(QStringLiteral(u"a file in several extents"));
            QString name = QString::fromLatin1(rawName);
            // The version goes first because it hides the final dot: "README.;1" becomes "README."
            // and then "README".
            const qsizetype version = name.lastIndexOf(u';');
            if (version >= 0)
                name.truncate(version);
            if (name.endsWith(u'.'))
                name.chop(1);
            // Tested after the trimming, which can itself leave a bad name: ";1" becomes empty and
            // "..;1" becomes ".". The path is later joined to the folder on disk, so it must not
            // lead elsewhere.
            if (name.isEmpty() || name == QStringLiteral(u".") || name == QStringLiteral(u"..") ||
                name.contains(u'/') || name.contains(QChar(0)))
                return fail(QStringLiteral(u"a name that is no file name"));
            if (m_tree.entries.size() >= MaxEntries)
                return fail(QStringLiteral(u"too many files"));
            IsoEntry entry;
            entry.path = path.isEmpty() ? name : path + u'/' + name;
            entry.folder = flags & FlagFolder;
            entry.offset = le32(record, RecordExtent) * Sector;
            entry.size = le32(record, RecordLength);
            // A folder's extent is checked as it is read.
            if (!entry.folder && !inVolume(entry.offset, entry.size))
                return fail(QStringLiteral(u"a file outside the volume"));
            m_tree.entries.append(entry);
            if (entry.folder && !readFolder(entry.offset / Sector, entry.size, entry.path, depth + 1))
                return false;
        }
        return true;
    }

    // A reference, not a copy: the caller's function must outlive the reader.
    const std::function<QByteArray(qint64, qint64)>& m_read;
    qint64 m_imageSize;
    IsoTree m_tree;
    QSet<qint64> m_folders;
};

} // namespace

IsoTree readIsoTree(const std::function<QByteArray(qint64 offset, qint64 count)>& read, qint64 imageSize)
{
    TreeReader reader(read, imageSize);
    IsoTree tree = reader.read();
    if (!tree.error.isEmpty())
        tree.entries.clear();
    return tree;
}

QString compareIsoWithFolder(const QString& isoPath, const QString& discDir,
                             const std::function<bool(double)>& progress)
{
    const std::unique_ptr<QFile> iso = openRegularFile(isoPath);
    if (!iso)
        return DiscTexts::IsoUnreadable.arg(QStringLiteral(u"cannot open"));
    // A failed seek gives an empty array, which the reader's size checks turn into an error.
    const IsoTree tree = readIsoTree(
        [&](qint64 offset, qint64 count) { return iso->seek(offset) ? iso->read(count) : QByteArray(); }, iso->size());
    if (!tree.error.isEmpty())
        return DiscTexts::IsoUnreadable.arg(tree.error);

    // The folder as the same relative paths; a link in it would be an error of the run's own making.
    const QDir root(discDir);
    QHash<QString, QFileInfo> folder;
    // Hidden and System bring in dot files and broken links, which would otherwise go unreported
    // when the image lacks them.
    QDirIterator it(discDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    qint64 totalBytes = 0;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        folder.insert(root.relativeFilePath(info.filePath()), info);
        if (info.isFile())
            totalBytes += info.size();
    }
    QSet<QString> seen;
    for (const IsoEntry& entry : tree.entries) {
        const auto found = folder.constFind(entry.path);
        // isDir follows links, so a link to a folder would pass as a folder without the isSymLink
        // test.
        if (found == folder.cend() || found->isDir() != entry.folder || found->isSymLink())
            return DiscTexts::IsoExtra.arg(entry.path);
        seen.insert(entry.path);
    }
    // The other direction: whatever no entry matched is missing from the image.
    for (auto k = folder.cbegin(); k != folder.cend(); ++k) {
        if (!seen.contains(k.key()))
            return DiscTexts::IsoMissing.arg(k.key());
    }

    constexpr qint64 Block = 256 * Sector;
    qint64 compared = 0;
    for (const IsoEntry& entry : tree.entries) {
        if (entry.folder)
            continue;
        const std::unique_ptr<QFile> file = openRegularFile(root.filePath(entry.path));
        // Equal sizes let the loop below cover the whole file by entry.size alone; an empty file
        // needs no reading.
        if (!file || file->size() != entry.size || !iso->seek(entry.offset))
            return DiscTexts::IsoFileDiffers.arg(entry.path);
        for (qint64 done = 0; done < entry.size;) {
            const qint64 n = std::min(Block, entry.size - done);
            const QByteArray want = file->read(n);
            // The length is tested first, since two equally short reads would otherwise compare as
            // equal.
            if (want.size() != n || iso->read(n) != want)
                return DiscTexts::IsoFileDiffers.arg(entry.path);
            done += n;
            compared += n;
            if (progress && !progress(double(compared) / double(std::max<qint64>(1, totalBytes))))
                return DiscTexts::Cancelled;
        }
    }
    return {};
}
