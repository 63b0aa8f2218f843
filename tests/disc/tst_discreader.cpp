// The read-back of a finished disc given hostile fields: every field of the IFO the reader follows, of its
// menus and first play, and the fields of a VOB pack, at the edges of their widths; and the navigation
// commands the menu's self-check decodes.
#include "discbytes.h"

#include "disc/discreader.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Each pair of functions but the last starts from a well-formed fixture, overwrites one field and
// reads the result, so an error can only come from that field. The last pair decodes single
// eight-byte commands.
class TstDiscReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void ifoFields_data();
    void ifoFields();
    void packFields_data();
    void packFields();
    void menuFields_data();
    void menuFields();
    void commandJumps_data();
    void commandJumps();
};

// Each row gives a position, a width in bytes, the value to write there and the error expected; an
// empty error means that the summary must be read. Table addresses are in sectors of 2048 bytes,
// while offsets inside a table count bytes from its start.
void TstDiscReader::ifoFields_data()
{
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("error");

    // Every field the reader follows, at 0, 1, 2^31-1 and 2^32-1 (2^15-1 and 2^16-1 for 16-bit fields). A
    // summary read despite a changed field is one a disc could state; the self-check then compares it
    // with the plan (a PGC table at sector 0 reads the file's own header as a chain, for instance).
    QTest::newRow("PTT table sector = 0")
        << qsizetype(0xC8) << 4 << quint32(0u) << u"part-of-title table empty or cut"_s;
    QTest::newRow("PTT table sector = 1") << qsizetype(0xC8) << 4 << quint32(1u) << QString();
    // 2147483647 * 2048 needs 42 bits. A 32-bit product would wrap to -2048 and could slip under a
    // check against the file's size.
    QTest::newRow("PTT table sector = 2147483647")
        << qsizetype(0xC8) << 4 << quint32(2147483647u) << u"part-of-title table outside the file"_s;
    QTest::newRow("PTT table sector = 4294967295")
        << qsizetype(0xC8) << 4 << quint32(4294967295u) << u"part-of-title table outside the file"_s;
    QTest::newRow("PGC table sector = 0") << qsizetype(0xCC) << 4 << quint32(0u) << QString();
    // Sector 1 holds the part-of-title table. Read as a chain table, its first chapter entry falls
    // at byte 12, where a chain's offset is expected, and sends the reader past the end.
    QTest::newRow("PGC table sector = 1") << qsizetype(0xCC) << 4 << quint32(1u) << u"program chain outside the file"_s;
    QTest::newRow("PGC table sector = 2147483647")
        << qsizetype(0xCC) << 4 << quint32(2147483647u) << u"program chain table outside the file"_s;
    QTest::newRow("PGC table sector = 4294967295")
        << qsizetype(0xCC) << 4 << quint32(4294967295u) << u"program chain table outside the file"_s;
    QTest::newRow("title count = 0") << qsizetype(PttAt) << 2 << quint32(0u) << u"part-of-title table empty or cut"_s;
    QTest::newRow("title count = 1") << qsizetype(PttAt) << 2 << quint32(1u) << QString();
    // Each title needs a four-byte offset, so 32767 titles would take 131,068 bytes, far more than
    // the table has.
    QTest::newRow("title count = 32767") << qsizetype(PttAt) << 2 << quint32(32767u)
                                         << u"part-of-title entries outside the table"_s;
    QTest::newRow("title count = 65535") << qsizetype(PttAt) << 2 << quint32(65535u)
                                         << u"part-of-title entries outside the table"_s;
    // The end address names the table's last byte, counted from its start. At 0 or 1 the table
    // ends before its own entries.
    QTest::newRow("PTT end address = 0") << qsizetype(PttAt + 4) << 4 << quint32(0u)
                                         << u"part-of-title entries outside the table"_s;
    QTest::newRow("PTT end address = 1") << qsizetype(PttAt + 4) << 4 << quint32(1u)
                                         << u"part-of-title entries outside the table"_s;
    QTest::newRow("PTT end address = 2147483647")
        << qsizetype(PttAt + 4) << 4 << quint32(2147483647u) << u"part-of-title table empty or cut"_s;
    // Adding one to this end address to get a size would give 0 in 32 bits, so the sum has to be
    // made wider for the table to be seen as cut.
    QTest::newRow("PTT end address = 4294967295")
        << qsizetype(PttAt + 4) << 4 << quint32(4294967295u) << u"part-of-title table empty or cut"_s;
    // Offsets 0 and 1 point into the table's own header, in front of where entries can begin.
    QTest::newRow("title 1 offset = 0") << qsizetype(PttAt + 8) << 4 << quint32(0u)
                                        << u"part-of-title entries outside the table"_s;
    QTest::newRow("title 1 offset = 1") << qsizetype(PttAt + 8) << 4 << quint32(1u)
                                        << u"part-of-title entries outside the table"_s;
    QTest::newRow("title 1 offset = 2147483647")
        << qsizetype(PttAt + 8) << 4 << quint32(2147483647u) << u"part-of-title entries outside the table"_s;
    QTest::newRow("title 1 offset = 4294967295")
        << qsizetype(PttAt + 8) << 4 << quint32(4294967295u) << u"part-of-title entries outside the table"_s;
    // Programs count from 1, so 0 names none. Program 1 is accepted for chapter 2 although chapter
    // 1 uses it as well: the reader does not ask for rising numbers.
    QTest::newRow("chapter 2 program = 0")
        << qsizetype(PttAt + 18) << 2 << quint32(0u) << u"a chapter names a missing program"_s;
    QTest::newRow("chapter 2 program = 1") << qsizetype(PttAt + 18) << 2 << quint32(1u) << QString();
    QTest::newRow("chapter 2 program = 32767")
        << qsizetype(PttAt + 18) << 2 << quint32(32767u) << u"a chapter names a missing program"_s;
    QTest::newRow("chapter 2 program = 65535")
        << qsizetype(PttAt + 18) << 2 << quint32(65535u) << u"a chapter names a missing program"_s;
    // ifoFields() also checks the width read from these: 720 for 0, 352 for the two rows after it.
    QTest::newRow("video attributes = 0") << qsizetype(0x200) << 2 << quint32(0u) << QString();
    QTest::newRow("video attributes = 0x5310: PAL, 352 wide") << qsizetype(0x200) << 2 << quint32(0x5310u) << QString();
    QTest::newRow("video attributes = 65535") << qsizetype(0x200) << 2 << quint32(65535u) << QString();
    QTest::newRow("PGC count = 0") << qsizetype(PgciAt) << 2 << quint32(0u) << u"program chain outside the file"_s;
    QTest::newRow("PGC count = 1") << qsizetype(PgciAt) << 2 << quint32(1u) << QString();
    // A count above the chains really present is not an error by itself; what matters is whether
    // the chain that is followed lies in the file.
    QTest::newRow("PGC count = 32767") << qsizetype(PgciAt) << 2 << quint32(32767u) << QString();
    QTest::newRow("PGC count = 65535") << qsizetype(PgciAt) << 2 << quint32(65535u) << QString();
    // Offsets 0 and 1 stay inside the file and make the table's own bytes a chain. The fault shows
    // only later, when a chapter asks that chain for a program it does not have.
    QTest::newRow("PGC offset = 0") << qsizetype(PgciAt + 12) << 4 << quint32(0u)
                                    << u"a chapter names a missing program"_s;
    QTest::newRow("PGC offset = 1") << qsizetype(PgciAt + 12) << 4 << quint32(1u)
                                    << u"a chapter names a missing program"_s;
    QTest::newRow("PGC offset = 2147483647")
        << qsizetype(PgciAt + 12) << 4 << quint32(2147483647u) << u"program chain outside the file"_s;
    QTest::newRow("PGC offset = 4294967295")
        << qsizetype(PgciAt + 12) << 4 << quint32(4294967295u) << u"program chain outside the file"_s;
    // An offset of 0 or 1 points back into the chain's own header. That lies inside the file, so
    // it is read, with meaningless but bounded cell numbers.
    QTest::newRow("program map offset = 0") << qsizetype(PgcAt + 0xE6) << 2 << quint32(0u) << QString();
    QTest::newRow("program map offset = 1") << qsizetype(PgcAt + 0xE6) << 2 << quint32(1u) << QString();
    QTest::newRow("program map offset = 32767")
        << qsizetype(PgcAt + 0xE6) << 2 << quint32(32767u) << u"program map or cell table outside the file"_s;
    QTest::newRow("program map offset = 65535")
        << qsizetype(PgcAt + 0xE6) << 2 << quint32(65535u) << u"program map or cell table outside the file"_s;
    // As with the program map, a small offset overlaps the chain's header and is read, while one
    // past the file is refused.
    QTest::newRow("cell table offset = 0") << qsizetype(PgcAt + 0xE8) << 2 << quint32(0u) << QString();
    QTest::newRow("cell table offset = 1") << qsizetype(PgcAt + 0xE8) << 2 << quint32(1u) << QString();
    QTest::newRow("cell table offset = 32767")
        << qsizetype(PgcAt + 0xE8) << 2 << quint32(32767u) << u"program map or cell table outside the file"_s;
    QTest::newRow("cell table offset = 65535")
        << qsizetype(PgcAt + 0xE8) << 2 << quint32(65535u) << u"program map or cell table outside the file"_s;
}

// No field sends the reader outside the bytes; a summary read despite a changed field is one a disc
// could have (the self-check then compares it with the plan).
void TstDiscReader::ifoFields()
{
    QFETCH(qsizetype, at);
    QFETCH(int, width);
    QFETCH(quint32, value);
    QFETCH(QString, error);

    // Built anew for each row, so a changed field does not carry over to the next one.
    QByteArray bytes = smallIfo();
    if (width == 2)
        putU16(bytes, at, value);
    else
        putU32(bytes, at, value);
    const IfoSummary ifo = readVtsIfo(bytes);
    QCOMPARE(ifo.error, error);
    // A refused file promises nothing about the rest of the summary, so the checks below apply
    // only to one that was read.
    if (!ifo.error.isEmpty())
        return;
    QVERIFY(ifo.titles >= 1);
    QCOMPARE(ifo.chapterCells.size(), ifo.chapters);
    // A cell number is one byte in the program map. Zero is let through here because a misplaced
    // map can yield it.
    for (const int cell : ifo.chapterCells)
        QVERIFY(cell >= 0 && cell <= 255);
    QVERIFY(ifo.cells.size() <= 255);
    QVERIFY(ifo.pictureWidth == 720 || ifo.pictureWidth == 704 || ifo.pictureWidth == 352);
    if (at == 0x200)
        QCOMPARE(ifo.pictureWidth, value == 0x5310u || value == 65535u ? 352 : 720);
    // This row writes the sector number the fixture already has, so it is the unchanged file, and
    // the one place where the whole summary is compared with what was built.
    if (value == 1 && at == 0xC8) {
        QCOMPARE(ifo.chapters, 3);
        QCOMPARE(ifo.chapterCells, (QList<int>{1, 2, 3}));
        QCOMPARE(ifo.cells.size(), 3);
        QCOMPARE(ifo.cells.at(1).frames, 75);
        // The first cell starts a new clock and is not joined to anything before it; the last
        // follows on without a break.
        QVERIFY(!ifo.cells.at(0).seamless && ifo.cells.at(0).stcDiscontinuity && ifo.cells.at(2).seamless);
        QCOMPARE(ifo.audioCoding, 4);
        QCOMPARE(ifo.audioBits, 16);
        QCOMPARE(ifo.audioRate, 48000);
        QCOMPARE(ifo.audioChannels, 2);
    }
}

void TstDiscReader::packFields_data()
{
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("payload");

    // Width 0 writes nothing: this is the intact pack with its 1000 bytes of payload.
    QTest::newRow("as written") << qsizetype(0) << 0 << quint32(0) << QString() << 1000;
    // The first packet begins here, after a 14-byte pack header without stuffing. Its length field
    // is 4 bytes in, its header length 8 bytes in.
    const qsizetype pes = 14;
    // Lengths 0 and 1 cannot hold the three bytes every such packet header has; the other two
    // reach past the end of a 2048-byte pack.
    for (const quint32 v : {0u, 1u, 0x7FFFu, 0xFFFFu}) {
        const QString error = v <= 1 ? u"a private packet without its header"_s : u"a packet running past its pack"_s;
        QTest::addRow("LPCM packet length %u", v) << pes + 4 << 2 << v << error << 0;
    }
    // Another header length puts the substream number on a byte that is not 0xA0: no LPCM is taken.
    for (const quint32 v : {0u, 1u, 0x7Fu, 0xFFu})
        QTest::addRow("PES header length %u", v) << pes + 8 << 1 << v << QString() << 0;
    // Three fixed header bytes and the five of the time stamp fill the packet, so it ends right
    // before its substream number.
    QTest::newRow("PES header length past the packet")
        << pes + 4 << 2 << quint32(3 + 5) << u"a private packet without a substream"_s << 0;
    // The low three bits of byte 13 count stuffing bytes. Seven of them move the expected packet
    // from byte 14 to byte 21, which is inside the real packet's header.
    QTest::newRow("stuffing 7") << qsizetype(13) << 1 << quint32(0xFF) << u"no start code where a packet should begin"_s
                                << 0;
    // An MPEG-2 pack has the bits 01 at the top of this byte; 0x21 starts with 0010, the MPEG-1
    // form.
    QTest::newRow("MPEG-1 pack") << qsizetype(4) << 1 << quint32(0x21) << u"not an MPEG-2 pack"_s << 0;
    QTest::newRow("no pack header") << qsizetype(0) << 4 << quint32(0xFFFFFFFF) << u"a pack without a pack header"_s
                                    << 0;
    // The sum steps over the whole LPCM packet and the next packet's four-byte start code, 1039 in
    // all, to reach the padding packet's length. The LPCM packet comes first and is well formed.
    QTest::newRow("padding length 2^16-1") << qsizetype(pes + 6 + 3 + 5 + 1 + 6 + 1000 + 4) << 2 << quint32(0xFFFF)
                                           << u"a packet running past its pack"_s << 1000;
}

void TstDiscReader::packFields()
{
    QFETCH(qsizetype, at);
    QFETCH(int, width);
    QFETCH(quint32, value);
    QFETCH(QString, error);
    QFETCH(int, payload);

    QByteArray pack = lpcmPack(1000, 'x');
    if (width == 1)
        pack[at] = char(value);
    else if (width == 2)
        putU16(pack, at, value);
    else if (width == 4)
        putU32(pack, at, value);
    int seen = 0;
    // The payload is a view into pack, so its pointers can be held against the pack's own limits.
    // A failed QVERIFY leaves only the lambda; the failure is still recorded.
    const QString problem = lpcmPayloads(pack, [&](const LpcmPacket& packet) {
        const QByteArrayView bytes = packet.payload;
        QVERIFY(bytes.data() >= pack.constData() && bytes.data() + bytes.size() <= pack.constData() + pack.size());
        seen += int(bytes.size());
    });
    QCOMPARE(problem, error);
    // Where an error is expected only the message is compared, since packets in front of the bad
    // one may already have been handed over.
    if (error.isEmpty())
        QCOMPARE(seen, payload);
}

void TstDiscReader::menuFields_data()
{
    QTest::addColumn<bool>("manager");
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("pgcs");

    const QString table = u"menu table outside the file or empty"_s;
    const QString unit = u"menu language unit outside the file"_s;
    const QString chains = u"menu program chains outside the file"_s;
    const QString chain = u"menu program chain outside the file"_s;
    const struct
    {
        const char* name;
        // Chooses the fixture: true for the manager's file, false for a title set's. The two keep
        // the menu table's sector in different places, 0xC8 and 0xD0.
        bool manager;
        qsizetype at;
        int width;
        QString atZero; // the error at 0, 2^15-1 or 2^31-1 and 2^16-1 or 2^32-1, and the chains read at 1
        QString atMost;
        // With 0 as its menu table sector a file simply has no menus, so no chains and no error
        // are expected.
        int pgcsAtZero;
        // -1 stands for a count that is not checked.
        int pgcsAtOne;
    } fields[] = {
        {"title set menu table sector", false, 0xD0, 4, {}, table, 0, 2},
        {"manager menu table sector", true, 0xC8, 4, {}, table, 0, 2},
        {"first play address", true, 0x84, 4, {}, chain, 2, 2},
        {"language units", false, MenuTableAt, 2, table, {}, 0, 2},
        {"language unit offset", false, MenuTableAt + 12, 4, {}, unit, 1, -1},
        {"chain count", false, MenuUnitAt, 2, {}, chains, 0, 1},
        {"chain 1 offset", false, MenuUnitAt + 12, 4, {}, chain, 2, 2},
        {"command table offset", false, MenuPgcAt + 0xE4, 2, {}, u"command table outside the file"_s, 2, 2},
        {"pre-command count", false, MenuCommandsAt, 2, {}, u"commands outside the file"_s, 2, 2},
        {"post-command count", false, MenuCommandsAt + 2, 2, {}, u"commands outside the file"_s, 2, 2},
    };
    for (const auto& field : fields) {
        // The two large values are the signed and unsigned maximum of the field's width, so both a
        // sign error and a wrap would show.
        const quint32 half = field.width == 2 ? 32767u : 2147483647u;
        const quint32 most = field.width == 2 ? 65535u : 4294967295u;
        for (const quint32 value : {0u, 1u, half, most}) {
            const bool edge = value == half || value == most;
            // A unit offset of 1 reads a chain count from the table's own bytes: any count, or an error.
            const int pgcs = value == 0 ? field.pgcsAtZero : value == 1 ? field.pgcsAtOne : -1;
            // The error column is chosen by value: atMost for the two large ones, atZero for 0,
            // and none for 1. The large values also get -1 as their chain count, because most of
            // them end in an error.
            QTest::addRow("%s = %u", field.name, value) << field.manager << field.at << field.width << value
                                                        << (edge         ? field.atMost
                                                            : value == 0 ? field.atZero
                                                                         : QString())
                                                        << pgcs;
        }
    }
}

// No field sends the reader outside the bytes; the fixture itself reads as built.
void TstDiscReader::menuFields()
{
    QFETCH(bool, manager);
    QFETCH(qsizetype, at);
    QFETCH(int, width);
    QFETCH(quint32, value);
    QFETCH(QString, error);
    QFETCH(int, pgcs);

    // The untouched fixture is read first in every row, so a broken fixture is reported as such
    // and not blamed on the changed field.
    const MenuSummary built = readMenus(smallMenuIfo(manager));
    QCOMPARE(built.error, QString());
    QCOMPARE(built.pgcs.size(), 2);
    // The top bit marks a chain that a menu call can enter, and the low digit 3 is the root menu.
    QCOMPARE(built.pgcs.at(0).entry, 0x83);
    QCOMPARE(built.pgcs.at(0).cells, 1);
    QCOMPARE(built.pgcs.at(0).pre.size(), 1);
    QCOMPARE(built.pgcs.at(0).post.size(), 5);
    // Only the manager's file carries a first play chain.
    QCOMPARE(built.firstPlay.has_value(), manager);
    // The fixture's dispatch: button 1 to chapter 7 past its register set, button 2 to chain 2.
    const QList<CommandJump> buttons = buttonJumps(built.pgcs.at(0));
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(int(buttons.at(0).kind), int(CommandJump::Kind::Chapter));
    QCOMPARE(buttons.at(0).chapter, 7);
    QCOMPARE(int(buttons.at(1).kind), int(CommandJump::Kind::Chain));
    // For a jump to a chain, title holds the chain's number.
    QCOMPARE(buttons.at(1).title, 2);

    QByteArray bytes = smallMenuIfo(manager);
    if (width == 2)
        putU16(bytes, at, value);
    else
        putU32(bytes, at, value);
    const MenuSummary menus = readMenus(bytes);
    // Rows that leave the outcome open: a language unit offset of 1, and 32767 or 65535 language
    // units. Either an error or a summary will do, but a summary still goes through the limits
    // below.
    if (pgcs == -1 && error.isEmpty() && !menus.error.isEmpty())
        return;
    QCOMPARE(menus.error, error);
    if (!error.isEmpty())
        return;
    if (pgcs >= 0)
        QCOMPARE(menus.pgcs.size(), pgcs);
    // These limits hold for any menu that was read, also one put together from misplaced bytes: a
    // cell count is one byte, a command is eight bytes, and a DVD menu has at most 36 buttons.
    for (const MenuPgc& pgc : menus.pgcs) {
        QVERIFY(pgc.cells >= 0 && pgc.cells <= 255);
        for (const QByteArray& command : pgc.pre + pgc.post + pgc.cell)
            QCOMPARE(command.size(), 8);
        QVERIFY(buttonJumps(pgc).size() <= 36);
    }
}

// What title and chapter hold depends on the kind: title and chapter for a chapter, the title set
// and menu number for a menu, the chain's number and 0 for a chain, and 0 in both for none.
void TstDiscReader::commandJumps_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("chapter");
    QTest::newRow("JumpVTS_PTT title 1 chapter 99")
        << QByteArray::fromHex("3005006300010000") << int(CommandJump::Kind::Chapter) << 1 << 99;
    // The chapter is spread over two bytes: 0x03E7 is 999. Taking only the lower byte, 0xE7, would
    // give 231.
    QTest::newRow("JumpVTS_PTT chapter 999 in ten bits")
        << QByteArray::fromHex("300503e700010000") << int(CommandJump::Kind::Chapter) << 1 << 999;
    QTest::newRow("JumpTT 1") << QByteArray::fromHex("3002000000010000") << int(CommandJump::Kind::Title) << 1 << 0;
    // The menu byte is 0x83; without its top bit it is menu 3, the root menu.
    QTest::newRow("JumpSS to title set 1's root menu")
        << QByteArray::fromHex("3006000101830000") << int(CommandJump::Kind::Menu) << 1 << 3;
    QTest::newRow("JumpSS to the first play is no menu")
        << QByteArray::fromHex("3006000000000000") << int(CommandJump::Kind::None) << 0 << 0;
    // One command can set a register and link as well. The chain comes from the last two bytes, 2,
    // and not from the 0x1800 being set.
    QTest::newRow("set g2 then LinkPGCN 2")
        << QByteArray::fromHex("7104000218000002") << int(CommandJump::Kind::Chain) << 2 << 0;
    QTest::newRow("LinkPGCN 32767") << QByteArray::fromHex("2004000000007fff") << int(CommandJump::Kind::Chain) << 32767
                                    << 0;
    QTest::newRow("set g1 alone") << QByteArray::fromHex("7100000100010000") << int(CommandJump::Kind::None) << 0 << 0;
    // A goto moves within its own command list and leaves for no title, menu or chain.
    QTest::newRow("a goto") << QByteArray::fromHex("00a1000e00010003") << int(CommandJump::Kind::None) << 0 << 0;
    QTest::newRow("all ones") << QByteArray::fromHex("ffffffffffffffff") << int(CommandJump::Kind::None) << 0 << 0;
    // The chapter 99 command without its last byte: the wrong length alone makes it no jump,
    // although the bytes that name the chapter are all there.
    QTest::newRow("seven bytes") << QByteArray::fromHex("30050063000100") << int(CommandJump::Kind::None) << 0 << 0;
}

void TstDiscReader::commandJumps()
{
    QFETCH(QByteArray, command);
    QFETCH(int, kind);
    QFETCH(int, title);
    QFETCH(int, chapter);
    const CommandJump jump = commandJump(command);
    QCOMPARE(int(jump.kind), kind);
    QCOMPARE(jump.title, title);
    QCOMPARE(jump.chapter, chapter);
}

QTEST_GUILESS_MAIN(TstDiscReader)
#include "tst_discreader.moc"
