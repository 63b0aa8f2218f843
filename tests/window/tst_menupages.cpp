// The song menu's pages and highlight images for 1, 10, 11 and 12 rows of long Japanese titles that
// differ only in their middles: every title shown differently and within its row, the highlight images in
// one colour on transparent at the DVD's width, marking every button. Set TREMVALE_PICTURE_DIR to keep the
// pages as PNG files to look at.
#include "window/menupages.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

MenuListing listing(int count)
{
    MenuListing made{u"ベートーヴェン交響曲全集 第三集 東京フィルハーモニー交響楽団 二〇二六年録音"_s, {}};
    // Only the movement number differs between titles. The time is k % 13 and a two-digit k % 60,
    // so track 14 reads 1:14 and track 60 reads 8:00.
    for (int k = 1; k <= count; ++k)
        made.tracks.append({u"交響曲第九番ニ短調作品百二十五「合唱付き」第%1楽章 朧月夜の隅田川にて"_s.arg(k),
                            u"%1:%2"_s.arg(k % 13).arg(k % 60, 2, 10, QLatin1Char('0'))});
    return made;
}

// Starts from the application's font and changes only the family; the size is left for the drawing
// code, or for the test that measures, to decide.
QFont menuFont()
{
    QFont font = QApplication::font();
    font.setFamily(u"Noto Sans CJK JP"_s);
    return font;
}

} // namespace

class TstMenuPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void pages_data();
    void pages();
    void titlesNeverAlike_data();
    void titlesNeverAlike();
    void titlesStayOnOneLine_data();
    void titlesStayOnOneLine();
};

// An NTSC page takes 10 rows, so 11 tracks leave 1 on a second page and 99 fill nine pages and
// leave 9 on the tenth. The PAL row shows 12 fitting on one page.
void TstMenuPages::pages_data()
{
    QTest::addColumn<int>("tracks");
    QTest::addColumn<VideoSystem>("system");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastRows");
    QTest::addColumn<bool>("picture"); // a white 16:9 picture under the text
    QTest::newRow("1 track NTSC: one page of one row") << 1 << VideoSystem::Ntsc << 1 << 1 << false;
    QTest::newRow("10 tracks NTSC: one full page") << 10 << VideoSystem::Ntsc << 1 << 10 << false;
    QTest::newRow("11 tracks NTSC: a second page of one") << 11 << VideoSystem::Ntsc << 2 << 1 << false;
    QTest::newRow("12 tracks PAL on a white picture, dimmed") << 12 << VideoSystem::Pal << 1 << 12 << true;
    QTest::newRow("99 tracks NTSC: ten pages") << 99 << VideoSystem::Ntsc << 10 << 9 << false;
}

// Draws the whole menu, then decodes each page and its two masks from their bytes and holds them
// against menuLayout, called with the same track count and system.
void TstMenuPages::pages()
{
    QFETCH(int, tracks);
    QFETCH(VideoSystem, system);
    QFETCH(int, pages);
    QFETCH(int, lastRows);
    QFETCH(bool, picture);
    const MenuListing made = listing(tracks);
    // White is the hardest case for text on a picture, and it makes the dimming measurable: any
    // grey below 255 in the page comes from the drawing.
    QImage white(1600, 900, QImage::Format_RGB32);
    white.fill(Qt::white);
    const DiscMenu menu = drawDiscMenu(made, menuFont(), system, picture ? white : QImage(), MenuStart::Menu);
    QCOMPARE(menu.pages.size(), pages);
    const MenuLayout layout = menuLayout(tracks, system);
    QCOMPARE(layout.pages.constLast().trackCount, lastRows);
    const VideoFacts video = videoFacts(system);
    const QString keep = qEnvironmentVariable("TREMVALE_PICTURE_DIR");
    for (int p = 0; p < pages; ++p) {
        // Bytes that cannot be decoded give a null image, which then fails the size comparison
        // below.
        const QImage page = QImage::fromData(menu.pages.at(p).picture);
        QCOMPARE(page.size(), QSize(video.squareWidth, video.height));
        if (picture) {
            // The picture shows through, dimmed, where no text is; a 16:9 picture leaves black bars.
            const QRgb under = page.pixel(20, video.height / 2); // left of the safe area, where no text goes
            // Undimmed white would read 255 and a missing picture on black 0, so a grey strictly
            // between 40 and 120 shows the picture is both there and dimmed.
            QVERIFY2(qGray(under) > 40 && qGray(under) < 120, qPrintable(QString::number(qGray(under))));
            QCOMPARE(qGray(page.pixel(video.squareWidth / 2, 2)), 0);
        }
        if (!keep.isEmpty())
            page.save(
                QDir(keep).filePath(u"menu-%1-%2-%3.png"_s.arg(tracks).arg(QLatin1StringView(video.name)).arg(p + 1)));
        for (const QByteArray& bytes : {menu.pages.at(p).highlight, menu.pages.at(p).select}) {
            const QImage mask = QImage::fromData(bytes);
            // The masks have the DVD's stored width, while the page above is drawn squareWidth
            // wide; that is why button rectangles go through dvdRect before they are looked up in
            // a mask.
            QCOMPARE(mask.size(), QSize(DvdDisc::PictureWidth, video.height));
            // Transparent and one colour: nothing smoothed into a third.
            QSet<QRgb> colours;
            for (int y = 0; y < mask.height(); ++y) {
                for (int x = 0; x < mask.width(); ++x)
                    colours.insert(mask.pixel(x, y));
            }
            // Exactly two: a smoothed edge would add a third value, and a blank mask would have
            // only one.
            QCOMPARE(colours.size(), 2);
            // Each button's rectangle holds its arrow and bar, and the masks stay inside the buttons.
            for (const MenuButton& button : layout.pages.at(p).buttons) {
                const QRect box = dvdRect(button.square, system);
                int lit = 0;
                // QRect's bottom() and right() are the last row and column inside the rectangle,
                // hence <= in both loops.
                for (int y = box.top(); y <= box.bottom(); ++y) {
                    for (int x = box.left(); x <= box.right(); ++x)
                        lit += qAlpha(mask.pixel(x, y)) > 0 ? 1 : 0;
                }
                // The least number of lit pixels is the area of a bar across the full button: for
                // a box 500 wide and a bar of 4 lines it would be 2000. The arrow only adds to
                // that.
                QVERIFY2(lit >= box.width() * MenuFacts::BarLines, qPrintable(u"button at %1"_s.arg(box.top())));
            }
            // The loop does not say which of the two images it holds, so the bytes are compared to
            // keep the highlight one.
            if (!keep.isEmpty() && bytes == menu.pages.at(p).highlight)
                mask.save(QDir(keep).filePath(
                    u"menu-%1-%2-%3-hl.png"_s.arg(tracks).arg(QLatin1StringView(video.name)).arg(p + 1)));
        }
    }
}

void TstMenuPages::titlesNeverAlike_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("kept"); // what each shown title must still hold
    QTest::newRow("movements differing in the middle")
        << QStringList{u"交響曲第九番ニ短調 第1楽章 朧月夜の隅田川"_s, u"交響曲第九番ニ短調 第2楽章 朧月夜の隅田川"_s,
                       u"交響曲第九番ニ短調 第3楽章 朧月夜の隅田川"_s}
        << 300 << QStringList{u"第1"_s, u"第2"_s, u"第3"_s};
    // Cutting both titles right after 第1 would make them look the same, so the kept texts reach
    // one character further: 第1楽 against 第11.
    QTest::newRow("第1楽章 and 第11楽章 still read apart")
        << QStringList{u"交響曲第九番ニ短調 第1楽章 朧月夜の隅田川にて"_s,
                       u"交響曲第九番ニ短調 第11楽章 朧月夜の隅田川にて"_s}
        << 300 << QStringList{u"第1楽"_s, u"第11"_s};
    QTest::newRow("latin titles differing in one letter")
        << QStringList{u"Variations on a theme A by the quiet river"_s, u"Variations on a theme B by the quiet river"_s}
        << 260 << QStringList{u"A by"_s, u"B by"_s};
    QTest::newRow("short titles stay whole") << QStringList{u"朝"_s, u"夜"_s} << 200 << QStringList{u"朝"_s, u"夜"_s};
}

// Calls menuRowTitles alone, without drawing. The whole list goes in at once, since what has to
// stay visible in one title depends on the others.
void TstMenuPages::titlesNeverAlike()
{
    QFETCH(QStringList, titles);
    QFETCH(int, width);
    QFETCH(QStringList, kept);
    QFont font = menuFont();
    // A size in pixels keeps the measured widths in the same unit as the width column, whatever
    // the screen's resolution.
    font.setPixelSize(19);
    const QFontMetrics metrics(font);
    const QStringList shown = menuRowTitles(titles, metrics, width);
    QCOMPARE(shown.size(), titles.size());
    // A set drops duplicates, so it is as large as the list only if no two shown titles are equal.
    QCOMPARE(QSet<QString>(shown.cbegin(), shown.cend()).size(), titles.size());
    for (qsizetype k = 0; k < shown.size(); ++k) {
        QVERIFY2(metrics.horizontalAdvance(shown.at(k)) <= width, qPrintable(shown.at(k)));
        // Shortening is allowed only where it is needed: a title that fits must come back
        // unchanged, and one that does not must show the ellipsis.
        if (metrics.horizontalAdvance(titles.at(k)) <= width)
            QCOMPARE(shown.at(k), titles.at(k));
        else
            QVERIFY(shown.at(k).contains(u'…'));
        QVERIFY2(shown.at(k).contains(kept.at(k)), qPrintable(shown.at(k)));
    }
}

void TstMenuPages::titlesStayOnOneLine_data()
{
    QTest::addColumn<QString>("breaker");
    QTest::newRow("a line separator") << u"\u2028"_s;
    QTest::newRow("a paragraph separator") << u"\u2029"_s;
    QTest::newRow("a line feed") << u"\n"_s;
    QTest::newRow("a tab") << u"\t"_s;
}

// A title and a disc name with a character that breaks a line are drawn on one line, the character a blank:
// the page is the one drawn with a blank in its place, and nothing spills out of a row.
void TstMenuPages::titlesStayOnOneLine()
{
    QFETCH(QString, breaker);
    const auto page = [](const QString& between) {
        MenuListing made{u"盤の名前"_s + between + u"二行目"_s, {}};
        for (const QString& name : {u"01 前半"_s + between + u"後半.wav"_s, u"02 朝.wav"_s})
            made.tracks.append(listedTrack(name, std::nullopt, int(made.tracks.size()) + 1));
        return drawDiscMenu(made, menuFont(), VideoSystem::Ntsc, QImage(), MenuStart::Menu).pages.at(0).picture;
    };
    QVERIFY(page(breaker) == page(u" "_s));
}

QTEST_MAIN(TstMenuPages)
#include "tst_menupages.moc"
