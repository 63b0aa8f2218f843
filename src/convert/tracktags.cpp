// Reading tags through the decoding library (and libFLAC for the disc number) and ordering by them.
#include "tracktags.h"

#include "chunkwalk.h"
#include "textdecoding.h"
#include "trackname.h"

#include <FLAC/metadata.h>
#include <sndfile.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

constexpr int MaxTagNumber = 9999;

QString tagText(const char* bytes)
{
    if (!bytes)
        return {};
    return decodeUtf8OrShiftJis(QByteArray(bytes)).value_or(QString()).trimmed();
}

struct SndfileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};

struct FlacMetadataDeleter
{
    void operator()(FLAC__StreamMetadata* block) const { FLAC__metadata_object_delete(block); }
};

// DISCNUMBER from a FLAC file's Vorbis comment block; 0 for other files or none.
int flacDiscNumber(const QByteArray& path)
{
    FLAC__StreamMetadata* raw = nullptr;
    if (!FLAC__metadata_get_tags(path.constData(), &raw) || !raw)
        return 0;
    const std::unique_ptr<FLAC__StreamMetadata, FlacMetadataDeleter> tags(raw);
    const int at = FLAC__metadata_object_vorbiscomment_find_entry_from(tags.get(), 0, "DISCNUMBER");
    if (at < 0)
        return 0;
    const FLAC__StreamMetadata_VorbisComment_Entry& entry = tags->data.vorbis_comment.comments[at];
    // "NAME=value", not terminated; the name matched, so "=" is there.
    const QByteArray comment(reinterpret_cast<const char*>(entry.entry), qsizetype(entry.length));
    const qsizetype equals = comment.indexOf('=');
    return equals < 0 ? 0 : tagNumber(QString::fromUtf8(comment.mid(equals + 1)));
}

} // namespace

TrackTags readTrackTags(const QString& path)
{
    TrackTags tags;
    // The same walk as before a probe or a conversion: a file that would hang the decoding
    // library's open is not given to it, and has no tags.
    if (walkChunks(path) == ChunkWalk::Impossible)
        return tags;
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || encoded.contains('\0'))
        return tags;
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(encoded.constData(), SFM_READ, &info));
    if (!file)
        return tags;
    tags.title = tagText(sf_get_string(file.get(), SF_STR_TITLE));
    tags.album = tagText(sf_get_string(file.get(), SF_STR_ALBUM));
    tags.artist = tagText(sf_get_string(file.get(), SF_STR_ARTIST));
    tags.track = tagNumber(tagText(sf_get_string(file.get(), SF_STR_TRACKNUMBER)));
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC)
        tags.disc = flacDiscNumber(encoded);
    return tags;
}

QString taggedBaseName(const TrackTags& tags, const QString& sourcePath)
{
    return trackBaseName(tags.track, tags.title, QFileInfo(sourcePath).completeBaseName());
}

int tagNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    int n = 0;
    qsizetype digits = 0;
    for (QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
        if (n > MaxTagNumber)
            return 0;
        ++digits;
    }
    return digits > 0 ? n : 0;
}

QList<qsizetype> trackOrder(const QList<TrackTags>& tags)
{
    QList<qsizetype> order(tags.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    QList<qsizetype> numbered;
    for (qsizetype i = 0; i < tags.size(); ++i)
        if (tags.at(i).track > 0)
            numbered.append(i);

    // An album's place: its lowest disc, then where it first appears (an album split into "Disc 1"
    // and "Disc 2" albums still comes disc by disc; two albums dropped together are not interleaved).
    auto disc = [&](qsizetype i) { return std::max(tags.at(i).disc, 1); };
    QHash<QString, std::pair<int, qsizetype>> albumPlace;
    for (qsizetype i : numbered) {
        auto place = albumPlace.find(tags.at(i).album);
        if (place == albumPlace.end())
            albumPlace.insert(tags.at(i).album, {disc(i), i});
        else
            place->first = std::min(place->first, disc(i));
    }
    std::stable_sort(numbered.begin(), numbered.end(), [&](qsizetype a, qsizetype b) {
        return std::tuple(albumPlace.value(tags.at(a).album), disc(a), tags.at(a).track) <
               std::tuple(albumPlace.value(tags.at(b).album), disc(b), tags.at(b).track);
    });
    qsizetype next = 0;
    for (qsizetype i = 0; i < tags.size(); ++i)
        if (tags.at(i).track > 0)
            order[i] = numbered.at(next++);
    return order;
}
