// The worker threads of a set of conversions and their reports.
#include "convertrunner.h"

#include <QFileInfo>

ConvertRunner::ConvertRunner(QObject* parent) : QObject(parent)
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
    m_next = 0;
    m_stop = std::stop_source();
    if (jobs.isEmpty()) {
        emit finished();
        return;
    }
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<int>(threads, static_cast<int>(jobs.size()));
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
        const int index = m_next++;
        if (index >= m_jobs.size())
            break;
        emit fileStarted(index);
        double reported = -1;
        const ConvertResult result = convertFile(m_jobs.at(index), stop, [&](double fraction) {
            // A signal per percent is plenty for a bar and keeps the receiver's queue short.
            if (fraction - reported >= 0.01 || (fraction == 1.0 && reported < 1.0)) {
                reported = fraction;
                updateProgress(index, fraction);
            }
        });
        {
            const std::lock_guard lock(m_mutex);
            m_results[index] = result;
        }
        updateProgress(index, 1.0);
        emit fileFinished(index, result);
    }
    if (--m_active == 0)
        emit finished();
}

void ConvertRunner::updateProgress(int index, double fraction)
{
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
