// Draws the table's advisory marks: a warning sign before a marked cell's text, whose texts stay as they are.
#pragma once

#include <QColor>
#include <QIcon>
#include <QStyledItemDelegate>

class MarkDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // textColor, when valid, also colours a marked cell's text.
    MarkDelegate(const QIcon& icon, const QColor& textColor, QObject* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QIcon m_icon;
    QColor m_textColor;
};
