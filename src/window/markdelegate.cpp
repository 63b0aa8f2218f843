// Draws the table's advisory marks: a warning sign before a marked cell's text, whose texts stay as they are.
#include "markdelegate.h"

#include "table/tracktable.h"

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
