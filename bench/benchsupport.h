// Corpora of WAV files and interleaved timing shared by the benchmarks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

// The header of an ordinary file as players write it: RIFF, WAVE, "fmt ", a LIST chunk of tags
// before "data", 16 bits, 48 kHz, stereo. The RIFF size counts dataSize bytes of audio.
QByteArray canonicalHead(qint32 dataSize);

// Writes the header alone and extends the file to its full length without writing the audio, so
// thousands of realistic files cost no disk space.
bool writeCanonical(const QString& path, qint32 dataSize);

// File names in a corpus folder: "t00000.wav", "t00001.wav", ... in that order.
QString corpusFileName(int index);

// Makes count canonical files of assorted lengths in dir; false when one cannot be written.
bool makeCorpus(const QString& dir, int count);

// The paths of a corpus of at least count files: the folder named by TREMVALE_BENCH_CORPUS when it
// holds them (bench/run.sh makes it once for every binary), otherwise a folder of this process.
QStringList corpusPaths(int count);

// A folder of this process for further files; removed at exit.
QString scratchDir();

// Peak resident set of this process in KiB, as the kernel records it.
qint64 peakResidentKiB();

// Times several operations round by round, rotating which goes first so that neither cache warmth
// nor a burst of load from elsewhere favours one of them. Figures are medians over the rounds.
template <std::size_t N>
class Interleaved
{
public:
    using Clock = std::chrono::steady_clock;

    // Runs each operation once; returns the seconds each took, in the order given.
    std::array<double, N> round(const std::array<std::function<void()>, N>& operations)
    {
        std::array<double, N> seconds{};
        const std::size_t first = m_rounds % N;
        for (std::size_t k = 0; k < N; ++k) {
            const std::size_t i = (first + k) % N;
            const Clock::time_point start = Clock::now();
            operations[i]();
            seconds[i] = std::chrono::duration<double>(Clock::now() - start).count();
        }
        for (std::size_t i = 0; i < N; ++i)
            m_seconds[i].push_back(seconds[i]);
        ++m_rounds;
        return seconds;
    }

    double median(std::size_t series) const { return medianOf(m_seconds[series]); }

    // Median over the rounds of a / b within each round: a round slowed by outside load slows both.
    double medianRatio(std::size_t a, std::size_t b) const
    {
        std::vector<double> ratios;
        for (std::size_t r = 0; r < m_rounds; ++r)
            ratios.push_back(m_seconds[a][r] / m_seconds[b][r]);
        return medianOf(ratios);
    }

    static double medianOf(std::vector<double> values);

private:
    std::array<std::vector<double>, N> m_seconds;
    std::size_t m_rounds = 0;
};

template <std::size_t N>
double Interleaved<N>::medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Adds the counters every ratio benchmark shows: the subject's (series 0) and the baseline's
// (series 1) median time in milliseconds, their ratio and the goal it is held to.
template <std::size_t N>
void reportRatio(benchmark::State& state, const Interleaved<N>& timing, double goal)
{
    state.counters["subject_ms"] = timing.median(0) * 1e3;
    state.counters["baseline_ms"] = timing.median(1) * 1e3;
    state.counters["ratio"] = timing.medianRatio(0, 1);
    state.counters["goal"] = goal;
}
