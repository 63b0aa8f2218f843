// Makes a disc from WAV files as the dialog does, the song menu drawn in the application's font on the picture
// included (--no-menu leaves it out), and prints what the benchmark weighs: the whole time, each step's time
// and the growth of peak memory. With --commands it instead writes the inputs the
// outside programs take (the LPCM stream, a black frame, the project file) into a folder and prints
// the same program calls, one JSON array a line, for a bare script to run. --picture puts a picture file on
// the disc instead of the black frame, in both.
#include "disc/discestimate.h"
#include "disc/discrunner.h"
#include "disc/disctools.h"
#include "disc/lpcmstream.h"

#include "disc/tracklisting.h"
#include "intake/wavinspection.h"
#include "window/menupages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <iterator>

namespace {

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), or -1.
long statusKilobytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The peak resident memory from here on: the kernel's high-water mark is reset to what is resident now, so
// whatever start-up, the menu's drawing included, once took is not counted against the run.
long resetPeakKilobytes()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKilobytes("VmRSS");
}

int writeCommands(const DiscPlan& plan, const QString& dir, bool iso, const QString& picture)
{
    QTextStream out(stdout);
    QDir().mkpath(dir);
    QFile audio(QDir(dir).filePath(DiscTools::Audio));
    if (!audio.open(QIODevice::WriteOnly))
        return 1;
    LpcmStream stream(plan);
    for (QByteArray block = stream.next(); !block.isEmpty(); block = stream.next())
        audio.write(block);
    audio.close();
    QFile frame(QDir(dir).filePath(DiscTools::StillFrame));
    QFile project(QDir(dir).filePath(DiscTools::Project));
    if (!project.open(QIODevice::WriteOnly))
        return 1;
    project.write(authorXml(plan, DiscTools::Muxed));
    const auto line = [&](const QString& program, const QStringList& arguments) {
        out << QJsonDocument(QJsonArray::fromStringList(QStringList{program} + arguments))
                   .toJson(QJsonDocument::Compact)
            << '\n';
    };
    // A picture is scaled into the frame by ffmpeg as part of the chain; without one the black frame is an
    // input written beforehand.
    if (!picture.isEmpty()) {
        if (!QFile::copy(picture, QDir(dir).filePath(DiscTools::Picture)))
            return 1;
        line(DiscTools::Ffmpeg.program, scaleArguments(DiscTools::Picture, plan.system, DiscTools::StillFrame));
    } else {
        if (!frame.open(QIODevice::WriteOnly))
            return 1;
        frame.write(blackFrame(plan.system));
    }
    line(DiscTools::Ffmpeg.program, encodeArguments(plan, DiscTools::StillFrame, DiscTools::StillVideo));
    line(DiscTools::Mplex.program, mplexArguments(plan, DiscTools::StillVideo, DiscTools::Audio, DiscTools::Muxed));
    line(DiscTools::Dvdauthor.program, dvdauthorArguments(DiscTools::Project, DiscTools::DiscDir));
    if (iso)
        line(DiscTools::Genisoimage.program,
             genisoimageArguments(QStringLiteral("DVD_VIDEO"), DiscTools::Iso, DiscTools::DiscDir));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // The menu's pages are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    DiscJob job;
    QString commands;
    QString picture;
    bool menu = true;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--pal"))
            job.system = VideoSystem::Pal;
        else if (option == QStringLiteral("--no-iso"))
            job.makeIso = false;
        else if (option == QStringLiteral("--no-menu"))
            menu = false;
        else if (option == QStringLiteral("--commands") && !args.isEmpty())
            commands = args.takeFirst();
        else if (option == QStringLiteral("--picture") && !args.isEmpty())
            picture = QFileInfo(args.takeFirst()).absoluteFilePath();
    }
    if (args.size() < 2) {
        err << "usage: tremvale_makedisc [--pal] [--no-iso] [--no-menu] [--picture FILE] [--commands DIR] OUTPUT "
               "WAV...\n";
        return 2;
    }
    job.outputFolder = QFileInfo(args.takeFirst()).absoluteFilePath();
    for (const QString& path : std::as_const(args)) {
        const WavInfo info = GetPlayTime(path);
        job.sources.append({path, QFileInfo(path).fileName(), QString::number(info.header.fileSize), info.header});
    }
    if (!commands.isEmpty()) {
        const PlanOutcome planned = planDisc(job.sources, job.system);
        if (!planned.plan) {
            err << planned.refusal << '\n';
            return 1;
        }
        return writeCommands(*planned.plan, commands, job.makeIso, picture);
    }

    job.picturePath = picture;
    if (menu) {
        MenuListing listing{QFileInfo(job.outputFolder).fileName(), {}};
        for (const DiscTrack& source : std::as_const(job.sources))
            listing.tracks.append(listedTrack(source.name, source.header, int(listing.tracks.size()) + 1));
        job.menu = drawDiscMenu(listing, QGuiApplication::font(), job.system, QImage(picture), MenuStart::Menu);
    }
    const long before = resetPeakKilobytes();
    DiscRunner runner;
    QElapsedTimer timer;
    QObject::connect(&runner, &DiscRunner::finished, &app, [&](const DiscResult& result) {
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        QTextStream out(stdout);
        out << "result " << result.text << '\n';
        out << "made " << (result.outcome == DiscResult::Outcome::Made ? 1 : 0) << '\n';
        out << "seconds " << seconds << '\n';
        const char* names[] = {"picture", "video", "author", "verify", "image"};
        for (qsizetype k = 0; k < result.stepSeconds.size() && k < qsizetype(std::size(names)); ++k)
            out << "step " << names[k] << ' ' << result.stepSeconds.at(k) << '\n';
        out << "stream " << result.streamSeconds << '\n';
        // The estimate the dialog shows before the run, the size known once the still is encoded, and the
        // image made: the first two bound the last.
        const std::optional<DiscEstimate> estimate = estimateDisc(job.sources, job.system);
        out << "estimate_bytes " << (estimate ? estimate->bytes : 0) << '\n';
        out << "known_bytes " << result.discBytes << '\n';
        out << "image_bytes " << QFileInfo(result.iso).size() << '\n';
        out << "peak_kb_start " << before << '\n';
        out << "peak_kb_growth " << (statusKilobytes("VmHWM") - before) << '\n';
        out.flush();
        app.exit(result.outcome == DiscResult::Outcome::Made ? 0 : 1);
    });
    timer.start();
    runner.start(job);
    return runner.isRunning() ? app.exec() : (runner.result().outcome == DiscResult::Outcome::Made ? 0 : 1);
}
