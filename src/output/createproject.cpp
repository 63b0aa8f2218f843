#include "createproject.h"

#include "output/texts.h"
#include "projectwriter.h"
#include "table/formatcheck.h"
#include "table/tracktable.h"

namespace {

CreateOutcome failed(const QString& fileName)
{
    return {CreateOutcome::Result::Failed, fileName + OutputTexts::WriteFailed};
}

} // namespace

CreateOutcome CreateProject(const TrackTable& table, const QString& programDir, bool writeTitleList)
{
    if (CheckUniformFormat(table))
        return {CreateOutcome::Result::Refused, OutputTexts::NotUniform};
    if (table.rowCount() == 0)
        return {CreateOutcome::Result::NothingToDo, {}};

    // A failed write is reported as such and never followed by the success text; the title list is
    // not attempted when the project itself could not be written.
    if (!WriteProjectFile(table, programDir))
        return failed(OutputTexts::ProjectFileName);
    if (writeTitleList && !WriteWavList(table, programDir))
        return failed(OutputTexts::WavListFileName);

    return {CreateOutcome::Result::Written,
            OutputTexts::DonePrefix + nativeProgramDir(programDir) + OutputTexts::DoneSuffix};
}
