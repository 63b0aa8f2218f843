// The still video of a title made from one GOP that ffmpeg encoded: every GOP repeats the picture, every
// chapter frame starts one, the time codes count on, and the sequence end closes the stream.
#pragma once

#include "discplan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>

// One closed GOP of an I-frame and P-frames, each P referring only to the picture before it, so that any
// prefix of it is a closed GOP as well.
struct GopTemplate
{
    QByteArray bytes;                    // from its sequence header up to the next one
    QList<qsizetype> pictures;           // where each picture's start code lies in bytes
    qsizetype timeCodeAt = 0;            // the first of the GOP header's four time code bytes
    qsizetype firstPictureBytes() const; // sequence header, GOP header and the I-frame
};

// One page of the generated picture: an image file's bytes, shown from its first chapter (counted from 0)
// up to the next page's.
struct PicturePage
{
    QByteArray image;
    qsizetype firstChapter = 0;
};

// The pictures of a title, each shown from the chapter it starts at (counted from 0) up to the next one's;
// every GOP lies inside one chapter, so a new picture starts with the first GOP of its chapter.
struct StillPictures
{
    StillPictures() = default;
    // One picture for the whole title.
    StillPictures(GopTemplate one) : templates{std::move(one)}, firstChapters{0} {}
    StillPictures(QList<GopTemplate> pictures, QList<qsizetype> firsts)
        : templates(std::move(pictures)), firstChapters(std::move(firsts))
    {}
    QList<GopTemplate> templates;
    QList<qsizetype> firstChapters; // ascending, one for each template
    // The template of the picture shown during chapter k; chapters before the first start show the first.
    const GopTemplate& ofChapter(qsizetype chapter) const;
    // The largest of the templates' first pictures, which decides whether the audio before a chapter fits.
    qsizetype largestFirstPictureBytes() const;
};

// The settled GOP of an encode of several GOPs: the last but one, since the encoder's rate control spends
// more on the first ones. Its pictures must be I then P only, gopFrames of them, temporal references
// counting from 0 and the GOP closed. Returns the template or, in problem, what is wrong with the stream.
GopTemplate takeGopTemplate(QByteArrayView stream, int gopFrames, QString* problem);

// Frames of each GOP of the title: the chapter frames split the video into segments; a segment of L frames
// gets ceil(L / G) GOPs as even as can be (G the system's GOP length), so only a chapter shorter than
// half a GOP makes a GOP that short.
QList<int> gopLengths(const DiscPlan& plan);

// The bytes of a GOP of frames pictures (1..template's) whose first picture is the title's frame
// firstFrame: the template's prefix with its time code rewritten to that frame.
QByteArray gopBytes(const GopTemplate& still, int frames, qint64 firstFrame, VideoSystem system);

// The GOP header's time code of a frame: non-drop hours, minutes, seconds and pictures counted at the
// system's nominal 30 or 25 frames a second, with the marker bit and the closed-GOP flag set.
quint32 gopTimeCode(qint64 frame, VideoSystem system);
