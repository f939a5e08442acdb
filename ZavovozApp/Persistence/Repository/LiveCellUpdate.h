#pragma once
// The in-place rewrite of a live cell that the saves and the paste's direct writes share. It
// sets only the indexed typed columns the new value fills and requires the others empty
// already, so that their index entries stay where they are; a cell that does not match (or is
// missing or deleted) takes the caller's upsert instead.

#include <QLatin1String>
#include <QString>

namespace zavovoz::LiveCellUpdate {

// The typed columns with an index of their own beside typed_text, and the bit of each in the
// mask of the columns an update sets.
inline const char* const indexedTypedColumns[] = { "typed_number", "typed_date_ms", "typed_bool" };
inline constexpr int allTypedColumns = 0b111;

// Whether the statement takes the cell's computed value and AI result, or empties both.
enum class Results { bound, cleared };

// Placeholders in order: raw_value, typed_value_json, [computed_value, ai_result_json,]
// typed_text, each typed column in the mask, updated_at, record_id, field_id, table_id.
inline QString statement(int setColumns, Results results)
{
    QString update = results == Results::bound
        ? QStringLiteral("UPDATE cells SET raw_value = ?, typed_value_json = ?, computed_value = ?, "
                         "ai_result_json = ?, error_value = NULL, typed_text = ?")
        : QStringLiteral("UPDATE cells SET raw_value = ?, typed_value_json = ?, computed_value = NULL, "
                         "ai_result_json = NULL, error_value = NULL, typed_text = ?");
    QString where = QStringLiteral(" WHERE record_id = ? AND field_id = ? AND table_id = ? AND deleted_at IS NULL");
    for (int column = 0; column < 3; ++column) {
        const QLatin1String name(indexedTypedColumns[column]);
        if (setColumns & (1 << column))
            update += QStringLiteral(", ") + name + QStringLiteral(" = ?");
        else
            where += QStringLiteral(" AND ") + name + QStringLiteral(" IS NULL");
    }
    return update + QStringLiteral(", version = version + 1, updated_at = ?") + where;
}

} // namespace zavovoz::LiveCellUpdate
