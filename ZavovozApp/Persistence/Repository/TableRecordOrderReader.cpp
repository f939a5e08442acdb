/*
 * Turns a view's filters and sorts into the order of its table's records, and cuts windows of rows
 * with their cells out of such an order. A full read loads the fields, stores the texts of derived
 * fields the rules name in a temporary table of the connection, and only then tries its ways of
 * ordering. A window needs the order only for the records' places: the fields are loaded anew, the
 * stretch is cut, and stored cells are filled in before derived ones. Nothing is kept between
 * calls except that temporary table, which each read naming a derived field empties and refills.
 */
#include "Persistence/Repository/TableRecordOrderReader.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Persistence/Repository/PassingRecordOrder.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/TableWindowReader.h"
#include "Persistence/Sqlite/SqlPlaceholders.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Persistence/Window/RecordKeyOrder.h"
#include "Persistence/Window/RecordWindowQuery.h"
#include "Persistence/Window/SheetWindowCells.h"
#include "Persistence/Window/WindowTextResolver.h"
#include "Support/UuidText.h"

#include <algorithm>

namespace zavovoz {

namespace {

// A field without stored options gives default options, while one whose options fail to decode
// gives none, so a caller can tell the two apart.
std::optional<FieldOptions> windowFieldOptions(const StoredField& field)
{
    if (!field.optionsJSON)
        return FieldOptions();
    try {
        return StoredColumnForms::decodeFieldOptions(field.optionsJSON);
    } catch (const std::exception&) {
        // A field whose options cannot be read is still listed, without options.
        return std::nullopt;
    }
}

} // namespace

// Tries three ways in turn: the passing records alone, then all rows of the records statement
// sorted here by their keys, then the page statement with its own ordering. The first that applies
// gives the result.
TableRecordOrder TableRecordOrderReader::read(const QUuid& tableID, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts, SqliteConnection& connection)
{
    const QList<StoredField> fields = ProjectReader::loadFields(tableID, connection);
    // Must come before the ways below, so that a rule on a derived field meets texts resolved in
    // this call.
    prepareDerivedTexts(tableID, fields, filters, sorts, connection);
    const QMap<qint64, StoredField> byColumn = fieldsByColumn(fields);
    TableRecordOrder order;
    order.tableID = tableID;
    // The statement would test every record of the table against the passing set (or look
    // each passing one up), and sort them all in a temporary tree.
    if (std::optional<QList<TableOrderedRecord>> passing
        = PassingRecordOrder::read(tableID, filters, sorts, byColumn, connection)) {
        order.records = std::move(*passing);
        return order;
    }
    const RecordWindowQuery query = RecordWindowQuery::make(tableID, filters, sorts, byColumn);
    if (RecordKeyOrder::applies(sorts, byColumn)) {
        // Both lists grow by one for each row, so the same index means the same record in each;
        // the sort is handed them as a pair.
        QList<TableOrderedRecord> records;
        QList<QByteArray> idTexts;
        connection.query(query.recordsStatement, query.arguments, [&](const SqliteRow& row) {
            records.append(orderedRecord(row));
            idTexts.append(row.rawBytes(0));
        });
        order.records = RecordKeyOrder::sorted(
            records, idTexts, sorts, byColumn, filters.isEmpty() ? DataFirst::yes : DataFirst::no, connection);
        return order;
    }
    // A negative limit reads every row: the order is sorted once, as each page was before.
    QList<SqlValue> arguments = query.arguments;
    // Limit and offset go last, in this order, after the query's own arguments.
    arguments << SqlValue(qint64(-1)) << SqlValue(qint64(0));
    connection.query(
        query.pageStatement, arguments, [&order](const SqliteRow& row) { order.records.append(orderedRecord(row)); });
    return order;
}

// The range is half open and cut to the order: from -5 to 10 over 8 records gives offset 0 and
// rows 0 to 7. A range past the end, such as 20 to 30, still returns the fields and the total,
// with offset 20 and no rows.
TableDataWindow TableRecordOrderReader::window(
    const TableRecordOrder& order, qint64 from, qint64 to, SqliteConnection& connection, const SpreadsheetSheet* table)
{
    const QList<StoredField> fields = ProjectReader::loadFields(order.tableID, connection);
    TableDataWindow window = windowWithFields(order.tableID, fields);
    window.totalRowCount = order.records.size();
    window.offset = std::max<qint64>(0, from);
    const qint64 end = std::min<qint64>(to, order.records.size());
    if (end <= window.offset)
        return window;
    QList<TableOrderedRecord> records = order.records.mid(window.offset, end - window.offset);
    // Only an order from memory has its records' rows read again; without a table at hand its
    // cells come from the file as well.
    if (order.source != TableRecordOrderSource::memory || !table) {
        if (order.source == TableRecordOrderSource::memory)
            readRecordRows(records, connection);
        fillRows(window, fields, records, connection);
        return window;
    }
    // Taken while the order indexes are still the records' places in the table.
    const QHash<QUuid, QHash<QUuid, Cell>> cells = SheetWindowCells::storedCells(*table, records, fields);
    readRecordRows(records, connection);
    fillRows(window, fields, records, connection, &cells);
    return window;
}

// Here the records are already cut, so offset and total are taken as given and not checked against
// them.
TableDataWindow TableRecordOrderReader::window(const QUuid& tableID, const QList<TableOrderedRecord>& records,
    qint64 offset, qint64 totalCount, SqliteConnection& connection)
{
    const QList<StoredField> fields = ProjectReader::loadFields(tableID, connection);
    TableDataWindow window = windowWithFields(tableID, fields);
    window.totalRowCount = totalCount;
    window.offset = offset;
    fillRows(window, fields, records, connection);
    return window;
}

// Replaces each record with its stored row, order index included. Rows are put back by id, since
// an IN list promises no order; ids should be distinct, as only the last place of a repeated one
// is kept.
void TableRecordOrderReader::readRecordRows(QList<TableOrderedRecord>& records, SqliteConnection& connection)
{
    QHash<QUuid, qsizetype> places;
    QList<SqlValue> ids;
    places.reserve(records.size());
    ids.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        places.insert(records.at(i).id, i);
        ids.append(SqlValue::uuid(records.at(i).id));
    }
    // A record not written yet keeps its place in memory and shows no times.
    for (const QList<SqlValue>& chunk : SqlPlaceholders::chunks(ids, SqlPlaceholders::maximumBoundValues))
        connection.query(QStringLiteral("SELECT id, order_index, created_at, updated_at\nFROM records\nWHERE id IN (")
                + SqlPlaceholders::list(chunk.size()) + QStringLiteral(") AND deleted_at IS NULL"),
            chunk, [&](const SqliteRow& row) {
                const TableOrderedRecord stored = orderedRecord(row);
                if (const auto place = places.constFind(stored.id); place != places.cend())
                    records[*place] = stored;
            });
}

void TableRecordOrderReader::prepareDerivedTexts(const QUuid& tableID, const QList<StoredField>& fields,
    const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts, SqliteConnection& connection)
{
    QList<qint64> columns;
    for (const ViewFilterRule& rule : filters)
        columns.append(rule.column);
    for (const ViewSortRule& rule : sorts)
        columns.append(rule.column);
    QList<StoredField> derived;
    for (const qint64 column : std::as_const(columns)) {
        // Rule columns count from 1, so column 3 is the field at index 2; numbers outside the
        // table are skipped.
        if (column < 1 || column > fields.size())
            continue;
        const StoredField& field = fields.at(column - 1);
        // A field named by both a filter and a sort is taken once; a second pass would insert the
        // same field and record pair and break the primary key.
        if (capabilities(field.type).derived && !derived.contains(field))
            derived.append(field);
    }
    if (derived.isEmpty())
        return;
    // The name is spelled out for the creation but comes from the constant for the emptying and
    // the inserts, so both must stay the same.
    connection.executeScript(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS zavovoz_view_texts (\n"
                                            "    field_id TEXT NOT NULL, record_id TEXT NOT NULL, text TEXT NOT NULL,\n"
                                            "    PRIMARY KEY (field_id, record_id)) WITHOUT ROWID;\n"
                                            "DELETE FROM ")
        + RecordFilterClause::derivedTextsTable + QLatin1Char(';'));
    QList<QUuid> recordIDs;
    connection.query(QStringLiteral("SELECT id FROM records WHERE table_id = ? AND deleted_at IS NULL"),
        { SqlValue::uuid(tableID) }, [&](const SqliteRow& row) { recordIDs.append(RowReaders::storedUUID(row, 0)); });
    // The texts a window shows for these fields, read by the same resolver.
    WindowTextResolver resolver(connection);
    SqliteStatement insert = connection.prepare(QStringLiteral("INSERT INTO ") + RecordFilterClause::derivedTextsTable
        + QStringLiteral(" (field_id, record_id, text) VALUES (?, ?, ?)"));
    // The cost is fields times records: two derived fields over 1000 records resolve 2000 texts.
    for (const StoredField& field : std::as_const(derived))
        for (const QUuid& recordID : std::as_const(recordIDs)) {
            // Any derived type other than a linked record is resolved as a lookup, which a newly
            // added derived type would be too.
            const QString text = field.type == SheetColumnType::linkedRecord
                ? resolver.linkedRecordText(recordID, field, 0)
                : resolver.lookupText(recordID, field, 0);
            // An empty text gets no row, so a missing row stands for a blank.
            if (text.isEmpty())
                continue;
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            insert.reset();
            insert.bindAll({ SqlValue::uuid(field.id), SqlValue::uuid(recordID), SqlValue(text) });
            while (insert.step()) { }
        }
}

TableDataWindow TableRecordOrderReader::windowWithFields(const QUuid& tableID, const QList<StoredField>& fields)
{
    TableDataWindow window;
    window.tableID = tableID;
    window.fields.reserve(fields.size());
    for (const StoredField& field : fields)
        window.fields.append(
            TableDataField { field.id, field.name, field.type, field.width, windowFieldOptions(field) });
    return window;
}

// Keys start at 1 to match the column numbers of the rules: three fields get keys 1, 2 and 3.
QMap<qint64, StoredField> TableRecordOrderReader::fieldsByColumn(const QList<StoredField>& fields)
{
    QMap<qint64, StoredField> byColumn;
    for (qsizetype i = 0; i < fields.size(); ++i)
        byColumn.insert(i + 1, fields[i]);
    return byColumn;
}

// Expects id, order_index, created_at and updated_at as the first four columns, in that order;
// further columns are ignored.
TableOrderedRecord TableRecordOrderReader::orderedRecord(const SqliteRow& row)
{
    // A whole order reads every record: its identifier is read from the stored bytes without a
    // copy, and only another form goes the general road.
    std::optional<QUuid> id;
    if (row.columnType(0) == SqlValue::Type::text)
        id = UuidText::parseUtf8(row.rawView(0));
    return TableOrderedRecord { id ? *id : RowReaders::storedUUID(row, 0), RowReaders::rowDouble(row, 1),
        RowReaders::rowDate(row, 2), RowReaders::rowDate(row, 3) };
}

// The window's offset must be set before this call, because rows are numbered from it: with offset
// 40 the first two get 40 and 41.
void TableRecordOrderReader::fillRows(TableDataWindow& window, const QList<StoredField>& fields,
    const QList<TableOrderedRecord>& records, SqliteConnection& connection,
    const QHash<QUuid, QHash<QUuid, Cell>>* storedCells)
{
    QList<QUuid> recordIDs;
    QHash<QUuid, QPair<QDateTime, QDateTime>> recordTimes;
    recordIDs.reserve(records.size());
    window.rows.reserve(window.rows.size() + records.size());
    for (const TableOrderedRecord& record : records) {
        TableDataRow row;
        row.id = record.id;
        row.displayIndex = window.offset + window.rows.size();
        row.orderIndex = record.orderIndex;
        recordIDs.append(record.id);
        recordTimes.insert(record.id, { record.createdAt, record.updatedAt });
        window.rows.append(row);
    }
    // Works on its own copy, so the derived cells added next do not reach the caller's hash.
    QHash<QUuid, QHash<QUuid, Cell>> cells
        = storedCells ? *storedCells : TableWindowReader::loadStoredCells(recordIDs, fields, connection);
    TableWindowReader::putDerivedCells(cells, recordIDs, fields, recordTimes, connection);
    for (TableDataRow& row : window.rows)
        row.cellsByFieldID = cells.value(row.id);
}

} // namespace zavovoz
