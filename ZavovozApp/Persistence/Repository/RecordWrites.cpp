// Record rows, cell rows and record stamps of the project writers. Every operation runs on the
// caller's connection inside the caller's transaction; multi-row statements stay within the
// bound-value limit (180 record rows of 5, 64 cell rows of 14, 899 ids and a time).

#include "Persistence/Repository/CellWriter.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/RowReaders.h"

#include "Persistence/Sqlite/BatchStatementCache.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Sqlite/SqlPlaceholders.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QHash>

namespace zavovoz {

namespace {

// Brings the stored records of a table in line with a sheet, deletes cell rows by key and stamps
// records as updated. The sync upserts each listed record with its position, then deletes stored
// records that the sheet no longer lists. Clearing cells deletes their rows first and then stamps
// the records named by the keys. Cell deletion can be cancelled between batches and retries each
// batch while busy; the sync and the stamping do neither.
constexpr qsizetype recordRowsPerStatement = 180;
constexpr qsizetype touchedRecordsPerStatement = 899;
constexpr qsizetype deletedCellRecordsPerStatement = 500;

QString recordUpsertSql(qsizetype rows)
{
    // On conflict height, created_at and updated_at stay as stored, so a record that only moved
    // keeps its stamp. IS NOT also counts a null against a value as a difference, where <> would
    // yield null and skip the update.
    return QStringLiteral("INSERT INTO records ( id, table_id, order_index, height, created_at, updated_at, "
                          "deleted_at ) VALUES ")
        + SqlPlaceholders::repeated(QStringLiteral("(?, ?, ?, NULL, ?, ?, NULL)"), rows)
        // A record row that already says the same is left unwritten.
        + QStringLiteral(" ON CONFLICT(id) DO UPDATE SET table_id = excluded.table_id, order_index = "
                         "excluded.order_index, deleted_at = NULL WHERE records.table_id IS NOT excluded.table_id "
                         "OR records.order_index IS NOT excluded.order_index OR records.deleted_at IS NOT NULL");
}

} // namespace

QString CellWriter::cellInsertSql(qsizetype rows)
{
    // Of 17 columns 14 are bound; error_value, version and deleted_at are literals. There is no
    // conflict clause, so a pair of record and field that already has a row makes the insert fail.
    return QStringLiteral("INSERT INTO cells ( id, table_id, record_id, field_id, raw_value, typed_value_json, "
                          "computed_value, ai_result_json, error_value, version, typed_text, typed_number, "
                          "typed_date_ms, typed_bool, created_at, updated_at, deleted_at ) VALUES ")
        + SqlPlaceholders::repeated(QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, NULL, 1, ?, ?, ?, ?, ?, ?, NULL)"), rows);
}

void CellWriter::syncRecords(
    const SpreadsheetSheet& sheet, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now)
{
    const QString tableText = UuidText::format(tableID);
    // Read before the upserts: afterwards it would also hold the ids just inserted, and a new
    // table could not be told by an empty set.
    const QSet<QUuid> existing = RowReaders::queryIDSet(
        QStringLiteral("SELECT id FROM records WHERE table_id = ? AND deleted_at IS NULL"), { tableText }, connection);
    const qint64 nowMs = TimeStamps::milliseconds(now);
    const QList<QUuid>& recordIDs = sheet.recordIDs();

    BatchStatementCache statements(connection, recordUpsertSql);
    QList<SqlValue> values;
    values.reserve(recordRowsPerStatement * 5);
    qsizetype rows = 0;
    for (qsizetype position = 0; position < recordIDs.size(); ++position) {
        values.append(SqlValue(UuidText::format(recordIDs.at(position))));
        values.append(SqlValue(tableText));
        // The position is the order index. If b leaves [a, b, c], a is left unwritten, c moves
        // from 2 to 1, and b is deleted below.
        values.append(SqlValue(double(position)));
        values.append(SqlValue(nowMs));
        values.append(SqlValue(nowMs));
        if (++rows == recordRowsPerStatement) {
            statements.run(rows, values);
            values.clear();
            rows = 0;
        }
    }
    if (rows > 0)
        statements.run(rows, values);

    // A new table has no stored records, and its million ids need no set.
    if (existing.isEmpty())
        return;
    // Rows missing from the sheet are removed outright, not marked deleted. A sheet with an empty
    // record list therefore loses all its live stored records, so its records must be loaded
    // before this is called.
    const QSet<QUuid> listed(recordIDs.cbegin(), recordIDs.cend());
    for (const QUuid& id : existing) {
        if (!listed.contains(id))
            connection.execute(QStringLiteral("DELETE FROM records WHERE id = ?"), { UuidText::format(id) });
    }
}

void CellWriter::deleteCells(const QSet<TableCellKey>& keys, SqliteConnection& connection,
    const std::function<bool()>& isCancelled, const BusyRetryPolicy& policy)
{
    if (keys.isEmpty())
        return;
    // Grouped by field because a statement binds one field and many records. Keys (r1, F), (r2,
    // F), (r1, G) need two statements; a single one over both lists would also delete (r2, G).
    QHash<QUuid, QList<QUuid>> recordsByField;
    for (const TableCellKey& key : keys)
        recordsByField[key.fieldID].append(key.recordID);

    for (auto field = recordsByField.cbegin(); field != recordsByField.cend(); ++field) {
        for (const QList<QUuid>& batch : SqlPlaceholders::chunks(field.value(), deletedCellRecordsPerStatement)) {
            // An empty function means that the work cannot be cancelled, and calling it would
            // throw. Batches already run are undone only by the caller's rollback.
            if (isCancelled && isCancelled())
                throw CancellationError();
            QList<SqlValue> values { SqlValue(UuidText::format(field.key())) };
            for (const QUuid& recordID : batch)
                values.append(SqlValue(UuidText::format(recordID)));
            const QString sql = QStringLiteral("DELETE FROM cells WHERE field_id = ? AND record_id IN (")
                + SqlPlaceholders::list(batch.size()) + QStringLiteral(")");
            // Text and values are built outside the retried call, so each attempt runs the same
            // statement.
            policy.run([&] { connection.execute(sql, values); });
        }
    }
}

void CellWriter::touchRecords(const QSet<QUuid>& recordIDs, SqliteConnection& connection, qint64 updatedAtMilliseconds)
{
    if (recordIDs.isEmpty())
        return;
    const QList<QUuid> ids(recordIDs.cbegin(), recordIDs.cend());
    for (const QList<QUuid>& batch : SqlPlaceholders::chunks(ids, touchedRecordsPerStatement)) {
        // The time comes first because its placeholder stands before the id list.
        QList<SqlValue> values { SqlValue(updatedAtMilliseconds) };
        for (const QUuid& id : batch)
            values.append(SqlValue(UuidText::format(id)));
        connection.execute(QStringLiteral("UPDATE records SET updated_at = ? WHERE id IN (")
                + SqlPlaceholders::list(batch.size()) + QStringLiteral(")"),
            values);
    }
}

void CellWriter::clearCells(const QList<TableCellKey>& keys, SqliteConnection& connection, const QDateTime& now,
    const std::function<bool()>& isCancelled, const BusyRetryPolicy& policy)
{
    if (keys.isEmpty())
        return;
    if (isCancelled && isCancelled())
        throw CancellationError();
    const QSet<TableCellKey> keySet(keys.cbegin(), keys.cend());
    deleteCells(keySet, connection, isCancelled, policy);
    // A set, so a record with several cleared cells is stamped once. It is stamped even if none of
    // its cells had a stored row.
    QSet<QUuid> records;
    for (const TableCellKey& key : keys)
        records.insert(key.recordID);
    touchRecords(records, connection, TimeStamps::milliseconds(now));
}

} // namespace zavovoz
