// Draws the table's advisory marks: a warning sign before a marked cell's text, whose texts stay as they are.
#pragma once

#include <QColor>
#include <QIcon>
#include <QStyledItemDelegate>

// Marked values: dark enough to read on the window's background.
inline const QColor MarkColor(0xC0, 0x00, 0x00);

class MarkDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // textColor, when valid, also colours a marked cell's text.
    MarkDelegate(const QIcon& icon, const QColor& textColor, QObject* parent = nullptr);

    // A marked row is as tall as a plain one, so the marked columns line up with the others.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QIcon m_icon;
    QColor m_textColor;
};
