// Converted files' names made from track titles: "03 タイトル", safe on any file system the copies
// may be taken to, and never a path out of the output folder.
#pragma once

#include <QString>

// The longest base name, in UTF-8 bytes: a file name holds 255 bytes, and the conversion adds up
// to " (9999).wav" when the name is taken.
inline constexpr qsizetype MaxBaseNameBytes = 255 - 11;

// A track number as names and lists show it: at least two digits ("03", "12", "123").
QString trackNumberText(int track);

// text as one file name: "/" "\" < > : " | ? * become their full-width forms (so "AC/DC" still reads
// as itself), control characters and line separators become blanks, blanks and dots at either end
// are dropped (Windows drops them silently), a name Windows reserves for a device (CON, NUL, COM1, ...)
// gets "_" and the result is cut to maxBytes of UTF-8 between whole characters. Empty when nothing
// is left: "", "." and ".." can never name a file.
QString safeFileName(const QString& text, qsizetype maxBytes = MaxBaseNameBytes);

// The base name of a track's converted file: "NN title" (the track number in at least two digits)
// or the title alone when the number is unknown (0), made safe; fallback when the title leaves
// nothing.
QString trackBaseName(int track, const QString& title, const QString& fallback);
