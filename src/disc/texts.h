// The fixed texts of making the disc, exactly as the user reads them in the dialog's result line.
#pragma once

#include "intake/texts.h"

#include <QString>

namespace DiscTexts {
// The folder a disc is made in, beside the first track unless another is chosen.
inline const QString DefaultFolder = QStringLiteral(u"DVD-Video");
// Refusals before anything is written.
inline const QString EmptyTable = QStringLiteral(u"トラックがありません。WAVファイルを加えてから作成してください。");
inline const QString NotOneFormat =
    QStringLiteral(u"DVD-Videoの形式(24Bit/96kHz,24Bit/48kHz,16Bit/48kHz)で揃っていないトラックがあります。「%1」"
                   u"で揃えてから作成してください。")
        .arg(IntakeTexts::ConvertCommand);
inline const QString TooManyTracks =
    QStringLiteral(u"トラックが%1曲あります。DVD-Videoの1タイトルに入るチャプターは%2までです。");
inline const QString TrackChanged =
    QStringLiteral(u"%1 は一覧に加えた後に変更されたか、見つかりません。一覧から削除して、加え直してください。");
inline const QString TrackTooShort =
    QStringLiteral(u"%1 は短すぎて、次のトラックと同じ映像フレーム(1フレームは%2秒)にチャプターが重なります。");
inline const QString PictureUnreadable = QStringLiteral(u"静止画 %1 を読み込めません。");
inline const QString NoFolder = QStringLiteral(u"出力先フォルダをフルパスで指定してください。");
inline const QString FolderFailed = QStringLiteral(u"出力先フォルダ %1 を作成できません。");
// The discs a disc is made for, as the dialog names them.
inline const QString SingleLayerName = QStringLiteral(u"4.7GB");
inline const QString DualLayerName = QStringLiteral(u"8.5GB");
inline const QString DiscTooLarge =
    QStringLiteral(u"作成するディスクは%1バイトになり、%2のディスク(%3バイト)に入りません。");
inline const QString NoSpace = QStringLiteral(u"%1 の空き容量が足りません。作成には約%2MB必要ですが、空きは%3MBです。");
inline const QString PathTooLong =
    QStringLiteral(u"出力先のパスが長すぎます。作成する %1 のパスが%2バイトになり、上限の%3バイトを超えます。");
inline const QString NameTooLong =
    QStringLiteral(u"出力先の名前が長すぎます。作成する %1 の名前が%2バイトになり、上限の%3バイトを超えます。");
inline const QString ProgramMissing =
    QStringLiteral(u"%1 が見つかりません。Debianのパッケージ「%2」をインストールしてください。");
// The step a run is at, shown with its progress.
inline const QString StepAudio = QStringLiteral(u"音声を書き込んでいます");
inline const QString StepVideo = QStringLiteral(u"映像を作っています");
inline const QString StepAuthor = QStringLiteral(u"DVDを構成しています");
inline const QString StepVerify = QStringLiteral(u"検証しています");
inline const QString StepImage = QStringLiteral(u"ISOイメージを作っています");
// Failures during the run.
inline const QString ToolFailed = QStringLiteral(u"%1 がエラーを報告しました: %2");
inline const QString ToolCrashed = QStringLiteral(u"%1 が異常終了しました。");
inline const QString ToolExitCode = QStringLiteral(u"%1 が終了コード %2 で終了しました。");
// The authoring program ended well without reading the whole title that was being written for it.
inline const QString ToolStoppedReading = QStringLiteral(u"%1 がタイトルの映像と音声を最後まで読まずに終了しました。");
inline const QString WriteFailed = QStringLiteral(u"%1 に書き込めません。");
inline const QString VerifyFailed = QStringLiteral(u"作成したディスクの検証で不一致が見つかりました: %1");
inline const QString StillTooLarge = QStringLiteral(
    u"静止画の最初のフレーム(%1バイト)が大きすぎて、チャプターの前の音声と一緒にプレーヤーのバッファーに入りません。");
inline const QString IsoVerifyFailed = QStringLiteral(u"作成したISOイメージの検証で不一致が見つかりました: %1");
// The song menu.
inline const QString MenuPagesMissing = QStringLiteral(u"メニューの画面が描かれていません。");
inline const QString MenuPageFailed = QStringLiteral(u"メニューの%1ページ目を作れませんでした。");
inline const QString MenuMismatch = QStringLiteral(u"メニューの%1が計画と違います。");
inline const QString MenuFirstPlay = QStringLiteral(u"ディスクを入れたときの動作");
inline const QString MenuTitleKey = QStringLiteral(u"タイトルボタンの行き先");
inline const QString MenuPageCount = QStringLiteral(u"ページ数");
inline const QString MenuButtons = QStringLiteral(u"%1ページ目のボタン数");
inline const QString MenuButton = QStringLiteral(u"%1ページ目の%2番目のボタンの行き先");
inline const QString Cancelled = QStringLiteral(u"中止しました。何も作成していません。");
// The one line after a disc was made and read back.
inline const QString Made = QStringLiteral(
    u"%1チャプター、合計 %2 のDVD-Videoを %3 に作成しました。音声は元のトラックとバイト単位で一致しています。");
inline const QString MadeWithIso = QStringLiteral(u"%1 ISOイメージ: %2");
// Added when the still picture had to be made smaller so that the audio before each chapter fits in the
// player's buffer, one for each rung of the ladder after the first; %2 is the picture's size.
inline const QString StillCoarser = QStringLiteral(
    u"%1 静止画は、各チャプターの前の音声がプレーヤーのバッファーに入るよう、画質を下げて作成しました。");
inline const QString StillHalfWidth = QStringLiteral(
    u"%1 静止画は、各チャプターの前の音声がプレーヤーのバッファーに入るよう、横半分の解像度(%2)で作成しました。");
inline const QString StillSoftened = QStringLiteral(u"%1 静止画は、各チャプターの前の音声がプレーヤーのバッファーに"
                                                    u"入るよう、横半分の解像度(%2)でぼかして作成しました。");
inline const QString StillPlain = QStringLiteral(u"%1 静止画は、各チャプターの前の音声がプレーヤーのバッファーに入る"
                                                 u"よう、横半分の解像度(%2)で細部を省いて作成しました。");
inline const QString StillBlack = QStringLiteral(
    u"%1 静止画は、各チャプターの前の音声と一緒にプレーヤーのバッファーに入らないため、黒い画面にしました。");

// What the self-check found wrong, after VerifyFailed.
inline const QString IfoUnreadable = QStringLiteral(u"VTS_01_0.IFO を読めません(%1)。");
inline const QString IfoMismatch = QStringLiteral(u"VTS_01_0.IFO の%1が計画と違います。");
// A file of the disc by its name, and why it cannot be read.
inline const QString FileUnreadable = QStringLiteral(u"%1 を読めません(%2)。");
inline const QString AudioMismatch = QStringLiteral(u"音声データが%1バイト目で元のトラックと違います。");
inline const QString ClockMismatch =
    QStringLiteral(u"音声データの%1バイト目からのパケットの再生時刻が、データの位置と合いません。");
inline const QString AudioShort = QStringLiteral(u"音声データが%1バイトしかありません(計画は%2バイト)。");
inline const QString TrackChangedDuringCheck = QStringLiteral(u"検証中に %1 を読めなくなりました。");
inline const QString AudioLong = QStringLiteral(u"音声データが計画の%1バイトより長くなっています。");
// What the read-back of the program stream found wrong, after VerifyFailed.
inline const QString StreamPack = QStringLiteral(u"タイトルの%1番目のパックを読めません(%2)。");
inline const QString StreamClock =
    QStringLiteral(u"タイトルの%1番目のパックの時刻が前のパックより早いか、転送レートを超えています。");
inline const QString StreamCellStart = QStringLiteral(
    u"チャプター%1のセルがナビゲーションパックで始まっていないか、映像が計画のフレーム%2から始まっていません。");
inline const QString StreamCellAudio = QStringLiteral(
    u"チャプター%1の前に音声が%2バイトあります(計画は%3バイト)。チャプターがトラックの先頭から始まりません。");
inline const QString StreamLate = QStringLiteral(u"タイトルの%1番目のパックが再生時刻に間に合いません。");
inline const QString StreamOverflow =
    QStringLiteral(u"タイトルの%1番目のパックでプレーヤーの%2バッファーがあふれます。");
inline const QString StreamTiming =
    QStringLiteral(u"タイトルの%1番目のパックの再生時刻が映像と音声の並びと合いません。");
inline const QString StreamUnstamped = QStringLiteral(u"タイトルの%1番目のパックの音声に再生時刻がありません。");
inline const QString StreamLength = QStringLiteral(
    u"タイトルの映像が%1フレーム(計画は%2)、音声が%3バイト(計画は%4)、見つかったセルが%5(計画は%6)です。");
inline const QString VideoBufferName = QStringLiteral(u"映像");
inline const QString AudioBufferName = QStringLiteral(u"音声");

// What the read-back of the ISO image found wrong, after IsoVerifyFailed.
inline const QString IsoUnreadable = QStringLiteral(u"ISOイメージを読めません(%1)。");
inline const QString IsoMissing = QStringLiteral(u"ISOイメージに %1 がありません。");
inline const QString IsoExtra = QStringLiteral(u"ISOイメージにフォルダにない %1 があります。");
inline const QString IsoFileDiffers = QStringLiteral(u"ISOイメージの %1 がフォルダのファイルと違います。");

// Burning the image to a disc.
inline const QString StepBurn = QStringLiteral(u"ディスクに書き込んでいます");
inline const QString BurnNoWriter = QStringLiteral(
    u"DVDに書き込めるドライブが見つかりません。ISOイメージ %1 は、ほかの書き込みプログラムで「イメージとして」書き込"
    u"んでください。");
inline const QString BurnNoMedium =
    QStringLiteral(u"%1 にディスクが入っていません。空のDVD-RかDVD+Rを入れてください。");
inline const QString BurnNotBlank =
    QStringLiteral(u"%1 のディスクは空ではありません。空のDVD-RかDVD+Rを入れてください。");
inline const QString BurnUnknownMedium = QStringLiteral(u"%1 のディスクの状態を読めません: %2");
inline const QString BurnTooSmall =
    QStringLiteral(u"%1 のディスクの空き(約%2MB)が、ISOイメージ(約%3MB)より小さいです。");
inline const QString BurnWriteFailed = QStringLiteral(u"書き込みに失敗しました: %1");
inline const QString BurnVerifyFailed =
    QStringLiteral(u"書き込んだディスクを読み返した内容がISOイメージと違います(%1バイト目)。");
inline const QString BurnUnreadable = QStringLiteral(u"%1 を読めません。");
inline const QString BurnDone =
    QStringLiteral(u"%1 に書き込み、読み返した内容がISOイメージと一致することを確かめました(SHA-256: %2)。");
inline const QString BurnCancelled = QStringLiteral(u"書き込みを中止しました。");
} // namespace DiscTexts
