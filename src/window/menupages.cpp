/*
 * Draws the pages of a disc's song menu and hands them back as PNG bytes, three images for each
 * page. drawDiscMenu runs the whole path: it lays out the pages from the track count, draws the
 * background once, then adds each page's text picture and two button images that differ only in
 * colour. Text picture and button images meet only through the MenuLayout, so both must get the
 * same one for arrow and bar to land on their rows. The text is placed in square pixels, the
 * buttons in the DVD's.
 */
#include "menupages.h"

#include "intake/onelinetext.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QSet>

#include <algorithm>

namespace {

const QString Ellipsis = QStringLiteral(u"…");
// Measured, not drawn: this text and the next fix the widths of the number and duration columns,
// so they line up from row to row.
const QString WidestNumber = QStringLiteral("99");
const QString WidestDuration = QStringLiteral("00:00");
const QString PageNumber = QStringLiteral("%1/%2");
const QString PreviousText = QStringLiteral(u"◀ 前へ");
const QString PlayAllText = QStringLiteral(u"全曲再生");
const QString NextText = QStringLiteral(u"次へ ▶");

// Room at the left of a row for the highlight's arrow.
constexpr int ArrowRoom = 22;
constexpr int ArrowWidth = 10;
constexpr int ArrowHalfHeight = 7;

// The size is set in pixels, not points, so the text keeps its proportion to the layout's pitch
// whatever the resolution.
QFont sized(const QFont& font, int pixelSize, bool bold = false)
{
    QFont made = font;
    made.setPixelSize(pixelSize);
    made.setBold(bold);
    return made;
}

int rowPixels(const MenuLayout& layout)
{
    return layout.geometry.pitch * MenuLook::GlyphPercent / 100;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The title kept to head characters at the front and tail at the back around "…".
QString cut(const QString& title, qsizetype head, qsizetype tail)
{
    // head + tail must stay below the title's length, or characters would appear on both sides of
    // the mark. menuRowTitles starts its search at one less than the length for this reason.
    return title.left(head) + Ellipsis + title.right(tail);
}

QString buttonText(MenuButton::Kind kind)
{
    switch (kind) {
    case MenuButton::Kind::Previous:
        return PreviousText;
    case MenuButton::Kind::PlayAll:
        return PlayAllText;
    case MenuButton::Kind::Next:
        return NextText;
    // Track rows have no fixed caption; menuPageImage draws their columns itself.
    case MenuButton::Kind::Track:
        break;
    }
    return {};
}

} // namespace

QStringList menuRowTitles(const QStringList& titles, const QFontMetrics& metrics, int width)
{
    QStringList shown;
    for (const QString& title : titles)
        shown.append(metrics.elidedText(title, Qt::ElideMiddle, width));
    // Titles of one album often differ only in the middle that was cut. Every title cut alike with another
    // is cut again to keep the first character in which it differs from them ("第1楽章" and "第11楽章" must
    // still read apart), the longest such text that fits and no other title shows.
    QList<qsizetype> differs(shown.size(), -1);
    // All comparisons finish before any text is replaced, because a title cut again would no
    // longer match those it collided with. A title that collides with none keeps -1 and its first
    // cut.
    for (qsizetype k = 0; k < shown.size(); ++k) {
        for (qsizetype j = 0; j < shown.size(); ++j) {
            if (j == k || shown.at(j) != shown.at(k) || titles.at(j) == titles.at(k))
                continue;
            qsizetype same = 0;
            while (same < titles.at(k).size() && same < titles.at(j).size() &&
                   titles.at(k).at(same) == titles.at(j).at(same))
                ++same;
            // The longest shared start counts. If a title parts from one rival at index 2 and from
            // another at index 4, keeping the character at 4 together with what leads up to it
            // tells it from both.
            differs[k] = std::max(differs.at(k), same);
        }
    }
    for (qsizetype k = 0; k < shown.size(); ++k) {
        if (differs.at(k) < 0)
            continue;
        const QString& title = titles.at(k);
        // Compares with the texts as they stand now, so titles already cut again in this loop
        // count with their new text. Rows with the very same title may share one.
        const auto taken = [&](const QString& text) {
            for (qsizetype j = 0; j < shown.size(); ++j) {
                if (j != k && shown.at(j) == text && titles.at(j) != title)
                    return true;
            }
            return false;
        };
        bool found = false;
        // The first cut kept as many characters as fit, give or take one of a different width.
        for (qsizetype kept = std::min(title.size() - 1, shown.at(k).size()); kept >= 0 && !found; --kept) {
            // First a head through the difference, then a tail from just before it, then any cut.
            const qsizetype at = differs.at(k);
            QList<qsizetype> heads;
            // With at 2 and kept 4, "第11楽章" is tried as "第11…章" and then as "第11楽…".
            for (qsizetype head = at + 1; head <= kept; ++head)
                heads.append(head);
            // The tail starts one character before the difference. In a title of 20 characters
            // with at 15 and kept 8, the tail takes the 6 characters from index 14, which leaves a
            // head of 2; smaller heads lengthen the tail. A negative start means such a tail does
            // not fit in kept, and the loop adds nothing.
            for (qsizetype head = kept - (title.size() - std::max<qsizetype>(0, at - 1)); head >= 0; --head)
                heads.append(head);
            for (qsizetype head = std::min(at, kept); head >= 0; --head)
                heads.append(head);
            for (const qsizetype head : std::as_const(heads)) {
                const QString candidate = cut(title, head, kept - head);
                // Characters differ in width, so each candidate is measured. kept only falls, so
                // the first to pass keeps the most characters.
                if (metrics.horizontalAdvance(candidate) <= width && !taken(candidate)) {
                    shown[k] = candidate;
                    found = true;
                    break;
                }
            }
        }
    }
    return shown;
}

QImage menuBackground(const QImage& picture, VideoSystem system)
{
    const VideoFacts video = videoFacts(system);
    QImage image(video.squareWidth, video.height, QImage::Format_RGB32);
    QPainter painter(&image);
    if (picture.isNull()) {
        QLinearGradient gradient(0, 0, 0, video.height);
        gradient.setColorAt(0, QColor(0x18, 0x24, 0x3c));
        gradient.setColorAt(1, QColor(0x06, 0x08, 0x0f));
        painter.fillRect(image.rect(), gradient);
        return image;
    }
    // What the fitted picture leaves uncovered stays black. In an area of 640 by 480, a picture of
    // 1600 by 800 becomes 640 by 320 and starts 80 lines down.
    image.fill(Qt::black);
    const QImage fitted = picture.scaled(image.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((image.width() - fitted.width()) / 2, (image.height() - fitted.height()) / 2, fitted);
    // Dimmed so white text stays readable over any picture.
    painter.fillRect(image.rect(), QColor(0, 0, 0, 255 - MenuLook::BackgroundAlpha));
    return image;
}

QImage menuPageImage(const MenuLayout& layout, int page, const MenuListing& listing, const QFont& font,
                     const QImage& background)
{
    const MenuGeometry& g = layout.geometry;
    const MenuPage& shown = layout.pages.at(page);
    QImage image = background.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QFont rowFont = sized(font, rowPixels(layout));
    // Both sizes round down: a pitch of 28 gives rows of 19 pixels and a header of 24 (19 * 130 /
    // 100).
    const QFont headerFont = sized(font, rowPixels(layout) * MenuLook::HeaderPercent / 100, true);
    const QFontMetrics rowMetrics(rowFont);
    const QString pages = PageNumber.arg(page + 1).arg(layout.pages.size());
    const int pagesWidth = rowMetrics.horizontalAdvance(pages);
    painter.setFont(headerFont);
    painter.setPen(Qt::white);
    // The title gives up the page number's width and ArrowRoom besides, so a long one is elided
    // before it reaches the number.
    const QRect titleBox(g.header.left(), g.header.top(), g.header.width() - pagesWidth - ArrowRoom,
                         g.header.height() - g.pitch / 4);
    painter.drawText(
        titleBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(headerFont).elidedText(oneLineText(listing.discTitle), Qt::ElideMiddle, titleBox.width()));
    painter.setFont(rowFont);
    painter.setPen(Qt::lightGray);
    painter.drawText(QRect(g.header.left(), titleBox.top(), g.header.width(), titleBox.height()),
                     Qt::AlignRight | Qt::AlignVCenter, pages);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawLine(g.safe.left(), g.listTop - g.pitch / 4, g.safe.right(), g.listTop - g.pitch / 4);

    const int numberWidth = rowMetrics.horizontalAdvance(WidestNumber);
    const int durationWidth = rowMetrics.horizontalAdvance(WidestDuration);
    const int gap = rowMetrics.horizontalAdvance(QStringLiteral("  "));
    // The title gets what the other columns leave: a safe width of 600, columns of 24 and 60 and a
    // gap of 10 give 600 - 22 - 24 - 60 - 20 = 474.
    const int titleWidth = g.safe.width() - ArrowRoom - numberWidth - durationWidth - 2 * gap;
    QStringList titles;
    for (const ListedTrack& track : listing.tracks)
        titles.append(track.title);
    // Takes the titles of the whole disc, not just this page's: button.track indexes the full
    // list, and titles on different pages are told apart too.
    const QStringList cutTitles = menuRowTitles(titles, rowMetrics, titleWidth);

    for (const MenuButton& button : shown.buttons) {
        const QRect box = button.square;
        if (button.kind != MenuButton::Kind::Track) {
            painter.setPen(Qt::white);
            painter.drawText(box, Qt::AlignCenter, buttonText(button.kind));
            continue;
        }
        // The space left free here is where menuButtonImage puts the arrow, which is not part of
        // this picture.
        const QRect number(box.left() + ArrowRoom, box.top(), numberWidth, box.height());
        const QRect duration(box.right() - durationWidth, box.top(), durationWidth, box.height());
        const QRect title(number.right() + gap, box.top(), titleWidth, box.height());
        painter.setPen(Qt::lightGray);
        painter.drawText(number, Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(button.track + 1).rightJustified(2, u'0'));
        if (button.track < listing.tracks.size())
            painter.drawText(duration, Qt::AlignRight | Qt::AlignVCenter, listing.tracks.at(button.track).duration);
        painter.setPen(Qt::white);
        if (button.track < cutTitles.size())
            painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, cutTitles.at(button.track));
    }
    painter.end();
    return image;
}

QImage menuButtonImage(const MenuLayout& layout, int page, const QColor& colour)
{
    const int height = videoFacts(layout.system).height;
    QImage image(DvdDisc::PictureWidth, height, QImage::Format_Indexed8);
    // Index 0 is fully transparent and index 1 is the opaque colour; pixels are written as these
    // indexes, not as colours.
    image.setColorTable({qRgba(0, 0, 0, 0), colour.rgb()});
    image.fill(0);
    // An empty shape fills the whole area. Clipping to the image first keeps setPixel within its
    // bounds.
    const auto paint = [&](const QRect& area, const QPolygon& shape) {
        const QRect clipped = area.intersected(image.rect());
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            for (int x = clipped.left(); x <= clipped.right(); ++x) {
                if (shape.isEmpty() || shape.containsPoint(QPoint(x, y), Qt::OddEvenFill))
                    image.setPixel(x, y, 1);
            }
        }
    };
    for (const MenuButton& button : layout.pages.at(page).buttons) {
        const QRect box = dvdRect(button.square, layout.system);
        // The bar under the row, on whole line pairs so both fields of the frame show it.
        const int barTop = (box.bottom() - MenuFacts::BarLines + 1) & ~1;
        // Clearing the lowest bit moves an odd top up by one line, 101 to 100, so the bar starts
        // on an even line.
        paint(QRect(box.left(), barTop, box.width(), MenuFacts::BarLines), {});
        // The arrow before the number (or before the navigation text), pointing right.
        const int middle = (box.top() + barTop) / 2;
        const int left = box.left() + 4;
        const QPolygon arrow({QPoint(left, middle - ArrowHalfHeight), QPoint(left + ArrowWidth, middle),
                              QPoint(left, middle + ArrowHalfHeight)});
        paint(arrow.boundingRect(), arrow);
    }
    return image;
}

DiscMenu drawDiscMenu(const MenuListing& listing, const QFont& font, VideoSystem system, const QImage& picture,
                      MenuStart start)
{
    const MenuLayout layout = menuLayout(int(listing.tracks.size()), system);
    // One background serves every page; menuPageImage draws on its own copy.
    const QImage background = menuBackground(picture, system);
    DiscMenu menu;
    menu.start = start;
    for (int p = 0; p < int(layout.pages.size()); ++p) {
        // The order matters: page picture, highlight image, then select image.
        menu.pages.append({png(menuPageImage(layout, p, listing, font, background)),
                           png(menuButtonImage(layout, p, MenuLook::HighlightColour)),
                           png(menuButtonImage(layout, p, MenuLook::SelectColour))});
    }
    return menu;
}
