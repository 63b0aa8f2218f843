// Small hand-made disc structures for the read-back's tests and fuzz seeds: a title set IFO of three
// chapters, the menus of a title set or video manager, a VOB pack holding one LPCM packet and a GOP shaped like the
// still video's.
#pragma once

#include <QByteArray>

void putU16(QByteArray& b, qsizetype at, quint32 v);
void putU32(QByteArray& b, qsizetype at, quint32 v);

// Offsets of the small IFO: its part-of-title table, program chain table, chain, program map and cells.
inline constexpr qsizetype PttAt = 2048;
inline constexpr qsizetype PgciAt = 4096;
inline constexpr qsizetype PgcAt = PgciAt + 16;
inline constexpr qsizetype MapAt = PgcAt + 0xEC;
inline constexpr qsizetype CellsAt = MapAt + 4;

// A title set's menus at sector 1: one language unit of two chains, the first the root menu with a cell,
// one pre command (to the root of title set 1) and the authoring program's button dispatch: button 1 sets a
// register and jumps to title 1 chapter 7, button 2 sets one and links to chain 2.
inline constexpr qsizetype MenuTableAt = 2048;
inline constexpr qsizetype MenuUnitAt = MenuTableAt + 16;
inline constexpr qsizetype MenuPgcAt = MenuUnitAt + 24;
inline constexpr qsizetype MenuCommandsAt = MenuPgcAt + 0xEC;
inline constexpr qsizetype SecondPgcAt = MenuCommandsAt + 8 + 6 * 8;

QByteArray smallMenuIfo(bool manager);

// Three chapters of one cell each (2 s 15 frames at 30), LPCM 16/48 stereo; cell 1 starts the clock,
// cells 2 and 3 are seamless.
QByteArray smallIfo();
// A pack holding one LPCM packet of payloadBytes bytes of fill, then a padding packet to 2048.
QByteArray lpcmPack(int payloadBytes, char fill);

// A closed GOP as the encoder writes the still's: sequence header, GOP header, an I-picture of firstBytes
// bytes, then P-pictures of 64 bytes, temporal references from 0; fill bytes never form a start code.
QByteArray stillGop(int pictures, int firstBytes = 3000, char fill = 0x55);

// The system clock reference of a pack, in ticks of 27 MHz.
void putScr(QByteArray& pack, qsizetype at, qint64 scr);
