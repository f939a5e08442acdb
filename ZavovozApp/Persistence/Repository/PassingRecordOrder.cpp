#include "Persistence/Repository/PassingRecordOrder.h"

#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Sqlite/SqlPlaceholders.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Sqlite/SqliteSavepoint.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Persistence/Window/RecordKeyOrder.h"
#include "Persistence/Window/StoredIdBits.h"
#include "Persistence/Window/StoredIdPlaces.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zavovoz {

namespace {

// Looking a record up by its id costs about as much as passing over this many stored rows
// (measured at a million records: 62 ms for 10,000 ids, 240 ms for a pass over all).
constexpr qint64 rowsPerLookup = 24;

// The ids a filter's index hands over, as their bits, asked of by every record of a table in
// the order the records are stored. Ids made by this program ascend with the records' rows,
// so the asked ids mostly ascend too: they are met in the sorted ids by a cursor that walks
// forward, each step a read next to the last. Where they come in no order (ids made
// elsewhere), the ids go into an open table instead, one slot read each.
class PassingIDs {
public:
    void add(QByteArrayView id)
    {
        if (const std::optional<StoredIdBits> bits = StoredIdBits::of(id))
            m_ids.push_back(*bits);
        else
            m_storedForm = false;
    }
    // Whether every id is written in the stored form, so that the bits stand for their texts.
    bool storedForm() const { return m_storedForm; }
    // Called once every id is in.
    void index()
    {
        std::sort(m_ids.begin(), m_ids.end());
        m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
    }
    // Each id once, in order, after index().
    const std::vector<StoredIdBits>& ids() const { return m_ids; }

    bool contains(const StoredIdBits& id)
    {
        if (m_table)
            return m_table->find(id).has_value();
        ++m_asked;
        if (m_asked == 1 || id < m_last) {
            // A step back; when they come often, the order of the records is not the ids'.
            if (++m_stepsBack * stepsBackShare > m_asked && m_asked > 4096) {
                fillTable();
                return m_table->find(id).has_value();
            }
            m_cursor = size_t(std::lower_bound(m_ids.begin(), m_ids.end(), id) - m_ids.begin());
        } else {
            advanceTo(id);
        }
        m_last = id;
        return m_cursor < m_ids.size() && m_ids[m_cursor] == id;
    }

private:
    // More than one step back in this many asked ids gives up the walk.
    static constexpr qint64 stepsBackShare = 32;

    // The cursor onto the first id not below `id`, galloping from where it stands.
    void advanceTo(const StoredIdBits& id)
    {
        size_t step = 1;
        size_t from = m_cursor;
        while (from + step < m_ids.size() && m_ids[from + step] < id) {
            from += step;
            step *= 2;
        }
        const auto end = m_ids.begin() + qsizetype(std::min(from + step, m_ids.size()));
        m_cursor = size_t(std::lower_bound(m_ids.begin() + qsizetype(from), end, id) - m_ids.begin());
    }

    void fillTable()
    {
        m_table.emplace(m_ids.size());
        for (size_t place = 0; place < m_ids.size(); ++place)
            m_table->insert(m_ids[place], qsizetype(place));
    }

    std::vector<StoredIdBits> m_ids;
    bool m_storedForm = true;
    size_t m_cursor = 0;
    StoredIdBits m_last;
    qint64 m_asked = 0;
    qint64 m_stepsBack = 0;
    std::optional<StoredIdPlaces> m_table;
};

bool numberStored(const SqliteRow& row, int column)
{
    const SqlValue::Type type = row.columnType(column);
    return type == SqlValue::Type::integer || type == SqlValue::Type::real;
}

void keepRow(StoredRecordRows& rows, const SqliteRow& row)
{
    if (row.columnType(0) != SqlValue::Type::text || !numberStored(row, 1))
        rows.plainlyStored = false;
    rows.records.append(TableRecordOrderReader::orderedRecord(row));
    rows.idTexts.append(row.rawBytes(0));
}

// Passing records with their ids' bits.
struct PassingRows {
    QList<TableOrderedRecord> records;
    std::vector<StoredIdBits> ids;
    bool plainlyStored = true;
};

// The live records of the table that pass, read in one pass over the stored rows in the order
// they are stored: the table's record index would look each row up from its entry instead
// (a fifth slower at a million records even where the rows lie in the index's order).
PassingRows scannedRecords(const QUuid& tableID, PassingIDs& passing, SqliteConnection& connection)
{
    PassingRows rows;
    rows.records.reserve(qsizetype(passing.ids().size()));
    rows.ids.reserve(passing.ids().size());
    connection.query(QStringLiteral("SELECT id, order_index, created_at, updated_at FROM records NOT INDEXED\n"
                                    "WHERE table_id = ? AND deleted_at IS NULL"),
        { SqlValue::uuid(tableID) }, [&](const SqliteRow& row) {
            // An id stored in another form or type equals none of the passing texts in SQL either.
            if (row.columnType(0) != SqlValue::Type::text)
                return;
            const std::optional<StoredIdBits> id = StoredIdBits::of(row.rawView(0));
            if (!id || !passing.contains(*id))
                return;
            rows.plainlyStored = rows.plainlyStored && numberStored(row, 1);
            // The record as TableRecordOrderReader::orderedRecord reads it, from the id's bits.
            rows.records.append(TableOrderedRecord {
                id->uuid(), RowReaders::rowDouble(row, 1), RowReaders::rowDate(row, 2), RowReaders::rowDate(row, 3) });
            rows.ids.push_back(*id);
        });
    return rows;
}

// The few passing records, each looked up by its id.
PassingRows lookedUpRecords(const QUuid& tableID, const PassingIDs& passing, SqliteConnection& connection)
{
    QList<QByteArray> texts;
    texts.reserve(qsizetype(passing.ids().size()));
    for (const StoredIdBits& id : passing.ids())
        texts.append(id.text());
    StoredRecordRows found = PassingRecordOrder::liveRecords(tableID, texts, connection);
    PassingRows rows { std::move(found.records), {}, found.plainlyStored };
    rows.ids.reserve(size_t(found.idTexts.size()));
    // Each equals a passing text, so it is in the stored form.
    for (const QByteArray& text : std::as_const(found.idTexts))
        rows.ids.push_back(StoredIdBits::of(text).value_or(StoredIdBits()));
    return rows;
}

// `records` by order_index, ties by `ids` (each record's, as stored or as its bits), as every
// order of the file breaks them: SQLite's binary collation compares the bytes, then the
// lengths, as QByteArray does.
template <typename Ids>
QList<TableOrderedRecord> inRecordOrderBy(const QList<TableOrderedRecord>& records, const Ids& ids)
{
    std::vector<qsizetype> places(size_t(records.size()));
    for (size_t i = 0; i < places.size(); ++i)
        places[i] = qsizetype(i);
    std::sort(places.begin(), places.end(), [&](qsizetype a, qsizetype b) {
        const double x = records[a].orderIndex;
        const double y = records[b].orderIndex;
        if (x != y)
            return x < y;
        return ids[a] < ids[b];
    });
    QList<TableOrderedRecord> ordered;
    ordered.reserve(records.size());
    for (const qsizetype place : places)
        ordered.append(records[place]);
    return ordered;
}

qint64 highestRecordRowID(SqliteConnection& connection)
{
    qint64 highest = 0;
    connection.queryFirst(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM records"), {},
        [&](const SqliteRow& row) { highest = row.integer(0); });
    return highest;
}

} // namespace

std::optional<QList<TableOrderedRecord>> PassingRecordOrder::read(const QUuid& tableID,
    const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts,
    const QMap<qint64, StoredField>& fieldsByColumn, SqliteConnection& connection)
{
    if (filters.size() != 1 || (!sorts.isEmpty() && !RecordKeyOrder::applies(sorts, fieldsByColumn)))
        return std::nullopt;
    const ViewFilterRule& rule = filters.first();
    const auto field = fieldsByColumn.constFind(rule.column);
    if (field == fieldsByColumn.constEnd())
        return std::nullopt;
    // One snapshot of the file for the passing ids and the records they name, as the view's
    // one statement reads.
    SqliteSavepoint snapshot(connection, "passing_record_order");
    PassingIDs passing;
    // The records that pass are exactly the live ones among these: the statement adds no test
    // of data, since every record a rule its index answers passes holds data.
    if (!RecordFilterClause::readPassingCellRecordIDs(
            rule, *field, TextEquality::substring, connection, [&](QByteArrayView id) { passing.add(id); })
        || !passing.storedForm())
        return std::nullopt;
    passing.index();
    const PassingRows rows = qint64(passing.ids().size()) * rowsPerLookup < highestRecordRowID(connection)
        ? lookedUpRecords(tableID, passing, connection)
        : scannedRecords(tableID, passing, connection);
    if (!rows.plainlyStored)
        return std::nullopt;
    if (!sorts.isEmpty()) {
        QList<QByteArray> texts;
        texts.reserve(rows.records.size());
        for (const StoredIdBits& id : rows.ids)
            texts.append(id.text());
        return RecordKeyOrder::sorted(rows.records, texts, sorts, fieldsByColumn, DataFirst::no, connection);
    }
    return inRecordOrderBy(rows.records, rows.ids);
}

StoredRecordRows PassingRecordOrder::liveRecords(
    const QUuid& tableID, const QList<QByteArray>& ids, SqliteConnection& connection)
{
    StoredRecordRows rows;
    // The unary plus keeps the planner off the table's record index, which it would walk
    // whole, testing each record against the list, instead of looking the ids up.
    constexpr qsizetype chunk = SqlPlaceholders::maximumBoundValues - 1;
    for (qsizetype start = 0; start < ids.size(); start += chunk) {
        const qsizetype count = std::min(chunk, ids.size() - start);
        SqliteStatement statement = connection.prepare(
            QStringLiteral("SELECT id, order_index, created_at, updated_at FROM records WHERE +table_id = ? "
                           "AND deleted_at IS NULL AND id IN (")
            + SqlPlaceholders::list(count) + QLatin1Char(')'));
        statement.bind(1, SqlValue::uuid(tableID));
        for (qsizetype i = 0; i < count; ++i)
            statement.bindHeldText(int(i) + 2, ids[start + i]);
        while (statement.step())
            keepRow(rows, statement.row());
    }
    return rows;
}

QList<TableOrderedRecord> PassingRecordOrder::inRecordOrder(const StoredRecordRows& rows)
{
    return inRecordOrderBy(rows.records, rows.idTexts);
}

} // namespace zavovoz
