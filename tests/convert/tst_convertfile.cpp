// One file's conversion: the audio after resampling and requantising, the formats read, the header
// rewritten over the same samples, the refusals, the names and a stop leaving nothing behind.
#include "audiofixture.h"
#include "convert/audiodecoder.h"
#include "convert/convertfile.h"
#include "convert/texts.h"
#include "intake/trackrow.h"
#include "table/formatcheck.h"
#include "table/tracktable.h"
#include "testfiles.h"
#include "wavbuilder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtEndian>
#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(AudioFileType)

namespace {

// The canonical header of samples of this shape, from the test's own WAV builder.
QByteArray canonicalHead(int bits, qint32 rate, int channels, qint64 dataBytes)
{
    WavShape shape = pcmShape(static_cast<qint16>(bits), rate, static_cast<quint16>(channels), qint32(dataBytes));
    shape.dataBytes = 0;
    // The RIFF size counts the samples that will follow.
    return withLe32(wavBytes(shape), 4, qint32(36 + dataBytes));
}

// The header of an extensible file as editors write it: 40-byte format chunk, valid bits, channel
// mask, the PCM sub-format GUID; then "data" of dataBytes.
QByteArray extensibleHead(int bits, qint32 rate, int channels, qint32 dataBytes)
{
    WavShape shape = pcmShape(static_cast<qint16>(bits), rate, static_cast<quint16>(channels), dataBytes);
    shape.formatTag = 0xFFFE;
    shape.firstChunkSize = 40;
    shape.dataBytes = 0;
    QByteArray head = wavBytes(shape);
    char extension[24] = {22,
                          0,
                          static_cast<char>(bits),
                          0,
                          3,
                          0,
                          0,
                          0,
                          1,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0x10,
                          0,
                          static_cast<char>(0x80),
                          0,
                          0,
                          static_cast<char>(0xAA),
                          0,
                          0x38,
                          static_cast<char>(0x9B),
                          0x71};
    head.replace(36, 24, extension, 24);
    return head;
}

} // namespace

class TstConvertFile : public QObject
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

    void resampledTone_data()
    {
        QTest::addColumn<qint32>("inRate");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<int>("target");
        QTest::addColumn<qint64>("expectedFrames");
        QTest::addColumn<double>("maxResidualDb");

        const int t16 = int(DvdTarget::Pcm16_48);
        const int t24 = int(DvdTarget::Pcm24_48);
        const int t96 = int(DvdTarget::Pcm24_96);
        QTest::newRow("44.1k/24 -> 24/48: 22051 -> 24001 frames, <= -110 dB")
            << 44100 << qint64(22051) << t24 << qint64(24001) << -110.0;
        QTest::newRow("44.1k/24 -> 16/48 dithered: <= -90 dB")
            << 44100 << qint64(22051) << t16 << qint64(24001) << -90.0;
        QTest::newRow("32k/24 -> 24/48: 16001 -> 24001.5 -> 24002 frames")
            << 32000 << qint64(16001) << t24 << qint64(24002) << -110.0;
        QTest::newRow("88.2k/24 -> 24/96") << 88200 << qint64(44101) << t96 << qint64(48001) << -110.0;
        QTest::newRow("192k/24 -> 24/96: 48001 -> 24000.5 -> 24001 frames")
            << 192000 << qint64(48001) << t96 << qint64(24001) << -110.0;
    }

    void resampledTone()
    {
        QFETCH(qint32, inRate);
        QFETCH(qint64, frames);
        QFETCH(int, target);
        QFETCH(qint64, expectedFrames);
        QFETCH(double, maxResidualDb);

        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/tone.wav");
        QVERIFY(writeAudio(source, wavType(24), inRate, 2, tone(frames, 2, inRate)));
        const ConvertResult result = convertFile({source, dir + QStringLiteral("/DVD"), DvdTarget(target)});
        QCOMPARE(result.outcome, ConvertResult::Outcome::Converted);
        QCOMPARE(result.outputPath, dir + QStringLiteral("/DVD/tone.wav"));
        QCOMPARE(result.outputFrames, expectedFrames);
        QCOMPARE(result.clippedSamples, qint64(0));

        qint32 rate = 0;
        int channels = 0;
        const std::vector<double> out = readAudio(result.outputPath, &rate, &channels);
        QCOMPARE(rate, targetRate(DvdTarget(target)));
        QCOMPARE(channels, 2);
        QCOMPARE(qint64(out.size()) / 2, expectedFrames);
        const double residual = residualDb(out, 2, rate);
        QVERIFY2(residual <= maxResidualDb, qPrintable(QStringLiteral("residual %1 dB").arg(residual)));
    }

    // The same seed gives the same dither, so a conversion repeats bit for bit; another seed differs.
    void ditherRepeats()
    {
        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/tone.wav");
        QVERIFY(writeAudio(source, wavType(24), 44100, 2, tone(4410, 2, 44100)));
        const ConvertResult first = convertFile({source, dir, DvdTarget::Pcm16_48, 7});
        const ConvertResult again = convertFile({source, dir, DvdTarget::Pcm16_48, 7});
        const ConvertResult other = convertFile({source, dir, DvdTarget::Pcm16_48, 8});
        QVERIFY(first.succeeded() && again.succeeded() && other.succeeded());
        QCOMPARE(readFile(again.outputPath), readFile(first.outputPath));
        QVERIFY(readFile(other.outputPath) != readFile(first.outputPath));
    }

    void inputFormats_data()
    {
        QTest::addColumn<AudioFileType>("type");
        QTest::addColumn<qint32>("rate");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("formatFound");
        QTest::addColumn<double>("maxResidualDb");

        const int t16 = int(DvdTarget::Pcm16_48);
        const int t24 = int(DvdTarget::Pcm24_48);
        const int t96 = int(DvdTarget::Pcm24_96);
        // The limits follow the source's own resolution: 8 bits cannot be better than about -47 dB.
        QTest::newRow("8-bit unsigned WAV 22.05k -> 16/48")
            << wavType(8) << 22050 << t16 << QStringLiteral("8Bit/22.05kHz 2ch") << -40.0;
        QTest::newRow("32-bit integer WAV 48k -> 24/48")
            << wavType(32) << 48000 << t24 << QStringLiteral("32Bit/48kHz 2ch") << -110.0;
        QTest::newRow("32-bit float WAV 44.1k -> 24/48")
            << wavType(32, true) << 44100 << t24 << QStringLiteral(u"32Bit/44.1kHz 2ch 浮動小数点") << -110.0;
        QTest::newRow("64-bit float WAV 96k -> 24/96")
            << wavType(64, true) << 96000 << t96 << QStringLiteral(u"64Bit/96kHz 2ch 浮動小数点") << -110.0;
        QTest::newRow("extensible 24/44.1 -> 24/48")
            << wavExtensibleType(24) << 44100 << t24 << QStringLiteral(u"24Bit/44.1kHz 2ch 拡張形式") << -110.0;
        QTest::newRow("FLAC 16/44.1 -> 16/48")
            << flacType(16) << 44100 << t16 << QStringLiteral("16Bit/44.1kHz 2ch FLAC") << -85.0;
        QTest::newRow("FLAC 24/96 -> 24/96")
            << flacType(24) << 96000 << t96 << QStringLiteral("24Bit/96kHz 2ch FLAC") << -110.0;
        QTest::newRow("AIFF 16/48 -> 16/48, no dither added")
            << aiffType(16) << 48000 << t16 << QStringLiteral("16Bit/48kHz 2ch AIFF") << -95.0;
        QTest::newRow("W64 24/88.2 -> 24/96")
            << w64Type(24) << 88200 << t96 << QStringLiteral("24Bit/88.2kHz 2ch W64") << -110.0;
    }

    void inputFormats()
    {
        QFETCH(AudioFileType, type);
        QFETCH(qint32, rate);
        QFETCH(int, target);
        QFETCH(QString, formatFound);
        QFETCH(double, maxResidualDb);

        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/in.audio");
        const qint64 frames = rate / 4;
        QVERIFY(writeAudio(source, type, rate, 2, tone(frames, 2, rate)));
        QCOMPARE(formatText(probeFile(source).value_or(SourceFormat())), formatFound);

        const ConvertResult result = convertFile({source, dir + QStringLiteral("/DVD"), DvdTarget(target)});
        QCOMPARE(result.outcome, ConvertResult::Outcome::Converted);
        QCOMPARE(formatText(result.source), formatFound);
        QCOMPARE(result.outputPath, dir + QStringLiteral("/DVD/in.wav"));
        qint32 outRate = 0;
        int channels = 0;
        const std::vector<double> out = readAudio(result.outputPath, &outRate, &channels);
        QCOMPARE(outRate, targetRate(DvdTarget(target)));
        QCOMPARE(qint64(out.size()) / 2, outputFrames(frames, rate, outRate).value_or(-1));
        const double residual = residualDb(out, 2, outRate);
        QVERIFY2(residual <= maxResidualDb, qPrintable(QStringLiteral("residual %1 dB").arg(residual)));
    }

    // Where only the header is the problem the samples are kept byte for byte under a canonical header.
    void headerOnly_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("target");

        const QByteArray s24 = pcmToneBytes(4800, 2, 48000, 24);
        QTest::newRow("24/48 extensible") << extensibleHead(24, 48000, 2, qint32(s24.size())) + s24
                                          << canonicalHead(24, 48000, 2, s24.size()) + s24 << int(DvdTarget::Pcm24_48);

        const QByteArray s16 = pcmToneBytes(4801, 2, 48000, 16);
        WavShape tagged = pcmShape(16, 48000, 2, qint32(s16.size()));
        tagged.chunksBeforeData = {chunk("LIST", QByteArray("INFOINAM\x05\0\0\0tone\0", 17)), chunk("odd ", "abc")};
        tagged.dataBytes = 0;
        QTest::newRow("16/48 with LIST and an odd-sized chunk before data, one after")
            << wavBytes(tagged) + s16 + chunk("id3 ", "xyz") << canonicalHead(16, 48000, 2, s16.size()) + s16
            << int(DvdTarget::Pcm16_48);

        const QByteArray s96 = pcmToneBytes(9600, 2, 96000, 24);
        WavShape longFormat = pcmShape(24, 96000, 2, qint32(s96.size()));
        longFormat.firstChunkSize = 18; // cbSize 0, as some writers add
        longFormat.dataBytes = 0;
        QTest::newRow("24/96 with an 18-byte format chunk")
            << wavBytes(longFormat) + s96 << canonicalHead(24, 96000, 2, s96.size()) + s96 << int(DvdTarget::Pcm24_96);

        // A cut file: its "data" size promises more than it holds, and the last frame is partial.
        QTest::newRow("24/48 cut short: what the file holds, whole frames")
            << extensibleHead(24, 48000, 2, qint32(s24.size()) * 2) + s24 + QByteArray(4, '\x7f')
            << canonicalHead(24, 48000, 2, s24.size()) + s24 << int(DvdTarget::Pcm24_48);
    }

    void headerOnly()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, expected);
        QFETCH(int, target);

        const QString dir = m_dir.next();
        const QString path = dir + QStringLiteral("/in.wav");
        QVERIFY(writeFile(path, source));
        const ConvertResult result = convertFile({path, dir + QStringLiteral("/out"), DvdTarget(target)});
        QCOMPARE(result.outcome, ConvertResult::Outcome::HeaderRewritten);
        QCOMPARE(readFile(result.outputPath), expected);
        QCOMPARE(readFile(path), source);
    }

    void clipping()
    {
        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/hot.wav");
        std::vector<double> samples(200, 0.25);
        for (int i = 0; i < 10; ++i)
            samples[static_cast<std::size_t>(i * 2)] = 1.5;
        for (int i = 0; i < 5; ++i)
            samples[static_cast<std::size_t>(101 + i * 2)] = -2.0;
        // Not clips: the largest value that rounds to full scale, and a NaN (silence).
        samples[150] = 8388607.49 / 8388608.0;
        samples[151] = std::numeric_limits<double>::quiet_NaN();
        samples[152] = -std::numeric_limits<double>::infinity();
        // Doubles, so a value just under the rounding point keeps its digits.
        QVERIFY(writeAudio(source, wavType(64, true), 48000, 2, samples));
        const ConvertResult result = convertFile({source, dir + QStringLiteral("/DVD"), DvdTarget::Pcm24_48});
        QCOMPARE(result.outcome, ConvertResult::Outcome::Converted);
        QCOMPARE(result.clippedSamples, qint64(16));
        QCOMPARE(result.stateText(), QStringLiteral(u"変換しました(16サンプルがクリップしました)"));
        const QByteArray out = readFile(result.outputPath);
        QCOMPARE(out.size(), 44 + 200 * 3);
        QCOMPARE(out.mid(44, 3), QByteArray("\xff\xff\x7f", 3));
        QCOMPARE(out.mid(44 + 101 * 3, 3), QByteArray("\x00\x00\x80", 3));
        QCOMPARE(out.mid(44 + 150 * 3, 9), QByteArray("\xff\xff\x7f\x00\x00\x00\x00\x00\x80", 9));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("reason");

        QTest::newRow("6 ch 24/96 to 24/96")
            << QStringLiteral("six96.wav") << int(DvdTarget::Pcm24_96)
            << QStringLiteral(u"6chのため24Bit/96kHzに変換できません。DVD-VideoのLPCMは24B"
                              u"it/96kHzでは2chまでです(6,144 kbps以内)。チャンネル数を減"
                              u"らしてから変換してください。");
        QTest::newRow("6 ch to 24/48 (5 ch at most)")
            << QStringLiteral("six96.wav") << int(DvdTarget::Pcm24_48)
            << QStringLiteral(
                   u"6chのため24Bit/48kHzに変換できません。DVD-VideoのLPCMは24Bit/48kHzでは5chまでです(6,144 kbps以"
                   u"内)。チャンネル数を減らしてから変換してください。");
        QTest::newRow("text file") << QStringLiteral("notes.wav") << int(DvdTarget::Pcm16_48)
                                   << QStringLiteral(u"音声ファイルとして読み込めません。");
        QTest::newRow("no such file") << QStringLiteral("missing.wav") << int(DvdTarget::Pcm16_48)
                                      << QStringLiteral(u"音声ファイルとして読み込めません。");
        QTest::newRow("1.5 GB of 16/44.1 stereo to 24/48: 2.4 GB")
            << QStringLiteral("huge.wav") << int(DvdTarget::Pcm24_48)
            << QStringLiteral(u"変換後のファイルが2GB以上になるため変換できません。");
    }

    void refusals()
    {
        QFETCH(QString, fileName);
        QFETCH(int, target);
        QFETCH(QString, reason);

        const QString dir = m_dir.next();
        QVERIFY(writeAudio(dir + QStringLiteral("/six96.wav"), wavType(24), 96000, 6, tone(960, 6, 96000)));
        QVERIFY(writeFile(dir + QStringLiteral("/notes.wav"), "RIFF but not really audio\n"));
        // Sparse: only the header is on disk.
        QVERIFY(writeSparse(dir + QStringLiteral("/huge.wav"), canonicalHead(16, 44100, 2, 1500000000), 1500000044));

        const QString out = dir + QStringLiteral("/out");
        const ConvertResult result = convertFile({dir + QLatin1Char('/') + fileName, out, DvdTarget(target)});
        QCOMPARE(result.outcome, ConvertResult::Outcome::Refused);
        QCOMPARE(result.reason, reason);
        QCOMPARE(result.stateText(), QStringLiteral(u"変換できません"));
        QVERIFY(result.outputPath.isEmpty());
        QCOMPARE(folderEntries(out), QStringList());
    }

    // A taken name gets " (2)", " (3)", ...: an existing file and the source itself are never replaced.
    void nameCollision()
    {
        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/song.wav");
        const QByteArray samples = pcmToneBytes(480, 2, 48000, 24);
        const QByteArray sourceBytes = extensibleHead(24, 48000, 2, qint32(samples.size())) + samples;
        QVERIFY(writeFile(source, sourceBytes));

        // Into the source's own folder: "song.wav" is the source.
        const ConvertResult beside = convertFile({source, dir, DvdTarget::Pcm24_48});
        QCOMPARE(beside.outputPath, dir + QStringLiteral("/song (2).wav"));
        const ConvertResult again = convertFile({source, dir, DvdTarget::Pcm24_48});
        QCOMPARE(again.outputPath, dir + QStringLiteral("/song (3).wav"));
        QCOMPARE(readFile(source), sourceBytes);
        QCOMPARE(readFile(again.outputPath), readFile(beside.outputPath));
        QCOMPARE(folderEntries(dir), QStringList({QStringLiteral("song (2).wav"), QStringLiteral("song (3).wav"),
                                                  QStringLiteral("song.wav")}));
    }

    void defaultOutputDir_data()
    {
        QTest::addColumn<QString>("firstSource");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside the source") << QStringLiteral("/music/cd/01.wav") << QStringLiteral("/music/cd/DVD");
        QTest::newRow("a relative path") << QStringLiteral("rips/01.flac") << QStringLiteral("rips/DVD");
    }

    void defaultOutputDir()
    {
        QFETCH(QString, firstSource);
        QFETCH(QString, expected);
        QCOMPARE(::defaultOutputDir(firstSource), expected);
    }

    void outputFolderUnwritable()
    {
        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/song.wav");
        QVERIFY(writeAudio(source, wavType(16), 44100, 2, tone(441, 2, 44100)));
        // A file where the folder should be: the folder can neither be made nor written.
        QVERIFY(writeFile(dir + QStringLiteral("/DVD"), "x"));
        const ConvertResult result = convertFile({source, dir + QStringLiteral("/DVD"), DvdTarget::Pcm16_48});
        QCOMPARE(result.outcome, ConvertResult::Outcome::Failed);
        QCOMPARE(result.reason, QStringLiteral(u"出力先フォルダ %1 を作成できません。")
                                    .arg(QDir::toNativeSeparators(dir + QStringLiteral("/DVD"))));
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("beforeStart");

        QTest::newRow("resampling, stopped after the first block")
            << QStringLiteral("cd.wav") << int(DvdTarget::Pcm16_48) << false;
        QTest::newRow("same rate, stopped after the first block")
            << QStringLiteral("cd.wav") << int(DvdTarget::Pcm24_96) << false;
        QTest::newRow("header only, stopped before it starts")
            << QStringLiteral("ext.wav") << int(DvdTarget::Pcm24_48) << true;
        QTest::newRow("resampling, stopped before it starts")
            << QStringLiteral("cd.wav") << int(DvdTarget::Pcm24_48) << true;
    }

    void cancel()
    {
        QFETCH(QString, fileName);
        QFETCH(int, target);
        QFETCH(bool, beforeStart);

        const QString dir = m_dir.next();
        const QString in = dir + QStringLiteral("/in");
        QVERIFY(QDir().mkpath(in));
        // Three blocks of 64k frames, so a stop after the first still has work to cut short.
        QVERIFY(writeAudio(in + QStringLiteral("/cd.wav"), wavType(16), 96000, 2, tone(200000, 2, 96000)));
        const QByteArray samples = pcmToneBytes(200000, 2, 48000, 24);
        QVERIFY(
            writeFile(in + QStringLiteral("/ext.wav"), extensibleHead(24, 48000, 2, qint32(samples.size())) + samples));

        std::stop_source stop;
        if (beforeStart)
            stop.request_stop();
        const QString out = dir + QStringLiteral("/out");
        const ConvertResult result = convertFile({in + QLatin1Char('/') + fileName, out, DvdTarget(target)},
                                                 stop.get_token(), [&](double fraction) {
                                                     if (fraction > 0)
                                                         stop.request_stop();
                                                 });
        QCOMPARE(result.outcome, ConvertResult::Outcome::Cancelled);
        QCOMPARE(result.reason, QStringLiteral(u"中止しました。"));
        QCOMPARE(result.stateText(), QStringLiteral(u"中止"));
        QCOMPARE(folderEntries(out), QStringList());
    }

    // What the window will do with a converted file: the same inspection as a drop, the DVD check.
    void passesInspection_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("formatCode");

        QTest::newRow("16/48: 48016") << int(DvdTarget::Pcm16_48) << QStringLiteral("16") << QStringLiteral("48000")
                                      << 48016;
        QTest::newRow("24/48: 48024") << int(DvdTarget::Pcm24_48) << QStringLiteral("24") << QStringLiteral("48000")
                                      << 48024;
        QTest::newRow("24/96: 96024") << int(DvdTarget::Pcm24_96) << QStringLiteral("24") << QStringLiteral("96000")
                                      << 96024;
    }

    void passesInspection()
    {
        QFETCH(int, target);
        QFETCH(QString, bits);
        QFETCH(QString, rate);
        QFETCH(int, formatCode);

        const QString dir = m_dir.next();
        const QString source = dir + QStringLiteral("/cd.wav");
        // 1.5 s of a CD rip: 66150 frames at 44.1 kHz.
        QVERIFY(writeAudio(source, wavType(16), 44100, 2, tone(66150, 2, 44100)));
        const ConvertResult result = convertFile({source, dir + QStringLiteral("/DVD"), DvdTarget(target)});
        QVERIFY(result.succeeded());

        // Not left private to its owner as the temporary file was.
        QVERIFY(QFileInfo(result.outputPath).permissions().testFlag(QFileDevice::ReadOther));
        const TrackIntake intake = inspectTrack(result.outputPath);
        QVERIFY(intake.row);
        QCOMPARE(intake.header.formatTag, quint16(1));
        QCOMPARE(intake.row->time, QStringLiteral("00:00:01:50"));
        QCOMPARE(intake.row->seconds, QStringLiteral("1.5"));
        QCOMPARE(intake.row->bits, bits);
        QCOMPARE(intake.row->rate, rate);
        QCOMPARE(intake.header.dataOffset, qint64(44));
        QCOMPARE(intake.header.fileSize, 44 + qint64(intake.header.dataSize));
        TrackTable table;
        table.appendRow(*intake.row);
        QCOMPARE(FormatCode(table, 0), formatCode);
        QVERIFY(!CheckDvdFormat(table));
    }
};

QTEST_GUILESS_MAIN(TstConvertFile)
#include "tst_convertfile.moc"
