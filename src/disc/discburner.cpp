/*
 * Burns an image file to a drive with xorriso and then compares the disc with the image byte by
 * byte. A burn runs in a chain: the medium is queried, the image written, the disc read back, each
 * step started from the callback of the one before it, and finish() sends the outcome. The steps
 * share the image path and drive set when the burn starts, and m_running stays true from there
 * until finish(). The parse functions only turn xorriso's text into values and keep no state. A
 * search for drives uses the same child worker, so it gives way to a burn.
 */
#include "discburner.h"

#include "disctools.h"
#include "texts.h"

#include "intake/safefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

const DiscTool Xorriso{QStringLiteral("xorriso"), QStringLiteral("xorriso")};
const QString PseudoDrive = QStringLiteral("stdio:");

// Where the written bytes can be read again: a pseudo-drive's file, or the drive's device.
QString readablePath(const QString& drive)
{
    // "stdio:/tmp/a.iso" gives "/tmp/a.iso"; "/dev/sr0" stays as it is.
    return drive.startsWith(PseudoDrive) ? drive.mid(PseudoDrive.size()) : drive;
}

// Rounds up to whole megabytes of 1,000,000 bytes: 1,000,000 bytes give 1, one byte more gives 2.
// The C locale keeps the digits independent of the desktop's language.
QString megabytes(qint64 bytes)
{
    return QLocale::c().toString((bytes + 999999) / 1000000);
}

// The first line in which xorriso gives up, else its first line at all.
QString reason(const QString& output)
{
    // ": FAILURE : text" yields only the text after the severity word.
    static const QRegularExpression problem(QStringLiteral(": (FAILURE|SORRY|FATAL) : (.*)$"));
    QString first;
    for (const QString& line : outputLines(output)) {
        const QRegularExpressionMatch match = problem.match(line.trimmed());
        if (match.hasMatch())
            return match.captured(2);
        // Tested after the severity match, because a line reporting a failure may itself begin
        // with "xorriso ". Here that start marks lines not worth quoting. If nothing else was said
        // the answer is empty, which write() replaces with the exit code.
        if (first.isEmpty() && !line.trimmed().isEmpty() && !line.startsWith(QStringLiteral("xorriso ")))
            first = line.trimmed();
    }
    return first;
}

} // namespace

// Lines of any other shape are skipped, so messages mixed into the merged output do no harm, and
// output without drives gives an empty list.
QList<BurnDrive> parseBurnDrives(const QString& output)
{
    // 0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'
    static const QRegularExpression line(QStringLiteral("^\\s*\\d+\\s+-dev\\s+'([^']+)'\\s+\\S+\\s+:\\s*(.*)$"));
    QList<BurnDrive> drives;
    for (const QString& text : output.split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        // The quotes go and runs of blanks shrink to one: the line above becomes "HL-DT-ST DVDRAM
        // GH24NSD1".
        QString description = match.captured(2);
        description.remove(u'\'');
        drives.append({match.captured(1), description.simplified()});
    }
    return drives;
}

BurnMedium parseBurnMedium(const QString& output)
{
    BurnMedium medium;
    // Multiline, so ^ and $ match at each line of the whole output rather than only at its ends.
    static const QRegularExpression status(QStringLiteral("^Media status\\s*:\\s*(.*)$"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression space(QStringLiteral("^Media space\\s*:\\s*(\\d{1,12})s\\s*$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch state = status.match(output);
    if (state.hasMatch()) {
        // An appendable disc counts as written too, since the burn wants an empty one. Wording
        // that matches none of these leaves the state at its default.
        const QString text = state.captured(1);
        if (text.contains(QStringLiteral("is blank")))
            medium.state = BurnMedium::State::Blank;
        else if (text.contains(QStringLiteral("is written")) || text.contains(QStringLiteral("is closed")) ||
                 text.contains(QStringLiteral("is appendable")))
            medium.state = BurnMedium::State::Written;
        else if (text.contains(QStringLiteral("not present")))
            medium.state = BurnMedium::State::Absent;
    } else if (output.contains(QStringLiteral("Media current: is not present"))) {
        // Consulted only when there is no "Media status" line at all.
        medium.state = BurnMedium::State::Absent;
    }
    const QRegularExpressionMatch sectors = space.match(output);
    // The space is counted in sectors of 2048 bytes: "2295104s" gives 4,700,372,992 bytes. Without
    // a matching line freeBytes keeps its default.
    if (sectors.hasMatch())
        medium.freeBytes = sectors.captured(1).toLongLong() * 2048; // at most 12 digits: no overflow
    return medium;
}

std::optional<double> parseBurnProgress(const QString& output)
{
    // The lookbehind keeps a match from starting inside a longer run of digits.
    static const QRegularExpression written(QStringLiteral("(?<!\\d)(\\d{1,9}) of\\s+(\\d{1,9}) MB written"));
    std::optional<double> fraction;
    // The last match wins, as one piece of output may hold several progress messages. "50 of 200
    // MB written" gives 0.25; a total of 0 is passed over, which avoids dividing by it.
    for (const QRegularExpressionMatch& match : written.globalMatch(output)) {
        const double total = match.captured(2).toDouble();
        if (total > 0)
            fraction = std::clamp(match.captured(1).toDouble() / total, 0.0, 1.0);
    }
    return fraction;
}

DiscBurner::DiscBurner(QObject* parent) : QObject(parent) {}

DiscBurner::~DiscBurner() = default;

void DiscBurner::runXorriso(const QStringList& arguments, std::function<void(int exitCode, const QString& output)> then)
{
    const auto chunk = [this](const QByteArray& piece) {
        // The writing is the first nine tenths of the whole, the read-back the rest.
        if (const std::optional<double> fraction = parseBurnProgress(QString::fromLatin1(piece)))
            emit progress(*fraction * 0.9);
    };
    m_children.run(Xorriso.program, arguments, {}, chunk, [this, then](const ChildWork::Exit& exit) {
        if (!exit.started) {
            // Both a burn and a search for drives come through here; m_running tells which one is
            // waiting for an answer. A search simply finds no drives.
            if (m_running)
                finish(BurnResult::Outcome::Refused, DiscTexts::ProgramMissing.arg(Xorriso.program, Xorriso.package));
            else
                emit drivesFound({});
            return;
        }
        // A crash is passed on as -1, so a callback can tell it from an exit code by its sign.
        then(exit.crashed ? -1 : exit.code, QString::fromUtf8(exit.output));
    });
}

void DiscBurner::findDrives()
{
    // Returns without a signal when busy; a search already under way will still answer.
    if (m_running || m_children.programRunning())
        return;
    runXorriso({QStringLiteral("-devices")},
               [this](int, const QString& output) { emit drivesFound(parseBurnDrives(output)); });
}

void DiscBurner::burn(const QString& iso, const QString& drive)
{
    if (m_running)
        return;
    m_children.stop(); // a search for drives still going
    // Set before anything can fail, since runXorriso() relies on it to report a missing program as
    // a refused burn.
    m_running = true;
    m_iso = QFileInfo(iso).absoluteFilePath();
    m_drive = drive;
    if (drive.isEmpty()) {
        finish(BurnResult::Outcome::Refused, DiscTexts::BurnNoWriter.arg(QDir::toNativeSeparators(m_iso)));
        return;
    }
    // Opened here only to prove it readable and to take its size; readBack() opens it afresh.
    const std::unique_ptr<QFile> image = openRegularFile(m_iso);
    if (!image) {
        finish(BurnResult::Outcome::Refused, DiscTexts::BurnUnreadable.arg(QDir::toNativeSeparators(m_iso)));
        return;
    }
    const qint64 size = image->size();
    // The exit code is ignored: the medium's state as parsed from the output decides, and only a
    // blank one lets the burn go on.
    runXorriso({QStringLiteral("-outdev"), drive, QStringLiteral("-tell_media_space")},
               [this, size](int, const QString& output) {
                   const BurnMedium medium = parseBurnMedium(output);
                   switch (medium.state) {
                   case BurnMedium::State::Blank:
                       break;
                   case BurnMedium::State::Written:
                       finish(BurnResult::Outcome::Refused, DiscTexts::BurnNotBlank.arg(m_drive));
                       return;
                   case BurnMedium::State::Absent:
                       finish(BurnResult::Outcome::Refused, DiscTexts::BurnNoMedium.arg(m_drive));
                       return;
                   case BurnMedium::State::Unknown:
                       finish(BurnResult::Outcome::Refused, DiscTexts::BurnUnknownMedium.arg(m_drive, reason(output)));
                       return;
                   }
                   // A negative freeBytes means the space is not known, and the burn then goes
                   // ahead without this check. An image that fills the space exactly is accepted.
                   if (medium.freeBytes >= 0 && medium.freeBytes < size) {
                       finish(BurnResult::Outcome::Refused,
                              DiscTexts::BurnTooSmall.arg(m_drive, megabytes(medium.freeBytes), megabytes(size)));
                       return;
                   }
                   write();
               });
}

void DiscBurner::write()
{
    emit stepStarted(DiscTexts::StepBurn);
    emit progress(0);
    // The image as one track in one session, closed, as a DVD player needs it. Its path is absolute, so
    // it never reads as an option.
    runXorriso({QStringLiteral("-as"), QStringLiteral("cdrecord"), QStringLiteral("-v"),
                QStringLiteral("dev=") + m_drive, QStringLiteral("-dao"), m_iso},
               [this](int exitCode, const QString& output) {
                   if (exitCode != 0) {
                       // Killed, it says nothing of why: the crash is the reason, as is the exit code of one
                       // that ended without a word.
                       const QString said = reason(output);
                       const QString why = exitCode < 0     ? DiscTexts::ToolCrashed.arg(Xorriso.program)
                                           : said.isEmpty() ? DiscTexts::ToolExitCode.arg(Xorriso.program).arg(exitCode)
                                                            : said;
                       finish(BurnResult::Outcome::Failed, DiscTexts::BurnWriteFailed.arg(why));
                       return;
                   }
                   readBack();
               });
}

void DiscBurner::readBack()
{
    emit stepStarted(DiscTexts::StepVerify);
    const QString iso = m_iso;
    const QString written = readablePath(m_drive);
    const bool pseudo = m_drive.startsWith(PseudoDrive);
    m_children.runThread([this, iso, written, pseudo](std::stop_token stop, const ChildWork::Report& report) {
        const std::unique_ptr<QFile> image = openRegularFile(iso);
        // A drive is a device, not a regular file; a pseudo-drive's file must be one.
        std::unique_ptr<QFile> disc = pseudo ? openRegularFile(written) : std::make_unique<QFile>(written);
        // openRegularFile() hands back an open file or null, while the device still has to be
        // opened here. Resetting on failure lets one null test cover both cases.
        if (!pseudo && !disc->open(QIODevice::ReadOnly))
            disc.reset();
        if (!image || !disc) {
            // When neither can be opened, the image is the one named.
            const QString text = DiscTexts::BurnUnreadable.arg(QDir::toNativeSeparators(image ? written : iso));
            report([this, text] { finish(BurnResult::Outcome::Failed, text); });
            return;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const qint64 size = image->size();
        qint64 done = 0;
        QString problem;
        while (done < size && !stop.stop_requested()) {
            // Pieces of at most 1 MiB, never past the image's size, so whatever the disc holds
            // beyond the image is not compared.
            const QByteArray want = image->read(std::min<qint64>(1 << 20, size - done));
            const QByteArray got = disc->read(want.size());
            // An empty read of the image before its size is reached counts as a mismatch too,
            // which also keeps the loop from spinning without progress.
            if (want.isEmpty() || got != want) {
                qint64 k = 0;
                // Finds the first differing byte, or the end of a short read. With 1,048,576 bytes
                // already matched and k at 5, the message names offset 1,048,581.
                while (k < got.size() && got.at(k) == want.at(k))
                    ++k;
                problem = DiscTexts::BurnVerifyFailed.arg(done + k);
                break;
            }
            hash.addData(want);
            done += want.size();
            // Continues where the writing left off at 0.9: half the image compared gives 0.95.
            const double fraction = 0.9 + 0.1 * double(done) / double(std::max<qint64>(1, size));
            report([this, fraction] { emit progress(fraction); });
        }
        // A stopped run sends no result of its own; on cancelling, finish() emits it.
        if (stop.stop_requested())
            return;
        // The hash was fed from the image, but each piece was added only after the disc's bytes
        // equalled it, so it holds for both.
        const QString text =
            problem.isEmpty() ? DiscTexts::BurnDone.arg(m_drive, QString::fromLatin1(hash.result().toHex())) : problem;
        const BurnResult::Outcome outcome =
            problem.isEmpty() ? BurnResult::Outcome::Burned : BurnResult::Outcome::Failed;
        report([this, outcome, text] { finish(outcome, text); });
    });
}

void DiscBurner::cancel()
{
    // Without a burn this does nothing; a search for drives is left running.
    if (m_running)
        finish(BurnResult::Outcome::Cancelled, DiscTexts::BurnCancelled);
}

void DiscBurner::finish(BurnResult::Outcome outcome, const QString& text)
{
    // Stopping comes first, so no queued progress report can arrive after the result. m_running is
    // cleared before the signals, so a slot connected to finished() may start the next burn
    // directly.
    m_children.stop();
    m_running = false;
    BurnResult result;
    result.outcome = outcome;
    result.text = text;
    if (outcome == BurnResult::Outcome::Burned)
        emit progress(1.0);
    emit finished(result);
}
