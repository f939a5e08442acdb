// The readers of a project's stored rows and their assembly into the stored model that the
// loader turns into a workbook: one query per kind of row and table, one for all links.

#include "Persistence/Repository/ProjectReader.h"

#include "Persistence/Repository/ProjectRepository.h"

#include "Persistence/Repository/StoredProjectReading.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnReaders.h"
#include "Support/UuidText.h"

#include <QHash>

namespace zavovoz {

namespace {

const char* const fieldsQuery = "SELECT id, table_id, name, field_type, order_index, width, options_json\nFROM fields\n"
                                "WHERE table_id = ? AND deleted_at IS NULL\nORDER BY order_index ASC, name ASC";
const char* const viewsQuery
    = "SELECT id, table_id, name, view_type, order_index, filters_json, sorts_json,\n"
      "       hidden_field_ids_json, field_order_json, field_widths_json, options_json, search_text,\n"
      "       frozen_column_count, row_density, is_default, created_at, updated_at\nFROM table_views\n"
      "WHERE table_id = ? AND deleted_at IS NULL\nORDER BY order_index ASC, name ASC";
const char* const recordCountQuery = "SELECT COUNT(*)\nFROM records\nWHERE table_id = ? AND deleted_at IS NULL";
const char* const recordsQuery = "SELECT id, table_id, order_index, created_at, updated_at\nFROM records\n"
                                 "WHERE table_id = ? AND deleted_at IS NULL\nORDER BY order_index ASC, id ASC";
const char* const linksQuery
    = "SELECT id, source_field_id, source_record_id, target_record_id, inverse_field_id,\n"
      "       order_index, created_at, updated_at\nFROM record_links\nWHERE deleted_at IS NULL\n"
      "ORDER BY order_index ASC, id ASC";

template <class Row>
QList<Row> readRows(const char* sql, const QUuid& tableID, SqliteConnection& connection, qsizetype expected = 0)
{
    QList<Row> rows;
    rows.reserve(expected);
    connection.query(QString::fromLatin1(sql), { SqlValue(UuidText::format(tableID)) },
        [&](const SqliteRow& row) { rows.append(Row::fromRow(row)); });
    return rows;
}

} // namespace

QList<StoredField> ProjectReader::loadFields(const QUuid& tableID, SqliteConnection& connection)
{
    return readRows<StoredField>(fieldsQuery, tableID, connection);
}

QList<StoredTableView> ProjectReader::loadViews(const QUuid& tableID, SqliteConnection& connection)
{
    return readRows<StoredTableView>(viewsQuery, tableID, connection);
}

qint64 ProjectReader::recordCount(const QUuid& tableID, SqliteConnection& connection)
{
    // A large table's count scans its index; views of a file that is still opening ask it often.
    const QString table = UuidText::format(tableID);
    return connection.valueWhileUnchanged(QStringLiteral("live records of ") + table, [&] {
        qint64 count = 0;
        connection.queryFirst(QString::fromLatin1(recordCountQuery), { SqlValue(table) },
            [&](const SqliteRow& row) { count = RowReaders::rowInt(row, 0); });
        return count;
    });
}

QList<StoredRecord> ProjectReader::loadRecords(const QUuid& tableID, SqliteConnection& connection)
{
    // Counted first, so that a large table's records fill the list without its regrowth.
    return readRows<StoredRecord>(recordsQuery, tableID, connection, recordCount(tableID, connection));
}

QList<StoredCell> ProjectReader::loadCells(const QUuid& tableID, SqliteConnection& connection)
{
    return StoredProjectReading::loadCells(tableID, connection);
}

QList<StoredRecordLink> ProjectReader::loadStoredRecordLinks(SqliteConnection& connection)
{
    QList<StoredRecordLink> links;
    connection.query(QString::fromLatin1(linksQuery), {},
        [&](const SqliteRow& row) { links.append(StoredRecordLink::fromRow(row)); });
    return links;
}

StoredProjectModel ProjectReader::loadStoredProjectModel(SqliteConnection& connection)
{
    // Here every record carries its cells, also in tables that no link field points to.
    return StoredProjectReading::read(connection, StoredProjectReading::RecordCells::ofEveryTable).model;
}

QList<Automation> ProjectReader::normalizedAutomationOrder(const QList<Automation>& automations)
{
    QList<Automation> ordered = Workbook::normalizedAutomationOrder(automations);
    for (Automation& automation : ordered)
        automation = automation.normalized();
    return ordered;
}

} // namespace zavovoz
