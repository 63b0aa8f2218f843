// The fixed texts of the track table, exactly as the user sees them.
#pragma once

#include <QString>

namespace TableTexts {
inline const QString HeaderName = QStringLiteral(u"ファイル名");
inline const QString HeaderTime = QStringLiteral(u"時間");
inline const QString HeaderSeconds = QStringLiteral(u"秒数");
inline const QString HeaderElapsed = QStringLiteral(u"経過累秒数");
inline const QString HeaderSize = QStringLiteral(u"ファイルサイズ");
inline const QString HeaderBits = QStringLiteral(u"Bit");
inline const QString HeaderRate = QStringLiteral(u"S_周波数");

// Both end with a blank; the mark before "やり直して" is U+FF64, the half-width ideographic comma.
inline const QString NotDvdFormat = QStringLiteral(
    u"DVD_VideoのWavデータ(24Bit/96kHz,24Bit/48kHz,16Bit/48kHz)ではないものがあります。終了して､やり直してください! ");
inline const QString DvdFormatReady = QStringLiteral(u"DVD_VideoのWavデータです。プロジェクトファイルが作成できます! ");

// Advisory: shown on a bits or rate cell that differs from the first row's; Create refuses a mixed set.
inline const QString DiffersFromFirst =
    QStringLiteral(u"1曲目の形式(%1Bit / %2Hz)と異なります。作成するにはすべての曲を同じ形式にしてください。");
} // namespace TableTexts
