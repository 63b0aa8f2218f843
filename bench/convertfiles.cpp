// Converts the files given into a folder, as the window's conversion will, for whole-process timing
// against other converters and for the peak memory of a conversion.
// Usage: tremvale_convertfiles [-j threads] [-t 16_48|24_48|24_96] [-J 1] outdir file...
// -J 1 joins the files, in the order given, into one stream as the dialog does with an album's files.
#include "benchsupport.h"
#include "convert/convertrunner.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int threads = 0;
    DvdTarget target = DvdTarget::Pcm24_48;
    bool joined = false;
    while (args.size() >= 2 && args.first().startsWith(QLatin1Char('-'))) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QStringLiteral("-j"))
            threads = value.toInt();
        else if (option == QStringLiteral("-t"))
            target = value == QStringLiteral("16_48")   ? DvdTarget::Pcm16_48
                     : value == QStringLiteral("24_96") ? DvdTarget::Pcm24_96
                                                        : DvdTarget::Pcm24_48;
        else if (option == QStringLiteral("-J"))
            joined = value == QStringLiteral("1");
    }
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "usage: tremvale_convertfiles [-j threads] [-t 16_48|24_48|24_96] [-J 1] outdir file...\n");
        return 2;
    }
    const QString outDir = args.takeFirst();
    QList<ConvertJob> jobs;
    for (const QString& path : args) {
        ConvertJob job{path, outDir, target};
        job.joinsNext = joined && jobs.size() + 1 < args.size();
        jobs.append(job);
    }

    const qint64 before = peakResidentKiB();
    ConvertRunner runner;
    runner.start(jobs, threads);
    runner.wait();
    const qint64 after = peakResidentKiB();

    int failed = 0;
    for (const ConvertResult& result : runner.results()) {
        if (!result.succeeded())
            ++failed;
        std::printf("%s: %s %s\n", qPrintable(result.outputPath), qPrintable(result.stateText()),
                    qPrintable(result.reason));
    }
    std::printf("peak RSS before converting: %lld KiB, after: %lld KiB, conversion: %lld KiB\n",
                static_cast<long long>(before), static_cast<long long>(after), static_cast<long long>(after - before));
    return failed == 0 ? 0 : 1;
}
