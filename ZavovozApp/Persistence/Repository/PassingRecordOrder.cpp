#include "Persistence/Repository/PassingRecordOrder.h"

#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Sqlite/SqlPlaceholders.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Sqlite/SqliteSavepoint.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Persistence/Window/RecordKeyOrder.h"

#include <algorithm>
#include <array>
#include <compare>
#include <optional>
#include <vector>

namespace zavovoz {

namespace {

// Looking a record up by its id costs about as much as passing over this many stored rows
// (measured at a million records: 62 ms for 10,000 ids, 240 ms for a pass over all).
constexpr qint64 rowsPerLookup = 24;

// The 128 bits of an id written in the stored form exactly: 36 bytes, upper-case hexadecimal
// digits in groups of 8-4-4-4-12. They order as those bytes do in SQLite's binary collation
// (digits before letters, the dashes in the same places, one length), so they stand for the
// text both in the set and in the order.
struct IdBits {
    quint64 high = 0;
    quint64 low = 0;
    friend bool operator==(const IdBits&, const IdBits&) = default;
    friend auto operator<=>(const IdBits&, const IdBits&) = default;
};

// Each byte's value as an upper-case hexadecimal digit, or 16.
constexpr std::array<quint8, 256> digitValues = [] {
    std::array<quint8, 256> values {};
    values.fill(16);
    for (int c = '0'; c <= '9'; ++c)
        values[size_t(c)] = quint8(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        values[size_t(c)] = quint8(c - 'A' + 10);
    return values;
}();

// Reads `count` digits from `text` onto `word`; false at a byte that is no digit.
bool readDigits(const char* text, int count, quint64& word)
{
    quint8 seen = 0;
    for (int i = 0; i < count; ++i) {
        const quint8 value = digitValues[quint8(text[i])];
        seen |= value;
        word = (word << 4) | (value & 0xF);
    }
    return seen < 16;
}

std::optional<IdBits> storedFormBits(QByteArrayView text)
{
    if (text.size() != 36)
        return std::nullopt;
    const char* bytes = text.data();
    if (bytes[8] != '-' || bytes[13] != '-' || bytes[18] != '-' || bytes[23] != '-')
        return std::nullopt;
    IdBits bits;
    if (!readDigits(bytes, 8, bits.high) || !readDigits(bytes + 9, 4, bits.high)
        || !readDigits(bytes + 14, 4, bits.high) || !readDigits(bytes + 19, 4, bits.low)
        || !readDigits(bytes + 24, 12, bits.low))
        return std::nullopt;
    return bits;
}

QUuid uuidOf(const IdBits& bits)
{
    const auto byte = [&](int i) { return uchar(bits.low >> (56 - 8 * i)); };
    return QUuid(uint(bits.high >> 32), ushort(bits.high >> 16), ushort(bits.high), byte(0), byte(1), byte(2), byte(3),
        byte(4), byte(5), byte(6), byte(7));
}

QByteArray storedFormText(const IdBits& bits)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray text(36, '-');
    int digit = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        const quint64 word = digit < 16 ? bits.high : bits.low;
        text[i] = hex[(word >> (60 - 4 * (digit % 16))) & 0xF];
        ++digit;
    }
    return text;
}

// The ids a filter's index hands over, as their bits, asked of by every record of a table in
// the order the records are stored. Ids made by this program ascend with the records' rows,
// so the asked ids mostly ascend too: they are met in the sorted ids by a cursor that walks
// forward, each step a read next to the last. Where they come in no order (ids made
// elsewhere), the ids go into an open table instead, one slot read each.
class PassingIDs {
public:
    void add(QByteArrayView id)
    {
        if (const std::optional<IdBits> bits = storedFormBits(id))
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
    const std::vector<IdBits>& ids() const { return m_ids; }

    bool contains(const IdBits& id)
    {
        if (!m_slots.empty())
            return inTable(id);
        ++m_asked;
        if (m_asked == 1 || id < m_last) {
            // A step back; when they come often, the order of the records is not the ids'.
            if (++m_stepsBack * stepsBackShare > m_asked && m_asked > 4096) {
                fillTable();
                return inTable(id);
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
    void advanceTo(const IdBits& id)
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

    size_t slotOf(const IdBits& id) const
    {
        return size_t(((id.high ^ (id.low * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL) >> m_shift);
    }
    // The nil id marks an empty slot: it is looked for in the ids.
    void fillTable()
    {
        int bits = 4;
        while ((size_t(1) << bits) < m_ids.size() * 2)
            ++bits;
        m_shift = 64 - bits;
        m_slots.assign(size_t(1) << bits, IdBits());
        const size_t mask = m_slots.size() - 1;
        for (const IdBits& id : m_ids) {
            if (id == IdBits())
                continue;
            size_t slot = slotOf(id);
            while (m_slots[slot] != IdBits())
                slot = (slot + 1) & mask;
            m_slots[slot] = id;
        }
    }
    bool inTable(const IdBits& id) const
    {
        if (id == IdBits())
            return !m_ids.empty() && m_ids.front() == id;
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = slotOf(id); m_slots[slot] != IdBits(); slot = (slot + 1) & mask)
            if (m_slots[slot] == id)
                return true;
        return false;
    }

    std::vector<IdBits> m_ids;
    bool m_storedForm = true;
    size_t m_cursor = 0;
    IdBits m_last;
    qint64 m_asked = 0;
    qint64 m_stepsBack = 0;
    std::vector<IdBits> m_slots;
    int m_shift = 60;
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
    std::vector<IdBits> ids;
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
            const std::optional<IdBits> id = storedFormBits(row.rawView(0));
            if (!id || !passing.contains(*id))
                return;
            rows.plainlyStored = rows.plainlyStored && numberStored(row, 1);
            // The record as TableRecordOrderReader::orderedRecord reads it, from the id's bits.
            rows.records.append(TableOrderedRecord {
                uuidOf(*id), RowReaders::rowDouble(row, 1), RowReaders::rowDate(row, 2), RowReaders::rowDate(row, 3) });
            rows.ids.push_back(*id);
        });
    return rows;
}

// The few passing records, each looked up by its id.
PassingRows lookedUpRecords(const QUuid& tableID, const PassingIDs& passing, SqliteConnection& connection)
{
    QList<QByteArray> texts;
    texts.reserve(qsizetype(passing.ids().size()));
    for (const IdBits& id : passing.ids())
        texts.append(storedFormText(id));
    StoredRecordRows found = PassingRecordOrder::liveRecords(tableID, texts, connection);
    PassingRows rows { std::move(found.records), {}, found.plainlyStored };
    rows.ids.reserve(size_t(found.idTexts.size()));
    // Each equals a passing text, so it is in the stored form.
    for (const QByteArray& text : std::as_const(found.idTexts))
        rows.ids.push_back(storedFormBits(text).value_or(IdBits()));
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
        for (const IdBits& id : rows.ids)
            texts.append(storedFormText(id));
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
