#include "Persistence/Repository/LiveCellUpdate.h"

#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/TypedCellColumns.h"

#include <sqlite3.h>

namespace zavovoz {

namespace {

std::optional<QByteArray> utf8(const std::optional<QString>& text)
{
    return text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt;
}

void bindOptional(SqliteStatement& statement, int index, const std::optional<QByteArray>& text)
{
    if (text)
        statement.bindHeldText(index, *text);
    else
        statement.bindNull(index);
}

} // namespace

LiveCellUpdates::LiveCellUpdates(SqliteConnection& connection, LiveCellUpdate::Results results)
    : m_connection(connection)
    , m_results(results)
{
}

bool LiveCellUpdates::run(const QString& rawValue, const TypedCellColumns& typed, qint64 now, const CellKeyText& key,
    const CellResults& results)
{
    Texts texts { rawValue.toUtf8(), utf8(typed.typedValueJSON), {}, {}, utf8(typed.typedText) };
    if (m_results == LiveCellUpdate::Results::bound) {
        texts.computed = utf8(results.computedValue);
        texts.aiResult = utf8(results.aiResultJSON);
    }
    const int filled = (typed.typedNumber ? 1 : 0) | (typed.typedDateMs ? 2 : 0) | (typed.typedBool ? 4 : 0);
    if (runWith(filled, texts, typed, now, key))
        return true;
    return filled != LiveCellUpdate::allTypedColumns
        && runWith(LiveCellUpdate::allTypedColumns, texts, typed, now, key);
}

bool LiveCellUpdates::runWith(
    int setColumns, const Texts& texts, const TypedCellColumns& typed, qint64 now, const CellKeyText& key)
{
    std::optional<SqliteStatement>& prepared = m_statements[size_t(setColumns)];
    if (!prepared)
        prepared.emplace(m_connection.handle(), LiveCellUpdate::statement(setColumns, m_results));
    SqliteStatement& statement = *prepared;
    // In the order of the statement's placeholders.
    int index = 1;
    statement.bindHeldText(index++, texts.raw);
    bindOptional(statement, index++, texts.json);
    if (m_results == LiveCellUpdate::Results::bound) {
        bindOptional(statement, index++, texts.computed);
        bindOptional(statement, index++, texts.aiResult);
    }
    bindOptional(statement, index++, texts.text);
    const SqlValue typedValues[] = { typed.typedNumberValue(), typed.typedDateValue(), typed.typedBoolValue() };
    for (int column = 0; column < 3; ++column) {
        if (setColumns & (1 << column))
            statement.bind(index++, typedValues[column]);
    }
    statement.bindInteger(index++, now);
    statement.bindHeldText(index++, key.recordText());
    statement.bindHeldText(index++, key.fieldText());
    statement.bindHeldText(index, key.tableText());
    while (statement.step()) { }
    statement.reset();
    return sqlite3_changes64(m_connection.handle()) > 0;
}

} // namespace zavovoz
