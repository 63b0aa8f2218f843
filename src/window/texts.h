// The fixed texts of the main window, exactly as the user sees them.
#pragma once

#include <QString>

namespace WindowTexts {
inline const QString Caption = QStringLiteral(u"Tremvale");
} // namespace WindowTexts
