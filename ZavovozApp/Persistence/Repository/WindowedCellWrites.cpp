// Windowed cell writes: a batch of raw cell texts written straight into the cells table in
// one immediate transaction, appending records that do not exist yet at the end of their
// table and stamping the touched records and the project.

#include "Persistence/Repository/CellWriter.h"
#include "Persistence/Repository/LiveCellUpdate.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/RecordLinkStore.h"

#include "Model/Cell.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Sqlite/SqlitePageCacheScope.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Support/UuidText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <optional>
#include <sqlite3.h>

namespace zavovoz {

namespace {

// Deleted records do not count towards the maximum. The fallback of -1 makes the first record of
// an empty table land at 0 once nextOrderIndex adds 1.
const QString maximumOrderStatement
    = QStringLiteral("SELECT COALESCE(MAX(order_index), -1)\nFROM records\nWHERE table_id = ? AND deleted_at IS NULL");

// If the id already has a row, that row is moved to the given table and position and made live
// again, keeping its height and created_at.
const QString appendRecordStatement = QStringLiteral(
    "INSERT INTO records (\n    id, table_id, order_index, height, created_at, updated_at, deleted_at\n"
    ") VALUES (?, ?, ?, NULL, ?, ?, NULL)\nON CONFLICT(id) DO UPDATE SET\n"
    "    table_id = excluded.table_id,\n    order_index = excluded.order_index,\n"
    "    updated_at = excluded.updated_at,\n    deleted_at = NULL");

// Removes the row outright. When the cell has no row, nothing is changed and no error arises, so
// blanking an empty cell is harmless.
const QString deleteCellStatement = QStringLiteral("DELETE FROM cells\nWHERE record_id = ? AND field_id = ?");

// A new cell starts at version 1. On conflict the row keeps its id and created_at and its version
// goes up by one, while the computed value, AI result and error are cleared because they belonged
// to the previous text.
const QString upsertCellStatement = QStringLiteral(
    "INSERT INTO cells (\n    id, table_id, record_id, field_id, raw_value, typed_value_json,\n"
    "    computed_value, ai_result_json, error_value, version,\n"
    "    typed_text, typed_number, typed_date_ms, typed_bool,\n    created_at, updated_at, deleted_at\n"
    ") VALUES (?, ?, ?, ?, ?, ?, NULL, NULL, NULL, 1, ?, ?, ?, ?, ?, ?, NULL)\n"
    "ON CONFLICT(record_id, field_id) DO UPDATE SET\n    table_id = excluded.table_id,\n"
    "    raw_value = excluded.raw_value,\n    typed_value_json = excluded.typed_value_json,\n"
    "    computed_value = NULL,\n    ai_result_json = NULL,\n    error_value = NULL,\n"
    "    typed_text = excluded.typed_text,\n    typed_number = excluded.typed_number,\n"
    "    typed_date_ms = excluded.typed_date_ms,\n    typed_bool = excluded.typed_bool,\n"
    "    version = cells.version + 1,\n    updated_at = excluded.updated_at,\n    deleted_at = NULL");

// A cell that exists is rewritten in place (LiveCellUpdate): its record, field and deletion
// columns stay, so the indexes on them are left alone. A cell whose typed columns do not match
// takes the statement that sets every column, and only a missing or deleted cell the upsert.

double nextOrderIndex(const QUuid& tableID, QHash<QUuid, double>& nextOrderByTable, SqliteConnection& connection)
{
    // The maximum is queried only for the first append to a table in an attempt. The caller must
    // store the returned order plus 1 in the map: with a highest order of 4, two new records get 5
    // and 6 from a single query.
    if (const auto found = nextOrderByTable.constFind(tableID); found != nextOrderByTable.constEnd())
        return *found;
    double order = 0.0;
    connection.queryFirst(maximumOrderStatement, { SqlValue::uuid(tableID) },
        [&order](const SqliteRow& row) { order = RowReaders::rowDouble(row, 0) + 1.0; });
    return order;
}

} // namespace

void CellWriter::applyCellValueWrites(const QList<TableCellValueWrite>& writes, const QUuid& projectID,
    SqliteConnection& connection, const QDateTime& now, const std::function<bool()>& isCancelled) const
{
    // An empty batch opens no transaction and leaves the project's update time alone.
    if (writes.isEmpty())
        return;
    CancellationError::throwIf(isCancelled);
    QSet<QUuid> fieldIDs;
    QSet<QUuid> recordIDs;
    for (const TableCellValueWrite& write : writes) {
        fieldIDs.insert(write.fieldID);
        recordIDs.insert(write.recordID);
    }
    // Fields and record tables are looked up for the whole batch at once, so the write loop needs
    // no query per cell for them.
    const QHash<QUuid, StoredField> fields = RecordLinkStore::fieldsByID(fieldIDs, connection);
    const QHash<QUuid, QUuid> recordTablesBefore = RecordLinkStore::recordTableIDs(recordIDs, connection);
    // Sized by the number of writes and held until this method returns, so it spans the
    // transaction and any repeated attempt.
    const SqlitePageCacheScope cache(connection, writes.size());

    ProjectRepository::withImmediateTransaction(
        connection,
        [&](SqliteConnection& transactionConnection) {
            // A rolled-back attempt appended nothing, so every attempt starts from the sets
            // as they were before the first one.
            QHash<QUuid, QUuid> recordTables = recordTablesBefore;
            // Carried over from a rolled-back attempt, this would skip positions: if that attempt
            // had handed out 5 and 6, the next one would start at 7 with nothing stored before it.
            QHash<QUuid, double> nextOrderByTable;
            QSet<QUuid> touchedRecords;
            performCellValueWrites(writes, fields, recordTables, nextOrderByTable, touchedRecords, projectID, now,
                transactionConnection, isCancelled);
        },
        m_repository.busyRetryPolicy());
}

// Applies the writes in list order, so the last of several writes to one cell wins. It must run
// inside a transaction: an unknown field, a mismatched record or a cancellation throws midway,
// after earlier writes have already been executed.
void CellWriter::performCellValueWrites(const QList<TableCellValueWrite>& writes,
    const QHash<QUuid, StoredField>& fieldsByID, QHash<QUuid, QUuid>& recordTables,
    QHash<QUuid, double>& nextOrderByTable, QSet<QUuid>& touchedRecords, const QUuid& projectID, const QDateTime& now,
    SqliteConnection& connection, const std::function<bool()>& isCancelled) const
{
    const qint64 nowMilliseconds = RowReaders::millisecondsSince1970(now);
    // Filled on first use: a field's options are decoded once, and only if a non-blank value is
    // written to it.
    QHash<QUuid, FieldOptions> optionsByField;
    // A batch is thousands of writes of two shapes: each is prepared once.
    LiveCellUpdates updateCell(connection, LiveCellUpdate::Results::cleared);
    SqliteStatement upsertCell(connection.handle(), upsertCellStatement);
    SqliteStatement deleteCell(connection.handle(), deleteCellStatement);
    // Steps the statement to its end and resets it. SQLite refuses new bindings on a statement
    // that has been stepped and not reset, so the next write depends on that reset.
    const auto run = [&connection](SqliteStatement& statement, const QList<SqlValue>& values) {
        statement.bindAll(values);
        while (statement.step()) { }
        statement.reset();
        return sqlite3_changes64(connection.handle());
    };
    for (const TableCellValueWrite& write : writes) {
        CancellationError::throwIf(isCancelled);
        const auto field = fieldsByID.constFind(write.fieldID);
        if (field == fieldsByID.constEnd())
            throw ProjectRepositoryError(ProjectRepositoryError::Kind::fieldNotFound);
        // A known record must belong to the field's table; otherwise the whole batch fails. A
        // record not in the map is appended to that table.
        if (const auto table = recordTables.constFind(write.recordID); table != recordTables.constEnd()) {
            if (*table != field->tableID)
                throw ProjectRepositoryError(ProjectRepositoryError::Kind::recordNotFound);
        } else {
            const double order = nextOrderIndex(field->tableID, nextOrderByTable, connection);
            nextOrderByTable.insert(field->tableID, order + 1.0);
            connection.execute(appendRecordStatement,
                { SqlValue::uuid(write.recordID), SqlValue::uuid(field->tableID), SqlValue(order),
                    SqlValue(nowMilliseconds), SqlValue(nowMilliseconds) });
            // Lets later writes of the batch find the new record: three cells for one new id
            // append one row, not three.
            recordTables.insert(write.recordID, field->tableID);
        }
        // Comes after the append, so a write to such a field still creates its record. It skips
        // the touched set, though, so an existing record is not stamped on its account.
        if (TypedCellColumns::storesNoCellRows(field->type))
            continue;

        const Cell cell(write.rawValue);
        // Blank cells are represented by having no row, so blank text deletes instead of storing
        // an empty value.
        if (cell.isBlank()) {
            run(deleteCell, { SqlValue::uuid(write.recordID), SqlValue::uuid(write.fieldID) });
        } else {
            auto options = optionsByField.find(field->id);
            if (options == optionsByField.end())
                options = optionsByField.insert(field->id, StoredColumnForms::decodeFieldOptions(field->optionsJSON));
            const TypedCellColumns typed = TypedCellColumns::typedCellColumns(cell, field->type, *options);
            const CellKeyText key { UuidText::formatBytes(write.recordID), UuidText::formatBytes(write.fieldID),
                UuidText::formatBytes(field->tableID) };
            // False means no live row was rewritten, and the upsert then inserts or revives the
            // cell. Both ways store the same text and typed columns.
            const bool updated = updateCell.run(cell.rawValue, typed, nowMilliseconds, key);
            if (!updated)
                run(upsertCell,
                    { SqlValue(UuidText::createOrderedText()), SqlValue::uuid(field->tableID),
                        SqlValue::uuid(write.recordID), SqlValue::uuid(write.fieldID), SqlValue(cell.rawValue),
                        SqlValue::optionalText(typed.typedValueJSON), SqlValue::optionalText(typed.typedText),
                        typed.typedNumberValue(), typed.typedDateValue(), typed.typedBoolValue(),
                        SqlValue(nowMilliseconds), SqlValue(nowMilliseconds) });
        }
        // A set, so a record with many written cells is stamped once after the loop. A blank write
        // counts even if there was no row to delete.
        touchedRecords.insert(write.recordID);
    }
    touchRecords(touchedRecords, connection, nowMilliseconds);
    m_repository.recordLinks().touchProjectUpdatedAt(projectID, connection, now);
}

} // namespace zavovoz
