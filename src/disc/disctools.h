// The outside programs that make the disc, and the argument lists, project file and names given to them.
#pragma once

#include "discplan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <iterator>

// A program and the Debian package that installs it, named to the user when the program is missing.
struct DiscTool
{
    QString program;
    QString package;
};

namespace DiscTools {
inline const DiscTool Ffmpeg{QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg")};
inline const DiscTool Mplex{QStringLiteral("mplex"), QStringLiteral("mjpegtools")};
inline const DiscTool Dvdauthor{QStringLiteral("dvdauthor"), QStringLiteral("dvdauthor")};
inline const DiscTool Genisoimage{QStringLiteral("genisoimage"), QStringLiteral("genisoimage")};

// The ASCII names of the files in the work folder, so that any output path works: the programs run in
// the work folder and are given these names only, never a path of the user's.
inline const QString Picture = QStringLiteral("picture");
inline const QString StillFrame = QStringLiteral("still.yuv");
inline const QString StillVideo = QStringLiteral("still.m2v");
inline const QString Audio = QStringLiteral("audio.lpcm");
inline const QString Muxed = QStringLiteral("title.vob");
inline const QString Project = QStringLiteral("project.xml");
inline const QString DiscDir = QStringLiteral("dvd");
inline const QString Iso = QStringLiteral("disc.iso");
} // namespace DiscTools

// The work folder's name of a file of one page of the picture ("2-still.yuv"), from one of the names above.
QString pageFile(const QString& name, qsizetype page);

// One outside program as a step of the run calls it: the program, its arguments, whether a warning fails
// it, and how far its latest output says it got (a fraction of its work, or negative when it says nothing).
struct ToolCall
{
    DiscTool tool;
    QStringList arguments;
    bool warningsFail = false;
    std::function<double(const QString& output)> progress;
};

// How one rung of the still's ladder encodes the picture. A still's I-frame is as large as the encoder's
// quantiser bound lets it be, whatever the rate: only a coarser quantiser, fewer pixels or less detail make
// it smaller.
struct StillRung
{
    enum Look
    {
        Sharp,
        Soft,  // a Gaussian blur takes the finest detail
        Plain, // the picture at an eighth of its size, enlarged again: colours and shapes only
        Black, // no picture at all; the last rung, which fits wherever audio fits
    };
    int width = DvdDisc::PictureWidth; // 720, or 352 (half width, a DVD-Video size in both systems)
    Look look = Sharp;
    bool topQuantiser = false; // the quantiser fixed at the encoder's top instead of the rate's choice
};

// The rungs tried in turn, until the first picture of every GOP leaves room in the player's audio buffer for
// the audio that must go before each chapter. Each rung makes a smaller I-frame than the one before.
inline constexpr StillRung StillLadder[] = {
    {DvdDisc::PictureWidth, StillRung::Sharp, false},    {DvdDisc::PictureWidth, StillRung::Sharp, true},
    {DvdDisc::HalfPictureWidth, StillRung::Sharp, true}, {DvdDisc::HalfPictureWidth, StillRung::Soft, true},
    {DvdDisc::HalfPictureWidth, StillRung::Plain, true}, {DvdDisc::HalfPictureWidth, StillRung::Black, true},
};
inline constexpr int StillRungs = int(std::size(StillLadder));

// The bytes a GOP of the still may take: a rung is taken only when its GOPs keep to it, so that the disc's
// estimate, made before the picture is encoded, is never less than the disc. The first rung's rate spends
// at most about 22.5 KB a GOP on any picture it can afford, a black picture 10 KB, a picture the rate cannot
// shrink far more; 12 video packs of 2,015 bytes leave room for the rate control's spread and keep the
// estimate of a detailed picture within a pack a GOP (half a per cent at 24/96).
inline constexpr qint64 StillGopBytes = 12 * 2015;

// GOPs the still's template is taken from: the rate's rung needs its rate control settled; a fixed quantiser
// makes every GOP after the first alike. The rate of the first rung.
inline constexpr int TemplateGops = 40;
inline constexpr int FixedQuantiserGops = 3;
inline constexpr int TemplateKbits = 300;

ToolCall scaleCall(const QString& picture, VideoSystem system, const QString& frame);
ToolCall templateCall(VideoSystem system, const QString& frame, const QString& video, const StillRung& rung);
ToolCall authorCall(const DiscPlan& plan, const QString& project, const QString& outputDir);
ToolCall imageCall(const QString& label, const QString& iso, const QString& discDir);

// Bytes of one 4:2:0 frame of the system's DVD picture.
qint64 stillFrameBytes(VideoSystem system);
// A black frame, for a disc without a picture.
QByteArray blackFrame(VideoSystem system);
// MPEG-2 sequence end code: without it the multiplexer drops the last picture.
QByteArray sequenceEndCode();

// Fits a picture into 4:3 with black bars and writes it as one raw DVD-sized frame.
QStringList scaleArguments(const QString& picture, VideoSystem system, const QString& frame);
// The benchmark's yardstick, the chain before the program stream was ours: the frame looped into the still
// video with an I-frame forced on every chapter frame after the first, and mplex's multiplex.
QStringList encodeArguments(const DiscPlan& plan, const QString& frame, const QString& video);
// Encodes the frame (720 pixels wide) into gops GOPs of the system's length at kbits kbit/s, I- and P-frames
// only, closed, with no forced key frame: the still video's template is taken from the last of them. The rung
// may narrow, soften or blacken the picture and fix the quantiser at its top.
QStringList templateArguments(VideoSystem system, const QString& frame, const QString& video, int gops, int kbits,
                              const StillRung& rung = StillLadder[0]);
QStringList mplexArguments(const DiscPlan& plan, const QString& video, const QString& audio, const QString& vob);
QStringList dvdauthorArguments(const QString& project, const QString& outputDir);
QStringList genisoimageArguments(const QString& label, const QString& iso, const QString& discDir);

// The project for the authoring program: one title of one VOB, a chapter on each track's chapter frame.
QByteArray authorXml(const DiscPlan& plan, const QString& vob);
// The title's picture size as the authoring program's video attributes take it ("352x480").
QString pictureResolution(const DiscPlan& plan);
// The chapter times of that title as the authoring program takes them; the project with a menu uses them too.
QString chapterTimes(const DiscPlan& plan);

// The DVD volume label of a folder name: upper-case A-Z, 0-9 and "_", at most 32 characters.
QString volumeLabel(const QString& folderName);

// The disc's name as the stem of the image's file name: "/", "\\" and control characters become "_", and so
// does a leading "." (no hidden file, no "..") or "-" (no option to a program); cut on a character to leave
// room for " (n).iso" in a file name. Empty when the name holds nothing to keep.
QString discFileStem(const QString& discName);

// A program's messages line by line, split at "\n" and at "\r": progress lines end in "\r", and a message
// printed after one is a line of its own.
QStringList outputLines(const QString& output);

// What a program's messages say went wrong: the first error line, or a warning line where warn is
// set (with correct input the multiplexer and the authoring program print none); empty when none.
QString toolProblem(const QString& output, bool warningsFail);
