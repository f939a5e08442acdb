#include "Persistence/Repository/TableRecordOrderHeadReader.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/ViewRowRules.h"
#include "Persistence/Comparison/RecordTextTest.h"
#include "Persistence/Repository/PassingRecordOrder.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Schema/TextSortKeys.h"
#include "Persistence/Sqlite/SqlPlaceholders.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Sqlite/SqliteSavepoint.h"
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

// The most records a filtered head is expected to walk (and test, a cell lookup each) before
// the rows asked for pass.
constexpr double maximumWalkedRecords = 40000;

// How many index entries before the rows of a slice are read, to find where the key that the
// first of those rows holds begins.
constexpr qint64 sliceTieMargin = 64;

qint64 liveRecordCount(const QUuid& tableID, SqliteConnection& connection)
{
    return ProjectReader::recordCount(tableID, connection);
}

bool namesDerivedOrTime(const StoredField& field)
{
    return capabilities(field.type).derived || RecordFilterClause::recordTimeColumn(field).has_value();
}

// The live records among `passing` in the view's order. Every record a rule that its index
// answers passes holds data.
QList<TableOrderedRecord> passingInOrder(const QUuid& tableID, const QSet<QByteArray>& passing,
    const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& byColumn, SqliteConnection& connection)
{
    const StoredRecordRows rows
        = PassingRecordOrder::liveRecords(tableID, QList<QByteArray>(passing.cbegin(), passing.cend()), connection);
    if (sorts.isEmpty())
        return PassingRecordOrder::inRecordOrder(rows);
    return RecordKeyOrder::sorted(
        rows.records, rows.idTexts, sorts, byColumn, DataFirst::no, connection, KeyScope::givenRecords);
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
    return passingInOrder(tableID, *passing, sorts, byColumn, connection);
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

// The table's records in the order of an index, each row the record's id, order_index,
// created_at, updated_at and the index's leading key: the table's own order (by order_index),
// or under sorts the order of the first sort's field (its number, or its text's sort key),
// the cells without such a key left out. Rows that tie on the key may come in any order.
struct IndexWalk {
    SqliteStatement statement;
    bool byNumber = false; // the key is a number (0 and -0 tie), else bytes
    bool byRowID = false; // the first column is the record's rowid, not its id
};

std::optional<IndexWalk> indexWalk(const QUuid& tableID, const QList<ViewSortRule>& sorts,
    const QMap<qint64, StoredField>& byColumn, SqliteConnection& connection)
{
    if (sorts.isEmpty()) {
        IndexWalk walk { connection.prepare(
                             QStringLiteral("SELECT id, order_index, created_at, updated_at, order_index\n"
                                            "FROM records INDEXED BY idx_records_table\n"
                                            "WHERE table_id = ? AND deleted_at IS NULL\n"
                                            "ORDER BY order_index")),
            true };
        walk.statement.bind(1, SqlValue::uuid(tableID));
        return walk;
    }
    const auto leading = leadingSort(sorts, byColumn);
    if (!leading)
        return std::nullopt;
    const QString direction
        = leading->second == ViewSortDirection::descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // The cross join keeps the index's loop outside, so its order is the statement's.
    const QString joined = QStringLiteral("CROSS JOIN records r ON r.id = cf.record_id\n"
                                          "WHERE cf.field_id = ? AND cf.deleted_at IS NULL AND ");
    const QString live = QStringLiteral("\n  AND r.table_id = ? AND r.deleted_at IS NULL\nORDER BY ");
    std::optional<IndexWalk> walk;
    if (leading->first.type == SheetColumnType::number) {
        // The cells whose text reads as a number sort first, by that number, which the typed
        // index holds beside the record.
        walk.emplace(IndexWalk {
            connection.prepare(QStringLiteral("SELECT r.id, r.order_index, r.created_at, r.updated_at, "
                                              "cf.typed_number\nFROM cells cf INDEXED BY idx_cells_typed_number\n")
                + joined + QStringLiteral("cf.typed_number IS NOT NULL") + live + QStringLiteral("cf.typed_number ")
                + direction),
            true });
    } else if (ViewRowRules::keysAsText(leading->first.type) && capabilities(leading->first.type).storedFromGrid) {
        // Every text of the field keys as text, in the order of the file's text sort keys, while
        // they hold every change; a descending key is the ascending one with its bytes inverted,
        // so that order read backwards. Cells without a text, which sort last, have no key.
        if (!TextSortKeys::isCurrent(connection))
            return std::nullopt;
        const QString keyed = QStringLiteral("\nWHERE k.field = ") + TextSortKeys::fieldNumber()
            + QStringLiteral(" AND r.table_id = ? AND r.deleted_at IS NULL\nORDER BY k.sort_key ");
        walk.emplace(IndexWalk {
            connection.prepare(QStringLiteral("SELECT r.id, r.order_index, r.created_at, "
                                              "r.updated_at, k.sort_key\nFROM ")
                + TextSortKeys::tableName()
                + QStringLiteral(" k CROSS JOIN records r ON r.id = zavovoz_uuid_text(k.record)") + keyed + direction),
            false });
    } else {
        return std::nullopt;
    }
    walk->statement.bindAll({ SqlValue::uuid(leading->first.id), SqlValue::uuid(tableID) });
    return walk;
}

// Puts the stored id of each record of `rowIDs` into `ids` from `first` on, in the same order;
// false when one of them has no row.
bool idsOfRowIDs(const QList<qint64>& rowIDs, QList<QByteArray>& ids, qsizetype first, SqliteConnection& connection)
{
    QHash<qint64, qsizetype> places;
    QList<SqlValue> values;
    for (qsizetype i = 0; i < rowIDs.size(); ++i) {
        places.insert(rowIDs[i], first + i);
        values.append(SqlValue(rowIDs[i]));
    }
    qsizetype found = 0;
    for (const QList<SqlValue>& chunk : SqlPlaceholders::chunks(values, SqlPlaceholders::maximumBoundValues))
        connection.query(QStringLiteral("SELECT rowid, id FROM records WHERE rowid IN (")
                + SqlPlaceholders::list(chunk.size()) + QLatin1Char(')'),
            chunk, [&](const SqliteRow& row) {
                if (const auto place = places.constFind(row.integer(0)); place != places.cend()) {
                    ids[*place] = row.rawBytes(1);
                    ++found;
                }
            });
    return found == rowIDs.size();
}

// The table's records in the order of an index as indexWalk() gives it, from the `skip`-th on,
// each row a record's id and the index's leading key: the entries before are stepped over in
// the index alone, none of their records read.
std::optional<IndexWalk> keyWalk(const QUuid& tableID, const QList<ViewSortRule>& sorts,
    const QMap<qint64, StoredField>& byColumn, qint64 skip, SqliteConnection& connection)
{
    if (sorts.isEmpty()) {
        // The index holds each record's rowid, so the walk reads no record's row; the ids of
        // the few rows handed over are read after it.
        IndexWalk walk { connection.prepare(QStringLiteral("SELECT rowid, order_index FROM records INDEXED BY "
                                                           "idx_records_table\n"
                                                           "WHERE table_id = ? AND deleted_at IS NULL\n"
                                                           "ORDER BY order_index LIMIT -1 OFFSET ?")),
            true, true };
        walk.statement.bindAll({ SqlValue::uuid(tableID), SqlValue(skip) });
        return walk;
    }
    const auto leading = leadingSort(sorts, byColumn);
    if (!leading)
        return std::nullopt;
    const QString direction
        = leading->second == ViewSortDirection::descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    std::optional<IndexWalk> walk;
    if (leading->first.type == SheetColumnType::number) {
        walk.emplace(IndexWalk { connection.prepare(QStringLiteral("SELECT record_id, typed_number FROM cells "
                                                                   "INDEXED BY idx_cells_typed_number\n"
                                                                   "WHERE field_id = ? AND deleted_at IS NULL AND "
                                                                   "typed_number IS NOT NULL\nORDER BY typed_number")
                                     + direction + QStringLiteral(" LIMIT -1 OFFSET ?")),
            true });
    } else if (ViewRowRules::keysAsText(leading->first.type) && capabilities(leading->first.type).storedFromGrid) {
        if (!TextSortKeys::isCurrent(connection))
            return std::nullopt;
        walk.emplace(IndexWalk {
            connection.prepare(QStringLiteral("SELECT zavovoz_uuid_text(record), sort_key FROM ")
                + TextSortKeys::tableName() + QStringLiteral("\nWHERE field = ") + TextSortKeys::fieldNumber()
                + QStringLiteral("\nORDER BY sort_key") + direction + QStringLiteral(" LIMIT -1 OFFSET ?")),
            false });
    } else {
        return std::nullopt;
    }
    walk->statement.bindAll({ SqlValue::uuid(leading->first.id), SqlValue(skip) });
    return walk;
}

struct WalkedRows {
    StoredRecordRows rows;
    bool ranOut = true; // every row of the walk was read
};

// The rows of `walk` that `accepts` takes, until `rows` are taken and every later row that
// ties with the last of them on the key is read too.
template <typename Accepts> WalkedRows readWalk(IndexWalk& walk, qint64 rows, Accepts&& accepts)
{
    WalkedRows read;
    bool haveBoundary = false;
    double boundaryNumber = 0;
    QByteArray boundaryKey;
    while (walk.statement.step()) {
        const SqliteRow row = walk.statement.row();
        if (haveBoundary
            && (walk.byNumber ? RowReaders::rowDouble(row, 4) != boundaryNumber
                              : row.rawView(4) != QByteArrayView(boundaryKey))) {
            read.ranOut = false;
            break;
        }
        if (!accepts(row))
            continue;
        read.rows.records.append(TableRecordOrderReader::orderedRecord(row));
        read.rows.idTexts.append(row.rawBytes(0));
        if (!haveBoundary && read.rows.records.size() >= rows) {
            haveBoundary = true;
            if (walk.byNumber)
                boundaryNumber = RowReaders::rowDouble(row, 4);
            else
                boundaryKey = row.rawBytes(4);
        }
    }
    return read;
}

bool hasDeletedRecords(const QUuid& tableID, SqliteConnection& connection)
{
    return connection.queryFirst(
        QStringLiteral("SELECT 1 FROM records WHERE table_id = ? AND deleted_at IS NOT NULL LIMIT 1"),
        { SqlValue::uuid(tableID) }, [](const SqliteRow&) {});
}

// The head of a view with one filter that many records pass: the records are walked in the
// view's leading order and each is tested on its own cell, until the rows asked for pass;
// the count is taken from the filter's index. None where that does not hold.
std::optional<TableRecordOrderHead> walkedFilterHead(const QUuid& tableID, const ViewFilterRule& rule,
    const StoredField& field, qint64 passingCount, const QList<ViewSortRule>& sorts,
    const QMap<qint64, StoredField>& byColumn, qint64 rows, SqliteConnection& connection)
{
    // The index counts the field's passing cells; each is a live record's only while no
    // record of the table is marked deleted (a deleted record's cells go with it).
    if (hasDeletedRecords(tableID, connection))
        return std::nullopt;
    // A record passes about once in (records / passing) of the walk's: where that makes the
    // walk long, the whole order costs less.
    if (double(rows) * double(liveRecordCount(tableID, connection)) / double(passingCount) > maximumWalkedRecords)
        return std::nullopt;
    std::optional<IndexWalk> walk = indexWalk(tableID, sorts, byColumn, connection);
    if (!walk)
        return std::nullopt;
    SqliteStatement cell = connection.prepare(
        QStringLiteral("SELECT typed_text FROM cells WHERE record_id = ? AND field_id = ? AND deleted_at IS NULL"));
    const SqlValue fieldID = SqlValue::uuid(field.id);
    const RecordTextTest test(rule.operation, field.type, TextEquality::substring, rule.value);
    QString buffer;
    const WalkedRows read = readWalk(*walk, rows, [&](const SqliteRow& row) {
        cell.reset();
        cell.bindHeldText(1, row.rawView(0));
        cell.bind(2, fieldID);
        if (!cell.step())
            return false;
        const SqliteRow text = cell.row();
        // The rule passes no empty text, so a blank cell fails it.
        if (text.columnType(0) == SqlValue::Type::null)
            return false;
        return test.matchesUtf8(text.rawView(0), buffer);
    });
    // Fewer keys than rows asked for: the rest of the order lies among the other records.
    if (!sorts.isEmpty() && read.ranOut && read.rows.records.size() < rows)
        return std::nullopt;
    TableRecordOrderHead head;
    head.order.tableID = tableID;
    head.order.records = sorts.isEmpty() ? PassingRecordOrder::inRecordOrder(read.rows)
                                         : RecordKeyOrder::sorted(read.rows.records, read.rows.idTexts, sorts, byColumn,
                                             DataFirst::no, connection, KeyScope::givenRecords);
    head.totalCount = passingCount;
    head.whole = head.order.records.size() >= head.totalCount;
    return head;
}

// The ids of a slice's walk from the first entry that begins a run of whole ties, and that
// entry's place after `start`.
struct SliceEntries {
    QList<QByteArray> ids;
    qsizetype first = 0;
};

// Reads `wanted` entries of `walk` from `start`, and every later one that ties with the last
// of them. None when the index holds fewer, or no run of ties begins by `offset`.
std::optional<SliceEntries> walkSlice(
    IndexWalk& walk, qint64 start, qint64 offset, qint64 wanted, SqliteConnection& connection)
{
    QList<QByteArray> ids;
    QList<double> numbers;
    QList<QByteArray> keys;
    const auto ties
        = [&](qsizetype a, qsizetype b) { return walk.byNumber ? numbers[a] == numbers[b] : keys[a] == keys[b]; };
    QList<qint64> rowIDs;
    while (walk.statement.step()) {
        const SqliteRow row = walk.statement.row();
        if (walk.byRowID)
            rowIDs.append(row.integer(0));
        ids.append(walk.byRowID ? QByteArray() : row.rawBytes(0));
        if (walk.byNumber)
            numbers.append(RowReaders::rowDouble(row, 1));
        else
            keys.append(row.rawBytes(1));
        if (ids.size() > wanted && !ties(ids.size() - 1, ids.size() - 2)) {
            // The row past the wanted ones goes from every list, or the ids of the rowids
            // would be written one place past the end of `ids`.
            ids.removeLast();
            if (walk.byRowID)
                rowIDs.removeLast();
            break;
        }
    }
    // Rows past the index's entries lie among the records it does not order.
    if (ids.size() < wanted)
        return std::nullopt;
    // The first entry whose key differs from the one before it begins a run of whole ties.
    qsizetype first = 0;
    if (start > 0) {
        first = 1;
        while (first < ids.size() && ties(first, first - 1))
            ++first;
        if (first > offset - start)
            return std::nullopt;
    }
    if (walk.byRowID && !idsOfRowIDs(rowIDs.mid(first), ids, first, connection))
        return std::nullopt;
    return SliceEntries { ids.mid(first), first };
}

bool sortsNameDerivedOrTime(const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& byColumn)
{
    for (const ViewSortRule& rule : sorts) {
        const auto field = byColumn.constFind(rule.column);
        if (field != byColumn.constEnd() && namesDerivedOrTime(*field))
            return true;
    }
    return false;
}

// The head under one filter: its records read one by one while few pass, else walked in the
// view's order.
std::optional<TableRecordOrderHead> singleFilterHead(const QUuid& tableID, const ViewFilterRule& filter,
    const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& byColumn, qint64 rows,
    SqliteConnection& connection)
{
    const auto field = byColumn.constFind(filter.column);
    if (field == byColumn.constEnd() || namesDerivedOrTime(*field))
        return std::nullopt;
    // Where the filter's typed index counts the records that pass, many of them are not
    // read one by one.
    const std::optional<qint64> typedCount
        = RecordFilterClause::countPassingTypedCellRecords(filter, *field, TextEquality::substring, connection);
    if (typedCount && *typedCount > maximumPassingRecords)
        return walkedFilterHead(tableID, filter, *field, *typedCount, sorts, byColumn, rows, connection);
    // One pass over the filter's index counts the records that pass and keeps them while
    // they are few.
    qint64 count = 0;
    QSet<QByteArray> passing;
    const bool answered = RecordFilterClause::readPassingCellRecordIDs(
        filter, *field, TextEquality::substring, connection, [&](QByteArrayView id) {
            if (++count <= maximumPassingRecords)
                passing.insert(id.toByteArray());
        });
    if (!answered)
        return std::nullopt;
    if (count > maximumPassingRecords)
        return walkedFilterHead(tableID, filter, *field, count, sorts, byColumn, rows, connection);
    TableRecordOrderHead head;
    head.order.tableID = tableID;
    head.order.records = passingInOrder(tableID, passing, sorts, byColumn, connection);
    head.totalCount = head.order.records.size();
    head.whole = true;
    return head;
}

} // namespace

std::optional<TableRecordOrderSlice> TableRecordOrderHeadReader::readSlice(const QUuid& tableID,
    const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts, qint64 from, qint64 to,
    SqliteConnection& connection)
{
    if (!filters.isEmpty())
        return std::nullopt;
    // One snapshot of the file for the walk and the rows it names.
    SqliteSavepoint snapshot(connection, "record_order_slice");
    const QMap<qint64, StoredField> byColumn
        = TableRecordOrderReader::fieldsByColumn(ProjectReader::loadFields(tableID, connection));
    if (sortsNameDerivedOrTime(sorts, byColumn))
        return std::nullopt;
    // Each entry of the indexes stands for a live record of the table, and its place in the
    // index for its place in the view, only while no record of the table is marked deleted.
    if (hasDeletedRecords(tableID, connection))
        return std::nullopt;
    TableRecordOrderSlice slice;
    slice.totalCount = liveRecordCount(tableID, connection);
    slice.offset = std::max<qint64>(from, 0);
    const qint64 end = std::min(to, slice.totalCount);
    if (end <= slice.offset)
        return slice;
    const qint64 start = slice.offset - std::min(slice.offset, sliceTieMargin);
    std::optional<IndexWalk> walk = keyWalk(tableID, sorts, byColumn, start, connection);
    if (!walk)
        return std::nullopt;
    const std::optional<SliceEntries> entries = walkSlice(*walk, start, slice.offset, end - start, connection);
    if (!entries)
        return std::nullopt;
    const StoredRecordRows rows = PassingRecordOrder::liveRecords(tableID, entries->ids, connection);
    if (rows.records.size() != entries->ids.size())
        return std::nullopt;
    const QList<TableOrderedRecord> ordered = sorts.isEmpty()
        ? PassingRecordOrder::inRecordOrder(rows)
        : RecordKeyOrder::sorted(
            rows.records, rows.idTexts, sorts, byColumn, DataFirst::no, connection, KeyScope::givenRecords);
    slice.records = ordered.mid(slice.offset - start - entries->first, end - slice.offset);
    return slice;
}

std::optional<TableRecordOrderHead> TableRecordOrderHeadReader::read(const QUuid& tableID,
    const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts, qint64 rows, SqliteConnection& connection)
{
    const QList<StoredField> fields = ProjectReader::loadFields(tableID, connection);
    const QMap<qint64, StoredField> byColumn = TableRecordOrderReader::fieldsByColumn(fields);
    if (sortsNameDerivedOrTime(sorts, byColumn))
        return std::nullopt;
    TableRecordOrderHead head;
    head.order.tableID = tableID;
    if (filters.size() == 1)
        return singleFilterHead(tableID, filters.first(), sorts, byColumn, rows, connection);
    if (!filters.isEmpty()) {
        std::optional<QList<TableOrderedRecord>> passing = passingOrder(tableID, filters, sorts, byColumn, connection);
        if (!passing)
            return std::nullopt;
        head.order.records = std::move(*passing);
        head.totalCount = head.order.records.size();
        head.whole = true;
        return head;
    }

    std::optional<IndexWalk> walk = indexWalk(tableID, sorts, byColumn, connection);
    if (!walk)
        return std::nullopt;
    const WalkedRows read = readWalk(*walk, rows, [](const SqliteRow&) { return true; });
    if (sorts.isEmpty()) {
        // Ties in the record index are broken by id among the few records read.
        head.order.records = PassingRecordOrder::inRecordOrder(read.rows);
        head.totalCount = read.ranOut ? head.order.records.size() : liveRecordCount(tableID, connection);
        head.whole = read.ranOut;
        return head;
    }
    // Fewer keys than rows asked for: the rest of the order lies among the other records.
    if (read.ranOut && read.rows.records.size() < rows)
        return std::nullopt;
    // The records' own rows order the few read by every sort, as the whole order does; the
    // records after them sort after them all.
    head.totalCount = liveRecordCount(tableID, connection);
    head.order.records = RecordKeyOrder::sorted(
        read.rows.records, read.rows.idTexts, sorts, byColumn, DataFirst::no, connection, KeyScope::givenRecords);
    head.whole = head.order.records.size() >= head.totalCount;
    return head;
}

} // namespace zavovoz
