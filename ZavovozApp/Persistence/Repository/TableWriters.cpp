// The per-table writers of a save: the fields of a table, all its cells, and its views. They
// run on the caller's connection inside the caller's transaction.

#include "Persistence/Repository/ProjectSaver.h"

#include "Persistence/Repository/CellWriter.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/RecordLinkStore.h"
#include "Persistence/Stored/RowReaders.h"

#include "Persistence/Sqlite/BatchStatementCache.h"
#include "Persistence/Stored/StoredViewColumns.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <algorithm>
#include <vector>

namespace zavovoz {

namespace {

constexpr qsizetype cellRowsPerStatement = 64;

const char* const fieldUpsert
    = "INSERT INTO fields ( id, table_id, name, field_type, order_index, width, options_json, created_at, "
      "updated_at, deleted_at ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL) ON CONFLICT(id) DO UPDATE SET table_id = "
      "excluded.table_id, name = excluded.name, field_type = excluded.field_type, order_index = excluded.order_index, "
      "width = excluded.width, options_json = excluded.options_json, updated_at = excluded.updated_at, "
      "deleted_at = NULL";

const char* const viewUpsert
    = "INSERT INTO table_views ( id, table_id, name, view_type, order_index, filters_json, sorts_json, "
      "hidden_field_ids_json, field_order_json, field_widths_json, options_json, search_text, frozen_column_count, "
      "row_density, is_default, created_at, updated_at, deleted_at ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?, ?, ?, ?, NULL) ON CONFLICT(id) DO UPDATE SET table_id = excluded.table_id, name = excluded.name, "
      "view_type = excluded.view_type, order_index = excluded.order_index, filters_json = excluded.filters_json, "
      "sorts_json = excluded.sorts_json, hidden_field_ids_json = excluded.hidden_field_ids_json, field_order_json = "
      "excluded.field_order_json, field_widths_json = excluded.field_widths_json, options_json = "
      "excluded.options_json, search_text = excluded.search_text, frozen_column_count = "
      "excluded.frozen_column_count, row_density = excluded.row_density, is_default = excluded.is_default, "
      "updated_at = excluded.updated_at, deleted_at = NULL";

bool carriesContent(const Cell& cell)
{
    return !TextServices::isBlank(cell.rawValue) || (cell.computedValue() && !cell.computedValue()->isEmpty())
        || cell.aiResult() || (cell.attachments() && !cell.attachments()->isEmpty());
}

struct ColumnFacts {
    SheetColumnType type = SheetColumnType::text;
    std::optional<FieldOptions> options;
    SqlValue fieldID;
};

QList<ColumnFacts> columnFacts(const SpreadsheetSheet& table)
{
    QList<ColumnFacts> facts;
    facts.reserve(table.fieldIDs().size());
    for (qsizetype position = 0; position < table.fieldIDs().size(); ++position) {
        const qint64 column = position + 1;
        const auto options = table.fieldOptions().constFind(column);
        facts.append({ table.columnType(column),
            options == table.fieldOptions().cend() ? std::nullopt : std::optional<FieldOptions>(*options),
            SqlValue(UuidText::format(table.fieldIDs().at(position))) });
    }
    return facts;
}

struct KeptCell {
    qsizetype recordIndex;
    qint64 column;
    const Cell* cell;
};

} // namespace

QString ProjectSaver::storedFieldName(const SpreadsheetSheet& table, qint64 column)
{
    const QString name = TextServices::trimmed(table.rawValue(1, column));
    return name.isEmpty() ? QStringLiteral("Field ") + QString::number(column) : name;
}

SqlValue ProjectSaver::optionsJSONValue(const std::optional<FieldOptions>& options)
{
    if (!options)
        return SqlValue::null();
    try {
        return SqlValue(TypedCellColumns::encodeJSONText(options->toJson()));
    } catch (const std::exception&) {
        return SqlValue::null();
    }
}

void ProjectSaver::upsertField(
    const SpreadsheetSheet& table, const QUuid& tableID, qsizetype position, SqliteConnection& connection, qint64 nowMs)
{
    const qint64 column = position + 1;
    const auto width = table.columnWidths().constFind(column);
    const auto options = table.fieldOptions().constFind(column);
    connection.execute(QString::fromLatin1(fieldUpsert),
        { SqlValue(UuidText::format(table.fieldIDs().at(position))), SqlValue(UuidText::format(tableID)),
            SqlValue(storedFieldName(table, column)), SqlValue(rawValue(table.columnType(column))),
            SqlValue(double(position)), width == table.columnWidths().cend() ? SqlValue::null() : SqlValue(*width),
            optionsJSONValue(
                options == table.fieldOptions().cend() ? std::nullopt : std::optional<FieldOptions>(*options)),
            SqlValue(nowMs), SqlValue(nowMs) });
}

void ProjectSaver::saveFields(
    const SpreadsheetSheet& table, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now)
{
    const QSet<QUuid> existing
        = RowReaders::queryIDSet(QStringLiteral("SELECT id FROM fields WHERE table_id = ? AND deleted_at IS NULL"),
            { SqlValue(UuidText::format(tableID)) }, connection);
    const qint64 nowMs = TimeStamps::milliseconds(now);
    const QList<QUuid>& fieldIDs = table.fieldIDs();
    for (qsizetype position = 0; position < fieldIDs.size(); ++position) {
        upsertField(table, tableID, position, connection, nowMs);
        if (table.columnType(position + 1) != SheetColumnType::linkedRecord)
            RecordLinkStore::deleteLinks(fieldIDs.at(position), connection);
    }
    const QSet<QUuid> listed(fieldIDs.cbegin(), fieldIDs.cend());
    for (const QUuid& id : existing) {
        if (!listed.contains(id))
            connection.execute(QStringLiteral("DELETE FROM fields WHERE id = ?"), { UuidText::format(id) });
    }
}

QList<SqlValue> ProjectSaver::cellRowValues(const Cell& cell, const TypedCellColumns& typed, const SqlValue& tableID,
    const SqlValue& recordID, const SqlValue& fieldID, qint64 nowMs)
{
    SqlValue aiResult = SqlValue::null();
    if (cell.aiResult()) {
        try {
            aiResult = SqlValue(TypedCellColumns::encodeJSONText(cell.aiResult()->toJson()));
        } catch (const std::exception&) {
        }
    }
    return { SqlValue(UuidText::createOrderedText()), tableID, recordID, fieldID, SqlValue(cell.rawValue),
        SqlValue::optionalText(typed.typedValueJSON), SqlValue::optionalText(cell.computedValue()), aiResult,
        SqlValue::optionalText(typed.typedText), SqlValue::optionalReal(typed.typedNumber),
        SqlValue::optionalInteger(typed.typedDateMs),
        typed.typedBool ? SqlValue::flag(*typed.typedBool) : SqlValue::null(), SqlValue(nowMs), SqlValue(nowMs) };
}

void ProjectSaver::saveCells(const SpreadsheetSheet& table, const QUuid& tableID, SqliteConnection& connection,
    const QDateTime& now, BulkWriteProgress* progress)
{
    const SqlValue tableText(UuidText::format(tableID));
    connection.execute(QStringLiteral("DELETE FROM cells WHERE table_id = ?"), { tableText });

    const QList<ColumnFacts> columns = columnFacts(table);
    const QList<QUuid>& recordIDs = table.recordIDs();
    const qint64 firstRecordRow = table.firstRecordRow();
    std::vector<KeptCell> kept;
    kept.reserve(size_t(table.cells().size()));
    for (auto entry = table.cells().cbegin(); entry != table.cells().cend(); ++entry) {
        const qint64 recordIndex = entry.key().row - firstRecordRow;
        const qint64 column = entry.key().column;
        if (recordIndex < 0 || recordIndex >= recordIDs.size() || column < 1 || column > columns.size())
            continue;
        if (TypedCellColumns::storesNoCellRows(columns.at(column - 1).type) || !carriesContent(entry.value()))
            continue;
        kept.push_back({ qsizetype(recordIndex), column, &entry.value() });
    }
    // Rows in record order append to the cells index instead of scattering over it.
    std::sort(kept.begin(), kept.end(), [](const KeptCell& a, const KeptCell& b) {
        return a.recordIndex != b.recordIndex ? a.recordIndex < b.recordIndex : a.column < b.column;
    });

    const qint64 nowMs = TimeStamps::milliseconds(now);
    BatchStatementCache statements(connection, CellWriter::cellInsertSql);
    QList<SqlValue> values;
    values.reserve(cellRowsPerStatement * 14);
    qsizetype rows = 0;
    qsizetype currentRecord = -1;
    SqlValue recordText;
    for (const KeptCell& entry : kept) {
        if (entry.recordIndex != currentRecord) {
            currentRecord = entry.recordIndex;
            recordText = SqlValue(UuidText::format(recordIDs.at(currentRecord)));
        }
        const ColumnFacts& facts = columns.at(entry.column - 1);
        const TypedCellColumns typed = TypedCellColumns::typedCellColumns(*entry.cell, facts.type, facts.options);
        values.append(cellRowValues(*entry.cell, typed, tableText, recordText, facts.fieldID, nowMs));
        if (++rows == cellRowsPerStatement) {
            statements.run(rows, values);
            values.clear();
            if (progress)
                progress->advance(rows);
            rows = 0;
        }
    }
    if (rows > 0)
        statements.run(rows, values);
    // The cells left out as empty count as done too.
    if (progress)
        progress->advance(table.cells().size() - qsizetype(kept.size()) + rows);
}

void ProjectSaver::saveViews(
    const SpreadsheetSheet& table, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now)
{
    const QString tableText = UuidText::format(tableID);
    const QSet<QUuid> existing
        = RowReaders::queryIDSet(QStringLiteral("SELECT id FROM table_views WHERE table_id = ? AND deleted_at IS NULL"),
            { tableText }, connection);
    const qint64 nowMs = TimeStamps::milliseconds(now);
    QSet<QUuid> kept;
    const QList<SheetView>& views = table.views();
    for (qsizetype position = 0; position < views.size(); ++position) {
        const SheetView& view = views.at(position);
        const StoredViewColumns stored = StoredViewColumns::fromView(view, table.fieldIDs());
        connection.execute(QString::fromLatin1(viewUpsert),
            { SqlValue(UuidText::format(view.id)), SqlValue(tableText), SqlValue(view.name),
                SqlValue(rawValue(view.type)), SqlValue(double(position)), stored.filtersJSON, stored.sortsJSON,
                stored.hiddenFieldIDsJSON, stored.fieldOrderJSON, stored.fieldWidthsJSON, stored.optionsJSON,
                SqlValue(view.searchText), SqlValue(view.frozenColumnCount), SqlValue(view.rowDensity),
                SqlValue::flag(view.isDefault), SqlValue(nowMs), SqlValue(nowMs) });
        kept.insert(view.id);
    }
    for (const QUuid& id : existing) {
        if (!kept.contains(id))
            connection.execute(QStringLiteral("DELETE FROM table_views WHERE id = ?"), { UuidText::format(id) });
    }
}

} // namespace zavovoz
