// The search for samples kept byte for byte: where a WAVE file's integer PCM lies, whatever chunks come
// before it, and hostile sizes and fields in every place the search reads one.
#include "convert/pcmlayout.h"

#include "wavbuilder.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// A format record; blockAlign 0 means channels * bits / 8.
QByteArray format(quint16 tag, quint16 channels, quint32 rate, quint16 bits, quint16 blockAlign = 0)
{
    const quint16 align = blockAlign ? blockAlign : quint16(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// The extensible record: cbSize 22, valid bits, channel mask, sub-format GUID of the given plain tag.
QByteArray extensible(quint16 subTag, quint16 validBits)
{
    return format(0xFFFE, 2, 48000, 24) + le16(22) + le16(validBits) + le32(3) + le16(subTag) +
           QByteArray::fromHex("000000001000800000aa00389b71");
}

QByteArray riff(const QByteArray& chunks, const char* id = "RIFF")
{
    return QByteArray(id) + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

const QByteArray Samples(48, '\x5a'); // four 24-bit stereo frames, six 16-bit stereo frames

} // namespace

class TstPcmLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void layout_data();
    void layout();
    void canonicalHeaderReadsBack();
};

void TstPcmLayout::layout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("bits");
    QTest::addColumn<qint64>("dataOffset");
    QTest::addColumn<qint64>("dataBytes");

    const QByteArray fmt16 = chunk("fmt ", format(1, 2, 48000, 16));
    const QByteArray data = chunk("data", Samples);
    QTest::newRow("canonical 16 bit") << riff(fmt16 + data) << true << 16 << qint64(44) << qint64(48);
    QTest::newRow("extensible 24 bit, PCM")
        << riff(chunk("fmt ", extensible(1, 24)) + data) << true << 24 << qint64(12 + 8 + 40 + 8) << qint64(48);
    QTest::newRow("extensible, 20 valid bits in 24")
        << riff(chunk("fmt ", extensible(1, 20)) + data) << true << 24 << qint64(12 + 8 + 40 + 8) << qint64(48);
    QTest::newRow("extensible float") << riff(chunk("fmt ", extensible(3, 24)) + data) << false << 0 << qint64(0)
                                      << qint64(0);
    QTest::newRow("odd chunk and its pad before the format")
        << riff(chunk("junk", "abc") + fmt16 + data) << true << 16 << qint64(12 + 12 + 24 + 8) << qint64(48);
    QTest::newRow("data before the format") << riff(data + fmt16) << false << 0 << qint64(0) << qint64(0);
    QTest::newRow("no data") << riff(fmt16) << false << 0 << qint64(0) << qint64(0);
    QTest::newRow("RF64 is not rewritten") << riff(fmt16 + data, "RF64") << false << 0 << qint64(0) << qint64(0);
    QTest::newRow("not WAVE") << QByteArray("RIFF\x10\0\0\0AVI " + fmt16) << false << 0 << qint64(0) << qint64(0);
    QTest::newRow("8 bit") << riff(chunk("fmt ", format(1, 2, 48000, 8)) + data) << false << 0 << qint64(0)
                           << qint64(0);
    QTest::newRow("float tag") << riff(chunk("fmt ", format(3, 2, 48000, 32)) + data) << false << 0 << qint64(0)
                               << qint64(0);
    QTest::newRow("block align that is not the frame")
        << riff(chunk("fmt ", format(1, 2, 48000, 16, 6)) + data) << false << 0 << qint64(0) << qint64(0);
    QTest::newRow("a cut file: whole frames of what is there")
        << riff(fmt16 + chunkHeader("data", 64) + Samples.left(47)) << true << 16 << qint64(44) << qint64(44);

    // Every size and field the search reads, at 0, 1, 2^31-1 and 2^32-1 (2^15-1 and 2^16-1 for 16-bit ones).
    for (const quint32 v : {0u, 1u, 2147483647u, 4294967295u}) {
        // A format chunk under 16 bytes has no record; a longer one runs past the file, and the walk past it
        // finds no samples.
        QTest::addRow("format chunk size %u", v)
            << riff(chunkHeader("fmt ", qint32(v)) + format(1, 2, 48000, 16) + data) << false << 0 << qint64(0)
            << qint64(0);
        // The samples are taken as far as the file holds whole frames.
        QTest::addRow("data size %u", v) << riff(fmt16 + chunkHeader("data", qint32(v)) + Samples) << true << 16
                                         << qint64(44) << qint64(std::min<qint64>(v, 48) / 4 * 4);
        // A small chunk (and its pad byte) is stepped over; a large one ends the walk past the file.
        const qint64 body = v <= 1 ? 2 * v : 0;
        QTest::addRow("chunk before the format, size %u", v)
            << riff(chunkHeader("junk", qint32(v)) + QByteArray(body, '\0') + fmt16 + data) << (v <= 1) << 16
            << qint64(12 + 8 + body + 24 + 8) << qint64(48);
        QTest::addRow("rate %u", v) << riff(chunk("fmt ", format(1, 2, v, 16)) + data) << (v == 1u || v == 2147483647u)
                                    << 16 << qint64(44) << qint64(48);
    }
    for (const quint16 v : {quint16(0), quint16(1), quint16(0x7FFF), quint16(0xFFFF)}) {
        // 2^15-1 channels of 16 bits make a frame larger than the file: no whole frame.
        const qint64 frames = v == 1 ? 48 : 0;
        QTest::addRow("channels %u", unsigned(v)) << riff(chunk("fmt ", format(1, v, 48000, 16)) + data)
                                                  << (v == 1 || v == 0x7FFF) << 16 << qint64(44) << frames;
        QTest::addRow("bits %u", unsigned(v))
            << riff(chunk("fmt ", format(1, 2, 48000, v, 4)) + data) << false << 0 << qint64(0) << qint64(0);
    }
}

void TstPcmLayout::layout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, found);
    QFETCH(int, bits);
    QFETCH(qint64, dataOffset);
    QFETCH(qint64, dataBytes);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"in.wav"_s);
    QVERIFY(writeFile(path, bytes));
    const std::optional<PcmLayout> layout = findPcmLayout(path);
    QCOMPARE(layout.has_value(), found);
    if (!found)
        return;
    QCOMPARE(layout->bits, bits);
    QCOMPARE(layout->dataOffset, dataOffset);
    QCOMPARE(layout->dataBytes, dataBytes);
    QVERIFY(layout->dataOffset + layout->dataBytes <= bytes.size());
}

// The header we write is one the search takes at its word.
void TstPcmLayout::canonicalHeaderReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.wav"_s);
    QVERIFY(writeFile(path, canonicalHeader(6, 96000, 24, 36) + QByteArray(36, '\0')));
    const std::optional<PcmLayout> layout = findPcmLayout(path);
    QVERIFY(layout);
    QCOMPARE(layout->channels, 6);
    QCOMPARE(layout->rate, 96000);
    QCOMPARE(layout->bits, 24);
    QCOMPARE(layout->dataOffset, CanonicalHeaderBytes);
    QCOMPARE(layout->dataBytes, qint64(36));
}

QTEST_GUILESS_MAIN(TstPcmLayout)
#include "tst_pcmlayout.moc"
