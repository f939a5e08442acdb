#pragma once
// Writes workbooks into project files: the save decision (one table incrementally, or the
// whole project), the full rewrite, and creating a new local project from a workbook.
// Runs synchronously on the caller's thread and throws on failure; each save runs in one
// immediate transaction under the file's write gate. The repository owns this and must
// outlive it.

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/FieldOptions.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Model/WorkbookRecordLink.h"
#include "Persistence/Repository/BulkWriteProgress.h"
#include "Persistence/Repository/ProjectDirtySet.h"
#include "Persistence/Sqlite/SqlValue.h"
#include "Persistence/Stored/TypedCellColumns.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class DeferredCellIndexes;
class ProjectRepository;
class SqliteConnection;

class ProjectSaver {
public:
    enum class LibraryUpdate { refresh, skip }; // the library row after a committed save
    enum class RecordLinkWrite { keep, rewrite }; // whether a complete write rewrites the links

    explicit ProjectSaver(const ProjectRepository& repository)
        : m_repository(repository)
    {
    }

    // The save decision: one table incrementally when the dirty set allows it, else (or when
    // that fails) the whole project. The library row is refreshed after the commit.
    void saveWorkbook(const Workbook& workbook, const QUuid& projectID, const ProjectDirtySet& dirtySet) const;
    void saveDirtyTable(const Workbook& workbook, const QUuid& projectID, const ProjectDirtySet& dirtySet,
        LibraryUpdate libraryUpdate) const;
    // The full rewrite. Refused with ProjectRepositoryError::recordNotFound, before anything is
    // written, when a table of the workbook never had its records loaded (an open shell).
    // `onProgress` hears of the cell rows written, on the calling thread.
    void saveWorkbookFully(const Workbook& workbook, const QUuid& projectID, const QSet<QUuid>& dirtyRecordIDs,
        LibraryUpdate libraryUpdate = LibraryUpdate::refresh, const BulkWriteProgress::Listener& onProgress = {}) const;
    // The records of the dirty table addressed by its changed and deleted cells.
    static QSet<QUuid> dirtyRecordIDs(const Workbook& workbook, const ProjectDirtySet& dirtySet);

    // --- creating and opening ---
    // A failure leaves neither a library row nor a project folder behind. `onProgress` hears
    // of the cell rows written, on the calling thread.
    QUuid createProject(const Workbook& workbook, const BulkWriteProgress::Listener& onProgress = {}) const;
    QUuid createStarterProject(const QString& name) const;
    QUuid createBlankProject() const;
    // Loads the workbook and stamps the time it was opened (a failed stamp is only logged).
    Workbook openProject(const QUuid& id) const;

private:
    // Writes a workbook into a new project database, then inserts its library row in a short
    // library transaction of its own: the library lists the project only once its file is
    // complete.
    void seedNewProject(const Workbook& workbook, const QUuid& projectID, const QString& databasePath,
        const QDateTime& createdAt, BulkWriteProgress& progress) const;
    void writeCompleteWorkbook(const Workbook& workbook, const QUuid& projectID, SqliteConnection& connection,
        const QDateTime& now, RecordLinkWrite recordLinks, const QSet<QUuid>& dirtyRecordIDs,
        BulkWriteProgress* progress = nullptr) const;
    // The copy a full rewrite writes; links are made canonical only when they are rewritten.
    static Workbook preparedForFullSave(const Workbook& workbook, RecordLinkWrite recordLinks);
    void writeFullRewrite(const Workbook& copy, const QUuid& projectID, const QSet<QUuid>& dirtyRecordIDs,
        RecordLinkWrite recordLinks, SqliteConnection& connection, const QDateTime& now,
        BulkWriteProgress* progress = nullptr) const;
    void refreshLibraryAfterSave(const QUuid& projectID, const QString& name, const QDateTime& now) const;
    // True for a table whose records were never loaded (built from an open shell).
    static bool hasUnloadedRecords(const SpreadsheetSheet& table);
    static void refuseUnloadedTables(const Workbook& workbook);
    static std::optional<QUuid> activeTableID(const Workbook& workbook);

    // --- rows, inside the caller's transaction ---
    static void upsertProjectMeta(const QUuid& projectID, const QString& storedName,
        const std::optional<QUuid>& activeTable, SqliteConnection& connection, qint64 nowMs);
    static void upsertTableRow(
        const SpreadsheetSheet& table, qsizetype position, SqliteConnection& connection, qint64 nowMs);
    static void saveTables(const Workbook& workbook, SqliteConnection& connection, const QDateTime& now,
        DeferredCellIndexes& deferred, BulkWriteProgress* progress = nullptr);
    static void saveFields(
        const SpreadsheetSheet& table, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now);
    // Only the cell rows that differ from the table are written; the indexes are deferred when
    // enough of them do.
    static void saveCells(const SpreadsheetSheet& table, SqliteConnection& connection, const QDateTime& now,
        DeferredCellIndexes& deferred, BulkWriteProgress* progress = nullptr);
    static void saveViews(
        const SpreadsheetSheet& table, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now);
    static void rewriteRecordLinks(
        const QList<WorkbookRecordLink>& links, SqliteConnection& connection, const QDateTime& now);
    static void saveChangedFields(const QSet<QUuid>& changedFieldIDs, const SpreadsheetSheet& table,
        const QUuid& tableID, SqliteConnection& connection, const QDateTime& now);
    // Stamps the records of the cells written, but not of those only `recomputed`.
    static void saveChangedCells(const QSet<CellAddress>& changed, const QSet<CellAddress>& deleted,
        const QSet<CellAddress>& recomputed, const SpreadsheetSheet& table, const QUuid& tableID,
        SqliteConnection& connection, const QDateTime& now);
    static void upsertField(const SpreadsheetSheet& table, const QUuid& tableID, qsizetype position,
        SqliteConnection& connection, qint64 nowMs);
    static QString storedFieldName(const SpreadsheetSheet& table, qint64 column);
    static SqlValue optionsJSONValue(const std::optional<FieldOptions>& options);
    // The cell's AI result as its stored JSON text; none when it has none or it cannot be encoded.
    static std::optional<QString> aiResultJSON(const Cell& cell);
    static QList<SqlValue> cellRowValues(const Cell& cell, const TypedCellColumns& typed, const SqlValue& tableID,
        const SqlValue& recordID, const SqlValue& fieldID, qint64 nowMs);

    const ProjectRepository& m_repository;
};

} // namespace zavovoz
