#include "Persistence/Repository/TableRecordOrderHeadReader.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Sqlite/SqlPlaceholders.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Persistence/Window/RecordKeyOrder.h"

#include <QSet>
#include <algorithm>

namespace zavovoz {

namespace {

// Above this many passing records the whole order is read as before: each one's row is
// looked up here, which costs more than the view's own statement once they are many.
constexpr qsizetype maximumPassingRecords = 2000;

struct RecordRows {
    QList<TableOrderedRecord> records;
    QList<QByteArray> idTexts;
};

// The live records of the table among `ids`, in no order.
RecordRows liveRecords(const QUuid& tableID, const QList<QByteArray>& ids, SqliteConnection& connection)
{
    RecordRows rows;
    constexpr qsizetype chunk = SqlPlaceholders::maximumBoundValues - 1;
    for (qsizetype start = 0; start < ids.size(); start += chunk) {
        const qsizetype count = std::min(chunk, ids.size() - start);
        SqliteStatement statement = connection.prepare(
            QStringLiteral("SELECT id, order_index, created_at, updated_at FROM records WHERE table_id = ? "
                           "AND deleted_at IS NULL AND id IN (")
            + SqlPlaceholders::list(count) + QLatin1Char(')'));
        statement.bind(1, SqlValue::uuid(tableID));
        for (qsizetype i = 0; i < count; ++i)
            statement.bindHeldText(int(i) + 2, ids[start + i]);
        while (statement.step()) {
            const SqliteRow row = statement.row();
            rows.records.append(TableRecordOrderReader::orderedRecord(row));
            rows.idTexts.append(row.rawBytes(0));
        }
    }
    return rows;
}

// Ties in order_index, then id order, as every order of the file breaks them.
QList<TableOrderedRecord> inRecordOrder(const RecordRows& rows)
{
    std::vector<qsizetype> places(size_t(rows.records.size()));
    for (size_t i = 0; i < places.size(); ++i)
        places[i] = qsizetype(i);
    std::sort(places.begin(), places.end(), [&](qsizetype a, qsizetype b) {
        const double x = rows.records[a].orderIndex;
        const double y = rows.records[b].orderIndex;
        if (x != y)
            return x < y;
        return rows.idTexts[a] < rows.idTexts[b];
    });
    QList<TableOrderedRecord> ordered;
    ordered.reserve(rows.records.size());
    for (const qsizetype place : places)
        ordered.append(rows.records[place]);
    return ordered;
}

qint64 liveRecordCount(const QUuid& tableID, SqliteConnection& connection)
{
    qint64 count = 0;
    connection.queryFirst(QStringLiteral("SELECT COUNT(*) FROM records WHERE table_id = ? AND deleted_at IS NULL"),
        { SqlValue::uuid(tableID) }, [&](const SqliteRow& row) { count = RowReaders::rowInt(row, 0); });
    return count;
}

bool namesDerivedOrTime(const StoredField& field)
{
    return capabilities(field.type).derived || RecordFilterClause::recordTimeColumn(field).has_value();
}

// Every record that passes all of `filters`, each answered by its field's index; none when
// one is not.
std::optional<QList<TableOrderedRecord>> passingOrder(const QUuid& tableID, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& byColumn, SqliteConnection& connection)
{
    std::optional<QSet<QByteArray>> passing;
    for (const ViewFilterRule& rule : filters) {
        const auto field = byColumn.constFind(rule.column);
        if (field == byColumn.constEnd() || namesDerivedOrTime(*field))
            return std::nullopt;
        QSet<QByteArray> found;
        const bool answered = RecordFilterClause::readPassingCellRecordIDs(
            rule, *field, TextEquality::substring, connection, [&](QByteArrayView id) {
                const QByteArray bytes = id.toByteArray();
                if (!passing || passing->contains(bytes))
                    found.insert(bytes);
            });
        if (!answered)
            return std::nullopt;
        passing = std::move(found);
        if (passing->size() > maximumPassingRecords)
            return std::nullopt;
    }
    if (!passing)
        return std::nullopt;
    // Every record a rule that its index answers passes holds data.
    const RecordRows rows = liveRecords(tableID, QList<QByteArray>(passing->cbegin(), passing->cend()), connection);
    if (sorts.isEmpty())
        return inRecordOrder(rows);
    return RecordKeyOrder::sorted(
        rows.records, rows.idTexts, sorts, byColumn, DataFirst::no, connection, KeyScope::givenRecords);
}

// The first field that orders anything under `sorts`.
std::optional<std::pair<StoredField, ViewSortDirection>> leadingSort(
    const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& byColumn)
{
    for (const ViewSortRule& rule : sorts) {
        const auto field = byColumn.constFind(rule.column);
        if (field == byColumn.constEnd() || field->type == SheetColumnType::button)
            continue;
        return std::pair { *field, rule.direction };
    }
    return std::nullopt;
}

} // namespace

std::optional<TableRecordOrderHead> TableRecordOrderHeadReader::read(const QUuid& tableID,
    const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts, qint64 rows, SqliteConnection& connection)
{
    const QList<StoredField> fields = ProjectReader::loadFields(tableID, connection);
    const QMap<qint64, StoredField> byColumn = TableRecordOrderReader::fieldsByColumn(fields);
    for (const ViewSortRule& rule : sorts) {
        const auto field = byColumn.constFind(rule.column);
        if (field != byColumn.constEnd() && namesDerivedOrTime(*field))
            return std::nullopt;
    }
    TableRecordOrderHead head;
    head.order.tableID = tableID;
    if (!filters.isEmpty()) {
        std::optional<QList<TableOrderedRecord>> passing = passingOrder(tableID, filters, sorts, byColumn, connection);
        if (!passing)
            return std::nullopt;
        head.order.records = std::move(*passing);
        head.totalCount = head.order.records.size();
        head.whole = true;
        return head;
    }

    if (sorts.isEmpty()) {
        // The table's own order: its record index holds the order index beside the table;
        // ties there are broken by id, after the index's own order, among the few records read.
        SqliteStatement records
            = connection.prepare(QStringLiteral("SELECT id, order_index, created_at, updated_at\n"
                                                "FROM records INDEXED BY idx_records_table\n"
                                                "WHERE table_id = ? AND deleted_at IS NULL ORDER BY order_index"));
        records.bind(1, SqlValue::uuid(tableID));
        RecordRows read;
        std::optional<double> boundary;
        bool ranOut = true;
        while (records.step()) {
            const SqliteRow row = records.row();
            const TableOrderedRecord record = TableRecordOrderReader::orderedRecord(row);
            if (boundary && record.orderIndex != *boundary) {
                ranOut = false;
                break;
            }
            read.records.append(record);
            read.idTexts.append(row.rawBytes(0));
            if (!boundary && read.records.size() >= rows)
                boundary = record.orderIndex;
        }
        head.order.records = inRecordOrder(read);
        if (ranOut)
            head.totalCount = head.order.records.size();
        else
            head.totalCount = liveRecordCount(tableID, connection);
        head.whole = ranOut;
        return head;
    }

    const auto leading = leadingSort(sorts, byColumn);
    if (!leading || leading->first.type != SheetColumnType::number)
        return std::nullopt;
    // The cells whose text reads as a number sort first, by that number, which the typed
    // index holds beside the record (the cross join keeps the index's loop outside, so its
    // order is the statement's): read in its order until the rows asked for and every
    // record tied with the last of them are in. The records' own rows then order those few
    // by every sort, as the whole order does; the records after them sort after them all.
    SqliteStatement cells = connection.prepare(
        QStringLiteral("SELECT r.id, r.order_index, r.created_at, r.updated_at, cf.typed_number\n"
                       "FROM cells cf INDEXED BY idx_cells_typed_number\n"
                       "CROSS JOIN records r ON r.id = cf.record_id\n"
                       "WHERE cf.field_id = ? AND cf.deleted_at IS NULL AND cf.typed_number IS NOT NULL\n"
                       "  AND r.table_id = ? AND r.deleted_at IS NULL\n"
                       "ORDER BY cf.typed_number ")
        + (leading->second == ViewSortDirection::descending ? QStringLiteral("DESC") : QStringLiteral("ASC")));
    cells.bindAll({ SqlValue::uuid(leading->first.id), SqlValue::uuid(tableID) });
    RecordRows read;
    std::optional<double> boundary;
    bool ranOut = true;
    while (cells.step()) {
        const SqliteRow row = cells.row();
        const double number = RowReaders::rowDouble(row, 4);
        if (boundary && number != *boundary) {
            ranOut = false;
            break;
        }
        read.records.append(TableRecordOrderReader::orderedRecord(row));
        read.idTexts.append(row.rawBytes(0));
        if (!boundary && read.records.size() >= rows)
            boundary = number;
    }
    // Fewer numbers than rows asked for: the rest of the order lies among the other records.
    if (ranOut && read.records.size() < rows)
        return std::nullopt;
    head.totalCount = liveRecordCount(tableID, connection);
    head.order.records = RecordKeyOrder::sorted(
        read.records, read.idTexts, sorts, byColumn, DataFirst::no, connection, KeyScope::givenRecords);
    head.whole = head.order.records.size() >= head.totalCount;
    return head;
}

} // namespace zavovoz
