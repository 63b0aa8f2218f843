// Reads a drop's left-over files off the caller's thread and answers which the conversion can take.
#include "convertoffer.h"

#include "cuesheet.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>

ConvertOffer::ConvertOffer(Probe probe, QObject* parent) : QObject(parent), m_probe(std::move(probe)), m_calls(this) {}

ConvertOffer::~ConvertOffer() = default;

void ConvertOffer::start(const QStringList& leftOver)
{
    if (m_started)
        return;
    m_started = true;
    m_paths = leftOver;
    m_verdicts.reserve(m_paths.size());
    for (const QString& path : std::as_const(m_paths))
        // A cue sheet counts by its name alone: the conversion reads it and the files it names itself.
        m_verdicts.append(isCueSheetPath(path) ? Verdict::Convertible : Verdict::Waiting);
    startProbes();
    // Nothing to read: the answer still comes from the event loop, never from inside this call, so
    // the caller sees one way of answering whatever it dropped.
    if (m_reading == 0)
        QMetaObject::invokeMethod(this, &ConvertOffer::answer, Qt::QueuedConnection);
}

void ConvertOffer::startProbes()
{
    while (m_reading < ProbesAtOnce && m_nextToRead < m_paths.size()) {
        const qsizetype index = m_nextToRead++;
        if (m_verdicts.at(index) == Verdict::Waiting)
            startProbe(index);
    }
}

// The probe is a detached call: nobody waits for it. The timer gives up on the file when the answer
// is late (or never comes, when no thread could be had), and frees its place for the next file; an
// answer after that is ignored. A file the probe cannot cope with is one it cannot read.
void ConvertOffer::startProbe(qsizetype index)
{
    m_verdicts[index] = Verdict::Reading;
    ++m_reading;
    m_calls.run([probe = m_probe, path = m_paths.at(index)] { return probe(path).has_value(); },
                [this, index](bool readable) { settle(index, readable); }, false);
    QTimer::singleShot(m_probeTimeout, this, [this, index] { settle(index, false); });
}

void ConvertOffer::settle(qsizetype index, bool convertible)
{
    if (m_verdicts.at(index) != Verdict::Reading)
        return; // the timer or the probe came first
    m_verdicts[index] = convertible ? Verdict::Convertible : Verdict::NotConvertible;
    --m_reading;
    startProbes();
    if (m_reading == 0 && m_nextToRead == m_paths.size())
        answer();
}

void ConvertOffer::answer()
{
    if (m_answered)
        return;
    m_answered = true;
    QStringList convertible;
    for (qsizetype k = 0; k < m_paths.size(); ++k) {
        if (m_verdicts.at(k) == Verdict::Convertible)
            convertible.append(m_paths.at(k));
    }
    const bool stopperConvertible = !m_verdicts.isEmpty() && m_verdicts.first() == Verdict::Convertible;
    const bool hasCueSheet = std::any_of(convertible.cbegin(), convertible.cend(), &isCueSheetPath);
    emit answered(convertible, stopperConvertible || hasCueSheet);
}
