#include "createproject.h"

#include "output/texts.h"
#include "outputfolder.h"
#include "projectwriter.h"
#include "table/formatcheck.h"
#include "table/tracktable.h"

namespace {

CreateOutcome failed(const QString& fileName, const QString& folder)
{
    return {CreateOutcome::Result::Failed, fileName + OutputTexts::WriteFailed, folder};
}

} // namespace

CreateOutcome CreateProject(const TrackTable& table, const QString& programDir, const QString& documentsLocation,
                            bool writeTitleList)
{
    if (CheckUniformFormat(table))
        return {CreateOutcome::Result::Refused, OutputTexts::NotUniform, {}};
    if (table.rowCount() == 0)
        return {CreateOutcome::Result::NothingToDo, {}, {}};

    // Chosen at every Create, so a folder that became writable (or stopped being so) since the last
    // one is taken as it is now; the documents folder is made only when something goes into it.
    const OutputFolder output = ChooseOutputFolder(programDir, documentsLocation);
    const QString shown = output.path.isEmpty() ? QString() : nativeProgramDir(output.path);
    // A folder that cannot be made is a project that cannot be written, and is reported as one.
    if (!output.ready)
        return failed(OutputTexts::ProjectFileName, shown);

    // A failed write is reported as such and never followed by the success text; the title list is
    // not attempted when the project itself could not be written.
    if (!WriteProjectFile(table, output.path))
        return failed(OutputTexts::ProjectFileName, shown);
    if (writeTitleList && !WriteWavList(table, output.path))
        return failed(OutputTexts::WavListFileName, shown);

    return {CreateOutcome::Result::Written, OutputTexts::DonePrefix + shown + OutputTexts::DoneSuffix, shown};
}
