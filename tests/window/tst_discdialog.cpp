// Making the disc as the user meets it: the action after the conversion in the lists' context menu and
// its key, the dialog's defaults, a three-track disc made and verified with the table unchanged, a
// refusal and a stop shown in the result line, and the names screen readers read.
#include "windowfixture.h"

#include "audiofixture.h"
#include "disc/discreader.h"
#include "window/discdialog.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int DiscTimeout = 180000; // the outside programs, under the sanitizers on a busy machine

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : u"<no accessible>"_s;
}

// A stand-in for a program that waits until its gate file exists, then runs the real one.
bool writeGatedProgram(const QString& bin, const QString& program, const QString& gate)
{
    const QString real = QStandardPaths::findExecutable(program);
    const QString path = QDir(bin).filePath(program);
    return !real.isEmpty() &&
           writeFile(path, "#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(gate) + "' ]; do sleep 0.05; done\nexec '" +
                               QFile::encodeName(real) + "' \"$@\"\n") &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

const QString BurnAsImage =
    u" ほかのソフトで書き込むときは、ISOイメージを「イメージとして書き込む」で書き込んでください"
    u"(ファイルとしてデータディスクに書き込むと、プレーヤーで再生できません)。"_s;

} // namespace

// Stands in for the desktop: records the folders it was asked to open.
class DesktopStandIn : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl& url) { opened.append(url); }
};

class TstDiscDialog : public WindowFixture
{
    Q_OBJECT

private slots:
    void opensFromTheLists_data();
    void opensFromTheLists();
    void makesAVerifiedDisc();
    void resultSaysWhy_data();
    void resultSaysWhy();
    void closeStopsTheRun();
    void controlsNamedForScreenReaders_data();
    void controlsNamedForScreenReaders();
    void valuesHeardByScreenReaders();
    void menuChoiceReachesTheDisc_data();
    void menuChoiceReachesTheDisc();
    void discNameDefaults_data();
    void discNameDefaults();
    void stepLineMovesWhileItRuns();
    void stepsInOrderAndTheLineNeverStill();
    void burnsTheImage_data();
    void burnsTheImage();
    void closeBoxAsksDuringARun_data();
    void closeBoxAsksDuringARun();

private:
    QAction* action(const QString& text) const
    {
        for (QAction* a : list(TrackTable::Name)->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
    DiscDialog* openDialog()
    {
        QAction* disc = action(u"DVDを作成..."_s);
        if (!disc)
            return nullptr;
        disc->trigger();
        return window().findChild<DiscDialog*>();
    }
    template <typename T>
    T* control(DiscDialog* dialog, const char* name) const
    {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("the dialog has no %s", name);
        return found;
    }
    QList<QStringList> tableTexts() const
    {
        QList<QStringList> texts;
        for (int c = 0; c < TrackTable::ColumnCount; ++c)
            texts.append(column(TrackTable::Column(c)));
        return texts;
    }
};

void TstDiscDialog::opensFromTheLists_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("the context menu's item") << false;
    QTest::newRow("Ctrl+E anywhere in the window") << true;
}

void TstDiscDialog::opensFromTheLists()
{
    QFETCH(bool, byKey);
    QVERIFY(QDir().mkpath(filePath(u"曲 集"_s)));
    drop({wav16(u"曲 集/one.wav"_s, 50), wav16(u"two.wav"_s, 50)});
    // The project file's picture in the program's folder is the default picture.
    QVERIFY(writeFile(QDir(programDir()).filePath(u"MyVScene.BMP"_s), "BM"));

    // In every list's menu, right after the conversion, with its key shown there.
    QAction* disc = action(u"DVDを作成..."_s);
    QVERIFY(disc);
    QCOMPARE(disc->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(disc->isShortcutVisibleInContextMenu());
    for (int c = TrackTable::Name; c <= TrackTable::Rate; ++c) {
        const QList<QAction*> actions = list(TrackTable::Column(c))->actions();
        const qsizetype convert = actions.indexOf(action(u"DVD形式に変換..."_s));
        QVERIFY(convert >= 0);
        QCOMPARE(actions.indexOf(disc), convert + 1);
    }

    if (byKey)
        QTest::keyClick(&window(), Qt::Key_E, Qt::ControlModifier);
    else
        disc->trigger();
    DiscDialog* dialog = window().findChild<DiscDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->windowTitle(), u"DVDを作成"_s);

    QVERIFY(control<QRadioButton>(dialog, "videoNtsc")->isChecked());
    QVERIFY(!control<QRadioButton>(dialog, "videoPal")->isChecked());
    QCOMPARE(control<QLineEdit>(dialog, "picturePath")->text(),
             QDir::toNativeSeparators(QDir(programDir()).filePath(u"MyVScene.BMP"_s)));
    QCOMPARE(control<QLineEdit>(dialog, "discFolder")->text(),
             QDir::toNativeSeparators(filePath(u"曲 集/DVD-Video"_s)));
    QVERIFY(control<QCheckBox>(dialog, "makeIso")->isChecked());
    // One second of 16/48 stereo plus the picture, the menu and the structures around them, as bounds the disc
    // never exceeds: the image alone is bounded by 2 MiB of its own; on a 4.7 GB disc.
    QCOMPARE(control<QLabel>(dialog, "discEstimate")->text(), u"約4MB(4.7GBのディスクに収まります)"_s);
    QCOMPARE(control<QPushButton>(dialog, "makeDisc")->text(), u"作成"_s);
    QVERIFY(control<QLabel>(dialog, "discResult")->text().isEmpty());
}

void TstDiscDialog::makesAVerifiedDisc()
{
    drop({wav16(u"a.wav"_s, 70), wav16(u"b.wav"_s, 33), wav16(u"c.wav"_s, 121)});
    const QList<QStringList> before = tableTexts();
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    control<QRadioButton>(dialog, "videoPal")->click();
    const QString estimated = control<QLabel>(dialog, "discEstimate")->text();
    auto* start = control<QPushButton>(dialog, "makeDisc");
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(dialog->isRunning());
    QCOMPARE(start->text(), u"中止"_s);
    QCOMPARE(accessibleName(start), u"中止"_s);
    QVERIFY(!control<QLineEdit>(dialog, "discFolder")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), DiscTimeout);

    const QString folder = QDir::toNativeSeparators(filePath(u"DVD-Video"_s));
    QCOMPARE(control<QLabel>(dialog, "discResult")->text(),
             u"3チャプター、合計 00:00:02.240 のDVD-Videoを %1 "
             u"に作成しました。音声は元のトラックとバイト単位で一致しています。"
             u" ISOイメージ: %1.iso"_s.arg(folder) +
                 BurnAsImage);
    // The finished folder opens through the desktop.
    auto* open = control<QPushButton>(dialog, "openFolder");
    QVERIFY(open->isVisible());
    DesktopStandIn desktop;
    QDesktopServices::setUrlHandler(u"file"_s, &desktop, "openUrl");
    QTest::mouseClick(open, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(u"file"_s);
    QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(filePath(u"DVD-Video"_s))});
    QCOMPARE(start->text(), u"作成"_s);
    auto* progress = control<QProgressBar>(dialog, "discProgress");
    QCOMPARE(progress->value(), progress->maximum());
    QVERIFY(QFileInfo(filePath(u"DVD-Video/VIDEO_TS/VTS_01_1.VOB"_s)).isFile());
    QVERIFY(QFileInfo(filePath(u"DVD-Video/AUDIO_TS"_s)).isDir());
    QVERIFY(QFileInfo(filePath(u"DVD-Video.iso"_s)).size() > 0);
    // The estimate shown before the run holds the image and the folder, the menu's pages included.
    const QRegularExpressionMatch shown = QRegularExpression(u"^約([\\d,]+)MB"_s).match(estimated);
    QVERIFY2(shown.hasMatch(), qPrintable(estimated));
    const qint64 bound = QString(shown.captured(1)).remove(u',').toLongLong() * 1000000;
    qint64 folderBytes = 0;
    for (const QFileInfo& file : QDir(filePath(u"DVD-Video/VIDEO_TS"_s)).entryInfoList(QDir::Files))
        folderBytes += file.size();
    const qint64 imageBytes = QFileInfo(filePath(u"DVD-Video.iso"_s)).size();
    QVERIFY2(imageBytes <= bound && folderBytes < imageBytes,
             qPrintable(u"%1: image %2, folder %3"_s.arg(estimated).arg(imageBytes).arg(folderBytes)));
    // The table and the window are as they were.
    QCOMPARE(tableTexts(), before);
    QCOMPARE(statusText(), ReadyText);

    QTest::mouseClick(control<QPushButton>(dialog, "closeDisc"), Qt::LeftButton);
    QTRY_VERIFY(!window().findChild<DiscDialog*>());
}

void TstDiscDialog::resultSaysWhy_data()
{
    QTest::addColumn<QString>("table");  // which rows are dropped
    QTest::addColumn<QString>("button"); // pressed while it runs, or empty
    QTest::addColumn<QString>("result");

    QTest::newRow("an empty table") << u"none"_s << QString()
                                    << u"トラックがありません。WAVファイルを加えてから作成してください。"_s;
    QTest::newRow("a CD rip beside a DVD track")
        << u"mixed"_s << QString()
        << u"DVD-Videoの形式(24Bit/96kHz,24Bit/48kHz,16Bit/48kHz)で揃っていないトラックがあります。「DVD形式に変換...」で揃えてから作成してください。"_s;
    QTest::newRow("中止 while it runs") << u"long"_s << u"makeDisc"_s << u"中止しました。何も作成していません。"_s;
}

void TstDiscDialog::resultSaysWhy()
{
    QFETCH(QString, table);
    QFETCH(QString, button);
    QFETCH(QString, result);

    if (table == u"mixed"_s)
        drop({wav16(u"a.wav"_s, 50), wav(u"rip.wav"_s, pcmShape(16, 44100, 2, 44100 * 4))});
    else if (table == u"long"_s)
        drop({wav(u"long.wav"_s, pcmShape(24, 96000, 2, 96000 * 6 * 20))});
    const QList<QStringList> before = tableTexts();
    const QStringList files = QDir(filePath({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    QTest::mouseClick(control<QPushButton>(dialog, "makeDisc"), Qt::LeftButton);
    if (!button.isEmpty()) {
        QVERIFY(dialog->isRunning());
        QTest::mouseClick(control<QPushButton>(dialog, button.toLatin1().constData()), Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), DiscTimeout);
    QCOMPARE(control<QLabel>(dialog, "discResult")->text(), result);
    QVERIFY(!control<QPushButton>(dialog, "openFolder")->isVisible());
    QCOMPARE(control<QPushButton>(dialog, "makeDisc")->text(), u"作成"_s);
    QCOMPARE(tableTexts(), before);
    QCOMPARE(QDir(filePath({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
}

void TstDiscDialog::closeStopsTheRun()
{
    drop({wav(u"long.wav"_s, pcmShape(24, 96000, 2, 96000 * 6 * 20))});
    const QStringList files = QDir(filePath({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    QTest::mouseClick(control<QPushButton>(dialog, "makeDisc"), Qt::LeftButton);
    QVERIFY(dialog->isRunning());
    QTest::mouseClick(control<QPushButton>(dialog, "closeDisc"), Qt::LeftButton);
    QTRY_VERIFY(!window().findChild<DiscDialog*>());
    QCOMPARE(QDir(filePath({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
}

void TstDiscDialog::controlsNamedForScreenReaders_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");

    const auto row = [](const char* object, const QString& name) {
        QTest::newRow(object) << QString::fromLatin1(object) << name;
    };
    row("videoSystem", u"映像方式"_s);
    row("videoNtsc", u"NTSC"_s);
    row("videoPal", u"PAL"_s);
    row("picturePath", u"静止画"_s);
    row("browsePicture", u"参照..."_s);
    row("discFolder", u"出力先フォルダ"_s);
    row("browseDiscFolder", u"参照..."_s);
    row("makeIso", u"ISOイメージも作成する"_s);
    row("discEstimate", u"推定サイズ"_s);
    row("discProgress", u"全体の進行"_s);
    row("discResult", u"結果"_s);
    row("discName", u"ディスク名"_s);
    row("menuStart", u"メニュー"_s);
    row("menuFirst", u"曲目メニューから始める"_s);
    row("playAtOnce", u"すぐに再生する"_s);
    row("openFolder", u"フォルダを開く"_s);
    row("makeDisc", u"作成"_s);
    row("closeDisc", u"閉じる"_s);
}

void TstDiscDialog::controlsNamedForScreenReaders()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(accessibleName(dialog), u"DVDを作成"_s);
    auto* widget = dialog->findChild<QWidget*>(object);
    QVERIFY(widget);
    QCOMPARE(accessibleName(widget), name);
}

// The labels that show a value say it: the estimate, the volume label, the step and the result.
void TstDiscDialog::valuesHeardByScreenReaders()
{
    drop({wav16(u"a.wav"_s, 50)});
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* estimate = control<QLabel>(dialog, "discEstimate");
    QCOMPARE(estimate->text(), u"約4MB(4.7GBのディスクに収まります)"_s);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(estimate);
    QCOMPARE(iface->text(QAccessible::Name), estimate->text());
    QCOMPARE(iface->text(QAccessible::Description), u"できあがるディスクの大きさの見積もりと、入るディスク"_s);
    // The estimate follows the video system, and so does what is heard.
    control<QRadioButton>(dialog, "videoPal")->click();
    QCOMPARE(accessibleName(estimate), estimate->text());

    QCOMPARE(accessibleName(control<QLabel>(dialog, "volumeLabel")), u"ボリュームラベル：DVD_VIDEO"_s);
    control<QLineEdit>(dialog, "discName")->setText(u"Best of 2024 夏"_s);
    QCOMPARE(accessibleName(control<QLabel>(dialog, "volumeLabel")), u"ボリュームラベル：BEST_OF_2024__"_s);

    QTest::mouseClick(control<QPushButton>(dialog, "makeDisc"), Qt::LeftButton);
    QVERIFY(accessibleName(control<QLabel>(dialog, "discStep")).contains(u"(経過 0:0"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), DiscTimeout);
    iface = QAccessible::queryAccessibleInterface(control<QLabel>(dialog, "discResult"));
    QVERIFY(iface->text(QAccessible::Description).startsWith(u"1チャプター、"_s));
}

void TstDiscDialog::menuChoiceReachesTheDisc_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("firstJump");
    QTest::newRow("曲目メニューから始める (the default): first play enters the root menu")
        << QString() << int(CommandJump::Kind::Menu);
    QTest::newRow("すぐに再生する: first play starts title 1") << u"playAtOnce"_s << int(CommandJump::Kind::Title);
}

// The choice is held while the disc is made, and the disc's first play does what it says; either way the
// disc has its song menu, headed by the disc's name.
void TstDiscDialog::menuChoiceReachesTheDisc()
{
    QFETCH(QString, choice);
    QFETCH(int, firstJump);
    drop({wav16(u"a.wav"_s, 70), wav16(u"b.wav"_s, 33)});
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(control<QRadioButton>(dialog, "menuFirst")->isChecked());
    if (!choice.isEmpty())
        control<QRadioButton>(dialog, qPrintable(choice))->click();
    control<QCheckBox>(dialog, "makeIso")->setChecked(false);
    QTest::mouseClick(control<QPushButton>(dialog, "makeDisc"), Qt::LeftButton);
    QVERIFY(dialog->isRunning());
    QVERIFY(!control<QRadioButton>(dialog, "playAtOnce")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), DiscTimeout);
    QVERIFY(control<QRadioButton>(dialog, "playAtOnce")->isEnabled());
    QFile manager(filePath(u"DVD-Video/VIDEO_TS/VIDEO_TS.IFO"_s));
    QVERIFY2(manager.open(QIODevice::ReadOnly), qPrintable(control<QLabel>(dialog, "discResult")->text()));
    const MenuSummary menus = readMenus(manager.readAll());
    QVERIFY(menus.firstPlay);
    bool found = false;
    for (const QByteArray& command : std::as_const(menus.firstPlay->pre))
        found = found || int(commandJump(command).kind) == firstJump;
    QVERIFY(found);
    QVERIFY(QFileInfo(filePath(u"DVD-Video/VIDEO_TS/VTS_01_0.VOB"_s)).size() > 0);
    QTest::mouseClick(control<QPushButton>(dialog, "closeDisc"), Qt::LeftButton);
    QTRY_VERIFY(!window().findChild<DiscDialog*>());
}

void TstDiscDialog::discNameDefaults_data()
{
    QTest::addColumn<QString>("album"); // of the first track; empty: untagged
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("renamed"); // the name after the folder becomes .../Other

    QTest::newRow("an album tag names it") << u"Night Walk"_s << u"Night Walk"_s << u"NIGHT_WALK"_s << u"Night Walk"_s;
    QTest::newRow("no tag: the folder's name, following the folder")
        << QString() << u"DVD-Video"_s << u"DVD_VIDEO"_s << u"Other"_s;
}

void TstDiscDialog::discNameDefaults()
{
    QFETCH(QString, album);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QString, renamed);

    const QByteArray albumBytes = album.toUtf8();
    QVERIFY(writeAudio(filePath(u"a.wav"_s), wavType(16), 48000, 2, tone(4800, 2, 48000),
                       AudioTags{nullptr, album.isEmpty() ? nullptr : albumBytes.constData(), nullptr, nullptr}));
    drop({filePath(u"a.wav"_s), wav16(u"b.wav"_s, 50)});
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* field = control<QLineEdit>(dialog, "discName");
    QCOMPARE(field->text(), name);
    QCOMPARE(control<QLabel>(dialog, "volumeLabel")->text(), u"ボリュームラベル：%1"_s.arg(label));
    control<QLineEdit>(dialog, "discFolder")->setText(QDir::toNativeSeparators(filePath(u"Other"_s)));
    QCOMPARE(field->text(), renamed);

    // A name the user typed stays, whatever the folder.
    field->selectAll();
    QTest::keyClicks(field, u"mine"_s);
    control<QLineEdit>(dialog, "discFolder")->setText(QDir::toNativeSeparators(filePath(u"Third"_s)));
    QCOMPARE(field->text(), u"mine"_s);
    QCOMPARE(control<QLabel>(dialog, "volumeLabel")->text(), u"ボリュームラベル：MINE"_s);
}

// The step line says what runs and how long it has run, and moves each second while a step is quiet. The
// video program waits at a gate until the test has seen the clock move, so the run lasts that long on any
// machine.
void TstDiscDialog::stepLineMovesWhileItRuns()
{
    const QString bin = filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    const QString gate = filePath(u"open-ffmpeg"_s);
    QVERIFY(writeGatedProgram(bin, u"ffmpeg"_s, gate));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    // A failing check leaves no program waiting at its gate.
    const auto openGate = qScopeGuard([&gate] { writeFile(gate, {}); });

    drop({wav16(u"a.wav"_s, 50)});
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* step = control<QLabel>(dialog, "discStep");
    QTest::mouseClick(control<QPushButton>(dialog, "makeDisc"), Qt::LeftButton);
    QVERIFY(dialog->isRunning());
    QVERIFY2(accessibleName(step).contains(u"(経過 0:00"_s), qPrintable(accessibleName(step)));
    // Within the run the clock moves on its own: a second shown that no step report brought.
    QTRY_VERIFY_WITH_TIMEOUT(accessibleName(step).contains(u"経過 0:01"_s) || !dialog->isRunning(), DiscTimeout);
    QVERIFY2(dialog->isRunning(), qPrintable(control<QLabel>(dialog, "discResult")->text()));
    QTest::mouseClick(control<QPushButton>(dialog, "makeDisc"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), DiscTimeout);
    QVERIFY(step->text().isEmpty());
}

// Every outside program waits at a gate until the test opens it, so each of their steps lasts as long as the
// test needs, however fast the machine: while one is held, the line keeps changing on its own, by its clock.
void TstDiscDialog::stepsInOrderAndTheLineNeverStill()
{
    const QString bin = filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    const QStringList programs{u"ffmpeg"_s, u"dvdauthor"_s, u"genisoimage"_s};
    for (const QString& program : programs)
        QVERIFY(writeGatedProgram(bin, program, filePath(u"open-"_s + program)));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    // A failing check leaves no program waiting at its gate.
    const auto openGates = qScopeGuard([&] {
        for (const QString& program : programs)
            writeFile(filePath(u"open-"_s + program), {});
    });

    drop({wav16(u"a.wav"_s, 50), wav16(u"b.wav"_s, 30)});
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* step = control<QLabel>(dialog, "discStep");
    // The line as it reads right after each step begins (the dialog's own handler runs first), however
    // short the step: the checks are Tremvale's own work and cannot be held from outside.
    auto* runner = dialog->findChild<DiscRunner*>();
    QVERIFY(runner);
    QStringList stepNames;
    connect(runner, &DiscRunner::stepStarted, this, [&] { stepNames.append(step->text()); });

    QTest::mouseClick(control<QPushButton>(dialog, "makeDisc"), Qt::LeftButton);
    // dvdauthor held has not begun to read the title, so the audio waits to be written.
    const QStringList held{u"映像を作っています"_s, u"音声を書き込んでいます"_s, u"ISOイメージを作っています"_s};
    for (qsizetype k = 0; k < programs.size(); ++k) {
        QTRY_VERIFY_WITH_TIMEOUT(step->text().startsWith(held.at(k)) || !dialog->isRunning(), DiscTimeout);
        QVERIFY2(dialog->isRunning(), qPrintable(control<QLabel>(dialog, "discResult")->text()));
        for (int change = 0; change < 3; ++change) {
            const QString shown = step->text();
            QTRY_VERIFY_WITH_TIMEOUT(step->text() != shown, DiscTimeout);
            QVERIFY2(step->text().startsWith(held.at(k)), qPrintable(step->text()));
        }
        QVERIFY(writeFile(filePath(u"open-"_s + programs.at(k)), {}));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), DiscTimeout);
    QVERIFY2(control<QLabel>(dialog, "discResult")->text().contains(u"作成しました"_s),
             qPrintable(control<QLabel>(dialog, "discResult")->text()));
    QVERIFY(step->text().isEmpty());

    // The steps as the line named them, each once in a row, from the first to the image's read-back.
    QStringList steps;
    for (const QString& name : std::as_const(stepNames)) {
        const QString named = name.section(u'(', 0, 0);
        if (!named.isEmpty() && (steps.isEmpty() || steps.last() != named))
            steps.append(named);
    }
    QCOMPARE(steps, QStringList({u"映像を作っています"_s, u"音声を書き込んでいます"_s, u"DVDを構成しています"_s,
                                 u"検証しています"_s, u"ISOイメージを作っています"_s, u"検証しています"_s}));
}

void TstDiscDialog::burnsTheImage_data()
{
    QTest::addColumn<bool>("writer"); // a pseudo-drive stands in for the writer; else none is found
    QTest::newRow("no writer: the image's place") << false;
    QTest::newRow("a pseudo-drive: written and read back") << true;
}

// "書き込む..." after the disc: xorriso, reached through a stand-in on PATH that lists the drives the
// row gives and hands everything else to the real program.
void TstDiscDialog::burnsTheImage()
{
    QFETCH(bool, writer);
    const QString xorriso = QStandardPaths::findExecutable(u"xorriso"_s);
    if (xorriso.isEmpty())
        QSKIP("xorriso is not installed");
    const QString writerFile = filePath(u"writer"_s);
    const QString bin = filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    const QByteArray listing =
        writer ? "echo \"0  -dev 'stdio:" + QFile::encodeName(writerFile) + "' rwrw-- :  'Tremvale' 'Stand-in'\""
               : QByteArray("true");
    QVERIFY(writeFile(QDir(bin).filePath(u"xorriso"_s), "#!/bin/sh\nif [ \"$1\" = -devices ]; then " + listing +
                                                            "; exit 0; fi\nexec '" + QFile::encodeName(xorriso) +
                                                            "' \"$@\"\n"));
    QVERIFY(QFile::setPermissions(QDir(bin).filePath(u"xorriso"_s), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });

    drop({wav16(u"a.wav"_s, 50)});
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* burn = control<QPushButton>(dialog, "burnDisc");
    QVERIFY(!burn->isVisible());
    QTest::mouseClick(control<QPushButton>(dialog, "makeDisc"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), DiscTimeout);
    QVERIFY(burn->isVisible());
    QCOMPARE(accessibleName(burn), u"書き込む..."_s);

    QTest::mouseClick(burn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning() && control<QPushButton>(dialog, "makeDisc")->isEnabled(),
                             DiscTimeout);
    const QString iso = QDir::toNativeSeparators(filePath(u"DVD-Video.iso"_s));
    const QString result = control<QLabel>(dialog, "discResult")->text();
    if (!writer) {
        QCOMPARE(result,
                 u"DVDに書き込めるドライブが見つかりません。ISOイメージ %1 は、ほかの書き込みプログラムで「イメージと"
                 u"して」書き込んでください。"_s.arg(iso));
        QVERIFY(!QFileInfo::exists(writerFile));
        return;
    }
    QVERIFY2(result.contains(u"読み返した内容がISOイメージと一致"_s), qPrintable(result));
    QFile image(filePath(u"DVD-Video.iso"_s));
    QFile written(writerFile);
    QVERIFY(image.open(QIODevice::ReadOnly));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.read(image.size()), image.readAll());
    auto* progress = control<QProgressBar>(dialog, "discProgress");
    QCOMPARE(progress->value(), progress->maximum());
}

void TstDiscDialog::closeBoxAsksDuringARun_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("いいえ: the window and the run stay") << false;
    QTest::newRow("はい: the window closes, the run stops and leaves nothing") << true;
}

void TstDiscDialog::closeBoxAsksDuringARun()
{
    QFETCH(bool, stop);
    drop({wav(u"long.wav"_s, pcmShape(24, 96000, 2, 96000 * 6 * 20))});
    const QStringList files = QDir(filePath({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    DiscDialog* dialog = openDialog();
    QVERIFY(dialog);
    QTest::mouseClick(control<QPushButton>(dialog, "makeDisc"), Qt::LeftButton);
    QVERIFY(dialog->isRunning());

    QString asked;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->text();
        box->button(stop ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    // Here the test stays alive after the last window closes, as the program would not.
    QApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(window().close(), stop);
    QCOMPARE(asked, u"DVDを作成しています。作成を中止して終了しますか?(作りかけのファイルは残りません)"_s);
    QCOMPARE(window().isVisible(), !stop);
    if (!stop) {
        QVERIFY(dialog->isRunning());
        QTest::mouseClick(control<QPushButton>(dialog, "makeDisc"), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isRunning());
        return;
    }
    // The window is gone from the screen; the program then ends, and with it the dialog and its run.
    delete dialog;
    QCOMPARE(QDir(filePath({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
}

QTEST_MAIN(TstDiscDialog)
#include "tst_discdialog.moc"
