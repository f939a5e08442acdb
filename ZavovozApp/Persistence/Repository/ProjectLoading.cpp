// Reading a local project into memory: the whole workbook (records, cells, links, derived
// cells, formulas) or its open shell (tables, fields, views and record counts, no records).
// Loading never writes; every attempt opens the file afresh and waits out a busy database.

#include "Persistence/Repository/ProjectReader.h"

#include "Persistence/Repository/AutomationRows.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/RecordLinkStore.h"

#include "Links/WorkbookLinkIntegrity.h"
#include "Persistence/Repository/StoredProjectReading.h"
#include "Persistence/Schema/ProjectFileCheck.h"
#include "Persistence/Stored/LoadedRecordLinks.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/StoredColumnReaders.h"
#include "Support/FreedMemory.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

#include <QFileInfo>

#include <algorithm>

namespace zavovoz {

namespace {

// From here on, what a read freed is worth handing back (tens of megabytes).
constexpr qsizetype largeWorkbookCells = 100000;

const char* const projectMetaQuery
    = "SELECT id, name, active_table_id\nFROM project_meta\nWHERE id = ? AND deleted_at IS NULL\nLIMIT 1";

const char* const tableSummariesQuery
    = "SELECT id, name, active_view_id\nFROM app_tables\nWHERE deleted_at IS NULL\nORDER BY order_index ASC, name ASC";

// The table shown for a project whose tables are all gone; it exists only in memory.
StoredTable placeholderTable()
{
    const SpreadsheetSheet starter = ProjectRepository::makeStarterTable();
    StoredTable table;
    table.id = starter.id();
    table.name = starter.name();
    table.activeViewID = starter.activeViewID();
    return table;
}

template <class Stored> QList<Stored> stableSortedByOrder(QList<Stored> items)
{
    std::stable_sort(
        items.begin(), items.end(), [](const Stored& a, const Stored& b) { return a.orderIndex < b.orderIndex; });
    return items;
}

} // namespace

std::optional<StoredProjectMeta> ProjectReader::loadProjectMeta(const QUuid& projectID, SqliteConnection& connection)
{
    std::optional<StoredProjectMeta> meta;
    connection.queryFirst(QString::fromLatin1(projectMetaQuery), { SqlValue(UuidText::format(projectID)) },
        [&](const SqliteRow& row) { meta = StoredProjectMeta::fromRow(row); });
    return meta;
}

Workbook ProjectReader::loadWorkbook(const QUuid& projectID) const
{
    const ProjectLocation location = m_repository.projectLocation(projectID);
    try {
        requireProjectFile(location);
        Workbook workbook = m_repository.busyRetryPolicy().run([&] {
            ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
            return readWorkbook(projectID, database.connection());
        });
        // The rows read and the cells placed from them leave about a tenth again of the
        // workbook freed but held; a large one hands it back.
        qsizetype cells = 0;
        for (const SpreadsheetSheet& sheet : workbook.sheets())
            cells += sheet.cells().size();
        if (cells >= largeWorkbookCells)
            FreedMemory::giveBack();
        return workbook;
    } catch (const std::exception& failure) {
        Logging::error(ProjectRepository::logComponent,
            QStringLiteral("Project load failed project_id=") + UuidText::format(projectID) + QStringLiteral(" path=")
                + location.dbPath + QStringLiteral(" error=\"") + ProjectRepository::errorText(failure)
                + QStringLiteral("\""));
        throw;
    }
}

Workbook ProjectReader::readWorkbook(const QUuid& projectID, SqliteConnection& connection) const
{
    const std::optional<StoredProjectMeta> meta = loadProjectMeta(projectID, connection);
    if (!meta)
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::projectNotFound);
    const StoredProjectReading::Result stored = StoredProjectReading::read(connection);
    const StoredProjectModel& model = stored.model;
    const QList<StoredTable> tables = model.tables.isEmpty() ? QList<StoredTable> { placeholderTable() } : model.tables;

    QList<SpreadsheetSheet> sheets;
    sheets.reserve(tables.size());
    for (const StoredTable& table : tables)
        sheets.append(StoredProjectReading::materialize(table, stored, connection));
    if (sheets.isEmpty())
        sheets.append(ProjectRepository::makeStarterTable());

    qint64 activeIndex = 0;
    if (meta->activeTableID) {
        const auto active = std::find_if(
            tables.cbegin(), tables.cend(), [&](const StoredTable& table) { return table.id == *meta->activeTableID; });
        if (active != tables.cend())
            activeIndex = active - tables.cbegin();
    }

    Workbook workbook(1, meta->name, sheets, activeIndex,
        normalizedAutomationOrder(AutomationRows::loadAutomations(connection)),
        LoadedRecordLinks::workbookRecordLinks(model.links));
    WorkbookLinkIntegrity::repair(workbook);
    workbook.setRecordLinks(LoadedRecordLinks::validatedRecordLinks(workbook.recordLinks(), workbook));
    RecordLinkStore::refreshLinkedFormulas(workbook.mutableSheets(), connection);
    return workbook;
}

void ProjectReader::requireProjectFile(const ProjectLocation& location)
{
    // Opening would make a missing file anew, an empty project in place of the one named.
    if (!QFileInfo::exists(location.dbPath))
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::projectNotFound);
}

ProjectOpenShell ProjectReader::loadOpenShell(
    const QUuid& projectID, ShellRecordCounts counts, const std::function<void()>& whileBusy) const
{
    const ProjectLocation location = m_repository.projectLocation(projectID);
    // Its failures go to the caller alone, which says in words what kept the project.
    requireProjectFile(location);
    if (whileBusy && ProjectFileCheck::isWriteHeldElsewhere(location.dbPath))
        whileBusy();
    return m_repository.busyRetryPolicy().run([&] { return readOpenShell(projectID, location, counts); });
}

ProjectOpenShell ProjectReader::readOpenShell(
    const QUuid& projectID, const ProjectLocation& location, ShellRecordCounts counts) const
{
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    SqliteConnection& connection = database.connection();
    const std::optional<StoredProjectMeta> meta = loadProjectMeta(projectID, connection);
    if (!meta)
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::projectNotFound);
    ProjectOpenShell shell;
    shell.id = meta->id;
    shell.name = meta->name;
    shell.activeTableID = meta->activeTableID;
    shell.tables = loadTableSummaries(connection, counts);
    shell.automations = normalizedAutomationOrder(AutomationRows::loadAutomations(connection));
    return shell;
}

QList<ProjectTableSummary> ProjectReader::loadTableSummaries(SqliteConnection& connection, ShellRecordCounts counts)
{
    QList<ProjectTableSummary> summaries;
    connection.query(QString::fromLatin1(tableSummariesQuery), {}, [&](const SqliteRow& row) {
        ProjectTableSummary summary;
        summary.id = StoredColumnReaders::requiredUuid(row, 0);
        summary.name = row.text(1);
        summary.activeViewID = StoredColumnReaders::optionalUuid(row, 2);
        summaries.append(summary);
    });
    for (ProjectTableSummary& summary : summaries) {
        const QList<StoredField> fields = stableSortedByOrder(loadFields(summary.id, connection));
        QList<QUuid> fieldIDs;
        for (const StoredField& field : fields) {
            fieldIDs.append(field.id);
            summary.fields.append(TableDataField { field.id, field.name, field.type, field.width,
                StoredColumnForms::decodeFieldOptions(field.optionsJSON) });
        }
        for (const StoredTableView& view : stableSortedByOrder(loadViews(summary.id, connection)))
            summary.views.append(sheetView(view, fieldIDs));
        if (counts == ShellRecordCounts::counted)
            summary.recordCount = recordCount(summary.id, connection);
    }
    return summaries;
}

} // namespace zavovoz
