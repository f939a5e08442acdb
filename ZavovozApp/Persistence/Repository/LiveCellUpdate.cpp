/*
 * Updates a stored cell through prepared statements, one per combination of typed columns that
 * have a value, and tells whether a row changed. A run encodes the texts as UTF-8 once, tries the
 * statement for the filled columns and, if that changes nothing, the one for all typed columns.
 * Statements are prepared on first use and kept for later cells, so the connection must outlive
 * this object.
 */
#include "Persistence/Repository/LiveCellUpdate.h"

#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/TypedCellColumns.h"

#include <sqlite3.h>

namespace zavovoz {

namespace {

std::optional<QByteArray> utf8(const std::optional<QString>& text)
{
    // An absent text stays absent and is bound as NULL, while an empty one is bound as empty text.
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

// The bytes lent by a text in place point into it, which outlives the statement's step.
LiveCellUpdates::Utf8 LiveCellUpdates::utf8Of(const CellText& text)
{
    Utf8 encoded;
    if (text.isInPlace()) {
        const QLatin1StringView bytes = text.inPlaceText();
        encoded.lent = QByteArrayView(bytes.data(), bytes.size());
    } else {
        encoded.held = text.sharedText().toUtf8();
    }
    return encoded;
}

bool LiveCellUpdates::run(const CellText& rawValue, const TypedCellColumns& typed, qint64 now, const CellKeyText& key,
    const CellResults& results)
{
    // These encodings must live until both attempts below are over, because the statements are
    // bound to their bytes.
    Texts texts { utf8Of(rawValue), utf8(typed.typedValueJSON), {}, {}, std::nullopt };
    // A typed text equal to the raw one reuses its encoding instead of converting again.
    if (typed.typedText)
        texts.text = *typed.typedText == rawValue ? texts.raw : utf8Of(*typed.typedText);
    if (m_results == LiveCellUpdate::Results::bound) {
        texts.computed = utf8(results.computedValue);
        texts.aiResult = utf8(results.aiResultJSON);
    }
    // One bit per filled column: a number and a bool without a date give 1 | 4 = 5.
    const int filled = (typed.typedNumber ? 1 : 0) | (typed.typedDateMs ? 2 : 0) | (typed.typedBool ? 4 : 0);
    if (runWith(filled, texts, typed, now, key))
        return true;
    return filled != LiveCellUpdate::allTypedColumns
        && runWith(LiveCellUpdate::allTypedColumns, texts, typed, now, key);
}

bool LiveCellUpdates::runWith(
    int setColumns, const Texts& texts, const TypedCellColumns& typed, qint64 now, const CellKeyText& key)
{
    // The bit mask is the slot. The results mode needs no slot of its own, as it is passed
    // unchanged to each statement.
    std::optional<SqliteStatement>& prepared = m_statements[size_t(setColumns)];
    if (!prepared)
        prepared.emplace(m_connection.handle(), LiveCellUpdate::statement(setColumns, m_results));
    SqliteStatement& statement = *prepared;
    // In the order of the statement's placeholders.
    int index = 1;
    statement.bindHeldText(index++, texts.raw.bytes());
    bindOptional(statement, index++, texts.json);
    if (m_results == LiveCellUpdate::Results::bound) {
        bindOptional(statement, index++, texts.computed);
        bindOptional(statement, index++, texts.aiResult);
    }
    if (texts.text)
        statement.bindHeldText(index++, texts.text->bytes());
    else
        statement.bindNull(index++);
    const SqlValue typedValues[] = { typed.typedNumberValue(), typed.typedDateValue(), typed.typedBoolValue() };
    for (int column = 0; column < 3; ++column) {
        // The index moves only for columns in the mask: with 5 the date is skipped and the bool
        // takes the placeholder right after the number.
        if (setColumns & (1 << column))
            statement.bind(index++, typedValues[column]);
    }
    statement.bindInteger(index++, now);
    statement.bindHeldText(index++, key.recordText());
    statement.bindHeldText(index++, key.fieldText());
    statement.bindHeldText(index, key.tableText());
    while (statement.step()) { }
    statement.reset();
    // SQLite counts the changes of the connection's latest completed write, so this must be read
    // before another statement runs on it.
    return sqlite3_changes64(m_connection.handle()) > 0;
}

} // namespace zavovoz
