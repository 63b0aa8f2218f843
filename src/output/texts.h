// The fixed texts of the Create command, exactly as the user sees them.
#pragma once

#include <QString>

namespace OutputTexts {
inline const QString ProjectFileName = QStringLiteral(u"MyProject.qvp");
inline const QString WavListFileName = QStringLiteral(u"WavList.txt");
inline const QString PictureFileName = QStringLiteral(u"MyVScene.BMP");
// The folder in the user's documents folder that takes the outputs when the program's own folder cannot.
inline const QString DocumentsFolderName = QStringLiteral(u"Tremvale");

inline const QString NotUniform = QStringLiteral(u"Wavファイルが揃っていません！Bit・S_周波数をチェック！");
// "処理終了： " + ProgramDir + "にMyProject.qvpを作成しました"; one blank after the full-width colon.
inline const QString DonePrefix = QStringLiteral(u"処理終了： ");
inline const QString DoneSuffix = QStringLiteral(u"にMyProject.qvpを作成しました");
// File name + this, when the file could not be written.
inline const QString WriteFailed = QStringLiteral(u"を作成できませんでした。フォルダへの書き込みを確認してください");
} // namespace OutputTexts
