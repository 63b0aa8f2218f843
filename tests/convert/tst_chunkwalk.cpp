// The walk over RIFF-family chunk sizes that runs before the decoding library: hostile sizes in each
// place a size is read, and the files that must still reach the library.
#include "convert/chunkwalk.h"
#include "wavbuilder.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

// Builds small RIFF, RF64 and Wave64 files in memory and checks the verdict walkChunks gives on
// each. The builders write declared sizes separately from the bytes that follow, so a row can
// claim a size its file does not hold. walk_data pairs each byte array with an expected ChunkWalk,
// and walk runs once per pair. The enum must be a metatype to pass through Qt Test's data table.
Q_DECLARE_METATYPE(ChunkWalk)

namespace {

QByteArray le64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<quint64>(value, bytes.data());
    return bytes;
}

// Wave64 names its chunks by GUIDs: the RIFF four letters followed by a fixed tail.
QByteArray w64Guid(const char* id, bool riffTail)
{
    static const QByteArray riff = QByteArray::fromHex("2e91cf11a5d628db04c10000");
    static const QByteArray other = QByteArray::fromHex("f3acd3118cd100c04f8edb8a");
    return QByteArray(id, 4) + (riffTail ? riff : other);
}

// The size is written as given, never checked against body. A truthful one counts the chunk's own
// 24 header bytes (16 of GUID, 8 of size), so 64 bytes of samples need 88.
QByteArray w64Chunk(const char* id, quint64 size, const QByteArray& body)
{
    return w64Guid(id, false) + le64(size) + body;
}

// A Wave64 file: header, a "fmt " chunk, then the given chunks.
QByteArray w64(const QByteArray& chunks)
{
    const QByteArray format = w64Chunk("fmt ", 24 + 16, QByteArray::fromHex("01000200 80bb0000 00ee0200 04001000"));
    const QByteArray body = w64Guid("wave", false) + format + chunks;
    // The outer size counts its own header too: with one 88-byte data chunk, body is 16 + 40 + 88
    // = 144 and the size written is 168.
    return w64Guid("riff", true) + le64(quint64(24 + body.size())) + body;
}

} // namespace

class TstChunkWalk : public QObject
{
    Q_OBJECT

private slots:
    void walk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ChunkWalk>("expected");

        const QByteArray samples(64, '\x11');
        // All 64 sample bytes are appended whatever dataSize claims, so rows passing -1 or 0
        // declare a length that disagrees with the file.
        const auto withChunks = [&](const QList<QByteArray>& chunks, qint32 dataSize = 64) {
            WavShape shape = pcmShape(16, 48000, 2, dataSize);
            shape.chunksBeforeData = chunks;
            shape.dataBytes = 0;
            return wavBytes(shape) + samples;
        };
        QTest::newRow("canonical") << withChunks({}) << ChunkWalk::Sound;
        QTest::newRow("LIST of size 0") << withChunks({chunkHeader("LIST", 0)}) << ChunkWalk::Sound;
        QTest::newRow("odd chunk of size 1 with its pad") << withChunks({chunk("odd ", "x")}) << ChunkWalk::Sound;
        QTest::newRow("LIST of size 2^31-1") << withChunks({chunkHeader("LIST", 0x7FFFFFFF)}) << ChunkWalk::Impossible;
        QTest::newRow("LIST of size 2^32-1") << withChunks({chunkHeader("LIST", -1)}) << ChunkWalk::Impossible;
        QTest::newRow("unknown chunk of size 2^32-1") << withChunks({chunkHeader("junk", -1)}) << ChunkWalk::Impossible;
        QTest::newRow("INFO sub-chunk of size 2^32-1")
            << withChunks({chunk("LIST", "INFO" + chunkHeader("INAM", -1) + "tone")}) << ChunkWalk::Impossible;
        // Header and size add up to 8 + (2^32 - 8) = 2^32, which is 0 in 32-bit arithmetic: a walk
        // that wrapped would stay on this chunk forever.
        QTest::newRow("unknown INFO sub-chunk of size 2^32-8 (pointing back at itself)")
            << withChunks({chunk("LIST", "INFO" + chunkHeader("junk", -8) + "tone")}) << ChunkWalk::Impossible;
        // The LIST body ends after "tone", 4 bytes into a sub-chunk claiming 5. More file follows,
        // so only a check against the LIST's own end catches this.
        QTest::newRow("INFO sub-chunk one byte past its LIST")
            << withChunks({chunk("LIST", "INFO" + chunkHeader("INAM", 5) + "tone")}) << ChunkWalk::Impossible;
        QTest::newRow("INFO sub-chunks that fit")
            << withChunks({chunk("LIST", "INFO" + chunk("INAM", "tone"))}) << ChunkWalk::Sound;
        // The same size that is impossible for LIST is accepted for data.
        QTest::newRow("data of size 2^32-1 (a streaming placeholder)") << withChunks({}, -1) << ChunkWalk::Sound;
        QTest::newRow("data of size 0") << withChunks({}, 0) << ChunkWalk::Sound;
        QTest::newRow("RF64 with data deferred to ds64")
            << QByteArray("RF64") + withChunks({chunk("ds64", QByteArray(28, '\0'))}, -1).mid(4) << ChunkWalk::Sound;
        QTest::newRow("RF64 with a chunk past the end")
            << QByteArray("RF64") + withChunks({chunkHeader("ds64", 0x7FFFFFFF)}).mid(4) << ChunkWalk::Impossible;
        // The length is passed because the literal contains zero bytes. The form type decides
        // before the impossible LIST size can matter.
        QTest::newRow("RIFF but not WAVE")
            << QByteArray("RIFF\x04\0\0\0AVI LIST\xff\xff\xff\xff", 20) << ChunkWalk::NotRiff;
        QTest::newRow("FLAC") << QByteArray("fLaC\0\0\0\x22", 8) + QByteArray(34, '\0') << ChunkWalk::NotRiff;
        QTest::newRow("shorter than a RIFF header") << QByteArray("RIFF\0\0\0\0WAV") << ChunkWalk::NotRiff;
        QTest::newRow("empty") << QByteArray() << ChunkWalk::NotRiff;

        QTest::newRow("Wave64 with data") << w64(w64Chunk("data", 24 + 64, samples)) << ChunkWalk::Sound;
        QTest::newRow("Wave64 data of size 2^64-1") << w64(w64Chunk("data", ~quint64(0), samples)) << ChunkWalk::Sound;
        // Unlike a RIFF LIST of size 0, this cannot be an empty chunk: Wave64 sizes include the
        // header, so anything below 24 is impossible, and 0 would not move the walk forward.
        QTest::newRow("Wave64 chunk of size 0") << w64(w64Chunk("junk", 0, samples)) << ChunkWalk::Impossible;
        QTest::newRow("Wave64 chunk of size 1") << w64(w64Chunk("junk", 1, samples)) << ChunkWalk::Impossible;
        QTest::newRow("Wave64 chunk of size 2^31-1")
            << w64(w64Chunk("junk", 0x7FFFFFFF, samples)) << ChunkWalk::Impossible;
        QTest::newRow("Wave64 chunk of size 2^32-1")
            << w64(w64Chunk("junk", 0xFFFFFFFF, samples)) << ChunkWalk::Impossible;
        QTest::newRow("Wave64 chunk of size 2^64-1")
            << w64(w64Chunk("junk", ~quint64(0), samples)) << ChunkWalk::Impossible;
    }

    void walk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ChunkWalk, expected);
        // QBuffer reads through the pointer without copying, so bytes must outlive it.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(walkChunks(buffer), expected);
    }
};

QTEST_GUILESS_MAIN(TstChunkWalk)
#include "tst_chunkwalk.moc"
