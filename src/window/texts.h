// The fixed texts of the main window, exactly as the user sees them.
#pragma once

#include "intake/texts.h"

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

// The conversion to a DVD-Video format: the action that opens it, and the dialog's captions.
inline const QString ConvertAction = IntakeTexts::ConvertCommand;
inline const QString ConvertTitle = QStringLiteral(u"DVD形式に変換");
inline const QString ConvertFiles = QStringLiteral(u"変換するファイル");
inline const QString ConvertAdd = QStringLiteral(u"追加...");
inline const QString ConvertTarget = QStringLiteral(u"変換先の形式");
inline const QString ConvertFolder = QStringLiteral(u"出力先フォルダ");
inline const QString ConvertJoin = QStringLiteral(u"前後のトラックとつなげて変換する");
inline const QString ConvertBrowse = QStringLiteral(u"参照...");
inline const QString ConvertProgress = QStringLiteral(u"全体の進行");
inline const QString ConvertStart = QStringLiteral(u"変換");
inline const QString ConvertStop = QStringLiteral(u"中止");
inline const QString ConvertClose = QStringLiteral(u"閉じる");
inline const QString ConvertAddTitle = QStringLiteral(u"変換するファイルを追加");
inline const QString ConvertAddFilter =
    QStringLiteral(u"音声ファイル・キューシート (*.wav *.wave *.flac *.aif *.aiff *.w64 *.cue);;すべてのファイル (*)");
inline const QString ConvertFolderTitle = QStringLiteral(u"出力先フォルダを選択");

// What the conversion's controls do, for screen readers and as tool tips.
inline const QString ConvertActionDescription =
    QStringLiteral(u"DVD-Videoの形式でない曲を、16Bit/48kHz・24Bit/48kHz・24Bit/"
                   u"96kHzのいずれかのコピーに変換して、一覧の曲と置き換えます"
                   u"。元のファイルは変更しません");
inline const QString ConvertJoinDescription =
    QStringLiteral(u"CDイメージのトラックやアルバムの続いたファイルを、曲間が途切れないようひと続きに変換します");
inline const QString ConvertFilesDescription =
    QStringLiteral(u"変換するファイルと、その形式・状態。ファイルをここへドロップすると加わります");
inline const QString ConvertAddDescription = QStringLiteral(u"変換するファイルを選んで加えます");
inline const QString ConvertFolderDescription = QStringLiteral(u"変換したファイルを書き出すフォルダ");
inline const QString ConvertBrowseDescription = QStringLiteral(u"出力先フォルダを選びます");
inline const QString ConvertProgressDescription = QStringLiteral(u"変換するファイル全体の進み具合");
inline const QString ConvertStartDescription =
    QStringLiteral(u"一覧のファイルを変換します。変換中は中止になり、押すと変換を止めます");
inline const QString ConvertCloseDescription = QStringLiteral(u"このダイアログを閉じます。変換中なら変換を止めます");

// The offer at the status bar's right end, after a drop stopped at a file the conversion can take:
// its caption, and its description with the count of the dropped files it would convert.
inline const QString ConvertOfferButton = QStringLiteral(u"変換...");
inline const QString ConvertOfferDescription = QStringLiteral(
    u"ドロップしたファイルのうち%1個を変換できます。押すと「DVD形式に変換」を開いて、それらを一覧に加えます");

// The same offer while the table's rows are not of one DVD-Video format (a CD's 44.1 kHz WAVs); it opens
// the conversion with the rows that differ.
inline const QString ConvertRowsOfferDescription =
    QStringLiteral(u"一覧の曲がDVD-Videoの1つの形式で揃っていません。押すと「DVD形式に変換」を開いて、揃っていない曲を"
                   u"DVD-Videoの形式のコピーに変換して置き換えます");
// The offer beside it while the table holds tracks of one DVD-Video format; its caption is the action's.
inline const QString DiscOfferDescription =
    QStringLiteral(u"一覧の曲から、音声だけのDVD-Video(VIDEO_TSフォルダとISOイメージ)を作成します(Ctrl+E)");
// What the lists' tool tips add: the two entries of their context menu.
inline const QString ListMenuAdvice =
    QStringLiteral(u"右クリックメニュー：「DVD形式に変換...」(Ctrl+D)、「DVDを作成...」(Ctrl+E)");

// The advice beside the status when the set is not all in DVD-Video formats.
inline const QString NotDvdAdvice = QStringLiteral(u"曲の一覧の右クリックメニューの「DVD形式に変換...」(Ctrl+D)で、DVD-"
                                                   u"Videoの形式のコピーに変換して置き換えられます。");

// The advice beside the status when a drop stopped at an extensible-format file.
inline const QString ExtensibleAdvice = QStringLiteral(
    u"このファイルは拡張形式(WAVE_FORMAT_EXTENSIBLE)で、24Bitのファイルによく使われます。曲の一覧の右クリックメニューの"
    u"「DVD形式に変換...」(Ctrl+D)で、標準のPCM(WAVE_FORMAT_PCM)のコピーに変換してから加えられます。編集ソフトで標準の"
    u"PCMとして書き出し直して、ドロップしてもかまいません。");
// After Create: the folder the files were written into (or should have been), which is not always the
// program's own folder.
inline const QString OutputFolderAdvice = QStringLiteral(u"出力先フォルダ：");
// Making the disc: the action that opens it, and the dialog's captions.
inline const QString DiscAction = QStringLiteral(u"DVDを作成...");
inline const QString DiscTitle = QStringLiteral(u"DVDを作成");
inline const QString DiscVideoSystem = QStringLiteral(u"映像方式");
inline const QString DiscNtsc = QStringLiteral(u"NTSC");
inline const QString DiscPal = QStringLiteral(u"PAL");
inline const QString DiscPicture = QStringLiteral(u"静止画");
inline const QString DiscFolder = QStringLiteral(u"出力先フォルダ");
inline const QString DiscBrowse = QStringLiteral(u"参照...");
inline const QString DiscMakeIso = QStringLiteral(u"ISOイメージも作成する");
inline const QString DiscEstimate = QStringLiteral(u"推定サイズ");
inline const QString DiscProgress = QStringLiteral(u"全体の進行");
inline const QString DiscStart = QStringLiteral(u"作成");
inline const QString DiscStop = QStringLiteral(u"中止");
inline const QString DiscClose = QStringLiteral(u"閉じる");
inline const QString DiscResult = QStringLiteral(u"結果");
// The main window's close box during a run; closing stops the run and leaves nothing behind.
inline const QString StopRunQuestion =
    QStringLiteral(u"DVDを作成しています。作成を中止して終了しますか?(作りかけのファイルは残りません)");
inline const QString DiscName = QStringLiteral(u"ディスク名");
inline const QString DiscMenu = QStringLiteral(u"メニュー");
inline const QString DiscMenuFirst = QStringLiteral(u"曲目メニューから始める");
inline const QString DiscPlayAtOnce = QStringLiteral(u"すぐに再生する");
inline const QString DiscMenuFirstDescription =
    QStringLiteral(u"ディスクを入れると曲目のメニューが出ます。曲を選ぶか全曲再生を押すと再生します");
inline const QString DiscPlayAtOnceDescription =
    QStringLiteral(u"ディスクを入れるとすぐ1曲目から再生します。曲目のメニューはリモコンのメニューボタンで出ます");
inline const QString DiscVolumeLabel = QStringLiteral(u"ボリュームラベル：%1");
inline const QString DiscOpenFolder = QStringLiteral(u"フォルダを開く");
inline const QString DiscBurn = QStringLiteral(u"書き込む...");
inline const QString DiscBurnChoiceTitle = QStringLiteral(u"書き込むドライブ");
inline const QString DiscBurnChoice = QStringLiteral(u"DVDに書き込むドライブを選んでください。");
// Before the drives have answered.
inline const QString DiscBurnSearching = QStringLiteral(u"ドライブを探しています");
// The step under the progress bar: what runs now, how long the run has taken and, once known, how
// long it still needs.
inline const QString DiscStepElapsed = QStringLiteral(u"%1(経過 %2)");
inline const QString DiscStepLeft = QStringLiteral(u"%1(経過 %2、残り約 %3)");
// Until a step names itself.
inline const QString DiscStepStarting = QStringLiteral(u"作成しています");
// Added to the result line of a disc with an image: how another program must burn it.
inline const QString DiscBurnAsImage =
    QStringLiteral(u"ほかのソフトで書き込むときは、ISOイメージを「イメージとして書き込む」で書き込んでください"
                   u"(ファイルとしてデータディスクに書き込むと、プレーヤーで再生できません)。");
// The empty picture field.
inline const QString DiscPicturePlaceholder = QStringLiteral(u"空欄なら曲目の一覧の画像を作ります");
inline const QString DiscPictureTitle = QStringLiteral(u"静止画を選択");
inline const QString DiscPictureFilter = QStringLiteral(u"画像 (*.bmp *.png *.jpg *.jpeg);;すべてのファイル (*)");
inline const QString DiscFolderTitle = QStringLiteral(u"出力先フォルダを選択");
// The folder the disc goes into by default, beside the first track; and the picture the project file names.
inline const QString DiscDefaultPicture = QStringLiteral(u"MyVScene.BMP");
// The estimate: megabytes, then which disc it fits.
inline const QString DiscEstimateSingle = QStringLiteral(u"約%1MB(4.7GBのディスクに収まります)");
inline const QString DiscEstimateDual = QStringLiteral(u"約%1MB(4.7GBには収まりません。8.5GBのディスクに収まります)");
inline const QString DiscEstimateOver = QStringLiteral(u"約%1MB(8.5GBのディスクにも収まりません)");

// What the disc's controls do, for screen readers and as tool tips.
inline const QString DiscActionDescription =
    QStringLiteral(u"曲の一覧から、音声だけのDVD-Video(VIDEO_TSフォルダとISOイメージ)"
                   u"を作成し、音声が元の曲と一致することを確かめます");
inline const QString DiscPictureDescription =
    QStringLiteral(u"テレビに映す静止画(BMP・PNG・JPEG)。空欄なら曲の番号と題名を並べた画像を作ります");
inline const QString DiscPictureBrowseDescription = QStringLiteral(u"静止画のファイルを選びます");
inline const QString DiscFolderDescription = QStringLiteral(
    u"VIDEO_TSとAUDIO_TSを入れるフォルダ。ISOイメージはその隣に作ります。同じ名前があれば番号を付けます");
inline const QString DiscFolderBrowseDescription = QStringLiteral(u"出力先フォルダを選びます");
inline const QString DiscMakeIsoDescription = QStringLiteral(u"書き込み用のISOイメージを出力先フォルダの隣に作ります");
inline const QString DiscEstimateDescription = QStringLiteral(u"できあがるディスクの大きさの見積もりと、入るディスク");
inline const QString DiscProgressDescription = QStringLiteral(u"ディスク作成全体の進み具合");
inline const QString DiscStartDescription =
    QStringLiteral(u"ディスクを作成します。作成中は中止になり、押すと作成を止めて何も残しません");
inline const QString DiscCloseDescription =
    QStringLiteral(u"このダイアログを閉じます。作成中なら作成を止めて何も残しません");
inline const QString DiscResultDescription = QStringLiteral(u"最後の作成の結果");
inline const QString DiscNameDescription = QStringLiteral(
    u"ディスクの名前。最初の曲のアルバム名、なければ出力先フォルダの名前です。ボリュームラベルには英大文字・数字・"
    u"_の32文字までにして書き込みます");
inline const QString DiscVolumeLabelDescription = QStringLiteral(u"ディスクに書き込むボリュームラベル");
inline const QString DiscStepDescription = QStringLiteral(u"いま行っている作業と、経過時間・残り時間の目安");
inline const QString DiscBurnDescription =
    QStringLiteral(u"ISOイメージを空のDVD-RかDVD+"
                   u"Rに書き込み、読み返してISOイメージと一致することを確かめます。書き込み中は中止になります");
inline const QString DiscOpenFolderDescription =
    QStringLiteral(u"作成したDVD-Videoのフォルダをファイルマネージャーで開きます");
} // namespace WindowTexts
