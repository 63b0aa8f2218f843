// The fixed texts of the track intake, exactly as the user sees them.
#pragma once

#include <QString>

namespace IntakeTexts {
// The command that converts files to a DVD-Video format, as the window's menu names it: the refusals of
// a set in other formats point to it.
inline const QString ConvertCommand = QStringLiteral(u"DVD形式に変換...");
// Each report follows the file's GetFilename text; U+3000 (ideographic space) opens most of them.
inline const QString NotWave = QStringLiteral(u"　は、Wavデータではありません！");
inline const QString NotPcm = QStringLiteral(u"はPCMのWavデータではありません");
inline const QString Unreadable = QStringLiteral(u"　は、読み込めません！");
inline const QString Corrupt = QStringLiteral(u"　は、Wavデータとして壊れています！");
inline const QString NoDuration = QStringLiteral(u"　は、再生時間を計算できません！");
inline const QString TooLarge = QStringLiteral(u"　は、2GB以上のため扱えません！");
inline const QString BadPathCharacters = QStringLiteral(u"　は、ファイル名に使えない文字を含んでいます！");

// Advisory texts on an accepted track's header: they explain, they never reject. %-arguments are
// numbers written by the advisory checks.
inline const QString ChannelSummary = QStringLiteral(u"%1ch / %2 kbps");
inline const QString AverageBytesNote =
    QStringLiteral(u"平均データ速度(%1バイト/秒)が、サンプリング周波数×ブロック長(%2×%3=%4バイト/"
                   u"秒)と一致しません。表示の時間はこの平均データ速度から計算されています。");
inline const QString ZeroBlockAlignNote = QStringLiteral(u"ブロック長が0です。");
inline const QString PartialFrameNote =
    QStringLiteral(u"dataのサイズ(%1バイト)がブロック長(%2バイト)の整数倍ではありません。");
inline const QString DataPastEndNote = QStringLiteral(u"dataのサイズ(%1バイト)がファイルの終わりを%"
                                                      u"2バイト越えています。途中で切れたファイルか、書き出し途中の仮の"
                                                      u"サイズです。表示の時間は実際に再生される時間と異なります。");
inline const QString EmptyDataNote = QStringLiteral(u"dataのサイズが0ですが、その後に%"
                                                    u"1バイト続いています。書き出し途中の仮のサイズのままかもしれません"
                                                    u"。表示の時間は実際に再生される時間と異なります。");
inline const QString ZeroChannelsNote = QStringLiteral(u"チャンネル数が0です。");
inline const QString DvdChannelsNote =
    QStringLiteral(u"DVD-VideoのLPCMは%1Bit/%2Hzでは%3chまでです(このファイルは%4ch)。");
inline const QString DvdBitRateNote =
    QStringLiteral(u"ビットレート%1 kbpsが、DVD-VideoのLPCMの上限6,144 kbpsを超えています。");

// The status text that ends a drop cut short by a refused file, and by a full table (32767 rows).
inline const QString DropFailed = QStringLiteral(u"エラーが発生！やり直してください");
inline const QString TooManyTracks = QStringLiteral(u"曲数が上限(32767曲)に達しました");

// Advisory texts on the totals: they explain, they change nothing.
inline const QString DiscShare = QStringLiteral(u"1層ディスク(4,700,372,992バイト)の%1%、2層ディスク(8,543,666,"
                                                u"176バイト)の%2%です。映像とディスクの管理情報は含みません。");
inline const QString OverSingleLayer = QStringLiteral(u"1層ディスクの容量を超えています。");
inline const QString OverDualLayer = QStringLiteral(u"2層ディスクの容量も超えています。");
inline const QString ManyChapters =
    QStringLiteral(u"99曲を超えています。多くのオーサリングツールやプレーヤーが扱えるチャプターは99までです。プロジェク"
                   u"トにはすべての曲が書き出されます。");
} // namespace IntakeTexts
