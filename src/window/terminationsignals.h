// Turns SIGTERM and SIGINT (a logout, Ctrl+C in the terminal that started the program) into a Qt
// signal, so the program can end as when its window is closed: a run going is stopped and its work
// folder removed, instead of the process vanishing mid-run and leaving the folder behind.
#pragma once

#include <QObject>

class QSocketNotifier;

// One at a time; while it lives the two signals no longer end the process by themselves.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Gives the two signals their default action back.
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};
