/*
 * Blanks out characters one for one in a copy, keeping the text's length.
 */
#include "onelinetext.h"

QString oneLineText(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        const QChar::Category category = c.category();
        // Tabs count as controls; CR LF gives two blanks.
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = u' ';
    }
    return line;
}
