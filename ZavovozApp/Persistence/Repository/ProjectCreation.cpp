// Creating a local project from a workbook (its folder, its database file holding the whole
// workbook, then its library row) and opening one.

#include "Persistence/Repository/ProjectSaver.h"

#include "Persistence/Repository/ProjectCreationMarks.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Schema/DeferredCellIndexes.h"

#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QFileInfo>

namespace zavovoz {

QUuid ProjectSaver::createProject(const Workbook& workbook, const BulkWriteProgress::Listener& onProgress) const
{
    const QUuid projectID = UuidText::createOrdered();
    const QDateTime now = TimeStamps::now();
    const QString databasePath = m_repository.projectsDirectory() + QLatin1Char('/') + UuidText::format(projectID)
        + QStringLiteral("/project.db");
    qint64 cells = 0;
    for (const SpreadsheetSheet& table : workbook.sheets())
        cells += table.cells().size();
    // After the rows a new file builds its indexes, checks its keys and waits for the disk:
    // measured on 100,000 records of ten fields, twice as long as writing the rows.
    const qint64 finishing = cells >= DeferredCellIndexes::deferralThreshold ? 2 * cells : 0;
    BulkWriteProgress progress(onProgress, cells, finishing);
    // Taken before the folder exists, so a creation that dies with its process leaves a mark
    // that the next start settles, never an unnamed folder.
    ProjectCreationMark mark(m_repository.projectsDirectory(), projectID);
    try {
        ProjectRepository::createParentFolder(databasePath);
        seedNewProject(workbook, projectID, databasePath, now, progress);
    } catch (...) {
        // The folder is fresh and the library never listed it: nothing of the attempt stays.
        m_repository.library().removeProjectFolder(databasePath);
        // A folder that would not go keeps its mark for the next start.
        if (!QFileInfo::exists(QFileInfo(databasePath).absolutePath()))
            mark.finish();
        throw;
    }
    mark.finish();
    progress.finish();
    return projectID;
}

QUuid ProjectSaver::createStarterProject(const QString& name) const
{
    return createProject(Workbook(1, name, { ProjectRepository::makeStarterTable() }, 0, {}, {}));
}

QUuid ProjectSaver::createBlankProject() const { return createStarterProject(QStringLiteral("Untitled")); }

Workbook ProjectSaver::openProject(const QUuid& id) const
{
    Workbook workbook = m_repository.loadWorkbook(id);
    m_repository.markProjectOpened(id);
    return workbook;
}

} // namespace zavovoz
