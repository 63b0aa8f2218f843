// The fixed texts of the main window, exactly as the user sees them.
#pragma once

#include <QString>

namespace WindowTexts {
inline const QString Caption = QStringLiteral(u"Tremvale");

// Totals captions; the trailing colon is the full-width one.
inline const QString CountCaption = QStringLiteral(u"総曲数：");
inline const QString TimeCaption = QStringLiteral(u"総時間数：");
inline const QString SizeCaption = QStringLiteral(u"総ファイルサイズ：");

// The blank in "作 成" is ASCII; the one in "終　了" is the ideographic space U+3000.
inline const QString Create = QStringLiteral(u"作 成");
inline const QString Quit = QStringLiteral(u"終　了");
inline const QString Delete = QStringLiteral(u"削除");
inline const QString Up = QStringLiteral(u"上へ");
inline const QString Down = QStringLiteral(u"下へ");
inline const QString TitleList = QStringLiteral(u"曲名リストも作成する");

inline const QString DropHint = QStringLiteral(u"フォームの上にWAVファイルをドラッグ＆ドロップしてください");
inline const QString DropFailed = QStringLiteral(u"エラーが発生！やり直してください");
// The table keeps at most TrackTable::MaxRows rows; a drop that reaches the limit stops there.
inline const QString TooManyTracks = QStringLiteral(u"曲数が上限(32767曲)に達しました");

inline const QString ErrorTitle = QStringLiteral(u"エラー");

// What the value-showing controls are, for screen readers (their names are their values).
inline const QString CountDescription = QStringLiteral(u"総曲数");
inline const QString TimeDescription = QStringLiteral(u"総時間数");
inline const QString SizeDescription = QStringLiteral(u"総ファイルサイズ");
inline const QString StatusDescription = QStringLiteral(u"状態");
// The frames have no caption; these name them for screen readers.
inline const QString TableFrameName = QStringLiteral(u"曲の一覧");
inline const QString TotalsFrameName = QStringLiteral(u"合計");
inline const QString CommandsFrameName = QStringLiteral(u"操作");
} // namespace WindowTexts
