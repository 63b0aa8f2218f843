// Makes a disc from WAV files as the dialog does, and prints what the benchmark weighs: the whole time,
// each step's time and the growth of peak memory. With --commands it instead writes the inputs the
// outside programs take (the LPCM stream, a black frame, the project file) into a folder and prints
// the same program calls, one JSON array a line, for a bare script to run. --picture puts a picture file on
// the disc instead of the black frame, in both.
#include "disc/discestimate.h"
#include "disc/discrunner.h"
#include "disc/disctools.h"
#include "disc/lpcmstream.h"

#include "intake/wavinspection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <iterator>

#include <sys/resource.h>

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    DiscJob job;
    QString commands;
    QString picture;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--pal"))
            job.system = VideoSystem::Pal;
        else if (option == QStringLiteral("--no-iso"))
            job.makeIso = false;
        else if (option == QStringLiteral("--commands") && !args.isEmpty())
            commands = args.takeFirst();
        else if (option == QStringLiteral("--picture") && !args.isEmpty())
            picture = QFileInfo(args.takeFirst()).absoluteFilePath();
    }
    if (args.size() < 2) {
        err << "usage: tremvale_makedisc [--pal] [--no-iso] [--picture FILE] [--commands DIR] OUTPUT WAV...\n";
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
    const long before = peakKilobytes();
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
        out << "peak_kb_growth " << (peakKilobytes() - before) << '\n';
        out.flush();
        app.exit(result.outcome == DiscResult::Outcome::Made ? 0 : 1);
    });
    timer.start();
    runner.start(job);
    return runner.isRunning() ? app.exec() : (runner.result().outcome == DiscResult::Outcome::Made ? 0 : 1);
}
