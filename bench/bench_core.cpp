// Inspection, the pathological chunk walk and project writing, each against what the hardware and
// the kernel cannot avoid, measured in the same run.
#include "benchsupport.h"
#include "wavbuilder.h"

#include "intake/trackrow.h"
#include "intake/wavinspection.h"
#include "output/projectwriter.h"
#include "table/tracktable.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What any reader of a header must do: open, read the first 64 bytes, ask the length, close.
void readHeaderOnly(const QByteArray& nativePath)
{
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char head[64];
    benchmark::DoNotOptimize(::read(fd, head, sizeof head));
    struct stat st = {};
    benchmark::DoNotOptimize(::fstat(fd, &st));
    benchmark::DoNotOptimize(st.st_size);
    ::close(fd);
}

// Reads a whole file front to back once, 1 MiB at a time: the cost of touching every byte.
void readWhole(const QByteArray& nativePath)
{
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    static std::vector<char> buffer(1 << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// The system calls the inspection makes for a canonical file and nothing else: the floor of its
// design (the type asked of the path before opening, one first read of readBytes, the length).
void sameCallsOnly(const QByteArray& nativePath, std::size_t readBytes)
{
    struct stat st = {};
    if (::stat(nativePath.constData(), &st) != 0)
        return;
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    static char head[4096];
    benchmark::DoNotOptimize(::pread(fd, head, readBytes, 0));
    benchmark::DoNotOptimize(::fstat(fd, &st));
    ::close(fd);
}

void inspectAll(const QStringList& paths)
{
    for (const QString& path : paths) {
        WavInfo info = GetPlayTime(path);
        benchmark::DoNotOptimize(info);
    }
}

bool allAccepted(const QStringList& paths)
{
    return std::all_of(paths.cbegin(), paths.cend(),
                       [](const QString& path) { return GetPlayTime(path).duration.has_value(); });
}

void BM_InspectCanonical(benchmark::State& state)
{
    const QStringList paths = corpusPaths(static_cast<int>(state.range(0)));
    QList<QByteArray> natives;
    for (const QString& path : paths)
        natives.append(QFile::encodeName(path));
    if (!allAccepted(paths)) {
        state.SkipWithError("the corpus is not accepted");
        return;
    }
    // Series 2 and 3 are for the record, to tell the design's system calls from the work in between.
    Interleaved<4> timing;
    for (auto _ : state) {
        const auto seconds = timing.round({[&] { inspectAll(paths); },
                                           [&] {
                                               for (const QByteArray& native : natives)
                                                   readHeaderOnly(native);
                                           },
                                           [&] {
                                               for (const QByteArray& native : natives)
                                                   sameCallsOnly(native, 4096);
                                           },
                                           [&] {
                                               for (const QByteArray& native : natives)
                                                   sameCallsOnly(native, 512);
                                           }});
        state.SetIterationTime(seconds[0]);
    }
    reportRatio(state, timing, 1.5);
    state.counters["calls_only_ratio"] = timing.medianRatio(2, 1);
    state.counters["calls_512_ratio"] = timing.medianRatio(3, 1);
    state.counters["subject_us_per_file"] = timing.median(0) * 1e6 / static_cast<double>(paths.size());
    state.counters["baseline_us_per_file"] = timing.median(1) * 1e6 / static_cast<double>(paths.size());
}
BENCHMARK(BM_InspectCanonical)->Arg(1000)->Arg(10000)->Iterations(41)->UseManualTime()->Unit(benchmark::kMillisecond);

// 50 MB files whose audio is never written (sparse) against 44-byte twins holding the same header:
// equal cost shows that no audio byte is read and nothing scales with the length.
void BM_InspectSparseVsTwins(benchmark::State& state)
{
    constexpr int Files = 200;
    constexpr qint32 DataSize = 50 * 1000 * 1000;
    const QString dir = scratchDir();
    QStringList sparse;
    QStringList twins;
    for (int i = 0; i < Files; ++i) {
        const QByteArray head = canonicalHead(DataSize);
        sparse.append(dir + QStringLiteral("/sparse%1.wav").arg(i));
        twins.append(dir + QStringLiteral("/twin%1.wav").arg(i));
        if (!writeSparse(sparse.last(), head, head.size() + DataSize) || !writeFile(twins.last(), head)) {
            state.SkipWithError("cannot write the files");
            return;
        }
    }
    if (!allAccepted(sparse) || !allAccepted(twins)) {
        state.SkipWithError("the files are not accepted");
        return;
    }
    Interleaved<2> timing;
    for (auto _ : state) {
        const auto seconds = timing.round({[&] { inspectAll(sparse); }, [&] { inspectAll(twins); }});
        state.SetIterationTime(seconds[0]);
    }
    reportRatio(state, timing, 1.2);
}
BENCHMARK(BM_InspectSparseVsTwins)->Iterations(61)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 50 MB file made of 6.5 million empty chunks before "data" (argument 1), or the same length
// with none (argument 0), against reading that file once from front to back. The goal here is the
// absolute time (at most 50 ms); the ratio shows how far the walk is from touching every byte.
void BM_ChunkWalk(benchmark::State& state)
{
    constexpr qint64 EmptyChunks = 6'500'000;
    const bool withChunks = state.range(0) != 0;
    const QByteArray head = wavBytes(pcmShape(16, 48000, 2, 0));
    const qsizetype dataHeader = head.size() - 8;
    QByteArray bytes = head.left(dataHeader);
    if (withChunks) {
        QByteArray run(EmptyChunks * 8, '\0');
        for (qint64 i = 0; i < EmptyChunks; ++i)
            std::memcpy(run.data() + i * 8, "JUNK", 4);
        bytes += run;
        bytes += head.mid(dataHeader);
    } else {
        bytes += chunkHeader(QByteArrayLiteral("data"), static_cast<qint32>(EmptyChunks * 8));
        bytes += QByteArray(EmptyChunks * 8, '\0');
    }
    bytes = withLe32(bytes, 4, static_cast<qint32>(bytes.size() - 8));
    const QString path = scratchDir() + (withChunks ? QStringLiteral("/chunks.wav") : QStringLiteral("/plain.wav"));
    if (!writeFile(path, bytes) || !GetPlayTime(path).duration) {
        state.SkipWithError("the file is not accepted");
        return;
    }
    bytes.clear();
    const QByteArray native = QFile::encodeName(path);
    Interleaved<2> timing;
    for (auto _ : state) {
        const auto seconds = timing.round({[&] {
                                               WavInfo info = GetPlayTime(path);
                                               benchmark::DoNotOptimize(info);
                                           },
                                           [&] { readWhole(native); }});
        state.SetIterationTime(seconds[0]);
    }
    reportRatio(state, timing, 0);
    state.counters["goal_ms"] = 50;
}
BENCHMARK(BM_ChunkWalk)->Arg(1)->Arg(0)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

// A full table of 32,767 tracks: the project file (about 15.7 MB) written with its atomic
// replacement, against writing the same bytes, already encoded, with one write to the same folder.
void BM_WriteProject(benchmark::State& state)
{
    const QStringList paths = corpusPaths(TrackTable::MaxRows);
    QList<TrackRow> rows;
    for (const QString& path : paths) {
        const TrackIntake intake = inspectTrack(path);
        if (!intake.row) {
            state.SkipWithError("the corpus is not accepted");
            return;
        }
        rows.append(*intake.row);
    }
    TrackTable table;
    table.appendRows(rows);
    table.CalcTotals();
    const QString dir = scratchDir() + QStringLiteral("/program");
    QDir().mkpath(dir);
    const QByteArray bytes = projectFileBytes(table, dir);
    const QByteArray baselinePath = QFile::encodeName(dir + QStringLiteral("/baseline.qvp"));
    if (!WriteProjectFile(table, dir)) {
        state.SkipWithError("the project cannot be written");
        return;
    }
    // Series 2, for the record: forming the bytes alone, without writing them.
    Interleaved<3> timing;
    for (auto _ : state) {
        const auto seconds = timing.round({[&] { benchmark::DoNotOptimize(WriteProjectFile(table, dir)); },
                                           [&] {
                                               const int fd = ::open(baselinePath.constData(),
                                                                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                                               benchmark::DoNotOptimize(::write(fd, bytes.constData(), bytes.size()));
                                               ::close(fd);
                                           },
                                           [&] { benchmark::DoNotOptimize(projectFileBytes(table, dir)); }});
        state.SetIterationTime(seconds[0]);
    }
    reportRatio(state, timing, 5);
    state.counters["encode_ms"] = timing.median(2) * 1e3;
    // Writing with the atomic replacement, once the bytes are formed, against the one plain write.
    state.counters["write_only_ratio"] = (timing.median(0) - timing.median(2)) / timing.median(1);
    state.counters["megabytes"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_WriteProject)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
