#include "Persistence/Repository/TableCellRows.h"

#include "Persistence/Repository/BulkWriteProgress.h"
#include "Persistence/Repository/CellWriter.h"
#include "Persistence/Sqlite/BatchStatementCache.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Support/BatchHandOff.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace zavovoz {

namespace {

// The values of one inserted row: id, table, record, field, eight content values, two times.
constexpr int insertedValuesPerRow = 14;
constexpr qsizetype mostRowsPerStatement = 2048;

const char* const storedRowsQuery
    = "SELECT rowid, record_id, field_id, raw_value, typed_value_json, computed_value, ai_result_json, error_value, "
      "typed_text, typed_number, typed_date_ms, typed_bool, deleted_at FROM cells WHERE table_id = ?";

const char* const rowUpdate
    = "UPDATE cells SET raw_value = ?1, typed_value_json = ?2, computed_value = ?3, ai_result_json = ?4, "
      "typed_text = ?5, typed_number = ?6, typed_date_ms = ?7, typed_bool = ?8, error_value = NULL, "
      "deleted_at = NULL, updated_at = ?9, version = version + 1 WHERE rowid = ?10";

bool carriesContent(const Cell& cell)
{
    return !cell.rawValue.isBlank() || (cell.computedValue() && !cell.computedValue()->isEmpty()) || cell.aiResult()
        || (cell.attachments() && !cell.attachments()->isEmpty());
}

QByteArrayView bytesOf(const std::array<char, 36>& id) { return QByteArrayView(id.data(), qsizetype(id.size())); }

std::string_view viewOf(const std::array<char, 36>& id) { return std::string_view(id.data(), id.size()); }

// Most cell texts are ASCII: they are copied as they are, the rest encoded by Qt.
void appendUtf8(std::string& arena, QStringView text)
{
    const qsizetype start = qsizetype(arena.size());
    arena.resize(size_t(start + text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x80) {
            arena.resize(size_t(start));
            const QByteArray encoded = text.toUtf8();
            arena.append(encoded.constData(), size_t(encoded.size()));
            return;
        }
        arena[size_t(start + i)] = char(unit);
    }
}

void appendUtf8(std::string& arena, const QString& text) { appendUtf8(arena, QStringView(text)); }

// A text in place is ASCII already: its bytes are the UTF-8.
void appendUtf8(std::string& arena, const CellText& text)
{
    if (!text.isInPlace())
        return appendUtf8(arena, QStringView(text.sharedText()));
    const QLatin1StringView bytes = text.inPlaceText();
    arena.append(bytes.data(), size_t(bytes.size()));
}

// SQLite stores a bound NaN as NULL, so a NaN number compares as NULL.
std::optional<double> storedNumber(const std::optional<double>& number)
{
    return number && std::isnan(*number) ? std::nullopt : number;
}

} // namespace

TableCellRows::TableCellRows(const SpreadsheetSheet& table, SqliteConnection& connection, qint64 nowMs)
    : m_table(table)
    , m_connection(connection)
    , m_nowMs(nowMs)
    , m_tableID(UuidText::formatBytes(table.id()))
{
    const QList<QUuid>& fieldIDs = table.fieldIDs();
    m_columns.reserve(size_t(fieldIDs.size()));
    for (qsizetype position = 0; position < fieldIDs.size(); ++position) {
        const qint64 column = position + 1;
        const auto options = table.fieldOptions().constFind(column);
        const SheetColumnType type = table.columnType(column);
        m_columns.push_back(
            { type, options == table.fieldOptions().cend() ? std::nullopt : std::optional<FieldOptions>(*options),
                UuidText::formatBytes(fieldIDs.at(position)), !TypedCellColumns::storesNoCellRows(type) });
    }
    // The cells are listed only once a stored row is to be matched with them: a new table's
    // write inserts them straight from the table, in the same order.
    forEachWanted([&](const Wanted&) { ++m_missing; });
}

template <typename Visit> void TableCellRows::forEachWanted(Visit visit) const
{
    const qint64 firstRecordRow = m_table.firstRecordRow();
    const qint64 records = qint64(m_table.recordIDs().size());
    const qint64 columns = qint64(m_columns.size());
    for (auto entry = m_table.cells().cbegin(); entry != m_table.cells().cend(); ++entry) {
        const qint64 record = entry.key().row - firstRecordRow;
        const qint64 column = entry.key().column;
        if (record < 0 || record >= records || column < 1 || column > columns)
            continue;
        if (!m_columns[size_t(column - 1)].storesRows || !carriesContent(entry.value()))
            continue;
        visit(Wanted { qsizetype(record), column, &entry.value() });
    }
}

template <typename Visit> void TableCellRows::forEachWantedInOrder(Visit visit) const
{
    // The cells come in bands of rows, each band column by column: a band is sorted and handed
    // on before the next, so that no more than a band is held. A column lower than the one
    // before starts a band; a band that starts with a higher column only joins the one before.
    std::vector<Wanted> band;
    const auto handOn = [&] {
        std::sort(band.begin(), band.end(), [](const Wanted& a, const Wanted& b) {
            return a.record != b.record ? a.record < b.record : a.column < b.column;
        });
        for (const Wanted& wanted : band)
            visit(wanted);
        band.clear();
    };
    forEachWanted([&](const Wanted& wanted) {
        if (!band.empty() && wanted.column < band.back().column)
            handOn();
        band.push_back(wanted);
    });
    handOn();
}

void TableCellRows::collectWanted()
{
    if (m_collected)
        return;
    m_collected = true;
    m_wanted.reserve(size_t(m_missing));
    // Rows in record order append to the cells index instead of scattering over it.
    forEachWantedInOrder([&](const Wanted& wanted) { m_wanted.push_back(wanted); });
    m_stored.assign(m_wanted.size(), false);
}

std::optional<qsizetype> TableCellRows::wantedIndex(qsizetype record, qint64 column) const
{
    const auto found = std::lower_bound(m_wanted.cbegin(), m_wanted.cend(), std::pair(record, column),
        [](const Wanted& wanted, const std::pair<qsizetype, qint64>& key) {
            return wanted.record != key.first ? wanted.record < key.first : wanted.column < key.second;
        });
    if (found == m_wanted.cend() || found->record != record || found->column != column)
        return std::nullopt;
    return qsizetype(found - m_wanted.cbegin());
}

TableCellRows::Values TableCellRows::encode(const Wanted& wanted, std::string& arena) const
{
    const Cell& cell = *wanted.cell;
    const Column& column = m_columns[size_t(wanted.column - 1)];
    const TypedCellColumns typed = TypedCellColumns::typedCellColumns(cell, column.type, column.options);
    const auto add = [&](const auto& text) {
        const qsizetype offset = qsizetype(arena.size());
        appendUtf8(arena, text);
        return Span { offset, qsizetype(arena.size()) - offset };
    };
    Values values;
    values.raw = add(cell.rawValue);
    if (typed.typedValueJSON)
        values.json = add(*typed.typedValueJSON);
    if (cell.computedValue())
        values.computed = add(*cell.computedValue());
    if (cell.aiResult()) {
        try {
            values.ai = add(TypedCellColumns::encodeJSONText(cell.aiResult()->toJson()));
        } catch (const std::exception&) {
        }
    }
    if (typed.typedText) {
        // The typed text is mostly the raw or computed text itself: its bytes serve twice.
        if (cell.rawValue == *typed.typedText)
            values.text = values.raw;
        else if (cell.computedValue() && *typed.typedText == *cell.computedValue())
            values.text = values.computed;
        else
            values.text = add(*typed.typedText);
    }
    values.number = storedNumber(typed.typedNumber);
    values.date = typed.typedDateMs;
    values.flag = typed.typedBool;
    return values;
}

bool TableCellRows::storedMatches(const SqliteRow& row, const Values& values, const std::string& arena) const
{
    const auto textMatches = [&](int column, const Span& span) {
        if (span.size < 0)
            return row.columnType(column) == SqlValue::Type::null;
        return row.columnType(column) == SqlValue::Type::text
            && row.rawView(column) == QByteArrayView(arena.data() + span.offset, span.size);
    };
    const auto isNull = [&](int column) { return row.columnType(column) == SqlValue::Type::null; };
    const auto integerMatches = [&](int column, const std::optional<qint64>& value) {
        return value ? row.columnType(column) == SqlValue::Type::integer && row.rawInteger(column) == *value
                     : isNull(column);
    };
    const bool numberMatches
        = values.number ? row.columnType(9) == SqlValue::Type::real && row.rawReal(9) == *values.number : isNull(9);
    return textMatches(3, values.raw) && textMatches(4, values.json) && textMatches(5, values.computed)
        && textMatches(6, values.ai) && isNull(7) && textMatches(8, values.text) && numberMatches
        && integerMatches(10, values.date)
        && integerMatches(11, values.flag ? std::optional<qint64>(*values.flag ? 1 : 0) : std::nullopt) && isNull(12);
}

void TableCellRows::compareWithStored()
{
    // Made at the first stored row: a new table has none, and a million records' keys would
    // be made for nothing.
    std::vector<Id> recordIDs;
    std::unordered_map<std::string_view, qsizetype> records;
    std::unordered_map<std::string_view, qint64> columns;
    const auto prepare = [&] {
        if (m_collected)
            return;
        recordIDs.reserve(size_t(m_table.recordIDs().size()));
        for (const QUuid& id : m_table.recordIDs())
            recordIDs.push_back(UuidText::formatBytes(id));
        records.reserve(recordIDs.size());
        for (size_t index = 0; index < recordIDs.size(); ++index)
            records.emplace(viewOf(recordIDs[index]), qsizetype(index));
        for (size_t index = 0; index < m_columns.size(); ++index)
            columns.emplace(viewOf(m_columns[index].fieldID), qint64(index) + 1);
        collectWanted();
    };

    SqliteStatement statement = m_connection.prepare(QString::fromLatin1(storedRowsQuery));
    statement.bindHeldText(1, bytesOf(m_tableID));
    std::string arena;
    while (statement.step()) {
        prepare();
        const SqliteRow row = statement.row();
        const QByteArrayView recordText = row.rawView(1);
        const QByteArrayView fieldText = row.rawView(2);
        const auto record = records.find(std::string_view(recordText.data(), size_t(recordText.size())));
        const auto column = columns.find(std::string_view(fieldText.data(), size_t(fieldText.size())));
        const std::optional<qsizetype> wanted = record != records.end() && column != columns.end()
            ? wantedIndex(record->second, column->second)
            : std::nullopt;
        if (!wanted || m_stored[size_t(*wanted)]) {
            m_deletes.push_back(row.rawInteger(0));
            continue;
        }
        m_stored[size_t(*wanted)] = true;
        --m_missing;
        arena.clear();
        if (!storedMatches(row, encode(m_wanted[size_t(*wanted)], arena), arena))
            m_updates.push_back({ *wanted, row.rawInteger(0) });
    }
}

qint64 TableCellRows::changedRows() const { return m_missing + qint64(m_updates.size() + m_deletes.size()); }

DeferredCellIndexes::Rows TableCellRows::changedRowKinds() const
{
    const qint64 deletes = qint64(m_deletes.size());
    DeferredCellIndexes::Rows rows { changedRows(), deletes, deletes };
    const auto count = [&](const Wanted& wanted) {
        const SheetColumnType type = m_columns[size_t(wanted.column - 1)].type;
        rows.dated += type == SheetColumnType::date ? 1 : 0;
        rows.flagged += type == SheetColumnType::boolean ? 1 : 0;
    };
    if (m_collected) {
        for (size_t index = 0; index < m_wanted.size(); ++index) {
            if (!m_stored[index])
                count(m_wanted[index]);
        }
    } else {
        forEachWanted(count);
    }
    for (const Update& update : m_updates)
        count(m_wanted[size_t(update.wanted)]);
    return rows;
}

void TableCellRows::bindValues(
    SqliteStatement& statement, int first, const Values& values, const std::string& arena) const
{
    const auto bindText = [&](int index, const Span& span) {
        if (span.size < 0)
            statement.bindNull(index);
        else
            statement.bindHeldText(index, QByteArrayView(arena.data() + span.offset, span.size));
    };
    bindText(first, values.raw);
    bindText(first + 1, values.json);
    bindText(first + 2, values.computed);
    bindText(first + 3, values.ai);
    bindText(first + 4, values.text);
    values.number ? statement.bindReal(first + 5, *values.number) : statement.bindNull(first + 5);
    values.date ? statement.bindInteger(first + 6, *values.date) : statement.bindNull(first + 6);
    values.flag ? statement.bindInteger(first + 7, *values.flag ? 1 : 0) : statement.bindNull(first + 7);
}

void TableCellRows::write(BulkWriteProgress* progress)
{
    deleteUnwanted();
    updateChanged();
    insertMissing(progress);
}

void TableCellRows::deleteUnwanted()
{
    if (m_deletes.empty())
        return;
    SqliteStatement statement = m_connection.prepare(QStringLiteral("DELETE FROM cells WHERE rowid = ?"));
    for (const qint64 rowid : m_deletes) {
        statement.reset();
        statement.bindInteger(1, rowid);
        while (statement.step()) { }
    }
    m_deletes.clear();
}

void TableCellRows::updateChanged()
{
    if (m_updates.empty())
        return;
    SqliteStatement statement = m_connection.prepare(QString::fromLatin1(rowUpdate));
    std::string arena;
    for (const Update& update : m_updates) {
        arena.clear();
        const Values values = encode(m_wanted[size_t(update.wanted)], arena);
        statement.reset();
        bindValues(statement, 1, values, arena);
        statement.bindInteger(9, m_nowMs);
        statement.bindInteger(10, update.rowid);
        while (statement.step()) { }
    }
    statement.reset();
    m_updates.clear();
}

template <typename Visit> void TableCellRows::forEachMissing(Visit visit) const
{
    if (m_collected) {
        for (size_t index = 0; index < m_wanted.size(); ++index) {
            if (!m_stored[index])
                visit(m_wanted[index]);
        }
    } else {
        forEachWantedInOrder(visit);
    }
}

void TableCellRows::addToBatch(InsertBatch& batch, const Wanted& wanted) const
{
    // The rows come in record order: a record's id is formatted once for its cells.
    const Id record = !batch.rows.empty() && batch.rows.back().record == wanted.record
        ? batch.recordIDs.back()
        : UuidText::formatBytes(m_table.recordIDs().at(wanted.record));
    batch.recordIDs.push_back(record);
    batch.values.push_back(encode(wanted, batch.arena));
    batch.rows.push_back(wanted);
}

void TableCellRows::insertMissing(BulkWriteProgress* progress)
{
    const qsizetype rowsPerStatement
        = std::clamp<qsizetype>(m_connection.boundValueLimit() / insertedValuesPerRow, 1, mostRowsPerStatement);
    BatchStatementCache statements(m_connection, CellWriter::cellInsertSql);
    std::vector<Id> ids;
    ids.reserve(size_t(rowsPerStatement));
    qint64 inserted = 0;
    const auto flush = [&](InsertBatch& batch) {
        // The ids are made here, on the writer's thread, where each one follows the one before.
        ids.clear();
        for (size_t row = 0; row < batch.rows.size(); ++row)
            ids.push_back(UuidText::formatBytes(UuidText::createOrdered()));
        SqliteStatement& statement = statements.statementFor(qsizetype(batch.rows.size()));
        for (size_t row = 0; row < batch.rows.size(); ++row) {
            const int base = int(row) * insertedValuesPerRow;
            statement.bindHeldText(base + 1, bytesOf(ids[row]));
            statement.bindHeldText(base + 2, bytesOf(m_tableID));
            statement.bindHeldText(base + 3, bytesOf(batch.recordIDs[row]));
            statement.bindHeldText(base + 4, bytesOf(m_columns[size_t(batch.rows[row].column - 1)].fieldID));
            bindValues(statement, base + 5, batch.values[row], batch.arena);
            statement.bindInteger(base + 13, m_nowMs);
            statement.bindInteger(base + 14, m_nowMs);
        }
        while (statement.step()) { }
        // Unbound before the buffers it points into are reused.
        statement.reset();
        inserted += qint64(batch.rows.size());
        if (progress)
            progress->advance(qint64(batch.rows.size()));
        batch.clear();
    };
    if (m_missing < qint64(pipelinedBatches) * rowsPerStatement) {
        InsertBatch batch;
        forEachMissing([&](const Wanted& wanted) {
            addToBatch(batch, wanted);
            if (qsizetype(batch.rows.size()) == rowsPerStatement)
                flush(batch);
        });
        if (!batch.rows.empty())
            flush(batch);
    } else {
        insertPipelined(rowsPerStatement, flush);
    }
    m_missing = 0;
    // The cells left out as empty or already stored count as done too.
    if (progress)
        progress->advance(m_table.cells().size() - inserted);
}

void TableCellRows::insertPipelined(qsizetype rowsPerStatement, const std::function<void(InsertBatch&)>& flush)
{
    // Encoding the cells took a tenth of the writer's time at a million records: the rows are
    // encoded on a thread of their own while the writer binds and inserts the ones before.
    struct Stopped { };
    BatchHandOff<InsertBatch> handOff(pipelinedBatches);
    std::thread encoder([&] {
        try {
            InsertBatch* batch = handOff.takeFree();
            forEachMissing([&](const Wanted& wanted) {
                if (!batch)
                    throw Stopped();
                addToBatch(*batch, wanted);
                if (qsizetype(batch->rows.size()) == rowsPerStatement) {
                    handOff.handOn(batch);
                    batch = handOff.takeFree();
                }
            });
            if (batch && !batch->rows.empty())
                handOff.handOn(batch);
            handOff.finish();
        } catch (const Stopped&) {
            handOff.finish();
        } catch (...) {
            handOff.finish(std::current_exception());
        }
    });
    // A failed or cancelled insert stops the encoder and waits for it before it goes on.
    const auto join = qScopeGuard([&] {
        handOff.stop();
        encoder.join();
    });
    while (InsertBatch* batch = handOff.takeReady()) {
        flush(*batch);
        handOff.giveBack(batch);
    }
}

} // namespace zavovoz
