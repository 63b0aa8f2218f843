// The window's fixed layout: places given in twips, turned into pixels and grown by one factor
// where the fonts at hand need more room than a narrow 9-point Japanese interface font.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

class TwipLayout
{
public:
    // The status text's size at start-up; the layout leaves room for the longest status in it.
    static constexpr int StartStatusPointSize = 10;

    // The narrow Japanese interface fonts the layout fits, before base's own family.
    static QFont interfaceFont(const QFont& base);

    // Measures the window's controls' captions and widest values in window's font and style at its
    // logical resolution.
    explicit TwipLayout(const QWidget& window);

    int px(int twips) const;
    // A place given in twips, in pixels.
    QRect rect(const QRect& twips) const;
    // The window's client area (without frame and caption) and the status bar's height.
    QSize clientSize() const;
    int statusBarHeight() const;

private:
    int m_logicalDpi;
    // The factor by which the whole layout grows (1 when the texts fit, at most 2).
    double m_scale;
};
