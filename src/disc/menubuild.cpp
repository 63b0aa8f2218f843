/*
 * Turns the pages of a disc menu into program streams that carry their buttons, working in one
 * folder. Each page's picture becomes a raw frame, then MPEG-2 video, then a GOP template, which
 * is multiplexed with silent audio and piped through the subpicture multiplexer. The silence file
 * and its one-track plan are made once and shared by the pages, so they must exist before the
 * first page is scheduled. Outside programs run one at a time and are polled for a stop request. A
 * failure comes back as the user's text and ends the build, while an empty text means success.
 */
#include "menubuild.h"

#include "discreader.h"
#include "disctools.h"
#include "programstream.h"
#include "stillvideo.h"
#include "texts.h"

#include "intake/safefiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// How often a running program is looked at for a stop request.
constexpr int PollMs = 100;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Runs a program in workDir and waits for it on this worker thread, killed when stop is requested. With
// output, its standard output goes into that new file and its messages are read from standard error.
QString runProgram(const DiscTool& tool, const QStringList& arguments, const QString& workDir, VideoSystem system,
                   std::stop_token stop, const QString& input = {}, const QString& output = {},
                   bool warningsFail = false)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the system environment is kept. The C locale keeps messages untranslated, so
    // toolProblem reads the same wording on any system.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // The subpicture multiplexer takes the picture height from here, not from the stream.
    environment.insert(QStringLiteral("VIDEO_FORMAT"),
                       system == VideoSystem::Ntsc ? QStringLiteral("NTSC") : QStringLiteral("PAL"));
    process.setProcessEnvironment(environment);
    if (!input.isEmpty())
        process.setStandardInputFile(QDir(workDir).filePath(input));
    if (!output.isEmpty()) {
        // Made here, new, so the program's output never goes through a name that was there before.
        const QString path = QDir(workDir).filePath(output);
        if (!writeNewFile(path, {}))
            return DiscTexts::WriteFailed.arg(native(path));
        // Append opens the empty file just made instead of truncating or replacing it.
        process.setStandardOutputFile(path, QIODevice::Append);
    } else {
        // With no output file both channels carry messages, so they are merged and read as one
        // text below.
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    process.start(tool.program, arguments);
    if (!process.waitForStarted(-1))
        return DiscTexts::ProgramMissing.arg(tool.program, tool.package);
    // Each wait lasts at most PollMs, so a stop is noticed within about 100 ms. After the kill,
    // the second wait makes sure the program is gone before the caller goes on.
    while (!process.waitForFinished(PollMs)) {
        if (stop.stop_requested()) {
            process.kill();
            process.waitForFinished(-1);
            return DiscTexts::Cancelled;
        }
    }
    const QString said =
        QString::fromUtf8(output.isEmpty() ? process.readAllStandardOutput() : process.readAllStandardError());
    // Messages are judged before the exit status, because an error line tells the user more than a
    // bare exit code, and a program may report a problem yet exit with 0.
    if (const QString problem = toolProblem(said, warningsFail); !problem.isEmpty())
        return DiscTexts::ToolFailed.arg(tool.program, problem);
    if (process.exitStatus() != QProcess::NormalExit)
        return DiscTexts::ToolCrashed.arg(tool.program);
    if (process.exitCode() != 0)
        return DiscTexts::ToolExitCode.arg(tool.program).arg(process.exitCode());
    return {};
}

// An unreadable file and an empty one look alike here: both give no bytes, which hasSubpicture
// answers with false.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether a stream holds the subpicture the multiplexer was to add: packs of private stream 1, substream 0x20.
bool hasSubpicture(const QByteArray& stream)
{
    for (qsizetype at = 0; at + DvdDisc::SectorBytes <= stream.size(); at += DvdDisc::SectorBytes) {
        PackSummary pack;
        if (!readPack(QByteArrayView(stream).sliced(at, DvdDisc::SectorBytes), &pack).isEmpty())
            return false;
        // The mask keeps the top three bits of the substream number, so 0x20 to 0x3F match, while
        // LPCM audio at 0xA0 gives 0xA0 and is passed over.
        for (const PesPacket& packet : std::as_const(pack.packets)) {
            if (packet.streamId == DvdDisc::PrivateStream1Id && !packet.data.isEmpty() &&
                (quint8(packet.data.front()) & 0xE0) == 0x20)
                return true;
        }
    }
    return false;
}

} // namespace

// Describes a disc of one silent track in the disc's own audio format, so a menu page can go
// through the same scheduling and writing as a title. The file need not exist yet:
// buildMenuStreams sizes it from this plan.
DiscPlan menuPagePlan(VideoSystem system, const DiscFormat& format, const QString& silencePath)
{
    PlannedTrack silence;
    silence.path = silencePath;
    silence.name = MenuTools::Silence;
    silence.frames = menuSilenceFrames(format.rate);
    return makePlan(format, {silence}, system);
}

// Takes the still video's arguments on the default first rung, full width and sharp, and only
// raises or lowers the peak rate by replacing the value that follows the option. Without that
// option the list stays as it was.
QStringList menuEncodeArguments(VideoSystem system, const QString& frame, const QString& video)
{
    QStringList arguments = templateArguments(system, frame, video, MenuTools::PageGops, MenuTools::PageKbits);
    const qsizetype at = arguments.indexOf(QStringLiteral("-maxrate:v"));
    if (at >= 0 && at + 1 < arguments.size())
        arguments[at + 1] = QStringLiteral("%1k").arg(MenuTools::PageMaxKbits);
    return arguments;
}

// The work folder must be fresh: the page streams are opened as new files, so leftovers of an
// earlier run make the build fail.
QString buildMenuStreams(const MenuLayout& layout, const DiscMenu& menu, const DiscFormat& format,
                         const QString& workDir, std::stop_token stop, const std::function<void(double)>& progress)
{
    const QDir work(workDir);
    // The loop below indexes both lists with the same page number.
    if (menu.pages.size() != layout.pages.size())
        return DiscTexts::MenuPagesMissing;
    const QString silencePath = work.filePath(MenuTools::Silence);
    const DiscPlan plan = menuPagePlan(layout.system, format, silencePath);
    // Zero samples are silence in either byte order. The file has no header and holds the plan's
    // source frames times the bytes of a frame, 4 for 16-bit stereo.
    if (!writeNewFile(silencePath, QByteArray(plan.sourceFrames * format.frameBytes(), '\0')))
        return DiscTexts::WriteFailed.arg(native(silencePath));
    const int gop = videoFacts(layout.system).gop;
    const DiscTool spumux{QString::fromLatin1(MenuTools::Spumux), DiscTools::Dvdauthor.package};

    for (int p = 0; p < int(layout.pages.size()); ++p) {
        const MenuImages& images = menu.pages.at(p);
        for (const auto& [name, bytes] :
             {std::pair{menuPicture(p), images.picture}, std::pair{menuHighlight(p), images.highlight},
              std::pair{menuSelect(p), images.select}}) {
            if (!writeNewFile(work.filePath(name), bytes))
                return DiscTexts::WriteFailed.arg(native(work.filePath(name)));
        }
        const QString frame = QStringLiteral("menu%1.yuv").arg(p + 1);
        const QString video = QStringLiteral("menu%1.m2v").arg(p + 1);
        QString problem = runProgram(DiscTools::Ffmpeg, scaleArguments(menuPicture(p), layout.system, frame), workDir,
                                     layout.system, stop);
        // A raw frame has no header to check, so its size is the test: 720x480 in 4:2:0 is 518,400
        // bytes.
        if (problem.isEmpty() && QFileInfo(work.filePath(frame)).size() != stillFrameBytes(layout.system))
            problem = DiscTexts::MenuPageFailed.arg(p + 1);
        if (problem.isEmpty())
            problem = runProgram(DiscTools::Ffmpeg, menuEncodeArguments(layout.system, frame, video), workDir,
                                 layout.system, stop);
        if (!problem.isEmpty())
            return problem;
        QString templateProblem;
        const GopTemplate still = takeGopTemplate(readAll(work.filePath(video)), gop, &templateProblem);
        if (!templateProblem.isEmpty())
            return DiscTexts::ToolFailed.arg(DiscTools::Ffmpeg.program, templateProblem);
        const StreamSchedule schedule = scheduleProgramStream(plan, still);
        if (!schedule.problem.isEmpty())
            return schedule.problem;
        {
            // The block closes the stream file before the subpicture multiplexer reads it as its
            // input.
            QFile out(work.filePath(menuStream(p)));
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return DiscTexts::WriteFailed.arg(native(out.fileName()));
            if (const QString written = writeProgramStream(plan, still, schedule, out); !written.isEmpty())
                return written;
            // Buffered bytes may meet a full disk only here, so the flush is checked too.
            if (!out.flush())
                return DiscTexts::WriteFailed.arg(native(out.fileName()));
        }
        if (!writeNewFile(work.filePath(menuButtons(p)), spumuxXml(layout, p)))
            return DiscTexts::WriteFailed.arg(native(work.filePath(menuButtons(p))));
        // The page's stream goes in on standard input and comes out with buttons in a new file.
        // Warnings count as failures here.
        problem = runProgram(
            spumux,
            {QStringLiteral("-m"), QStringLiteral("dvd"), QStringLiteral("-s"), QStringLiteral("0"), menuButtons(p)},
            workDir, layout.system, stop, menuStream(p), menuWithButtons(p), true);
        if (!problem.isEmpty())
            return problem;
        // An exit code of 0 is no proof: the page must come back with its buttons.
        if (!hasSubpicture(readAll(work.filePath(menuWithButtons(p)))))
            return DiscTexts::MenuPageFailed.arg(p + 1);
        // Only this page's raw frame and video go; the silence file stays, as the next page reads
        // it again.
        for (const QString& done : {frame, video})
            QFile::remove(work.filePath(done));
        if (progress)
            progress(double(p + 1) / double(layout.pages.size()));
    }
    return {};
}
