#include "terminationsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may do almost nothing: it writes the signal's number into a pipe, and the event
// loop reads it from there.
int s_pipe[2] = {-1, -1};

void onSignal(int signal)
{
    const char number = char(signal);
    const ssize_t written = ::write(s_pipe[1], &number, 1);
    static_cast<void>(written); // a full pipe already holds a signal to act on
}

void setAction(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    Q_ASSERT(s_pipe[0] < 0);
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char number = 0;
        while (::read(s_pipe[0], &number, 1) == 1)
            emit received(number);
    });
    setAction(SIGTERM, onSignal);
    setAction(SIGINT, onSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (s_pipe[0] < 0)
        return;
    setAction(SIGTERM, SIG_DFL);
    setAction(SIGINT, SIG_DFL);
    delete m_notifier;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}
