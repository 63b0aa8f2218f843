#include "outputfolder.h"

#include "output/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

bool IsWritableFolder(const QString& dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    // Created exclusively under a name no one else uses, and removed when the probe goes out of scope.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".tremvale-XXXXXX")));
    return probe.open();
}

OutputFolder ChooseOutputFolder(const QString& programDir, const QString& documentsLocation)
{
    if (IsWritableFolder(programDir))
        return {programDir, true};
    if (documentsLocation.isEmpty())
        return {};
    const QString folder = QDir(documentsLocation).filePath(OutputTexts::DocumentsFolderName);
    // mkpath also succeeds for a folder that is already there and fails for a file in its place; a
    // folder there that refuses files is reported by the write itself.
    return {folder, QDir().mkpath(folder)};
}
