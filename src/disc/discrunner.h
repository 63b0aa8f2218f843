// Makes the disc from a job: plans it, writes the LPCM stream, runs the outside programs one after
// another without blocking, reads the result back and moves it into place; or leaves nothing behind.
#pragma once

#include "childwork.h"
#include "discplan.h"
#include "menubuild.h"
#include "programstream.h"
#include "stillvideo.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class WorkFolder;
struct DiscTool;
struct ToolCall;

struct DiscJob
{
    QList<DiscTrack> sources;
    VideoSystem system = VideoSystem::Ntsc;
    // A picture file (BMP, PNG, JPEG); empty for the generated picture.
    QString picturePath;
    // The generated picture's pages, drawn by whoever can draw text, in the order of their first chapters;
    // empty: black.
    QList<PicturePage> generatedPages;
    // VIDEO_TS and AUDIO_TS go into this folder; a name already taken gets " (2)", " (3)"...
    QString outputFolder;
    bool makeIso = true;
    // The name the volume label and the image's file name are made from; empty: the output folder's name.
    QString discName;
    // The song menu drawn by the window; none: the disc plays its title at once and has no menu.
    std::optional<DiscMenu> menu;
    // The bytes of the disc the image is for: a larger one is refused before the large writes.
    qint64 capacity = DvdDisc::DualLayerBytes;
    // Free bytes at a path; the file system's own answer unless a caller needs another.
    std::function<qint64(const QString&)> freeSpace;
};

struct DiscResult
{
    enum class Outcome
    {
        Made,
        Refused,   // nothing was started: the text says why
        Failed,    // a program or the self-check failed: nothing is kept
        Cancelled, // stopped by the user: nothing is kept
    };
    Outcome outcome = Outcome::Failed;
    QString text;   // the one line the dialog shows
    QString folder; // the finished folder, native separators
    QString iso;    // the finished image, when one was made
    int chapters = 0;
    // Seconds each step took, in the order picture, video, author, verify, image, and the seconds the
    // title's stream took to write beside the authoring program; for the benchmark, which weighs
    // Tremvale's own byte work (the stream and the read-back) against the whole.
    QList<double> stepSeconds;
    double streamSeconds = 0;
    // The rung of the still's ladder (StillLadder) its templates were encoded at: above 0 when the first
    // picture was too large for the audio that goes before each chapter.
    int stillRung = 0;
    // The image's size as known once the still was encoded (an image made of the folder is never larger),
    // before the large writes; 0 when the run did not get that far.
    qint64 discBytes = 0;
};

// Where the disc goes: its folder and, when an image is made, the image beside it.
struct OutputNames
{
    QString folder;
    QString iso; // empty without an image
};

// The first free of folder, "folder (2)", ... and of "<isoStem>.iso", "<isoStem> (2).iso", ... beside it; an
// image named after the folder takes the folder's number. isoStem empty: no image is made.
OutputNames freeOutputNames(const QString& folder, const QString& isoStem);

// Lives in the thread of its user (the window's): the programs run as asynchronous processes and the
// byte work on a thread of its own, so nothing blocks; every report is a queued signal.
class DiscRunner : public QObject
{
    Q_OBJECT

public:
    explicit DiscRunner(QObject* parent = nullptr);
    // A run still going is stopped and cleaned up: no process or thread outlives the runner.
    ~DiscRunner() override;

    // Starts a run; ignored while one is going. A refusal is reported through finished() as well.
    void start(const DiscJob& job);
    // Ends the running program by its process id and the byte work, removes everything the run made and
    // reports Cancelled, before it returns.
    void cancel();
    bool isRunning() const { return m_running; }
    const DiscResult& result() const { return m_result; }
    // The plan of the current or last run, when it got that far.
    const std::optional<DiscPlan>& plan() const { return m_plan; }

signals:
    void progress(double fraction);
    // The step the run has begun, as the user reads it ("音声を書き込んでいます", ...).
    void stepStarted(const QString& text);
    void finished(const DiscResult& result);

private:
    enum Step
    {
        Picture,
        Video,
        Author,
        Verify,
        Image,
        StepCount
    };
    // The steps in the order they run: where each starts in the progress, what the user is told, what runs.
    struct StepRow
    {
        double start;
        const QString* text;
        // A plain function rather than a pointer to a member: calling one of those from this table made
        // the sanitizer build's optimiser warn of an uninitialised value.
        void (*run)(DiscRunner&);
    };
    static const StepRow Steps[StepCount];

    QString prepare();
    void runStep(Step step);
    void nextStep();
    void runTool(const ToolCall& call, std::function<void(const QString& problem)> then);
    void runTool(ChildWork& children, const ToolCall& call, std::function<void(const QString& problem)> then);
    void runWork(std::function<QString(std::stop_token, const std::function<void(double)>&)> work,
                 std::function<void()> then);
    void enterStep(Step step);
    void stepProgress(double fraction);
    void finish(DiscResult::Outcome outcome, const QString& text);
    QString workPath(const QString& name) const;

    qsizetype pictureCount() const;
    void makePicture(qsizetype page);
    void makeTemplates();
    void makeTemplate(std::size_t lane, qsizetype page);
    void scheduleStream();
    void makeMenu();
    void checkSize();
    // Why the free space at parent cannot take needed bytes; empty when it can.
    QString spaceProblem(const QString& parent, qint64 needed) const;
    void author();
    void titleDone();
    void verify();
    void makeImage();
    void checkImage();
    void moveIntoPlace();

    DiscJob m_job;
    std::optional<DiscPlan> m_plan;
    DiscResult m_result;
    bool m_running = false;
    Step m_step = Picture;
    int m_rung = 0; // the rung of the still's ladder being tried
    std::shared_ptr<const StillPictures> m_still;
    std::shared_ptr<const StreamSchedule> m_schedule;
    // The title's two ends: our writer and the authoring program reading it.
    bool m_titleFed = false;
    bool m_titleAuthored = false;
    bool m_readerGone = false; // the program ended before it had read the whole stream
    QString m_authorProblem;   // what the authoring program reported, told once the writer has ended
    bool m_imageMade = false;  // the image program, run beside the read-back, has ended well
    QElapsedTimer m_stepTimer;
    double m_reported = -1;
    std::unique_ptr<WorkFolder> m_work;
    QStringList m_madeParents; // folders made for the output, innermost first, removed again on failure
    QString m_isoStem;         // the image's file name before " (n).iso"; empty without an image
    OutputNames m_final;
    ChildWork m_children{this};
    // The still's encoders, one a core, each taking every n-th page; stopped with the run.
    std::vector<std::unique_ptr<ChildWork>> m_encoders;
    qsizetype m_encoded = 0; // pages encoded at the current rung
};
