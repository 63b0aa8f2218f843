/*
 * Builds WAV files that declare minutes of audio but hold only a header, and hands their paths to
 * the benchmarks. corpusPaths takes a prepared folder if it is long enough, or else has makeCorpus
 * fill one under scratchDir. A file's content depends on its index alone, so corpora of different
 * counts agree on the files they share.
 */
#include "benchsupport.h"

#include "wavbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

QByteArray canonicalHead(qint32 dataSize)
{
    WavShape shape = pcmShape(16, 48000, 2, dataSize);
    shape.dataBytes = 0;
    // A typical tag list: what a ripper or an editor leaves before the audio.
    QByteArray tags = QByteArrayLiteral("INFO");
    // The literal's length includes the written \0, so the tag text is stored with its terminator.
    tags += chunk(QByteArrayLiteral("ISFT"), QByteArrayLiteral("Lavf58.76.100\0"));
    tags += chunk(QByteArrayLiteral("INAM"), QByteArrayLiteral("Track title\0"));
    shape.chunksBeforeData.append(chunk(QByteArrayLiteral("LIST"), tags));
    const QByteArray head = wavBytes(shape);
    // The RIFF size leaves out its own 8 bytes and counts the absent audio: a 100-byte head with
    // dataSize 4000 gives 4092.
    return withLe32(head, 4, static_cast<qint32>(head.size() - 8 + dataSize));
}

bool writeCanonical(const QString& path, qint32 dataSize)
{
    const QByteArray head = canonicalHead(dataSize);
    return writeSparse(path, head, head.size() + dataSize);
}

QString corpusFileName(int index)
{
    return QStringLiteral("t%1.wav").arg(index, 5, 10, QLatin1Char('0'));
}

bool makeCorpus(const QString& dir, int count)
{
    for (int i = 0; i < count; ++i) {
        // One to ten minutes at 192,000 bytes a second, with odd block counts so the texts vary.
        const qint32 dataSize = 192000 * (60 + i % 541) + 4 * (i % 997);
        if (!writeCanonical(dir + QLatin1Char('/') + corpusFileName(i), dataSize))
            return false;
    }
    return true;
}

QString scratchDir()
{
    static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    return dir->path();
}

QStringList corpusPaths(int count)
{
    QString dir = qEnvironmentVariable("TREMVALE_BENCH_CORPUS");
    // Probing the last name is enough because makeCorpus writes in ascending order and stops at
    // the first failure.
    if (dir.isEmpty() || !QFileInfo::exists(dir + QLatin1Char('/') + corpusFileName(count - 1))) {
        dir = scratchDir() + QStringLiteral("/corpus");
        if (!QFileInfo::exists(dir + QLatin1Char('/') + corpusFileName(count - 1))) {
            QDir().mkpath(dir);
            if (!makeCorpus(dir, count))
                qFatal("cannot write the corpus in %s", qPrintable(dir));
        }
    }
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i)
        paths.append(QDir::toNativeSeparators(dir + QLatin1Char('/') + corpusFileName(i)));
    return paths;
}

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files in /proc report size 0, so the text is read whole rather than looped over until atEnd.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
