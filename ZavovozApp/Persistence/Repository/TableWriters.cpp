// The per-table writers of a save: the fields of a table, all its cells, and its views. They
// run on the caller's connection inside the caller's transaction.

#include "Persistence/Repository/ProjectSaver.h"

#include "Persistence/Repository/CellWriter.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/RecordLinkStore.h"
#include "Persistence/Repository/TableCellRows.h"
#include "Persistence/Stored/RowReaders.h"

#include "Persistence/Schema/DeferredCellIndexes.h"
#include "Persistence/Stored/StoredViewColumns.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

namespace zavovoz {

namespace {

// upsertField binds the nine placeholders in column order. The update list leaves out created_at,
// so an existing field keeps its first creation time although a new one is bound on each save.
// Setting deleted_at to NULL revives a row marked deleted under the same id.
const char* const fieldUpsert
    = "INSERT INTO fields ( id, table_id, name, field_type, order_index, width, options_json, created_at, "
      "updated_at, deleted_at ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL) ON CONFLICT(id) DO UPDATE SET table_id = "
      "excluded.table_id, name = excluded.name, field_type = excluded.field_type, order_index = excluded.order_index, "
      "width = excluded.width, options_json = excluded.options_json, updated_at = excluded.updated_at, "
      "deleted_at = NULL";

// Takes seventeen values, which saveViews must list in exactly this column order. As with fields,
// created_at counts only on insert, and a view row marked deleted becomes live again.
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

} // namespace

// `column` is 1-based. A name that is empty after trimming is replaced by one built from the
// column number, so a blank third column is stored as "Field 3".
QString ProjectSaver::storedFieldName(const SpreadsheetSheet& table, qint64 column)
{
    const QString name = TextServices::trimmed(table.fieldName(column));
    return name.isEmpty() ? QStringLiteral("Field ") + QString::number(column) : name;
}

// Absent options and options that fail to encode both give NULL. The exception stops here, so one
// field's options cannot abort the whole save.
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
    // Positions in fieldIDs count from 0 while the sheet's columns count from 1: the field at
    // position 0 is read as column 1 and stored with order_index 0.
    const qint64 column = position + 1;
    const auto width = table.columnWidths().constFind(column);
    const auto options = table.fieldOptions().constFind(column);
    // Width and options are looked up by column and may be missing. Each iterator is compared with
    // the end before it is dereferenced, and a missing entry is written as NULL, which also clears
    // an older stored value.
    connection.execute(QString::fromLatin1(fieldUpsert),
        { SqlValue(UuidText::format(table.fieldIDs().at(position))), SqlValue(UuidText::format(tableID)),
            SqlValue(storedFieldName(table, column)), SqlValue(rawValue(table.columnType(column))),
            SqlValue(double(position)), width == table.columnWidths().cend() ? SqlValue::null() : SqlValue(*width),
            optionsJSONValue(
                options == table.fieldOptions().cend() ? std::nullopt : std::optional<FieldOptions>(*options)),
            SqlValue(nowMs), SqlValue(nowMs) });
}

// Makes the stored fields match the sheet: every listed field is upserted, then live stored fields
// that are no longer listed are deleted. With A, B, C stored and A, C, D listed, A and C are
// updated, D is inserted and B is removed. An empty list removes all live fields of the table.
void ProjectSaver::saveFields(
    const SpreadsheetSheet& table, const QUuid& tableID, SqliteConnection& connection, const QDateTime& now)
{
    // Holds only this table's live fields, so rows already marked deleted are not touched by the
    // deletion loop below.
    const QSet<QUuid> existing
        = RowReaders::queryIDSet(QStringLiteral("SELECT id FROM fields WHERE table_id = ? AND deleted_at IS NULL"),
            { SqlValue(UuidText::format(tableID)) }, connection);
    const qint64 nowMs = TimeStamps::milliseconds(now);
    const QList<QUuid>& fieldIDs = table.fieldIDs();
    for (qsizetype position = 0; position < fieldIDs.size(); ++position) {
        upsertField(table, tableID, position, connection, nowMs);
        // A field that is not a link field must own no links. This clears those left behind when a
        // field's type was changed from linkedRecord; it runs for every such field on each save,
        // whether or not links exist.
        if (table.columnType(position + 1) != SheetColumnType::linkedRecord)
            RecordLinkStore::deleteLinks(fieldIDs.at(position), connection);
    }
    const QSet<QUuid> listed(fieldIDs.cbegin(), fieldIDs.cend());
    for (const QUuid& id : existing) {
        // Removes the row itself instead of setting deleted_at, so a later upsert with this id
        // would insert a new row with a new created_at.
        if (!listed.contains(id))
            connection.execute(QStringLiteral("DELETE FROM fields WHERE id = ?"), { UuidText::format(id) });
    }
}

std::optional<QString> ProjectSaver::aiResultJSON(const Cell& cell)
{
    if (!cell.aiResult())
        return std::nullopt;
    try {
        return TypedCellColumns::encodeJSONText(cell.aiResult()->toJson());
    } catch (const std::exception&) {
        // A result that cannot be encoded is stored as none.
        return std::nullopt;
    }
}

// Builds the fourteen values of one cell row in a fixed order that the statement binding them has
// to share. The row id is created anew on each call, so two calls for the same cell return
// different ids.
QList<SqlValue> ProjectSaver::cellRowValues(const Cell& cell, const TypedCellColumns& typed, const SqlValue& tableID,
    const SqlValue& recordID, const SqlValue& fieldID, qint64 nowMs)
{
    const std::optional<QString> aiResultText = aiResultJSON(cell);
    const SqlValue aiResult = aiResultText ? SqlValue(*aiResultText) : SqlValue::null();
    // typedBool is tested for presence, not truth: a typed false is stored as a false flag, while
    // NULL means that the cell has no boolean value.
    return { SqlValue(UuidText::createOrderedText()), tableID, recordID, fieldID, SqlValue(cell.rawValue),
        SqlValue::optionalText(typed.typedValueJSON), SqlValue::optionalText(cell.computedValue()), aiResult,
        SqlValue::optionalText(typed.typedText), SqlValue::optionalReal(typed.typedNumber),
        SqlValue::optionalInteger(typed.typedDateMs),
        typed.typedBool ? SqlValue::flag(*typed.typedBool) : SqlValue::null(), SqlValue(nowMs), SqlValue(nowMs) };
}

// The order matters: the rows are first compared with the stored ones, then `deferred` is told
// which kinds of row changed, and only then does writing begin. `progress` is passed on unchecked.
void ProjectSaver::saveCells(const SpreadsheetSheet& table, SqliteConnection& connection, const QDateTime& now,
    DeferredCellIndexes& deferred, BulkWriteProgress* progress)
{
    TableCellRows rows(table, connection, TimeStamps::milliseconds(now));
    rows.compareWithStored();
    deferred.expect(rows.changedRowKinds());
    rows.write(progress);
}

// Follows the same pattern as saveFields: upsert what the sheet lists, then delete the live rows
// it no longer has. A view's place in the list becomes its order_index, so reordering views needs
// no other step.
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
        // The filter, sort and field lists are turned into column values against the table's
        // current field ids, before the row is bound.
        const StoredViewColumns stored = StoredViewColumns::fromView(view, table.fieldIDs());
        connection.execute(QString::fromLatin1(viewUpsert),
            { SqlValue(UuidText::format(view.id)), SqlValue(tableText), SqlValue(view.name),
                SqlValue(rawValue(view.type)), SqlValue(double(position)), stored.filtersJSON, stored.sortsJSON,
                stored.hiddenFieldIDsJSON, stored.fieldOrderJSON, stored.fieldWidthsJSON, stored.optionsJSON,
                SqlValue(view.searchText), SqlValue(view.frozenColumnCount), SqlValue(view.rowDensity),
                SqlValue::flag(view.isDefault), SqlValue(nowMs), SqlValue(nowMs) });
        kept.insert(view.id);
    }
    // Runs after the upserts, when `kept` is complete. A sheet without views leaves `kept` empty,
    // and every live view of the table is deleted.
    for (const QUuid& id : existing) {
        if (!kept.contains(id))
            connection.execute(QStringLiteral("DELETE FROM table_views WHERE id = ?"), { UuidText::format(id) });
    }
}

} // namespace zavovoz
