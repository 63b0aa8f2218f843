// The cue sheet reader: lines to tracks, tracks to spans of CD frames, CD frames to sample frames.
#include "cuesheet.h"

#include "audiodecoder.h"
#include "convertfile.h"
#include "cuetexts.h"
#include "textdecoding.h"
#include "trackname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Real sheets are a few kilobytes; anything this large is not one.
constexpr qint64 MaxSheetBytes = qint64(1) << 20;
// How much of a line the refusal quotes.
constexpr qsizetype QuotedLineChars = 40;

struct Index
{
    int number = 0;
    qint64 position = 0; // CD frames from the start of its file
    int file = 0;        // which FILE line it follows
};

struct Track
{
    int number = 0;
    bool audio = false;
    QString title;
    QList<Index> indexes;

    const Index* index01() const
    {
        for (const Index& index : indexes)
            if (index.number == 1)
                return &index;
        return nullptr;
    }
    // Where the track begins as the end of the track before: its INDEX 01, else, for a track that is
    // not audio, its first index; none for a data track without any.
    const Index* start() const
    {
        const Index* one = index01();
        return one || audio || indexes.isEmpty() ? one : &indexes.first();
    }
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The first word of a line and the rest with its leading blanks removed.
std::pair<QString, QString> splitWord(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && !isBlank(text.at(end)))
        ++end;
    qsizetype rest = end;
    while (rest < text.size() && isBlank(text.at(rest)))
        ++rest;
    return {text.left(end), text.mid(rest)};
}

QStringList words(const QString& text)
{
    QStringList list;
    qsizetype at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text.at(at)))
            ++at;
        const qsizetype start = at;
        while (at < text.size() && !isBlank(text.at(at)))
            ++at;
        if (at > start)
            list.append(text.mid(start, at - start));
    }
    return list;
}

// A quoted value runs to the line's last quote, so a title holding quotes of its own survives; a
// value without a closing quote runs to the end of the line.
QString quotedValue(const QString& rest)
{
    const qsizetype close = rest.lastIndexOf(u'"');
    return close > 0 ? rest.mid(1, close - 1) : rest.mid(1);
}

QString value(const QString& rest)
{
    return (rest.startsWith(u'"') ? quotedValue(rest) : rest).trimmed();
}

// "FILE name TYPE": an unquoted name may hold blanks, so the type is taken from the end of the line.
std::optional<QString> fileValue(const QString& rest)
{
    if (rest.startsWith(u'"')) {
        const QString name = quotedValue(rest);
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    }
    QString text = rest.trimmed();
    const qsizetype lastBlank = std::max(text.lastIndexOf(u' '), text.lastIndexOf(u'\t'));
    if (lastBlank > 0) {
        static const QStringList types = {u"WAVE"_s, u"FLAC"_s, u"MP3"_s, u"AIFF"_s, u"BINARY"_s, u"MOTOROLA"_s};
        if (types.contains(text.mid(lastBlank + 1), Qt::CaseInsensitive))
            text = text.left(lastBlank).trimmed();
    }
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Plain ASCII digits only, at most maxValue.
std::optional<qint64> number(const QString& text, qint64 maxValue)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 n = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
        if (n > maxValue)
            return std::nullopt;
    }
    return n;
}

// "mm:ss:ff": minutes of any width (within MaxCdFrames), seconds below 60, frames below 75.
std::optional<qint64> cdTime(const QString& text)
{
    const QStringList fields = text.split(u':');
    if (fields.size() != 3)
        return std::nullopt;
    const auto minutes = number(fields.at(0), MaxCdFrames / (60 * CdFramesPerSecond));
    const auto seconds = number(fields.at(1), 59);
    const auto frames = number(fields.at(2), CdFramesPerSecond - 1);
    if (!minutes || !seconds || !frames)
        return std::nullopt;
    const qint64 total = (*minutes * 60 + *seconds) * CdFramesPerSecond + *frames;
    if (total > MaxCdFrames)
        return std::nullopt;
    return total;
}

// mm:ss:ff, minutes at least two digits.
QString cdTimeText(qint64 cdFrames)
{
    const qint64 seconds = cdFrames / CdFramesPerSecond;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(cdFrames % CdFramesPerSecond, 2, 10, QLatin1Char('0'));
}

QString badLine(int lineNumber, const QString& line)
{
    QString quoted = line.trimmed();
    if (quoted.size() > QuotedLineChars)
        quoted = quoted.left(QuotedLineChars) + u'…';
    return CueTexts::BadLine.arg(lineNumber).arg(quoted);
}

CueSheet refused(const QString& reason)
{
    CueSheet sheet;
    sheet.refusal = reason;
    return sheet;
}

// The last path component, whichever separator the writing machine used.
QString lastComponent(const QString& name)
{
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return name.mid(cut + 1);
}

// name in folder. Not QDir::filePath: it takes a name starting with ":" for one of Qt's resources.
QString inFolder(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder) + u'/' + name;
}

// Builds the entries once every line is read; see CueEntry for the rules of a span.
CueSheet entriesOf(const QList<Track>& tracks, const QStringList& files, const QString& folder)
{
    CueSheet sheet;
    for (const Track& track : tracks)
        if (track.audio && !track.index01())
            return refused(CueTexts::NoIndex01.arg(trackNumberText(track.number)));
    if (std::none_of(tracks.cbegin(), tracks.cend(), [](const Track& t) { return t.audio; }))
        return refused(CueTexts::NoAudioTrack);

    // Positions within a file must not go back, in the order the sheet gives them; a track that goes
    // behind a position seen before is refused (comparing with the furthest position so far also
    // keeps the accepted spans from overlapping).
    QList<bool> backwards(tracks.size(), false);
    QHash<int, qint64> furthest;
    QHash<int, qsizetype> firstTrackInFile;
    for (qsizetype t = 0; t < tracks.size(); ++t) {
        int lastNumber = -1;
        for (const Index& index : tracks.at(t).indexes) {
            firstTrackInFile.insert(index.file, firstTrackInFile.value(index.file, t));
            if (index.number <= lastNumber)
                backwards[t] = true;
            lastNumber = index.number;
            auto seen = furthest.find(index.file);
            if (seen == furthest.end())
                furthest.insert(index.file, index.position);
            else if (index.position < *seen)
                backwards[t] = true;
            else
                *seen = index.position;
        }
    }

    // Where each track ends: the start of the next track in the same file, whichever files the
    // tracks between are in.
    QList<qint64> nextStart(tracks.size(), -1);
    QList<bool> nextIsData(tracks.size(), false);
    QHash<int, std::pair<qint64, bool>> followingStart; // the position, and whether a data track starts there
    for (qsizetype t = tracks.size() - 1; t >= 0; --t) {
        const Index* start = tracks.at(t).start();
        if (!start)
            continue;
        const auto following = followingStart.value(start->file, {-1, false});
        nextStart[t] = following.first;
        nextIsData[t] = following.second;
        followingStart.insert(start->file, {start->position, !tracks.at(t).audio});
    }

    const Index* first = tracks.first().start();
    sheet.leftOutCd = first ? first->position : 0;
    for (qsizetype t = 0; t < tracks.size(); ++t) {
        const Track& track = tracks.at(t);
        if (!track.audio) {
            sheet.dataTracks.append(track.number);
            continue;
        }
        const Index& start = *track.index01();
        CueEntry entry;
        entry.track = track.number;
        entry.title = track.title;
        entry.fileName = files.at(start.file);
        entry.startCd = start.position;
        // A file first reached by this track (and not the sheet's first): its opening audio, e.g. a
        // gap written at the head of the next track's file, has no other track to go to.
        if (t > 0 && firstTrackInFile.value(start.file) == t)
            entry.startCd = 0;
        entry.endCd = nextStart.at(t);
        entry.endsAtData = nextIsData.at(t);

        const QString base = lastComponent(entry.fileName);
        if (base.isEmpty() || base == u"."_s || base == u".."_s)
            entry.refusal = CueTexts::MissingFile.arg(entry.fileName);
        else
            entry.sourcePath = inFolder(folder, base);
        if (entry.convertible() && (backwards.at(t) || (entry.endCd >= 0 && entry.endCd <= entry.startCd)))
            entry.refusal = CueTexts::IndexesBackwards;
        sheet.entries.append(entry);
    }
    return sheet;
}

// The file a sheet names, or the one it most likely means: the same name under another case, else
// the same base name with another extension that the decoding library reads (rippers' sheets often
// name the WAV image that was later compressed to FLAC). names: the folder's files, listed once.
QString findAudioFile(const QString& path, const std::function<const QStringList&()>& names, const FormatProbe& probe)
{
    const QFileInfo wanted(path);
    if (wanted.isFile())
        return path;
    const QString folder = wanted.absolutePath();
    for (const QString& name : names())
        if (name.compare(wanted.fileName(), Qt::CaseInsensitive) == 0)
            return inFolder(folder, name);
    for (const QString& name : names()) {
        const QFileInfo candidate(inFolder(folder, name));
        if (candidate.completeBaseName().compare(wanted.completeBaseName(), Qt::CaseInsensitive) == 0 &&
            candidate.suffix().compare(u"cue"_s, Qt::CaseInsensitive) != 0 && probe(candidate.filePath()).has_value())
            return candidate.filePath();
    }
    return {};
}

} // namespace

QString CueEntry::displayTitle() const
{
    return title.isEmpty() ? trackNumberText(track) : title;
}

QString CueEntry::outputBaseName() const
{
    const QString named = trackBaseName(track, title, {});
    if (!named.isEmpty())
        return named;
    return trackBaseName(track, QFileInfo(lastComponent(fileName)).completeBaseName(), trackNumberText(track));
}

QString CueSheet::note() const
{
    QStringList notes;
    if (leftOutCd > 0)
        notes.append(CueTexts::LeftOut.arg(QString::number(double(leftOutCd) / double(CdFramesPerSecond), 'f', 2)));
    if (!dataTracks.isEmpty()) {
        QStringList numbers;
        for (const int track : dataTracks)
            numbers.append(QString::number(track));
        notes.append(CueTexts::DataTracksLeftOut.arg(numbers.join(u'、')));
    }
    return notes.join(u' ');
}

CueSheet parseCueSheet(const QByteArray& bytes, const QString& folder)
{
    const std::optional<QString> text = decodeUtf8OrShiftJis(bytes);
    if (!text)
        return refused(CueTexts::UnknownEncoding);
    QString normalised = *text;
    normalised.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    const QStringList lines = normalised.split(u'\n');

    QStringList files;
    QHash<QString, int> fileSlots; // a file's place in files, by the name looked for
    int current = -1;              // the FILE the lines are in
    QList<Track> tracks;
    QString album;
    QString performer;
    // A track before any FILE line is a fault of its line, unless the sheet names no file at all.
    const bool namesAFile = std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return splitWord(line.trimmed()).first.compare(u"FILE"_s, Qt::CaseInsensitive) == 0;
    });
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        const int lineNumber = int(std::min<qsizetype>(n + 1, 0x7FFFFFFF));
        const auto [word, rest] = splitWord(line.trimmed());
        const QString keyword = word.toUpper();
        if (keyword == u"FILE"_s) {
            const std::optional<QString> name = fileValue(rest);
            if (!name)
                return refused(badLine(lineNumber, line));
            // A sheet naming the same file again (some write a FILE line before every track) goes on
            // in that file: its positions still count from the file's start.
            const QString file = lastComponent(*name);
            current = fileSlots.value(file, int(files.size()));
            if (current == files.size()) {
                fileSlots.insert(file, current);
                files.append(*name);
            }
        } else if (keyword == u"TRACK"_s) {
            const QStringList fields = words(rest);
            const auto trackNumber = fields.size() == 2 ? number(fields.at(0), 99) : std::nullopt;
            if (current < 0 && !namesAFile)
                return refused(CueTexts::NoFile);
            if (current < 0 || !trackNumber || *trackNumber < 1)
                return refused(badLine(lineNumber, line));
            Track track;
            track.number = int(*trackNumber);
            track.audio = fields.at(1).compare(u"AUDIO"_s, Qt::CaseInsensitive) == 0;
            tracks.append(track);
        } else if (keyword == u"INDEX"_s) {
            const QStringList fields = words(rest);
            const auto indexNumber = fields.size() == 2 ? number(fields.at(0), 99) : std::nullopt;
            const auto position = fields.size() == 2 ? cdTime(fields.at(1)) : std::nullopt;
            if (tracks.isEmpty() || !indexNumber || !position)
                return refused(badLine(lineNumber, line));
            tracks.last().indexes.append(Index{int(*indexNumber), *position, current});
        } else if (keyword == u"TITLE"_s) {
            // A TITLE before the first TRACK is the album's.
            if (!tracks.isEmpty())
                tracks.last().title = value(rest);
            else
                album = value(rest);
        } else if (keyword == u"PERFORMER"_s) {
            // Before the first TRACK, the album's artist; a track's own performer names no album.
            if (tracks.isEmpty())
                performer = value(rest);
        }
        // REM, FLAGS, PREGAP (silence that is in no file), ... change no span.
    }
    if (tracks.isEmpty())
        return refused(CueTexts::NoAudioTrack);
    CueSheet sheet = entriesOf(tracks, files, folder);
    if (sheet.refusal.isEmpty()) {
        sheet.album = album;
        sheet.performer = performer;
    }
    return sheet;
}

qint64 cdFramesToSamples(qint64 cdFrames, qint32 rate)
{
    if (cdFrames < 0 || cdFrames > MaxCdFrames || rate <= 0)
        return -1;
    // At most (2^31 - 1)^2 + 37: inside 64 bits. 75 is odd, so the nearest is never a tie.
    return (cdFrames * rate + CdFramesPerSecond / 2) / CdFramesPerSecond;
}

SampleSpan sampleSpan(qint64 startCd, qint64 endCd, qint32 rate, qint64 fileFrames)
{
    SampleSpan span;
    // The file's length for the refusal, in whole CD frames; a file longer than any index can reach
    // never needs it, so it is capped where the product would leave 64 bits.
    qint64 fileCd = 0;
    if (rate > 0 && fileFrames > 0)
        fileCd = fileFrames / rate >= MaxCdFrames / CdFramesPerSecond
                     ? MaxCdFrames
                     : fileFrames / rate * CdFramesPerSecond + fileFrames % rate * CdFramesPerSecond / rate;
    const qint64 start = cdFramesToSamples(startCd, rate);
    // Only the conversion, reading the file, finds where it ends: the span is taken as written.
    if (fileFrames == SourceFormat::UnknownFrames && start >= 0) {
        const qint64 end = endCd < 0 ? -1 : cdFramesToSamples(endCd, rate);
        if (endCd >= 0 && end <= start) {
            span.refusal = CueTexts::IndexesBackwards;
            return span;
        }
        span.startFrame = start;
        span.frameCount = endCd < 0 ? ConvertJob::AllFrames : end - start;
        return span;
    }
    if (start < 0 || start >= fileFrames) {
        span.refusal = CueTexts::IndexPastEnd.arg(cdTimeText(std::max<qint64>(startCd, 0)), cdTimeText(fileCd));
        return span;
    }
    const qint64 end = endCd < 0 ? fileFrames : cdFramesToSamples(endCd, rate);
    if (end > fileFrames) {
        span.refusal = CueTexts::IndexPastEnd.arg(cdTimeText(endCd), cdTimeText(fileCd));
        return span;
    }
    if (end <= start) {
        span.refusal = CueTexts::IndexesBackwards;
        return span;
    }
    span.startFrame = start;
    span.frameCount = end - start;
    return span;
}

void resolveCueSheet(CueSheet& sheet, const FormatProbe& probe)
{
    struct Found
    {
        QString path;
        SourceFormat format;
    };
    QHash<QString, Found> found;
    // Every source lies in the sheet's folder; its listing is only needed when a name is not there.
    QHash<QString, QStringList> listings;
    for (CueEntry& entry : sheet.entries) {
        if (!entry.convertible())
            continue;
        auto known = found.find(entry.sourcePath);
        if (known == found.end()) {
            const QString folder = QFileInfo(entry.sourcePath).absolutePath();
            const QString path = findAudioFile(
                entry.sourcePath,
                [&]() -> const QStringList& {
                    auto listing = listings.find(folder);
                    if (listing == listings.end())
                        listing = listings.insert(folder, QDir(folder).entryList(QDir::Files, QDir::Name));
                    return *listing;
                },
                probe);
            known = found.insert(entry.sourcePath,
                                 Found{path, path.isEmpty() ? SourceFormat{} : probe(path).value_or(SourceFormat{})});
        }
        if (known->path.isEmpty()) {
            entry.refusal = CueTexts::MissingFile.arg(entry.fileName);
            continue;
        }
        entry.sourcePath = known->path;
        entry.format = known->format;
        if (known->format.channels <= 0 || known->format.rate <= 0) {
            entry.refusal = CueTexts::UnreadableFile.arg(entry.fileName);
            continue;
        }
        // A data track after the audio's end: the audio runs to the end of its file.
        const qint64 frames = known->format.frames;
        const bool dataPastEnd = entry.endsAtData && frames != SourceFormat::UnknownFrames &&
                                 cdFramesToSamples(entry.endCd, known->format.rate) > frames;
        const SampleSpan span = sampleSpan(entry.startCd, dataPastEnd ? -1 : entry.endCd, known->format.rate, frames);
        entry.startFrame = span.startFrame;
        entry.frameCount = span.frameCount;
        entry.refusal = span.refusal;
    }
}

bool isCueSheetPath(const QString& path)
{
    return path.endsWith(QStringLiteral(".cue"), Qt::CaseInsensitive);
}

CueSheet loadCueSheet(const QString& path, const FormatProbe& probe)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(CueTexts::Unreadable);
    // Read one byte past the limit rather than trust the size: a pipe or a device has none.
    const QByteArray bytes = file.read(MaxSheetBytes + 1);
    if (bytes.size() > MaxSheetBytes)
        return refused(CueTexts::TooLarge);
    if (file.error() != QFileDevice::NoError)
        return refused(CueTexts::Unreadable);
    CueSheet sheet = parseCueSheet(bytes, QFileInfo(path).absolutePath());
    resolveCueSheet(sheet, probe);
    return sheet;
}
