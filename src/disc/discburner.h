// Burns a finished ISO image to a DVD writer with xorriso and reads it back before it says done. The
// drives, the medium's state and the writing's progress are read from xorriso's own lines; a drive
// of the form "stdio:<file>" is xorriso's pseudo-drive, a file standing in for a writer.
#pragma once

#include "childwork.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct BurnDrive
{
    QString device;      // what xorriso takes as dev=, e.g. "/dev/sr0"
    QString description; // vendor and model, as the drive gives them
};

struct BurnMedium
{
    enum class State
    {
        Blank,
        Written, // appendable or closed: either way not for a new disc
        Absent,
        Unknown,
    };
    State state = State::Unknown;
    qint64 freeBytes = -1; // -1 when xorriso did not say
};

// The drives `xorriso -devices` lists; none when it found none.
QList<BurnDrive> parseBurnDrives(const QString& output);
// The medium as `xorriso -outdev <drive> -tell_media_space` describes it.
BurnMedium parseBurnMedium(const QString& output);
// The share written, from the last "N of M MB written" in a chunk of xorriso's output.
std::optional<double> parseBurnProgress(const QString& output);

struct BurnResult
{
    enum class Outcome
    {
        Burned,  // written and read back equal
        Refused, // nothing was written: the text says why (no drive, no blank medium, too small)
        Failed,  // the writing or the read-back failed
        Cancelled,
    };
    Outcome outcome = Outcome::Failed;
    QString text; // the one line the user reads
};

// Lives in the thread of its user: xorriso runs as an asynchronous process and the read-back on a thread
// of its own, so nothing blocks; every report is a signal. The image itself is only ever read.
class DiscBurner : public QObject
{
    Q_OBJECT

public:
    explicit DiscBurner(QObject* parent = nullptr);
    ~DiscBurner() override;

    // Lists the writers; answered by drivesFound().
    void findDrives();
    // Burns iso to drive: the medium is asked first, and a refusal leaves it untouched.
    void burn(const QString& iso, const QString& drive);
    // Ends xorriso or the read-back and reports Cancelled before it returns.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void drivesFound(const QList<BurnDrive>& drives);
    void progress(double fraction); // over the writing and the read-back
    void stepStarted(const QString& text);
    void finished(const BurnResult& result);

private:
    void runXorriso(const QStringList& arguments, std::function<void(int exitCode, const QString& output)> then);
    void write();
    void readBack();
    void finish(BurnResult::Outcome outcome, const QString& text);

    QString m_iso;
    QString m_drive;
    bool m_running = false;
    ChildWork m_children{this};
};
