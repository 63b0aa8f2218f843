/*
 * Makes the audio that the disc tests feed in and gathers what comes out. writeNoiseTracks puts
 * each track on disk and keeps the same samples in memory, so a test can compare a result with
 * them byte for byte. plannedTracks serves tests that need lengths alone, while listTree and
 * runProgram look at folders and call outside tools.
 */
#include "noisetracks.h"

#include "wavbuilder.h"

#include "intake/wavinspection.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>

QList<PlannedTrack> plannedTracks(const QList<qint64>& frames)
{
    QList<PlannedTrack> tracks;
    for (const qint64 f : frames) {
        PlannedTrack track;
        track.frames = f;
        tracks.append(track);
    }
    return tracks;
}

NoiseTracks writeNoiseTracks(const QString& dir, int bits, qint32 rate, int channels, const QList<qint64>& frames,
                             quint32 seed)
{
    NoiseTracks tracks;
    QRandomGenerator random(seed);
    for (qsizetype k = 0; k < frames.size(); ++k) {
        // The product is 64-bit until the cast, so one track has to stay below 2^31 bytes. 3
        // frames of 24-bit stereo give 3 * 2 * 24 / 8 = 18.
        const qint32 bytes = qint32(frames.at(k) * channels * bits / 8);
        QByteArray data(bytes, Qt::Uninitialized);
        for (qint32 i = 0; i < bytes; ++i)
            data[i] = char(random.bounded(256));
        WavShape shape = pcmShape(qint16(bits), rate, quint16(channels), bytes);
        shape.dataBytes = 0;
        const QString name = QStringLiteral(u"トラック %1.wav").arg(k + 1, 2, 10, QLatin1Char('0'));
        const QString path = QDir(dir).filePath(name);
        writeFile(path, wavBytes(shape) + data);
        const WavInfo info = GetPlayTime(path);
        tracks.sources.append(
            {QDir::toNativeSeparators(path), name, QString::number(info.header.fileSize), info.header});
        tracks.samples += data;
    }
    return tracks;
}

QStringList listTree(const QString& dir)
{
    QStringList names;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(dir).relativeFilePath(it.next()));
    // The iterator promises no order, so sorting makes two listings comparable.
    names.sort();
    return names;
}

QByteArray runProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    QByteArray out = process.readAllStandardOutput();
    // A program that prints nothing has still succeeded, and callers tell failure by a null array.
    if (out.isNull())
        out = QByteArray("");
    return out;
}
