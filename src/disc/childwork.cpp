/*
 * Runs one QProcess or one std::jthread for an owner QObject and delivers what it yields on the
 * owner's thread. Both kinds of work remember m_generation as it was at their start; stop() raises
 * it, so callbacks and queued reports of an earlier run find a different number and do nothing.
 * run() overwrites m_process, so the previous program must have ended or been stopped first.
 */
#include "childwork.h"

#include <QMetaObject>
#include <QProcessEnvironment>

void ChildWork::run(const QString& program, const QStringList& arguments, const QString& workingDir,
                    std::function<void(const QByteArray& chunk)> chunk, std::function<void(const Exit& exit)> then)
{
    m_output.clear();
    m_process = new QProcess(m_owner);
    if (!workingDir.isEmpty())
        m_process->setWorkingDirectory(workingDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    const quint64 generation = m_generation;
    QObject::connect(m_process, &QProcess::readyReadStandardOutput, m_owner, [this, generation, chunk] {
        if (generation != m_generation || !m_process)
            return;
        const QByteArray piece = m_process->readAllStandardOutput();
        m_output += piece;
        if (chunk)
            chunk(piece);
    });
    // QProcess emits no finished after FailedToStart, so then is called here; other errors are
    // left to the finished handler, which keeps it to one call.
    QObject::connect(m_process, &QProcess::errorOccurred, m_owner,
                     [this, generation, then](QProcess::ProcessError error) {
                         if (generation != m_generation || error != QProcess::FailedToStart || !m_process)
                             return;
                         m_process->deleteLater();
                         m_process = nullptr;
                         Exit exit;
                         exit.started = false;
                         then(exit);
                     });
    QObject::connect(m_process, &QProcess::finished, m_owner,
                     [this, generation, then](int code, QProcess::ExitStatus status) {
                         if (generation != m_generation || !m_process)
                             return;
                         Exit exit;
                         exit.output = m_output + m_process->readAllStandardOutput();
                         exit.crashed = status != QProcess::NormalExit;
                         exit.code = code;
                         m_output.clear();
                         // The process is still emitting, so its deletion waits for the event
                         // loop; m_process is cleared before then, which may start the next
                         // program.
                         m_process->deleteLater();
                         m_process = nullptr;
                         then(exit);
                     });
    m_process->start(program, arguments);
}

void ChildWork::runThread(std::function<void(std::stop_token stop, const Report& report)> work)
{
    joinThread();
    const quint64 generation = m_generation;
    const Report report = [this, generation](std::function<void()> fn) {
        // The number is compared when fn's turn comes on the owner's thread, not when it is
        // posted, so a report already queued at stop() is dropped.
        QMetaObject::invokeMethod(
            m_owner,
            [this, generation, fn = std::move(fn)] {
                if (generation == m_generation)
                    fn();
            },
            Qt::QueuedConnection);
    };
    m_thread = std::jthread([work = std::move(work), report](std::stop_token stop) { work(stop, report); });
}

void ChildWork::joinThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

void ChildWork::stop()
{
    ++m_generation;
    if (m_process) {
        // waitForFinished() can itself emit finished, so the handlers are cut off before the kill.
        m_process->disconnect(m_owner);
        m_process->kill();
        m_process->waitForFinished(10000);
        delete m_process;
        m_process = nullptr;
    }
    if (m_thread.joinable()) {
        // The join lasts until work notices the request, so work has to poll its token.
        m_thread.request_stop();
        m_thread.join();
    }
}
