// Converts a list of files on worker threads, one file (or one chain of joined jobs) per core, reporting progress as
// signals that reach the receiver's thread, so a dialog only connects to them.
#pragma once

#include "convertfile.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

// The conversions a runner makes: the real ones, unless a test stands in for them to hold a run where
// it needs it.
struct Converters
{
    std::function<ConvertResult(const ConvertJob&, std::stop_token, const ConvertProgress&)> file = convertFile;
    std::function<QList<ConvertResult>(const QList<ConvertJob>&, std::stop_token, const JoinedReports&)> joined =
        convertJoined;
};

class ConvertRunner : public QObject
{
    Q_OBJECT

public:
    explicit ConvertRunner(Converters converters = {}, QObject* parent = nullptr);
    // Stops the conversions and waits for them (a fraction of a second).
    ~ConvertRunner() override;

    // Starts converting; threads 0 means one per core. Ignored while a run is going. Jobs chained by
    // joinsNext are converted as one stream, in order, on one thread; other jobs and chains side by side.
    void start(const QList<ConvertJob>& jobs, int threads = 0);
    // Asks every conversion to stop; those stopped report Cancelled and leave no file.
    void cancel();
    bool isRunning() const;
    // Blocks until the run has ended (for tools without an event loop; a window uses finished()).
    void wait();
    // The results of the last run, in the order of the jobs (valid once it has finished).
    QList<ConvertResult> results() const;

signals:
    void fileStarted(int index);
    // Steps of about a percent, per file and for the whole set (weighted by the files' sizes).
    void fileProgress(int index, double fraction);
    void progress(double fraction);
    void fileFinished(int index, const ConvertResult& result);
    void finished();

private:
    void work(std::stop_token stop);
    void updateProgress(int index, double fraction);

    Converters m_converters;
    QList<ConvertJob> m_jobs;
    std::vector<std::pair<int, int>> m_tasks; // [first, end) of the jobs each thread takes at once
    std::vector<double> m_weights;
    std::vector<double> m_fractions;
    QList<ConvertResult> m_results;
    mutable std::mutex m_mutex;
    std::mutex m_reportMutex; // the progress reports of all threads, one at a time and in order
    std::atomic<int> m_next = 0;
    std::atomic<int> m_active = 0;
    std::stop_source m_stop;
    std::vector<std::jthread> m_threads;
};
