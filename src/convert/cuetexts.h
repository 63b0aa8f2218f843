// The fixed texts of cue sheets and their tracks, exactly as the user sees them.
#pragma once

#include <QString>

namespace CueTexts {
// Why a whole sheet is refused.
inline const QString Unreadable = QStringLiteral(u"キューシートを読み込めません。");
inline const QString TooLarge = QStringLiteral(u"キューシートが大きすぎます(1MB以上)。");
inline const QString UnknownEncoding =
    QStringLiteral(u"キューシートの文字コードがUTF-8でもShift_JISでもないため読み込めません。");
inline const QString NoAudioTrack = QStringLiteral(u"キューシートにオーディオトラックがありません。");
// Line number and the line itself (shortened).
inline const QString BadLine = QStringLiteral(u"キューシートの%1行目を読み込めません: %2");
inline const QString NoIndex01 = QStringLiteral(u"キューシートのトラック%1にINDEX 01がありません。");
inline const QString NoFile = QStringLiteral(u"キューシートに音声ファイルを指定するFILE行がありません。");

// Why one track is refused.
inline const QString MissingFile = QStringLiteral(u"ファイル %1 が見つかりません。");
inline const QString UnreadableFile = QStringLiteral(u"ファイル %1 を音声ファイルとして読み込めません。");
inline const QString IndexesBackwards = QStringLiteral(u"INDEXの順序が正しくありません。");
// The index (mm:ss:ff) and the file's length (mm:ss:ff).
inline const QString IndexPastEnd = QStringLiteral(u"INDEXの位置 %1 がファイルの長さ %2 を超えています。");

// Said once for a sheet whose first track starts after the beginning of its file: seconds, two decimals.
inline const QString LeftOut = QStringLiteral(u"トラック1のINDEX 01より前の音声(%1秒)は変換しません。");
// Said once for a sheet with data tracks (an Enhanced CD's last track): their numbers, "13" or "1、13".
inline const QString DataTracksLeftOut = QStringLiteral(u"データトラック(トラック%1)は変換しません。");
} // namespace CueTexts
