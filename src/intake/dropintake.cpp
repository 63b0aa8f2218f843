/*
 * Turns paths from a drop or the command line into tracks. droppedPaths and commandLinePaths bring
 * both sources to the same list form, and takeDroppedFiles passes such a list through inspectTrack
 * one path at a time, recording why it stopped if it did.
 */
#include "dropintake.h"

#include "advisory.h"
#include "intake/texts.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

QStringList droppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    return paths;
}

QStringList commandLinePaths(const QStringList& arguments, const QString& currentDir)
{
    QStringList paths;
    paths.reserve(arguments.size());
    const QDir current(currentDir);
    for (const QString& argument : arguments) {
        // Resolving an empty argument would give currentDir itself, so it is kept out of the
        // conversion.
        paths.append(argument.isEmpty()
                         ? QString()
                         : QDir::toNativeSeparators(QDir::cleanPath(current.absoluteFilePath(argument))));
    }
    return paths;
}

DropIntake takeDroppedFiles(const QStringList& paths, qsizetype room,
                            const std::function<void(const QString& text)>& showMessageBox)
{
    DropIntake drop;
    // A negative room counts as 0 here, since a reservation needs a size of 0 or more.
    drop.tracks.reserve(std::min(paths.size(), std::max<qsizetype>(room, 0)));
    for (qsizetype position = 0; position < paths.size(); ++position) {
        const QString& path = paths.at(position);
        // Tested before the file is inspected: with room for 3, a fourth path is never inspected,
        // while a drop of exactly 3 ends without the limit text.
        if (drop.tracks.size() >= room) {
            drop.stoppedWith = IntakeTexts::TooManyTracks;
            break;
        }
        TrackIntake intake = inspectTrack(path);
        if (intake.row) {
            drop.tracks.append(Track{std::move(*intake.row), intake.header});
            continue;
        }
        // Such a refusal has the StatusText kind, so the message box below is not shown for it.
        if (isExtensibleRefusal(intake.report, intake.header))
            drop.extensibleRefusal = intake.report.text;
        if (intake.report.kind == WavReport::Kind::MessageBox && showMessageBox)
            showMessageBox(intake.report.text);
        // The not-PCM report's own status text would be replaced by this one straight away.
        drop.stoppedWith = IntakeTexts::DropFailed;
        drop.refusedAt = position;
        break;
    }
    return drop;
}
