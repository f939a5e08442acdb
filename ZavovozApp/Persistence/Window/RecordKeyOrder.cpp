#include "Persistence/Window/RecordKeyOrder.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/ViewRowRules.h"
#include "Persistence/Comparison/StoredTimeText.h"
#include "Persistence/Sqlite/SqlPlaceholders.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Persistence/Window/StoredIdPlaces.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace zavovoz {

namespace {

// The key of an empty text; the page statement gives it to a record without a text row.
constexpr char emptyKey = char(0xFF);

struct SortedField {
    StoredField field;
    ViewSortDirection direction;
    QString rows;
};

// The rules that order anything, in order; a rule without a field or on a button is skipped,
// as the page statement skips it.
std::vector<SortedField> sortedFields(const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& fieldsByColumn)
{
    std::vector<SortedField> fields;
    for (const ViewSortRule& rule : sorts) {
        const auto field = fieldsByColumn.constFind(rule.column);
        if (field == fieldsByColumn.constEnd())
            continue;
        if (const std::optional<QString> rows = RecordFilterClause::comparisonTextRows(*field, QStringLiteral("?")))
            fields.push_back(SortedField { *field, rule.direction, *rows });
    }
    return fields;
}

// The text the connection's sort key function reads from the same value.
QString comparisonText(const SqliteRow& row, int column)
{
    switch (row.columnType(column)) {
    case SqlValue::Type::null:
        return QString();
    case SqlValue::Type::integer:
        return StoredTimeText::timestampText(row.rawInteger(column));
    default:
        return QString::fromUtf8(row.rawView(column));
    }
}

// Each record's key of one field, all in one buffer.
struct FieldKeys {
    QByteArray bytes;
    std::vector<qsizetype> offsets; // -1: the record has no text row
    std::vector<qsizetype> lengths;
};

// The stored ids as a JSON array of strings.
QByteArray idsAsJsonArray(const QList<QByteArray>& ids)
{
    QByteArray json("[");
    json.reserve(ids.size() * 40 + 2);
    for (const QByteArray& id : ids) {
        if (json.size() > 1)
            json.append(',');
        json.append('"');
        for (const char c : id) {
            if (c == '"' || c == '\\')
                json.append('\\').append(c);
            else if (uchar(c) < 0x20)
                json.append(QStringLiteral("\\u%1").arg(int(uchar(c)), 4, 16, QLatin1Char('0')).toLatin1());
            else
                json.append(c);
        }
        json.append('"');
    }
    json.append(']');
    return json;
}

struct Entry {
    qsizetype record;
    qsizetype offset;
    qsizetype length;
    bool hasData;
};

} // namespace

bool RecordKeyOrder::applies(const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& fieldsByColumn)
{
    for (const ViewSortRule& rule : sorts) {
        const auto field = fieldsByColumn.constFind(rule.column);
        if (field != fieldsByColumn.constEnd() && RecordFilterClause::recordTimeColumn(*field))
            return false;
    }
    return !sortedFields(sorts, fieldsByColumn).empty();
}

namespace {

// Each record's place among the given ones by its stored id: by the id's bits while every id
// is in the stored form (one slot read a lookup, where a hash of texts compares text after
// text), else by the texts.
class RecordPlaces {
public:
    explicit RecordPlaces(const QList<QByteArray>& idTexts)
    {
        StoredIdPlaces bits(size_t(idTexts.size()));
        for (qsizetype i = 0; i < idTexts.size(); ++i) {
            const std::optional<StoredIdBits> id = StoredIdBits::of(idTexts[i]);
            if (!id) {
                m_texts.emplace();
                m_texts->reserve(idTexts.size());
                for (qsizetype j = 0; j < idTexts.size(); ++j)
                    m_texts->insert(idTexts[j], j);
                return;
            }
            bits.insert(*id, i);
        }
        m_bits.emplace(std::move(bits));
    }
    // -1 for an id not given.
    qsizetype find(QByteArrayView id) const
    {
        if (m_bits) {
            // A text in another form equals none of the given ones.
            const std::optional<StoredIdBits> bits = StoredIdBits::of(id);
            return bits ? m_bits->find(*bits).value_or(-1) : -1;
        }
        return m_texts->value(QByteArray::fromRawData(id.data(), id.size()), -1);
    }

private:
    std::optional<StoredIdPlaces> m_bits;
    std::optional<QHash<QByteArray, qsizetype>> m_texts;
};

// One field's key of each record, read from the field's rows; marks the records whose cell
// of a field read from cells holds data.
void readFieldKeys(FieldKeys& field, const SortedField& sorted, const RecordPlaces& places,
    const QList<QByteArray>& idTexts, SqliteConnection& connection, KeyScope scope, std::vector<bool>& holdsData)
{
    const size_t count = holdsData.size();
    field.offsets.assign(count, -1);
    field.lengths.assign(count, 0);
    field.bytes.reserve(qsizetype(count) * 16);
    const bool fromCells = !capabilities(sorted.field.type).derived;
    auto keep = [&](const SqliteRow& row) {
        const qsizetype place = places.find(row.rawView(0));
        if (place < 0 || field.offsets[size_t(place)] >= 0)
            return;
        const qsizetype start = field.bytes.size();
        ViewRowRules::appendSortKey(field.bytes, sorted.field.type, sorted.direction, comparisonText(row, 1));
        field.offsets[size_t(place)] = start;
        field.lengths[size_t(place)] = field.bytes.size() - start;
        if (fromCells && field.bytes.at(start) != emptyKey)
            holdsData[size_t(place)] = true;
    };
    const QString rows = QStringLiteral("SELECT record_id, text FROM (") + sorted.rows + QLatin1Char(')');
    if (scope == KeyScope::wholeField) {
        connection.query(rows, { SqlValue::uuid(sorted.field.id) }, keep);
        return;
    }
    if (fromCells) {
        // The record's own row is found through the cells' (record, field) key; the cross
        // join keeps the planner from walking the whole field in one of its indexes instead.
        SqliteStatement statement
            = connection.prepare(QStringLiteral("SELECT cf.record_id, cf.typed_text FROM json_each(?) AS p\n"
                                                "CROSS JOIN cells cf ON cf.record_id = p.value\n"
                                                "WHERE cf.field_id = ? AND cf.deleted_at IS NULL"));
        const QByteArray ids = idsAsJsonArray(idTexts);
        statement.bindHeldText(1, ids);
        statement.bind(2, SqlValue::uuid(sorted.field.id));
        while (statement.step())
            keep(statement.row());
        return;
    }
    constexpr qsizetype chunk = SqlPlaceholders::maximumBoundValues - 1;
    for (qsizetype from = 0; from < idTexts.size(); from += chunk) {
        const qsizetype size = std::min(chunk, idTexts.size() - from);
        SqliteStatement statement = connection.prepare(
            rows + QStringLiteral(" WHERE record_id IN (") + SqlPlaceholders::list(size) + QLatin1Char(')'));
        statement.bind(1, SqlValue::uuid(sorted.field.id));
        for (qsizetype i = 0; i < size; ++i)
            statement.bindHeldText(int(i) + 2, idTexts[from + i]);
        while (statement.step())
            keep(statement.row());
    }
}

// Asks the records that no sorted cell showed to hold data whether they hold any elsewhere.
void askWhichHoldData(std::vector<bool>& holdsData, const QList<QByteArray>& idTexts, SqliteConnection& connection)
{
    SqliteStatement asked = connection.prepare(
        QStringLiteral("SELECT 1 FROM records r WHERE r.id = ? AND ") + RecordFilterClause::recordHasDataCondition());
    for (size_t i = 0; i < holdsData.size(); ++i) {
        if (holdsData[i])
            continue;
        asked.reset();
        asked.bindHeldText(1, idTexts[qsizetype(i)]);
        holdsData[i] = asked.step();
    }
}

// Each record's keys joined into `joined`, rule by rule, since no key is a prefix of another.
std::vector<Entry> joinedEntries(
    const std::vector<FieldKeys>& keys, const std::vector<bool>& holdsData, DataFirst dataFirst, QByteArray& joined)
{
    const size_t count = holdsData.size();
    joined.reserve(qsizetype(count) * 16 * qsizetype(std::max<size_t>(keys.size(), 1)));
    std::vector<Entry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Entry entry { qsizetype(i), joined.size(), 0, dataFirst == DataFirst::no || holdsData[i] };
        for (const FieldKeys& field : keys) {
            if (field.offsets[i] < 0)
                joined.append(emptyKey);
            else
                joined.append(field.bytes.constData() + field.offsets[i], field.lengths[i]);
        }
        entry.length = joined.size() - entry.offset;
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

QList<TableOrderedRecord> RecordKeyOrder::sorted(const QList<TableOrderedRecord>& records,
    const QList<QByteArray>& idTexts, const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& fieldsByColumn,
    DataFirst dataFirst, SqliteConnection& connection, KeyScope scope)
{
    const size_t count = size_t(records.size());
    const RecordPlaces places(idTexts);

    // A record with a text in a cell of a sorted field holds data; only the others are asked.
    std::vector<bool> holdsData(count, false);
    std::vector<FieldKeys> keys;
    for (const SortedField& sorted : sortedFields(sorts, fieldsByColumn))
        readFieldKeys(keys.emplace_back(), sorted, places, idTexts, connection, scope, holdsData);
    if (dataFirst == DataFirst::yes)
        askWhichHoldData(holdsData, idTexts, connection);

    QByteArray joined;
    std::vector<Entry> entries = joinedEntries(keys, holdsData, dataFirst, joined);
    const char* bytes = joined.constData();
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.hasData != b.hasData)
            return a.hasData;
        const int key = std::memcmp(bytes + a.offset, bytes + b.offset, size_t(std::min(a.length, b.length)));
        if (key != 0)
            return key < 0;
        if (a.length != b.length)
            return a.length < b.length;
        const double x = records[a.record].orderIndex;
        const double y = records[b.record].orderIndex;
        if (x != y)
            return x < y;
        return idTexts[a.record] < idTexts[b.record];
    });
    QList<TableOrderedRecord> ordered;
    ordered.reserve(records.size());
    for (const Entry& entry : entries)
        ordered.append(records[entry.record]);
    return ordered;
}

} // namespace zavovoz
