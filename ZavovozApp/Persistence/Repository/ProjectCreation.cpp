// Creating a local project from a workbook (its folder, its database file holding the whole
// workbook and its library row, all inside one library transaction) and opening one.

#include "Persistence/Repository/ProjectRepository.h"

#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

namespace zavovoz {

QUuid ProjectRepository::createProject(const Workbook& workbook) const
{
    const QUuid projectID = UuidText::createOrdered();
    const QDateTime now = TimeStamps::now();
    const QString databasePath
        = projectsDirectory() + QLatin1Char('/') + UuidText::format(projectID) + QStringLiteral("/project.db");
    createParentFolder(databasePath);
    // A busy library repeats the whole body; writing the same rows again is harmless.
    withLibraryTransaction(
        [&](SqliteConnection& library) { seedNewProject(workbook, projectID, databasePath, now, library); });
    return projectID;
}

QUuid ProjectRepository::createStarterProject(const QString& name) const
{
    return createProject(Workbook(1, name, { makeStarterTable() }, 0, {}, {}));
}

QUuid ProjectRepository::createBlankProject() const { return createStarterProject(QStringLiteral("Untitled")); }

Workbook ProjectRepository::openProject(const QUuid& id) const
{
    Workbook workbook = loadWorkbook(id);
    markProjectOpened(id);
    return workbook;
}

} // namespace zavovoz
