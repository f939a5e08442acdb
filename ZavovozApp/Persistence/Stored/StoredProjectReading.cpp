#include "Persistence/Stored/StoredProjectReading.h"

#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/StoredColumnReaders.h"
#include "Support/UuidText.h"

#include <QSet>

#include <array>

namespace zavovoz {

namespace {

const char* const tablesQuery
    = "SELECT id, name, order_index, active_view_id\nFROM app_tables\nWHERE deleted_at IS NULL\n"
      "ORDER BY order_index ASC, name ASC";
const char* const cellsQuery = "SELECT id, table_id, record_id, field_id, raw_value, typed_value_json,\n"
                               "       computed_value, ai_result_json, error_value, version\nFROM cells\n"
                               "WHERE table_id = ? AND deleted_at IS NULL";

// Identifier columns of cell rows repeat (one table, a few fields, ten cells a record in a
// row): the texts seen last are remembered, so that each distinct text is parsed once.
class IdentifierColumn {
public:
    // Plain UUID text is parsed here; every other stored value goes the general way.
    static QUuid parse(const SqliteRow& row, int column, const QByteArray& text)
    {
        const std::optional<QUuid> id = text.size() == 36 ? UuidText::parse(QString::fromLatin1(text)) : std::nullopt;
        return id ? *id : StoredColumnReaders::requiredUuid(row, column);
    }

    static QUuid readOnce(const SqliteRow& row, int column)
    {
        if (row.columnType(column) != SqlValue::Type::text)
            return StoredColumnReaders::requiredUuid(row, column);
        return parse(row, column, row.rawBytes(column));
    }

    QUuid read(const SqliteRow& row, int column)
    {
        if (row.columnType(column) != SqlValue::Type::text)
            return StoredColumnReaders::requiredUuid(row, column);
        const QByteArray text = row.rawBytes(column);
        for (const Seen& seen : m_seen) {
            if (seen.text == text)
                return seen.id;
        }
        const QUuid id = parse(row, column, text);
        m_seen[m_next] = Seen { text, id };
        m_next = (m_next + 1) % m_seen.size();
        return id;
    }

private:
    struct Seen {
        QByteArray text;
        QUuid id;
    };
    std::array<Seen, 16> m_seen;
    size_t m_next = 0;
};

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
    IdentifierColumn tables;
    IdentifierColumn records;
    IdentifierColumn fields;
    connection.query(
        QString::fromLatin1(cellsQuery), { SqlValue(UuidText::format(tableID)) }, [&](const SqliteRow& row) {
            StoredCell cell;
            cell.id = IdentifierColumn::readOnce(row, 0);
            cell.tableID = tables.read(row, 1);
            cell.recordID = records.read(row, 2);
            cell.fieldID = fields.read(row, 3);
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

StoredProjectReading::Result StoredProjectReading::read(SqliteConnection& connection)
{
    QList<StoredTable> tables;
    connection.query(
        QString::fromLatin1(tablesQuery), {}, [&](const SqliteRow& row) { tables.append(StoredTable::fromRow(row)); });
    for (StoredTable& table : tables) {
        table.fields = ProjectReader::loadFields(table.id, connection);
        table.records = ProjectReader::loadRecords(table.id, connection);
        table.views = ProjectReader::loadViews(table.id, connection);
    }
    const QSet<QUuid> targets = linkTargetTables(tables);
    Result result;
    for (StoredTable& table : tables) {
        QList<StoredCell> cells = loadCells(table.id, connection);
        if (targets.contains(table.id)) {
            QHash<QUuid, qsizetype> recordIndex;
            for (qsizetype i = 0; i < table.records.size(); ++i)
                recordIndex.insert(table.records.at(i).id, i);
            for (const StoredCell& cell : cells) {
                const auto index = recordIndex.constFind(cell.recordID);
                if (index != recordIndex.cend())
                    table.records[*index].cellsByFieldID.insert(cell.fieldID, cell);
            }
        }
        result.cellsByTable.insert(table.id, std::move(cells));
    }
    result.model = StoredProjectModel(tables, ProjectReader::loadStoredRecordLinks(connection));
    return result;
}

} // namespace zavovoz
