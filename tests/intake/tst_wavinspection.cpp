// The WAV header walk: every accepted shape, every rejection and its report, special and huge files.
#include "intake/numbertexts.h"
#include "intake/texts.h"
#include "intake/wavinspection.h"
#include "wavbuilder.h"

#include <QBuffer>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// 2^31 is the shortest length refused as too large: 2147483647 bytes pass, 2147483648 do not. The
// 1 is widened before the shift because 2^31 does not fit a signed 32-bit int.
constexpr qint64 TwoGiB = qint64(1) << 31;

// A buffer that counts what the walk asks of it, to show that chunk bodies are skipped, not read.
class CountingBuffer : public QBuffer
{
public:
    // QBuffer keeps the pointer and makes no copy, so the byte array has to outlive this object.
    // The tests declare the array first, which makes it the later of the two to be destroyed.
    explicit CountingBuffer(QByteArray* bytes) : QBuffer(bytes) {}
    qint64 bytesRead = 0;
    // Counts calls, including those that deliver nothing, so a value of 0 proves the device was
    // not touched at all.
    int reads = 0;

protected:
    // QIODevice calls this when it needs bytes from the device itself, and may answer small reads
    // out of its own buffer. The counters therefore measure traffic to the device, which can
    // differ from the number of read calls the walk makes.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = QBuffer::readData(data, maxSize);
        ++reads;
        // A failed read returns -1. Clamping it to 0 keeps a failure from lowering the total and
        // hiding bytes that were read.
        bytesRead += qMax<qint64>(n, 0);
        return n;
    }
};

// Three chunks take 26 bytes: one of 10 (8 header, 1 body, 1 pad) and two bare 8-byte headers. A
// count of 30000 thus gives 10000 * 10 + 20000 * 8 = 260000 bytes.
QByteArray manyEmptyChunks(int count)
{
    QByteArray out;
    // Ten bytes per chunk is the upper bound, so the loop appends without reallocating.
    out.reserve(count * 10);
    for (int i = 0; i < count; ++i) {
        // Mix 8- and 10-byte chunks so headers straddle every read boundary.
        out += i % 3 == 0 ? chunk(QByteArrayLiteral("odd "), QByteArrayLiteral("x"))
                          : chunkHeader(QByteArrayLiteral("junk"), 0);
    }
    return out;
}

// One file that has to pass, with the values both entry points must report for it. The cases are
// brace-initialised by position, so a new field has to go at the end or be added to each case in
// the same place.
struct Accepted
{
    const char* row;
    QByteArray bytes;
    // Compared as text, so a fraction such as 27.5625 is checked digit by digit with no rounding
    // tolerance.
    QString duration;
    QString bits;
    QString rate;
    // The size field as stored in the data chunk's header, which may differ from the number of
    // audio bytes in the file.
    qint32 dataSize;
    // Position of the first audio byte, just after the 8-byte data header. In the plainest shape
    // that is 12 (RIFF header) + 8 + 16 (format chunk) + 8 = 44.
    qint64 dataOffset;
};

// The cases start from a plain PCM shape and bend one aspect of it, so a failing row points at one
// rule. The list is built anew on each call and serves both accepted_data() and
// everyPathClosesTheFile().
QList<Accepted> acceptedCases()
{
    QList<Accepted> cases;
    // 48000 samples * 2 channels * 2 bytes = 192000 bytes per second, the rate behind most of the
    // durations below.
    cases.append({"canonical 44-byte header, 192000 bytes at 192000 B/s -> 1", wavBytes(pcmShape(16, 48000, 2, 192000)),
                  u"1"_s, u"16"_s, u"48000"_s, 192000, 44});

    WavShape fmt18 = pcmShape(16, 48000, 2, 96000);
    // Two bytes beyond the 16-byte format record move the audio from 44 to 46. The duration is
    // 96000 / 192000 = 0.5.
    fmt18.firstChunkSize = 18;
    cases.append(
        {"18-byte format chunk, extension skipped -> 0.5", wavBytes(fmt18), u"0.5"_s, u"16"_s, u"48000"_s, 96000, 46});

    WavShape list = pcmShape(24, 96000, 2, 576000);
    // QByteArrayLiteral takes its length from the literal, so the embedded NULs survive. The body
    // is 4 + 4 + 4 + 4 = 16 bytes, and its 8-byte header makes the 24 added to the offset.
    list.chunksBeforeData = {chunk(QByteArrayLiteral("LIST"), QByteArrayLiteral("INFOISFT\x04\0\0\0abcd"))};
    cases.append(
        {"LIST chunk before data is skipped -> 1", wavBytes(list), u"1"_s, u"24"_s, u"96000"_s, 576000, 44 + 24});

    WavShape odd = pcmShape(16, 48000, 2, 192000);
    // A 3-byte body occupies 8 + 3 + 1 = 12 bytes. A walk that forgot the pad would start the next
    // header one byte early and misread both its id and its size, which is why a second chunk
    // follows.
    odd.chunksBeforeData = {chunk(QByteArrayLiteral("odd "), QByteArrayLiteral("abc")),
                            chunk(QByteArrayLiteral("LIST"), QByteArrayLiteral("INFO"))};
    cases.append({"odd-sized chunk skipped with its pad byte", wavBytes(odd), u"1"_s, u"16"_s, u"48000"_s, 192000,
                  44 + 12 + 12});

    WavShape oddFirst = pcmShape(16, 48000, 2, 192000);
    // The pad rule holds for the format chunk too: 12 + 8 + 17 + 1 + 8 = 46, the same offset as
    // with an 18-byte chunk.
    oddFirst.firstChunkSize = 17;
    cases.append({"odd-sized first chunk skipped with its pad byte", wavBytes(oddFirst), u"1"_s, u"16"_s, u"48000"_s,
                  192000, 46});

    WavShape notFmtId = pcmShape(16, 48000, 2, 192000);
    notFmtId.firstChunkId = QByteArrayLiteral("fact");
    cases.append({"first chunk's id is not compared: PCM bytes under another id pass", wavBytes(notFmtId), u"1"_s,
                  u"16"_s, u"48000"_s, 192000, 44});

    WavShape quarter = pcmShape(16, 48000, 2, 5292000);
    // The size field still says 5292000 but no audio is written. This keeps the fixture small, and
    // it works because the duration comes from the field: 5292000 / 192000 = 27.5625.
    quarter.dataBytes = 0;
    cases.append({"5292000 data bytes at 192000 B/s -> 27.5625", wavBytes(quarter), u"27.5625"_s, u"16"_s, u"48000"_s,
                  5292000, 44});

    WavShape pastEnd = pcmShape(16, 48000, 2, 384000);
    // Four bytes of audio stand behind a field of 384000, and the answer is still 384000 / 192000
    // = 2.
    pastEnd.dataBytes = 4;
    cases.append({"data size running past the end of the file: the field is used -> 2", wavBytes(pastEnd), u"2"_s,
                  u"16"_s, u"48000"_s, 384000, 44});

    // Zero audio is a valid length, 0 / 192000 = 0. It must stay distinct from a zero byte rate,
    // which is rejected because nothing can be divided by it.
    cases.append(
        {"data chunk with no audio -> 0", wavBytes(pcmShape(16, 48000, 2, 0)), u"0"_s, u"16"_s, u"48000"_s, 0, 44});

    // One channel of one byte at 22050 Hz is 22050 bytes per second, so 44100 bytes last 2
    // seconds.
    cases.append({"mono 8-bit 22050 Hz passes (channels and bits judged later) -> 2",
                  wavBytes(pcmShape(8, 22050, 1, 44100)), u"2"_s, u"8"_s, u"22050"_s, 44100, 44});

    WavShape signedBits = pcmShape(16, 48000, 2, 192000);
    signedBits.bitsPerSample = -8;
    // Block size and byte rate are set outright, so the duration stays 192000 / 192000 = 1
    // whatever the bits field holds.
    signedBits.blockAlign = 4;
    signedBits.avgBytesPerSecond = 192000;
    cases.append({"bits field read as signed 16-bit: 0xFFF8 -> -8", wavBytes(signedBits), u"1"_s, u"-8"_s, u"48000"_s,
                  192000, 44});

    // Offset 4 holds the RIFF size. Storing -1 there sets its four bytes to 0xFF, and the result
    // must equal that of the canonical file.
    cases.append({"RIFF size field that lies is not read", withLe32(wavBytes(pcmShape(16, 48000, 2, 192000)), 4, -1),
                  u"1"_s, u"16"_s, u"48000"_s, 192000, 44});

    // 44100 * 2 * 2 = 176400 bytes per second, so three times that is 3 seconds.
    WavShape dense = pcmShape(16, 44100, 2, 176400 * 3);
    dense.dataBytes = 0;
    // The single list element already holds the 30000 chunks joined together. They put the audio
    // at 44 + 260000 = 260044.
    dense.chunksBeforeData = {manyEmptyChunks(30000)};
    cases.append({"30000 small chunks across read boundaries -> 3", wavBytes(dense), u"3"_s, u"16"_s, u"44100"_s,
                  176400 * 3, 44 + 10000 * 10 + 20000 * 8});

    WavShape bigChunk = pcmShape(16, 48000, 2, 192000);
    // The odd body of 1000001 bytes takes a pad byte, which gives the 1000002 in the expected
    // offset.
    bigChunk.chunksBeforeData = {chunk(QByteArrayLiteral("junk"), QByteArray(1000001, 'j'))};
    cases.append({"a large odd-sized body is jumped over -> 1", wavBytes(bigChunk), u"1"_s, u"16"_s, u"48000"_s, 192000,
                  44 + 8 + 1000002});
    return cases;
}

// One file that has to be refused, with the way the refusal is shown and its wording.
struct Rejected
{
    const char* row;
    QByteArray bytes;
    WavReport::Kind kind;
    // The part of the message after the file name; rejected() puts the name in front.
    QString text;
};

// The cases are grouped by outcome: not a WAV, not PCM, corrupt, then no duration. Several sit one
// byte or one value away from an accepted case, so both lists have to be kept in step when a limit
// changes.
QList<Rejected> rejectedCases()
{
    using Kind = WavReport::Kind;
    // The base for cases that cut or patch raw bytes. In this layout the first chunk's size is at
    // offset 16, the average byte rate at 28 and the data size at 40.
    const QByteArray canonical = wavBytes(pcmShape(16, 48000, 2, 192000));
    QList<Rejected> cases;

    WavShape riff = pcmShape(16, 48000, 2, 192000);
    riff.riffId = QByteArrayLiteral("RIFX");
    cases.append({"not RIFF", wavBytes(riff), Kind::MessageBox, IntakeTexts::NotWave});
    WavShape wave = pcmShape(16, 48000, 2, 192000);
    wave.formType = QByteArrayLiteral("AVI ");
    cases.append({"not WAVE", wavBytes(wave), Kind::MessageBox, IntakeTexts::NotWave});
    WavShape short15 = pcmShape(16, 48000, 2, 192000);
    // One byte short of the 16-byte format record. The accepted cases hold 16, 17 and 18, so this
    // pins the lower limit exactly.
    short15.firstChunkSize = 15;
    cases.append({"first chunk of 15 bytes", wavBytes(short15), Kind::MessageBox, IntakeTexts::NotWave});
    // Read as signed, -16 falls below the minimum of 16 and gets the same answer as 15.
    cases.append({"first chunk size negative", withLe32(canonical, 16, -16), Kind::MessageBox, IntakeTexts::NotWave});

    WavShape extensible = pcmShape(24, 48000, 2, 192000);
    // A format tag other than 1 is a milder outcome than the rest: it goes to the status text and
    // not to a message box.
    extensible.formatTag = 0xFFFE;
    extensible.firstChunkSize = 40;
    cases.append({"extensible tag 0xFFFE -> status text", wavBytes(extensible), Kind::StatusText, IntakeTexts::NotPcm});
    WavShape floatTag = pcmShape(32, 48000, 2, 192000);
    floatTag.formatTag = 3;
    cases.append({"float tag 3 -> status text", wavBytes(floatTag), Kind::StatusText, IntakeTexts::NotPcm});
    // The LIST body is 20 bytes, long enough to pass the 16-byte minimum, so it is taken as a
    // format record. Its first two bytes, "IN", read as the little-endian tag 0x4E49, which is not
    // 1.
    QByteArray listFirst = QByteArrayLiteral("RIFF\0\0\0\0WAVE") +
                           chunk(QByteArrayLiteral("LIST"), QByteArrayLiteral("INFOISFT\x08\0\0\0tremvale")) +
                           chunkHeader(QByteArrayLiteral("data"), 4) + QByteArray(4, '\0');
    cases.append({"first chunk a LIST chunk: its bytes read as the format -> not PCM", listFirst, Kind::StatusText,
                  IntakeTexts::NotPcm});

    cases.append({"empty file", QByteArray(), Kind::MessageBox, IntakeTexts::Corrupt});
    // RIFF header and first chunk header together take 20 bytes; this is one less.
    cases.append({"19 bytes: header record cut", canonical.left(19), Kind::MessageBox, IntakeTexts::Corrupt});
    // The format record ends at byte 36; this is one less.
    cases.append({"35 bytes: format record cut", canonical.left(35), Kind::MessageBox, IntakeTexts::Corrupt});
    // The cut falls exactly between two chunks, so no record is torn, yet a file without a data
    // chunk still counts as corrupt.
    cases.append(
        {"end of file where the data header should be", canonical.left(36), Kind::MessageBox, IntakeTexts::Corrupt});
    cases.append({"data header cut after 7 bytes", canonical.left(43), Kind::MessageBox, IntakeTexts::Corrupt});
    WavShape noData = pcmShape(16, 48000, 2, 0);
    noData.withData = false;
    // One more chunk makes the walk take a full step before it meets the end of the file.
    noData.chunksBeforeData = {chunk(QByteArrayLiteral("LIST"), QByteArrayLiteral("INFO"))};
    cases.append({"chunks end without data", wavBytes(noData), Kind::MessageBox, IntakeTexts::Corrupt});
    WavShape firstPastEnd = pcmShape(16, 48000, 2, 192000);
    cases.append({"first chunk size runs past the end", withLe32(wavBytes(firstPastEnd), 16, 100000), Kind::MessageBox,
                  IntakeTexts::Corrupt});
    WavShape negative = pcmShape(16, 48000, 2, 192000);
    // Header and size cancel out: 8 + (-8) = 0, so a signed step would come back to this same
    // header for ever.
    negative.chunksBeforeData = {chunkHeader(QByteArrayLiteral("LIST"), -8)};
    cases.append(
        {"negative chunk size (a 32-bit walk would loop)", wavBytes(negative), Kind::MessageBox, IntakeTexts::Corrupt});
    WavShape minusOne = pcmShape(16, 48000, 2, 192000);
    // The odd size -1 plus its pad byte makes 0, so a signed step would move on by 8 and land on
    // the zero bytes placed here. From there it could reach the data chunk and accept the file, so
    // the negative size itself has to be refused.
    minusOne.chunksBeforeData = {chunkHeader(QByteArrayLiteral("LIST"), -1) + QByteArray(8, '\0')};
    cases.append({"chunk size -1 (with its pad it would still move on)", wavBytes(minusOne), Kind::MessageBox,
                  IntakeTexts::Corrupt});
    WavShape huge = pcmShape(16, 48000, 2, 192000);
    // The largest positive 32-bit size. It is odd, so its pad byte alone brings the step to 2^31,
    // which a signed 32-bit sum cannot hold.
    huge.chunksBeforeData = {chunkHeader(QByteArrayLiteral("LIST"), 0x7FFFFFFF)};
    cases.append({"chunk size 0x7FFFFFFF runs past the end", wavBytes(huge), Kind::MessageBox, IntakeTexts::Corrupt});

    WavShape zeroAvg = pcmShape(16, 48000, 2, 192000);
    // The duration divides by this field, so zero has to be caught before the division.
    zeroAvg.avgBytesPerSecond = 0;
    cases.append({"0 average bytes per second", wavBytes(zeroAvg), Kind::MessageBox, IntakeTexts::NoDuration});
    cases.append({"negative average bytes per second", withLe32(canonical, 28, -192000), Kind::MessageBox,
                  IntakeTexts::NoDuration});
    WavShape negativeData = pcmShape(16, 48000, 2, -2);
    // The field says -2, so the number of audio bytes to write is given separately as 0.
    negativeData.dataBytes = 0;
    cases.append({"negative data size", wavBytes(negativeData), Kind::MessageBox, IntakeTexts::NoDuration});
    // As signed 32-bit this is -2147483648. Stored sizes from 2 GiB up have the top bit set, so
    // they count as negative and not as very long audio.
    cases.append({"data size 0x80000000 is negative as signed 32-bit", withLe32(canonical, 40, qint32(0x80000000u)),
                  Kind::MessageBox, IntakeTexts::NoDuration});
    // Two faults in one file pin the order of the checks: the missing data chunk is reported, not
    // the zero byte rate.
    WavShape zeroAvgNoData = pcmShape(16, 48000, 2, 0);
    zeroAvgNoData.avgBytesPerSecond = 0;
    zeroAvgNoData.withData = false;
    cases.append({"0 average bytes and no data: the walk is judged first", wavBytes(zeroAvgNoData), Kind::MessageBox,
                  IntakeTexts::Corrupt});
    return cases;
}

// Counts this process's open descriptors through Linux's /proc. Listing the folder opens a
// descriptor of its own, but that happens in both counts and cancels out in the comparison.
int openDescriptors()
{
    // The entries are links, and those leading to pipes or sockets name no ordinary file.
    // QDir::System keeps them in the count.
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System).size());
}

} // namespace

// QtTest pairs each test with the slot of the same name ending in _data and runs the test once per
// row. The QFETCH names and types in a test have to match the columns its data slot adds.
class TstWavinspection : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and deleted with its contents when the test object goes. Tests therefore
    // use different file names, or rewrite a file before reading it.
    QTemporaryDir m_dir;
    // Stores the bytes under the shared folder and returns the full path. It stops with qFatal
    // because QVERIFY expands to a plain return, which does not compile in a function returning a
    // QString.
    QString fixture(const QString& fileName, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(fileName);
        if (!writeFile(path, bytes))
            qFatal("cannot write fixture");
        return path;
    }

private slots:
    // QtTest runs this before the other slots, and a failure here keeps them from running.
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY(m_dir.isValid());
    }

    void accepted_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<qint32>("dataSize");
        QTest::addColumn<qint64>("dataOffset");
        for (const Accepted& c : acceptedCases())
            QTest::newRow(c.row) << c.bytes << c.duration << c.bits << c.rate << c.dataSize << c.dataOffset;
    }

    // The file and the in-memory entry point must agree on every shape.
    void accepted()
    {
        // QFETCH makes a local, non-const copy, which the QBuffer below needs since it takes a
        // pointer to it.
        QFETCH(QByteArray, bytes);
        QFETCH(QString, duration);
        QFETCH(QString, bits);
        QFETCH(QString, rate);
        QFETCH(qint32, dataSize);
        QFETCH(qint64, dataOffset);

        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // The name has capitals on purpose, while the in-memory call gets its name in lower case
        // already.
        const WavInfo fromFile = GetPlayTime(fixture(u"Accepted.WAV"_s, bytes));
        const WavInfo fromMemory = inspectWav(buffer, bytes.size(), u"accepted.wav"_s);
        for (const WavInfo& info : {fromFile, fromMemory}) {
            QVERIFY(info.duration.has_value());
            QCOMPARE(info.duration->toText(), duration);
            QCOMPARE(info.bits, bits);
            QCOMPARE(info.rate, rate);
            // Success leaves a default report, so nothing is shown to the user.
            QCOMPARE(info.report, WavReport{});
            QCOMPARE(info.header.dataSize, dataSize);
            QCOMPARE(info.header.dataOffset, dataOffset);
            // The file's real length, which differs from what the size fields claim in several
            // rows.
            QCOMPARE(info.header.fileSize, qint64(bytes.size()));
        }
    }

    void rejected_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<WavReport::Kind>("kind");
        QTest::addColumn<QString>("suffix");
        for (const Rejected& c : rejectedCases())
            QTest::newRow(c.row) << c.bytes << c.kind << c.text;
    }

    void rejected()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(WavReport::Kind, kind);
        QFETCH(QString, suffix);

        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // GetPlayTime has to reduce the full path to "rejected.wav": no folder, and in lower case.
        // inspectWav is given that name directly, so both results can be compared with the same
        // text.
        const WavInfo fromFile = GetPlayTime(fixture(u"Rejected.WAV"_s, bytes));
        const WavInfo fromMemory = inspectWav(buffer, bytes.size(), u"rejected.wav"_s);
        for (const WavInfo& info : {fromFile, fromMemory}) {
            QVERIFY(!info.duration.has_value());
            // Bits and rate stay empty even where the format was read before the refusal, as with
            // a zero byte rate.
            QVERIFY(info.bits.isEmpty());
            QVERIFY(info.rate.isEmpty());
            // The extra parentheses keep the comma inside the braces from being taken as a
            // separator of macro arguments.
            QCOMPARE(info.report, (WavReport{kind, u"rejected.wav"_s + suffix}));
        }
    }

    // The user reads these sentences; pin each whole, name included, as the window will show it.
    void reportTexts_data()
    {
        // The sentences are written out here and not taken from IntakeTexts. rejected() compares
        // with the constants and would follow a change to them; this test fails instead.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        WavShape riff = pcmShape(16, 48000, 2, 192000);
        riff.riffId = QByteArrayLiteral("RIFX");
        QTest::newRow("not WAVE") << wavBytes(riff) << u"track01.wav　は、Wavデータではありません！"_s;
        WavShape extensible = pcmShape(16, 48000, 2, 192000);
        extensible.formatTag = 0xFFFE;
        // Unlike the other three sentences, this one has no wide space after the name.
        QTest::newRow("not PCM") << wavBytes(extensible) << u"track01.wavはPCMのWavデータではありません"_s;
        QTest::newRow("corrupt") << QByteArray("RIFF") << u"track01.wav　は、Wavデータとして壊れています！"_s;
        WavShape zeroAvg = pcmShape(16, 48000, 2, 192000);
        zeroAvg.avgBytesPerSecond = 0;
        QTest::newRow("no duration") << wavBytes(zeroAvg) << u"track01.wav　は、再生時間を計算できません！"_s;
    }

    void reportTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(GetPlayTime(fixture(u"Track01.WAV"_s, bytes)).report.text, text);
    }

    void headerFields()
    {
        // The values checked below differ from one another, so two swapped header fields would
        // show. 96000 * 6 * 3 = 1728000 bytes per second and a block is 6 * 3 = 18 bytes.
        WavShape shape = pcmShape(24, 96000, 6, 3456000);
        shape.firstChunkSize = 18;
        // Far fewer bytes than the size field claims, so the data size and the file size cannot be
        // mistaken for each other.
        shape.dataBytes = 10;
        shape.chunksBeforeData = {chunk(QByteArrayLiteral("LIST"), QByteArrayLiteral("INFO"))};
        const QByteArray bytes = wavBytes(shape);
        const WavInfo info = GetPlayTime(fixture(u"six.wav"_s, bytes));
        QVERIFY(info.duration.has_value());
        QCOMPARE(info.header.formatTag, quint16(1));
        QCOMPARE(info.header.channels, quint16(6));
        QCOMPARE(info.header.sampleRate, 96000);
        QCOMPARE(info.header.blockAlign, quint16(18));
        QCOMPARE(info.header.avgBytesPerSecond, 1728000);
        QCOMPARE(info.header.bitsPerSample, qint16(24));
        QCOMPARE(info.header.dataSize, 3456000);
        // 38 is 12 + 8 + 18, the end of the format chunk; 12 is the LIST chunk and 8 the data
        // header.
        QCOMPARE(info.header.dataOffset, qint64(38 + 12 + 8));
        QCOMPARE(info.header.fileSize, qint64(bytes.size()));
        QCOMPARE(info.duration->toText(), u"2"_s);
    }

    // Anything but a regular file is refused before it is opened: opening a named pipe for reading
    // would wait for a writer for ever, so a regression hangs this test (and ctest's timeout fails it).
    void notRegularFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        const QString fifo = m_dir.filePath(u"Pipe.wav"_s);
        if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
            qFatal("mkfifo failed");
        const QString socketPath = m_dir.filePath(u"sock.wav"_s);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zero-filled first, so copying at most one byte less than the array holds leaves a
        // terminating NUL.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray socketName = QFile::encodeName(socketPath);
        std::strncpy(address.sun_path, socketName.constData(), sizeof(address.sun_path) - 1);
        // Binding creates the socket's entry in the folder. It stays there after close(), so the
        // descriptor can go before the test runs.
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            qFatal("cannot bind a socket");
        ::close(fd);
        QDir(m_dir.path()).mkdir(u"Folder.wav"_s);

        QTest::newRow("named pipe") << fifo << u"pipe.wav"_s;
        QTest::newRow("socket") << socketPath << u"sock.wav"_s;
        QTest::newRow("folder") << m_dir.filePath(u"Folder.wav"_s) << u"folder.wav"_s;
        // Once opened, /dev/null would read like an empty file and be called corrupt. The expected
        // answer is unreadable, which tells the two apart.
        QTest::newRow("character device") << u"/dev/null"_s << u"null"_s;
        QTest::newRow("no such file") << m_dir.filePath(u"Missing.wav"_s) << u"missing.wav"_s;
        // With no path there is no name either, so the report is the bare sentence.
        QTest::newRow("empty path") << QString() << QString();
        // The part before the NUL names a valid WAV. Handing the path to a C function would cut it
        // there and accept that file; the report has to keep the whole name, NUL included.
        QTest::newRow("NUL inside the path names no file")
            << fixture(u"x"_s, wavBytes(pcmShape(16, 48000, 2, 4))) + QChar(0) + u"y"_s << u"x"_s + QChar(0) + u"y"_s;
    }

    void notRegularFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        const WavInfo info = GetPlayTime(path);
        QVERIFY(!info.duration.has_value());
        QCOMPARE(info.report, (WavReport{WavReport::Kind::MessageBox, name + IntakeTexts::Unreadable}));
    }

    // Sparse files: the length decides before any audio is read, and nothing is truncated to 32 bits.
    void largeFiles_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("2^31 - 1 bytes: accepted") << TwoGiB - 1 << true;
        QTest::newRow("exactly 2^31 bytes: too large") << TwoGiB << false;
        // Cut to 32 bits this length would be 44, that of a bare header, and would wrongly pass.
        QTest::newRow("4 GiB + 44 bytes (44 when cut to 32 bits): too large") << (qint64(1) << 32) + 44 << false;
        // Cut to 32 bits this becomes 2^31, which is negative when signed and would slip past a
        // plain "greater than" check.
        QTest::newRow("6 GiB: too large") << qint64(6) * (qint64(1) << 30) << false;
    }

    void largeFiles()
    {
        QFETCH(qint64, length);
        QFETCH(bool, accepted);
        const QString path = m_dir.filePath(u"Large.wav"_s);
        // The real header is followed by a hole up to the wanted length, so the file takes little
        // disk space.
        QVERIFY(writeSparse(path, wavBytes(pcmShape(16, 48000, 2, 192000)), length));
        const WavInfo info = GetPlayTime(path);
        // Removed before the checks, since a failing QCOMPARE returns from the function at once.
        QFile::remove(path);
        // The full 64-bit length is reported even when the file is refused for it.
        QCOMPARE(info.header.fileSize, length);
        if (accepted) {
            QVERIFY(info.duration.has_value());
            // The duration follows the data field, 192000 / 192000 = 1, and not the 2 GiB of file
            // length.
            QCOMPARE(info.duration->toText(), u"1"_s);
            QCOMPARE(info.report, WavReport{});
        } else {
            QVERIFY(!info.duration.has_value());
            QCOMPARE(info.report, (WavReport{WavReport::Kind::MessageBox, u"large.wav"_s + IntakeTexts::TooLarge}));
        }
    }

    // The in-memory entry point judges the length it is given before reading anything.
    void tooLargeInMemoryReadsNothing()
    {
        QByteArray bytes = wavBytes(pcmShape(16, 48000, 2, 192000));
        CountingBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // The buffer holds far less than 2 GiB, so the refusal can come only from the length
        // passed in.
        const WavInfo info = inspectWav(buffer, TwoGiB, u"big.wav"_s);
        QVERIFY(!info.duration.has_value());
        QCOMPARE(info.report.text, u"big.wav"_s + IntakeTexts::TooLarge);
        QCOMPARE(buffer.reads, 0);
    }

    // Bodies are skipped, not read: a megabyte of chunk body and of audio costs a few KiB of reads.
    void chunkBodiesAreNotRead()
    {
        WavShape shape = pcmShape(16, 48000, 2, 1000000);
        shape.chunksBeforeData = {chunk(QByteArrayLiteral("junk"), QByteArray(1000000, 'j'))};
        QByteArray bytes = wavBytes(shape);
        CountingBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const WavInfo info = inspectWav(buffer, bytes.size(), u"skip.wav"_s);
        QVERIFY(info.duration.has_value());
        // 16 KiB against about 2 MB of file. On failure the message shows the count actually
        // reached.
        QVERIFY2(buffer.bytesRead <= 16 * 1024, qPrintable(QString::number(buffer.bytesRead)));
    }

    // Dense chunk headers come through a growing buffer, not one read each.
    void denseChunksAreReadInBlocks()
    {
        WavShape shape = pcmShape(16, 48000, 2, 192000);
        // 33334 chunks of 10 bytes and 66666 of 8 make 866668 bytes to walk.
        shape.chunksBeforeData = {manyEmptyChunks(100000)};
        QByteArray bytes = wavBytes(shape);
        CountingBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const WavInfo info = inspectWav(buffer, bytes.size(), u"dense.wav"_s);
        QVERIFY(info.duration.has_value());
        // 64 reads over 866668 bytes means blocks averaging more than 13 KiB; a read per header
        // would need over 100000.
        QVERIFY2(buffer.reads <= 64, qPrintable(QString::number(buffer.reads)));
    }

    // Every path out of the inspection, accepted or rejected, closes what it opened.
    void everyPathClosesTheFile()
    {
        QStringList paths;
        // The counter runs on through both lists, and the a and r prefixes tell the two kinds
        // apart.
        int i = 0;
        for (const Accepted& c : acceptedCases())
            paths << fixture(u"a%1.wav"_s.arg(i++), c.bytes);
        for (const Rejected& c : rejectedCases())
            paths << fixture(u"r%1.wav"_s.arg(i++), c.bytes);
        const QString large = m_dir.filePath(u"fd-large.wav"_s);
        // A length of exactly 2^31 adds the too-large exit, which neither list covers.
        QVERIFY(writeSparse(large, wavBytes(pcmShape(16, 48000, 2, 4)), TwoGiB));
        // A folder and a missing file add the refusals that come before a file is opened.
        paths << large << m_dir.path() << m_dir.filePath(u"missing.wav"_s);

        // Taken after the fixtures are written, so that the inspections are the only work between
        // the two counts.
        const int before = openDescriptors();
        for (const QString& path : std::as_const(paths))
            GetPlayTime(path);
        QCOMPARE(openDescriptors(), before);
        QFile::remove(large);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include that follows is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstWavinspection)
#include "tst_wavinspection.moc"
