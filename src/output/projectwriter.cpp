#include "projectwriter.h"

#include "intake/numbertexts.h"
#include "output/texts.h"
#include "table/tracktable.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Appends whole lines to one growing byte buffer, so tens of thousands of tracks cost one pass with
// no quadratic work and no intermediate UTF-16 copy of the file.
//
// The files are in the system's 8-bit code page. Every code page it can be (the Windows ANSI code
// pages, UTF-8, the ISO 8859 family) keeps ASCII as it is, so the fixed ASCII texts go in as bytes and
// only the texts that come from outside (paths, table texts) pass through the encoder.
class LineWriter
{
public:
    explicit LineWriter(qsizetype expectedBytes) { m_bytes.resize(expectedBytes); }

    void line(QByteArrayView ascii)
    {
        put(ascii);
        put(LineEnd);
    }
    void line(QByteArrayView asciiKey, QStringView value)
    {
        put(asciiKey);
        put(value);
        put(LineEnd);
    }
    void line(QByteArrayView asciiKey, QByteArrayView encodedValue)
    {
        put(asciiKey);
        put(encodedValue);
        put(LineEnd);
    }
    void lines(std::initializer_list<QByteArrayView> asciiLines)
    {
        for (QByteArrayView ascii : asciiLines)
            line(ascii);
    }

    QByteArray encode(QStringView text) { return m_encoder.encode(text); }
    QByteArray take()
    {
        m_bytes.truncate(m_used);
        return std::move(m_bytes);
    }

private:
    static constexpr QByteArrayView LineEnd{"\r\n"};

    // The buffer is sized ahead and filled by copying; it doubles when the estimate falls short.
    char* room(qsizetype bytes)
    {
        if (m_used + bytes > m_bytes.size())
            m_bytes.resize(std::max(2 * m_bytes.size(), m_used + bytes));
        return m_bytes.data() + m_used;
    }
    void put(QByteArrayView bytes)
    {
        if (bytes.isEmpty()) // an empty view may carry no pointer at all, which memcpy must not see
            return;
        std::memcpy(room(bytes.size()), bytes.data(), static_cast<size_t>(bytes.size()));
        m_used += bytes.size();
    }
    void put(QStringView text)
    {
        if (text.isEmpty())
            return;
        char* const start = room(m_encoder.requiredSpace(text.size()));
        m_used += m_encoder.appendToBuffer(start, text) - start;
    }

    QByteArray m_bytes;
    qsizetype m_used = 0;
    QStringEncoder m_encoder{QStringConverter::System};
};

// An integer written as ASCII digits into a small buffer of its own: the numbers of tens of
// thousands of tracks go into the file without a text allocation each.
class AsciiNumber
{
public:
    explicit AsciiNumber(qint64 value, bool signBlanks = false)
    {
        char* p = m_chars;
        if (signBlanks && value >= 0)
            *p++ = ' ';
        p = std::to_chars(p, m_chars + sizeof m_chars - 1, value).ptr;
        if (signBlanks)
            *p++ = ' ';
        m_size = p - m_chars;
    }
    QByteArrayView view() const { return {m_chars, m_size}; }

private:
    char m_chars[24];
    qsizetype m_size = 0;
};

// floor of the size text (binary double) less the 44-byte canonical WAV header, in the number form
// that puts a blank where a positive sign would go and one blank after the digits: " 5292000 ".
AsciiNumber audioSizeText(QStringView sizeText)
{
    // A size text always holds a file length; the clamp only keeps a malformed text from
    // overflowing the integer conversion.
    const double limit = 9.0e18;
    const double parsed = std::floor(parseTableText(sizeText));
    const qint64 size = static_cast<qint64>(std::isnan(parsed) ? 0.0 : std::clamp(parsed, -limit, limit)) - 44;
    return AsciiNumber(size, true);
}

// A start under one second is written as zero; otherwise h, m and the hundredths come from the
// text's binary double and the whole seconds from the exact text, so 12.29 gives 00:00:12:28.
// A row whose elapsed text is missing (a drop that stopped before the totals were rebuilt) reads as
// an empty text, which parses to 0 and so starts at zero too.
QString sceneTimeText(QStringView elapsedText)
{
    if (std::floor(parseTableText(elapsedText)) == 0.0)
        return QStringLiteral(u"00:00:00:00");
    return TimeText(sceneTimeFields(elapsedText));
}

void writeSettings(LineWriter& out, const QString& dir)
{
    out.lines({"Section=Settings", "{"});
    out.line("Destination Folder=", dir);
    out.lines({"Item=Palette",
               "{",
               "Name=DefaultPalette",
               "Color 0=0, 0, 255",
               "Color 1=255, 0, 0",
               "Color 2=0, 0, 0",
               "Color 3=255, 255, 255",
               "Color 4=0, 255, 0",
               "Color 5=255, 0, 255",
               "Color 6=255, 255, 0",
               "Color 7=0, 125, 125",
               "Color 8=125, 125, 125",
               "Color 9=225, 225, 225",
               "Color 10=125, 0, 0",
               "Color 11=0, 125, 0",
               "Color 12=0, 0, 125",
               "Color 13=222, 0, 255",
               "Color 14=222, 125, 0",
               "Color 15=125, 0, 125",
               "}",
               "}"});
}

void writeContent(LineWriter& out, const TrackTable& table, QByteArrayView picturePath)
{
    const int n = table.rowCount();
    out.lines({"Section=Content", "{", "Item=Segment", "{", "Name=Segment_1", "Display Mode=4:3", "Resolution=720x480",
               "Force=No", "Item=Video Stream", "{", "Coding Mode=Mpeg-2", "Standard=NTSC", "CC Field 1=No",
               "CC Field 2=No"});
    // Every track shows the same still picture for its own duration.
    for (int row = 0; row < n; ++row) {
        out.lines({"Item=Video Play", "{"});
        out.line("File=", picturePath);
        out.line("Size=0");
        out.line("Duration=", table.text(TrackTable::Time, row));
        out.line("}");
    }
    out.lines({"}", "Item=Audio Stream", "{", "Stream Number=1", "Language Extension=1", "Delay=0", "Type=8491",
               "Frame Size=960"});
    for (int row = 0; row < n; ++row) {
        out.lines({"Item=Audio Play", "{"});
        out.line("File=", table.text(TrackTable::Fullpath, row));
        out.line("Size=", audioSizeText(table.text(TrackTable::Size, row)).view());
        out.line("}");
    }
    out.lines({"}", "Item=Scene List", "{"});
    for (int row = 0; row < n; ++row) {
        out.lines({"Item=Scene", "{"});
        out.line("Name=Segment_1_scn", AsciiNumber(row + 1).view());
        out.line("Scene Time=", sceneTimeText(table.text(TrackTable::Elapsed, row)));
        out.lines({"Uop=00000000", "}"});
    }
    out.lines({"}", "}", "}"});
}

// The four program chains share one body; they differ in name, menu, links, pre-command and programs.
struct ChainParts
{
    QByteArrayView opener;
    QByteArrayView name;
    QByteArrayView menuId;
    std::initializer_list<QByteArrayView> links;
    QByteArrayView preCommand; // empty: none
};

template <typename ProgramWriter>
void writeChain(LineWriter& out, const ChainParts& chain, ProgramWriter writePrograms)
{
    out.lines({chain.opener, "{"});
    out.line("Name=", chain.name);
    out.line("Menu ID=", chain.menuId);
    out.line("Uop=00000000");
    out.lines(chain.links);
    out.lines({"PG Playback Mode=Sequential Playback", "Repeat Times=0", "PGC Still Time=0", "Palette=DefaultPalette",
               "Item=Pre Commands", "{"});
    if (!chain.preCommand.isEmpty())
        out.line(chain.preCommand);
    out.lines({"}", "Item=Post Commands", "{", "}", "Item=Cell Commands", "{", "}", "Item=Program List", "{"});
    writePrograms();
    out.lines({"}", "}"});
}

void writeNavigation(LineWriter& out, int n)
{
    const auto noPrograms = [] {};
    out.lines({"Section=Navigation", "{"});
    writeChain(out, {"Item=First PGC", "FP", "No Menu", {}, "JumpTT VTS01_TTL01"}, noPrograms);

    out.lines({"Item=VMG", "{", "Item=Language", "{", "Name=Unspecified_0", "Language=unspecified"});
    writeChain(out, {"Item=PGC", "Unspecified_title", "Title Menu", {"Next PGC=", "GoUp PGC="}, "JumpTT VTS01_TTL01"},
               noPrograms);
    out.lines({"}", "}"});

    out.lines({"Item=VTS01", "{", "Item=Language", "{", "Name=Unspecified_1", "Language=unspecified"});
    writeChain(out, {"Item=PGC", "Unspecified_root", "Root Menu", {"Next PGC=", "GoUp PGC="}, "JumpVTS_TT VTS01_TTL01"},
               noPrograms);
    out.line("}");

    out.lines({"Item=Title", "{", "Name=VTS01_TTL01", "Uop=0"});
    writeChain(out, {"Item=PGC", "VTS01_TTL01_PGC1", "Title Entry", {"Next PGC=", "Prev PGC=", "GoUp PGC="}, {}},
               [&out, n] {
                   for (int k = 1; k <= n; ++k) {
                       const AsciiNumber number(k);
                       out.lines({"Item=Program", "{"});
                       out.line("Name=VTS01_TTL01_pg", number.view());
                       out.lines({"Item=Cell", "{"});
                       out.line("Name=VTS01_TTL01_cell", number.view());
                       out.line("Linked Scene=Segment_1_scn", number.view());
                       out.lines({"Command=", "Cell Still Time=0", "Access Restriction Flag=Permitted", "}", "}"});
                   }
               });
    out.lines({"Item=Part of Title List", "{"});
    for (int k = 1; k <= n; ++k)
        out.line("Item=VTS01_TTL01_pg", AsciiNumber(k).view());
    out.lines({"}", "}", "}", "}"});
}

// QSaveFile writes beside the target and renames over it only when every byte went out, so a
// failure (a full disk, a folder of that name) leaves the earlier file untouched.
bool replaceFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

// Trailing separators are dropped so the appended names always get exactly one.
QString nativeProgramDir(const QString& programDir)
{
    QString dir = QDir::toNativeSeparators(programDir);
    while (dir.endsWith(QDir::separator()))
        dir.chop(1);
    return dir;
}

QString projectFilePath(const QString& programDir)
{
    return nativeProgramDir(programDir) + QDir::separator() + OutputTexts::ProjectFileName;
}

QString wavListPath(const QString& programDir)
{
    return nativeProgramDir(programDir) + QDir::separator() + OutputTexts::WavListFileName;
}

QByteArray projectFileBytes(const TrackTable& table, const QString& programDir)
{
    const QString dir = nativeProgramDir(programDir);
    const QString picturePath = dir + QDir::separator() + OutputTexts::PictureFileName;
    const int n = table.rowCount();

    // Some 3,000 fixed bytes and about 400 per track beyond its two paths (more for non-ASCII
    // paths); a generous guess means the buffer is filled without ever being copied.
    qsizetype expected = 4096 + 2 * dir.size();
    for (int row = 0; row < n; ++row)
        expected += 480 + 2 * (picturePath.size() + table.text(TrackTable::Fullpath, row).size());

    LineWriter out(expected);
    writeSettings(out, dir);
    writeContent(out, table, out.encode(picturePath));
    writeNavigation(out, n);
    return out.take();
}

QByteArray wavListBytes(const TrackTable& table)
{
    const int n = table.rowCount();
    qsizetype expected = 0;
    for (int row = 0; row < n; ++row)
        expected += table.text(TrackTable::Name, row).size() + 2;

    LineWriter out(expected);
    for (int row = 0; row < n; ++row) {
        // The title is the name before its last "."; a name with no "." is a title as it stands.
        const QString name = table.text(TrackTable::Name, row);
        const qsizetype dot = name.lastIndexOf(u'.');
        out.line({}, dot < 0 ? QStringView(name) : QStringView(name).left(dot));
    }
    return out.take();
}

bool WriteProjectFile(const TrackTable& table, const QString& programDir)
{
    return replaceFile(projectFilePath(programDir), projectFileBytes(table, programDir));
}

bool WriteWavList(const TrackTable& table, const QString& programDir)
{
    return replaceFile(wavListPath(programDir), wavListBytes(table));
}
