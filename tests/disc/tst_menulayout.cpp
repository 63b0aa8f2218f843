// The song menu's layout and the scripts made from it: pages of 10 rows (NTSC) or 12 (PAL), the buttons'
// order and the links a remote follows, rectangles on even lines inside the picture, the subpicture script,
// and the project's first play, page restoring and button commands.
#include "disc/menulayout.h"

#include "noisetracks.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstMenuLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void pages_data();
    void pages();
    void links();
    void project_data();
    void project();
    void estimate();
};

void TstMenuLayout::pages_data()
{
    QTest::addColumn<int>("tracks");
    QTest::addColumn<VideoSystem>("system");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("1 NTSC") << 1 << VideoSystem::Ntsc << QList<int>{1};
    QTest::newRow("10 NTSC: one full page") << 10 << VideoSystem::Ntsc << QList<int>{10};
    QTest::newRow("11 NTSC: a page of one after it") << 11 << VideoSystem::Ntsc << QList<int>{10, 1};
    QTest::newRow("12 PAL: one full page") << 12 << VideoSystem::Pal << QList<int>{12};
    QTest::newRow("14 PAL") << 14 << VideoSystem::Pal << QList<int>{12, 2};
    QTest::newRow("99 NTSC: ten pages") << 99 << VideoSystem::Ntsc << QList<int>{10, 10, 10, 10, 10, 10, 10, 10, 10, 9};
}

// Every track on exactly one page in order, the navigation buttons where there is a page to go to, and
// every button's rectangle inside the safe area, on even lines, none overlapping another.
void TstMenuLayout::pages()
{
    QFETCH(int, tracks);
    QFETCH(VideoSystem, system);
    QFETCH(QList<int>, rows);
    const MenuLayout layout = menuLayout(tracks, system);
    QCOMPARE(layout.pages.size(), rows.size());
    int next = 0;
    for (qsizetype p = 0; p < layout.pages.size(); ++p) {
        const MenuPage& page = layout.pages.at(p);
        QCOMPARE(page.trackCount, rows.at(p));
        QCOMPARE(page.firstTrack, next);
        for (int r = 0; r < page.trackCount; ++r) {
            QCOMPARE(page.buttons.at(r).kind, MenuButton::Kind::Track);
            QCOMPARE(page.buttons.at(r).track, next++);
        }
        QCOMPARE(page.buttonOf(MenuButton::Kind::Previous) > 0, p > 0);
        QCOMPARE(page.buttonOf(MenuButton::Kind::Next) > 0, p + 1 < layout.pages.size());
        QCOMPARE(page.buttonOf(MenuButton::Kind::PlayAll), page.trackCount + (p > 0 ? 2 : 1));
        for (qsizetype b = 0; b < page.buttons.size(); ++b) {
            const QRect square = page.buttons.at(b).square;
            QVERIFY(layout.geometry.safe.contains(square));
            const QRect dvd = dvdRect(square, system);
            QCOMPARE(dvd.top() % 2, 0);
            QCOMPARE(dvd.bottom() % 2, 0);
            QVERIFY(QRect(0, 0, DvdDisc::PictureWidth, videoFacts(system).height).contains(dvd));
            for (qsizetype o = b + 1; o < page.buttons.size(); ++o)
                QVERIFY(!dvd.intersects(dvdRect(page.buttons.at(o).square, system)));
        }
    }
    QCOMPARE(next, tracks);
}

// The arrows on page 2 of 3 (NTSC, 25 tracks): down the rows and round through play all, sideways to the
// page buttons, and the navigation row cycling.
void TstMenuLayout::links()
{
    const MenuPage page = menuLayout(25, VideoSystem::Ntsc).pages.at(1);
    const int prev = 11, all = 12, next = 13;
    QCOMPARE(page.buttonOf(MenuButton::Kind::Previous), prev);
    QCOMPARE(page.buttonOf(MenuButton::Kind::PlayAll), all);
    QCOMPARE(page.buttonOf(MenuButton::Kind::Next), next);
    const struct
    {
        int button, up, down, left, right;
    } expected[] = {{1, all, 2, prev, next},  {5, 4, 6, prev, next},    {10, 9, all, prev, next},
                    {prev, 10, 1, next, all}, {all, 10, 1, prev, next}, {next, 10, 1, all, prev}};
    for (const auto& e : expected) {
        const MenuButton& b = page.buttons.at(e.button - 1);
        QCOMPARE(QList<int>({b.up, b.down, b.left, b.right}), QList<int>({e.up, e.down, e.left, e.right}));
    }
    // The subpicture script names the same links.
    const QString script = QString::fromUtf8(spumuxXml(menuLayout(25, VideoSystem::Ntsc), 1));
    QVERIFY(script.contains(u"name=\"b1\""_s));
    QVERIFY(script.contains(u"up=\"b12\" down=\"b2\" left=\"b11\" right=\"b13\""_s));
    QCOMPARE(script.count(u"<button "_s), 13);
    QVERIFY(script.contains(u"highlight=\"menu2_hl.png\" select=\"menu2_sel.png\""_s));
}

void TstMenuLayout::project_data()
{
    QTest::addColumn<MenuStart>("start");
    QTest::addColumn<QString>("firstPlay");
    QTest::newRow("menu first") << MenuStart::Menu << u"<fpc>g1 = 1; g2 = 0; jump titleset 1 menu;</fpc>"_s;
    QTest::newRow("play at once") << MenuStart::Title << u"<fpc>g1 = 1; g2 = 0; jump title 1;</fpc>"_s;
}

// 25 tracks NTSC: three pages; each button remembers its page and itself, then jumps; the first page sends
// the listener on to theirs; every page restores its button; the title calls the menu at its end.
void TstMenuLayout::project()
{
    QFETCH(MenuStart, start);
    QFETCH(QString, firstPlay);
    QList<qint64> frames(25, 48000);
    const DiscPlan plan = makePlan(DiscFormat{16, 48000, 2}, plannedTracks(frames), VideoSystem::Ntsc);
    const QString xml =
        QString::fromUtf8(menuAuthorXml(plan, menuLayout(25, VideoSystem::Ntsc), start, u"title.vob"_s));
    QVERIFY(xml.contains(firstPlay));
    QVERIFY(xml.contains(
        u"<pgc entry=\"title\">\n        <pre>jump titleset 1 menu;</pre>\n        <vob file=\"menu1.mpg\"/>"_s));
    QCOMPARE(xml.count(u"<pgc entry=\"root\">"_s), 1);
    QCOMPARE(xml.count(u"if (g2 gt 0) button = g2; else button = 1024; g2 = 0;"_s), 3);
    QVERIFY(xml.contains(u"<pre>if (g1 eq 2) jump menu 2; if (g1 eq 3) jump menu 3; if (g2 gt 0)"_s));
    QVERIFY(xml.contains(u"<button name=\"b1\">g1 = 1; g2 = 1024; jump title 1 chapter 1;</button>"_s));
    QVERIFY(xml.contains(u"<button name=\"b5\">g1 = 3; g2 = 5120; jump title 1 chapter 25;</button>"_s));
    // Page 2's play all (button 12) and its way to page 3, landing on page 3's "prev" (button 6).
    QVERIFY(xml.contains(u"<button name=\"b12\">g1 = 2; g2 = 12288; jump title 1 chapter 1;</button>"_s));
    QVERIFY(xml.contains(u"<button name=\"b13\">g1 = 3; g2 = 6144; jump menu 3;</button>"_s));
    // Page 3's "prev" lands on page 2's "next" (button 13).
    QVERIFY(xml.contains(u"<button name=\"b6\">g1 = 2; g2 = 13312; jump menu 2;</button>"_s));
    QVERIFY(xml.contains(u"<vob file=\"menu3_sp.mpg\" pause=\"inf\"/>"_s));
    // Track 2 starts at sample 48000, in frame 29 of 1001/30000 s.
    QVERIFY(xml.contains(u"<vob file=\"title.vob\" chapters=\"0.000,0.968,"_s));
    QVERIFY(xml.contains(u"<post>call menu;</post>"_s));
    // The menus are full width; the title says its picture's size.
    QCOMPARE(xml.count(u"<video format=\"ntsc\" aspect=\"4:3\"/>"_s), 2);
    QCOMPARE(xml.count(u"<video format=\"ntsc\" aspect=\"4:3\" resolution=\"720x480\"/>"_s), 1);
}

void TstMenuLayout::estimate()
{
    // A page more, a page's bytes more; never less than the video manager's copy and one page.
    const DiscFormat cd{16, 48000, 2};
    QVERIFY(estimatedMenuBytes(11, VideoSystem::Ntsc, cd) > estimatedMenuBytes(10, VideoSystem::Ntsc, cd));
    QCOMPARE(estimatedMenuBytes(12, VideoSystem::Pal, cd), estimatedMenuBytes(1, VideoSystem::Pal, cd));
    QVERIFY(estimatedMenuBytes(0, VideoSystem::Ntsc, cd) >= 2 * 190000);
    // The silence is in the title's format: 0.6 s of 24/96 stereo is three times that of 16/48 stereo, in
    // packs of about 2,000 bytes each, on every page and the video manager's copy (a 24/96 page measured
    // 397 KB). Mono has less silence than the allowance holds.
    const qint64 hiRes = estimatedMenuBytes(1, VideoSystem::Ntsc, DiscFormat{24, 96000, 2});
    QVERIFY(hiRes - estimatedMenuBytes(1, VideoSystem::Ntsc, cd) >= 2 * (345600 - 115200) * 2048 / 2010);
    QVERIFY(hiRes >= 2 * 397312);
    QCOMPARE(estimatedMenuBytes(1, VideoSystem::Ntsc, DiscFormat{16, 48000, 1}),
             estimatedMenuBytes(1, VideoSystem::Ntsc, cd));
    QCOMPARE(menuSilenceFrames(48000), 28800);
    QCOMPARE(menuSilenceFrames(96000), 57600);
}

QTEST_GUILESS_MAIN(TstMenuLayout)
#include "tst_menulayout.moc"
