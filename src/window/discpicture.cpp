#include "discpicture.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

QByteArray trackListPicture(const QStringList& titles, const QFont& font, VideoSystem system)
{
    const VideoFacts video = videoFacts(system);
    QImage image(video.squareWidth, video.height, QImage::Format_RGB32);
    image.fill(Qt::black);
    const int count = int(titles.size());
    // A TV hides the picture's edges: the text keeps a tenth of each side free.
    const QRect area =
        image.rect().adjusted(video.squareWidth / 10, video.height / 10, -video.squareWidth / 10, -video.height / 10);
    const int rowsPerColumn = std::max(1, std::min(count, 17));
    const int columns = std::max(1, (count + rowsPerColumn - 1) / rowsPerColumn);
    const int rowHeight = area.height() / rowsPerColumn;
    const int columnWidth = area.width() / columns;

    QFont text = font;
    text.setPixelSize(std::clamp(rowHeight * 7 / 10, 8, 40));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(text);
    painter.setPen(Qt::white);
    const QFontMetrics metrics(text);
    for (int k = 0; k < count; ++k) {
        const QRect cell(area.left() + (k / rowsPerColumn) * columnWidth, area.top() + (k % rowsPerColumn) * rowHeight,
                         columnWidth, rowHeight);
        const QString line = QStringLiteral("%1  %2").arg(k + 1, 2, 10, QLatin1Char('0')).arg(titles.at(k));
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(line, Qt::ElideRight, cell.width()));
    }
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
