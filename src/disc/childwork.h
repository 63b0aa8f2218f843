// The outside program or worker thread of a job that reports through signals, one at a time. Stopping
// kills the program, ends the thread and drops every report still queued, so nothing of a stopped run
// reaches its owner afterwards.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>
#include <thread>

class ChildWork
{
public:
    struct Exit
    {
        bool started = true; // false: the program could not be started (missing, not executable)
        bool crashed = false;
        int code = 0;
        QByteArray output; // standard output and error, merged
    };
    // Runs fn on the owner's thread, unless the work was stopped before it gets there.
    using Report = std::function<void(std::function<void()> fn)>;

    // owner: the object whose thread runs every callback and report; it must outlive this.
    explicit ChildWork(QObject* owner) : m_owner(owner) {}
    ~ChildWork() { stop(); }
    ChildWork(const ChildWork&) = delete;
    ChildWork& operator=(const ChildWork&) = delete;

    // Starts program with its arguments in workingDir (empty: the current folder), its messages in
    // English whatever the desktop's language, so they are read the same everywhere. chunk sees each
    // piece of output as it comes; then runs once at the end with the whole output.
    void run(const QString& program, const QStringList& arguments, const QString& workingDir,
             std::function<void(const QByteArray& chunk)> chunk, std::function<void(const Exit& exit)> then);
    // Runs work on a thread of its own after the previous one ended; it reports through report.
    void runThread(std::function<void(std::stop_token stop, const Report& report)> work);
    // Waits for the thread, which has sent its last report: call it from that report before starting more.
    void joinThread();
    void stop();
    bool programRunning() const { return m_process != nullptr; }

private:
    QObject* m_owner;
    quint64 m_generation = 0; // reports of a stopped run are dropped
    QProcess* m_process = nullptr;
    QByteArray m_output;
    std::jthread m_thread;
};
