// The status bar leads on from the table: "変換..." while its rows are not of one DVD-Video format,
// "DVDを作成..." while they are; each at the bar's right end beside the longest status text, with the
// fixed controls unmoved, opening its dialog with the table's rows. The lists name both entries.
#include "windowfixture.h"

#include "window/convertdialog.h"
#include "window/discdialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString ConvertCaption = u"変換..."_s;
const QString DiscCaption = u"DVDを作成..."_s;

} // namespace

class TstStatusOffers : public WindowFixture
{
    Q_OBJECT

private slots:
    void showsWithTheTable_data();
    void showsWithTheTable();
    void goesWithTheRows();
    void sitsBesideTheLongestStatus_data();
    void sitsBesideTheLongestStatus();
    void opensItsDialogWithTheRows();
    void listsNameTheMenu();

private:
    QPushButton* convertOffer() const { return button("convertOfferButton"); }
    QPushButton* discOffer() const { return button("discOfferButton"); }
    // "16/48", "24/96", "16/44.1": a short file of that format under name.
    QString track(const QString& name, const QString& format);
};

// Any format other than the first two gives the 44.1 kHz file, so a mistyped format in a row would
// quietly become a CD track.
QString TstStatusOffers::track(const QString& name, const QString& format)
{
    if (format == u"16/48"_s)
        return wav16(name, 10);
    // The size is a tenth of a second of sound: 96000 frames of 6 bytes (3 bytes, 2 channels) over
    // 10 make 57600. The 44.1 kHz file below follows the same sum with 4 bytes, 17640.
    if (format == u"24/96"_s)
        return wav(name, pcmShape(24, 96000, 2, 96000 * 6 / 10));
    return wav(name, pcmShape(16, 44100, 2, 44100 * 4 / 10));
}

// The choice rests on the table as a whole: one 44.1 kHz track among DVD ones, or two DVD formats
// side by side, is enough to turn the disc offer into the conversion.
void TstStatusOffers::showsWithTheTable_data()
{
    QTest::addColumn<QStringList>("formats"); // one row each, in drop order
    QTest::addColumn<bool>("convert");
    QTest::addColumn<bool>("disc");

    QTest::newRow("an empty table: neither") << QStringList{} << false << false;
    QTest::newRow("one 16/48 track: the disc") << QStringList{u"16/48"_s} << false << true;
    QTest::newRow("three 24/96 tracks: the disc") << QStringList{u"24/96"_s, u"24/96"_s, u"24/96"_s} << false << true;
    QTest::newRow("a CD's 44.1 kHz track: the conversion") << QStringList{u"16/44.1"_s} << true << false;
    QTest::newRow("a CD track among DVD ones: the conversion")
        << QStringList{u"16/48"_s, u"16/44.1"_s, u"16/48"_s} << true << false;
    QTest::newRow("two DVD formats mixed: the conversion") << QStringList{u"16/48"_s, u"24/96"_s} << true << false;
}

void TstStatusOffers::showsWithTheTable()
{
    QFETCH(QStringList, formats);
    QFETCH(bool, convert);
    QFETCH(bool, disc);

    QStringList paths;
    // The row's index goes into the name, t0.wav, t1.wav and so on, so tracks of the same format
    // do not overwrite each other's files.
    for (qsizetype k = 0; k < formats.size(); ++k)
        paths.append(track(u"t%1.wav"_s.arg(k), formats.at(k)));
    if (paths.isEmpty()) {
        const QMimeData nothing; // refreshes the totals and the judgement only
        dropData(&window(), nothing);
    } else {
        drop(paths);
    }
    // Tracks that are not of a DVD format must still be in the table, or there would be nothing
    // for the conversion to work on.
    QCOMPARE(table().rowCount(), int(formats.size()));
    QCOMPARE(convertOffer()->isVisible(), convert);
    QCOMPARE(discOffer()->isVisible(), disc);
    if (convert) {
        QCOMPARE(convertOffer()->toolTip(),
                 u"一覧の曲がDVD-Videoの1つの形式で揃っていません。押すと「DVD形式に変換」を開いて、揃っていない曲を"
                 u"DVD-Videoの形式のコピーに変換して置き換えます"_s);
    }
    // Both buttons are checked in every row, so the hidden one must also carry its name and
    // description for assistive tools.
    for (QPushButton* offer : {convertOffer(), discOffer()}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(offer);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), offer->text());
        QCOMPARE(iface->text(QAccessible::Description), offer->toolTip());
        QVERIFY(!offer->toolTip().isEmpty());
    }
}

// Each row removed judges the rest again: the offers follow, never both for the table at once.
void TstStatusOffers::goesWithTheRows()
{
    drop({track(u"a.wav"_s, u"16/48"_s), track(u"cd.wav"_s, u"16/44.1"_s)});
    QVERIFY(convertOffer()->isVisible());
    QVERIFY(!discOffer()->isVisible());

    // Row 1 is the 44.1 kHz track. Without it a single 16/48 track is left, which is of one DVD
    // format, so the offers change places.
    clickRow(TrackTable::Name, 1);
    press("itemdel");
    QVERIFY(!convertOffer()->isVisible());
    QVERIFY(discOffer()->isVisible());

    clickRow(TrackTable::Name, 0);
    press("itemdel");
    QCOMPARE(table().rowCount(), 0);
    QVERIFY(!convertOffer()->isVisible());
    QVERIFY(!discOffer()->isVisible());
}

void TstStatusOffers::sitsBesideTheLongestStatus_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("caption");

    QTest::newRow("変換... beside the refusal of other formats")
        << u"16/44.1"_s << u"convertOfferButton"_s << NotDvdText << ConvertCaption;
    QTest::newRow("DVDを作成... beside the ready text")
        << u"16/48"_s << u"discOfferButton"_s << ReadyText << DiscCaption;
}

// Records the position of every control, the window and the bar before the drop, and expects the
// same afterwards: the offer has to find its room inside the bar.
void TstStatusOffers::sitsBesideTheLongestStatus()
{
    QFETCH(QString, format);
    QFETCH(QString, offer);
    QFETCH(QString, status);
    QFETCH(QString, caption);

    // The list of controls is taken once, before the drop, so both readings cover the same widgets
    // in the same order and can be compared as lists.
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

    drop({track(u"a.wav"_s, format)});
    QCOMPARE(statusText(), status);
    QPushButton* shownOffer = button(offer.toLatin1().constData());
    QVERIFY(shownOffer->isVisible());
    QCOMPARE(shownOffer->text(), caption);
    QCOMPARE(geometries(), before);
    QCOMPARE(window().size(), windowSize);
    QCOMPARE(bar->geometry(), barBefore);
    const QRect shown = shownOffer->geometry();
    QVERIFY(bar->rect().contains(shown));
    // QRect's right() is the last column inside, one less than the edge: in a bar 400 wide a flush
    // button gives 400 - 399 = 1, so up to 7 free pixels pass.
    QVERIFY(bar->width() - shown.right() <= 8);
    // Strictly less, so the caption is not cut off and some room is left around it.
    QVERIFY(shownOffer->fontMetrics().horizontalAdvance(caption) < shown.width());
    QVERIFY(statusLabel()->geometry().right() < shown.left());

    // Tab reaches it after the window's last control.
    button("itemdown")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), shownOffer);
}

// Goes through both offers on one table: the mixed rows lead to the conversion, and removing the
// CD track leads to the disc dialog.
void TstStatusOffers::opensItsDialogWithTheRows()
{
    drop({track(u"a.wav"_s, u"16/48"_s), track(u"cd.wav"_s, u"16/44.1"_s)});
    QTest::mouseClick(convertOffer(), Qt::LeftButton);
    auto* convert = window().findChild<ConvertDialog*>();
    QVERIFY(convert);
    QVERIFY(convert->isVisible());
    const QAbstractItemModel* files = convert->findChild<QTreeView*>(u"convertFiles"_s)->model();
    // Of the two rows only cd.wav is listed, because a.wav already has a DVD format and needs no
    // conversion.
    QCOMPARE(files->rowCount(), 1);
    QCOMPARE(files->index(0, 0).data().toString(), u"cd.wav"_s);
    // Waiting while its dialog is open, back once it closed with the rows still to convert.
    QVERIFY(!convertOffer()->isVisible());
    convert->reject();
    // The dialog object does not have to be gone as soon as reject() returns, so this keeps
    // processing events until it is, or fails after the time limit. The offer is looked at only
    // after that.
    QTRY_VERIFY(!window().findChild<ConvertDialog*>());
    QVERIFY(convertOffer()->isVisible());

    clickRow(TrackTable::Name, 1);
    press("itemdel");
    QTest::mouseClick(discOffer(), Qt::LeftButton);
    auto* disc = window().findChild<DiscDialog*>();
    QVERIFY(disc);
    QVERIFY(disc->isVisible());
    // The earlier dialog must not come back with the other offer; the search covers hidden
    // children too, so a merely closed one would be found.
    QVERIFY(!window().findChild<ConvertDialog*>());
    disc->reject();
    QTRY_VERIFY(!window().findChild<DiscDialog*>());
}

void TstStatusOffers::listsNameTheMenu()
{
    // Counts with an int and casts back, since a plain enum has no ++; the range needs Name to
    // Rate to stay consecutive in TrackTable::Column.
    for (int c = TrackTable::Name; c <= TrackTable::Rate; ++c) {
        const QListView* view = list(TrackTable::Column(c));
        // The tooltip is printed on failure, as the loop alone would not show which list's text
        // differs.
        QVERIFY2(view->toolTip().contains(u"「DVD形式に変換...」(Ctrl+D)"_s), qPrintable(view->toolTip()));
        QVERIFY(view->toolTip().contains(u"「DVDを作成...」(Ctrl+E)"_s));
        QCOMPARE(view->accessibleDescription(), view->toolTip());
    }
}

QTEST_MAIN(TstStatusOffers)
#include "tst_statusoffers.moc"
