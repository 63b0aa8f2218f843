// Drives the real main window: drops of WAV files, row editing, column sync and the Create command.
#include "window/form1.h"

#include "wavbuilder.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString ReadyText = QStringLiteral(u"DVD_VideoのWavデータです。プロジェクトファイルが作成できます! ");
const QString NotDvdText = QStringLiteral(
    u"DVD_VideoのWavデータ(24Bit/96kHz,24Bit/48kHz,16Bit/48kHz)ではないものがあります。終了して､やり直してください! ");
const QString ErrorText = QStringLiteral(u"エラーが発生！やり直してください");
const QString DropHint = QStringLiteral(u"フォームの上にWAVファイルをドラッグ＆ドロップしてください");

// Bytes of audio for the given hundredths of a second in a 16-bit 48000 Hz stereo file.
qint32 hundredths16(int hundredths)
{
    return 1920 * hundredths;
}

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
};

} // namespace

class TstForm1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void startState();
    void label14TogglesCheck1();

    void threeFiles();
    void dropTargets_data();
    void dropTargets();
    void rowTexts_data();
    void rowTexts();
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

private:
    QString wav(const QString& name, const WavShape& shape);
    QString wav16(const QString& name, int hundredths);
    void drop(QWidget* target, const QStringList& paths);
    void dropData(QWidget* target, const QMimeData& data);
    // Closes the next modal message box as soon as the nested event loop runs, recording it.
    void closeNextMessageBox();

    QListView* list(int number) const;
    QStringList column(int number) const;
    int selectedRow(int number) const;
    QString statusText() const;
    int statusPointSize() const;
    QString labelText(const char* name) const;
    QPushButton* button(const char* name) const;
    void clickRow(int listNumber, int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_programDir;
    std::unique_ptr<Form1> m_window;
    QList<SeenBox> m_boxes;
};

void TstForm1::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TstForm1::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_programDir = m_dir->filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(m_programDir));
    m_boxes.clear();
    m_window = std::make_unique<Form1>(m_programDir);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TstForm1::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

QString TstForm1::wav(const QString& name, const WavShape& shape)
{
    const QString path = m_dir->filePath(name);
    if (!writeWav(path, shape))
        qFatal("cannot write a test file");
    return path;
}

QString TstForm1::wav16(const QString& name, int hundredths)
{
    return wav(name, pcmShape(16, 48000, 2, hundredths16(hundredths)));
}

void TstForm1::drop(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    dropData(target, data);
}

void TstForm1::dropData(QWidget* target, const QMimeData& data)
{
    // As from the shell: the drag enters the widget before it is dropped there.
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void TstForm1::closeNextMessageBox()
{
    QTimer::singleShot(0, this, [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            m_boxes.append({box->windowTitle(), box->text(), box->icon(), int(box->buttons().size())});
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        }
    });
}

QListView* TstForm1::list(int number) const
{
    return m_window->findChild<QListView*>(QStringLiteral("List") + QString::number(number));
}

QStringList TstForm1::column(int number) const
{
    const QListView* view = list(number);
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts.append(view->model()->index(row, view->modelColumn()).data().toString());
    return texts;
}

int TstForm1::selectedRow(int number) const
{
    const QModelIndexList selected = list(number)->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QString TstForm1::statusText() const
{
    const auto* bar = m_window->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    const auto* label = bar ? bar->findChild<QLabel*>() : nullptr;
    return label ? label->text() : QStringLiteral("<no status label>");
}

int TstForm1::statusPointSize() const
{
    const auto* bar = m_window->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    return bar->findChild<QLabel*>()->font().pointSize();
}

QString TstForm1::labelText(const char* name) const
{
    return m_window->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

QPushButton* TstForm1::button(const char* name) const
{
    return m_window->findChild<QPushButton*>(QString::fromLatin1(name));
}

void TstForm1::clickRow(int listNumber, int row)
{
    QListView* view = list(listNumber);
    const QModelIndex index = view->model()->index(row, view->modelColumn());
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void TstForm1::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text"); // the caption shown, or a null string when the control has none
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QRect>("twips"); // left, top, width, height in its container

    const auto row = [](const char* name, const QString& text, const QString& accessible, QRect twips) {
        QTest::newRow(name) << QString::fromLatin1(name) << text << accessible << twips;
    };
    const QString none;
    row("Frame2", none, QStringLiteral(u"合計"), QRect(120, 0, 2775, 1215));
    row("Label10", QStringLiteral(u"総曲数："), QStringLiteral(u"総曲数："), QRect(120, 240, 735, 255));
    row("Label11", QStringLiteral(u"総時間数："), QStringLiteral(u"総時間数："), QRect(120, 480, 855, 255));
    row("Label12", QStringLiteral(u"総ファイルサイズ："), QStringLiteral(u"総ファイルサイズ："),
        QRect(120, 720, 1575, 255));
    row("sokyokusu", QStringLiteral(""), QStringLiteral(""), QRect(960, 240, 735, 255));
    row("soujikansu", QStringLiteral(""), QStringLiteral(""), QRect(960, 480, 1095, 255));
    row("souflsz", QStringLiteral(""), QStringLiteral(""), QRect(1560, 720, 1095, 255));
    // The check box may grow to show its whole mark, so only its caption and name are fixed.
    row("Check1", QStringLiteral(""), QStringLiteral(u"曲名リストも作成する"), QRect());
    row("Label14", QStringLiteral(u"曲名リストも作成する"), QStringLiteral(u"曲名リストも作成する"),
        QRect(4920, 840, 1695, 255));
    row("Frame3", none, QStringLiteral(u"操作"), QRect(6720, 0, 3855, 1215));
    row("jikkou", QStringLiteral(u"作 成"), QStringLiteral(u"作 成"), QRect(360, 240, 1575, 735));
    row("owari", QStringLiteral(u"終　了"), QStringLiteral(u"終　了"), QRect(2040, 240, 1455, 735));
    row("Frame1", none, QStringLiteral(u"曲の一覧"), QRect(120, 1200, 10455, 2655));
    row("itemdel", QStringLiteral(u"削除"), QStringLiteral(u"削除"), QRect(2160, 360, 735, 300));
    row("itemup", QStringLiteral(u"上へ"), QStringLiteral(u"上へ"), QRect(3000, 360, 735, 300));
    row("itemdown", QStringLiteral(u"下へ"), QStringLiteral(u"下へ"), QRect(3000, 2280, 735, 300));
    row("List1", none, QStringLiteral(u"ファイル名"), QRect(120, 720, 3615, 1500));
    row("List2", none, QStringLiteral(u"時間"), QRect(3840, 720, 1215, 1500));
    row("List7", none, QStringLiteral(u"秒数"), QRect(5160, 720, 735, 1500));
    row("List3", none, QStringLiteral(u"経過累秒数"), QRect(6000, 720, 975, 1500));
    row("List4", none, QStringLiteral(u"ファイルサイズ"), QRect(7080, 720, 1455, 1500));
    row("List5", none, QStringLiteral(u"Bit"), QRect(8640, 720, 615, 1500));
    row("List6", none, QStringLiteral(u"S_周波数"), QRect(9360, 720, 975, 1500));
    row("Label2", QStringLiteral(u"ファイル名"), QStringLiteral(u"ファイル名"), QRect(600, 480, 1215, 255));
    row("Label3", QStringLiteral(u"時間"), QStringLiteral(u"時間"), QRect(4200, 480, 615, 255));
    row("Label9", QStringLiteral(u"秒数"), QStringLiteral(u"秒数"), QRect(5280, 480, 615, 255));
    row("Label4", QStringLiteral(u"経過累秒数"), QStringLiteral(u"経過累秒数"), QRect(6000, 480, 975, 255));
    row("Label5", QStringLiteral(u"ファイルサイズ"), QStringLiteral(u"ファイルサイズ"), QRect(7200, 480, 1215, 255));
    row("Label7", QStringLiteral(u"Bit"), QStringLiteral(u"Bit"), QRect(8760, 480, 495, 255));
    row("Label8", QStringLiteral(u"S_周波数"), QStringLiteral(u"S_周波数"), QRect(9480, 480, 855, 255));
    row("List8", none, QString(), QRect(3120, 120, 1695, 240));
    row("StatusBar1", none, QString(), QRect());
}

void TstForm1::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, accessibleName);
    QFETCH(QRect, twips);

    auto* widget = m_window->findChild<QWidget*>(name);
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
        const auto* frame1 = m_window->findChild<QWidget*>(QStringLiteral("Frame1"));
        const double scale = frame1->width() / 10455.0;
        QVERIFY(scale >= m_window->logicalDpiY() / 1440.0 - 0.0001);
        const auto near = [](int actual, int twipValue, double s) { return qAbs(actual - twipValue * s) <= 1.0; };
        const QRect g = widget->geometry();
        QVERIFY2(
            near(g.left(), twips.left(), scale) && near(g.top(), twips.top(), scale) &&
                near(g.width(), twips.width(), scale) && near(g.height(), twips.height(), scale),
            qPrintable(
                QStringLiteral("%1: %2,%3 %4x%5").arg(name).arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height())));
    }
}

void TstForm1::startState()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tremvale"));
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_window->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!list(8)->isVisible());
    for (int number = 1; number <= 7; ++number)
        QVERIFY(list(number)->isVisible());

    QCOMPARE(statusText(), DropHint);
    QCOMPARE(statusPointSize(), 10);
    QCOMPARE(m_window->findChild<QStatusBar*>()->findChild<QLabel*>()->accessibleName(), DropHint);
    QCOMPARE(labelText("sokyokusu"), QString());
    QCOMPARE(labelText("soujikansu"), QString());
    QCOMPARE(labelText("souflsz"), QString());
    QVERIFY(button("jikkou")->isEnabled());
    QVERIFY(!m_window->findChild<QCheckBox*>(QStringLiteral("Check1"))->isChecked());

    // Each column keeps its own selection, so a click in one column cannot move another.
    for (int number = 2; number <= 8; ++number)
        QVERIFY(list(number)->selectionModel() != list(1)->selectionModel());
}

void TstForm1::label14TogglesCheck1()
{
    auto* check = m_window->findChild<QCheckBox*>(QStringLiteral("Check1"));
    auto* label = m_window->findChild<QLabel*>(QStringLiteral("Label14"));
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(check->isChecked());
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!check->isChecked());
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(check->isChecked());
}

void TstForm1::threeFiles()
{
    drop(m_window.get(), {wav16(QStringLiteral("a.wav"), 150), wav16(QStringLiteral("b.wav"), 225),
                          wav16(QStringLiteral("c.wav"), 75)});

    QCOMPARE(column(1), QStringList({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")}));
    QCOMPARE(column(2), QStringList({QStringLiteral("00:00:01:50"), QStringLiteral("00:00:02:25"),
                                     QStringLiteral("00:00:00:75")}));
    QCOMPARE(column(7), QStringList({QStringLiteral("1.5"), QStringLiteral("2.25"), QStringLiteral("0.75")}));
    QCOMPARE(column(3), QStringList({QStringLiteral("0"), QStringLiteral("1.5"), QStringLiteral("3.75")}));
    QCOMPARE(column(4), QStringList({QStringLiteral("288044"), QStringLiteral("432044"), QStringLiteral("144044")}));
    QCOMPARE(column(5), QStringList({QStringLiteral("16"), QStringLiteral("16"), QStringLiteral("16")}));
    QCOMPARE(column(6), QStringList({QStringLiteral("48000"), QStringLiteral("48000"), QStringLiteral("48000")}));
    QCOMPARE(column(8).size(), 3);

    QCOMPARE(labelText("sokyokusu"), QStringLiteral(" 3"));
    QCOMPARE(labelText("soujikansu"), QStringLiteral("00:00:04:50"));
    QCOMPARE(labelText("souflsz"), QStringLiteral("864,132"));
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("sokyokusu"))->accessibleName(), QStringLiteral(" 3"));
    QCOMPARE(statusText(), ReadyText);
    QVERIFY(button("jikkou")->isEnabled());

    // Rows are only appended: the same files again give six rows with running start times.
    drop(m_window.get(), {m_dir->filePath(QStringLiteral("a.wav"))});
    QCOMPARE(column(1).size(), 4);
    QCOMPARE(column(3).last(), QStringLiteral("4.5"));
    QCOMPARE(labelText("sokyokusu"), QStringLiteral(" 4"));
}

void TstForm1::dropTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("viewport");
    QTest::newRow("the window itself") << QString() << false;
    QTest::newRow("totals frame") << QStringLiteral("Frame2") << false;
    QTest::newRow("table frame") << QStringLiteral("Frame1") << false;
    QTest::newRow("commands frame") << QStringLiteral("Frame3") << false;
    QTest::newRow("name list") << QStringLiteral("List1") << true;
    QTest::newRow("rate list") << QStringLiteral("List6") << true;
    QTest::newRow("Create button") << QStringLiteral("jikkou") << false;
    QTest::newRow("status bar") << QStringLiteral("StatusBar1") << false;
}

void TstForm1::dropTargets()
{
    QFETCH(QString, target);
    QFETCH(bool, viewport);
    QWidget* widget = target.isEmpty() ? m_window.get() : m_window->findChild<QWidget*>(target);
    QVERIFY(widget);
    if (viewport)
        widget = qobject_cast<QListView*>(widget)->viewport();

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(widget, &enter);
    QVERIFY(enter.isAccepted());

    drop(widget, {wav16(QStringLiteral("one.wav"), 100)});
    QCOMPARE(column(1), QStringList({QStringLiteral("one.wav")}));
    QCOMPARE(labelText("sokyokusu"), QStringLiteral(" 1"));
}

void TstForm1::rowTexts_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<qint32>("dataSize");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("size");

    // 16-bit 48000 Hz stereo: 192000 bytes a second.
    QTest::newRow("3725.5 s -> 01:02:05:50")
        << QStringLiteral("long.wav") << qint32(715296000) << QStringLiteral("long.wav")
        << QStringLiteral("01:02:05:50") << QStringLiteral("3725.5") << QStringLiteral("715296044");
    QTest::newRow("5292000 data bytes -> 27:56, 27.57")
        << QStringLiteral("t.wav") << qint32(5292000) << QStringLiteral("t.wav") << QStringLiteral("00:00:27:56")
        << QStringLiteral("27.57") << QStringLiteral("5292044");
    QTest::newRow("upper-case path listed in lower case")
        << QStringLiteral("Album/Track01.WAV") << qint32(192000) << QStringLiteral("track01.wav")
        << QStringLiteral("00:00:01:00") << QStringLiteral("1") << QStringLiteral("192044");
}

void TstForm1::rowTexts()
{
    QFETCH(QString, relativePath);
    QFETCH(qint32, dataSize);
    QFETCH(QString, name);
    QFETCH(QString, time);
    QFETCH(QString, seconds);
    QFETCH(QString, size);

    const QString path = m_dir->filePath(relativePath);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    WavShape shape = pcmShape(16, 48000, 2, dataSize);
    shape.dataBytes = 0; // only the header is written; the rest of the file is a hole
    QVERIFY(writeSparse(path, wavBytes(shape), 44 + qint64(dataSize)));

    drop(list(1)->viewport(), {path});
    QCOMPARE(column(1), QStringList({name}));
    QCOMPARE(column(2), QStringList({time}));
    QCOMPARE(column(7), QStringList({seconds}));
    QCOMPARE(column(4), QStringList({size}));
    QCOMPARE(column(8), QStringList({QDir::toNativeSeparators(path)}));
}

void TstForm1::notWaveStopsDrop()
{
    WavShape notWave = pcmShape(16, 48000, 2, 1920);
    notWave.formType = QByteArrayLiteral("AVI ");
    const QString first = wav16(QStringLiteral("first.wav"), 250);
    const QString bad = wav(QStringLiteral("Bad.wav"), notWave);
    const QString third = wav16(QStringLiteral("third.wav"), 100);

    closeNextMessageBox();
    drop(m_window.get(), {first, bad, third});

    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().title, QStringLiteral(u"エラー"));
    QCOMPARE(m_boxes.first().text, QStringLiteral(u"bad.wav　は、Wavデータではありません！"));
    QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(m_boxes.first().buttonCount, 1);

    // The first row stays with its start time and the totals count it; the third is never looked at.
    QCOMPARE(column(1), QStringList({QStringLiteral("first.wav")}));
    QCOMPARE(column(3), QStringList({QStringLiteral("0")}));
    QCOMPARE(labelText("sokyokusu"), QStringLiteral(" 1"));
    QCOMPARE(labelText("soujikansu"), QStringLiteral("00:00:02:50"));
    QCOMPARE(statusText(), ErrorText);
    QVERIFY(button("jikkou")->isEnabled());
}

void TstForm1::notPcmStopsDrop()
{
    // A rejected drop still judges the rows it kept: the 44.1 kHz row disables Create.
    const QString cd = wav(QStringLiteral("cd.wav"), pcmShape(16, 44100, 2, 17640));
    WavShape floatShape = pcmShape(32, 48000, 2, 3840);
    floatShape.formatTag = 3;
    const QString notPcm = wav(QStringLiteral("float.wav"), floatShape);

    closeNextMessageBox();
    drop(m_window.get(), {cd, notPcm, wav16(QStringLiteral("after.wav"), 100)});

    QCOMPARE(m_boxes.size(), 0);
    QCOMPARE(column(1), QStringList({QStringLiteral("cd.wav")}));
    QCOMPARE(column(3), QStringList({QStringLiteral("0")}));
    QCOMPARE(statusText(), ErrorText);
    QVERIFY(!button("jikkou")->isEnabled());
}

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
    QTest::newRow("44116 after good rows disables")
        << Formats{{16, 48000, 2}, {24, 48000, 2}, {16, 44100, 2}} << false << NotDvdText;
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
        paths.append(wav(QStringLiteral("f%1.wav").arg(paths.size()),
                         pcmShape(qint16(bits), rate, quint16(channels), rate / 10 * channels * bits / 8)));
    }
    drop(m_window.get(), paths);
    QCOMPARE(column(1).size(), formats.size());
    QCOMPARE(button("jikkou")->isEnabled(), createEnabled);
    QCOMPARE(statusText(), status);
}

void TstForm1::textDropRefreshesTotals()
{
    QMimeData text;
    text.setText(QStringLiteral("/tmp/not-a-url.wav"));
    dropData(m_window.get(), text);

    QCOMPARE(column(1), QStringList());
    QCOMPARE(labelText("sokyokusu"), QStringLiteral(" 0"));
    QCOMPARE(labelText("soujikansu"), QStringLiteral("00:00:00:00"));
    QCOMPARE(labelText("souflsz"), QString());
    QCOMPARE(statusText(), ReadyText);
    QVERIFY(button("jikkou")->isEnabled());
}

void TstForm1::dropNeverMovesFiles_data()
{
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("proposed");
    QTest::addColumn<int>("answered");
    QTest::newRow("copy or move, Shift proposes move -> copy")
        << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::MoveAction) << int(Qt::CopyAction);
    QTest::newRow("link or move -> link")
        << int(Qt::LinkAction | Qt::MoveAction) << int(Qt::MoveAction) << int(Qt::LinkAction);
    QTest::newRow("move only -> nothing done") << int(Qt::MoveAction) << int(Qt::MoveAction) << int(Qt::IgnoreAction);
}

// The source deletes what it handed over when the target answers "moved"; the files must stay.
void TstForm1::dropNeverMovesFiles()
{
    QFETCH(int, offered);
    QFETCH(int, proposed);
    QFETCH(int, answered);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(wav16(QStringLiteral("keep.wav"), 150))});

    QDragEnterEvent enter(QPoint(4, 4), Qt::DropActions(offered), &data, Qt::LeftButton, Qt::ShiftModifier);
    enter.setDropAction(Qt::DropAction(proposed));
    QApplication::sendEvent(list(1)->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(4, 4), Qt::DropActions(offered), &data, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(Qt::DropAction(proposed));
    QApplication::sendEvent(list(1)->viewport(), &drop);

    QVERIFY(drop.isAccepted());
    QCOMPARE(int(drop.dropAction()), answered);
    QCOMPARE(column(1), QStringList{QStringLiteral("keep.wav")});
}

void TstForm1::rowLimit()
{
    const QString path = wav16(QStringLiteral("tiny.wav"), 1);
    drop(m_window.get(), QStringList(32766, path));
    QCOMPARE(column(1).size(), 32766);
    QCOMPARE(statusText(), ReadyText);

    // Two more files: the first fills the table, the second is refused with the limit text.
    drop(m_window.get(), {path, path});
    QCOMPARE(list(1)->model()->rowCount(), 32767);
    QCOMPARE(labelText("sokyokusu"), QStringLiteral(" 32767"));
    QCOMPARE(statusText(), QStringLiteral(u"曲数が上限(32767曲)に達しました"));
    QVERIFY(button("jikkou")->isEnabled());
}

void TstForm1::editing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("clickedRow"); // -1: nothing selected
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("elapsed");
    QTest::addColumn<int>("selected"); // the row selected afterwards in List1, List2 and List3

    const QStringList abc{QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")};
    const QStringList abcElapsed{QStringLiteral("0"), QStringLiteral("1.5"), QStringLiteral("3.75")};
    QTest::newRow("up on the second row")
        << QStringLiteral("itemup") << 1
        << QStringList{QStringLiteral("b.wav"), QStringLiteral("a.wav"), QStringLiteral("c.wav")}
        << QStringList{QStringLiteral("0"), QStringLiteral("2.25"), QStringLiteral("3.75")} << 0;
    QTest::newRow("down on the second row")
        << QStringLiteral("itemdown") << 1
        << QStringList{QStringLiteral("a.wav"), QStringLiteral("c.wav"), QStringLiteral("b.wav")}
        << QStringList{QStringLiteral("0"), QStringLiteral("1.5"), QStringLiteral("2.25")} << 2;
    QTest::newRow("up on the first row moves nothing") << QStringLiteral("itemup") << 0 << abc << abcElapsed << 0;
    QTest::newRow("down on the last row moves nothing") << QStringLiteral("itemdown") << 2 << abc << abcElapsed << 2;
    QTest::newRow("up without selection moves nothing") << QStringLiteral("itemup") << -1 << abc << abcElapsed << -1;
    QTest::newRow("down without selection moves nothing")
        << QStringLiteral("itemdown") << -1 << abc << abcElapsed << -1;
    QTest::newRow("delete the second row leaves no selection")
        << QStringLiteral("itemdel") << 1 << QStringList{QStringLiteral("a.wav"), QStringLiteral("c.wav")}
        << QStringList{QStringLiteral("0"), QStringLiteral("1.5")} << -1;
    QTest::newRow("delete without selection does nothing")
        << QStringLiteral("itemdel") << -1 << abc << abcElapsed << -1;
}

void TstForm1::editing()
{
    QFETCH(QString, button);
    QFETCH(int, clickedRow);
    QFETCH(QStringList, names);
    QFETCH(QStringList, elapsed);
    QFETCH(int, selected);

    drop(m_window.get(), {wav16(QStringLiteral("a.wav"), 150), wav16(QStringLiteral("b.wav"), 225),
                          wav16(QStringLiteral("c.wav"), 75)});
    if (clickedRow >= 0)
        clickRow(1, clickedRow);
    QTest::mouseClick(this->button(button.toLatin1().constData()), Qt::LeftButton);

    QCOMPARE(column(1), names);
    QCOMPARE(column(3), elapsed);
    // Every column moved together: the name, its seconds and its full path stay in one row.
    for (int row = 0; row < names.size(); ++row)
        QVERIFY(column(8).at(row).endsWith(names.at(row)));
    QCOMPARE(selectedRow(1), selected);
    QCOMPARE(selectedRow(2), selected);
    QCOMPARE(selectedRow(3), selected);
    QCOMPARE(labelText("sokyokusu"), QStringLiteral(" %1").arg(names.size()));
}

void TstForm1::moveOnEmptyTableComputesTotals()
{
    QTest::mouseClick(button("itemdel"), Qt::LeftButton);
    QCOMPARE(labelText("sokyokusu"), QString());
    QCOMPARE(statusText(), DropHint);

    QTest::mouseClick(button("itemup"), Qt::LeftButton);
    QCOMPARE(labelText("sokyokusu"), QStringLiteral(" 0"));
    QCOMPARE(labelText("soujikansu"), QStringLiteral("00:00:00:00"));
    QCOMPARE(labelText("souflsz"), QString());
    QCOMPARE(statusText(), DropHint); // a move never runs the format check
}

void TstForm1::deletionJudgesFormatAgain()
{
    drop(m_window.get(),
         {wav16(QStringLiteral("good.wav"), 100), wav(QStringLiteral("cd.wav"), pcmShape(16, 44100, 2, 17640))});
    QVERIFY(!button("jikkou")->isEnabled());

    // Moving the bad row does not change the judgement; deleting it does.
    clickRow(1, 1);
    QTest::mouseClick(button("itemup"), Qt::LeftButton);
    QCOMPARE(column(1).first(), QStringLiteral("cd.wav"));
    QVERIFY(!button("jikkou")->isEnabled());
    QCOMPARE(statusText(), NotDvdText);

    clickRow(1, 0);
    QTest::mouseClick(button("itemdel"), Qt::LeftButton);
    QCOMPARE(column(1), QStringList({QStringLiteral("good.wav")}));
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusText(), ReadyText);

    // Deleting the last row leaves an empty table, which passes.
    clickRow(1, 0);
    QTest::mouseClick(button("itemdel"), Qt::LeftButton);
    QCOMPARE(column(1), QStringList());
    QCOMPARE(labelText("sokyokusu"), QStringLiteral(" 0"));
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusText(), ReadyText);
}

void TstForm1::selectionSync()
{
    drop(m_window.get(), {wav16(QStringLiteral("a.wav"), 150), wav16(QStringLiteral("b.wav"), 225),
                          wav16(QStringLiteral("c.wav"), 75)});

    clickRow(1, 1);
    for (int number = 1; number <= 8; ++number)
        QCOMPARE(selectedRow(number), 1);

    // Only the name list drives; a click elsewhere changes that column alone.
    clickRow(2, 2);
    QCOMPARE(selectedRow(2), 2);
    QCOMPARE(selectedRow(1), 1);
    QCOMPARE(selectedRow(3), 1);
    QCOMPARE(selectedRow(4), 1);

    // Clicking List1's selected row again brings the strayed column back.
    clickRow(1, 1);
    QCOMPARE(selectedRow(2), 1);

    // Keys in the name list move every column with it.
    list(1)->setFocus();
    QTest::keyClick(list(1), Qt::Key_Down);
    for (int number = 1; number <= 7; ++number)
        QCOMPARE(selectedRow(number), 2);
}

void TstForm1::scrollSync_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("scroll bar") << QStringLiteral("bar");
    QTest::newRow("End key") << QStringLiteral("key");
    QTest::newRow("wheel") << QStringLiteral("wheel");
}

void TstForm1::scrollSync()
{
    QFETCH(QString, how);
    QStringList paths;
    for (int i = 0; i < 30; ++i)
        paths.append(wav16(QStringLiteral("s%1.wav").arg(i, 2, 10, QLatin1Char('0')), i + 1));
    drop(m_window.get(), paths);

    QListView* list1 = list(1);
    QTRY_VERIFY(list1->verticalScrollBar()->maximum() > 7); // the views lay out new rows lazily
    if (how == QStringLiteral("bar")) {
        list1->verticalScrollBar()->setValue(7);
    } else if (how == QStringLiteral("key")) {
        clickRow(1, 0);
        QTest::keyClick(list1, Qt::Key_End);
    } else {
        QWheelEvent wheel(QPointF(10, 10), list1->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list1->viewport(), &wheel);
    }
    const int top = list1->verticalScrollBar()->value();
    QVERIFY(top > 0);
    for (int number = 2; number <= 7; ++number)
        QCOMPARE(list(number)->verticalScrollBar()->value(), top);

    // Scrolling another column moves that column alone.
    list(4)->verticalScrollBar()->setValue(0);
    QCOMPARE(list1->verticalScrollBar()->value(), top);
    QCOMPARE(list(2)->verticalScrollBar()->value(), top);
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
    drop(m_window.get(), {wav16(QStringLiteral("one.wav"), 100), wav16(QStringLiteral("My.Song.wav"), 200)});
    if (titleList)
        QTest::mouseClick(m_window->findChild<QLabel*>(QStringLiteral("Label14")), Qt::LeftButton);

    QTest::mouseClick(button("jikkou"), Qt::LeftButton);

    QCOMPARE(statusText(), QStringLiteral(u"処理終了： ") + QDir::toNativeSeparators(m_programDir) +
                               QStringLiteral(u"にMyProject.qvpを作成しました"));
    QCOMPARE(statusPointSize(), 8);
    QVERIFY(!button("jikkou")->isEnabled());
    QVERIFY(QFileInfo(QDir(m_programDir).filePath(QStringLiteral("MyProject.qvp"))).size() > 0);
    QFile list(QDir(m_programDir).filePath(QStringLiteral("WavList.txt")));
    QCOMPARE(list.exists(), titleList);
    if (titleList) {
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(list.readAll(), QByteArrayLiteral("one\r\nmy.song\r\n"));
    }

    // A move keeps Create disabled; a new drop judges again, and the status keeps its 8 points.
    clickRow(1, 1);
    QTest::mouseClick(button("itemup"), Qt::LeftButton);
    QVERIFY(!button("jikkou")->isEnabled());
    drop(m_window.get(), {wav16(QStringLiteral("three.wav"), 100)});
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusText(), ReadyText);
    QCOMPARE(statusPointSize(), 8);
}

void TstForm1::createRefusesMixedFormats()
{
    drop(m_window.get(),
         {wav16(QStringLiteral("a.wav"), 100), wav(QStringLiteral("b.wav"), pcmShape(24, 48000, 2, 28800))});
    QCOMPARE(statusText(), ReadyText);

    QTest::mouseClick(button("jikkou"), Qt::LeftButton);
    QCOMPARE(statusText(), QStringLiteral(u"Wavファイルが揃っていません！Bit・S_周波数をチェック！"));
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusPointSize(), 10);
    QVERIFY(QDir(m_programDir).isEmpty());
}

void TstForm1::createOnEmptyTableDoesNothing()
{
    QTest::mouseClick(button("jikkou"), Qt::LeftButton);
    QCOMPARE(statusText(), DropHint);
    QVERIFY(button("jikkou")->isEnabled());
    QVERIFY(QDir(m_programDir).isEmpty());
}

void TstForm1::createFailureKeepsCreateEnabled()
{
    // A directory where the project file should go makes the write impossible, even for root.
    QVERIFY(QDir(m_programDir).mkdir(QStringLiteral("MyProject.qvp")));
    drop(m_window.get(), {wav16(QStringLiteral("a.wav"), 100)});

    QTest::mouseClick(button("jikkou"), Qt::LeftButton);
    QCOMPARE(statusText(),
             QStringLiteral(u"MyProject.qvpを作成できませんでした。フォルダへの書き込みを確認してください"));
    QVERIFY(button("jikkou")->isEnabled());
    QCOMPARE(statusPointSize(), 10);
}

void TstForm1::quitClosesWindow()
{
    QTest::mouseClick(button("owari"), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(TstForm1)
#include "tst_form1.moc"
