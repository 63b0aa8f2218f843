// Drives the real main window: drops of WAV files, row editing, column sync and the Create command.
#include "windowfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test acts as a user would, through drops, clicks, keys and button presses, then reads the
// result back from labels, list columns, button state and the files under programDir(). The
// fixture supplies the window and helpers such as drop(), press() and column(). Tests count on a
// new window with no rows and an empty program folder, whatever ran before:
// createOnEmptyTableDoesNothing() expects the opening hint although earlier tests filled the table
// and wrote files. The expected numbers follow from the sizes given to the WAV helpers, so
// changing a helper's length unit or header size shifts most of them.
class TstForm1 : public WindowFixture
{
    Q_OBJECT

private slots:
    // QtTest pairs a slot with the slot of the same name plus _data and runs it once per table
    // row, so the two have to be renamed together.
    void controls_data();
    void controls();
    void startState();
    void label14TogglesCheck1();

    void threeFiles();
    void dropTargets_data();
    void dropTargets();
    void rowTexts_data();
    void rowTexts();
    void exactSecondsBelowPowersOfTen();
    void notWaveStopsDrop();
    void notPcmStopsDrop();
    void formatJudgement_data();
    void formatJudgement();
    void textDropRefreshesTotals();
    void dropNeverMovesFiles_data();
    void dropNeverMovesFiles();
    void rowLimit();

    void editing_data();
    void editing();
    void moveOnEmptyTableComputesTotals();
    void deletionJudgesFormatAgain();
    void selectionSync();
    void scrollSync_data();
    void scrollSync();

    void createWrites_data();
    void createWrites();
    void createRefusesMixedFormats();
    void createOnEmptyTableDoesNothing();
    void createFailureKeepsCreateEnabled();
    void quitClosesWindow();
};

// A null string or a null rectangle in a row switches off the matching check in controls(). That
// is how frames and lists go without a caption check, and how Check1 and StatusBar1 go without a
// fixed place.
void TstForm1::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text"); // the caption shown, or a null string when the control has none
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QRect>("twips"); // left, top, width, height in its container

    // The name serves twice: as the label of the test row, so a failure names its control, and as
    // the object name that controls() looks up.
    const auto row = [](const char* name, const QString& text, const QString& accessible, QRect twips) {
        QTest::newRow(name) << QString::fromLatin1(name) << text << accessible << twips;
    };
    const QString none;
    row("Frame2", none, u"合計"_s, QRect(120, 0, 2775, 1215));
    row("Label10", u"総曲数："_s, u"総曲数："_s, QRect(120, 240, 735, 255));
    row("Label11", u"総時間数："_s, u"総時間数："_s, QRect(120, 480, 855, 255));
    row("Label12", u"総ファイルサイズ："_s, u"総ファイルサイズ："_s, QRect(120, 720, 1575, 255));
    row("sokyokusu", u""_s, u""_s, QRect(960, 240, 735, 255));
    row("soujikansu", u""_s, u""_s, QRect(960, 480, 1095, 255));
    row("souflsz", u""_s, u""_s, QRect(1560, 720, 1095, 255));
    // The check box may grow to show its whole mark, so only its caption and name are fixed.
    row("Check1", u""_s, u"曲名リストも作成する"_s, QRect());
    row("Label14", u"曲名リストも作成する"_s, u"曲名リストも作成する"_s, QRect(4920, 840, 1695, 255));
    row("Frame3", none, u"操作"_s, QRect(6720, 0, 3855, 1215));
    row("jikkou", u"作 成"_s, u"作 成"_s, QRect(360, 240, 1575, 735));
    row("owari", u"終　了"_s, u"終　了"_s, QRect(2040, 240, 1455, 735));
    row("Frame1", none, u"曲の一覧"_s, QRect(120, 1200, 10455, 2655));
    row("itemdel", u"削除"_s, u"削除"_s, QRect(2160, 360, 735, 300));
    row("itemup", u"上へ"_s, u"上へ"_s, QRect(3000, 360, 735, 300));
    row("itemdown", u"下へ"_s, u"下へ"_s, QRect(3000, 2280, 735, 300));
    row("List1", none, u"ファイル名"_s, QRect(120, 720, 3615, 1500));
    row("List2", none, u"時間"_s, QRect(3840, 720, 1215, 1500));
    row("List7", none, u"秒数"_s, QRect(5160, 720, 735, 1500));
    row("List3", none, u"経過累秒数"_s, QRect(6000, 720, 975, 1500));
    row("List4", none, u"ファイルサイズ"_s, QRect(7080, 720, 1455, 1500));
    row("List5", none, u"Bit"_s, QRect(8640, 720, 615, 1500));
    row("List6", none, u"S_周波数"_s, QRect(9360, 720, 975, 1500));
    row("Label2", u"ファイル名"_s, u"ファイル名"_s, QRect(600, 480, 1215, 255));
    row("Label3", u"時間"_s, u"時間"_s, QRect(4200, 480, 615, 255));
    row("Label9", u"秒数"_s, u"秒数"_s, QRect(5280, 480, 615, 255));
    row("Label4", u"経過累秒数"_s, u"経過累秒数"_s, QRect(6000, 480, 975, 255));
    row("Label5", u"ファイルサイズ"_s, u"ファイルサイズ"_s, QRect(7200, 480, 1215, 255));
    row("Label7", u"Bit"_s, u"Bit"_s, QRect(8760, 480, 495, 255));
    row("Label8", u"S_周波数"_s, u"S_周波数"_s, QRect(9480, 480, 855, 255));
    row("List8", none, QString(), QRect(3120, 120, 1695, 240));
    row("StatusBar1", none, QString(), QRect());
}

void TstForm1::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, accessibleName);
    QFETCH(QRect, twips);

    // Looking up by object name makes those names part of what is tested: renaming a control in
    // the window fails here before its caption or place is compared.
    auto* widget = window().findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    if (!text.isNull()) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), text);
        else if (auto* pushButton = qobject_cast<QAbstractButton*>(widget))
            QCOMPARE(pushButton->text(), text);
        else
            QFAIL("a control with a caption should be a label or a button");
    }
    if (!accessibleName.isNull())
        QCOMPARE(widget->accessibleName(), accessibleName);
    if (!twips.isNull()) {
        // 1440 twips to the logical inch, times one factor for the whole window (at least 1) that
        // grows the layout when the fonts need more room: every control must keep the same factor.
        const auto* frame1 = window().findChild<QWidget*>(u"Frame1"_s);
        // Frame1 is the widest control in the table, so rounding its width to whole pixels
        // disturbs the factor least. At 96 dpi, 10455 twips are 697 pixels, a factor of 1/15,
        // which puts Label10 (left 120, width 735) at 8 pixels with a width of 49.
        const double scale = frame1->width() / 10455.0;
        // The slack covers that rounding: half a pixel lost from Frame1's width lowers the factor
        // by 0.5 / 10455, about 0.00005.
        QVERIFY(scale >= window().logicalDpiY() / 1440.0 - 0.0001);
        // One pixel of tolerance, because geometry is whole pixels while the scaled twips seldom
        // are.
        const auto near = [](int actual, int twipValue, double s) { return qAbs(actual - twipValue * s) <= 1.0; };
        // geometry() is relative to the parent widget, which matches the twips being given within
        // the container. A control moved to another parent fails here even if it looks the same on
        // screen.
        const QRect g = widget->geometry();
        QVERIFY2(near(g.left(), twips.left(), scale) && near(g.top(), twips.top(), scale) &&
                     near(g.width(), twips.width(), scale) && near(g.height(), twips.height(), scale),
                 qPrintable(u"%1: %2,%3 %4x%5"_s.arg(name).arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height())));
    }
}

// Pins what the user sees before doing anything, which other tests use as a baseline: the hint,
// the 10 point status font and totals not yet computed.
void TstForm1::startState()
{
    QCOMPARE(window().windowTitle(), u"Tremvale"_s);
    QVERIFY(!(window().windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window().windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window().windowFlags() & Qt::WindowCloseButtonHint);
    // The full paths are kept as a column like the others but never shown. isVisible() is true
    // only when the window is shown as well, so the loop after this also needs a shown window.
    QVERIFY(!list(TrackTable::Fullpath)->isVisible());
    for (int c = TrackTable::Name; c <= TrackTable::Rate; ++c)
        QVERIFY(list(TrackTable::Column(c))->isVisible());

    QCOMPARE(statusText(), DropHint);
    QCOMPARE(statusLabel()->font().pointSize(), 10);
    QCOMPARE(statusLabel()->accessibleName(), DropHint);
    QCOMPARE(labelText("sokyokusu"), QString());
    QCOMPARE(labelText("soujikansu"), QString());
    QCOMPARE(labelText("souflsz"), QString());
    // Create is enabled from the start, with no rows; createOnEmptyTableDoesNothing() covers what
    // pressing it then does.
    QVERIFY(button("jikkou")->isEnabled());
    QVERIFY(!window().findChild<QCheckBox*>(u"Check1"_s)->isChecked());

    // Each column keeps its own selection, so a click in one column cannot move another.
    for (int c = TrackTable::Time; c < TrackTable::ColumnCount; ++c)
        QVERIFY(list(TrackTable::Column(c))->selectionModel() != list(TrackTable::Name)->selectionModel());
}

// The caption is a separate label beside the box, so a click on it has to be passed on by the
// window. Two clicks on the label show that it toggles rather than only sets, and the last click
// shows that the box still works by itself.
void TstForm1::label14TogglesCheck1()
{
    auto* check = window().findChild<QCheckBox*>(u"Check1"_s);
    auto* label = window().findChild<QLabel*>(u"Label14"_s);
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(check->isChecked());
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!check->isChecked());
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(check->isChecked());
}

void TstForm1::threeFiles()
{
    // wav16() takes the length in hundredths of a second, and 16-bit 48000 Hz stereo needs 1920
    // bytes for each. So a.wav holds 150 * 1920 = 288000 bytes of audio plus a 44 byte header,
    // 288044 in all.
    drop({wav16(u"a.wav"_s, 150), wav16(u"b.wav"_s, 225), wav16(u"c.wav"_s, 75)});

    // The fourth field is the start time, the sum of the seconds above it: b.wav starts at 1.5 and
    // c.wav at 1.5 + 2.25 = 3.75.
    const QStringList shown = {
        u"a.wav | 00:00:01:50 | 1.5 | 0 | 288044 | 16 | 48000"_s,
        u"b.wav | 00:00:02:25 | 2.25 | 1.5 | 432044 | 16 | 48000"_s,
        u"c.wav | 00:00:00:75 | 0.75 | 3.75 | 144044 | 16 | 48000"_s,
    };
    QCOMPARE(shownRows(), shown);
    QCOMPARE(column(TrackTable::Fullpath).size(), 3);

    QCOMPARE(labelText("sokyokusu"), u" 3"_s);
    // The totals run over the three rows: 1.5 + 2.25 + 0.75 = 4.5 seconds, and 288044 + 432044 +
    // 144044 = 864132 bytes, headers included.
    QCOMPARE(labelText("soujikansu"), u"00:00:04:50"_s);
    QCOMPARE(labelText("souflsz"), u"864,132"_s);
    QCOMPARE(window().findChild<QLabel*>(u"sokyokusu"_s)->accessibleName(), u" 3"_s);
    QCOMPARE(statusText(), ReadyText);
    QVERIFY(button("jikkou")->isEnabled());

    // Rows are only appended: the same file again gives a fourth row with its running start time.
    drop({filePath(u"a.wav"_s)});
    QCOMPARE(shownRows().size(), 4);
    QCOMPARE(shownRows().last(), u"a.wav | 00:00:01:50 | 1.5 | 4.5 | 288044 | 16 | 48000"_s);
    QCOMPARE(labelText("sokyokusu"), u" 4"_s);
}

// The viewport flag marks the lists: a list view is a scroll area, and the mouse and drag events
// over its rows arrive at its viewport, not at the view itself.
void TstForm1::dropTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("viewport");
    QTest::newRow("the window itself") << QString() << false;
    QTest::newRow("totals frame") << u"Frame2"_s << false;
    QTest::newRow("table frame") << u"Frame1"_s << false;
    QTest::newRow("commands frame") << u"Frame3"_s << false;
    QTest::newRow("name list") << u"List1"_s << true;
    QTest::newRow("rate list") << u"List6"_s << true;
    QTest::newRow("Create button") << u"jikkou"_s << false;
    QTest::newRow("status bar") << u"StatusBar1"_s << false;
}

void TstForm1::dropTargets()
{
    QFETCH(QString, target);
    QFETCH(bool, viewport);
    QWidget* widget = target.isEmpty() ? &window() : window().findChild<QWidget*>(target);
    QVERIFY(widget);
    if (viewport)
        widget = qobject_cast<QListView*>(widget)->viewport();

    // Entering with plain text must be accepted too: the window does not refuse a drag for its
    // content, and textDropRefreshesTotals() shows what dropping such data does.
    QMimeData text;
    text.setText(u"not a file"_s);
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so the check below can pass only if a handler really accepted the event.
    enter.setAccepted(false);
    QApplication::sendEvent(widget, &enter);
    QVERIFY(enter.isAccepted());

    drop({wav16(u"one.wav"_s, 100)}, widget);
    QCOMPARE(column(TrackTable::Name), QStringList({u"one.wav"_s}));
    QCOMPARE(labelText("sokyokusu"), u" 1"_s);
}

void TstForm1::rowTexts_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<qint32>("dataSize"); // 16-bit 48000 Hz stereo: 192000 bytes a second
    QTest::addColumn<QString>("shown");   // name, time, seconds, start and size; all are 16-bit 48000 Hz

    // 715296000 / 192000 = 3725.5 seconds, which is 1 hour, 2 minutes and 5.5 seconds.
    QTest::newRow("over an hour") << u"a.wav"_s << 715296000 << u"a.wav | 01:02:05:50 | 3725.5 | 0 | 715296044"_s;
    // The two columns round differently: 5292000 / 192000 = 27.5625, which the time column cuts to
    // 56 hundredths while the seconds column goes up to 27.57.
    QTest::newRow("27.5625 s -> 27.57") << u"t.wav"_s << 5292000 << u"t.wav | 00:00:27:56 | 27.57 | 0 | 5292044"_s;
    // Only the file name is shown, without its folder and in lower case. The stored full path has
    // to keep its capitals, or the file could not be found again where case matters; the last
    // check in rowTexts() covers that.
    QTest::newRow("lower-cased") << u"Album/T1.WAV"_s << 192000 << u"t1.wav | 00:00:01:00 | 1 | 0 | 192044"_s;
}

void TstForm1::rowTexts()
{
    QFETCH(QString, relativePath);
    QFETCH(qint32, dataSize);
    QFETCH(QString, shown);

    const QString path = filePath(relativePath);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    WavShape shape = pcmShape(16, 48000, 2, dataSize);
    shape.dataBytes = 0; // only the header is written; the rest of the file is a hole
    // The header declares the full data size and the file is stretched to match it. The sum is
    // done in 64 bits so that a data size near the 32-bit limit would not overflow when the header
    // is added.
    QVERIFY(writeSparse(path, wavBytes(shape), 44 + qint64(dataSize)));

    drop({path}, list(TrackTable::Name)->viewport());
    QCOMPARE(shownRows(), QStringList{shown + u" | 16 | 48000"_s});
    QCOMPARE(column(TrackTable::Fullpath), QStringList({QDir::toNativeSeparators(path)}));
}

// Durations a hair below 10, 100 and 1000 seconds whose quotients do not terminate: each rounds up to
// the power of ten, and every later start time, the total and the project's scene times build on it.
void TstForm1::exactSecondsBelowPowersOfTen()
{
    // For each track, time is the length cut to hundredths, seconds is the rounded figure, elapsed
    // is the sum of the seconds before it, and sceneTime is that sum written as a time. Before
    // e.wav the sum is 10 + 100 + 1000 + 12.29 = 1122.29, or 18 minutes 42.29 seconds.
    struct Expected
    {
        const char* name;
        qint32 dataSize;
        qint32 avgBytes; // 288,000 for 24-bit 48000 Hz stereo; the last header states another byte rate
        const char* time;
        const char* seconds;
        const char* elapsed;
        const char* sceneTime;
    };
    // Worked out by hand. 1122.29 lies just below itself in binary, so its scene time shows 28
    // hundredths; the total 1149.85 likewise shows 84.
    const Expected tracks[] = {
        {"a.wav", 2879994, 288000, "00:00:09:99", "10", "0", "00:00:00:00"},       // 479,999 frames, 9.99997916.. s
        {"b.wav", 28799394, 288000, "00:01:39:99", "100", "10", "00:00:10:00"},    // 4,799,899 frames, 99.9978958.. s
        {"c.wav", 287998602, 288000, "00:16:39:99", "1000", "110", "00:01:50:00"}, // 47,999,767 frames, 999.995145.. s
        {"d.wav", 3539520, 288000, "00:00:12:29", "12.29", "1110", "00:18:30:00"}, // 12.29 s
        {"e.wav", 27560021, 1000000, "00:00:27:56", "27.56", "1122.29", "00:18:42:28"}, // 27.560021 s
    };
    QStringList paths;
    QStringList times;
    QStringList seconds;
    QStringList elapsed;
    QStringList sceneLines;
    QStringList durationLines;
    for (const Expected& track : tracks) {
        WavShape shape = pcmShape(24, 48000, 2, track.dataSize);
        // The length comes from the byte rate stated in the header, not from rate, channels and
        // bits. For e.wav, 27560021 / 1000000 gives 27.560021 seconds, where 288000 would give
        // about 95.7. The result must stay 27.56: an excess of 0.000021 does not round up, though
        // 27.5625 in rowTexts() does, so a plain round-up to the next hundredth would break this
        // row.
        shape.avgBytesPerSecond = track.avgBytes;
        shape.dataBytes = 0; // the audio is a hole: a 288 MB file costs no disk
        paths << filePath(QString::fromLatin1(track.name));
        QVERIFY(writeSparse(paths.last(), wavBytes(shape), 44 + qint64(track.dataSize)));
        times << QString::fromLatin1(track.time);
        seconds << QString::fromLatin1(track.seconds);
        elapsed << QString::fromLatin1(track.elapsed);
        sceneLines << u"Scene Time="_s + QString::fromLatin1(track.sceneTime);
        durationLines << u"Duration="_s + QString::fromLatin1(track.time);
    }

    drop(paths);
    QCOMPARE(column(TrackTable::Time), times);
    QCOMPARE(column(TrackTable::Seconds), seconds);
    QCOMPARE(column(TrackTable::Elapsed), elapsed);
    QCOMPARE(labelText("sokyokusu"), u" 5"_s);
    // The total adds the rounded seconds, 1122.29 + 27.56 = 1149.85, not the cut times.
    QCOMPARE(labelText("soujikansu"), u"00:19:09:84"_s);
    QCOMPARE(labelText("souflsz"), u"350,777,751"_s);

    press("jikkou");
    QFile project(QDir(programDir()).filePath(u"MyProject.qvp"_s));
    QVERIFY(project.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(project.readAll()).split(u"\r\n"_s);
    // Scene times come from the rounded seconds and durations from the cut times, so a scene can
    // start later than the previous duration ends: b.wav starts at 10:00 while a.wav lasts 9:99.
    // filter() keeps the order of the lines, so this checks the order of the tracks too.
    QCOMPARE(lines.filter(u"Scene Time="_s), sceneLines);
    QCOMPARE(lines.filter(u"Duration="_s), durationLines);
}

void TstForm1::notWaveStopsDrop()
{
    WavShape notWave = pcmShape(16, 48000, 2, 1920);
    notWave.formType = QByteArrayLiteral("AVI ");
    const QString first = wav16(u"first.wav"_s, 250);
    const QString bad = wav(u"Bad.wav"_s, notWave);
    const QString third = wav16(u"third.wav"_s, 100);

    // Set up before the drop, because the box opens while drop() is still handling the files.
    closeNextMessageBox();
    drop({first, bad, third});

    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first().title, u"エラー"_s);
    // The message shows the name in lower case, as the table does, although the file was written
    // as Bad.wav.
    QCOMPARE(boxes().first().text, u"bad.wav　は、Wavデータではありません！"_s);
    QCOMPARE(boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(boxes().first().buttonCount, 1);

    // The first row stays with its start time and the totals count it; the third is never looked at.
    QCOMPARE(column(TrackTable::Name), QStringList({u"first.wav"_s}));
    QCOMPARE(column(TrackTable::Elapsed), QStringList({u"0"_s}));
    QCOMPARE(labelText("sokyokusu"), u" 1"_s);
    QCOMPARE(labelText("soujikansu"), u"00:00:02:50"_s);
    QCOMPARE(statusText(), ErrorText);
    QVERIFY(button("jikkou")->isEnabled());
}

void TstForm1::notPcmStopsDrop()
{
    // A rejected drop still judges the rows it kept: the 44.1 kHz row disables Create.
    const QString cd = wav(u"cd.wav"_s, pcmShape(16, 44100, 2, 17640));
    WavShape floatShape = pcmShape(32, 48000, 2, 3840);
    floatShape.formatTag = 3;
    const QString notPcm = wav(u"float.wav"_s, floatShape);

    // No box is expected here. Unlike a file that is not a WAV, one that is not PCM is reported
    // only in the status bar.
    closeNextMessageBox();
    drop({cd, notPcm, wav16(u"after.wav"_s, 100)});

    QCOMPARE(boxes().size(), 0);
    QCOMPARE(column(TrackTable::Name), QStringList({u"cd.wav"_s}));
    QCOMPARE(column(TrackTable::Elapsed), QStringList({u"0"_s}));
    // The error text wins over the format text: the 44.1 kHz row disables Create, yet the status
    // does not say why.
    QCOMPARE(statusText(), ErrorText);
    QVERIFY(!button("jikkou")->isEnabled());
}

// The row names write a format as its rate plus its bits: 48000 + 16 = 48016, 96000 + 24 = 96024,
// 44100 + 16 = 44116. Each file is judged by itself, so one bad file disables Create wherever it
// stands, while a mix of passing formats is refused only when Create is pressed, as
// createRefusesMixedFormats() shows.
void TstForm1::formatJudgement_data()
{
    QTest::addColumn<QList<QList<int>>>("formats"); // bits, rate, channels of each file
    QTest::addColumn<bool>("createEnabled");
    QTest::addColumn<QString>("status");

    using Formats = QList<QList<int>>;
    QTest::newRow("16/48000 passes") << Formats{{16, 48000, 2}} << true << ReadyText;
    QTest::newRow("24/48000 passes") << Formats{{24, 48000, 2}} << true << ReadyText;
    QTest::newRow("24/96000 passes") << Formats{{24, 96000, 2}} << true << ReadyText;
    QTest::newRow("mono 16/48000 passes") << Formats{{16, 48000, 1}} << true << ReadyText;
    QTest::newRow("mixed 48016 and 96024 pass here") << Formats{{16, 48000, 2}, {24, 96000, 2}} << true << ReadyText;
    QTest::newRow("44116 alone disables") << Formats{{16, 44100, 2}} << false << NotDvdText;
    QTest::newRow("44116 last") << Formats{{16, 48000, 2}, {24, 48000, 2}, {16, 44100, 2}} << false << NotDvdText;
    QTest::newRow("16/96000 disables") << Formats{{16, 96000, 2}} << false << NotDvdText;
}

void TstForm1::formatJudgement()
{
    QFETCH(QList<QList<int>>, formats);
    QFETCH(bool, createEnabled);
    QFETCH(QString, status);

    QStringList paths;
    for (const QList<int>& format : formats) {
        const int bits = format.at(0);
        const int rate = format.at(1);
        const int channels = format.at(2);
        // A tenth of a second of audio: for 16-bit 48000 Hz stereo, 4800 * 2 * 16 / 8 = 19200
        // bytes. Dividing by 8 last keeps the whole-number result exact. The list's size before
        // the append numbers the files, so names within one drop differ.
        paths.append(wav(u"f%1.wav"_s.arg(paths.size()),
                         pcmShape(qint16(bits), rate, quint16(channels), rate / 10 * channels * bits / 8)));
    }
    drop(paths);
    QCOMPARE(column(TrackTable::Name).size(), formats.size());
    QCOMPARE(button("jikkou")->isEnabled(), createEnabled);
    QCOMPARE(statusText(), status);
}

// A drop without URLs adds no rows but still runs the totals and the format check, so the count
// goes to 0 and the hint gives way to the ready text.
void TstForm1::textDropRefreshesTotals()
{
    QMimeData text;
    text.setText(u"/tmp/not-a-url.wav"_s);
    dropData(&window(), text);

    QCOMPARE(column(TrackTable::Name), QStringList());
    QCOMPARE(labelText("sokyokusu"), u" 0"_s);
    QCOMPARE(labelText("soujikansu"), u"00:00:00:00"_s);
    QCOMPARE(labelText("souflsz"), QString());
    QCOMPARE(statusText(), ReadyText);
    QVERIFY(button("jikkou")->isEnabled());
}

// The source offers a set of actions and proposes one of them. The answer must be an action from
// that set other than move, and a source that offers nothing else is refused.
void TstForm1::dropNeverMovesFiles_data()
{
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("proposed");
    QTest::addColumn<int>("answered");
    const int copy = Qt::CopyAction;
    const int move = Qt::MoveAction;
    const int link = Qt::LinkAction;
    QTest::newRow("copy or move, Shift proposes move -> copy") << (copy | move) << move << copy;
    QTest::newRow("link or move -> link") << (link | move) << move << link;
    QTest::newRow("move only -> not allowed") << move << move << int(Qt::IgnoreAction);
}

// The source deletes what it handed over when the target answers "moved"; the files must stay.
void TstForm1::dropNeverMovesFiles()
{
    QFETCH(int, offered);
    QFETCH(int, proposed);
    QFETCH(int, answered);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(wav16(u"keep.wav"_s, 150))});

    // While the drag moves, the pointer shows what the drop will do: a refused drag shows "not allowed".
    const bool allowed = answered != Qt::IgnoreAction;
    QDragEnterEvent enter(QPoint(4, 4), Qt::DropActions(offered), &data, Qt::LeftButton, Qt::ShiftModifier);
    // Set explicitly, so the case depends on the table and not on the action Qt derives from the
    // Shift key.
    enter.setDropAction(Qt::DropAction(proposed));
    QApplication::sendEvent(list(TrackTable::Name)->viewport(), &enter);
    QCOMPARE(enter.isAccepted(), allowed);
    // The enter event goes to a list's viewport and the move event to the window itself, so both
    // routes have to give the same answer.
    QDragMoveEvent move(QPoint(6, 6), Qt::DropActions(offered), &data, Qt::LeftButton, Qt::ShiftModifier);
    move.setDropAction(Qt::DropAction(proposed));
    QApplication::sendEvent(&window(), &move);
    QCOMPARE(move.isAccepted(), allowed);
    if (!allowed) {
        // No drop follows a refused drag: nothing is taken, and the file stays where it is.
        QCOMPARE(column(TrackTable::Name), QStringList());
        QVERIFY(QFile::exists(filePath(u"keep.wav"_s)));
        return;
    }
    QCOMPARE(int(enter.dropAction()), answered);
    QCOMPARE(int(move.dropAction()), answered);

    // The event is built by hand because the offered and proposed actions matter here. Its name
    // hides the fixture's drop() for the rest of this function.
    QDropEvent drop(QPointF(4, 4), Qt::DropActions(offered), &data, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(Qt::DropAction(proposed));
    QApplication::sendEvent(list(TrackTable::Name)->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(int(drop.dropAction()), answered);
    QCOMPARE(column(TrackTable::Name), QStringList{u"keep.wav"_s});
}

void TstForm1::rowLimit()
{
    const QString path = wav16(u"tiny.wav"_s, 1);
    // The same path is repeated, since duplicates are kept as rows of their own; one tiny file is
    // enough to fill the table to one below the limit.
    drop(QStringList(32766, path));
    QCOMPARE(column(TrackTable::Name).size(), 32766);
    QCOMPARE(statusText(), ReadyText);

    // Two more files: the first fills the table, the second is refused with the limit text.
    drop({path, path});
    QCOMPARE(list(TrackTable::Name)->model()->rowCount(), 32767);
    // 32766 + 1 = 32767 rows: the drop keeps what fits and refuses the rest, and the rows already
    // there still pass, so Create stays enabled.
    QCOMPARE(labelText("sokyokusu"), u" 32767"_s);
    QCOMPARE(statusText(), u"曲数が上限(32767曲)に達しました"_s);
    QVERIFY(button("jikkou")->isEnabled());
}

void TstForm1::editing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("clickedRow"); // -1: nothing selected
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("elapsed");
    QTest::addColumn<int>("selected"); // the row selected afterwards in List1, List2 and List3

    // Rows are counted from 0 in clickedRow and selected, but from 1 in the test names. The
    // lengths are 1.5, 2.25 and 0.75 seconds.
    const QStringList abc = words(u"a.wav b.wav c.wav"_s);
    const QStringList abcElapsed = words(u"0 1.5 3.75"_s);
    // Moving b.wav up gives starts of 0, 2.25 and 2.25 + 1.5 = 3.75. The selection follows the
    // moved row from 1 to 0, so pressing again would go on moving the same track.
    QTest::newRow("up on row 2") << u"itemup"_s << 1 << words(u"b.wav a.wav c.wav"_s) << words(u"0 2.25 3.75"_s) << 0;
    QTest::newRow("down on 2") << u"itemdown"_s << 1 << words(u"a.wav c.wav b.wav"_s) << words(u"0 1.5 2.25"_s) << 2;
    QTest::newRow("up on the first row moves nothing") << u"itemup"_s << 0 << abc << abcElapsed << 0;
    QTest::newRow("down on the last row moves nothing") << u"itemdown"_s << 2 << abc << abcElapsed << 2;
    QTest::newRow("up without selection moves nothing") << u"itemup"_s << -1 << abc << abcElapsed << -1;
    QTest::newRow("down without selection moves nothing") << u"itemdown"_s << -1 << abc << abcElapsed << -1;
    // Deleting leaves nothing selected, so a second press cannot remove the next track by
    // accident.
    QTest::newRow("delete row 2") << u"itemdel"_s << 1 << words(u"a.wav c.wav"_s) << words(u"0 1.5"_s) << -1;
    QTest::newRow("delete without selection does nothing") << u"itemdel"_s << -1 << abc << abcElapsed << -1;
}

void TstForm1::editing()
{
    QFETCH(QString, button);
    QFETCH(int, clickedRow);
    QFETCH(QStringList, names);
    QFETCH(QStringList, elapsed);
    QFETCH(int, selected);

    drop({wav16(u"a.wav"_s, 150), wav16(u"b.wav"_s, 225), wav16(u"c.wav"_s, 75)});
    if (clickedRow >= 0)
        clickRow(TrackTable::Name, clickedRow);
    // The local variable hides the fixture's button(). The temporary byte array lives until the
    // end of this statement, so the pointer stays valid throughout press().
    press(button.toLatin1().constData());

    QCOMPARE(column(TrackTable::Name), names);
    QCOMPARE(column(TrackTable::Elapsed), elapsed);
    // Every column moved together: the name, its seconds and its full path stay in one row.
    for (int row = 0; row < names.size(); ++row)
        QVERIFY(column(TrackTable::Fullpath).at(row).endsWith(names.at(row)));
    QCOMPARE(selectedRow(TrackTable::Name), selected);
    QCOMPARE(selectedRow(TrackTable::Time), selected);
    QCOMPARE(selectedRow(TrackTable::Elapsed), selected);
    QCOMPARE(labelText("sokyokusu"), u" %1"_s.arg(names.size()));
}

void TstForm1::moveOnEmptyTableComputesTotals()
{
    // Deleting with nothing selected returns before the totals are computed, so the labels stay as
    // they were at the start. A move computes them even when there is nothing to move.
    press("itemdel");
    QCOMPARE(labelText("sokyokusu"), QString());
    QCOMPARE(statusText(), DropHint);

    press("itemup");
    QCOMPARE(labelText("sokyokusu"), u" 0"_s);
    QCOMPARE(labelText("soujikansu"), u"00:00:00:00"_s);
    QCOMPARE(labelText("souflsz"), QString());
    QCOMPARE(statusText(), DropHint); // a move never runs the format check
}

void TstForm1::deletionJudgesFormatAgain()
{
    drop({wav16(u"good.wav"_s, 100), wav(u"cd.wav"_s, pcmShape(16, 44100, 2, 17640))});
    QVERIFY(!button("jikkou")->isEnabled());

    // Moving the bad row does not change the judgement; deleting it does.
    clickRow(TrackTable::Name, 1);
    // A move leaves the judgement as it was, because order plays no part in it. Deleting has to
    // judge again, since the removed row may have been the one that disabled Create.
    press("itemup");
    QCOMPARE(column(TrackTable::Name).first(), u"cd.wav"_s);
    QVERIFY(!button("jikkou")->isEnabled());
    QCOMPARE(statusText(), NotDvdText);

    clickRow(TrackTable::Name, 0);
    press("itemdel");
    QCOMPARE(column(TrackTable::Name), QStringList({u"good.wav"_s}));
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusText(), ReadyText);

    // Deleting the last row leaves an empty table, which passes.
    clickRow(TrackTable::Name, 0);
    press("itemdel");
    QCOMPARE(column(TrackTable::Name), QStringList());
    QCOMPARE(labelText("sokyokusu"), u" 0"_s);
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusText(), ReadyText);
}

void TstForm1::selectionSync()
{
    drop({wav16(u"a.wav"_s, 150), wav16(u"b.wav"_s, 225), wav16(u"c.wav"_s, 75)});

    // The loop runs over the hidden path column as well: its selection has to follow too, though
    // no user can see it.
    clickRow(TrackTable::Name, 1);
    for (int c = 0; c < TrackTable::ColumnCount; ++c)
        QCOMPARE(selectedRow(TrackTable::Column(c)), 1);

    // Only the name list drives; a click elsewhere changes that column alone.
    clickRow(TrackTable::Time, 2);
    QCOMPARE(selectedRow(TrackTable::Time), 2);
    QCOMPARE(selectedRow(TrackTable::Name), 1);
    QCOMPARE(selectedRow(TrackTable::Elapsed), 1);
    QCOMPARE(selectedRow(TrackTable::Size), 1);

    // Clicking List1's selected row again brings the strayed column back.
    clickRow(TrackTable::Name, 1);
    QCOMPARE(selectedRow(TrackTable::Time), 1);

    // Keys in the name list move every column with it.
    list(TrackTable::Name)->setFocus();
    QTest::keyClick(list(TrackTable::Name), Qt::Key_Down);
    for (int c = TrackTable::Name; c <= TrackTable::Rate; ++c)
        QCOMPARE(selectedRow(TrackTable::Column(c)), 2);
}

void TstForm1::scrollSync_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("scroll bar") << u"bar"_s;
    QTest::newRow("End key") << u"key"_s;
    QTest::newRow("wheel") << u"wheel"_s;
}

void TstForm1::scrollSync()
{
    QFETCH(QString, how);
    QStringList paths;
    for (int i = 0; i < 30; ++i)
        paths.append(wav16(u"s%1.wav"_s.arg(i, 2, 10, QLatin1Char('0')), i + 1));
    drop(paths);

    QListView* list1 = list(TrackTable::Name);
    // The maximum must exceed 7 before the scroll bar is set to 7; a smaller maximum would clamp
    // the value.
    QTRY_VERIFY(list1->verticalScrollBar()->maximum() > 7); // the views lay out new rows lazily
    if (how == u"bar"_s) {
        list1->verticalScrollBar()->setValue(7);
    } else if (how == u"key"_s) {
        clickRow(TrackTable::Name, 0);
        QTest::keyClick(list1, Qt::Key_End);
    } else {
        // An angle of -240 is two wheel notches of 120 each, towards the end of the list.
        QWheelEvent wheel(QPointF(10, 10), list1->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list1->viewport(), &wheel);
    }
    const int top = list1->verticalScrollBar()->value();
    // Without this the comparison below would pass with no scrolling at all, since the columns
    // start together at 0.
    QVERIFY(top > 0);
    for (int c = TrackTable::Time; c <= TrackTable::Rate; ++c)
        QCOMPARE(list(TrackTable::Column(c))->verticalScrollBar()->value(), top);

    // Scrolling another column moves that column alone.
    list(TrackTable::Size)->verticalScrollBar()->setValue(0);
    QCOMPARE(list1->verticalScrollBar()->value(), top);
    QCOMPARE(list(TrackTable::Time)->verticalScrollBar()->value(), top);
}

void TstForm1::createWrites_data()
{
    QTest::addColumn<bool>("titleList");
    QTest::newRow("project only") << false;
    QTest::newRow("project and title list") << true;
}

void TstForm1::createWrites()
{
    QFETCH(bool, titleList);
    drop({wav16(u"one.wav"_s, 100), wav16(u"My.Song.wav"_s, 200)});
    // Ticks the box through its caption, the route label14TogglesCheck1() tests.
    if (titleList)
        QTest::mouseClick(window().findChild<QLabel*>(u"Label14"_s), Qt::LeftButton);

    press("jikkou");

    QCOMPARE(statusText(),
             u"処理終了： "_s + QDir::toNativeSeparators(programDir()) + u"にMyProject.qvpを作成しました"_s);
    // Only a successful run shrinks the status text from 10 to 8 points; the refusal and failure
    // tests below still find 10.
    QCOMPARE(statusLabel()->font().pointSize(), 8);
    // Create turns itself off after writing, so the same project is not written again until the
    // rows are judged anew.
    QVERIFY(!button("jikkou")->isEnabled());
    QVERIFY(QFileInfo(QDir(programDir()).filePath(u"MyProject.qvp"_s)).size() > 0);
    QFile list(QDir(programDir()).filePath(u"WavList.txt"_s));
    QCOMPARE(list.exists(), titleList);
    if (titleList) {
        QVERIFY(list.open(QIODevice::ReadOnly));
        // Only the last suffix is removed, so My.Song.wav becomes my.song, in lower case. Each
        // title, the last one included, ends with a carriage return and line feed.
        QCOMPARE(list.readAll(), QByteArrayLiteral("one\r\nmy.song\r\n"));
    }

    // A move keeps Create disabled; a new drop judges again, and the status keeps its 8 points.
    clickRow(TrackTable::Name, 1);
    press("itemup");
    QVERIFY(!button("jikkou")->isEnabled());
    drop({wav16(u"three.wav"_s, 100)});
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusText(), ReadyText);
    QCOMPARE(statusLabel()->font().pointSize(), 8);
}

void TstForm1::createRefusesMixedFormats()
{
    // Each file passes by itself, so the drop reports ready. The check that the formats agree runs
    // only when Create is pressed; it must come before anything is written, and it leaves Create
    // enabled so the user can remove the odd file and try again.
    drop({wav16(u"a.wav"_s, 100), wav(u"b.wav"_s, pcmShape(24, 48000, 2, 28800))});
    QCOMPARE(statusText(), ReadyText);

    press("jikkou");
    QCOMPARE(statusText(), NotUniformText);
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusLabel()->font().pointSize(), 10);
    QVERIFY(QDir(programDir()).isEmpty());
}

// With no rows, Create returns without touching the status, the button or the disk, so the opening
// hint stays.
void TstForm1::createOnEmptyTableDoesNothing()
{
    press("jikkou");
    QCOMPARE(statusText(), DropHint);
    QVERIFY(button("jikkou")->isEnabled());
    QVERIFY(QDir(programDir()).isEmpty());
}

void TstForm1::createFailureKeepsCreateEnabled()
{
    // A directory where the project file should go makes the write impossible, even for root.
    QVERIFY(QDir(programDir()).mkdir(u"MyProject.qvp"_s));
    drop({wav16(u"a.wav"_s, 100)});

    // The row itself is fine, so only the write can fail. The button stays enabled for another try
    // once the folder is put right.
    press("jikkou");
    QCOMPARE(statusText(), u"MyProject.qvpを作成できませんでした。フォルダへの書き込みを確認してください"_s);
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusLabel()->font().pointSize(), 10);
}

void TstForm1::quitClosesWindow()
{
    press("owari");
    // The window is still used after it closes, so quitting may hide it but must not delete it.
    QVERIFY(!window().isVisible());
}

// The class is declared in a .cpp file, so the code moc generates for Q_OBJECT has to be included
// after it; without that the test would not link.
QTEST_MAIN(TstForm1)
#include "tst_form1.moc"
