// The generated track-list picture for 1, 12, 24 and 99 tracks of long Japanese titles that differ only
// at their ends: every title shown differently, never smaller than the floor a TV keeps readable, in
// one column, two, or pages of two; the header with album and artist. Set TREMVALE_PICTURE_DIR to keep
// the pages as PNG files to look at.
#include "window/discpicture.h"
#include "window/twiplayout.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

TrackListing listing(int count, bool tagged)
{
    TrackListing made;
    if (tagged) {
        made.album = u"ベートーヴェン交響曲全集 第三集"_s;
        made.artist = u"東京フィルハーモニー交響楽団"_s;
    }
    for (int k = 1; k <= count; ++k)
        made.tracks.append({u"交響曲第九番ニ短調作品百二十五「合唱付き」より 第%1部"_s.arg(k),
                            u"%1:%2"_s.arg(k % 13).arg(k % 60, 2, 10, QLatin1Char('0'))});
    return made;
}

// The bands of rows holding any lit pixel below top: one per line of text.
QList<std::pair<int, int>> inkBands(const QImage& image, int top)
{
    QList<std::pair<int, int>> bands;
    int start = -1;
    for (int y = top; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) > 160; // the text, not the header's dark rule
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            bands.append({start, y - start});
            start = -1;
        }
    }
    return bands;
}

} // namespace

class TstDiscPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void laidOut_data();
    void laidOut();
};

void TstDiscPicture::laidOut_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<VideoSystem>("system");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("pages");

    QTest::newRow("1 track, NTSC") << 1 << true << VideoSystem::Ntsc << 1 << 1;
    QTest::newRow("12 tracks, NTSC") << 12 << true << VideoSystem::Ntsc << 1 << 1;
    QTest::newRow("12 tracks untagged, PAL") << 12 << false << VideoSystem::Pal << 1 << 1;
    QTest::newRow("24 tracks, NTSC") << 24 << true << VideoSystem::Ntsc << 2 << 1;
    QTest::newRow("99 tracks, NTSC") << 99 << true << VideoSystem::Ntsc << 2 << 4;
    QTest::newRow("99 tracks untagged, PAL") << 99 << false << VideoSystem::Pal << 2 << 4;
}

void TstDiscPicture::laidOut()
{
    QFETCH(int, count);
    QFETCH(bool, tagged);
    QFETCH(VideoSystem, system);
    QFETCH(int, columns);
    QFETCH(int, pages);

    const QFont font = TwipLayout::interfaceFont(QApplication::font());
    const TrackListing tracks = listing(count, tagged);
    const TrackListLayout layout = trackListLayout(tracks, font, system);
    const int floor = trackListFloorPixelSize(system);
    QVERIFY2(layout.pixelSize >= floor, qPrintable(u"%1 px"_s.arg(layout.pixelSize)));
    QCOMPARE(layout.columns, columns);
    QCOMPARE(layout.pages, pages);
    QCOMPARE(layout.shownTitles.size(), qsizetype(count));
    // Cut in the middle, the titles keep their differing ends.
    QCOMPARE(QSet<QString>(layout.shownTitles.cbegin(), layout.shownTitles.cend()).size(), qsizetype(count));
    if (count >= 24)
        QVERIFY(layout.shownTitles.constFirst().contains(u"…"_s));

    const QList<QImage> drawn = trackListPages(tracks, font, system);
    QCOMPARE(drawn.size(), qsizetype(pages));
    const VideoFacts video = videoFacts(system);
    const QString keep = qEnvironmentVariable("TREMVALE_PICTURE_DIR");
    for (qsizetype page = 0; page < drawn.size(); ++page) {
        const QImage& image = drawn.at(page);
        QCOMPARE(image.size(), QSize(video.squareWidth, video.height));
        if (!keep.isEmpty())
            QVERIFY(image.save(QDir(keep).filePath(u"tracks%1-%2-%3-page%4.png"_s.arg(count)
                                                       .arg(tagged ? u"tagged"_s : u"untagged"_s)
                                                       .arg(system == VideoSystem::Ntsc ? u"ntsc"_s : u"pal"_s)
                                                       .arg(page + 1))));
        // Every line drawn as a band of ink at least three quarters of the floor high (kanji fill
        // about nine tenths of their size), with the header's lines first when there are any.
        const int header = tagged ? 2 : 0;
        const QList<std::pair<int, int>> bands = inkBands(image, 0);
        const int onPage = std::min(layout.rowsPerColumn, count - int(page) * layout.rowsPerColumn * layout.columns);
        QVERIFY2(bands.size() >= header + onPage, qPrintable(u"%1 bands"_s.arg(bands.size())));
        for (qsizetype b = header; b < header + onPage; ++b)
            QVERIFY2(bands.at(b).second >= floor * 3 / 4,
                     qPrintable(u"line %1: %2 px"_s.arg(b - header + 1).arg(bands.at(b).second)));
    }
    // Each page as an image file with the first track it lists.
    const QList<PicturePage> files = trackListPicture(tracks, font, system);
    QCOMPARE(files.size(), drawn.size());
    for (qsizetype page = 0; page < files.size(); ++page) {
        QVERIFY(files.at(page).image.startsWith("\x89PNG"));
        QCOMPARE(files.at(page).firstChapter, page * layout.rowsPerColumn * layout.columns);
    }
}

QTEST_MAIN(TstDiscPicture)
#include "tst_discpicture.moc"
