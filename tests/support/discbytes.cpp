/*
 * Lays out tiny DVD structures by overwriting fields at fixed offsets in a zeroed buffer of the
 * final size, so bytes not written stay zero. Numbers go through putU16 and putU32, high byte
 * first, as the disc format stores them. Offsets inside a table count from that table's start and
 * are mostly written as differences of the header's position constants. stillGop instead appends
 * its parts, so its length follows from its arguments.
 */
#include "discbytes.h"

void putU16(QByteArray& b, qsizetype at, quint32 v)
{
    // The casts drop bits above the low 16: 0x12345 is stored as 23 45.
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void putU32(QByteArray& b, qsizetype at, quint32 v)
{
    putU16(b, at, v >> 16);
    putU16(b, at + 2, v & 0xFFFF);
}

QByteArray smallIfo()
{
    QByteArray b(3 * 2048, '\0');
    b.replace(0, 12, "DVDVIDEO-VTS");
    putU32(b, 0xC8, 1);
    putU32(b, 0xCC, 2);
    putU16(b, 0x202, 1);
    b[0x204] = char(0x80);
    b[0x205] = char(0x01);
    putU16(b, PttAt, 1);
    // Holds the offset of the table's last byte, not its size: 12 header bytes and three 4-byte
    // entries end at 23.
    putU32(b, PttAt + 4, 12 + 3 * 4 - 1);
    putU32(b, PttAt + 8, 12);
    for (int k = 0; k < 3; ++k) {
        putU16(b, PttAt + 12 + 4 * k, 1);
        putU16(b, PttAt + 14 + 4 * k, quint32(k + 1));
    }
    putU16(b, PgciAt, 1);
    putU32(b, PgciAt + 8, 0x81000000);
    putU32(b, PgciAt + 12, 16);
    b[PgcAt + 2] = 3;
    b[PgcAt + 3] = 3;
    putU16(b, PgcAt + 0xE6, quint32(MapAt - PgcAt));
    putU16(b, PgcAt + 0xE8, quint32(CellsAt - PgcAt));
    for (int k = 0; k < 3; ++k) {
        b[MapAt + k] = char(k + 1);
        b[CellsAt + 24 * k] = char(k == 0 ? 0x02 : 0x08);
        b[CellsAt + 24 * k + 6] = char(0x02);        // 2 s
        // The frame count is BCD, so 0x15 reads as 15; the top two bits give the rate.
        b[CellsAt + 24 * k + 7] = char(0xC0 | 0x15); // 15 frames at 30
    }
    return b;
}

QByteArray lpcmPack(int payloadBytes, char fill)
{
    QByteArray b(2048, '\0');
    b.replace(0, 4, QByteArray::fromHex("000001ba"));
    b[4] = char(0x44);
    b[13] = char(0xF8); // no stuffing
    qsizetype at = 14;
    b.replace(at, 4, QByteArray::fromHex("000001bd"));
    // Counts what follows the length field, 15 header bytes and the payload. payloadBytes may be
    // at most 2007: 14 + 21 + 2007 + 6 = 2048 leaves a padding packet of length 0.
    putU16(b, at + 4, quint32(3 + 5 + 1 + 6 + payloadBytes));
    b[at + 6] = char(0x81);
    b[at + 7] = char(0x80);
    b[at + 8] = 5; // a PTS
    b[at + 14] = char(0xA0);
    for (int k = 0; k < payloadBytes; ++k)
        b[at + 21 + k] = fill;
    at += 6 + 3 + 5 + 1 + 6 + payloadBytes;
    b.replace(at, 4, QByteArray::fromHex("000001be"));
    putU16(b, at + 4, quint32(2048 - at - 6));
    return b;
}

QByteArray stillGop(int pictures, int firstBytes, char fill)
{
    QByteArray gop = QByteArray::fromHex("000001b3") + QByteArray(8, fill) + QByteArray::fromHex("000001b800080040");
    for (int k = 0; k < pictures; ++k) {
        const int type = k == 0 ? 1 : 2;
        QByteArray picture = QByteArray::fromHex("00000100");
        picture.append(char(k >> 2));
        // The 10-bit temporal reference is split 8 and 2, with the type below it: k = 5, a
        // P-picture, gives 0x01, 0x50.
        picture.append(char(((k & 3) << 6) | (type << 3)));
        picture.append(QByteArray((k == 0 ? firstBytes : 64) - 6, fill));
        gop += picture;
    }
    return gop;
}

void putScr(QByteArray& bytes, qsizetype at, qint64 scr)
{
    // The base counts 90 kHz ticks and the extension the 27 MHz remainder: 27000301 gives 90001
    // and 1. The fixed bits OR-ed in below are markers between the pieces.
    const qint64 base = scr / 300;
    const qint64 extension = scr % 300;
    bytes[at + 4] = char(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 0x03));
    bytes[at + 5] = char(base >> 20);
    bytes[at + 6] = char(((base >> 12) & 0xF8) | 0x04 | ((base >> 13) & 0x03));
    bytes[at + 7] = char(base >> 5);
    bytes[at + 8] = char(((base << 3) & 0xF8) | 0x04 | ((extension >> 7) & 0x03));
    bytes[at + 9] = char(((extension << 1) & 0xFE) | 1);
}

QByteArray smallMenuIfo(bool manager)
{
    QByteArray bytes(3 * 2048, '\0');
    bytes.replace(0, 12, manager ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS");
    putU32(bytes, manager ? 0xC8 : 0xD0, 1);
    if (manager)
        putU32(bytes, 0x84, quint32(SecondPgcAt));
    putU16(bytes, MenuTableAt, 1);
    putU32(bytes, MenuTableAt + 4, quint32(SecondPgcAt + 0xEC - MenuTableAt - 1));
    bytes[MenuTableAt + 11] = char(0x80);
    putU32(bytes, MenuTableAt + 12, quint32(MenuUnitAt - MenuTableAt));
    putU16(bytes, MenuUnitAt, 2);
    bytes[MenuUnitAt + 8] = char(0x83);
    putU32(bytes, MenuUnitAt + 12, quint32(MenuPgcAt - MenuUnitAt));
    putU32(bytes, MenuUnitAt + 20, quint32(SecondPgcAt - MenuUnitAt));
    bytes[MenuPgcAt + 3] = 1;
    putU16(bytes, MenuPgcAt + 0xE4, 0xEC);
    putU16(bytes, MenuCommandsAt, 1);
    putU16(bytes, MenuCommandsAt + 2, 5);
    const char* commands[] = {"3006000101830000", "00a1000e00010003", "00a1000e00020005",
                              "7100000100010000", "3005000700010000", "7104000218000002"};
    // Eight header bytes come first; the single pre command leads and the five post commands
    // follow.
    for (int k = 0; k < 6; ++k)
        bytes.replace(MenuCommandsAt + 8 + 8 * k, 8, QByteArray::fromHex(commands[k]));
    bytes[SecondPgcAt + 3] = 1;
    return bytes;
}
