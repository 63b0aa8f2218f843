// The fixed texts of the conversion to a DVD-Video format, exactly as the user sees them.
#pragma once

#include <QString>

namespace ConvertTexts {
// The three targets, as the dialog offers them.
inline const QString Target16_48 = QStringLiteral(u"16Bit/48kHz");
inline const QString Target24_48 = QStringLiteral(u"24Bit/48kHz");
inline const QString Target24_96 = QStringLiteral(u"24Bit/96kHz");

// The format found in a source: "24Bit/44.1kHz 2ch", with the marks below where they apply.
inline const QString FormatFound = QStringLiteral(u"%1Bit/%2kHz %3ch");
inline const QString FloatMark = QStringLiteral(u" 浮動小数点");
inline const QString ExtensibleMark = QStringLiteral(u" 拡張形式");
inline const QString FlacMark = QStringLiteral(u" FLAC");
inline const QString AiffMark = QStringLiteral(u" AIFF");
inline const QString W64Mark = QStringLiteral(u" W64");
inline const QString OtherMark = QStringLiteral(u" その他");

// Why a file is not converted; each stands alone beside the file's name.
inline const QString Unreadable = QStringLiteral(u"音声ファイルとして読み込めません。");
inline const QString ReadFailed = QStringLiteral(u"読み込みの途中でエラーになりました。");
inline const QString TooManyChannels = QStringLiteral(
    u"%1chのため%2に変換できません。DVD-VideoのLPCMは%2では%3chまでです(6,144 kbps以内)。チャンネル数を減らしてから"
    u"変換してください。");
inline const QString TooLarge = QStringLiteral(u"変換後のファイルが2GB以上になるため変換できません。");
inline const QString RateOutOfRange =
    QStringLiteral(u"サンプリング周波数が%1Hzのため変換できません。変換できるのは8,000Hzから768,000Hzまでです。");
inline const QString BrokenChunks =
    QStringLiteral(u"ファイルの構造が壊れているため変換できません(チャンクの大きさがファイルを越えています)。");
inline const QString ShortRead =
    QStringLiteral(u"ファイルが途中で終わっています(%1フレームのうち%2フレームしか読めませんでした)。");
// The part of the file asked for (its first frame and its length in frames) is no span of any file.
inline const QString BadSpan = QStringLiteral(u"変換する範囲が正しくありません(開始%1フレーム、長さ%2フレーム)。");
// The converted file's name would not be a single file in the output folder.
inline const QString BadOutputName = QStringLiteral(u"出力ファイル名「%1」は使えません。");
inline const QString SizeMismatch = QStringLiteral(u"書き込んだファイルの大きさが予定と合いません。");
inline const QString OutOfMemory = QStringLiteral(u"メモリーが足りないため変換できません。");
inline const QString Unexpected = QStringLiteral(u"予期しないエラーのため変換できません。");
inline const QString FolderFailed = QStringLiteral(u"出力先フォルダ %1 を作成できません。");
inline const QString WriteFailed = QStringLiteral(u"出力先フォルダ %1 に書き込めません。");
inline const QString Cancelled = QStringLiteral(u"中止しました。");

// The columns of the list of files to convert.
inline const QString FileColumn = QStringLiteral(u"ファイル");
inline const QString FormatColumn = QStringLiteral(u"見つかった形式");
inline const QString StateColumn = QStringLiteral(u"状態");

// The format column while a file's header is being read, and when reading it did not end in time.
inline const QString FormatReading = QStringLiteral(u"読み込み中");
inline const QString FormatNotAnswering = QStringLiteral(u"応答しません");
// Why a file whose reading did not end in time is not converted.
inline const QString NotAnswering = QStringLiteral(u"ファイルの読み込みが数秒たっても終わらないため変換できません。");

// A file's state in the list of files to convert.
inline const QString StateWaiting = QStringLiteral(u"待機中");
inline const QString StateRunning = QStringLiteral(u"変換中");
inline const QString StateConverted = QStringLiteral(u"変換しました");
inline const QString StateHeaderOnly = QStringLiteral(u"ヘッダーを書き直しました");
inline const QString StateFailed = QStringLiteral(u"変換できません");
inline const QString StateCancelled = QStringLiteral(u"中止");
// The tool tip of rows converted as one stream with their neighbours.
inline const QString JoinedNote = QStringLiteral(u"前後のトラックとつなげて変換します");
// Joins a file's state with the reason it was not converted or did not reach the table.
inline const QString ReasonJoin = QStringLiteral(u"：");
// Added to a converted file's state when samples had to be clipped.
inline const QString ClippedNote = QStringLiteral(u"(%1サンプルがクリップしました)");
} // namespace ConvertTexts
