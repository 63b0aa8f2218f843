// The conversion as the user meets it: the action in the lists' context menu, the dialog it opens,
// a CD rip converted and put in its row's place, Create then enabled; a stopped conversion leaves nothing;
// a file whose reading never ends leaves the dialog usable.
#include "gate.h"
#include "heldconversions.h"
#include "windowfixture.h"

#include "intake/trackrow.h"
#include "window/convertdialog.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int ConvertTimeout = 60000; // under the sanitizers a second of audio takes a while

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : u"<no accessible>"_s;
}

} // namespace

class TstConvertDialog : public WindowFixture
{
    Q_OBJECT

private slots:
    void opensFromTheLists_data();
    void opensFromTheLists();
    void convertedRowTakesItsPlace();
    void stopLeavesNoFile_data();
    void stopLeavesNoFile();
    void controlsNamedForScreenReaders_data();
    void controlsNamedForScreenReaders();
    void stuckFileLeavesDialogUsable();
    void joiningTurnedOff();

private:
    QAction* convertAction() const;
    // Opens the dialog as the user does, from List1's context menu.
    ConvertDialog* openDialog();
    template <typename T>
    T* control(ConvertDialog* dialog, const char* name) const
    {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("the dialog has no %s", name);
        return found;
    }
    QStringList fileColumn(ConvertDialog* dialog, int column) const;
    // A 16-bit 44.1 kHz stereo file: accepted by a drop, but not a DVD-Video format.
    QString cdRip(const QString& name, int frames) { return wav(name, pcmShape(16, 44100, 2, frames * 4)); }
};

QAction* TstConvertDialog::convertAction() const
{
    for (QAction* action : list(TrackTable::Name)->actions()) {
        if (action->text() == u"DVD形式に変換..."_s)
            return action;
    }
    return nullptr;
}

ConvertDialog* TstConvertDialog::openDialog()
{
    QAction* action = convertAction();
    if (!action)
        return nullptr;
    action->trigger();
    return window().findChild<ConvertDialog*>();
}

QStringList TstConvertDialog::fileColumn(ConvertDialog* dialog, int column) const
{
    const QAbstractItemModel* files = control<QTreeView>(dialog, "convertFiles")->model();
    QStringList texts;
    for (int row = 0; row < files->rowCount(); ++row)
        texts.append(files->index(row, column).data().toString());
    return texts;
}

void TstConvertDialog::opensFromTheLists_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("the context menu's item") << false;
    QTest::newRow("Ctrl+D anywhere in the window") << true;
}

void TstConvertDialog::opensFromTheLists()
{
    QFETCH(bool, byKey);
    const QString rip = cdRip(u"rip.wav"_s, 44100);
    drop({rip, wav16(u"ok.wav"_s, 100)});

    // Every track list offers it in its context menu, with its key shown there.
    QAction* action = convertAction();
    QVERIFY(action);
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    QVERIFY(action->isShortcutVisibleInContextMenu());
    for (int c = TrackTable::Name; c <= TrackTable::Rate; ++c) {
        QListView* view = list(TrackTable::Column(c));
        QCOMPARE(view->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(view->actions().contains(action));
    }

    if (byKey)
        QTest::keyClick(&window(), Qt::Key_D, Qt::ControlModifier);
    else
        action->trigger();
    ConvertDialog* dialog = window().findChild<ConvertDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->windowTitle(), u"DVD形式に変換"_s);

    // Only the row in another format is offered; the target follows the first file, the folder sits beside it.
    QCOMPARE(fileColumn(dialog, 0), QStringList{u"rip.wav"_s});
    QCOMPARE(fileColumn(dialog, 1), QStringList{u"16Bit/44.1kHz 2ch"_s});
    QCOMPARE(fileColumn(dialog, 2), QStringList{u"待機中"_s});
    QVERIFY(control<QRadioButton>(dialog, "target16_48")->isChecked());
    QCOMPARE(control<QLineEdit>(dialog, "outputFolder")->text(), QDir::toNativeSeparators(filePath(u"DVD"_s)));

    // Choosing 24/48 offers both rows, as neither is in that format.
    control<QRadioButton>(dialog, "target24_48")->click();
    QCOMPARE(fileColumn(dialog, 0), (QStringList{u"rip.wav"_s, u"ok.wav"_s}));
}

void TstConvertDialog::convertedRowTakesItsPlace()
{
    // 1.5 s at 44.1 kHz (66150 frames) become 72000 frames at 48 kHz: 288,000 bytes of audio.
    const QString rip = cdRip(u"rip.wav"_s, 66150);
    const QByteArray ripBytes = readFile(rip);
    drop({rip, wav16(u"ok.wav"_s, 100)});
    QCOMPARE(statusText(), NotDvdText);
    QVERIFY(!button("jikkou")->isEnabled());
    QVERIFY(statusLabel()->toolTip().contains(u"「DVD形式に変換...」"_s));

    ConvertDialog* dialog = openDialog();
    QVERIFY(dialog);
    // A file dropped on the dialog is converted too, and joins the table at its end.
    const QString added = cdRip(u"added.wav"_s, 22050);
    drop({added}, dialog);
    QCOMPARE(fileColumn(dialog, 0), (QStringList{u"rip.wav"_s, u"added.wav"_s}));
    // The added file is read off the GUI thread.
    QTRY_COMPARE(fileColumn(dialog, 1), (QStringList{u"16Bit/44.1kHz 2ch"_s, u"16Bit/44.1kHz 2ch"_s}));
    const QString out = filePath(u"out"_s);
    auto* folder = control<QLineEdit>(dialog, "outputFolder");
    folder->clear();
    QTest::keyClicks(folder, QDir::toNativeSeparators(out));
    QTest::mouseClick(control<QPushButton>(dialog, "convert"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(dialog->isConverting(), false, ConvertTimeout);
    QCOMPARE(fileColumn(dialog, 2), (QStringList{u"変換しました"_s, u"変換しました"_s}));
    QCOMPARE(control<QProgressBar>(dialog, "convertProgress")->value(),
             control<QProgressBar>(dialog, "convertProgress")->maximum());
    // Nothing is left to convert.
    QVERIFY(!control<QPushButton>(dialog, "convert")->isEnabled());

    // The row shows the copy, every text formed as for a drop; the source is untouched.
    const QString copy = QDir::toNativeSeparators(QDir(out).filePath(u"rip.wav"_s));
    QCOMPARE(column(TrackTable::Fullpath), (QStringList{copy, QDir::toNativeSeparators(filePath(u"ok.wav"_s)),
                                                        QDir::toNativeSeparators(QDir(out).filePath(u"added.wav"_s))}));
    QCOMPARE(column(TrackTable::Name), (QStringList{u"rip.wav"_s, u"ok.wav"_s, u"added.wav"_s}));
    QCOMPARE(column(TrackTable::Time), (QStringList{u"00:00:01:50"_s, u"00:00:01:00"_s, u"00:00:00:50"_s}));
    QCOMPARE(column(TrackTable::Seconds), (QStringList{u"1.5"_s, u"1"_s, u"0.5"_s}));
    QCOMPARE(column(TrackTable::Elapsed), (QStringList{u"0"_s, u"1.5"_s, u"2.5"_s}));
    QCOMPARE(column(TrackTable::Size), (QStringList{u"288044"_s, u"192044"_s, u"96044"_s}));
    QCOMPARE(column(TrackTable::Bits), (QStringList{u"16"_s, u"16"_s, u"16"_s}));
    QCOMPARE(column(TrackTable::Rate), (QStringList{u"48000"_s, u"48000"_s, u"48000"_s}));
    QCOMPARE(labelText("sokyokusu"), u" 3"_s);
    QCOMPARE(labelText("soujikansu"), u"00:00:03:00"_s);
    QCOMPARE(labelText("souflsz"), u"576,132"_s);
    QCOMPARE(readFile(rip), ripBytes);

    // The set is judged again as after a drop: Create is enabled with the ready text and no advice.
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusText(), ReadyText);
    QCOMPARE(statusLabel()->toolTip(), ReadyText);

    QTest::mouseClick(control<QPushButton>(dialog, "close"), Qt::LeftButton);
    QTRY_VERIFY(!window().findChild<ConvertDialog*>());
}

void TstConvertDialog::stopLeavesNoFile_data()
{
    QTest::addColumn<QString>("how"); // the button that stops the conversion
    QTest::newRow("中止 stops it") << u"convert"_s;
    QTest::newRow("閉じる stops it and closes") << u"close"_s;
}

void TstConvertDialog::stopLeavesNoFile()
{
    QFETCH(QString, how);
    // The conversion is held in the middle of its file until the stop is asked for, however fast it runs.
    const auto gate = std::make_shared<Gate>();
    window().setConverters(heldConverters(gate, HeldUntil::Stopped));
    const QString rip = cdRip(u"long.wav"_s, 44100 * 4);
    drop({rip});
    ConvertDialog* dialog = openDialog();
    QVERIFY(dialog);
    const QString out = filePath(u"out"_s);
    control<QLineEdit>(dialog, "outputFolder")->setText(QDir::toNativeSeparators(out));
    auto* start = control<QPushButton>(dialog, "convert");

    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(dialog->isConverting());
    QCOMPARE(start->text(), u"中止"_s);
    QCOMPARE(accessibleName(start), u"中止"_s);
    QTRY_COMPARE(gate->blocked.load(), 1);
    verifyOnlyPartialFiles(out);
    QTest::mouseClick(control<QPushButton>(dialog, how.toLatin1().constData()), Qt::LeftButton);

    if (how == u"close"_s) {
        QTRY_VERIFY(!window().findChild<ConvertDialog*>());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(dialog->isConverting(), false, ConvertTimeout);
        QCOMPARE(fileColumn(dialog, 2), QStringList{u"中止"_s});
        QCOMPARE(start->text(), u"変換"_s);
        QCOMPARE(accessibleName(start), u"変換"_s);
        QVERIFY(start->isEnabled());
    }
    // Nothing half written, not even a temporary file; the table and Create are as they were.
    QCOMPARE(folderEntries(out), QStringList());
    QCOMPARE(column(TrackTable::Fullpath), QStringList{QDir::toNativeSeparators(rip)});
    QCOMPARE(statusText(), NotDvdText);
    QVERIFY(!button("jikkou")->isEnabled());
}

void TstConvertDialog::controlsNamedForScreenReaders_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("described"); // says what it does or holds, besides its caption

    const auto row = [](const char* object, const QString& name, bool described) {
        QTest::newRow(object) << QString::fromLatin1(object) << name << described;
    };
    row("convertFiles", u"変換するファイル"_s, true);
    row("addFiles", u"追加..."_s, true);
    row("convertTarget", u"変換先の形式"_s, false);
    row("target16_48", u"16Bit/48kHz"_s, false);
    row("target24_48", u"24Bit/48kHz"_s, false);
    row("target24_96", u"24Bit/96kHz"_s, false);
    row("joinTracks", u"前後のトラックとつなげて変換する"_s, true);
    row("outputFolder", u"出力先フォルダ"_s, true);
    row("browseFolder", u"参照..."_s, true);
    row("convertProgress", u"全体の進行"_s, true);
    row("convert", u"変換"_s, true);
    row("close", u"閉じる"_s, true);
}

void TstConvertDialog::controlsNamedForScreenReaders()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(bool, described);
    ConvertDialog* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(accessibleName(dialog), u"DVD形式に変換"_s);
    QCOMPARE(dialog->objectName(), u"DVD形式に変換"_s);

    auto* widget = dialog->findChild<QWidget*>(object);
    QVERIFY(widget);
    QCOMPARE(accessibleName(widget), name);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QCOMPARE(!iface->text(QAccessible::Description).isEmpty(), described);
    // The list is read with its column headers.
    if (object == u"convertFiles"_s) {
        QVERIFY(iface->tableInterface());
        QCOMPARE(iface->tableInterface()->columnCount(), 3);
        const QStringList headers{u"ファイル"_s, u"見つかった形式"_s, u"状態"_s};
        const QAbstractItemModel* files = static_cast<QTreeView*>(widget)->model();
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(files->headerData(c, Qt::Horizontal).toString(), headers.at(c));
    }
}

void TstConvertDialog::stuckFileLeavesDialogUsable()
{
    // Stands in for a file on which the decoding library never returns: read until the gate opens.
    const auto gate = std::make_shared<Gate>();
    const auto probe = [gate](const QString& path) -> std::optional<SourceFormat> {
        if (!path.endsWith(u"stuck.wav"_s))
            return probeFile(path);
        gate->pass();
        return std::nullopt;
    };
    const QString rip = cdRip(u"rip.wav"_s, 4410);
    const QString stuck = cdRip(u"stuck.wav"_s, 4410);
    TrackTable tracks;
    TrackIntake intake = inspectTrack(rip);
    QVERIFY(intake.row);
    tracks.appendTracks({Track{*intake.row, intake.header}});
    auto* dialog = new ConvertDialog(&tracks, &window(), probe);
    dialog->show();
    auto* files = control<QTreeView>(dialog, "convertFiles");
    qobject_cast<ConversionList*>(files->model())->setProbeTimeout(std::chrono::milliseconds(300));

    dialog->addFiles({stuck});
    QCOMPARE(fileColumn(dialog, 1), (QStringList{u"16Bit/44.1kHz 2ch"_s, u"読み込み中"_s}));
    // The dialog answers meanwhile: a target can be chosen and the offered row converted.
    for (const char* name : {"addFiles", "target24_48", "outputFolder", "browseFolder", "convert", "close"})
        QVERIFY2(control<QWidget>(dialog, name)->isEnabled(), name);
    QTRY_COMPARE(fileColumn(dialog, 1), (QStringList{u"16Bit/44.1kHz 2ch"_s, u"応答しません"_s}));
    QCOMPARE(fileColumn(dialog, 2).at(1),
             u"変換できません：ファイルの読み込みが数秒たっても終わらないため変換できません。"_s);

    control<QLineEdit>(dialog, "outputFolder")->setText(QDir::toNativeSeparators(filePath(u"out"_s)));
    QTest::mouseClick(control<QPushButton>(dialog, "convert"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->isConverting(), false, ConvertTimeout);
    QCOMPARE(fileColumn(dialog, 2).at(0), u"変換しました"_s);
    QCOMPARE(QDir(filePath(u"out"_s)).entryList(QDir::Files), QStringList{u"rip.wav"_s});
    QCOMPARE(tracks.text(TrackTable::Rate, 0), u"48000"_s);
    QVERIFY(!control<QPushButton>(dialog, "convert")->isEnabled());

    // Closing and deleting the dialog does not wait for the stuck reading, which ends later.
    QTest::mouseClick(control<QPushButton>(dialog, "close"), Qt::LeftButton);
    delete dialog;
    gate->release();
}

// The tracks of an image are joined unless the box is cleared; the rows say which.
void TstConvertDialog::joiningTurnedOff()
{
    // 2 s of 44.1 kHz stereo, two tracks.
    cdRip(u"image.wav"_s, 88200);
    QVERIFY(writeFile(filePath(u"album.cue"_s), "FILE \"image.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"));
    TrackTable tracks;
    auto* dialog = new ConvertDialog(&tracks, &window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* join = control<QCheckBox>(dialog, "joinTracks");
    QCOMPARE(join->text(), u"前後のトラックとつなげて変換する"_s);
    QVERIFY(join->isChecked());
    dialog->addFiles({filePath(u"album.cue"_s)});
    const QAbstractItemModel* files = control<QTreeView>(dialog, "convertFiles")->model();
    const auto joined = [files](int row) {
        return files->index(row, 0).data(Qt::ToolTipRole).toString().endsWith(u"前後のトラックとつなげて変換します"_s);
    };
    QTRY_COMPARE(files->rowCount(), 2);
    QVERIFY(joined(0) && joined(1));
    QTest::keyClick(join, Qt::Key_Space);
    QVERIFY(!join->isChecked());
    QVERIFY(!joined(0) && !joined(1));
    delete dialog;
}

QTEST_MAIN(TstConvertDialog)
#include "tst_convertdialog.moc"
