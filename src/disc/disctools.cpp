/*
 * Turns a disc plan and file paths into the command lines and the project text that ffmpeg, mplex,
 * dvdauthor and genisoimage need, and reads their printed output back; it starts no program
 * itself. A picture first becomes one raw yuv420p frame, which the encoder calls loop into MPEG-2
 * video; the XML then tells dvdauthor where the chapters lie, and genisoimage packs the finished
 * folder. The call builders pair an argument list with, where progress can be read, a function
 * that turns printed output into a fraction. The raw frame has no header, so its writers and
 * readers must agree on size and pixel format. What is computed here depends on the arguments
 * alone, as no state is kept between calls.
 */
#include "disctools.h"

#include "discestimate.h"

#include <QRegularExpression>

namespace {

// Fixed notation with a point whatever the locale, so the results can be joined with commas
// without ambiguity and a small value does not turn into an exponent.
QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString framesize(VideoSystem system)
{
    return QStringLiteral("%1x%2").arg(DvdDisc::PictureWidth).arg(videoFacts(system).height);
}

// A fractional rate is passed on as a fraction, such as 30000/1001, because a rounded decimal
// would drift against the plan's frame numbers over a long title.
QString frameRate(VideoSystem system)
{
    const VideoFacts video = videoFacts(system);
    return video.fpsDen == 1 ? QString::number(video.fpsNum)
                             : QStringLiteral("%1/%2").arg(video.fpsNum).arg(video.fpsDen);
}

} // namespace

// One luma byte a pixel and two chroma planes of a quarter of that each make one and a half bytes
// a pixel: 720x480 gives 345600 + 172800 = 518400.
qint64 stillFrameBytes(VideoSystem system)
{
    return qint64(DvdDisc::PictureWidth) * videoFacts(system).height * 3 / 2;
}

QByteArray blackFrame(VideoSystem system)
{
    // Video-range black: luma 16, both chroma planes at their middle.
    const qint64 luma = qint64(DvdDisc::PictureWidth) * videoFacts(system).height;
    // The half after the luma holds both chroma planes, so the length equals stillFrameBytes() for
    // the same system.
    return QByteArray(luma, char(16)) + QByteArray(luma / 2, char(128));
}

QByteArray sequenceEndCode()
{
    return QByteArray::fromHex("000001b7");
}

QStringList scaleArguments(const QString& picture, VideoSystem system, const QString& frame)
{
    // For an area of 640x480, a 1000x1000 picture is scaled to 480x480, padded with 80 pixels left
    // and right, and then stretched to 720x480.
    const VideoFacts video = videoFacts(system);
    // The picture is fitted into the square-pixel 4:3 area and then squeezed to 720 pixels, as a 4:3
    // DVD picture is shown stretched again.
    const QString filter = QStringLiteral("scale=%1:%2:force_original_aspect_ratio=decrease,"
                                          "pad=%1:%2:(ow-iw)/2:(oh-ih)/2,scale=%3:%2,setsar=1,format=yuv420p")
                               .arg(video.squareWidth)
                               .arg(video.height)
                               .arg(DvdDisc::PictureWidth);
    // The output is bare planes, so whoever reads the frame has to state its size and pixel format
    // again, as the two encoder argument lists below do.
    return {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
            QStringLiteral("error"),
            // One file taken by its literal name: no "%d" sequence pattern, no format guessed from the name.
            QStringLiteral("-f"), QStringLiteral("image2"), QStringLiteral("-pattern_type"), QStringLiteral("none"),
            QStringLiteral("-i"), picture, QStringLiteral("-vf"), filter, QStringLiteral("-frames:v"),
            QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"), frame};
}

QStringList encodeArguments(const DiscPlan& plan, const QString& frame, const QString& video)
{
    const VideoFacts facts = videoFacts(plan.system);
    // Options before -i describe the headerless input, those after it the output. The settings
    // after -target replace the preset's values, so they have to stay behind it. The huge
    // scene-change threshold keeps the encoder from adding key frames of its own.
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                     QStringLiteral("error"), QStringLiteral("-loop"), QStringLiteral("1"), QStringLiteral("-f"),
                     QStringLiteral("image2"), QStringLiteral("-framerate"), frameRate(plan.system),
                     QStringLiteral("-video_size"), framesize(plan.system), QStringLiteral("-pixel_format"),
                     QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("rawvideo"),
                     QStringLiteral("-i"), frame, QStringLiteral("-frames:v"), QString::number(plan.videoFrames),
                     QStringLiteral("-target"), QStringLiteral("%1-dvd").arg(QLatin1StringView(facts.name)),
                     QStringLiteral("-aspect"), QStringLiteral("4:3"), QStringLiteral("-b:v"), QStringLiteral("300k"),
                     // The stream's own rate limit: with the presets' 9 Mbit/s the multiplexer
                     // thinks 24/96 audio does not fit beside it.
                     QStringLiteral("-maxrate:v"), QStringLiteral("1500k"), QStringLiteral("-g"),
                     QString::number(facts.gop), QStringLiteral("-flags"), QStringLiteral("+cgop"),
                     QStringLiteral("-sc_threshold"), QStringLiteral("1000000000")};
    // A key frame is forced on the first frame whose time is at least half a frame before the chapter
    // frame's, so rounding can never push it to the next frame.
    QStringList keys;
    // The first track is left out since the stream opens with a key frame anyway. At 25 frames a
    // second a chapter at frame 250 gives 249.5 / 25 = 9.980000: frame 249 at 9.96 is too early,
    // and frame 250 at 10.0 is the first to qualify.
    for (qsizetype k = 1; k < plan.tracks.size(); ++k) {
        const qint64 frameNumber = plan.tracks.at(k).chapterFrame;
        keys.append(number((double(frameNumber) - 0.5) * double(facts.fpsDen) / double(facts.fpsNum), 6));
    }
    // With a single track there is no time to list, and the option is dropped rather than given an
    // empty value.
    if (!keys.isEmpty())
        args << QStringLiteral("-force_key_frames") << keys.join(u',');
    args << QStringLiteral("-an") << QStringLiteral("-f") << QStringLiteral("mpeg2video") << video;
    return args;
}

// Encodes a short run of whole groups of pictures from one frame, in the look and width of the
// given rung. The output path must stay the last argument, because templateCall() inserts its own
// options just before it.
QStringList templateArguments(VideoSystem system, const QString& frame, const QString& video, int gops, int kbits,
                              const StillRung& rung)
{
    const VideoFacts facts = videoFacts(system);
    QStringList args{QStringLiteral("-nostdin"),
                     QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"),
                     QStringLiteral("error"),
                     QStringLiteral("-loop"),
                     QStringLiteral("1"),
                     QStringLiteral("-f"),
                     QStringLiteral("image2"),
                     QStringLiteral("-framerate"),
                     frameRate(system),
                     QStringLiteral("-video_size"),
                     framesize(system),
                     QStringLiteral("-pixel_format"),
                     QStringLiteral("yuv420p"),
                     QStringLiteral("-c:v"),
                     QStringLiteral("rawvideo"),
                     QStringLiteral("-i"),
                     frame,
                     QStringLiteral("-frames:v"),
                     QString::number(qint64(gops) * facts.gop)};
    // The frame is narrowed and softened on its way in; the preset's size would stretch it back to 720.
    QStringList filters;
    // The filters run in the order they are appended: blackening, narrowing, then softening. Black
    // overwrites each sample with the values blackFrame() uses, so the frame's content no longer
    // matters.
    if (rung.look == StillRung::Black)
        filters.append(QStringLiteral("lutyuv=y=16:u=128:v=128"));
    if (rung.width != DvdDisc::PictureWidth)
        filters.append(QStringLiteral("scale=%1:%2").arg(rung.width).arg(facts.height));
    if (rung.look == StillRung::Soft)
        filters.append(QStringLiteral("gblur=sigma=1.5"));
    // Shrinking to an eighth and enlarging again throws the fine detail away but keeps the size:
    // 720x480 goes through 90x60 and back.
    if (rung.look == StillRung::Plain)
        filters.append(QStringLiteral("scale=iw/8:ih/8,scale=%1:%2").arg(rung.width).arg(facts.height));
    if (!filters.isEmpty())
        args << QStringLiteral("-vf") << filters.join(u',');
    args << QStringLiteral("-target") << QStringLiteral("%1-dvd").arg(QLatin1StringView(facts.name))
         << QStringLiteral("-s") << QStringLiteral("%1x%2").arg(rung.width).arg(facts.height)
         << QStringLiteral("-aspect") << QStringLiteral("4:3") << QStringLiteral("-b:v")
         << QStringLiteral("%1k").arg(kbits) << QStringLiteral("-maxrate:v") << QStringLiteral("1500k");
    // The non-linear quantiser scale reaches 112 where the linear one stops at 62; the encoder takes at most
    // 28 on that scale.
    if (rung.topQuantiser)
        args << QStringLiteral("-non_linear_quant") << QStringLiteral("1") << QStringLiteral("-qmin")
             << QStringLiteral("28") << QStringLiteral("-qmax") << QStringLiteral("28");
    // Without B-frames the pictures are coded in the order they are shown. With closed groups and
    // no scene-change key frames, the requested frame count divides into exactly the requested
    // number of equal groups.
    args << QStringLiteral("-g") << QString::number(facts.gop) << QStringLiteral("-bf") << QStringLiteral("0")
         << QStringLiteral("-flags") << QStringLiteral("+cgop") << QStringLiteral("-sc_threshold")
         << QStringLiteral("1000000000") << QStringLiteral("-an") << QStringLiteral("-f")
         << QStringLiteral("mpeg2video") << video;
    return args;
}

// Raw LPCM carries no description of itself, so -L has to state rate, channels and bits, for
// example 96000:2:24; values that differ from the audio file would make it be read wrongly.
QStringList mplexArguments(const DiscPlan& plan, const QString& video, const QString& audio, const QString& vob)
{
    return {QStringLiteral("-v"),
            QStringLiteral("1"),
            QStringLiteral("-f"),
            QStringLiteral("8"),
            QStringLiteral("-L"),
            QStringLiteral("%1:%2:%3").arg(plan.format.rate).arg(plan.format.channels).arg(plan.format.bits),
            QStringLiteral("-o"),
            vob,
            video,
            audio};
}

namespace {

// The last number a program printed after the given text ("frame=120", "at 12MB"), or -1.
double lastNumberAfter(const QString& output, const QRegularExpression& pattern)
{
    // The pattern needs one capture group holding the number. Later matches overwrite earlier
    // ones, and -1 keeps "nothing printed yet" apart from a real 0.
    double found = -1;
    for (const QRegularExpressionMatch& m : pattern.globalMatch(output))
        found = m.captured(1).toDouble();
    return found;
}

} // namespace

// The page number keeps the files of different pages apart: page 2 of "a.m2v" is "2-a.m2v". The
// name is filled in last, so a percent sign in it is not taken for a placeholder.
QString pageFile(const QString& name, qsizetype page)
{
    return QStringLiteral("%1-%2").arg(page).arg(name);
}

ToolCall scaleCall(const QString& picture, VideoSystem system, const QString& frame)
{
    return {DiscTools::Ffmpeg, scaleArguments(picture, system, frame), false, {}};
}

ToolCall templateCall(VideoSystem system, const QString& frame, const QString& video, const StillRung& rung)
{
    const int gops = rung.topQuantiser ? FixedQuantiserGops : TemplateGops;
    QStringList arguments = templateArguments(system, frame, video, gops, TemplateKbits, rung);
    // Both options go in front of the output path, which is last: the first insert puts -progress
    // there, the second puts pipe:1 between it and the path. ffmpeg then prints the "frame=" lines
    // that the function below looks for.
    arguments.insert(arguments.size() - 1, QStringLiteral("-progress"));
    arguments.insert(arguments.size() - 1, QStringLiteral("pipe:1"));
    // The same product as the -frames:v count, so the fraction ends at 1: with 4 groups of 15
    // frames, "frame=30" is 30 / 60 = 0.5. A negative result means no progress is known yet.
    const double frames = double(gops) * videoFacts(system).gop;
    return {DiscTools::Ffmpeg, arguments, false, [frames](const QString& output) {
                static const QRegularExpression framePattern(QStringLiteral("frame=(\\d+)"));
                const double written = lastNumberAfter(output, framePattern);
                return written < 0 ? -1 : written / frames;
            }};
}

ToolCall authorCall(const DiscPlan& plan, const QString& project, const QString& outputDir)
{
    // Its STAT lines tell the megabytes of VOB read.
    const double bytes = double(estimatedDiscSize(plan, false).folder);
    // The megabytes are counted as 1048576 bytes: "at 512MB" of an estimated 1073741824 bytes
    // gives 0.5. The total is an estimate, so the last fraction need not be exactly 1.
    return {DiscTools::Dvdauthor, dvdauthorArguments(project, outputDir), true, [bytes](const QString& output) {
                static const QRegularExpression megabytes(QStringLiteral("at (\\d+)MB"));
                const double read = lastNumberAfter(output, megabytes);
                return read < 0 ? -1 : read * 1048576.0 / bytes;
            }};
}

// The arguments contain -quiet, which silences the percentage lines, so there is no function for
// reading progress.
ToolCall imageCall(const QString& label, const QString& iso, const QString& discDir)
{
    return {DiscTools::Genisoimage, genisoimageArguments(label, iso, discDir), false, {}};
}

QStringList dvdauthorArguments(const QString& project, const QString& outputDir)
{
    return {QStringLiteral("-o"), outputDir, QStringLiteral("-x"), project};
}

// With -dvd-video the program expects discDir to be the folder that holds VIDEO_TS, not VIDEO_TS
// itself.
QStringList genisoimageArguments(const QString& label, const QString& iso, const QString& discDir)
{
    return {QStringLiteral("-quiet"),
            QStringLiteral("-input-charset"),
            QStringLiteral("utf-8"),
            QStringLiteral("-dvd-video"),
            QStringLiteral("-V"),
            label,
            QStringLiteral("-o"),
            iso,
            discDir};
}

// Takes the width from the plan, not the full DVD width, because the still may have been encoded
// narrower and the project must state the real size.
QString pictureResolution(const DiscPlan& plan)
{
    return QStringLiteral("%1x%2").arg(plan.pictureWidth).arg(videoFacts(plan.system).height);
}

// Chapter starts in seconds to the millisecond, in track order, such as "0.000,10.000".
QString chapterTimes(const DiscPlan& plan)
{
    QStringList chapters;
    for (const PlannedTrack& track : plan.tracks)
        chapters.append(number(plan.frameSeconds(track.chapterFrame), 3));
    return chapters.join(u',');
}

// The path is escaped because it stands inside a quoted attribute. All four values are filled in
// by one arg() call, so a "%3" within the path is left alone. There is no XML declaration, which
// makes UTF-8 the encoding a parser assumes.
QByteArray authorXml(const DiscPlan& plan, const QString& vob)
{
    const QString format = QLatin1StringView(videoFacts(plan.system).name);
    // Without a video format for the menus the authoring program stops, though there is no menu.
    const QString xml = QStringLiteral("<dvdauthor>\n"
                                       "  <vmgm><menus><video format=\"%1\"/></menus></vmgm>\n"
                                       "  <titleset>\n"
                                       "    <titles>\n"
                                       "      <video format=\"%1\" aspect=\"4:3\" resolution=\"%4\"/>\n"
                                       "      <pgc>\n"
                                       "        <vob file=\"%2\" chapters=\"%3\"/>\n"
                                       "      </pgc>\n"
                                       "    </titles>\n"
                                       "  </titleset>\n"
                                       "</dvdauthor>\n")
                            .arg(format, vob.toHtmlEscaped(), chapterTimes(plan), pictureResolution(plan));
    return xml.toUtf8();
}

// "Best of 2024" becomes "BEST_OF_2024". The name is cut at the label's length before the check
// for letters and digits, so only the part that was kept counts; an empty name ends in the
// fallback too.
QString volumeLabel(const QString& folderName)
{
    QString label;
    for (const QChar c : folderName) {
        if (label.size() == DvdDisc::VolumeLabelLength)
            break;
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            label.append(c);
        else if (u >= u'a' && u <= u'z')
            label.append(QChar(u - u'a' + u'A'));
        else
            label.append(u'_');
    }
    // A name of other scripts only leaves no letter to keep.
    if (!label.contains(QRegularExpression(QStringLiteral("[A-Z0-9]"))))
        return QStringLiteral("DVD_VIDEO");
    return label;
}

QString discFileStem(const QString& discName)
{
    // 255 bytes a name, less " (9999).iso".
    constexpr qsizetype StemBytesMax = 244;
    QString stem;
    qsizetype bytes = 0;
    // Going by code points keeps surrogate pairs whole, and counting UTF-8 bytes matches the file
    // system's limit. With characters of three bytes, 81 fit (243 bytes) and the next would reach
    // 246, so the loop stops before adding it.
    for (const char32_t c : discName.trimmed().toUcs4()) {
        QString one = QString::fromUcs4(&c, 1);
        // Control characters and path separators are replaced anywhere, a dot or hyphen only at
        // the very start: ".-a" becomes "_-a".
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || ((c == u'.' || c == u'-') && stem.isEmpty()))
            one = QStringLiteral("_");
        bytes += one.toUtf8().size();
        if (bytes > StemBytesMax)
            break;
        stem += one;
    }
    // The cut can leave a space at the end, hence the second trim. A blank name gives an empty
    // stem, which freeOutputNames() takes to mean that no image is made.
    return stem.trimmed();
}

// Carriage returns split as well, since programs redraw a progress line with them. A "\r\n" pair
// yields an extra empty line, which toolProblem() passes over because it matches neither pattern.
QStringList outputLines(const QString& output)
{
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    return output.split(lineEnd);
}

// Returns the first error line, or, when warnings count, the first warning if no error follows
// anywhere; empty means no problem was found. A warning is held back until the end so that a later
// error is reported in its place. The keyword must open the line apart from signs such as "**", so
// the word "error" in mid-sentence does not count.
QString toolProblem(const QString& output, bool warningsFail)
{
    // mplex: "**ERROR: [mplex] ..." / "**WARN: [mplex] ..."; dvdauthor: "ERR:  ..." / "WARN: ...".
    static const QRegularExpression error(QStringLiteral("^\\W*(ERR|ERROR|FATAL)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression warning(QStringLiteral("^\\W*(WARN|WARNING)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString firstWarning;
    for (const QString& raw : outputLines(output)) {
        const QString line = raw.trimmed();
        if (error.match(line).hasMatch())
            return line;
        if (warningsFail && firstWarning.isEmpty() && warning.match(line).hasMatch())
            firstWarning = line;
    }
    return firstWarning;
}
