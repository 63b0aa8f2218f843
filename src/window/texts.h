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

// Advisory texts: tool tips and what screen readers read besides a control's name. They explain and
// never change what the window shows or writes.
// Joins what a control is with its advisory text in an accessible description.
inline const QString DescriptionJoin = QStringLiteral(u"。");

// What each control does, for screen readers and as tool tips; the captions stay as they are.
inline const QString CheckDescription =
    QStringLiteral(u"チェックすると、作成のときに曲名リスト(WavList.txt)も書き出します");
inline const QString CreateDescription = QStringLiteral(u"一覧の曲からプロジェクトファイル(MyProject.qvp)を作成します");
inline const QString QuitDescription = QStringLiteral(u"プログラムを終了します");
inline const QString DeleteDescription = QStringLiteral(u"ファイル名の一覧で選んだ曲を削除します(Deleteキー)");
inline const QString UpDescription = QStringLiteral(u"ファイル名の一覧で選んだ曲を1つ上へ移動します(Alt+↑キー)");
inline const QString DownDescription = QStringLiteral(u"ファイル名の一覧で選んだ曲を1つ下へ移動します(Alt+↓キー)");
inline const QString NameListDescription = QStringLiteral(
    u"曲のファイル名。ここで選んだ曲が削除と移動の対象になります。ファイルをドロップすると曲が加わります");
inline const QString TimeListDescription = QStringLiteral(u"各曲の再生時間(時:分:秒:1/100秒)");
inline const QString SecondsListDescription = QStringLiteral(u"各曲の秒数");
inline const QString ElapsedListDescription = QStringLiteral(u"各曲がディスク上で始まる秒");
inline const QString SizeListDescription = QStringLiteral(u"各曲のファイルサイズ(バイト)");
inline const QString BitsListDescription = QStringLiteral(u"各曲の量子化ビット数");
inline const QString RateListDescription = QStringLiteral(u"各曲のサンプリング周波数(Hz)");
} // namespace WindowTexts
