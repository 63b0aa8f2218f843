#include "markdelegate.h"

#include "table/tracktable.h"

#include <QApplication>
#include <QStyle>

MarkDelegate::MarkDelegate(const QIcon& icon, const QColor& textColor, QObject* parent)
    : QStyledItemDelegate(parent), m_icon(icon), m_textColor(textColor)
{}

void MarkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(TrackTable::MarkRole).toBool())
        return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->icon = m_icon;
    // No taller than the text: the lists keep one row height (uniform item sizes), so a mark must not
    // make its row grow or the columns would scroll apart.
    const int side = option->fontMetrics.ascent();
    option->decorationSize = QSize(side, side);
    if (m_textColor.isValid())
        option->palette.setColor(QPalette::Text, m_textColor);
}

QSize MarkDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The height is measured as the plain delegate of the unmarked columns measures it, without
    // the mark: every list must have the same row height, or the eight columns drift apart as
    // they scroll together.
    QStyleOptionViewItem plain = option;
    QStyledItemDelegate::initStyleOption(&plain, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(style->sizeFromContents(QStyle::CT_ItemViewItem, &plain, QSize(), widget).height());
    return size;
}
