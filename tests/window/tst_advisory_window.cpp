// Drives the real window for its advisory side: marks and tips on tracks, totals and status, read as
// a screen reader reads them, with every text, state and output left as it was; and the keyboard.
#include "output/createproject.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

Q_DECLARE_METATYPE(WavShape)

using namespace Qt::StringLiterals;

namespace {

// What a screen reader is told about a control or a list cell besides its name.
QString description(QAccessibleInterface* iface)
{
    return iface ? iface->text(QAccessible::Description) : u"<no accessible>"_s;
}

QString description(QWidget* widget)
{
    return description(QAccessible::queryAccessibleInterface(widget));
}

QString cellDescription(QListView* view, int row)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    if (!list || !list->tableInterface())
        return u"<no table>"_s;
    // Each list is offered as a table of its own column alone.
    return description(list->tableInterface()->cellAt(row, 0));
}

bool marked(QListView* view, int row)
{
    return view->model()->index(row, view->modelColumn()).data(TrackTable::MarkRole).toBool();
}

} // namespace

class TstAdvisoryWindow : public WindowFixture
{
    Q_OBJECT

private slots:
    void mismatchAndCapacityMarkedOutputsUnchanged();
    void headerDoubts_data();
    void headerDoubts();
    void marksKeepRowsAligned();
    void refusedStatusTip_data();
    void refusedStatusTip();
    void manyTracksNoteOnCount();
    void keys_data();
    void keys();
    void tabRunsInReadingOrder();
};

void TstAdvisoryWindow::mismatchAndCapacityMarkedOutputsUnchanged()
{
    // 10000 s of 16/48, 2700 s of 24/96, 10000 s of 16/48: 5,395,200,132 bytes, past a single layer.
    drop({sparseWav(u"a.wav"_s, 16, 48000, 1920000000), sparseWav(u"b.wav"_s, 24, 96000, 1555200000),
          sparseWav(u"c.wav"_s, 16, 48000, 1920000000)});

    // Everything shown is what it is without any advice.
    const QStringList rows = {
        u"a.wav | 02:46:40:00 | 10000 | 0 | 1920000044 | 16 | 48000"_s,
        u"b.wav | 00:45:00:00 | 2700 | 10000 | 1555200044 | 24 | 96000"_s,
        u"c.wav | 02:46:40:00 | 10000 | 12700 | 1920000044 | 16 | 48000"_s,
    };
    QCOMPARE(shownRows(), rows);
    QCOMPARE(labelText("sokyokusu"), u" 3"_s);
    QCOMPARE(labelText("soujikansu"), u"06:18:20:00"_s);
    QCOMPARE(labelText("souflsz"), u"5,395,200,132"_s);
    QCOMPARE(statusText(), ReadyText);
    QVERIFY(button("jikkou")->isEnabled());

    // The odd row out is marked in bits and rate, and a screen reader hears which format row 0 has.
    const QString differs =
        u"1曲目の形式(16Bit / 48000Hz)と異なります。作成するにはすべての曲を同じ形式にしてください。"_s;
    for (const TrackTable::Column format : {TrackTable::Bits, TrackTable::Rate}) {
        QVERIFY(!marked(list(format), 0));
        QVERIFY(marked(list(format), 1));
        QVERIFY(!marked(list(format), 2));
        QCOMPARE(cellDescription(list(format), 1), differs);
        QCOMPARE(cellDescription(list(format), 2), QString());
    }
    QCOMPARE(cellDescription(list(TrackTable::Name), 0), u"2ch / 1,536 kbps"_s);
    QCOMPARE(cellDescription(list(TrackTable::Name), 1), u"2ch / 4,608 kbps"_s);
    QVERIFY(!marked(list(TrackTable::Name), 1));

    // The total size is over a single layer: marked, and the tip and description say by how much.
    QLabel* size = label("souflsz");
    const QString capacity =
        u"1層ディスクの容量を超えています。1層ディスク(4,700,372,992バイト)の114.8%、2層ディスク(8,543,666,176バイト)の63.1%です。映像とディスクの管理情報は含みません。"_s;
    QCOMPARE(size->toolTip(), capacity);
    QCOMPARE(description(size), u"総ファイルサイズ。"_s + capacity);
    const QColor normal = label("soujikansu")->palette().color(QPalette::WindowText);
    QVERIFY(size->palette().color(QPalette::WindowText) != normal);

    // Create still refuses the mixed set, as it did before.
    button("jikkou")->click();
    QCOMPARE(statusText(), NotUniformText);
    QVERIFY(!QFile::exists(programDir() + u"/MyProject.qvp"_s));

    // Without the odd row: no marks, the size under a single layer and back to the normal colour.
    clickRow(TrackTable::Name, 1);
    QTest::keyClick(list(TrackTable::Name), Qt::Key_Delete);
    QCOMPARE(column(TrackTable::Name), (QStringList{u"a.wav"_s, u"c.wav"_s}));
    QVERIFY(!marked(list(TrackTable::Bits), 1) && !marked(list(TrackTable::Rate), 1));
    QCOMPARE(labelText("souflsz"), u"3,840,000,088"_s);
    QVERIFY(!size->toolTip().contains(u"超えています"_s));
    QCOMPARE(size->palette().color(QPalette::WindowText), normal);

    // The project is byte for byte the one written from the same rows with no headers at all.
    const TrackTable& shown = table();
    TrackTable plain;
    for (int k = 0; k < shown.rowCount(); ++k)
        plain.appendRow(shown.row(k));
    plain.CalcTotals();
    QCOMPARE(CreateProject(plain, programDir(), {}, false).result, CreateOutcome::Result::Written);
    const QString project = programDir() + u"/MyProject.qvp"_s;
    const QByteArray expected = readFile(project);
    QVERIFY(QFile::remove(project));
    button("jikkou")->click();
    QCOMPARE(readFile(project), expected);
}

void TstAdvisoryWindow::headerDoubts_data()
{
    QTest::addColumn<WavShape>("shape");
    QTest::addColumn<QString>("time"); // shown exactly as without advice
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QString>("note"); // a part of the name's description, after the summary line

    const WavShape sound = pcmShape(16, 48000, 2, 192000);
    QTest::newRow("sound 16/48 -> summary only, no mark") << sound << u"00:00:01:00"_s << false << QString();
    WavShape cut = sound;
    cut.dataBytes = 1000;
    QTest::newRow("cut short -> past the end") << cut << u"00:00:01:00"_s << true << u"ファイルの終わりを"_s;
    WavShape placeholder = sound;
    placeholder.dataSize = 0;
    placeholder.dataBytes = 4000;
    QTest::newRow("placeholder size 0") << placeholder << u"00:00:00:00"_s << true << u"dataのサイズが0ですが"_s;
    WavShape average = sound;
    average.avgBytesPerSecond = 96000;
    QTest::newRow("average halved") << average << u"00:00:02:00"_s << true << u"平均データ速度(96,000バイト/秒)"_s;
    WavShape wide = pcmShape(24, 48000, 6, 18 * 4800);
    QTest::newRow("6ch 24/48") << wide << u"00:00:00:10"_s << true << u"DVD-VideoのLPCMは24Bit/48000Hzでは5chまで"_s;
}

void TstAdvisoryWindow::headerDoubts()
{
    QFETCH(WavShape, shape);
    QFETCH(QString, time);
    QFETCH(bool, mark);
    QFETCH(QString, note);

    drop({wav(u"t.wav"_s, shape)});
    QCOMPARE(column(TrackTable::Name), QStringList{u"t.wav"_s});
    QCOMPARE(column(TrackTable::Time), QStringList{time});
    QCOMPARE(marked(list(TrackTable::Name), 0), mark);
    const QString heard = cellDescription(list(TrackTable::Name), 0);
    QVERIFY2(heard.startsWith(QString::number(shape.channels) + u"ch / "_s), qPrintable(heard));
    QCOMPARE(heard.contains(u'\n'), mark);
    QVERIFY2(heard.contains(note), qPrintable(heard));
    QCOMPARE(list(TrackTable::Name)->model()->index(0, 0).data(Qt::ToolTipRole).toString(), heard);
}

// Marked or not, a row sits at the same height in every column, so the table reads across and
// the columns scroll together. A mark on the name (here a partial last frame) and on bits and rate.
void TstAdvisoryWindow::marksKeepRowsAligned()
{
    drop({wav(u"a.wav"_s, pcmShape(16, 48000, 2, 1920)), wav(u"b.wav"_s, pcmShape(24, 96000, 2, 5760)),
          wav(u"c.wav"_s, pcmShape(16, 48000, 2, 1921))});
    QVERIFY(marked(list(TrackTable::Name), 2));
    QVERIFY(marked(list(TrackTable::Bits), 1));

    for (int row = 0; row < 3; ++row) {
        const int top = list(TrackTable::Name)->visualRect(list(TrackTable::Name)->model()->index(row, 0)).top();
        for (int c = TrackTable::Time; c <= TrackTable::Rate; ++c) {
            QListView* view = list(TrackTable::Column(c));
            QCOMPARE(view->visualRect(view->model()->index(row, view->modelColumn())).top(), top);
        }
    }
}

void TstAdvisoryWindow::refusedStatusTip_data()
{
    QTest::addColumn<int>("formatTag");
    QTest::addColumn<bool>("advised");
    QTest::newRow("extensible 0xFFFE -> convert, or export again as plain PCM") << 0xFFFE << true;
    QTest::newRow("float 3 -> the status text alone") << 3 << false;
}

void TstAdvisoryWindow::refusedStatusTip()
{
    QFETCH(int, formatTag);
    QFETCH(bool, advised);

    WavShape shape = pcmShape(24, 48000, 2, 2880);
    shape.formatTag = quint16(formatTag);
    shape.firstChunkSize = 40;
    drop({wav(u"ok.wav"_s, pcmShape(16, 48000, 2, 1920)), wav(u"x.wav"_s, shape)});

    QCOMPARE(statusText(), ErrorText);
    QCOMPARE(column(TrackTable::Name), QStringList{u"ok.wav"_s});
    QVERIFY(button("jikkou")->isEnabled());
    // The way on: the conversion, named as its menu item reads, or a plain PCM export.
    const QString advice = u"x.wavはPCMのWavデータではありません\n"
                           u"このファイルは拡張形式(WAVE_FORMAT_EXTENSIBLE)"
                           u"で、24Bitのファイルによく使われます。曲の一覧の右クリックメニューの"
                           u"「DVD形式に変換...」(Ctrl+D)で、標準のPCM(WAVE_FORMAT_PCM)"
                           u"のコピーに変換してから加えられます。編集ソフトで標準の"
                           u"PCMとして書き出し直して、ドロップしてもかまいません。"_s;
    QCOMPARE(statusLabel()->toolTip(), advised ? ErrorText + u'\n' + advice : ErrorText);
    QCOMPARE(description(statusLabel()), advised ? u"状態。"_s + advice : u"状態"_s);

    // The next status has its own tip again.
    drop({wav(u"ok2.wav"_s, pcmShape(16, 48000, 2, 1920))});
    QCOMPARE(statusText(), ReadyText);
    QCOMPARE(statusLabel()->toolTip(), ReadyText);
}

void TstAdvisoryWindow::manyTracksNoteOnCount()
{
    const QString head = wav(u"t.wav"_s, pcmShape(16, 48000, 2, 1920));
    QStringList paths(99, head);
    drop(paths);
    QLabel* count = label("sokyokusu");
    QCOMPARE(count->text(), u" 99"_s);
    QCOMPARE(count->toolTip(), QString());

    drop({head});
    QCOMPARE(count->text(), u" 100"_s);
    QCOMPARE(column(TrackTable::Name).size(), 100);
    QVERIFY(count->toolTip().contains(u"99まで"_s));
    QCOMPARE(description(count), u"総曲数。"_s + count->toolTip());
    QCOMPARE(statusText(), ReadyText);
    QVERIFY(button("jikkou")->isEnabled());

    clickRow(TrackTable::Name, 0);
    QTest::keyClick(list(TrackTable::Name), Qt::Key_Delete);
    QCOMPARE(count->toolTip(), QString());
}

void TstAdvisoryWindow::keys_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("selectedAfter");

    const int none = Qt::NoModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("Delete removes the row") << 1 << int(Qt::Key_Delete) << none << words(u"a.wav c.wav"_s) << -1;
    QTest::newRow("Delete without a row") << -1 << int(Qt::Key_Delete) << none << words(u"a.wav b.wav c.wav"_s) << -1;
    QTest::newRow("Alt+Up moves it up") << 1 << int(Qt::Key_Up) << alt << words(u"b.wav a.wav c.wav"_s) << 0;
    QTest::newRow("Alt+Up on the first row") << 0 << int(Qt::Key_Up) << alt << words(u"a.wav b.wav c.wav"_s) << 0;
    QTest::newRow("Alt+Down moves it down") << 1 << int(Qt::Key_Down) << alt << words(u"a.wav c.wav b.wav"_s) << 2;
    QTest::newRow("Alt+Down on the last row") << 2 << int(Qt::Key_Down) << alt << words(u"a.wav b.wav c.wav"_s) << 2;
}

void TstAdvisoryWindow::keys()
{
    QFETCH(int, selected);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, names);
    QFETCH(int, selectedAfter);

    // 1, 2 and 3 seconds, so the start times show the order.
    drop({wav(u"a.wav"_s, pcmShape(16, 48000, 2, 192000)), wav(u"b.wav"_s, pcmShape(16, 48000, 2, 384000)),
          wav(u"c.wav"_s, pcmShape(16, 48000, 2, 576000))});
    if (selected >= 0)
        clickRow(TrackTable::Name, selected);
    list(TrackTable::Name)->setFocus();
    QTRY_VERIFY(list(TrackTable::Name)->hasFocus());

    QTest::keyClick(list(TrackTable::Name), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(column(TrackTable::Name), names);
    const QModelIndexList selection = list(TrackTable::Name)->selectionModel()->selectedIndexes();
    QCOMPARE(selection.isEmpty() ? -1 : selection.first().row(), selectedAfter);
    // As the buttons do: start times follow the new order, and every column selects the same row.
    QStringList starts{u"0"_s};
    double running = 0;
    for (qsizetype k = 0; k + 1 < names.size(); ++k) {
        running += names.at(k).front().unicode() - u'a' + 1;
        starts.append(QString::number(running));
    }
    QCOMPARE(column(TrackTable::Elapsed), starts);
    for (const TrackTable::Column other :
         {TrackTable::Time, TrackTable::Seconds, TrackTable::Size, TrackTable::Bits, TrackTable::Rate})
        QCOMPARE(selectedRow(other), selectedAfter);
}

void TstAdvisoryWindow::tabRunsInReadingOrder()
{
    const QStringList expected = {
        u"sokyokusu"_s, u"soujikansu"_s, u"souflsz"_s, u"Check1"_s,   u"jikkou"_s, u"owari"_s,
        u"itemdel"_s,   u"itemup"_s,     u"List1"_s,   u"List2"_s,    u"List7"_s,  u"List3"_s,
        u"List4"_s,     u"List5"_s,      u"List6"_s,   u"itemdown"_s,
    };
    QWidget* first = window().findChild<QWidget*>(expected.first());
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);

    QStringList seen{QApplication::focusWidget()->objectName()};
    for (qsizetype k = 1; k <= expected.size(); ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(QApplication::focusWidget()->objectName());
    }
    // Round the window and back to the first.
    QCOMPARE(seen, expected + QStringList{expected.first()});

    // Each stop tells a screen reader what it does, beyond its unchanged name.
    for (const QString& name : expected) {
        QWidget* widget = window().findChild<QWidget*>(name);
        QVERIFY2(!description(widget).isEmpty(), qPrintable(name));
        QVERIFY2(description(widget) != widget->accessibleName(), qPrintable(name));
    }
}

QTEST_MAIN(TstAdvisoryWindow)
#include "tst_advisory_window.moc"
