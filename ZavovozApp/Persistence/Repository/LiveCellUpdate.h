#pragma once
// The in-place rewrite of a live cell that the saves and the paste's direct writes share. It
// sets only the indexed typed columns the new value fills and requires the others empty
// already, so that their index entries stay where they are; a cell that does not match (or is
// missing or deleted) takes the caller's upsert instead.

#include "Model/CellText.h"
#include "Persistence/Sqlite/SqliteStatement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>
#include <array>
#include <optional>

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

namespace zavovoz {

class SqliteConnection;
struct TypedCellColumns;

// The identity of one cell as the cells table stores it, formatted once for every statement
// the cell's write tries.
struct CellKeyText {
    std::array<char, 36> record;
    std::array<char, 36> field;
    std::array<char, 36> table;
    QByteArrayView recordText() const { return { record.data(), qsizetype(record.size()) }; }
    QByteArrayView fieldText() const { return { field.data(), qsizetype(field.size()) }; }
    QByteArrayView tableText() const { return { table.data(), qsizetype(table.size()) }; }
};

// The prepared in-place rewrites of one batch, by the mask of the typed columns they set. Their
// values are bound in place: a paste or a pass's save runs them thousands of times.
class LiveCellUpdates {
public:
    LiveCellUpdates(SqliteConnection& connection, LiveCellUpdate::Results results);

    // The cell's computed value and AI result (JSON text), bound by `Results::bound` only.
    struct CellResults {
        std::optional<QString> computedValue;
        std::optional<QString> aiResultJSON;
    };

    // True when a live cell was rewritten; false when there is none to rewrite.
    bool run(const CellText& rawValue, const TypedCellColumns& typed, qint64 now, const CellKeyText& key,
        const CellResults& results = {});

private:
    // UTF-8 bytes to bind: a text kept in place lends its own, any other is encoded and held.
    struct Utf8 {
        QByteArray held;
        QByteArrayView lent;
        QByteArrayView bytes() const { return lent.data() ? lent : QByteArrayView(held); }
    };
    struct Texts {
        Utf8 raw;
        std::optional<QByteArray> json;
        std::optional<QByteArray> computed;
        std::optional<QByteArray> aiResult;
        std::optional<Utf8> text;
    };

    static Utf8 utf8Of(const CellText& text);
    bool runWith(int setColumns, const Texts& texts, const TypedCellColumns& typed, qint64 now, const CellKeyText& key);

    SqliteConnection& m_connection;
    LiveCellUpdate::Results m_results;
    std::array<std::optional<SqliteStatement>, LiveCellUpdate::allTypedColumns + 1> m_statements;
};

} // namespace zavovoz
