#include "Persistence/Repository/StoredProjectReading.h"

#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Stored/RepeatedTexts.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/StoredColumnReaders.h"
#include "Support/UuidText.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <vector>

namespace zavovoz {

namespace {

const char* const tablesQuery
    = "SELECT id, name, order_index, active_view_id\nFROM app_tables\nWHERE deleted_at IS NULL\n"
      "ORDER BY order_index ASC, name ASC";
const char* const cellsQuery = "SELECT id, table_id, record_id, field_id, raw_value, typed_value_json,\n"
                               "       computed_value, ai_result_json, error_value, version\nFROM cells\n"
                               "WHERE table_id = ? AND deleted_at IS NULL";

const char* const placedCellsQuery
    = "SELECT id, record_id, field_id, raw_value, typed_value_json, computed_value, ai_result_json\nFROM cells\n"
      "WHERE table_id = ? AND deleted_at IS NULL";

// Plain UUID text is parsed here; every other stored value goes the general way.
QUuid parseIdentifier(const SqliteRow& row, int column, QByteArrayView text)
{
    const std::optional<QUuid> id = UuidText::parseUtf8(text);
    return id ? *id : StoredColumnReaders::requiredUuid(row, column);
}

QUuid readIdentifier(const SqliteRow& row, int column)
{
    if (row.columnType(column) != SqlValue::Type::text)
        return StoredColumnReaders::requiredUuid(row, column);
    return parseIdentifier(row, column, row.rawView(column));
}

// Identifier columns of cell rows repeat (one table, a few fields, ten cells a record in a
// row): the texts seen last are remembered with what they resolved to, so that each distinct
// text is parsed and looked up once.
template <class Value> class RecentIdentifiers {
public:
    template <class Resolve> Value read(const SqliteRow& row, int column, const Resolve& resolve)
    {
        if (row.columnType(column) != SqlValue::Type::text)
            return resolve(StoredColumnReaders::requiredUuid(row, column));
        const QByteArrayView text = row.rawView(column);
        // The latest first: a record's cells come together.
        for (size_t back = 1; back <= m_filled; ++back) {
            const Seen& seen = m_seen[(m_next + m_seen.size() - back) % m_seen.size()];
            if (QByteArrayView(seen.text) == text)
                return seen.value;
        }
        Value value = resolve(parseIdentifier(row, column, text));
        m_seen[m_next] = Seen { text.toByteArray(), value };
        m_next = (m_next + 1) % m_seen.size();
        m_filled = std::min(m_filled + 1, m_seen.size());
        return value;
    }

private:
    struct Seen {
        QByteArray text;
        Value value {};
    };
    std::array<Seen, 16> m_seen;
    size_t m_next = 0;
    size_t m_filled = 0;
};

const auto sameIdentifier = [](const QUuid& id) { return id; };

QSet<QUuid> linkTargetTables(const QList<StoredTable>& tables)
{
    QSet<QUuid> targets;
    for (const StoredTable& table : tables) {
        for (const StoredField& field : table.fields) {
            if (field.type != SheetColumnType::linkedRecord || !field.optionsJSON)
                continue;
            try {
                const FieldOptions options = StoredColumnForms::decodeFieldOptions(field.optionsJSON);
                if (options.linkedRecord && options.linkedRecord->targetTableID)
                    targets.insert(*options.linkedRecord->targetTableID);
            } catch (const std::exception&) {
                // The table's materialisation reports unreadable options.
            }
        }
    }
    return targets;
}

} // namespace

QList<StoredCell> StoredProjectReading::loadCells(const QUuid& tableID, SqliteConnection& connection)
{
    QList<StoredCell> cells;
    RecentIdentifiers<QUuid> tables;
    RecentIdentifiers<QUuid> records;
    RecentIdentifiers<QUuid> fields;
    connection.query(
        QString::fromLatin1(cellsQuery), { SqlValue(UuidText::format(tableID)) }, [&](const SqliteRow& row) {
            StoredCell cell;
            cell.id = readIdentifier(row, 0);
            cell.tableID = tables.read(row, 1, sameIdentifier);
            cell.recordID = records.read(row, 2, sameIdentifier);
            cell.fieldID = fields.read(row, 3, sameIdentifier);
            cell.rawValue = RowReaders::rowString(row, 4).value_or(QString());
            cell.typedValueJSON = RowReaders::rowString(row, 5);
            cell.computedValue = RowReaders::rowString(row, 6);
            cell.aiResultJSON = RowReaders::rowString(row, 7);
            cell.errorValue = RowReaders::rowString(row, 8);
            cell.version = RowReaders::rowInt(row, 9);
            cells.append(std::move(cell));
        });
    return cells;
}

void StoredProjectReading::placeCells(const QUuid& tableID, const StoredCellPlacement& placement,
    SqliteConnection& connection, SpreadsheetSheet::CellMap& cells)
{
    RecentIdentifiers<std::optional<qint64>> rows;
    RecentIdentifiers<std::optional<qint64>> columns;
    const auto rowOf = [&](const QUuid& id) { return placement.rowOf(id); };
    const auto columnOf = [&](const QUuid& id) { return placement.columnOf(id); };
    std::vector<RepeatedTexts> texts; // by column - 1
    StoredCell stored;
    connection.query(
        QString::fromLatin1(placedCellsQuery), { SqlValue(UuidText::format(tableID)) }, [&](const SqliteRow& row) {
            // A cell row whose own identifier does not read fails the load, as every stored id does;
            // the usual form is only looked at, not made into an identifier nobody reads.
            if (row.columnType(0) != SqlValue::Type::text || !UuidText::isUuidText(row.rawView(0)))
                readIdentifier(row, 0);
            const std::optional<qint64> at = rows.read(row, 1, rowOf);
            const std::optional<qint64> column = columns.read(row, 2, columnOf);
            if (!at || !column)
                return;
            const bool typed = placement.readsTypedValue(*column);
            stored.rawValue = typed ? RowReaders::rowString(row, 3).value_or(QString()) : QString();
            stored.typedValueJSON = typed ? RowReaders::rowString(row, 4) : std::optional<QString>();
            stored.computedValue = RowReaders::rowString(row, 5);
            stored.aiResultJSON = RowReaders::rowString(row, 6);
            Cell cell = typed ? placement.cellOf(std::move(stored), *column)
                              : placement.cellOf(std::move(stored), RowReaders::rowCellText(row, 3), *column);
            // A text in place costs nothing apart; only shared strings are worth sharing.
            if (!cell.rawValue.isInPlace()) {
                if (texts.size() < size_t(*column))
                    texts.resize(size_t(*column));
                cell.rawValue = texts[size_t(*column - 1)].share(cell.rawValue.sharedText());
            }
            cells.insert(CellAddress(*at, *column), std::move(cell));
        });
}

StoredProjectReading::Result StoredProjectReading::read(SqliteConnection& connection, RecordCells recordCells)
{
    QList<StoredTable> tables;
    connection.query(
        QString::fromLatin1(tablesQuery), {}, [&](const SqliteRow& row) { tables.append(StoredTable::fromRow(row)); });
    for (StoredTable& table : tables) {
        table.fields = ProjectReader::loadFields(table.id, connection);
        table.records = ProjectReader::loadRecords(table.id, connection);
        table.views = ProjectReader::loadViews(table.id, connection);
    }
    Result result;
    if (recordCells == RecordCells::ofLinkTargets) {
        result.tablesWithRecordCells = linkTargetTables(tables);
    } else {
        for (const StoredTable& table : tables)
            result.tablesWithRecordCells.insert(table.id);
    }
    for (StoredTable& table : tables) {
        if (!result.tablesWithRecordCells.contains(table.id))
            continue;
        QHash<QUuid, qsizetype> recordIndex;
        for (qsizetype i = 0; i < table.records.size(); ++i)
            recordIndex.insert(table.records.at(i).id, i);
        for (const StoredCell& cell : loadCells(table.id, connection)) {
            const auto index = recordIndex.constFind(cell.recordID);
            if (index != recordIndex.cend())
                table.records[*index].cellsByFieldID.insert(cell.fieldID, cell);
        }
    }
    result.model = StoredProjectModel(tables, ProjectReader::loadStoredRecordLinks(connection));
    return result;
}

} // namespace zavovoz
