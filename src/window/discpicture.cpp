/*
 * Lays out a track list and paints it as still pages, with the album and artist above and the
 * tracks in one or two columns. trackListLayout chooses size, columns and page count,
 * trackListPages paints by that choice, and trackListPicture turns the pages into PNG data with
 * the index of each page's first track. Each works out the layout again from the same listing,
 * font and system, so they agree only as long as the layout depends on nothing else.
 */
#include "discpicture.h"

#include "intake/onelinetext.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Line pitch over glyph size: enough air between lines of kanji and their descenders.
constexpr int LinePitchPercent = 130;
// The album's line is this much larger than the tracks'.
constexpr int AlbumPercent = 120;
// Samples to measure rather than text to show: number and duration columns get one width for all
// rows, so the titles line up.
const QString WidestNumber = QStringLiteral("99");
const QString WidestDuration = QStringLiteral("00:00");
const QString PageText = QStringLiteral("%1/%2");

// Sizes are given for a picture 480 lines high. At 576 lines, 20 becomes 24; fractions are
// dropped.
int scaled(int pixels480, const VideoFacts& video)
{
    return pixels480 * video.height / 480;
}

int linePitch(int pixelSize)
{
    // Rounded up, so lines never come closer than the percentage asks: a size of 21 gives 27.3 and
    // so 28.
    return (pixelSize * LinePitchPercent + 99) / 100;
}

QFont sized(const QFont& font, int pixelSize, bool bold = false)
{
    QFont sizedFont = font;
    sizedFont.setPixelSize(pixelSize);
    sizedFont.setBold(bold);
    return sizedFont;
}

// A TV hides the picture's edges: the text keeps a tenth of each side free.
QRect safeArea(const VideoFacts& video)
{
    // A page of 640 x 480 leaves 512 x 384 for the text.
    return QRect(0, 0, video.squareWidth, video.height)
        .adjusted(video.squareWidth / 10, video.height / 10, -video.squareWidth / 10, -video.height / 10);
}

// Counts just the lines that have text, as the painting loop skips empty ones; the two must stay
// alike.
int headerLines(const TrackListing& listing)
{
    return (listing.album.isEmpty() ? 0 : 1) + (listing.artist.isEmpty() ? 0 : 1);
}

// The header's height at a line size: its lines and a gap of half a line under them.
int headerHeight(const TrackListing& listing, int pixelSize)
{
    const int lines = headerLines(listing);
    if (lines == 0)
        return 0;
    // Both lines are counted at the album's larger pitch, so the painted header is never higher
    // than this. At size 20 with both lines: 2 * 32 + 13 = 77, while painting takes 32 + 26 + 13 =
    // 71.
    return lines * linePitch(pixelSize * AlbumPercent / 100) + linePitch(pixelSize) / 2;
}

int rowsAt(const TrackListing& listing, int pixelSize, const QRect& area)
{
    // Only whole rows count: 384 high less a header of 77 leaves 307, and at a pitch of 26 that is
    // 11 rows. At least one is returned, so that the page count never divides by zero.
    return std::max(1, (area.height() - headerHeight(listing, pixelSize)) / linePitch(pixelSize));
}

struct Cells
{
    int numberWidth;
    int durationWidth;
    int gap;
};

Cells cellsAt(const QFont& font, int pixelSize)
{
    const QFontMetrics metrics(sized(font, pixelSize));
    return {metrics.horizontalAdvance(WidestNumber), metrics.horizontalAdvance(WidestDuration),
            metrics.horizontalAdvance(QStringLiteral("  "))};
}

int titleWidth(const QFont& font, int pixelSize, int columnWidth)
{
    const Cells cells = cellsAt(font, pixelSize);
    // A second column keeps a gap from the first.
    return columnWidth - cells.numberWidth - cells.durationWidth - 3 * cells.gap;
}

} // namespace

int trackListFloorPixelSize(VideoSystem system)
{
    return scaled(TrackListFacts::FloorPixelSize480, videoFacts(system));
}

// Tries one column from the largest size down to the floor, then two columns the same way. Only
// when both fail does the list spread over several pages, at the floor size in two columns.
TrackListLayout trackListLayout(const TrackListing& listing, const QFont& font, VideoSystem system)
{
    const VideoFacts video = videoFacts(system);
    const QRect area = safeArea(video);
    const int count = int(listing.tracks.size());
    const int largest = scaled(TrackListFacts::LargestPixelSize480, video);
    const int floor = trackListFloorPixelSize(system);

    TrackListLayout layout;
    layout.pixelSize = floor;
    layout.columns = 2;
    bool fits = false;
    // One column while any readable size holds every line: titles keep the whole width.
    for (int size = largest; size >= floor && !fits; --size) {
        if (rowsAt(listing, size, area) >= count) {
            layout = {size, 1, count, 1, {}};
            fits = true;
        }
    }
    for (int size = largest; size >= floor && !fits; --size) {
        const int rows = rowsAt(listing, size, area);
        if (2 * rows >= count) {
            // The rows are shared out evenly rather than filling the first column: 13 tracks give
            // 7 and 6.
            layout = {size, 2, (count + 1) / 2, 1, {}};
            fits = true;
        }
    }
    if (!fits) {
        layout.rowsPerColumn = rowsAt(listing, floor, area);
        const int perPage = 2 * layout.rowsPerColumn;
        // Rounded up, so that a remainder gets its own page: 50 tracks at 22 a page give 71 / 22 =
        // 3.
        layout.pages = (count + perPage - 1) / perPage;
    }
    // An empty listing fits at once with no rows; one is kept because the painting divides by this
    // number.
    layout.rowsPerColumn = std::max(1, layout.rowsPerColumn);

    // Cut in the middle: the titles of one album often differ only at their ends ("... 第1楽章").
    const QFontMetrics metrics(sized(font, layout.pixelSize));
    const int width = titleWidth(font, layout.pixelSize, area.width() / layout.columns);
    for (const ListedTrack& track : listing.tracks)
        layout.shownTitles.append(metrics.elidedText(track.title, Qt::ElideMiddle, width));
    return layout;
}

QList<QImage> trackListPages(const TrackListing& listing, const QFont& font, VideoSystem system)
{
    const VideoFacts video = videoFacts(system);
    const QRect area = safeArea(video);
    const TrackListLayout layout = trackListLayout(listing, font, system);
    const QFont lineFont = sized(font, layout.pixelSize);
    const QFont albumFont = sized(font, layout.pixelSize * AlbumPercent / 100, true);
    const Cells cells = cellsAt(font, layout.pixelSize);
    const int pitch = linePitch(layout.pixelSize);
    const int columnWidth = area.width() / layout.columns;
    const int perPage = layout.rowsPerColumn * layout.columns;

    QList<QImage> pages;
    for (int page = 0; page < layout.pages; ++page) {
        QImage image(video.squareWidth, video.height, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        int top = area.top();
        // The header is painted anew on each page. The pairs hold references, and the colour below
        // is chosen by the address of the text, so an artist named like the album still gets the
        // artist's colour.
        const std::pair<const QString&, const QFont&> header[] = {{listing.album, albumFont},
                                                                  {listing.artist, lineFont}};
        for (const auto& [text, headerFont] : header) {
            if (text.isEmpty())
                continue;
            painter.setFont(headerFont);
            painter.setPen(&text == &listing.album ? Qt::white : Qt::lightGray);
            const int height = linePitch(headerFont.pixelSize());
            painter.drawText(QRect(area.left(), top, area.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(headerFont).elidedText(oneLineText(text), Qt::ElideMiddle, area.width()));
            top += height;
        }
        if (headerLines(listing) > 0) {
            // Half a line of gap, with the rule drawn in its middle: at a pitch of 26 the rows
            // start 13 lower and the rule lies 6 above them.
            top += pitch / 2;
            painter.setPen(Qt::darkGray);
            painter.drawLine(area.left(), top - pitch / 4, area.right(), top - pitch / 4);
        }

        painter.setFont(lineFont);
        const int first = page * perPage;
        // The last page may be short: with 50 tracks at 22 a page, the third runs from 44 up to
        // 50.
        const int last = std::min<int>(int(listing.tracks.size()), first + perPage);
        for (int k = first; k < last; ++k) {
            const int place = k - first;
            // Places run down the first column and then the second: with 11 rows, place 13 is
            // column 1, row 2, both counted from 0.
            const QRect cell(area.left() + (place / layout.rowsPerColumn) * columnWidth,
                             top + (place % layout.rowsPerColumn) * pitch, columnWidth - cells.gap, pitch);
            const QRect number(cell.left(), cell.top(), cells.numberWidth, pitch);
            const QRect duration(cell.right() - cells.durationWidth, cell.top(), cells.durationWidth, pitch);
            const QRect title(number.right() + cells.gap, cell.top(),
                              duration.left() - cells.gap - number.right() - cells.gap, pitch);
            painter.setPen(Qt::lightGray);
            // Numbers go on across the pages and are padded to two digits, the third track showing
            // as 03.
            painter.drawText(number, Qt::AlignRight | Qt::AlignVCenter, QString::number(k + 1).rightJustified(2, u'0'));
            painter.drawText(duration, Qt::AlignRight | Qt::AlignVCenter, listing.tracks.at(k).duration);
            painter.setPen(Qt::white);
            painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, layout.shownTitles.at(k));
        }
        if (layout.pages > 1) {
            painter.setPen(Qt::lightGray);
            // Under the lines, in the margin a TV may crop: the lines themselves are never covered.
            painter.drawText(QRect(area.left(), area.bottom() + 1, area.width(), pitch), Qt::AlignRight | Qt::AlignTop,
                             PageText.arg(page + 1).arg(layout.pages));
        }
        // The painter has to let go of the image before the list takes its copy.
        painter.end();
        pages.append(image);
    }
    return pages;
}

QList<PicturePage> trackListPicture(const TrackListing& listing, const QFont& font, VideoSystem system)
{
    const TrackListLayout layout = trackListLayout(listing, font, system);
    const QList<QImage> drawn = trackListPages(listing, font, system);
    QList<PicturePage> pages;
    for (qsizetype page = 0; page < drawn.size(); ++page) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        drawn.at(page).save(&buffer, "PNG");
        // The index counts from 0: with 11 rows in two columns, the pages begin at tracks 0, 22
        // and 44.
        pages.append({png, page * layout.rowsPerColumn * layout.columns});
    }
    return pages;
}
