// The tags that name and order a track (title, album, artist, track and disc numbers), read from an audio
// file's own metadata, and the order of files added together that follows from them.
#pragma once

#include <QList>
#include <QString>

struct TrackTags
{
    QString title; // empty when the file has none
    QString album;
    QString artist;
    int track = 0; // 0 when the file has none
    int disc = 0;

    friend bool operator==(const TrackTags&, const TrackTags&) = default;
};

// What the decoding library reads of any format (Vorbis comments of FLAC and Ogg, a WAV's INFO
// list, AIFF's text chunks, ...); the disc number only from FLAC's Vorbis comments, the one place
// the decoding library does not look. Texts in UTF-8, else Shift_JIS (INFO lists written on Japanese
// Windows). An unreadable file has no tags.
TrackTags readTrackTags(const QString& path);

// The base name of a tagged file's converted copy: "NN title" (or the title alone without a track
// number) when the tags give a title, else the source's own base name, as for any file.
QString taggedBaseName(const TrackTags& tags, const QString& sourcePath);

// A tag's number: "3", "03", " 3/12" give 3; 0 when it starts with no number from 1 to 9999.
int tagNumber(const QString& text);

// The order in which files added together are listed, as indexes into tags (given in drop order):
// the files with a track number take the places such files held, sorted album by album (albums in
// the order their first disc first appears), disc by disc (none counts as 1), track by track, ties
// kept in drop order; every file without a track number keeps its place.
QList<qsizetype> trackOrder(const QList<TrackTags>& tags);
