// The fixed texts of the track intake, exactly as the user sees them.
#pragma once

#include <QString>

namespace IntakeTexts {
// Each report follows the file's GetFilename text; U+3000 (ideographic space) opens most of them.
inline const QString NotWave = QStringLiteral(u"　は、Wavデータではありません！");
inline const QString NotPcm = QStringLiteral(u"はPCMのWavデータではありません");
inline const QString Unreadable = QStringLiteral(u"　は、読み込めません！");
inline const QString Corrupt = QStringLiteral(u"　は、Wavデータとして壊れています！");
inline const QString NoDuration = QStringLiteral(u"　は、再生時間を計算できません！");
inline const QString TooLarge = QStringLiteral(u"　は、2GB以上のため扱えません！");
inline const QString BadPathCharacters = QStringLiteral(u"　は、ファイル名に使えない文字を含んでいます！");
} // namespace IntakeTexts
