// Reading tags through the decoding library's door (and libFLAC for the disc number) and ordering by them.
#include "tracktags.h"

#include "audiodecoder.h"
#include "textdecoding.h"
#include "trackname.h"

#include <FLAC/metadata.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

constexpr int MaxTagNumber = 9999;

QString tagText(const QByteArray& bytes)
{
    return decodeUtf8OrShiftJis(bytes).value_or(QString()).trimmed();
}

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
    // A file that would hang the decoding library's open, or that it cannot read, has no tags.
    const AudioDecoder decoder(path);
    if (!decoder.isOpen())
        return tags;
    tags.title = tagText(decoder.tag(AudioDecoder::Tag::Title));
    tags.album = tagText(decoder.tag(AudioDecoder::Tag::Album));
    tags.artist = tagText(decoder.tag(AudioDecoder::Tag::Artist));
    tags.track = tagNumber(tagText(decoder.tag(AudioDecoder::Tag::TrackNumber)));
    if (decoder.format().container == SourceFormat::Container::Flac)
        tags.disc = flacDiscNumber(QFile::encodeName(path));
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
