// The full rewrite of a project: one immediate transaction that brings project_meta, the
// tables with their fields, records, cells and views, the record stamps and the automations in
// line with a prepared copy of the workbook. Record links are not rewritten here (they belong
// to the link writers) except where a new project is seeded or the cascades remove them.

#include "Persistence/Repository/ProjectSaver.h"

#include "Persistence/Repository/AutomationRows.h"
#include "Persistence/Repository/CellWriter.h"
#include "Persistence/Repository/ProjectLibraryRows.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/RecordLinkStore.h"
#include "Persistence/Stored/RowReaders.h"

#include "Links/WorkbookLinkIntegrity.h"
#include "Persistence/Connections/ProjectFileGoneError.h"
#include "Persistence/Repository/ProjectFileRebuild.h"
#include "Persistence/Repository/WorkbookSavePreparation.h"
#include "Persistence/Schema/DeferredCellIndexes.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Persistence/Sqlite/SqlitePageCacheScope.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Stored/LoadedRecordLinks.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Support/Logging.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

namespace zavovoz {

namespace {

const char* const projectMetaUpsert
    = "INSERT INTO project_meta ( id, schema_version, name, active_table_id, created_at, updated_at, deleted_at ) "
      "VALUES (?, ?, ?, ?, ?, ?, NULL) ON CONFLICT(id) DO UPDATE SET schema_version = excluded.schema_version, "
      "name = excluded.name, active_table_id = excluded.active_table_id, updated_at = excluded.updated_at, "
      "deleted_at = NULL";

const char* const tableUpsert
    = "INSERT INTO app_tables ( id, name, order_index, active_view_id, created_at, updated_at, deleted_at ) "
      "VALUES (?, ?, ?, ?, ?, ?, NULL) ON CONFLICT(id) DO UPDATE SET name = excluded.name, order_index = "
      "excluded.order_index, active_view_id = excluded.active_view_id, updated_at = excluded.updated_at, "
      "deleted_at = NULL";

constexpr qint64 projectSchemaVersion = 5;

// The cell rows a full write of the workbook may insert (an upper bound: empty cells are
// skipped when written).
qint64 cellRowCount(const Workbook& workbook)
{
    qint64 rows = 0;
    for (const SpreadsheetSheet& table : workbook.sheets())
        rows += table.cells().size();
    return rows;
}

// The journal mode SQLite reports after a change of it.
QString changeJournalMode(SqliteConnection& connection, const QString& mode)
{
    QString now;
    connection.queryFirst(
        QStringLiteral("PRAGMA journal_mode = ") + mode, {}, [&](const SqliteRow& row) { now = row.text(0); });
    return now;
}

QString journalMode(SqliteConnection& connection)
{
    QString mode;
    connection.queryFirst(QStringLiteral("PRAGMA journal_mode"), {}, [&](const SqliteRow& row) { mode = row.text(0); });
    return mode;
}

bool enforcesForeignKeys(SqliteConnection& connection)
{
    bool enforced = true;
    connection.queryFirst(
        QStringLiteral("PRAGMA foreign_keys"), {}, [&](const SqliteRow& row) { enforced = row.integer(0) != 0; });
    return enforced;
}

} // namespace

std::optional<QUuid> ProjectSaver::activeTableID(const Workbook& workbook)
{
    const QList<SpreadsheetSheet>& tables = workbook.sheets();
    if (tables.isEmpty())
        return std::nullopt;
    const qint64 index = workbook.activeSheetIndex();
    return index >= 0 && index < tables.size() ? tables.at(index).id() : tables.first().id();
}

bool ProjectSaver::hasUnloadedRecords(const SpreadsheetSheet& table)
{
    if (!table.recordsLoaded())
        return true;
    // Also refused: a table that lists no records although its grid has record rows, since
    // every other way of making a table sizes its record ids to the grid.
    const qint64 recordRows = table.rowCountHint() - (table.usesHeaderRow() ? 1 : 0);
    return table.recordIDs().isEmpty() && recordRows > 0;
}

void ProjectSaver::refuseUnloadedTables(const Workbook& workbook)
{
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        if (hasUnloadedRecords(table))
            throw ProjectRepositoryError(ProjectRepositoryError::Kind::recordNotFound);
    }
}

void ProjectSaver::upsertProjectMeta(const QUuid& projectID, const QString& storedName,
    const std::optional<QUuid>& activeTable, SqliteConnection& connection, qint64 nowMs)
{
    connection.execute(QString::fromLatin1(projectMetaUpsert),
        { SqlValue(UuidText::format(projectID)), SqlValue(projectSchemaVersion), SqlValue(storedName),
            SqlValue::optionalUuid(activeTable), SqlValue(nowMs), SqlValue(nowMs) });
}

void ProjectSaver::upsertTableRow(
    const SpreadsheetSheet& table, qsizetype position, SqliteConnection& connection, qint64 nowMs)
{
    connection.execute(QString::fromLatin1(tableUpsert),
        { SqlValue(UuidText::format(table.id())), SqlValue(ProjectLibraryRows::normalizedTableName(table.name())),
            SqlValue(double(position)), SqlValue::optionalUuid(table.activeViewID()), SqlValue(nowMs),
            SqlValue(nowMs) });
}

void ProjectSaver::saveTables(const Workbook& workbook, SqliteConnection& connection, const QDateTime& now,
    DeferredCellIndexes& deferred, BulkWriteProgress* progress)
{
    const QSet<QUuid> existing
        = RowReaders::queryIDSet(QStringLiteral("SELECT id FROM app_tables WHERE deleted_at IS NULL"), {}, connection);
    const qint64 nowMs = TimeStamps::milliseconds(now);
    QSet<QUuid> kept;
    const QList<SpreadsheetSheet>& tables = workbook.sheets();
    for (qsizetype position = 0; position < tables.size(); ++position) {
        const SpreadsheetSheet& table = tables.at(position);
        upsertTableRow(table, position, connection, nowMs);
        saveFields(table, table.id(), connection, now);
        CellWriter::syncRecords(table, table.id(), connection, now);
        saveCells(table, connection, now, deferred, progress);
        saveViews(table, table.id(), connection, now);
        kept.insert(table.id());
    }
    for (const QUuid& id : existing) {
        if (!kept.contains(id))
            connection.execute(QStringLiteral("DELETE FROM app_tables WHERE id = ?"), { UuidText::format(id) });
    }
}

Workbook ProjectSaver::preparedForFullSave(const Workbook& workbook, RecordLinkWrite recordLinks)
{
    Workbook copy = workbook;
    for (SpreadsheetSheet& table : copy.mutableSheets())
        table.normalizeViews();
    WorkbookLinkIntegrity::repair(copy);
    for (SpreadsheetSheet& table : copy.mutableSheets())
        table.trimTrailingEmptyColumns();
    if (recordLinks == RecordLinkWrite::rewrite) {
        copy.setRecordLinks(LoadedRecordLinks::validatedRecordLinks(
            WorkbookSavePreparation::canonicalRecordLinks(copy.recordLinks(), copy), copy));
    }
    WorkbookSavePreparation::normalizeSelectColumns(copy);
    copy.setAutomations(ProjectReader::normalizedAutomationOrder(copy.automations()));
    return copy;
}

void ProjectSaver::writeFullRewrite(const Workbook& copy, const QUuid& projectID, const QSet<QUuid>& dirtyRecordIDs,
    RecordLinkWrite recordLinks, SqliteConnection& connection, const QDateTime& now, BulkWriteProgress* progress) const
{
    const QString storedName = ProjectLibraryRows::normalizedProjectName(copy.name());
    const std::optional<QUuid> activeTable = activeTableID(copy);
    const qint64 nowMs = TimeStamps::milliseconds(now);
    const qint64 cellRows = cellRowCount(copy);
    // A page spilled from the cache into the write-ahead log is written there again with each
    // later change of it, so such a write keeps its pages. Through a rollback journal (a new
    // file's first write, whose indexes are built after the rows) each page is spilled once, to
    // its place in the file: measured on a million cell rows, SQLite's own small cache wrote the
    // file as fast as one the size of the file, and held 190 MiB where that held 650.
    std::optional<SqlitePageCacheScope> cache;
    if (journalMode(connection) == QLatin1String("wal"))
        cache.emplace(connection, cellRows);
    // The body reads only the prepared copy, so a retried attempt writes exactly what the
    // first one would have written.
    ProjectRepository::withImmediateTransaction(
        connection,
        [&](SqliteConnection& transaction) {
            upsertProjectMeta(projectID, storedName, activeTable, transaction, nowMs);
            // When a write changes many cell rows, each of the cell indexes is cheaper built once
            // afterwards than kept up to date row by row.
            DeferredCellIndexes deferred(transaction);
            saveTables(copy, transaction, now, deferred, progress);
            // The indexes and the key check are the rest of the write, one step each.
            if (progress)
                progress->planFinishingSteps(deferred.deferredCount() + 1);
            deferred.rebuild([progress] {
                if (progress)
                    progress->finishStep();
            });
            CellWriter::touchRecords(dirtyRecordIDs, transaction, nowMs);
            if (recordLinks == RecordLinkWrite::rewrite)
                rewriteRecordLinks(copy.recordLinks(), transaction, now);
            AutomationRows::saveAutomations(copy.automations(), transaction, now);
            // A connection that leaves the keys unchecked row by row (a new project's first
            // write) checks them all before the commit, so a row that refers to nothing still
            // fails the write.
            if (!enforcesForeignKeys(transaction))
                transaction.checkForeignKeys();
            if (progress)
                progress->finishStep();
        },
        m_repository.busyRetryPolicy());
}

void ProjectSaver::refreshLibraryAfterSave(const QUuid& projectID, const QString& name, const QDateTime& now) const
{
    // The project file is committed: a library that cannot be updated now is caught up by the
    // next save, so the save still counts as done.
    try {
        m_repository.refreshProjectAfterSave(projectID, ProjectLibraryRows::normalizedProjectName(name), now);
    } catch (const std::exception& failure) {
        Logging::warning(ProjectRepository::logComponent,
            QStringLiteral("Project library refresh after save failed project_id=") + UuidText::format(projectID)
                + QStringLiteral(" error=\"") + ProjectRepository::errorText(failure) + QStringLiteral("\""));
    }
}

void ProjectSaver::saveWorkbookFully(const Workbook& workbook, const QUuid& projectID,
    const QSet<QUuid>& dirtyRecordIDs, LibraryUpdate libraryUpdate, const BulkWriteProgress::Listener& onProgress) const
{
    const ProjectLocation location = m_repository.projectLocation(projectID);
    refuseUnloadedTables(workbook);
    const QDateTime now = TimeStamps::now();
    const Workbook copy = preparedForFullSave(workbook, RecordLinkWrite::keep);
    try {
        m_repository.writeOnProjectConnection(location.dbPath, [&](SqliteConnection& connection) {
            // A retried attempt counts its rows from the start again.
            BulkWriteProgress progress(onProgress, cellRowCount(copy));
            writeFullRewrite(copy, projectID, dirtyRecordIDs, RecordLinkWrite::keep, connection, now, &progress);
            progress.finish();
        });
    } catch (const ProjectFileGoneError&) {
        // The file was removed or replaced while open: the workbook is the only whole copy,
        // so the project is written anew at the path, link lists included.
        ProjectFileRebuild::rebuild(m_repository, location.dbPath, [&](SqliteConnection& connection) {
            writeCompleteWorkbook(workbook, projectID, connection, now, RecordLinkWrite::rewrite, {});
        });
    }
    if (libraryUpdate == LibraryUpdate::refresh)
        refreshLibraryAfterSave(projectID, workbook.name(), now);
}

void ProjectSaver::writeCompleteWorkbook(const Workbook& workbook, const QUuid& projectID, SqliteConnection& connection,
    const QDateTime& now, RecordLinkWrite recordLinks, const QSet<QUuid>& dirtyRecordIDs,
    BulkWriteProgress* progress) const
{
    const Workbook copy = preparedForFullSave(workbook, recordLinks);
    writeFullRewrite(copy, projectID, dirtyRecordIDs, recordLinks, connection, now, progress);
}

void ProjectSaver::seedNewProject(const Workbook& workbook, const QUuid& projectID, const QString& databasePath,
    const QDateTime& createdAt, BulkWriteProgress& progress) const
{
    // The library's write lock is held for the name and the row only, not for the whole write;
    // a name taken by another creation meanwhile is corrected in the file before the row goes in.
    const QString provisional = m_repository.readLibrary(
        [&](SqliteConnection& library) { return ProjectLibraryRows::uniqueProjectName(workbook.name(), library); });
    ProjectDatabase database = m_repository.openProjectDatabase(databasePath);
    Workbook named = workbook;
    named.setName(provisional);
    // Nobody else has the new file open, and a creation that fails or is cancelled removes it.
    // Its pages are written once, through a rollback journal, which journals no page the file
    // did not have when the write began, and without waiting on the disk for each; they would
    // otherwise go to the write-ahead log first and be copied into the file after it. The file
    // is then switched to its write-ahead log, whose change of the header is written with the
    // disk waited on, so that the whole file is on the disk before the library lists it.
    //
    // Its keys are checked once over the whole file before the commit rather than row by row:
    // each cell row would look up its table, record and field, which took a tenth of the write
    // of a million cell rows, against 0.35 s for the whole check. Nothing in a new file is
    // deleted, so none of the keys' cascades is missed.
    SqliteConnection& connection = database.connection();
    const bool rollbackJournal = changeJournalMode(connection, QStringLiteral("DELETE")) == QLatin1String("delete");
    if (rollbackJournal)
        connection.executeScript(QStringLiteral("PRAGMA synchronous = OFF;"));
    connection.executeScript(QStringLiteral("PRAGMA foreign_keys = OFF;"));
    writeCompleteWorkbook(named, projectID, connection, createdAt, RecordLinkWrite::rewrite, {}, &progress);
    connection.executeScript(QStringLiteral("PRAGMA foreign_keys = ON;"));
    if (rollbackJournal) {
        connection.executeScript(QStringLiteral("PRAGMA synchronous = FULL;"));
        if (changeJournalMode(connection, QStringLiteral("WAL")) != QLatin1String("wal"))
            throw DatabaseError::engine(1, QStringLiteral("the new project file could not take its write-ahead log"));
        connection.executeScript(QStringLiteral("PRAGMA synchronous = NORMAL;"));
    }
    // The whole total is reported while the write can still be taken back: a listener that
    // stops it here leaves nothing, and nothing is reported once the library lists it.
    progress.finish();
    const qint64 createdMs = TimeStamps::milliseconds(createdAt);
    m_repository.withLibraryTransaction([&](SqliteConnection& library) {
        const QString name = ProjectLibraryRows::uniqueProjectName(workbook.name(), library);
        if (name != provisional) {
            database.connection().execute(QStringLiteral("UPDATE project_meta SET name = ? WHERE id = ?"),
                { SqlValue(ProjectLibraryRows::normalizedProjectName(name)), SqlValue(UuidText::format(projectID)) });
        }
        library.execute(
            QStringLiteral("INSERT INTO projects ( id, name, db_path, created_at, updated_at, deleted_at, "
                           "last_opened_at, storage_mode, sync_status ) VALUES (?, ?, ?, ?, ?, NULL, NULL, ?, ?)"),
            { SqlValue(UuidText::format(projectID)), SqlValue(name), SqlValue(databasePath), SqlValue(createdMs),
                SqlValue(createdMs), SqlValue(QStringLiteral("local_only")), SqlValue(QStringLiteral("not_enabled")) });
    });
}

void ProjectSaver::rewriteRecordLinks(
    const QList<WorkbookRecordLink>& links, SqliteConnection& connection, const QDateTime& now)
{
    connection.execute(QStringLiteral("DELETE FROM record_links"));
    QList<LinkedRecordReplacement> replacements;
    replacements.reserve(links.size());
    for (const WorkbookRecordLink& link : links)
        replacements.append({ link.sourceRecordID, link.sourceFieldID, link.targetRecordIDs });
    RecordLinkStore::insertLinkRows(
        RecordLinkStore::prepareLinkedRecordReplacements(replacements, connection), connection, now);
}

} // namespace zavovoz
