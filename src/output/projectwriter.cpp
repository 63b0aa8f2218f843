// Writes the authoring tool's project file and the title list from the track table.
#include "projectwriter.h"

#include "intake/numbertexts.h"
#include "table/tracktable.h"
#include "texts.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>

namespace {

const QStringView LineEnd = u"\r\n";

// Appends whole lines to one growing text; the file is built in memory with no quadratic work, so
// tens of thousands of tracks cost one pass.
class LineWriter
{
public:
    explicit LineWriter(qsizetype expectedChars) { m_text.reserve(expectedChars); }

    void line(QStringView text)
    {
        m_text.append(text);
        m_text.append(LineEnd);
    }
    void line(QStringView key, QStringView value)
    {
        m_text.append(key);
        m_text.append(value);
        m_text.append(LineEnd);
    }
    void lines(std::initializer_list<QStringView> texts)
    {
        for (QStringView text : texts)
            line(text);
    }

    // The output files are in the system's 8-bit code page, as the authoring tool reads them.
    QByteArray encoded() const
    {
        QStringEncoder encoder(QStringConverter::System);
        return encoder.encode(m_text);
    }

private:
    QString m_text;
};

// floor of the size text (binary double) less the 44-byte canonical WAV header, in the number form
// that puts a blank where a positive sign would go and one blank after the digits: " 5292000 ".
QString audioSizeText(QStringView sizeText)
{
    // A size text always holds a file length; the clamp only keeps a malformed text from
    // overflowing the integer conversion.
    const double limit = 9.0e18;
    const double parsed = std::floor(parseTableText(sizeText));
    const qint64 size = static_cast<qint64>(std::isnan(parsed) ? 0.0 : std::clamp(parsed, -limit, limit)) - 44;
    const QString digits = integerText(size);
    return size < 0 ? digits + u' ' : u' ' + digits + u' ';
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
    out.lines({u"Section=Settings", u"{"});
    out.line(u"Destination Folder=", dir);
    out.lines({u"Item=Palette",
               u"{",
               u"Name=DefaultPalette",
               u"Color 0=0, 0, 255",
               u"Color 1=255, 0, 0",
               u"Color 2=0, 0, 0",
               u"Color 3=255, 255, 255",
               u"Color 4=0, 255, 0",
               u"Color 5=255, 0, 255",
               u"Color 6=255, 255, 0",
               u"Color 7=0, 125, 125",
               u"Color 8=125, 125, 125",
               u"Color 9=225, 225, 225",
               u"Color 10=125, 0, 0",
               u"Color 11=0, 125, 0",
               u"Color 12=0, 0, 125",
               u"Color 13=222, 0, 255",
               u"Color 14=222, 125, 0",
               u"Color 15=125, 0, 125",
               u"}",
               u"}"});
}

void writeContent(LineWriter& out, const TrackTable& table, const QString& picturePath)
{
    const int n = table.rowCount();
    out.lines({u"Section=Content", u"{", u"Item=Segment", u"{", u"Name=Segment_1", u"Display Mode=4:3",
               u"Resolution=720x480", u"Force=No", u"Item=Video Stream", u"{", u"Coding Mode=Mpeg-2", u"Standard=NTSC",
               u"CC Field 1=No", u"CC Field 2=No"});
    // Every track shows the same still picture for its own duration.
    for (int row = 0; row < n; ++row) {
        out.lines({u"Item=Video Play", u"{"});
        out.line(u"File=", picturePath);
        out.line(u"Size=0");
        out.line(u"Duration=", table.text(TrackTable::Time, row));
        out.line(u"}");
    }
    out.lines({u"}", u"Item=Audio Stream", u"{", u"Stream Number=1", u"Language Extension=1", u"Delay=0", u"Type=8491",
               u"Frame Size=960"});
    for (int row = 0; row < n; ++row) {
        out.lines({u"Item=Audio Play", u"{"});
        out.line(u"File=", table.text(TrackTable::Fullpath, row));
        out.line(u"Size=", audioSizeText(table.text(TrackTable::Size, row)));
        out.line(u"}");
    }
    out.lines({u"}", u"Item=Scene List", u"{"});
    for (int row = 0; row < n; ++row) {
        out.lines({u"Item=Scene", u"{"});
        out.line(u"Name=Segment_1_scn", integerText(row + 1));
        out.line(u"Scene Time=", sceneTimeText(table.text(TrackTable::Elapsed, row)));
        out.lines({u"Uop=00000000", u"}"});
    }
    out.lines({u"}", u"}", u"}"});
}

// The four program chains share one body; they differ in name, menu, links, pre-command and programs.
struct ChainParts
{
    QStringView opener;
    QStringView name;
    QStringView menuId;
    std::initializer_list<QStringView> links;
    QStringView preCommand; // empty: none
};

template <typename ProgramWriter>
void writeChain(LineWriter& out, const ChainParts& chain, ProgramWriter writePrograms)
{
    out.lines({chain.opener, u"{"});
    out.line(u"Name=", chain.name);
    out.line(u"Menu ID=", chain.menuId);
    out.line(u"Uop=00000000");
    out.lines(chain.links);
    out.lines({u"PG Playback Mode=Sequential Playback", u"Repeat Times=0", u"PGC Still Time=0",
               u"Palette=DefaultPalette", u"Item=Pre Commands", u"{"});
    if (!chain.preCommand.isEmpty())
        out.line(chain.preCommand);
    out.lines({u"}", u"Item=Post Commands", u"{", u"}", u"Item=Cell Commands", u"{", u"}", u"Item=Program List", u"{"});
    writePrograms();
    out.lines({u"}", u"}"});
}

void writeNavigation(LineWriter& out, int n)
{
    const auto noPrograms = [] {};
    out.lines({u"Section=Navigation", u"{"});
    writeChain(out, {u"Item=First PGC", u"FP", u"No Menu", {}, u"JumpTT VTS01_TTL01"}, noPrograms);

    out.lines({u"Item=VMG", u"{", u"Item=Language", u"{", u"Name=Unspecified_0", u"Language=unspecified"});
    writeChain(out,
               {u"Item=PGC", u"Unspecified_title", u"Title Menu", {u"Next PGC=", u"GoUp PGC="}, u"JumpTT VTS01_TTL01"},
               noPrograms);
    out.lines({u"}", u"}"});

    out.lines({u"Item=VTS01", u"{", u"Item=Language", u"{", u"Name=Unspecified_1", u"Language=unspecified"});
    writeChain(
        out, {u"Item=PGC", u"Unspecified_root", u"Root Menu", {u"Next PGC=", u"GoUp PGC="}, u"JumpVTS_TT VTS01_TTL01"},
        noPrograms);
    out.line(u"}");

    out.lines({u"Item=Title", u"{", u"Name=VTS01_TTL01", u"Uop=0"});
    writeChain(out, {u"Item=PGC", u"VTS01_TTL01_PGC1", u"Title Entry", {u"Next PGC=", u"Prev PGC=", u"GoUp PGC="}, {}},
               [&out, n] {
                   for (int k = 1; k <= n; ++k) {
                       const QString number = integerText(k);
                       out.lines({u"Item=Program", u"{"});
                       out.line(u"Name=VTS01_TTL01_pg", number);
                       out.lines({u"Item=Cell", u"{"});
                       out.line(u"Name=VTS01_TTL01_cell", number);
                       out.line(u"Linked Scene=Segment_1_scn", number);
                       out.lines({u"Command=", u"Cell Still Time=0", u"Access Restriction Flag=Permitted", u"}", u"}"});
                   }
               });
    out.lines({u"Item=Part of Title List", u"{"});
    for (int k = 1; k <= n; ++k)
        out.line(u"Item=VTS01_TTL01_pg", integerText(k));
    out.lines({u"}", u"}", u"}", u"}"});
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

    // About 1,600 fixed characters plus some 560 per track beyond its two paths; a close guess saves
    // the copies of a growing buffer.
    qsizetype expected = 2048 + dir.size();
    for (int row = 0; row < n; ++row)
        expected += 600 + picturePath.size() + table.text(TrackTable::Fullpath, row).size();

    LineWriter out(expected);
    writeSettings(out, dir);
    writeContent(out, table, picturePath);
    writeNavigation(out, n);
    return out.encoded();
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
        out.line(dot < 0 ? QStringView(name) : QStringView(name).left(dot));
    }
    return out.encoded();
}

bool WriteProjectFile(const TrackTable& table, const QString& programDir)
{
    return replaceFile(projectFilePath(programDir), projectFileBytes(table, programDir));
}

bool WriteWavList(const TrackTable& table, const QString& programDir)
{
    return replaceFile(wavListPath(programDir), wavListBytes(table));
}
