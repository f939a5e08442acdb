#pragma once
// The one road to stored projects: the data folder layout (Library/library.db and
// Projects/<ID>/project.db), the connection rules (pragmas, immediate transactions, the busy
// rule, write gates) that every read and write of the library and the project files follows,
// and the operations on them, each carried out by the job class that owns it.
// Every operation runs synchronously on the caller's thread; any thread may call. The
// repository keeps one library connection of its own (used at creation); every other
// library access opens a fresh connection. Owned by its creator; shared() lives forever.

#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Connections/ProjectDatabase.h"
#include "Persistence/Repository/AsynchronousProjectWriter.h"
#include "Persistence/Repository/AutomationJobQueue.h"
#include "Persistence/Repository/AutomationRows.h"
#include "Persistence/Repository/AutomationRunStore.h"
#include "Persistence/Repository/CellWriter.h"
#include "Persistence/Repository/ProjectLibraryRows.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/ProjectSaver.h"
#include "Persistence/Repository/RecordConditionQuery.h"
#include "Persistence/Repository/RecordLinkStore.h"
#include "Persistence/Repository/TableWindowReader.h"
#include "Persistence/Schema/ProjectFileCheck.h"
#include "Persistence/Sqlite/BusyRetryPolicy.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteTransaction.h"

#include <QString>
#include <exception>
#include <optional>
#include <type_traits>

namespace zavovoz {

class ProjectRepository {
public:
    enum class Location {
        libraryFile, // the given library file, or the default one
        temporaryFolder, // a fresh "ZavovozRepository-<UUID>" folder, removed on release
    };
    using LibraryUpdate = ProjectSaver::LibraryUpdate;

    // Throws ProjectLibraryLoadError when the library cannot be opened or migrated.
    explicit ProjectRepository(
        Location location = Location::libraryFile, const std::optional<QString>& libraryPath = std::nullopt);
    ~ProjectRepository();
    ProjectRepository(const ProjectRepository&) = delete;
    ProjectRepository& operator=(const ProjectRepository&) = delete;

    // The component its log lines name.
    static constexpr const char* logComponent = "ProjectRepository";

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

    // The jobs that others reach through the repository: the library rows (a failed creation
    // removes its folder through them) and the link storage (cell writes stamp the project).
    const ProjectLibraryRows& library() const { return m_library; }
    const RecordLinkStore& recordLinks() const { return m_recordLinks; }
    // The automation job queue and run history of the project files.
    const AutomationJobQueue& automationJobQueue() const { return m_automationJobs; }
    const AutomationRunStore& automationRuns() const { return m_automationRuns; }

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
    // A connection to a stored file, with the connection pragmas. The file is refused
    // (ProjectFileRefusal) when this version cannot use it as a file of `kind` (empty, damaged,
    // another program's, a newer version's) before any statement that may write it runs, its
    // journal mode included, so that a refused file stays exactly as it was. Every road to a
    // library or project file opens it here; a file being built from nothing may take
    // applyConnectionPragmas alone.
    enum class Opening { createIfMissing, existingOnly };
    static SqliteConnection openStoredFile(
        const QString& path, ProjectFileCheck::StoredFile kind, Opening opening, int busyTimeoutMilliseconds);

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
    // The same for a failure carried by a future or a callback; "unknown error" for a throw
    // that is no std::exception.
    static QString errorText(const std::exception_ptr& failure);
    static void createParentFolder(const QString& filePath);
    // A new project's first table: header row Name, Status, Date, Notes (text, single
    // select, date, text), 32 rows, the default view active, 4 fields and 31 records.
    static SpreadsheetSheet makeStarterTable();

    // --- the library ---
    QList<ProjectSummary> listProjects() const { return m_library.listProjects(); }
    std::optional<QUuid> latestProjectID() const { return m_library.latestProjectID(); }
    ProjectLocation projectLocation(const QUuid& id) const { return m_library.projectLocation(id); }
    void renameProject(const QUuid& id, const QString& name, const QDateTime& updatedAt) const
    {
        m_library.renameProject(id, name, updatedAt);
    }
    void refreshProjectAfterSave(const QUuid& id, const QString& name, const QDateTime& updatedAt) const
    {
        m_library.refreshProjectAfterSave(id, name, updatedAt);
    }
    void deleteProject(const QUuid& id) const { m_library.deleteProject(id); }
    void deleteAllProjects() const { m_library.deleteAllProjects(); }
    void markProjectMovedToCloud(const QUuid& id, const QUuid& cloudProjectID) const
    {
        m_library.markProjectMovedToCloud(id, cloudProjectID);
    }
    void markProjectOpened(const QUuid& id) const { m_library.markProjectOpened(id); }

    // --- loading, saving, creating and opening ---
    Workbook loadWorkbook(const QUuid& projectID) const { return m_reader.loadWorkbook(projectID); }
    ProjectOpenShell loadOpenShell(const QUuid& projectID, ShellRecordCounts counts = ShellRecordCounts::counted,
        const std::function<void()>& whileBusy = {}) const
    {
        return m_reader.loadOpenShell(projectID, counts, whileBusy);
    }
    void saveWorkbook(const Workbook& workbook, const QUuid& projectID, const ProjectDirtySet& dirtySet) const
    {
        m_saver.saveWorkbook(workbook, projectID, dirtySet);
    }
    void saveDirtyTable(const Workbook& workbook, const QUuid& projectID, const ProjectDirtySet& dirtySet,
        LibraryUpdate libraryUpdate) const
    {
        m_saver.saveDirtyTable(workbook, projectID, dirtySet, libraryUpdate);
    }
    void saveWorkbookFully(const Workbook& workbook, const QUuid& projectID, const QSet<QUuid>& dirtyRecordIDs,
        LibraryUpdate libraryUpdate = LibraryUpdate::refresh, const BulkWriteProgress::Listener& onProgress = {}) const
    {
        m_saver.saveWorkbookFully(workbook, projectID, dirtyRecordIDs, libraryUpdate, onProgress);
    }
    static QSet<QUuid> dirtyRecordIDs(const Workbook& workbook, const ProjectDirtySet& dirtySet)
    {
        return ProjectSaver::dirtyRecordIDs(workbook, dirtySet);
    }
    QUuid createProject(const Workbook& workbook, const BulkWriteProgress::Listener& onProgress = {}) const
    {
        return m_saver.createProject(workbook, onProgress);
    }
    QUuid createStarterProject(const QString& name) const { return m_saver.createStarterProject(name); }
    QUuid createBlankProject() const { return m_saver.createBlankProject(); }
    Workbook openProject(const QUuid& id) const { return m_saver.openProject(id); }

    // --- record links ---
    LinkedRecordTargetGraph loadRecordLinks(const QUuid& projectID) const
    {
        return m_recordLinks.loadRecordLinks(projectID);
    }
    QList<QUuid> linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID, const QUuid& projectID) const
    {
        return m_recordLinks.linkedRecordIDs(recordID, fieldID, projectID);
    }
    void replaceLinkedRecords(const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID,
        RecordLinkStore::InverseRows inverseRows = RecordLinkStore::InverseRows::replaced) const
    {
        m_recordLinks.replaceLinkedRecords(replacements, projectID, inverseRows);
    }
    static QList<StoredRecordLink> loadStoredRecordLinks(SqliteConnection& connection)
    {
        return ProjectReader::loadStoredRecordLinks(connection);
    }
    static std::optional<qsizetype> recordRowOffset(
        const QUuid& triggerTableID, const QUuid& triggerRecordID, const Workbook& workbook)
    {
        return RecordLinkStore::recordRowOffset(triggerTableID, triggerRecordID, workbook);
    }

    // --- cell writes and table data windows ---
    void applyCellValueWrites(const QList<TableCellValueWrite>& writes, const QUuid& projectID,
        SqliteConnection& connection, const QDateTime& now, const std::function<bool()>& isCancelled = {}) const
    {
        m_cellWriter.applyCellValueWrites(writes, projectID, connection, now, isCancelled);
    }
    QFuture<void> applyCellValueWritesAsync(const QList<TableCellValueWrite>& writes, const QUuid& projectID,
        std::function<bool()> isTaskCancelled = {}, std::function<void()> onCommitted = {}) const
    {
        return m_asynchronousWriter.applyCellValueWritesAsync(
            writes, projectID, std::move(isTaskCancelled), std::move(onCommitted));
    }
    QFuture<void> clearCellsAsync(
        const QList<TableCellKey>& keys, const QUuid& projectID, std::function<bool()> isTaskCancelled = {}) const
    {
        return m_asynchronousWriter.clearCellsAsync(keys, projectID, std::move(isTaskCancelled));
    }
    QFuture<void> clearCellsAndReplaceLinksAsync(const QList<TableCellKey>& keys,
        const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID,
        std::function<bool()> isTaskCancelled = {}) const
    {
        return m_asynchronousWriter.clearCellsAndReplaceLinksAsync(
            keys, replacements, projectID, std::move(isTaskCancelled));
    }
    QFuture<void> replaceLinkedRecordsAsync(
        const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID) const
    {
        return m_asynchronousWriter.replaceLinkedRecordsAsync(replacements, projectID);
    }
    static TableDataWindow loadTableDataWindow(const QUuid& tableID, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, qint64 from, qint64 to, SqliteConnection& connection)
    {
        return TableWindowReader::loadTableDataWindow(tableID, filters, sorts, from, to, connection);
    }

    // --- automations, schedules and their record conditions ---
    static QList<Automation> loadAutomations(SqliteConnection& connection)
    {
        return AutomationRows::loadAutomations(connection);
    }
    // Inside the caller's write transaction.
    static void saveAutomations(
        const QList<Automation>& automations, SqliteConnection& connection, const QDateTime& now)
    {
        AutomationRows::saveAutomations(automations, connection, now);
    }
    QList<QUuid> recordIDsMatchingConditions(
        const QUuid& projectID, const QUuid& tableID, const QList<AutomationConditionRule>& conditions) const
    {
        return m_recordConditions.recordIDsMatchingConditions(projectID, tableID, conditions);
    }

private:
    SqliteConnection openLibraryConnection() const;
    void migrateLibrarySchema();

    QString m_libraryPath;
    QString m_projectsDirectory;
    std::optional<QString> m_temporaryRoot;
    std::optional<SqliteConnection> m_libraryConnection;
    BusyRetryPolicy m_busyPolicy;

    ProjectLibraryRows m_library { *this };
    ProjectReader m_reader { *this };
    ProjectSaver m_saver { *this };
    RecordLinkStore m_recordLinks { *this };
    CellWriter m_cellWriter { *this };
    AsynchronousProjectWriter m_asynchronousWriter { *this };
    AutomationRunStore m_automationRuns { *this };
    AutomationJobQueue m_automationJobs { *this };
    RecordConditionQuery m_recordConditions { *this };
};

} // namespace zavovoz
