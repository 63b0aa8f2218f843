// A dropped path becomes the row texts, or a report: path checks first, then the inspection.
#include "intake/texts.h"
#include "intake/trackrow.h"
#include "wavbuilder.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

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
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Music")));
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
            << QStringLiteral("Track01.WAV") << headerOnly(pcmShape(16, 48000, 2, 5292000)) << qint64(5292044)
            << row(QStringLiteral("track01.wav"), QStringLiteral("00:00:27:56"), QStringLiteral("27.57"),
                   QStringLiteral("5292044"), QStringLiteral("16"), QStringLiteral("48000"));
        // 3725.5 s at 192000 B/s; only the header is on disk, the size field is believed.
        QTest::newRow("3725.5 s -> 01:02:05:50, 3725.5, size of the header alone")
            << QStringLiteral("long.wav") << headerOnly(pcmShape(16, 48000, 2, 715296000)) << qint64(44)
            << row(QStringLiteral("long.wav"), QStringLiteral("01:02:05:50"), QStringLiteral("3725.5"),
                   QStringLiteral("44"), QStringLiteral("16"), QStringLiteral("48000"));
        // 24-bit 96 kHz stereo is 576000 B/s; 34559424 bytes are 59.999 s.
        QTest::newRow("59.999 s -> 00:00:59:99, seconds raised to 60")
            << QStringLiteral("hi.wav") << headerOnly(pcmShape(24, 96000, 2, 34559424)) << qint64(34559468)
            << row(QStringLiteral("hi.wav"), QStringLiteral("00:00:59:99"), QStringLiteral("60"),
                   QStringLiteral("34559468"), QStringLiteral("24"), QStringLiteral("96000"));
        QTest::newRow("empty data chunk -> 00:00:00:00, 0")
            << QStringLiteral("silence.wav") << wavBytes(pcmShape(16, 48000, 2, 0)) << qint64(44)
            << row(QStringLiteral("silence.wav"), QStringLiteral("00:00:00:00"), QStringLiteral("0"),
                   QStringLiteral("44"), QStringLiteral("16"), QStringLiteral("48000"));
        QTest::newRow("Japanese file name is kept")
            << QStringLiteral(u"曲Ａ.wav") << headerOnly(pcmShape(16, 48000, 2, 192000)) << qint64(192044)
            << row(QStringLiteral(u"曲ａ.wav"), QStringLiteral("00:00:01:00"), QStringLiteral("1"),
                   QStringLiteral("192044"), QStringLiteral("16"), QStringLiteral("48000"));
    }

    void rowTexts()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, head);
        QFETCH(qint64, length);
        QFETCH(TrackRow, expected);

        // An upper-case folder too: the name is lower-cased, the full path is kept as dropped.
        const QString path = m_dir.filePath(QStringLiteral("Music/") + fileName);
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
        QTest::newRow("tab") << QStringLiteral("a\tb.wav")
                             << QStringLiteral(u"a\tb.wav　は、ファイル名に使えない文字を含んでいます！");
        QTest::newRow("line feed") << QStringLiteral("a\nb.wav")
                                   << QStringLiteral("a\nb.wav") + IntakeTexts::BadPathCharacters;
        QTest::newRow("carriage return") << QStringLiteral("a\rb.wav")
                                         << QStringLiteral("a\rb.wav") + IntakeTexts::BadPathCharacters;
        QTest::newRow("U+0001") << QStringLiteral("a\x01.wav")
                                << QStringLiteral("a\x01.wav") + IntakeTexts::BadPathCharacters;
        QTest::newRow("U+001F") << QStringLiteral("a\x1f.wav")
                                << QStringLiteral("a\x1f.wav") + IntakeTexts::BadPathCharacters;
        QTest::newRow("U+007F") << QStringLiteral("a\x7f.wav")
                                << QStringLiteral("a\x7f.wav") + IntakeTexts::BadPathCharacters;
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
        QTest::newRow("U+0000 inside the path")
            << m_dir.filePath(QStringLiteral("a")) + QChar(0) + QStringLiteral("b.wav");
        QTest::newRow("lone surrogate the code page cannot encode")
            << m_dir.filePath(QStringLiteral("a")) + QChar(0xD800) + QStringLiteral("b.wav");
        QTest::newRow("control character in the folder part")
            << m_dir.path() + QStringLiteral("/\x02/") + QStringLiteral("ok.wav");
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
            << wavBytes(notWave)
            << WavReport{WavReport::Kind::MessageBox, QStringLiteral("bad.wav") + IntakeTexts::NotWave};
        WavShape extensible = pcmShape(24, 48000, 2, 192000);
        extensible.formatTag = 0xFFFE;
        QTest::newRow("not PCM -> status text")
            << wavBytes(extensible)
            << WavReport{WavReport::Kind::StatusText, QStringLiteral("bad.wav") + IntakeTexts::NotPcm};
        QTest::newRow("corrupt -> message box")
            << QByteArray(10, 'x')
            << WavReport{WavReport::Kind::MessageBox, QStringLiteral("bad.wav") + IntakeTexts::Corrupt};
    }

    void inspectionRejects()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(WavReport, report);
        const QString path = m_dir.filePath(QStringLiteral("Bad.WAV"));
        QVERIFY(writeFile(path, bytes));
        const TrackIntake intake = inspectTrack(path);
        QVERIFY(!intake.row.has_value());
        QCOMPARE(intake.report, report);
    }

    void folderIsUnreadable()
    {
        const TrackIntake intake = inspectTrack(m_dir.filePath(QStringLiteral("Music")));
        QVERIFY(!intake.row.has_value());
        QCOMPARE(intake.report,
                 (WavReport{WavReport::Kind::MessageBox, QStringLiteral("music") + IntakeTexts::Unreadable}));
    }
};

QTEST_GUILESS_MAIN(TstTrackrow)
#include "tst_trackrow.moc"
