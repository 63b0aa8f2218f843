// Text from outside (cue sheets, tags) in the encodings Japanese users meet: UTF-8, else Shift_JIS.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// UTF-8 when the bytes are strictly valid UTF-8 (a leading byte order mark dropped), else Shift_JIS as
// Windows writes it (its NEC and IBM extensions, "～" for 0x8160); nullopt when they are neither or hold
// a NUL, which no text in these encodings does. A strict check first is what makes the guess safe:
// Japanese text in Shift_JIS is almost never valid UTF-8, and ASCII reads the same either way.
std::optional<QString> decodeUtf8OrShiftJis(const QByteArray& bytes);
