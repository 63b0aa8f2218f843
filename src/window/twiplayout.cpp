#include "twiplayout.h"

#include "table/texts.h"
#include "windowcontrols.h"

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

    double scale = 1.0;
    const auto fit = [&scale, pixelsPerTwip](int pixels, int twips) {
        scale = std::max(scale, pixels / (twips * pixelsPerTwip));
    };
    // Every caption, and the widest value of each control that has one, in the width it is given.
    for (const WindowControl& control : windowControls()) {
        switch (control.kind) {
        case WindowControl::Kind::Caption:
            fit(metrics.horizontalAdvance(control.caption) + labelChrome, control.twips.width());
            break;
        case WindowControl::Kind::Button:
            fit(metrics.horizontalAdvance(control.caption) + buttonChrome, control.twips.width());
            break;
        case WindowControl::Kind::Value:
            if (!control.widest.isEmpty())
                fit(metrics.horizontalAdvance(control.widest) + labelChrome, control.twips.width());
            break;
        case WindowControl::Kind::List:
            if (!control.widest.isEmpty())
                fit(metrics.horizontalAdvance(control.widest) + listChrome, control.twips.width());
            break;
        case WindowControl::Kind::Frame:
        case WindowControl::Kind::Check:
            break;
        }
    }
    // The longest status text in the width of the window.
    fit(statusMetrics.horizontalAdvance(TableTexts::NotDvdFormat) + 16, OuterWidth - FrameWidth);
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

QRect TwipLayout::rect(const QRect& twips) const
{
    return {px(twips.left()), px(twips.top()), px(twips.width()), px(twips.height())};
}

QSize TwipLayout::clientSize() const
{
    return {px(OuterWidth - FrameWidth), px(OuterHeight - FrameHeight)};
}

int TwipLayout::statusBarHeight() const
{
    return px(StatusBarHeight);
}
