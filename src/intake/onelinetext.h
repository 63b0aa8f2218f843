// Texts that are drawn or named on one line: what would break the line or draw nothing readable becomes a blank.
#pragma once

#include <QString>

// The text with every control character and every line and paragraph separator (U+2028, U+2029) made a
// blank: a title with them in it would otherwise be drawn on two lines and spill out of its row.
QString oneLineText(const QString& text);
