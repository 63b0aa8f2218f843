#include "discrunner.h"

#include "discestimate.h"
#include "disctools.h"
#include "discverify.h"
#include "isoimage.h"
#include "menuverify.h"
#include "pipefeed.h"
#include "streamaudit.h"
#include "texts.h"
#include "workfolder.h"

#include "intake/safefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>

#include <QLocale>

#include <algorithm>
#include <array>

namespace {

// What the kernel takes in one path and in one name. A run that would make a longer one is refused
// before it starts: the programs would fail half-way, and a folder holding such a path cannot even be
// removed again.
constexpr qsizetype PathBytesMax = 4095;
constexpr qsizetype NameBytesMax = 255;
// The longest path the run makes below a disc folder, and the work folder's own name.
const QString DeepestInDisc = QStringLiteral("VIDEO_TS/VTS_01_0.IFO");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString totalTimeText(const DiscPlan& plan)
{
    const qint64 ms = plan.sourceFrames * 1000 / plan.format.rate;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// The disc a capacity is, as the dialog names it.
QString capacityName(qint64 capacity)
{
    return capacity <= DvdDisc::SingleLayerBytes ? DiscTexts::SingleLayerName : DiscTexts::DualLayerName;
}

// What the result line adds when the picture was made smaller than the first rung of its ladder makes it.
QString stillNote(const StillRung& rung, VideoSystem system)
{
    const QString size = QStringLiteral(u"%1×%2").arg(rung.width).arg(videoFacts(system).height);
    switch (rung.look) {
    case StillRung::Sharp:
        return rung.width == DvdDisc::PictureWidth ? DiscTexts::StillCoarser
                                                   : DiscTexts::StillHalfWidth.arg(QStringLiteral("%1"), size);
    case StillRung::Soft:
        return DiscTexts::StillSoftened.arg(QStringLiteral("%1"), size);
    case StillRung::Plain:
        return DiscTexts::StillPlain.arg(QStringLiteral("%1"), size);
    case StillRung::Black:
        return DiscTexts::StillBlack;
    }
    return {};
}

// Why the run cannot make the final folder (and image) at names, or the work folder in parent;
// empty when every path it makes fits.
QString pathProblem(const OutputNames& names, const QString& parent)
{
    const bool withIso = !names.iso.isEmpty();
    QStringList paths{
        QDir(names.folder).filePath(DeepestInDisc),
        QDir(QDir(parent).filePath(WorkFolder::Template)).filePath(DiscTools::DiscDir + u'/' + DeepestInDisc),
        QDir(QDir(parent).filePath(WorkFolder::Template)).filePath(DiscTools::Iso)};
    if (withIso)
        paths.append(names.iso);
    for (const QString& path : std::as_const(paths)) {
        const qsizetype bytes = QFile::encodeName(path).size();
        if (bytes > PathBytesMax)
            return DiscTexts::PathTooLong.arg(native(path)).arg(bytes).arg(PathBytesMax);
    }
    for (const QString& made : {names.folder, names.iso}) {
        const QString name = QFileInfo(made).fileName();
        const qsizetype bytes = QFile::encodeName(name).size();
        if (bytes > NameBytesMax)
            return DiscTexts::NameTooLong.arg(name).arg(bytes).arg(NameBytesMax);
    }
    return {};
}

// A copy of a regular file (not a pipe or a device that would never end) as a new file.
bool copyRegularFile(const QString& from, const QString& to)
{
    const std::unique_ptr<QFile> source = openRegularFile(from);
    QFile copy(to);
    if (!source || !copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    for (;;) {
        const QByteArray block = source->read(1 << 20);
        if (block.isEmpty())
            return source->atEnd() && copy.flush();
        if (copy.write(block) != block.size())
            return false;
    }
}

// The title's program stream into the named pipe at path, as the authoring program reads it. A reader that
// went away before the end is told apart from a failure of our own: what the reader said is the reason.
struct TitleFed
{
    QString problem;
    bool readerGone = false;
    double seconds = 0;
};

TitleFed feedTitle(const DiscPlan& plan, const StillPictures& still, const StreamSchedule& schedule,
                   const QString& path, std::stop_token stop)
{
    QElapsedTimer timer;
    timer.start();
    TitleFed fed;
    PipeFeed out(stop);
    const bool opened = out.openWhenRead(path);
    const QString problem =
        opened ? writeProgramStream(plan, still, schedule, out, [&](double) { return !stop.stop_requested(); })
               : QString();
    fed.seconds = double(timer.nsecsElapsed()) / 1e9;
    // The title's end lies in the pipe until the reader takes it: a reader that ends before is told apart.
    if (opened && problem.isEmpty() && !out.writeFailed())
        out.waitUntilRead();
    out.close();
    fed.readerGone = out.readerGone();
    if (!fed.readerGone && !out.stopped())
        fed.problem = !opened || out.writeFailed() ? DiscTexts::WriteFailed.arg(native(path)) : problem;
    return fed;
}

} // namespace

// Shares of the whole run from the times measured per minute of audio; the picture, the template and the
// menu's pages are told as making the video. The title's stream is written while the authoring program
// reads it: the step is told as writing the audio until all of it is written, then as authoring.
const DiscRunner::StepRow DiscRunner::Steps[StepCount] = {
    {0.00, &DiscTexts::StepVideo, [](DiscRunner& r) { r.makePicture(0); }},
    {0.04, &DiscTexts::StepVideo, [](DiscRunner& r) { r.makeTemplates(); }},
    {0.15, &DiscTexts::StepAudio, [](DiscRunner& r) { r.author(); }},
    {0.65, &DiscTexts::StepVerify, [](DiscRunner& r) { r.verify(); }},
    {0.82, &DiscTexts::StepImage, [](DiscRunner& r) { r.makeImage(); }},
};

OutputNames freeOutputNames(const QString& folder, const QString& isoStem)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    const QString iso = QDir(QFileInfo(clean).path()).filePath(isoStem);
    auto numbered = [](const QString& path, int n, const QString& end) {
        return n == 1 ? path + end : QStringLiteral("%1 (%2)%3").arg(path).arg(n).arg(end);
    };
    // An image named after the folder keeps the folder's number, so the two are seen to belong together; an
    // image of another name takes the first number free for it.
    const bool paired = isoStem == QFileInfo(clean).fileName();
    OutputNames names;
    for (int n = 1;; ++n) {
        // A dangling link takes a name too: writing through it would create its target elsewhere.
        const QString candidate = numbered(clean, n, {});
        if (nameTaken(candidate) || (paired && nameTaken(numbered(iso, n, QStringLiteral(".iso")))))
            continue;
        names.folder = candidate;
        if (paired)
            names.iso = numbered(iso, n, QStringLiteral(".iso"));
        break;
    }
    for (int n = 1; !isoStem.isEmpty() && names.iso.isEmpty(); ++n) {
        if (!nameTaken(numbered(iso, n, QStringLiteral(".iso"))))
            names.iso = numbered(iso, n, QStringLiteral(".iso"));
    }
    return names;
}

DiscRunner::DiscRunner(QObject* parent) : QObject(parent) {}

DiscRunner::~DiscRunner()
{
    if (m_running) {
        m_children.stop();
        for (const std::unique_ptr<ChildWork>& encoder : m_encoders)
            encoder->stop();
        m_work.reset();
        for (const QString& dir : std::as_const(m_madeParents))
            QDir().rmdir(dir);
    }
}

QString DiscRunner::workPath(const QString& name) const
{
    return QDir(m_work->path()).filePath(name);
}

void DiscRunner::start(const DiscJob& job)
{
    if (m_running)
        return;
    m_job = job;
    m_plan.reset();
    m_result = DiscResult();
    m_result.stepSeconds = QList<double>(StepCount, 0.0);
    m_stepTimer.invalidate();
    m_madeParents.clear();
    m_final = {};
    m_isoStem.clear();
    m_reported = -1;
    m_rung = 0;
    m_still.reset();
    m_schedule.reset();
    m_running = true;
    const QString refusal = prepare();
    if (!refusal.isEmpty()) {
        finish(DiscResult::Outcome::Refused, refusal);
        return;
    }
    runStep(Picture);
}

void DiscRunner::runStep(Step step)
{
    enterStep(step);
    Steps[step].run(*this);
}

void DiscRunner::nextStep()
{
    runStep(Step(m_step + 1));
}

// Everything that can be known before a byte is written; on a refusal nothing exists that did not before.
QString DiscRunner::prepare()
{
    const PlanOutcome planned = planDisc(m_job.sources, m_job.system);
    if (!planned.plan)
        return planned.refusal;
    m_plan = planned.plan;
    m_result.chapters = int(m_plan->tracks.size());
    // A page that no chapter would show is not encoded, and the first page is shown from the first chapter.
    QList<PicturePage> pages;
    for (const PicturePage& page : std::as_const(m_job.generatedPages)) {
        if (pages.isEmpty() || (page.firstChapter > pages.last().firstChapter && page.firstChapter < m_result.chapters))
            pages.append(page);
    }
    if (!pages.isEmpty())
        pages.first().firstChapter = 0;
    m_job.generatedPages = pages;

    QList<DiscTool> tools{DiscTools::Ffmpeg, DiscTools::Dvdauthor};
    if (m_job.makeIso)
        tools.append(DiscTools::Genisoimage);
    if (m_job.menu)
        tools.append({QString::fromLatin1(MenuTools::Spumux), DiscTools::Dvdauthor.package});
    for (const DiscTool& tool : std::as_const(tools)) {
        if (QStandardPaths::findExecutable(tool.program).isEmpty())
            return DiscTexts::ProgramMissing.arg(tool.program, tool.package);
    }

    if (!m_job.picturePath.isEmpty()) {
        const std::unique_ptr<QFile> picture = openRegularFile(m_job.picturePath);
        if (!picture || picture->size() == 0)
            return DiscTexts::PictureUnreadable.arg(native(m_job.picturePath));
    }

    if (m_job.outputFolder.trimmed().isEmpty() || QFileInfo(m_job.outputFolder).isRelative())
        return DiscTexts::NoFolder;
    if (m_job.makeIso) {
        m_isoStem = discFileStem(m_job.discName);
        if (m_isoStem.isEmpty())
            m_isoStem = QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(m_job.outputFolder))).fileName();
    }
    m_final = freeOutputNames(m_job.outputFolder, m_isoStem);
    const QString parent = QFileInfo(m_final.folder).absolutePath();
    if (const QString problem = pathProblem(m_final, parent); !problem.isEmpty())
        return problem;
    // The folders that the output's path lacks are made, and remembered so a failure removes them again.
    QStringList missing;
    for (QString dir = parent; !QFileInfo::exists(dir); dir = QFileInfo(dir).absolutePath()) {
        missing.append(dir);
        if (QFileInfo(dir).absolutePath() == dir)
            break;
    }
    for (auto it = missing.crbegin(); it != missing.crend(); ++it) {
        if (!QDir().mkdir(*it))
            break;
        m_madeParents.prepend(*it);
    }
    // From here on a refusal goes through finish(), which removes those folders again.
    if (!QFileInfo(parent).isDir())
        return DiscTexts::FolderFailed.arg(native(m_final.folder));

    // The folder and its image beside it at the peak, as the estimate bounds them; checked again once the
    // still is encoded and the sizes are known.
    const DiscSize size = estimatedDiscSize(*m_plan, m_job.menu.has_value());
    const qint64 needed = size.folder + (m_job.makeIso ? size.image : 0);
    if (const QString problem = spaceProblem(parent, needed); !problem.isEmpty())
        return problem;

    // The work folder sits beside the output, on the same file system, so the result is renamed into place.
    // Folders of runs that were killed before they could remove them go first.
    removeStaleWorkFolders(parent);
    m_work = std::make_unique<WorkFolder>(parent);
    if (!m_work->isValid())
        return DiscTexts::FolderFailed.arg(native(m_final.folder));
    return {};
}

void DiscRunner::enterStep(Step step)
{
    const bool announced = step != Image || m_job.makeIso;
    if (announced && (!m_stepTimer.isValid() || *Steps[step].text != *Steps[m_step].text))
        emit stepStarted(*Steps[step].text);
    if (m_stepTimer.isValid())
        m_result.stepSeconds[m_step] = double(m_stepTimer.nsecsElapsed()) / 1e9;
    m_stepTimer.start();
    m_step = step;
    stepProgress(0);
}

void DiscRunner::stepProgress(double fraction)
{
    const double start = Steps[m_step].start;
    const double end = m_step + 1 < StepCount ? Steps[m_step + 1].start : 1.0;
    const double whole = start + (end - start) * std::clamp(fraction, 0.0, 1.0);
    // About a thousand reports a run at most.
    if (whole - m_reported >= 0.001 || whole == 1.0) {
        m_reported = whole;
        emit progress(whole);
    }
}

void DiscRunner::runTool(const ToolCall& call, std::function<void(const QString& problem)> then)
{
    runTool(m_children, call, std::move(then));
}

void DiscRunner::runTool(ChildWork& children, const ToolCall& call, std::function<void(const QString& problem)> then)
{
    const DiscTool tool = call.tool;
    const bool warningsFail = call.warningsFail;
    const auto chunk = [this, parse = call.progress](const QByteArray& piece) {
        const double fraction = parse ? parse(QString::fromLatin1(piece)) : -1;
        if (fraction >= 0)
            stepProgress(fraction);
    };
    children.run(tool.program, call.arguments, m_work->path(), chunk,
                 [this, tool, warningsFail, then](const ChildWork::Exit& exit) {
                     if (!exit.started) {
                         finish(DiscResult::Outcome::Failed, DiscTexts::ProgramMissing.arg(tool.program, tool.package));
                         return;
                     }
                     const QString output = QString::fromUtf8(exit.output);
                     const QString problem = toolProblem(output, warningsFail);
                     if (!problem.isEmpty()) {
                         then(DiscTexts::ToolFailed.arg(tool.program, problem));
                     } else if (exit.crashed) {
                         then(DiscTexts::ToolCrashed.arg(tool.program));
                     } else if (exit.code != 0) {
                         // No line says error: the first thing said is the best reason there is.
                         QString said;
                         for (const QString& line : outputLines(output)) {
                             if (!line.trimmed().isEmpty() && !line.contains(u'=')) {
                                 said = line.trimmed();
                                 break;
                             }
                         }
                         then(said.isEmpty() ? DiscTexts::ToolExitCode.arg(tool.program).arg(exit.code)
                                             : DiscTexts::ToolFailed.arg(tool.program, said));
                     } else {
                         then({});
                     }
                 });
}

void DiscRunner::runWork(std::function<QString(std::stop_token, const std::function<void(double)>&)> work,
                         std::function<void()> then)
{
    m_children.runThread(
        [this, work = std::move(work), then = std::move(then)](std::stop_token stop, const ChildWork::Report& report) {
            const QString problem =
                work(stop, [this, &report](double fraction) { report([this, fraction] { stepProgress(fraction); }); });
            if (stop.stop_requested())
                return;
            report([this, problem, then] {
                m_children.joinThread();
                if (problem.isEmpty())
                    then();
                else
                    finish(DiscResult::Outcome::Failed, problem);
            });
        });
}

qsizetype DiscRunner::pictureCount() const
{
    return m_job.picturePath.isEmpty() && !m_job.generatedPages.isEmpty() ? m_job.generatedPages.size() : 1;
}

// Each page becomes one raw frame; the user's picture or black is the one page of every chapter.
void DiscRunner::makePicture(qsizetype page)
{
    if (page == pictureCount()) {
        nextStep();
        return;
    }
    stepProgress(double(page) / double(pictureCount()));
    const QString frame = workPath(pageFile(DiscTools::StillFrame, page));
    // The picture goes to ffmpeg under a name of our own in the work folder, whatever the user's name or
    // folder holds ("%d", "file:"); ffmpeg tells the image format from the bytes.
    const QString pictureName = pageFile(DiscTools::Picture, page);
    const QString picture = workPath(pictureName);
    if (!m_job.picturePath.isEmpty()) {
        if (!copyRegularFile(m_job.picturePath, picture)) {
            finish(DiscResult::Outcome::Failed, DiscTexts::PictureUnreadable.arg(native(m_job.picturePath)));
            return;
        }
    } else if (!m_job.generatedPages.isEmpty()) {
        if (!writeNewFile(picture, m_job.generatedPages.at(page).image)) {
            finish(DiscResult::Outcome::Failed, DiscTexts::WriteFailed.arg(native(picture)));
            return;
        }
    } else {
        if (!writeNewFile(frame, blackFrame(m_job.system))) {
            finish(DiscResult::Outcome::Failed, DiscTexts::WriteFailed.arg(native(frame)));
            return;
        }
        nextStep();
        return;
    }
    const QString shown = m_job.picturePath.isEmpty() ? picture : m_job.picturePath;
    runTool(scaleCall(pictureName, m_job.system, pageFile(DiscTools::StillFrame, page)),
            [this, frame, shown, page](const QString& problem) {
                if (!problem.isEmpty() || QFileInfo(frame).size() != stillFrameBytes(m_job.system)) {
                    finish(DiscResult::Outcome::Failed, DiscTexts::PictureUnreadable.arg(native(shown)));
                    return;
                }
                makePicture(page + 1);
            });
}

// ffmpeg encodes each page once, some GOPs long; the settled GOP is the template of every GOP that shows
// the page. All pages are encoded at one rung of the ladder, as a title has one picture size. The pages are
// encoded side by side, a program a core: a set of many pages may climb several rungs, each encoding them all.
void DiscRunner::makeTemplates()
{
    const qsizetype pages = pictureCount();
    const auto lanes = std::size_t(std::clamp<qsizetype>(QThread::idealThreadCount(), 1, pages));
    m_encoders.clear();
    for (std::size_t lane = 0; lane < lanes; ++lane)
        m_encoders.push_back(std::make_unique<ChildWork>(this));
    m_encoded = 0;
    stepProgress(0);
    for (std::size_t lane = 0; lane < lanes; ++lane)
        makeTemplate(lane, qsizetype(lane));
}

void DiscRunner::makeTemplate(std::size_t lane, qsizetype page)
{
    if (page >= pictureCount())
        return;
    const QString video = pageFile(DiscTools::StillVideo, page);
    QFile::remove(workPath(video));
    runTool(*m_encoders.at(lane),
            templateCall(m_job.system, pageFile(DiscTools::StillFrame, page), video, StillLadder[m_rung]),
            [this, lane, page](const QString& problem) {
                if (!problem.isEmpty()) {
                    finish(DiscResult::Outcome::Failed, problem);
                    return;
                }
                ++m_encoded;
                stepProgress(double(m_encoded) / double(pictureCount()));
                if (m_encoded == pictureCount())
                    scheduleStream();
                else
                    makeTemplate(lane, page + qsizetype(m_encoders.size()));
            });
}

// The templates are taken from the encodes and the layout of every pack is known before a byte of the title
// is written. Where an I-frame is too large for the audio that goes before each chapter, the pages are
// encoded again at the next rung of the ladder; its last, a black picture, fits wherever the audio does.
void DiscRunner::scheduleStream()
{
    struct Made
    {
        StillPictures stills;
        StreamSchedule schedule;
    };
    auto made = std::make_shared<Made>();
    const DiscPlan plan = *m_plan;
    const int gop = videoFacts(plan.system).gop;
    QStringList videos;
    for (qsizetype page = 0; page < pictureCount(); ++page) {
        videos.append(workPath(pageFile(DiscTools::StillVideo, page)));
        made->stills.firstChapters.append(m_job.picturePath.isEmpty() && !m_job.generatedPages.isEmpty()
                                              ? m_job.generatedPages.at(page).firstChapter
                                              : 0);
    }
    runWork(
        [made, videos, plan, gop](std::stop_token, const std::function<void(double)>&) {
            for (const QString& video : videos) {
                QFile file(video);
                if (!file.open(QIODevice::ReadOnly))
                    return DiscTexts::WriteFailed.arg(native(video));
                QString problem;
                made->stills.templates.append(takeGopTemplate(file.readAll(), gop, &problem));
                if (!problem.isEmpty())
                    return DiscTexts::ToolFailed.arg(DiscTools::Ffmpeg.program, problem);
            }
            // A GOP larger than the estimate allows would make the disc larger than it was said to be.
            for (const GopTemplate& still : std::as_const(made->stills.templates)) {
                if (still.bytes.size() > StillGopBytes) {
                    made->schedule.problem =
                        DiscTexts::StillTooLarge.arg(QLocale::c().toString(made->stills.largestFirstPictureBytes()));
                    return QString();
                }
            }
            made->schedule = scheduleProgramStream(plan, made->stills);
            return QString();
        },
        [this, made, videos] {
            for (const QString& video : videos)
                QFile::remove(video);
            if (!made->schedule.problem.isEmpty()) {
                if (m_rung + 1 < StillRungs) {
                    ++m_rung;
                    makeTemplates();
                } else {
                    finish(DiscResult::Outcome::Failed, made->schedule.problem);
                }
                return;
            }
            for (qsizetype page = 0; page < pictureCount(); ++page)
                QFile::remove(workPath(pageFile(DiscTools::StillFrame, page)));
            m_result.stillRung = m_rung;
            m_plan->pictureWidth = StillLadder[m_rung].width;
            m_still = std::make_shared<const StillPictures>(std::move(made->stills));
            m_schedule = std::make_shared<const StreamSchedule>(std::move(made->schedule));
            makeMenu();
        });
}

// The menu's pages are made with the video, beside the title in the work folder, so the project can name them.
void DiscRunner::makeMenu()
{
    if (!m_job.menu) {
        checkSize();
        return;
    }
    const MenuLayout layout = menuLayout(int(m_plan->tracks.size()), m_plan->system);
    runWork(
        [layout, menu = *m_job.menu, format = m_plan->format,
         work = m_work->path()](std::stop_token stop, const std::function<void(double)>&) {
            return buildMenuStreams(layout, menu, format, work, stop, [](double) {});
        },
        [this] { checkSize(); });
}

// Before the large writes the disc's size is known: the title's packs as scheduled, the menu's streams as made
// and the structures around them. A disc larger than the disc it is for, or than the free space its folder
// and image need, is refused now, while the work folder holds only small files.
void DiscRunner::checkSize()
{
    qint64 menuBytes = 0;
    qint64 menuVobus = 0;
    if (m_job.menu) {
        const MenuLayout layout = menuLayout(int(m_plan->tracks.size()), m_plan->system);
        menuBytes = QFileInfo(workPath(menuStream(0))).size();
        for (qsizetype page = 0; page < layout.pages.size(); ++page)
            menuBytes += QFileInfo(workPath(menuWithButtons(int(page)))).size();
        menuVobus = layout.pages.size() + 1;
    }
    const DiscSize size = discSize(*m_plan, m_schedule->packCount, menuBytes, menuVobus);
    m_result.discBytes = size.image;
    if (size.image > m_job.capacity) {
        const QLocale c = QLocale::c();
        finish(DiscResult::Outcome::Refused,
               DiscTexts::DiscTooLarge.arg(c.toString(size.image), capacityName(m_job.capacity),
                                           c.toString(m_job.capacity)));
        return;
    }
    const QString parent = QFileInfo(m_work->path()).absolutePath();
    const qint64 needed = size.folder + (m_job.makeIso ? size.image : 0);
    if (const QString problem = spaceProblem(parent, needed); !problem.isEmpty()) {
        finish(DiscResult::Outcome::Refused, problem);
        return;
    }
    nextStep();
}

QString DiscRunner::spaceProblem(const QString& parent, qint64 needed) const
{
    const qint64 available = m_job.freeSpace ? m_job.freeSpace(parent) : QStorageInfo(parent).bytesAvailable();
    if (available >= needed)
        return {};
    return DiscTexts::NoSpace.arg(native(parent))
        .arg(QLocale::c().toString((needed + 999999) / 1000000))
        .arg(QLocale::c().toString(std::max<qint64>(0, available) / 1000000));
}

void DiscRunner::author()
{
    QFile project(workPath(DiscTools::Project));
    const QByteArray xml = m_job.menu ? menuAuthorXml(*m_plan, menuLayout(int(m_plan->tracks.size()), m_plan->system),
                                                      m_job.menu->start, DiscTools::Muxed)
                                      : authorXml(*m_plan, DiscTools::Muxed);
    if (!project.open(QIODevice::WriteOnly | QIODevice::NewOnly) || project.write(xml) != xml.size()) {
        finish(DiscResult::Outcome::Failed, DiscTexts::WriteFailed.arg(native(project.fileName())));
        return;
    }
    project.close();
    // The title goes to the authoring program through a named pipe: it reads the stream while it is written.
    const QString title = workPath(DiscTools::Muxed);
    if (!PipeFeed::make(title)) {
        finish(DiscResult::Outcome::Failed, DiscTexts::WriteFailed.arg(native(title)));
        return;
    }
    m_titleFed = false;
    m_titleAuthored = false;
    m_readerGone = false;
    m_authorProblem.clear();
    runTool(authorCall(*m_plan, DiscTools::Project, DiscTools::DiscDir), [this](const QString& problem) {
        // A writer still waiting for the program to open the pipe finds it gone.
        QFile::remove(workPath(DiscTools::Muxed));
        QFile::remove(workPath(DiscTools::Project));
        // A title the writer had to cut short makes the program fail too, and the two reports come in
        // either order: the program's problem waits for the writer, which ends now that its reader has,
        // so that the writer's own reason is told when it has one.
        m_authorProblem = problem;
        m_titleAuthored = true;
        titleDone();
    });
    auto fed = std::make_shared<TitleFed>();
    runWork(
        [fed, plan = *m_plan, title, still = m_still, schedule = m_schedule](std::stop_token stop,
                                                                             const std::function<void(double)>&) {
            *fed = feedTitle(plan, *still, *schedule, title, stop);
            return fed->problem;
        },
        [this, fed] {
            // All the audio is written; the authoring program finishes the disc from what it has read.
            emit stepStarted(DiscTexts::StepAuthor);
            m_result.streamSeconds = fed->seconds;
            m_readerGone = fed->readerGone;
            m_titleFed = true;
            m_schedule.reset();
            titleDone();
        });
}

// The title is authored when the stream has been written and the program has ended, in either order. A
// writer's failure has ended the run already; the program's is told only now.
void DiscRunner::titleDone()
{
    if (!m_titleFed || !m_titleAuthored)
        return;
    if (!m_authorProblem.isEmpty()) {
        finish(DiscResult::Outcome::Failed, m_authorProblem);
        return;
    }
    if (m_readerGone) {
        finish(DiscResult::Outcome::Failed, DiscTexts::ToolStoppedReading.arg(DiscTools::Dvdauthor.program));
        return;
    }
    nextStep();
}

// The IFO and the audio bytes against the plan, then the program stream as a player meets it: the cells'
// starts, the buffers and the clock.
void DiscRunner::verify()
{
    const QString disc = workPath(DiscTools::DiscDir);
    // The authoring program makes AUDIO_TS itself; some versions do not.
    if (!QDir(disc).mkpath(QStringLiteral("AUDIO_TS"))) {
        finish(DiscResult::Outcome::Failed, DiscTexts::WriteFailed.arg(native(disc)));
        return;
    }
    // The image is made while the folder is read back: both only read it, and each finds its own faults.
    m_imageMade = false;
    if (m_job.makeIso) {
        runTool(imageCall(volumeLabel(m_job.discName.isEmpty() ? QFileInfo(m_final.folder).fileName() : m_job.discName),
                          DiscTools::Iso, DiscTools::DiscDir),
                [this](const QString& problem) {
                    if (!problem.isEmpty()) {
                        finish(DiscResult::Outcome::Failed, problem);
                        return;
                    }
                    m_imageMade = true;
                    if (m_step == Image)
                        checkImage();
                });
    }
    const DiscPlan plan = *m_plan;
    const QString videoTs = QDir(workPath(DiscTools::DiscDir)).filePath(QStringLiteral("VIDEO_TS"));
    // The menu, when there is one, is read back from the IFO files first: they are small.
    std::optional<MenuStart> menuStart;
    if (m_job.menu)
        menuStart = m_job.menu->start;
    runWork(
        [plan, videoTs, menuStart](std::stop_token stop, const std::function<void(double)>& progress) {
            QString problem = menuStart
                                  ? verifyMenus(menuLayout(int(plan.tracks.size()), plan.system), *menuStart, videoTs)
                                  : QString();
            if (problem.isEmpty())
                problem = verifyDisc(plan, videoTs, [&](double fraction) {
                    progress(fraction / 2);
                    return !stop.stop_requested();
                });
            if (problem.isEmpty()) {
                problem = auditTitle(plan, videoTs, [&](double fraction) {
                    progress(0.5 + fraction / 2);
                    return !stop.stop_requested();
                });
            }
            return problem.isEmpty() ? problem : DiscTexts::VerifyFailed.arg(problem);
        },
        [this] { nextStep(); });
}

// The image, once the folder has passed its read-back and the image program has ended.
void DiscRunner::makeImage()
{
    if (!m_job.makeIso)
        moveIntoPlace();
    else if (m_imageMade)
        checkImage();
}

// An exit code of 0 is no proof of a whole image: it is read back against the folder.
void DiscRunner::checkImage()
{
    emit stepStarted(DiscTexts::StepVerify);
    const QString iso = workPath(DiscTools::Iso);
    runWork(
        [iso, disc = workPath(DiscTools::DiscDir)](std::stop_token stop, const std::function<void(double)>& progress) {
            const QString difference = compareIsoWithFolder(iso, disc, [&](double fraction) {
                progress(fraction);
                return !stop.stop_requested();
            });
            return difference.isEmpty() ? difference : DiscTexts::IsoVerifyFailed.arg(difference);
        },
        [this] { moveIntoPlace(); });
}

void DiscRunner::moveIntoPlace()
{
    // Each name is taken only if nothing has it, a dangling link included; someone may have taken the
    // name while the disc was made, and then the next free one is used.
    for (int attempt = 0;; ++attempt) {
        m_final = freeOutputNames(m_job.outputFolder, m_isoStem);
        const QString parent = QFileInfo(m_final.folder).absolutePath();
        if (const QString problem = pathProblem(m_final, parent); !problem.isEmpty()) {
            finish(DiscResult::Outcome::Failed, problem);
            return;
        }
        const std::optional<bool> folderMoved = renameNoReplace(workPath(DiscTools::DiscDir), m_final.folder);
        if (!folderMoved || (!*folderMoved && attempt >= 100)) {
            finish(DiscResult::Outcome::Failed, DiscTexts::WriteFailed.arg(native(m_final.folder)));
            return;
        }
        if (!*folderMoved)
            continue;
        if (!m_job.makeIso)
            break;
        const std::optional<bool> isoMoved = renameNoReplace(workPath(DiscTools::Iso), m_final.iso);
        if (isoMoved && *isoMoved)
            break;
        // The folder goes back into the work folder, so a failure leaves nothing and a retry starts over.
        QDir().rename(m_final.folder, workPath(DiscTools::DiscDir));
        if (!isoMoved || attempt >= 100) {
            finish(DiscResult::Outcome::Failed, DiscTexts::WriteFailed.arg(native(m_final.iso)));
            return;
        }
    }
    const QString iso = m_final.iso;
    m_result.folder = native(m_final.folder);
    QString text = DiscTexts::Made.arg(m_plan->tracks.size()).arg(totalTimeText(*m_plan), m_result.folder);
    if (m_job.makeIso) {
        m_result.iso = native(iso);
        text = DiscTexts::MadeWithIso.arg(text, m_result.iso);
    }
    if (m_result.stillRung > 0)
        text = stillNote(StillLadder[m_result.stillRung], m_plan->system).arg(text);
    m_madeParents.clear();
    m_result.stepSeconds[m_step] = double(m_stepTimer.nsecsElapsed()) / 1e9;
    stepProgress(1.0);
    finish(DiscResult::Outcome::Made, text);
}

void DiscRunner::cancel()
{
    if (m_running)
        finish(DiscResult::Outcome::Cancelled, DiscTexts::Cancelled);
}

void DiscRunner::finish(DiscResult::Outcome outcome, const QString& text)
{
    // Made or not, nothing of this run reports after its end. The encoders are stopped, not destroyed: this
    // may run inside one of their reports.
    m_children.stop();
    for (const std::unique_ptr<ChildWork>& encoder : m_encoders)
        encoder->stop();
    m_work.reset(); // removes the work folder and all in it
    if (outcome != DiscResult::Outcome::Made) {
        for (const QString& dir : std::as_const(m_madeParents))
            QDir().rmdir(dir);
    }
    m_madeParents.clear();
    m_result.outcome = outcome;
    m_result.text = text;
    m_running = false;
    emit finished(m_result);
}
