// Which of the files left over from a cut-short drop the conversion can take, found off the caller's
// thread, so the window can offer to convert them without ever waiting for the decoding library.
#pragma once

#include "audiodecoder.h"
#include "conversionlist.h"
#include "detachedcalls.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

class ConvertOffer : public QObject
{
    Q_OBJECT

public:
    using Probe = ConversionList::Probe;
    // How many files are read at once: a drop of a whole album is read in parallel, a drop of
    // thousands of files does not start thousands of threads.
    static constexpr int ProbesAtOnce = 4;

    explicit ConvertOffer(Probe probe = probeFile, QObject* parent = nullptr);
    // Probes still running are left to finish on their own; their answers go nowhere.
    ~ConvertOffer() override;

    // How long one file may take to be read before it counts as not convertible.
    void setProbeTimeout(std::chrono::milliseconds timeout) { m_probeTimeout = timeout; }

    // Starts on a drop's left-over paths: the file that stopped it first, then the rest in drop
    // order. Only the first call counts: the offer answers once.
    void start(const QStringList& leftOver);

signals:
    // Once, through the event loop (also for an empty list): the paths the conversion can take, in
    // drop order, and whether they are worth offering: the file that stopped the drop is one of
    // them, or a cue sheet is.
    void answered(const QStringList& convertible, bool worthOffering);

private:
    enum class Verdict
    {
        Waiting, // not read yet
        Reading, // its probe is running
        Convertible,
        NotConvertible, // unreadable, or the probe did not answer in time
    };

    void startProbes();
    void startProbe(qsizetype index);
    void settle(qsizetype index, bool convertible);
    void answer();

    Probe m_probe;
    std::chrono::milliseconds m_probeTimeout = ConversionList::DefaultProbeTimeout;
    QStringList m_paths;
    QList<Verdict> m_verdicts;
    qsizetype m_nextToRead = 0;
    int m_reading = 0;
    bool m_started = false;
    bool m_answered = false;
    // Last, so it is the first member to go: answers still on their way find nobody.
    DetachedCalls m_calls;
};
