// The offer to convert a cut-short drop, as the user meets it: the fixed message box and status stay,
// then "変換..." shows at the status bar's right end when the file that stopped the drop can be
// converted or a cue sheet came with it; it opens the conversion with the drop's files in drop order,
// and goes when the dialog opens or the next drop starts.
#include "windowfixture.h"

#include "audiofixture.h"
#include "convert/convertoffer.h"
#include "gate.h"
#include "window/convertdialog.h"
#include "window/discdialog.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString OfferCaption = u"変換..."_s;

QString offerDescription(int count)
{
    return u"ドロップしたファイルのうち%1個を変換できます。押すと「DVD形式に変換」を開いて、それらを一覧に加えます"_s
        .arg(count);
}

} // namespace

class TstConvertOfferWindow : public WindowFixture
{
    Q_OBJECT

private slots:
    void offerOpensConversionWithDropOrder();
    void whenOffered_data();
    void whenOffered();
    void nextDropWithdrawsOffer();
    void staleAnswerNeverShows();
    void convertActionWithdrawsOffer();
    void sitsAtStatusBarEnd();
    void titledCopiesJoinTheTable_data();
    void titledCopiesJoinTheTable();
    void cueImageBecomesTracks();
    void cueAlbumNamesTheDisc_data();
    void cueAlbumNamesTheDisc();

private:
    QPushButton* offerButton() const { return button("convertOfferButton"); }
    // Waits until the last drop's files have been read and the offer, if any, decided.
    void waitForOffer() const;
    QString flac(const QString& name);
    QString junk(const QString& name);
    QString file(const QString& name, const QByteArray& bytes);
    QStringList dialogFiles(ConvertDialog* dialog) const;
    // Drops paths with a message box answered, if one shows.
    void dropAnswering(const QStringList& paths);
    // Presses the offer, waits for the dialog to list listed, converts them all and closes it.
    void convertOffered(const QStringList& listed);
};

void TstConvertOfferWindow::waitForOffer() const
{
    QTRY_VERIFY(!window().findChild<ConvertOffer*>());
}

QString TstConvertOfferWindow::flac(const QString& name)
{
    const QString path = filePath(name);
    if (!writeAudio(path, flacType(16), 44100, 2, tone(4410, 2, 44100)))
        qFatal("cannot write a FLAC test file");
    return path;
}

QString TstConvertOfferWindow::file(const QString& name, const QByteArray& bytes)
{
    const QString path = filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
    return path;
}

// Neither a WAV nor anything else the decoding library reads.
QString TstConvertOfferWindow::junk(const QString& name)
{
    return file(name, QByteArrayLiteral("not audio at all, only some text"));
}

QStringList TstConvertOfferWindow::dialogFiles(ConvertDialog* dialog) const
{
    const QAbstractItemModel* files = dialog->findChild<QTreeView*>(u"convertFiles"_s)->model();
    QStringList names;
    for (int row = 0; row < files->rowCount(); ++row)
        names.append(files->index(row, 0).data().toString());
    return names;
}

void TstConvertOfferWindow::dropAnswering(const QStringList& paths)
{
    closeNextMessageBox();
    drop(paths);
    // The window is active again once the box has gone, as it is for the user, so keys reach it.
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
}

void TstConvertOfferWindow::convertOffered(const QStringList& listed)
{
    QTest::mouseClick(offerButton(), Qt::LeftButton);
    auto* dialog = window().findChild<ConvertDialog*>();
    QVERIFY(dialog);
    QTRY_COMPARE(dialogFiles(dialog), listed);
    auto* start = dialog->findChild<QPushButton*>(u"convert"_s);
    QTRY_VERIFY(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->isConverting(), false, 60000);
    dialog->reject();
    QTRY_VERIFY(!window().findChild<ConvertDialog*>());
}

void TstConvertOfferWindow::offerOpensConversionWithDropOrder()
{
    const QString cd = wav(u"cd.wav"_s, pcmShape(16, 44100, 2, 17640));
    dropAnswering({wav16(u"ok.wav"_s, 100), cd, flac(u"album1.flac"_s), junk(u"junk.wav"_s), flac(u"album2.flac"_s)});

    // Everything the window always did: one box for the file that stopped the drop, the error
    // status with nothing added to it, the rows before the stop.
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first().text, u"album1.flac　は、Wavデータではありません！"_s);
    QCOMPARE(column(TrackTable::Name), (QStringList{u"ok.wav"_s, u"cd.wav"_s}));
    QCOMPARE(statusText(), ErrorText);
    QCOMPARE(statusLabel()->toolTip(), ErrorText);

    // Then the offer: the two FLACs (the one after the stop too), not the junk. (The table's CD row
    // shows the button already; the drop's files take it over once read.)
    waitForOffer();
    QVERIFY(offerButton()->isVisible());
    QCOMPARE(offerButton()->text(), OfferCaption);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(offerButton());
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), OfferCaption);
    QCOMPARE(iface->text(QAccessible::Description), offerDescription(2));
    QCOMPARE(offerButton()->toolTip(), offerDescription(2));
    QCOMPARE(statusText(), ErrorText);

    QTest::mouseClick(offerButton(), Qt::LeftButton);
    auto* dialog = window().findChild<ConvertDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The table's row in another format than the first row's, then the dropped files in drop order.
    QCOMPARE(dialogFiles(dialog), (QStringList{u"cd.wav"_s, u"album1.flac"_s, u"album2.flac"_s}));
    QVERIFY(!offerButton()->isVisible());

    // Closed without converting: the drop's files are no longer offered, the table's CD row still is.
    dialog->reject();
    QTRY_VERIFY(!window().findChild<ConvertDialog*>());
    QVERIFY(offerButton()->isVisible());
    QVERIFY(offerButton()->toolTip().startsWith(u"一覧の曲が"_s));
}

void TstConvertOfferWindow::whenOffered_data()
{
    QTest::addColumn<QStringList>("files"); // made by their names: .flac a FLAC, .cue a sheet, "ext" an
                                            // extensible 24-bit WAV, "ok" a DVD WAV, other names junk
    QTest::addColumn<int>("offered");       // the count the offer names; 0 when none shows
    QTest::addColumn<int>("boxes");

    QTest::newRow("a drop taken whole: none") << QStringList{u"ok.wav"_s} << 0 << 0;
    QTest::newRow("stopped by junk, a FLAC after it, no cue sheet: none")
        << QStringList{u"ok.wav"_s, u"junk.wav"_s, u"a.flac"_s} << 0 << 1;
    QTest::newRow("stopped by junk with a cue sheet after it: the sheet and the FLAC")
        << QStringList{u"junk.wav"_s, u"disc.CUE"_s, u"a.flac"_s} << 2 << 1;
    // The WAV after the stop is read too: converted, it joins the table as the drop would have had it.
    QTest::newRow("stopped by an extensible WAV: no box; it and the WAV after it")
        << QStringList{u"ok.wav"_s, u"ext.wav"_s, u"ok2.wav"_s} << 2 << 0;
    QTest::newRow("stopped by an extensible WAV alone") << QStringList{u"ext.wav"_s} << 1 << 0;
}

void TstConvertOfferWindow::whenOffered()
{
    QFETCH(QStringList, files);
    QFETCH(int, offered);
    QFETCH(int, boxes);

    QStringList paths;
    for (const QString& name : files) {
        if (name.endsWith(u".flac"_s)) {
            paths.append(flac(name));
        } else if (name.endsWith(u".CUE"_s)) {
            paths.append(file(name, QByteArrayLiteral("FILE \"a.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n")));
        } else if (name.startsWith(u"ext"_s)) {
            paths.append(filePath(name));
            QVERIFY(writeAudio(paths.last(), wavExtensibleType(24), 48000, 2, tone(480, 2, 48000)));
        } else if (name.startsWith(u"ok"_s)) {
            paths.append(wav16(name, 10));
        } else {
            paths.append(junk(name));
        }
    }
    dropAnswering(paths);
    waitForOffer();

    QCOMPARE(this->boxes().size(), boxes);
    QCOMPARE(offerButton()->isVisible(), offered > 0);
    if (offered > 0)
        QCOMPARE(offerButton()->accessibleDescription(), offerDescription(offered));
}

void TstConvertOfferWindow::nextDropWithdrawsOffer()
{
    dropAnswering({flac(u"a.flac"_s)});
    QTRY_VERIFY(offerButton()->isVisible());

    // The next drop starts without it, whatever it holds.
    drop({wav16(u"ok.wav"_s, 10)});
    QVERIFY(!offerButton()->isVisible());
    waitForOffer();
    QVERIFY(!offerButton()->isVisible());
}

// A drop whose files are still being read when the next drop starts never shows its offer.
void TstConvertOfferWindow::staleAnswerNeverShows()
{
    // The reading of the first drop is held until the next drop has started, however fast it would be.
    const auto gate = std::make_shared<Gate>();
    window().setConversionProbe([gate](const QString& path) {
        gate->pass();
        return probeFile(path);
    });
    const QString album = flac(u"a.flac"_s);
    const QString ok = wav16(u"ok.wav"_s, 10);
    dropAnswering({album});
    QTRY_COMPARE(gate->blocked.load(), 1);
    QVERIFY(window().findChild<ConvertOffer*>());
    drop({ok});
    gate->release();
    QTRY_COMPARE(gate->released.load(), 1);
    waitForOffer();
    QVERIFY(!offerButton()->isVisible());
    QCOMPARE(column(TrackTable::Name), QStringList{u"ok.wav"_s});
}

void TstConvertOfferWindow::convertActionWithdrawsOffer()
{
    const QString cd = wav(u"cd.wav"_s, pcmShape(16, 44100, 2, 17640));
    dropAnswering({wav16(u"ok.wav"_s, 10), cd, flac(u"a.flac"_s)});
    QTRY_VERIFY(offerButton()->isVisible());

    QTest::keyClick(&window(), Qt::Key_D, Qt::ControlModifier);
    auto* dialog = window().findChild<ConvertDialog*>();
    QVERIFY(dialog);
    // Opened this way, the dialog offers the table's rows alone, as it always did.
    QCOMPARE(dialogFiles(dialog), QStringList{u"cd.wav"_s});
    QVERIFY(!offerButton()->isVisible());
    dialog->reject();
    QTRY_VERIFY(!window().findChild<ConvertDialog*>());
    // The drop's files are not offered again; the table's CD row still is.
    QVERIFY(offerButton()->isVisible());
    QVERIFY(offerButton()->toolTip().startsWith(u"一覧の曲が"_s));
}

// The button takes the right end of the status bar, whole, and nothing else in the window moves,
// also beside the longest status text; Tab reaches it after the window's last control.
void TstConvertOfferWindow::sitsAtStatusBarEnd()
{
    const QList<QWidget*> controls = window().centralWidget()->findChildren<QWidget*>();
    const auto geometries = [&controls] {
        QList<QRect> rects;
        for (const QWidget* control : controls)
            rects.append(control->geometry());
        return rects;
    };
    const QList<QRect> before = geometries();
    const QSize windowSize = window().size();
    auto* bar = window().findChild<QStatusBar*>(u"StatusBar1"_s);
    const QRect barBefore = bar->geometry();
    const auto checkPlace = [&] {
        QCOMPARE(geometries(), before);
        QCOMPARE(window().size(), windowSize);
        QCOMPARE(bar->geometry(), barBefore);
        const QRect shown = offerButton()->geometry();
        QVERIFY2(bar->rect().contains(shown), qPrintable(u"%1,%2 %3x%4 in %5x%6"_s.arg(shown.x())
                                                             .arg(shown.y())
                                                             .arg(shown.width())
                                                             .arg(shown.height())
                                                             .arg(bar->width())
                                                             .arg(bar->height())));
        QVERIFY(bar->width() - shown.right() <= 8);
        QVERIFY(offerButton()->fontMetrics().horizontalAdvance(OfferCaption) < shown.width());
        QVERIFY(statusLabel()->geometry().right() < shown.left());
    };

    const QString cd = wav(u"cd.wav"_s, pcmShape(16, 44100, 2, 17640));
    dropAnswering({cd, wav16(u"ok.wav"_s, 10), flac(u"a.flac"_s)});
    QTRY_VERIFY(offerButton()->isVisible());
    checkPlace();
    if (QTest::currentTestFailed())
        return;

    // Deleting a row judges the rest again: the longest status text, which the button leaves alone.
    clickRow(TrackTable::Name, 1);
    press("itemdel");
    QCOMPARE(statusText(), NotDvdText);
    QVERIFY(offerButton()->isVisible());
    checkPlace();
    if (QTest::currentTestFailed())
        return;

    button("itemdown")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), offerButton());
}

QTEST_MAIN(TstConvertOfferWindow)
// A tagged album dropped in the wrong order: the fixed refusal, then the offer, the dialog listing the
// files in track order, copies named after their titles, and a title list holding the titles.
void TstConvertOfferWindow::titledCopiesJoinTheTable_data()
{
    QTest::addColumn<QStringList>("files");  // name|title|track, in drop order
    QTest::addColumn<bool>("extensible");    // 24-bit extensible WAVs, else 16-bit FLACs
    QTest::addColumn<QStringList>("box");    // the message boxes the drop shows
    QTest::addColumn<QStringList>("listed"); // the dialog's list
    QTest::addColumn<QByteArray>("titleList");

    QTest::newRow("a FLAC album given backwards")
        << QStringList{u"c.flac|三|3"_s, u"a.flac|一|1"_s, u"b.flac|二/ニ|2"_s} << false
        << QStringList{u"c.flac　は、Wavデータではありません！"_s} << QStringList{u"a.flac"_s, u"b.flac"_s, u"c.flac"_s}
        << u"01 一\r\n02 二／ニ\r\n03 三\r\n"_s.toUtf8();
    QTest::newRow("extensible WAVs, titled in their INFO lists")
        << QStringList{u"y.wav|後|2"_s, u"x.wav|前|1"_s} << true << QStringList{} << QStringList{u"x.wav"_s, u"y.wav"_s}
        << u"01 前\r\n02 後\r\n"_s.toUtf8();
}

void TstConvertOfferWindow::titledCopiesJoinTheTable()
{
    QFETCH(QStringList, files);
    QFETCH(bool, extensible);
    QFETCH(QStringList, box);
    QFETCH(QStringList, listed);
    QFETCH(QByteArray, titleList);

    QStringList paths;
    for (const QString& file : std::as_const(files)) {
        const QStringList parts = file.split(u'|');
        const QByteArray title = parts.at(1).toUtf8();
        const QByteArray track = parts.at(2).toUtf8();
        paths.append(filePath(parts.at(0)));
        const AudioFileType type = extensible ? wavExtensibleType(24) : flacType(16);
        QVERIFY(writeAudio(paths.last(), type, 44100, 2, tone(4410, 2, 44100),
                           AudioTags{title.constData(), "Album", track.constData()}));
    }
    if (box.isEmpty())
        drop(paths);
    else
        dropAnswering(paths);
    QStringList seen;
    for (const SeenBox& shown : boxes())
        seen.append(shown.text);
    QCOMPARE(seen, box);
    QCOMPARE(statusText(), ErrorText);
    QVERIFY(table().rowCount() == 0);

    QTRY_VERIFY(offerButton()->isVisible());
    QCOMPARE(offerButton()->accessibleDescription(), offerDescription(int(files.size())));
    // Listed in track order once every file has been read.
    convertOffered(listed);
    if (QTest::currentTestFailed())
        return;

    // The copies joined the table under their titles, in track order, and make a disc's set.
    QStringList names;
    for (const QString& line : QString::fromUtf8(titleList).split(u"\r\n"_s, Qt::SkipEmptyParts))
        names.append(line + u".wav"_s);
    QCOMPARE(column(TrackTable::Name), names);
    QCOMPARE(statusText(), ReadyText);
    QTest::mouseClick(window().findChild<QLabel*>(u"Label14"_s), Qt::LeftButton);
    press("jikkou");
    QFile list(QDir(programDir()).filePath(u"WavList.txt"_s));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), titleList);
}

// A CD image with its sheet, as a ripper saves it (Shift_JIS, CR LF, a pregap): the drop stops at the
// sheet, the offer lists its tracks but not the image, and each track joins the table under its title.
void TstConvertOfferWindow::cueImageBecomesTracks()
{
    // 4 s of 44.1 kHz: tracks at 0, 1:37 (pregap from 1:00) and 2:50 in CD frames (1/75 s).
    QVERIFY(writeAudio(filePath(u"album.flac"_s), flacType(16), 44100, 2, tone(4 * 44100, 2, 44100)));
    const QString sheet = file(u"album.cue"_s, "REM GENRE Pop\r\nPERFORMER \"\x89\xcc\x8e\xe8\"\r\n"
                                               "FILE \"album.flac\" WAVE\r\n"
                                               "  TRACK 01 AUDIO\r\n    TITLE \"\x8e\x6e\x82\xdc\x82\xe8\"\r\n"
                                               "    INDEX 01 00:00:00\r\n"
                                               "  TRACK 02 AUDIO\r\n    TITLE \"\x89\x4a\x2f\x90\xb0\x82\xea\"\r\n"
                                               "    INDEX 00 00:01:00\r\n    INDEX 01 00:01:37\r\n"
                                               "  TRACK 03 AUDIO\r\n    TITLE \"\x8f\x49\x82\xed\x82\xe8\"\r\n"
                                               "    INDEX 01 00:02:50\r\n"_ba);
    dropAnswering({sheet, filePath(u"album.flac"_s)});
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first().text, u"album.cue　は、Wavデータではありません！"_s);

    QTRY_VERIFY(offerButton()->isVisible());
    QCOMPARE(offerButton()->accessibleDescription(), offerDescription(2));
    convertOffered({u"始まり"_s, u"雨/晴れ"_s, u"終わり"_s});
    if (QTest::currentTestFailed())
        return;

    // Cut at whole CD frames (588 samples at 44.1 kHz, 640 at 48 kHz): the pregap ends track 1.
    QCOMPARE(column(TrackTable::Name), (QStringList{u"01 始まり.wav"_s, u"02 雨／晴れ.wav"_s, u"03 終わり.wav"_s}));
    // 112, 88 and 100 CD frames at 48 kHz: 71680, 56320 and 64000 sample frames of 4 bytes.
    QCOMPARE(column(TrackTable::Size), (QStringList{u"286764"_s, u"225324"_s, u"256044"_s}));
    QCOMPARE(column(TrackTable::Rate), (QStringList{u"48000"_s, u"48000"_s, u"48000"_s}));
}

void TstConvertOfferWindow::cueAlbumNamesTheDisc_data()
{
    QTest::addColumn<QByteArray>("head"); // the sheet's lines before its FILE
    QTest::addColumn<QString>("name");

    QTest::newRow("the sheet's TITLE names the disc")
        << "PERFORMER \"青い鳥\"\nTITLE \"夜の散歩\"\n"_ba << u"夜の散歩"_s;
    QTest::newRow("no TITLE: the folder's name") << "PERFORMER \"青い鳥\"\n"_ba << u"DVD-Video"_s;
}

// Copies converted from a CD image carry no tags: the sheet's album reaches the disc through the conversion.
void TstConvertOfferWindow::cueAlbumNamesTheDisc()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, name);
    const QString image = wav(u"image.wav"_s, pcmShape(16, 44100, 2, 88200 * 4));
    const QString sheet = file(u"album.cue"_s, head + "FILE \"image.wav\" WAVE\n  TRACK 01 AUDIO\n"
                                                      "    TITLE \"一\"\n    PERFORMER \"客演\"\n"
                                                      "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                                                      "    TITLE \"二\"\n    INDEX 01 00:01:00\n");
    dropAnswering({sheet, image});
    QTRY_VERIFY(offerButton()->isVisible());
    convertOffered({u"一"_s, u"二"_s});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(column(TrackTable::Name), (QStringList{u"01 一.wav"_s, u"02 二.wav"_s}));

    QAction* disc = nullptr;
    for (QAction* action : list(TrackTable::Name)->actions()) {
        if (action->text() == u"DVDを作成..."_s)
            disc = action;
    }
    QVERIFY(disc);
    disc->trigger();
    auto* dialog = window().findChild<DiscDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit*>(u"discName"_s)->text(), name);
    dialog->reject();
}

#include "tst_convertoffer_window.moc"
