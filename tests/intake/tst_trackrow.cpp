// A dropped path becomes the row texts, or a report: path checks first, then the inspection.
#include "intake/texts.h"
#include "intake/trackrow.h"
#include "wavbuilder.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The 44 header bytes of a canonical file, without building its audio in memory.
QByteArray headerOnly(WavShape shape)
{
    shape.dataBytes = 0;
    return wavBytes(shape);
}

} // namespace

class TstTrackrow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(u"Music"_s));
    }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<TrackRow>("expected");

        auto row = [](const QString& name, const QString& time, const QString& seconds, const QString& size,
                      const QString& bits, const QString& rate) {
            return TrackRow{name, time, seconds, QString(), size, bits, rate, QString()};
        };
        // Written sparse: the full 5292044 bytes of the file take no disk space.
        QTest::newRow("5292044-byte file, 27.5625 s -> 00:00:27:56, 27.57")
            << u"Track01.WAV"_s << headerOnly(pcmShape(16, 48000, 2, 5292000)) << qint64(5292044)
            << row(u"track01.wav"_s, u"00:00:27:56"_s, u"27.57"_s, u"5292044"_s, u"16"_s, u"48000"_s);
        // 3725.5 s at 192000 B/s; only the header is on disk, the size field is believed.
        QTest::newRow("3725.5 s -> 01:02:05:50, 3725.5, size of the header alone")
            << u"long.wav"_s << headerOnly(pcmShape(16, 48000, 2, 715296000)) << qint64(44)
            << row(u"long.wav"_s, u"01:02:05:50"_s, u"3725.5"_s, u"44"_s, u"16"_s, u"48000"_s);
        // 24-bit 96 kHz stereo is 576000 B/s; 34559424 bytes are 59.999 s.
        QTest::newRow("59.999 s -> 00:00:59:99, seconds raised to 60")
            << u"hi.wav"_s << headerOnly(pcmShape(24, 96000, 2, 34559424)) << qint64(34559468)
            << row(u"hi.wav"_s, u"00:00:59:99"_s, u"60"_s, u"34559468"_s, u"24"_s, u"96000"_s);
        QTest::newRow("empty data chunk -> 00:00:00:00, 0")
            << u"silence.wav"_s << wavBytes(pcmShape(16, 48000, 2, 0)) << qint64(44)
            << row(u"silence.wav"_s, u"00:00:00:00"_s, u"0"_s, u"44"_s, u"16"_s, u"48000"_s);
        QTest::newRow("Japanese file name is kept")
            << u"曲Ａ.wav"_s << headerOnly(pcmShape(16, 48000, 2, 192000)) << qint64(192044)
            << row(u"曲ａ.wav"_s, u"00:00:01:00"_s, u"1"_s, u"192044"_s, u"16"_s, u"48000"_s);
    }

    void rowTexts()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, head);
        QFETCH(qint64, length);
        QFETCH(TrackRow, expected);

        // An upper-case folder too: the name is lower-cased, the full path is kept as dropped.
        const QString path = m_dir.filePath(u"Music/"_s + fileName);
        QVERIFY(writeSparse(path, head, length));
        expected.fullpath = QDir::toNativeSeparators(path);

        const TrackIntake intake = inspectTrack(path);
        QVERIFY(intake.row.has_value());
        QCOMPARE(*intake.row, expected);
        QCOMPARE(intake.report, WavReport{});
        QCOMPARE(intake.header.fileSize, length);
    }

    // The path checks come before any file access: each of these names a real, valid WAV file.
    void refusedPaths_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("report");
        QTest::newRow("tab") << u"a\tb.wav"_s << u"a\tb.wav　は、ファイル名に使えない文字を含んでいます！"_s;
        QTest::newRow("line feed") << u"a\nb.wav"_s << u"a\nb.wav"_s + IntakeTexts::BadPathCharacters;
        QTest::newRow("carriage return") << u"a\rb.wav"_s << u"a\rb.wav"_s + IntakeTexts::BadPathCharacters;
        QTest::newRow("U+0001") << u"a\x01.wav"_s << u"a\x01.wav"_s + IntakeTexts::BadPathCharacters;
        QTest::newRow("U+001F") << u"a\x1f.wav"_s << u"a\x1f.wav"_s + IntakeTexts::BadPathCharacters;
        QTest::newRow("U+007F") << u"a\x7f.wav"_s << u"a\x7f.wav"_s + IntakeTexts::BadPathCharacters;
    }

    void refusedPaths()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, report);
        const QString path = m_dir.filePath(fileName);
        QVERIFY(writeWav(path, pcmShape(16, 48000, 2, 192000)));

        const TrackIntake intake = inspectTrack(path);
        QVERIFY(!intake.row.has_value());
        QCOMPARE(intake.report, (WavReport{WavReport::Kind::MessageBox, report}));
        // The file was never inspected.
        QCOMPARE(intake.header.fileSize, qint64(0));
    }

    // Paths no file can have here, but which must be refused the same way rather than reach the disk.
    void unwritablePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("U+0000 inside the path") << m_dir.filePath(u"a"_s) + QChar(0) + u"b.wav"_s;
        QTest::newRow("lone surrogate the code page cannot encode")
            << m_dir.filePath(u"a"_s) + QChar(0xD800) + u"b.wav"_s;
        QTest::newRow("control character in the folder part") << m_dir.path() + u"/\x02/"_s + u"ok.wav"_s;
    }

    void unwritablePaths()
    {
        QFETCH(QString, path);
        const TrackIntake intake = inspectTrack(path);
        QVERIFY(!intake.row.has_value());
        QCOMPARE(intake.report.kind, WavReport::Kind::MessageBox);
        QVERIFY(intake.report.text.endsWith(IntakeTexts::BadPathCharacters));
    }

    // The inspection's own report passes through untouched; no row is formed.
    void inspectionRejects_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<WavReport>("report");
        WavShape notWave = pcmShape(16, 48000, 2, 192000);
        notWave.formType = QByteArrayLiteral("AVI ");
        QTest::newRow("not WAVE -> message box")
            << wavBytes(notWave) << WavReport{WavReport::Kind::MessageBox, u"bad.wav"_s + IntakeTexts::NotWave};
        WavShape extensible = pcmShape(24, 48000, 2, 192000);
        extensible.formatTag = 0xFFFE;
        QTest::newRow("not PCM -> status text")
            << wavBytes(extensible) << WavReport{WavReport::Kind::StatusText, u"bad.wav"_s + IntakeTexts::NotPcm};
        QTest::newRow("corrupt -> message box")
            << QByteArray(10, 'x') << WavReport{WavReport::Kind::MessageBox, u"bad.wav"_s + IntakeTexts::Corrupt};
    }

    void inspectionRejects()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(WavReport, report);
        const QString path = m_dir.filePath(u"Bad.WAV"_s);
        QVERIFY(writeFile(path, bytes));
        const TrackIntake intake = inspectTrack(path);
        QVERIFY(!intake.row.has_value());
        QCOMPARE(intake.report, report);
    }

    void folderIsUnreadable()
    {
        const TrackIntake intake = inspectTrack(m_dir.filePath(u"Music"_s));
        QVERIFY(!intake.row.has_value());
        QCOMPARE(intake.report, (WavReport{WavReport::Kind::MessageBox, u"music"_s + IntakeTexts::Unreadable}));
    }
};

QTEST_GUILESS_MAIN(TstTrackrow)
#include "tst_trackrow.moc"
