#pragma once
// The one road to stored projects: the data folder layout (Library/library.db and
// Projects/<ID>/project.db), the library database that lists local projects, and the
// connection rules (pragmas, immediate transactions, the busy rule, write gates) that every
// read and write of the library and the project files follows.
// Every operation runs synchronously on the caller's thread; any thread may call. The
// repository keeps one library connection of its own (used at creation); every other
// library access opens a fresh connection. Owned by its creator; shared() lives forever.

#include "Model/Cell.h"
#include "Model/FileAttachment.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Connections/ProjectDatabase.h"
#include "Persistence/Repository/ProjectLocation.h"
#include "Persistence/Repository/ProjectSummary.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Repository/TableCellValueWrite.h"
#include "Persistence/Repository/TableWindowReader.h"
#include "Persistence/Sqlite/BusyRetryPolicy.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteTransaction.h"
#include "Persistence/Window/TableDataWindow.h"

#include "Links/LinkedRecordTargetGraph.h"
#include "Model/Automation.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Model/WorkbookRecordLink.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Persistence/RecordLinks/PreparedLinkedRecordReplacement.h"
#include "Persistence/Repository/AutomationRunLogItem.h"
#include "Persistence/Repository/BulkWriteProgress.h"
#include "Persistence/Repository/ProjectDirtySet.h"
#include "Persistence/Repository/ProjectOpenShell.h"
#include "Persistence/Repository/ProjectTableSummary.h"
#include "Persistence/Stored/StoredProjectMeta.h"
#include "Persistence/Stored/StoredProjectModel.h"
#include "Persistence/Stored/TypedCellColumns.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <type_traits>

namespace zavovoz {

struct LinkedRecordReplacement;
struct StoredField;
class Workbook;

class ProjectRepository {
public:
    enum class Location {
        libraryFile, // the given library file, or the default one
        temporaryFolder, // a fresh "ZavovozRepository-<UUID>" folder, removed on release
    };

    // Throws ProjectLibraryLoadError when the library cannot be opened or migrated.
    explicit ProjectRepository(
        Location location = Location::libraryFile, const std::optional<QString>& libraryPath = std::nullopt);
    ~ProjectRepository();
    ProjectRepository(const ProjectRepository&) = delete;
    ProjectRepository& operator=(const ProjectRepository&) = delete;

    // The process-wide repository on the default library, created on first use.
    static ProjectRepository& shared();
    // Library/library.db in the application data folder (the Library folder is created).
    static QString defaultLibraryPath();

    const QString& libraryPath() const { return m_libraryPath; }
    const QString& projectsDirectory() const { return m_projectsDirectory; }
    const std::optional<QString>& temporaryRootPath() const { return m_temporaryRoot; }

    // Tests shorten the busy rule with this; the standard policy otherwise.
    void setBusyRetryPolicy(const BusyRetryPolicy& policy) { m_busyPolicy = policy; }
    const BusyRetryPolicy& busyRetryPolicy() const { return m_busyPolicy; }

    // --- library ---
    void migrateLibrarySchema();
    QList<ProjectSummary> listProjects() const;
    std::optional<QUuid> latestProjectID() const;
    // Throws ProjectRepositoryError::projectNotFound when there is no live row.
    ProjectLocation projectLocation(const QUuid& id) const;
    // Sets name, time and clears the soft delete: an explicit rename or restore.
    void renameProject(const QUuid& id, const QString& name, const QDateTime& updatedAt) const;
    // Brings a live row's name and time up to date after a save; a deleted row stays deleted.
    void refreshProjectAfterSave(const QUuid& id, const QString& name, const QDateTime& updatedAt) const;
    void deleteProject(const QUuid& id) const;
    // Removes every library row and the project folders that lie inside projectsDirectory.
    void deleteAllProjects() const;
    void markProjectMovedToCloud(const QUuid& id, const QUuid& cloudProjectID) const;
    // Stamps the time a live project was last opened; a failure is only logged.
    void markProjectOpened(const QUuid& id) const;
    // A new project's first table: header row Name, Status, Date, Notes (text, single
    // select, date, text), 32 rows, the default view active, 4 fields and 31 records.
    static SpreadsheetSheet makeStarterTable();
    static void markProjectDataDeleted(const QUuid& id, SqliteConnection& connection, qint64 nowMilliseconds);

    // --- names ---
    static QString normalizedProjectName(const QString& name);
    static QString normalizedTableName(const QString& name);
    static QString uniqueProjectName(const QString& name, SqliteConnection& libraryConnection);

    // --- connections ---
    template <class Body> auto readLibrary(Body&& body) const -> std::invoke_result_t<Body&, SqliteConnection&>
    {
        return m_busyPolicy.run([&] {
            SqliteConnection connection = openLibraryConnection();
            return body(connection);
        });
    }

    template <class Body>
    auto withLibraryTransaction(Body&& body) const -> std::invoke_result_t<Body&, SqliteConnection&>
    {
        return m_busyPolicy.run([&] {
            SqliteConnection connection = openLibraryConnection();
            return withImmediateTransaction(connection, body, m_busyPolicy);
        });
    }

    // Opens (creating folder and file as needed) and migrates a project file under its write
    // gate, with the busy rule around the whole open.
    ProjectDatabase openProjectDatabase(const QString& databaseFilePath) const;
    // Runs `write` on the file's long-lived write connection, on its connection actor, with the
    // file's write gate held, and waits for it; a failure is rethrown to the caller.
    void writeOnProjectConnection(
        const QString& databaseFilePath, const std::function<void(SqliteConnection&)>& write) const;
    void migrateProjectSchema(SqliteConnection& connection) const;

    static qint64 execute(const QString& sql, const QList<SqlValue>& bindings, SqliteConnection& connection);
    static void applyConnectionPragmas(SqliteConnection& connection, int busyTimeoutMilliseconds = 15000);

    // BEGIN IMMEDIATE, body, COMMIT; a failed body or commit rolls back; busy failures
    // repeat the whole attempt, body included, under `policy`.
    template <class Body>
    static auto withImmediateTransaction(SqliteConnection& connection, Body&& body,
        const BusyRetryPolicy& policy = BusyRetryPolicy::standard()) -> std::invoke_result_t<Body&, SqliteConnection&>
    {
        using Result = std::invoke_result_t<Body&, SqliteConnection&>;
        return policy.run([&]() -> Result {
            SqliteTransaction transaction(connection);
            if constexpr (std::is_void_v<Result>) {
                body(connection);
                transaction.commit();
            } else {
                Result result = body(connection);
                transaction.commit();
                return result;
            }
        });
    }

    // The text under which a failure is reported.
    static QString errorText(const std::exception& failure);
    static void createParentFolder(const QString& filePath);

    // --- table data windows: one page of a table for the grid, on the caller's connection ---
    static TableDataWindow loadTableDataWindow(const QUuid& tableID, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, qint64 from, qint64 to, SqliteConnection& connection)
    {
        return TableWindowReader::loadTableDataWindow(tableID, filters, sorts, from, to, connection);
    }

    // --- windowed cell writes: one immediate transaction on the caller's (write) connection ---
    // The caller holds the file's write gate. `isCancelled` is the calling task's cancellation.
    void applyCellValueWrites(const QList<TableCellValueWrite>& writes, const QUuid& projectID,
        SqliteConnection& connection, const QDateTime& now, const std::function<bool()>& isCancelled = {}) const;
    void performCellValueWrites(const QList<TableCellValueWrite>& writes, const QHash<QUuid, StoredField>& fieldsByID,
        QHash<QUuid, QUuid>& recordTables, QHash<QUuid, double>& nextOrderByTable, QSet<QUuid>& touchedRecords,
        const QUuid& projectID, const QDateTime& now, SqliteConnection& connection,
        const std::function<bool()>& isCancelled = {}) const;

    // --- asynchronous writes on the project file's connection actor ---
    // Each future finishes after the write (and the library refresh) or holds its failure;
    // cancelling the future, or `isTaskCancelled` answering true, ends a write that has not
    // committed with CancellationError. The repository must outlive the future.
    QFuture<void> applyCellValueWritesAsync(const QList<TableCellValueWrite>& writes, const QUuid& projectID,
        std::function<bool()> isTaskCancelled = {}) const;
    // Deletes the cells and stamps their records in one immediate transaction.
    QFuture<void> clearCellsAsync(
        const QList<TableCellKey>& keys, const QUuid& projectID, std::function<bool()> isTaskCancelled = {}) const;
    QFuture<void> replaceLinkedRecordsAsync(
        const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID) const;

    // --- link and relationship lookups: read-only, on the caller's connection ---
    // The forward targets, then the inverse sources, each in link order; repeats kept.
    static QList<QUuid> linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID, SqliteConnection& connection);
    static QHash<QUuid, StoredField> fieldsByID(const QSet<QUuid>& fieldIDs, SqliteConnection& connection);
    static QHash<QUuid, QUuid> recordTableIDs(const QSet<QUuid>& recordIDs, SqliteConnection& connection);
    // `table` and `column` are the program's own names (lower-case letters and "_" only).
    static QSet<QUuid> liveIDs(
        const QString& table, const QString& column, const QSet<QUuid>& ids, SqliteConnection& connection);
    static QSet<QUuid> queryIDSet(const QString& sql, const QList<SqlValue>& arguments, SqliteConnection& connection);
    // The 0-based position of an automation trigger's record in its table (the trigger's
    // table and record identifiers), or none when the table or the record is not there.
    static std::optional<qsizetype> recordRowOffset(
        const QUuid& triggerTableID, const QUuid& triggerRecordID, const Workbook& workbook);

    // ===== Project contents: loading, saving, record links, creating and opening =====
    // Every operation runs synchronously on the caller's thread and throws on failure.

    enum class LibraryUpdate { refresh, skip }; // the library row after a committed save
    enum class RecordLinkWrite { keep, rewrite }; // whether a complete write rewrites the links
    enum class LinkColumns {
        source,
        inverse
    }; // (source_record_id, source_field_id) or
       // (target_record_id, inverse_field_id)

    // One link seen from one endpoint, for ordering: the record at the other end, the row's
    // order index and the other record's order index.
    struct Entry {
        QUuid otherID;
        double orderIndex = 0;
        double otherRecordOrder = 0;
    };

    // --- loading a project and its open shell ---
    Workbook loadWorkbook(const QUuid& projectID) const;
    ProjectOpenShell loadOpenShell(const QUuid& projectID) const;
    Workbook readWorkbook(const QUuid& projectID, SqliteConnection& connection) const;
    ProjectOpenShell readOpenShell(const QUuid& projectID, const ProjectLocation& location) const;
    static SpreadsheetSheet materializeSheet(const StoredTable& table, const StoredProjectModel& model);
    // `fieldIDs` are the table's field ids in field order (column = position + 1).
    static SheetView sheetView(const StoredTableView& view, const QList<QUuid>& fieldIDs);
    static std::optional<StoredProjectMeta> loadProjectMeta(const QUuid& projectID, SqliteConnection& connection);
    static QList<ProjectTableSummary> loadTableSummaries(SqliteConnection& connection);

    // --- stored rows of a project, on the caller's connection ---
    static QList<StoredField> loadFields(const QUuid& tableID, SqliteConnection& connection);
    static QList<StoredTableView> loadViews(const QUuid& tableID, SqliteConnection& connection);
    static qint64 recordCount(const QUuid& tableID, SqliteConnection& connection);
    static QList<StoredRecord> loadRecords(const QUuid& tableID, SqliteConnection& connection);
    static QList<StoredCell> loadCells(const QUuid& tableID, SqliteConnection& connection);
    static QList<StoredRecordLink> loadStoredRecordLinks(SqliteConnection& connection);
    static StoredProjectModel loadStoredProjectModel(SqliteConnection& connection);
    // Sorted by order, creation time and id text, each normalised, renumbered from 0.
    static QList<Automation> normalizedAutomationOrder(const QList<Automation>& automations);
    static QList<Automation> loadAutomations(SqliteConnection& connection);
    // Inside the caller's transaction; automations no longer present are marked deleted.
    static void saveAutomations(
        const QList<Automation>& automations, SqliteConnection& connection, const QDateTime& now);

    // --- automation run history, each under the project file's write gate ---
    // Appends the runs in one immediate transaction. A run whose automation is no longer live
    // is kept without it; a live automation gets the run's time and status as its last run.
    void appendAutomationRuns(const QUuid& projectID, const QList<AutomationRunLogItem>& runs) const;
    // Cuts the history back to its newest `keep` runs once it holds more than keep + slack.
    void pruneAutomationRuns(const QUuid& projectID, qint64 keep, qint64 slack) const;

    // --- record links on load ---
    static LinkedRecordTargetGraph linkedRecordIDsByEndpoint(SqliteConnection& connection);
    // Formulas that read through links, evaluated with every table and the stored links.
    static void refreshLinkedFormulas(QList<SpreadsheetSheet>& sheets, SqliteConnection& connection);

    // --- record links storage ---
    LinkedRecordTargetGraph loadRecordLinks(const QUuid& projectID) const;
    QList<QUuid> linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID, const QUuid& projectID) const;
    void replaceLinkedRecords(const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID) const;
    // The replacement transaction on an open connection whose write gate the caller holds.
    void replaceLinkedRecordsInTransaction(const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID,
        SqliteConnection& connection, const QDateTime& now) const;
    static QList<PreparedLinkedRecordReplacement> prepareLinkedRecordReplacements(
        const QList<LinkedRecordReplacement>& replacements, SqliteConnection& connection);
    // project_meta on the connection, then the library row in its own transaction.
    void touchProjectUpdatedAt(const QUuid& projectID, SqliteConnection& connection, const QDateTime& now) const;
    static QList<QUuid> orderedLinkIDs(QList<Entry> entries);

    // --- record, cell and link writes, inside the caller's transaction ---
    static void syncRecords(
        const SpreadsheetSheet& sheet, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now);
    // Rows of (id, table id, order index, created ms, updated ms).
    static void upsertRecordRows(const QList<QList<SqlValue>>& rows, SqliteConnection& connection);
    // Rows of the fourteen bound cell values; the caller has cleared the table's cells.
    static void insertCellRows(const QList<QList<SqlValue>>& rows, SqliteConnection& connection);
    // Per field, 500 records a statement, each retried under `policy` while busy.
    static void deleteCells(const QSet<TableCellKey>& keys, SqliteConnection& connection,
        const std::function<bool()>& isCancelled = {}, const BusyRetryPolicy& policy = BusyRetryPolicy::standard());
    static void touchRecords(const QSet<QUuid>& recordIDs, SqliteConnection& connection, qint64 updatedAtMilliseconds);
    static void clearCells(const QList<TableCellKey>& keys, SqliteConnection& connection, const QDateTime& now,
        const std::function<bool()>& isCancelled = {}, const BusyRetryPolicy& policy = BusyRetryPolicy::standard());
    // Every link row whose source field or inverse field is the field.
    static void deleteLinks(const QUuid& fieldID, SqliteConnection& connection);
    static void deleteLinks(
        const QList<LinkedRecordTargetEndpoint>& endpoints, LinkColumns columns, SqliteConnection& connection);
    static void insertLinkRows(
        const QList<PreparedLinkedRecordReplacement>& replacements, SqliteConnection& connection, const QDateTime& now);

    // --- saving ---
    // The save decision: one table incrementally when the dirty set allows it, else (or when
    // that fails) the whole project. The library row is refreshed after the commit.
    void saveWorkbook(const Workbook& workbook, const QUuid& projectID, const ProjectDirtySet& dirtySet) const;
    void saveDirtyTable(const Workbook& workbook, const QUuid& projectID, const ProjectDirtySet& dirtySet,
        LibraryUpdate libraryUpdate) const;
    // The full rewrite. Refused with ProjectRepositoryError::recordNotFound, before anything is
    // written, when a table of the workbook never had its records loaded (an open shell).
    void saveWorkbookFully(const Workbook& workbook, const QUuid& projectID, const QSet<QUuid>& dirtyRecordIDs,
        LibraryUpdate libraryUpdate = LibraryUpdate::refresh) const;
    // Writes a workbook into a new project database, then inserts its library row in a short
    // library transaction of its own: the library lists the project only once its file is
    // complete.
    void seedNewProject(const Workbook& workbook, const QUuid& projectID, const QString& databasePath,
        const QDateTime& createdAt, BulkWriteProgress& progress) const;
    void writeCompleteWorkbook(const Workbook& workbook, const QUuid& projectID, SqliteConnection& connection,
        const QDateTime& now, RecordLinkWrite recordLinks, const QSet<QUuid>& dirtyRecordIDs,
        BulkWriteProgress* progress = nullptr) const;
    static void saveTables(const Workbook& workbook, SqliteConnection& connection, const QDateTime& now,
        BulkWriteProgress* progress = nullptr);
    static void saveFields(
        const SpreadsheetSheet& table, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now);
    static void saveCells(const SpreadsheetSheet& table, const QUuid& tableID, SqliteConnection& connection,
        const QDateTime& now, BulkWriteProgress* progress = nullptr);
    static void saveViews(
        const SpreadsheetSheet& table, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now);
    static void rewriteRecordLinks(
        const QList<WorkbookRecordLink>& links, SqliteConnection& connection, const QDateTime& now);
    static void saveChangedFields(const QSet<QUuid>& changedFieldIDs, const SpreadsheetSheet& table,
        const QUuid& tableID, SqliteConnection& connection, const QDateTime& now);
    static void saveChangedCells(const QSet<CellAddress>& changed, const QSet<CellAddress>& deleted,
        const SpreadsheetSheet& table, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now);
    // The records of the dirty table addressed by its changed and deleted cells.
    static QSet<QUuid> dirtyRecordIDs(const Workbook& workbook, const ProjectDirtySet& dirtySet);
    // True for a table whose records were never loaded (built from an open shell).
    static bool hasUnloadedRecords(const SpreadsheetSheet& table);

    // --- creating and opening ---
    // A failure leaves neither a library row nor a project folder behind. `onProgress` hears
    // of the cell rows written, on the calling thread.
    QUuid createProject(const Workbook& workbook, const BulkWriteProgress::Listener& onProgress = {}) const;
    QUuid createStarterProject(const QString& name) const;
    QUuid createBlankProject() const;
    // Loads the workbook and stamps the time it was opened (a failed stamp is only logged).
    Workbook openProject(const QUuid& id) const;

private:
    SqliteConnection openLibraryConnection() const;
    void removeProjectFolder(const QString& dbPath) const;

    QString m_libraryPath;
    QString m_projectsDirectory;
    std::optional<QString> m_temporaryRoot;
    std::optional<SqliteConnection> m_libraryConnection;
    BusyRetryPolicy m_busyPolicy;

    // Helpers of the project-content writers.
    static void refuseUnloadedTables(const Workbook& workbook);
    static std::optional<QUuid> activeTableID(const Workbook& workbook);
    // The copy a full rewrite writes; links are made canonical only when they are rewritten.
    static Workbook preparedForFullSave(const Workbook& workbook, RecordLinkWrite recordLinks);
    void writeFullRewrite(const Workbook& copy, const QUuid& projectID, const QSet<QUuid>& dirtyRecordIDs,
        RecordLinkWrite recordLinks, SqliteConnection& connection, const QDateTime& now,
        BulkWriteProgress* progress = nullptr) const;
    void refreshLibraryAfterSave(const QUuid& projectID, const QString& name, const QDateTime& now) const;
    static void upsertProjectMeta(const QUuid& projectID, const QString& storedName,
        const std::optional<QUuid>& activeTable, SqliteConnection& connection, qint64 nowMs);
    static void upsertTableRow(
        const SpreadsheetSheet& table, qsizetype position, SqliteConnection& connection, qint64 nowMs);
    static void upsertField(const SpreadsheetSheet& table, const QUuid& tableID, qsizetype position,
        SqliteConnection& connection, qint64 nowMs);
    static QString storedFieldName(const SpreadsheetSheet& table, qint64 column);
    static SqlValue optionsJSONValue(const std::optional<FieldOptions>& options);
    static QList<SqlValue> cellRowValues(const Cell& cell, const TypedCellColumns& typed, const SqlValue& tableID,
        const SqlValue& recordID, const SqlValue& fieldID, qint64 nowMs);
    static QString cellInsertSql(qsizetype rows);
};

} // namespace zavovoz
