// Reads back what the authoring program wrote: the title set's IFO and the LPCM payload of its VOBs.
// Both parse outside input and check every offset against the bytes they hold.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct IfoCell
{
    bool seamless = false;
    bool stcDiscontinuity = false;
    qint64 frames = 0;      // playback time in video frames
    qint64 firstSector = 0; // of its first VOBU, counted from the start of the title's VOBs
    int fps = 0;            // 25 or 30 as the time's rate bits say, 0 when they name neither
};

struct IfoSummary
{
    QString error; // empty when the file was read; then the fields below hold
    int titles = 0;
    int chapters = 0; // part-of-title entries of title 1
    int pgcs = 0;
    QList<int> chapterCells; // the first cell of each chapter (part of title) in title 1's PGC, 1-based
    QList<int> programCells; // the entry cell of each program of the first PGC, 1-based
    QList<IfoCell> cells;    // the cells of the first PGC
    int pictureWidth = 0;    // the title's video attributes: 720, 704 or 352 pixels a line
    int audioStreams = 0;
    int audioCoding = -1; // 4 is LPCM
    int audioBits = 0;
    int audioRate = 0;
    int audioChannels = 0;
};

// The video title set information (VTS_01_0.IFO) of a disc with one title.
IfoSummary readVtsIfo(QByteArrayView bytes);

// One packet of a program stream pack: its stream, its time stamps and the bytes after its PES header
// (for private stream 1 from the substream number on).
struct PesPacket
{
    int streamId = 0;
    std::optional<qint64> pts; // 90 kHz
    std::optional<qint64> dts;
    QByteArrayView data;
};

struct PackSummary
{
    qint64 scr = 0;           // 27 MHz
    int muxRate = 0;          // units of 50 bytes a second
    bool navigation = false;  // a system header, then the presentation control and search information
    QList<PesPacket> packets; // video, audio and private stream 1, in order
};

// One 2048-byte pack of a VOB: its clock and its packets. Returns an empty text, or what is malformed.
QString readPack(QByteArrayView pack, PackSummary* summary);

// One packet of the LPCM substream 0xA0.
struct LpcmPacket
{
    QByteArrayView payload;    // the samples after the LPCM header
    std::optional<qint64> pts; // the presentation time of the first audio unit starting in the packet
    // Where that unit starts: its byte in the payload is firstUnitPointer - LpcmPointerBase.
    int firstUnitPointer = 0;
    int units = 0; // audio units starting in the packet
};

// The LPCM packet in a private stream 1 packet: false when it is another substream; problem says what is
// malformed.
bool lpcmPacket(const PesPacket& packet, LpcmPacket* lpcm, QString* problem);

// One 2048-byte pack of a VOB: hands each packet of the LPCM substream 0xA0 to sink in order.
// Returns an empty text, or what is malformed in the pack.
QString lpcmPayloads(QByteArrayView pack, const std::function<void(const LpcmPacket&)>& sink);

// One program chain of a menu or the first play: its entry (0x83 the title set's root menu, 0x82 the
// video manager's title menu, 0 none), its cells, and its navigation commands of 8 bytes each.
struct MenuPgc
{
    int entry = 0;
    int cells = 0;
    QList<QByteArray> pre;
    QList<QByteArray> post;
    QList<QByteArray> cell;
};

struct MenuSummary
{
    QString error;                    // empty when the file was read; then the fields below hold
    QList<MenuPgc> pgcs;              // of the first language unit, in order (page 1 first)
    std::optional<MenuPgc> firstPlay; // the video manager's only
};

// The menus of a title set (VTS_01_0.IFO) or of the video manager (VIDEO_TS.IFO, with its first play).
MenuSummary readMenus(QByteArrayView bytes);

// Where a navigation command goes: a title's chapter (JumpVTS_PTT), a title of the disc (JumpTT), a title
// set's menu (JumpSS, its menu in chapter), another program chain of the same domain (LinkPGCN, its number in
// title), or nowhere it names.
struct CommandJump
{
    enum class Kind
    {
        None,
        Chapter,
        Title,
        Menu,
        Chain,
    };
    Kind kind = Kind::None;
    int title = 0;
    int chapter = 0;
};
CommandJump commandJump(QByteArrayView command);

// Where each button of a menu page leads. The authoring program gives a button of several statements a
// number in a register and a jump to the chain's end, where a table of "if the register is n, go to line
// m" sends it on: the n-th entry is where button n's statements lead, the first jump after line m.
QList<CommandJump> buttonJumps(const MenuPgc& pgc);
