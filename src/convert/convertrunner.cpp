// The worker threads of a set of conversions and their reports.
#include "convertrunner.h"

#include <QFileInfo>

ConvertRunner::ConvertRunner(Converters converters, QObject* parent)
    : QObject(parent), m_converters(std::move(converters))
{
    qRegisterMetaType<ConvertResult>();
}

ConvertRunner::~ConvertRunner()
{
    cancel();
    wait();
}

void ConvertRunner::start(const QList<ConvertJob>& jobs, int threads)
{
    if (isRunning())
        return;
    wait();
    m_jobs = jobs;
    m_results = QList<ConvertResult>(jobs.size());
    m_fractions.assign(static_cast<std::size_t>(jobs.size()), 0.0);
    m_weights.clear();
    double total = 0;
    for (const ConvertJob& job : jobs) {
        // The size in bytes stands for the work; an empty or unreadable file still counts a little.
        const double weight = double(std::max<qint64>(QFileInfo(job.sourcePath).size(), 1));
        m_weights.push_back(weight);
        total += weight;
    }
    for (double& weight : m_weights)
        weight /= total;
    // A chain of jobs that join is one task: its stream runs in order on one thread.
    m_tasks.clear();
    for (int k = 0; k < jobs.size(); ++k) {
        if (k == 0 || !jobs.at(k - 1).joinsNext)
            m_tasks.push_back({k, k + 1});
        else
            m_tasks.back().second = k + 1;
    }
    m_next = 0;
    m_stop = std::stop_source();
    if (jobs.isEmpty()) {
        emit finished();
        return;
    }
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<int>(threads, static_cast<int>(m_tasks.size()));
    m_active = threads;
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this, token = m_stop.get_token()] { work(token); });
}

void ConvertRunner::cancel()
{
    m_stop.request_stop();
}

bool ConvertRunner::isRunning() const
{
    return m_active > 0;
}

void ConvertRunner::wait()
{
    for (std::jthread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

QList<ConvertResult> ConvertRunner::results() const
{
    const std::lock_guard lock(m_mutex);
    return m_results;
}

void ConvertRunner::work(std::stop_token stop)
{
    for (;;) {
        const int task = m_next++;
        if (task >= static_cast<int>(m_tasks.size()))
            break;
        // Plain variables, not a structured binding: the lambdas below capture them, which clang 14 (the
        // fuzz build's compiler) does not allow for bindings.
        const int begin = m_tasks[static_cast<std::size_t>(task)].first;
        const int end = m_tasks[static_cast<std::size_t>(task)].second;
        // A signal per percent is plenty for a bar and keeps the receiver's queue short.
        std::vector<double> reported(static_cast<std::size_t>(end - begin), -1.0);
        const auto progress = [&](int job, double fraction) {
            double& last = reported[static_cast<std::size_t>(job - begin)];
            if (fraction - last >= 0.01 || (fraction == 1.0 && last < 1.0)) {
                last = fraction;
                updateProgress(job, fraction);
            }
        };
        const auto finish = [&](int job, const ConvertResult& result) {
            {
                const std::lock_guard lock(m_mutex);
                m_results[job] = result;
            }
            updateProgress(job, 1.0);
            emit fileFinished(job, result);
        };
        if (end - begin == 1) {
            emit fileStarted(begin);
            finish(begin,
                   m_converters.file(m_jobs.at(begin), stop, [&](double fraction) { progress(begin, fraction); }));
            continue;
        }
        JoinedReports reports;
        reports.started = [&](int job) { emit fileStarted(begin + job); };
        reports.progress = [&](int job, double fraction) { progress(begin + job, fraction); };
        reports.finished = [&](int job, const ConvertResult& result) { finish(begin + job, result); };
        m_converters.joined(m_jobs.mid(begin, end - begin), stop, reports);
    }
    if (--m_active == 0)
        emit finished();
}

void ConvertRunner::updateProgress(int index, double fraction)
{
    // Summed and sent under one lock: sent after unlocking, a thread preempted between the two could
    // send an older sum after a newer one, and the bar would end below the whole.
    const std::lock_guard reporting(m_reportMutex);
    double whole = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_fractions[static_cast<std::size_t>(index)] = fraction;
        for (std::size_t i = 0; i < m_fractions.size(); ++i)
            whole += m_weights[i] * m_fractions[i];
    }
    emit fileProgress(index, fraction);
    emit progress(whole);
}
