/*
 * Fills the typed columns of cells in two passes. One query gathers the live cells that lack their
 * typed text or the value their field's type calls for, then a single prepared UPDATE runs once
 * per gathered cell with values computed from its raw and computed texts. No transaction is opened
 * here, so whether the updates stand or fall together is up to the caller.
 */
#include "Persistence/Schema/TypedValueBackfill.h"

#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Support/UuidText.h"

namespace zavovoz {

namespace {

struct PendingCell {
    QUuid id;
    Cell cell;
    SheetColumnType type;
};

} // namespace

void TypedValueBackfill::backfillTypedCellValues(SqliteConnection& connection)
{
    // The rows are collected first: updating cells while the same table is being read
    // would make the read's result depend on the engine's visiting order.
    QList<PendingCell> pending;
    // A null typed_text selects a cell of whatever type; the other tests catch one that has its
    // text but not its value, such as a cell of a 'number' field with typed_text set and
    // typed_number null. A cell whose derived value is null again will match on a later run too.
    connection.query(QStringLiteral("SELECT cells.id, cells.raw_value, cells.computed_value, fields.field_type\n"
                                    "FROM cells\n"
                                    "JOIN fields ON fields.id = cells.field_id\n"
                                    "WHERE cells.deleted_at IS NULL AND fields.deleted_at IS NULL\n"
                                    "  AND (cells.typed_text IS NULL\n"
                                    "    OR (fields.field_type = 'number' AND cells.typed_number IS NULL)\n"
                                    "    OR (fields.field_type = 'date' AND cells.typed_date_ms IS NULL)\n"
                                    "    OR (fields.field_type = 'boolean' AND cells.typed_bool IS NULL))"),
        {}, [&](const SqliteRow& row) {
            const std::optional<QUuid> id = UuidText::parse(row.text(0));
            // An unreadable id ends the whole backfill before the first update, since updates
            // start only after the query is done.
            if (!id)
                throw ProjectRepositoryError(ProjectRepositoryError::Kind::projectNotFound);
            const QString raw = RowReaders::rowString(row, 1).value_or(QString());
            const std::optional<QString> computed = RowReaders::rowString(row, 2);
            const SheetColumnType type = sheetColumnTypeFromLenientRawValue(row.text(3));
            pending.append(PendingCell { *id, Cell(raw, computed, Cell::inferType(raw)), type });
        });
    SqliteStatement update = connection.prepare(QStringLiteral(
        "UPDATE cells SET typed_text = ?, typed_number = ?, typed_date_ms = ?, typed_bool = ? WHERE id = ?"));
    for (const PendingCell& entry : pending) {
        const TypedCellColumns columns = TypedCellColumns::typedCellColumns(entry.cell, entry.type, std::nullopt);
        // SQLite refuses to bind to a statement that has been stepped and not reset.
        update.reset();
        update.bindAll({ columns.typedTextValue(), columns.typedNumberValue(), columns.typedDateValue(),
            columns.typedBoolValue(), SqlValue::uuid(entry.id) });
        while (update.step()) { }
    }
}

} // namespace zavovoz
