#include "twiplayout.h"

#include "table/texts.h"
#include "window/texts.h"

#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// 1440 twips to the logical inch.
constexpr double TwipsPerInch = 1440.0;
// The outer size of the window in twips and what its frame takes of it (4-pixel borders and a
// 22-pixel caption at 96 dots per inch), so the client area keeps the layout's proportions.
constexpr int OuterWidth = 10740;
constexpr int OuterHeight = 4680;
constexpr int FrameWidth = 120;
constexpr int FrameHeight = 450;
constexpr int StatusBarHeight = 375;
// The layout fits a narrow 9-point Japanese interface font. Where the fonts at hand are
// wider, the whole layout grows by one factor (never shrinks) until the widest texts fit, so the
// proportions stay and no value is cut off.
constexpr double InterfacePointSize = 9.0;
constexpr double LargestLayoutScale = 2.0;

double measureScale(const QWidget& window, double pixelsPerTwip)
{
    const QFontMetrics metrics(window.font());
    QFont statusFont = window.font();
    statusFont.setPointSize(TwipLayout::StartStatusPointSize);
    const QFontMetrics statusMetrics(statusFont);
    const QStyle* style = window.style();

    // A list's text shares its box with the frame, the item margins and a vertical scroll bar.
    const int listChrome =
        2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) + style->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    const int buttonChrome = 2 * style->pixelMetric(QStyle::PM_ButtonMargin) + 4;
    const int labelChrome = 2;

    struct Need
    {
        int pixels; // the text and what surrounds it
        int twips;  // the width the layout gives it
    };
    const Need needs[] = {
        // The widest values of each column and of the totals.
        {metrics.horizontalAdvance(QStringLiteral("00:00:00:00")) + listChrome, 1215},
        // Seconds up to a quarter of an hour and start times up to a day; longer ones elide.
        {metrics.horizontalAdvance(QStringLiteral("999.99")) + listChrome, 735},
        {metrics.horizontalAdvance(QStringLiteral("99999.99")) + listChrome, 975},
        {metrics.horizontalAdvance(QStringLiteral("2147483647")) + listChrome, 1455},
        {metrics.horizontalAdvance(QStringLiteral("192000")) + listChrome, 975},
        {metrics.horizontalAdvance(QStringLiteral("00:00:00:00")) + labelChrome, 1095},
        {metrics.horizontalAdvance(QStringLiteral("99,999,999,999")) + labelChrome, 1095},
        // Captions in their own boxes.
        {metrics.horizontalAdvance(WindowTexts::CountCaption) + labelChrome, 735},
        {metrics.horizontalAdvance(WindowTexts::TimeCaption) + labelChrome, 855},
        {metrics.horizontalAdvance(WindowTexts::SizeCaption) + labelChrome, 1575},
        {metrics.horizontalAdvance(WindowTexts::TitleList) + labelChrome, 1695},
        {metrics.horizontalAdvance(TableTexts::HeaderName) + labelChrome, 1215},
        {metrics.horizontalAdvance(TableTexts::HeaderSize) + labelChrome, 1215},
        {metrics.horizontalAdvance(TableTexts::HeaderElapsed) + labelChrome, 975},
        {metrics.horizontalAdvance(TableTexts::HeaderRate) + labelChrome, 855},
        {metrics.horizontalAdvance(WindowTexts::Delete) + buttonChrome, 735},
        {metrics.horizontalAdvance(WindowTexts::Up) + buttonChrome, 735},
        // The longest status text in the width of the window.
        {statusMetrics.horizontalAdvance(TableTexts::NotDvdFormat) + 16, OuterWidth - FrameWidth},
    };

    double scale = 1.0;
    for (const Need& need : needs)
        scale = std::max(scale, need.pixels / (need.twips * pixelsPerTwip));
    return std::min(scale, LargestLayoutScale);
}

} // namespace

QFont TwipLayout::interfaceFont(const QFont& base)
{
    QFont interface = base;
    interface.setFamilies({QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"), QStringLiteral("MS UI Gothic"),
                           QStringLiteral("Noto Sans CJK JP"), interface.family()});
    interface.setPointSizeF(InterfacePointSize);
    return interface;
}

TwipLayout::TwipLayout(const QWidget& window)
    : m_logicalDpi(window.logicalDpiY()), m_scale(measureScale(window, m_logicalDpi / TwipsPerInch))
{}

int TwipLayout::px(int twips) const
{
    return qRound(twips * m_scale * m_logicalDpi / TwipsPerInch);
}

QRect TwipLayout::rect(int left, int top, int width, int height) const
{
    return {px(left), px(top), px(width), px(height)};
}

QSize TwipLayout::clientSize() const
{
    return {px(OuterWidth - FrameWidth), px(OuterHeight - FrameHeight)};
}

int TwipLayout::statusBarHeight() const
{
    return px(StatusBarHeight);
}
