// What a conversion does with files that are damaged, hostile or merely unusual: rates no header of
// real audio has, FLACs that do not know their length, sizes at the 2 GB limit, chunks whose sizes
// point out of the file, names taken by another conversion at the same moment.
#include "audiofixture.h"
#include "convert/convertfile.h"
#include "intake/trackrow.h"
#include "testfiles.h"
#include "wavbuilder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <thread>
#include <vector>

namespace {

// A 16-bit mono WAV of a few frames of a tone whose header states any rate at all.
QByteArray monoAtRate(qint32 rate, int frames = 4)
{
    const QByteArray samples = pcmToneBytes(frames, 1, 48000, 16);
    WavShape shape = pcmShape(16, 48000, 1, qint32(samples.size()));
    shape.dataBytes = 0;
    QByteArray bytes = wavBytes(shape) + samples;
    bytes = withLe32(bytes, 24, rate);
    // The average bytes follow the rate where they can; past 2^31 the field only has to be there.
    return withLe32(bytes, 28, rate <= 0x3FFFFFFF ? rate * 2 : 0x7FFFFFFF);
}

} // namespace

class TstConvertFaults : public QObject
{
    Q_OBJECT

private:
    CaseFolders m_dir;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY(m_dir.isValid());
    }

    // Rates outside 8 kHz to 768 kHz are refused with their number before anything is sized by
    // them; the bounds themselves convert.
    void sourceRates_data()
    {
        QTest::addColumn<qint32>("rate");
        QTest::addColumn<bool>("converts");
        QTest::newRow("1 Hz") << 1 << false;
        QTest::newRow("8 Hz") << 8 << false;
        QTest::newRow("68 Hz") << 68 << false;
        QTest::newRow("7,999 Hz") << 7999 << false;
        QTest::newRow("8,000 Hz") << 8000 << true;
        QTest::newRow("768,000 Hz") << 768000 << true;
        QTest::newRow("768,001 Hz") << 768001 << false;
        QTest::newRow("1,644,211,262 Hz") << 1644211262 << false;
        QTest::newRow("2^31-1 Hz") << 2147483647 << false;
    }

    void sourceRates()
    {
        QFETCH(qint32, rate);
        QFETCH(bool, converts);
        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/odd.wav");
        QVERIFY(writeFile(source, monoAtRate(rate)));
        const QString out = dir + QStringLiteral("/DVD");
        const ConvertResult result = convertFile({source, out, DvdTarget::Pcm24_48});
        if (!converts) {
            QCOMPARE(result.outcome, ConvertResult::Outcome::Refused);
            QCOMPARE(result.reason, QStringLiteral(u"サンプリング周波数が%1Hzのため変換できません。変換できるのは8,"
                                                   u"000Hzから768,000Hzまでです。")
                                        .arg(rate));
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        QCOMPARE(result.outcome, ConvertResult::Outcome::Converted);
        // 4 frames: 24 at 8 kHz, 0.25 (half up: 0) at 768 kHz; the header and the bytes agree.
        const qint64 frames = rate == 8000 ? 24 : 0;
        QCOMPARE(result.outputFrames, frames);
        const QByteArray bytes = readFile(result.outputPath);
        QCOMPARE(bytes.size(), 44 + frames * 3);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(frames * 3));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(36 + frames * 3));
    }

    // A FLAC that does not know its length converts to exactly what the same FLAC with its length
    // does, on every path: the length comes from the samples decoded.
    void streamedFlac_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<qint32>("rate");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<int>("target");
        QTest::newRow("5 ms 16/44.1 -> 24/48") << 16 << 44100 << qint64(221) << int(DvdTarget::Pcm24_48);
        QTest::newRow("5 ms 16/44.1 -> 16/48") << 16 << 44100 << qint64(221) << int(DvdTarget::Pcm16_48);
        QTest::newRow("16/44.1 -> 24/96") << 16 << 44100 << qint64(70001) << int(DvdTarget::Pcm24_96);
        QTest::newRow("24/48 -> 24/48, three blocks") << 24 << 48000 << qint64(150001) << int(DvdTarget::Pcm24_48);
    }

    void streamedFlac()
    {
        QFETCH(int, bits);
        QFETCH(qint32, rate);
        QFETCH(qint64, frames);
        QFETCH(int, target);
        const QString dir = m_dir.next();
        const QString known = dir + QStringLiteral("/known.flac");
        QVERIFY(writeAudio(known, flacType(bits), rate, 2, tone(frames, 2, rate)));
        const QString unknown = dir + QStringLiteral("/unknown.flac");
        QVERIFY(writeFile(unknown, ::streamedFlac(readFile(known))));

        const ConvertResult expected = convertFile({known, dir + QStringLiteral("/a"), DvdTarget(target)});
        const ConvertResult result = convertFile({unknown, dir + QStringLiteral("/b"), DvdTarget(target)});
        QCOMPARE(expected.outcome, ConvertResult::Outcome::Converted);
        QCOMPARE(result.outcome, ConvertResult::Outcome::Converted);
        QCOMPARE(result.outputFrames, outputFrames(frames, rate, targetRate(DvdTarget(target))).value_or(-1));
        QCOMPARE(readFile(result.outputPath), readFile(expected.outputPath));
    }

    // The output's size limit, at the frame: a file of 2^31 - 4 bytes converts, one frame more is
    // refused. The source is sparse; the copy is real and removed at once.
    void sizeLimit_data()
    {
        QTest::addColumn<qint32>("dataBytes");
        QTest::addColumn<bool>("converts");
        QTest::newRow("44 + 2,147,483,600 bytes: converts") << 2147483600 << true;
        QTest::newRow("44 + 2,147,483,604 bytes = 2^31: refused") << 2147483604 << false;
    }

    void sizeLimit()
    {
        QFETCH(qint32, dataBytes);
        QFETCH(bool, converts);
        // Memory is the cheapest place to write 2 GB, where the machine has a memory file system.
        QTemporaryDir shm(QStringLiteral("/dev/shm/tremvale-XXXXXX"));
        const QString dir = shm.isValid() ? shm.path() : m_dir.next();
        const QString source = dir + QStringLiteral("/long.wav");
        // 16/48 stereo, kept byte for byte: 4 bytes a frame, so the limit falls between two frames.
        WavShape shape = pcmShape(16, 48000, 2, dataBytes);
        shape.dataBytes = 0;
        QVERIFY(writeSparse(source, wavBytes(shape), 44 + qint64(dataBytes)));
        const QString out = dir + QStringLiteral("/DVD");
        ConvertResult result = convertFile({source, out, DvdTarget::Pcm16_48});
        QFile::remove(source);
        if (converts) {
            QCOMPARE(result.outcome, ConvertResult::Outcome::HeaderRewritten);
            QCOMPARE(QFileInfo(result.outputPath).size(), 44 + qint64(dataBytes));
            QFile::remove(result.outputPath);
        } else {
            QCOMPARE(result.outcome, ConvertResult::Outcome::Refused);
            QCOMPARE(result.reason, QStringLiteral(u"変換後のファイルが2GB以上になるため変換できません。"));
            QVERIFY(!QFileInfo::exists(out));
        }
    }

    // Four conversions of one source into one folder at the same moment, round after round: a name
    // another conversion takes first moves this one to the next name, and every copy arrives.
    void namesUnderContention_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("header rewritten") << int(DvdTarget::Pcm16_48);
        QTest::newRow("resampled") << int(DvdTarget::Pcm24_96);
    }

    void namesUnderContention()
    {
        QFETCH(int, target);
        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/song.wav");
        QVERIFY(writeAudio(source, wavType(16), 48000, 2, tone(480, 2, 48000)));
        constexpr int Rounds = 40;
        constexpr int Together = 4;
        QStringList failures;
        for (int round = 0; round < Rounds; ++round) {
            const QString out = dir + QStringLiteral("/round%1").arg(round);
            std::vector<ConvertResult> results(Together);
            {
                std::vector<std::jthread> threads;
                for (int i = 0; i < Together; ++i)
                    threads.emplace_back([&, i] {
                        results[std::size_t(i)] = convertFile({source, out, DvdTarget(target)});
                    });
            }
            QSet<QString> names;
            for (const ConvertResult& result : results) {
                if (!result.succeeded())
                    failures << result.reason;
                names.insert(QFileInfo(result.outputPath).fileName());
            }
            QCOMPARE(folderEntries(out), QStringList({QStringLiteral("song (2).wav"), QStringLiteral("song (3).wav"),
                                                      QStringLiteral("song (4).wav"), QStringLiteral("song.wav")}));
            QCOMPARE(names.size(), Together);
        }
        QCOMPARE(failures, QStringList());
    }

    // Chunk sizes that point past the end of the file make the decoding library loop inside its
    // open; the walk before it refuses them at once.
    void impossibleChunks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray samples = pcmToneBytes(480, 2, 48000, 16);
        WavShape listed = pcmShape(16, 48000, 2, qint32(samples.size()));
        listed.chunksBeforeData = {chunkHeader("LIST", -1) + QByteArray("INFOINAM\x05\0\0\0tone\0", 17)};
        listed.dataBytes = 0;
        QTest::newRow("LIST of size 2^32-1") << wavBytes(listed) + samples;

        WavShape floatShape = pcmShape(32, 48000, 2, 0);
        floatShape.formatTag = 3;
        floatShape.bitsPerSample = 64;
        floatShape.blockAlign = 16;
        floatShape.avgBytesPerSecond = 48000 * 16;
        floatShape.chunksBeforeData = {chunk("LIST", QByteArray("INFO", 4) + chunkHeader("INAM", -2) + "tone")};
        floatShape.dataSize = 160;
        QTest::newRow("float64 with an INFO sub-chunk of size 2^32-2") << wavBytes(floatShape);

        WavShape bigList = pcmShape(16, 48000, 2, qint32(samples.size()));
        bigList.chunksBeforeData = {chunkHeader("LIST", 0x7FFFFFFF) + QByteArray("INFO", 4)};
        bigList.dataBytes = 0;
        QTest::newRow("LIST of size 2^31-1") << wavBytes(bigList) + samples;
    }

    void impossibleChunks()
    {
        QFETCH(QByteArray, bytes);
        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/broken.wav");
        QVERIFY(writeFile(source, bytes));
        const ConvertResult result = convertFile({source, dir + QStringLiteral("/DVD"), DvdTarget::Pcm24_48});
        QCOMPARE(result.outcome, ConvertResult::Outcome::Refused);
        QCOMPARE(result.reason,
                 QStringLiteral(
                     u"ファイルの構造が壊れているため変換できません(チャンクの大きさがファイルを越えています)。"));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/DVD")));
    }

    // Whatever is thrown inside a conversion is that file's failure with a reason, never the end of
    // the program; the temporary file and the folder made for it go.
    void thrownIsFailure_data()
    {
        QTest::addColumn<bool>("outOfMemory");
        QTest::addColumn<QString>("reason");
        QTest::newRow("out of memory") << true << QStringLiteral(u"メモリーが足りないため変換できません。");
        QTest::newRow("anything else") << false << QStringLiteral(u"予期しないエラーのため変換できません。");
    }

    void thrownIsFailure()
    {
        QFETCH(bool, outOfMemory);
        QFETCH(QString, reason);
        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/song.wav");
        QVERIFY(writeAudio(source, wavType(16), 44100, 2, tone(200000, 2, 44100)));
        const QString out = dir + QStringLiteral("/DVD");
        const ConvertResult result = convertFile({source, out, DvdTarget::Pcm24_48}, {}, [&](double fraction) {
            if (fraction <= 0)
                return;
            if (outOfMemory)
                throw std::bad_alloc();
            throw 42;
        });
        QCOMPARE(result.outcome, ConvertResult::Outcome::Failed);
        QCOMPARE(result.reason, reason);
        QVERIFY(!QFileInfo::exists(out));
    }

    // A conversion that fails or is stopped takes away the folders it had to make, and only those.
    void madeFoldersRemoved_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("folderExisted");
        QTest::newRow("failed, two levels made: both go") << false << false;
        QTest::newRow("stopped, two levels made: both go") << true << false;
        QTest::newRow("stopped, folder was there: it stays") << true << true;
    }

    void madeFoldersRemoved()
    {
        QFETCH(bool, stop);
        QFETCH(bool, folderExisted);
        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/song.flac");
        // A FLAC cut short announces more frames than it holds: it fails once writing has begun.
        QVERIFY(writeAudio(source, flacType(16), 44100, 2, tone(200000, 2, 44100)));
        if (!stop)
            QVERIFY(QFile::resize(source, QFileInfo(source).size() * 6 / 10));
        const QString top = dir + QStringLiteral("/made");
        const QString out = top + QStringLiteral("/DVD");
        if (folderExisted)
            QVERIFY(QDir().mkpath(out));
        std::stop_source stopper;
        const ConvertResult result =
            convertFile({source, out, DvdTarget::Pcm24_48}, stopper.get_token(), [&](double fraction) {
                if (stop && fraction > 0)
                    stopper.request_stop();
            });
        QVERIFY(!result.succeeded());
        QCOMPARE(QFileInfo::exists(top), folderExisted);
        QCOMPARE(QFileInfo::exists(out), folderExisted);
        if (folderExisted)
            QCOMPARE(folderEntries(out), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstConvertFaults)
#include "tst_convertfaults.moc"
