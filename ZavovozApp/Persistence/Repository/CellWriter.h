#pragma once
// Writes cells and records straight into a project file: batches of raw cell texts in one
// immediate transaction, and the record, cell and stamp rows that the project writers share.
// Runs synchronously on the caller's thread and connection and throws on failure. The
// repository owns this and must outlive it.

#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Repository/TableCellValueWrite.h"
#include "Persistence/Sqlite/BusyRetryPolicy.h"
#include "Persistence/Sqlite/SqlValue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>

namespace zavovoz {

class ProjectRepository;
class SpreadsheetSheet;
class SqliteConnection;
struct StoredField;

class CellWriter {
public:
    explicit CellWriter(const ProjectRepository& repository)
        : m_repository(repository)
    {
    }

    // One immediate transaction on the caller's (write) connection, whose write gate the caller
    // holds. `isCancelled` is the calling task's cancellation.
    void applyCellValueWrites(const QList<TableCellValueWrite>& writes, const QUuid& projectID,
        SqliteConnection& connection, const QDateTime& now, const std::function<bool()>& isCancelled = {}) const;

    // --- inside the caller's transaction ---
    static void syncRecords(
        const SpreadsheetSheet& sheet, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now);
    static void touchRecords(const QSet<QUuid>& recordIDs, SqliteConnection& connection, qint64 updatedAtMilliseconds);
    // Deletes the cells and stamps their records; per field, 500 records a statement, each
    // retried under `policy` while busy.
    static void clearCells(const QList<TableCellKey>& keys, SqliteConnection& connection, const QDateTime& now,
        const std::function<bool()>& isCancelled = {}, const BusyRetryPolicy& policy = BusyRetryPolicy::standard());
    // The multi-row cell insert of `rows` rows of the fourteen cell values.
    static QString cellInsertSql(qsizetype rows);

private:
    void performCellValueWrites(const QList<TableCellValueWrite>& writes, const QHash<QUuid, StoredField>& fieldsByID,
        QHash<QUuid, QUuid>& recordTables, QHash<QUuid, double>& nextOrderByTable, QSet<QUuid>& touchedRecords,
        const QUuid& projectID, const QDateTime& now, SqliteConnection& connection,
        const std::function<bool()>& isCancelled = {}) const;
    static void deleteCells(const QSet<TableCellKey>& keys, SqliteConnection& connection,
        const std::function<bool()>& isCancelled = {}, const BusyRetryPolicy& policy = BusyRetryPolicy::standard());

    const ProjectRepository& m_repository;
};

} // namespace zavovoz
