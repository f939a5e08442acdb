/*
 * Reads columns of a statement's current row, either as an SqlValue of whatever kind is stored or
 * through typed readers that accept one kind only. The typed readers first pass through expect(),
 * which throws on a mismatch; value() switches on the kind itself and then uses the same raw
 * readers. Those go straight to the engine and reject nothing, and text and blobs both reach it
 * through rawView().
 */
#include "Persistence/Sqlite/SqliteRow.h"

#include "Persistence/Sqlite/DatabaseError.h"

#include <sqlite3.h>

namespace zavovoz {

namespace {

QString typeName(SqlValue::Type type)
{
    switch (type) {
    case SqlValue::Type::null:
        return QStringLiteral("NULL");
    case SqlValue::Type::integer:
        return QStringLiteral("integer");
    case SqlValue::Type::real:
        return QStringLiteral("real");
    case SqlValue::Type::text:
        return QStringLiteral("text");
    case SqlValue::Type::blob:
        return QStringLiteral("blob");
    }
    return {};
}

} // namespace

int SqliteRow::columnCount() const { return sqlite3_column_count(m_statement); }

SqlValue::Type SqliteRow::columnType(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return SqlValue::Type::integer;
    case SQLITE_FLOAT:
        return SqlValue::Type::real;
    case SQLITE_TEXT:
        return SqlValue::Type::text;
    case SQLITE_BLOB:
        return SqlValue::Type::blob;
    default:
        return SqlValue::Type::null;
    }
}

SqlValue SqliteRow::value(int column) const
{
    switch (columnType(column)) {
    case SqlValue::Type::integer:
        return SqlValue(rawInteger(column));
    case SqlValue::Type::real:
        return SqlValue(rawReal(column));
    case SqlValue::Type::text:
        return SqlValue(QString::fromUtf8(rawView(column)));
    case SqlValue::Type::blob:
        return SqlValue::blob(rawBytes(column));
    case SqlValue::Type::null:
        break;
    }
    return SqlValue();
}

void SqliteRow::expect(int column, SqlValue::Type type) const
{
    // The check has to come before the read, because SQLite converts on access:
    // sqlite3_column_int64 on the text "12" gives 12 without an error. A stored NULL fails too, so
    // integer() on it throws instead of returning 0.
    const SqlValue::Type found = columnType(column);
    if (found != type)
        throw DatabaseError::typeMismatch(column, typeName(type), typeName(found));
}

QString SqliteRow::text(int column) const
{
    expect(column, SqlValue::Type::text);
    return QString::fromUtf8(rawView(column));
}

qint64 SqliteRow::integer(int column) const
{
    expect(column, SqlValue::Type::integer);
    return rawInteger(column);
}

double SqliteRow::real(int column) const
{
    expect(column, SqlValue::Type::real);
    return rawReal(column);
}

QByteArray SqliteRow::blob(int column) const
{
    expect(column, SqlValue::Type::blob);
    return rawBytes(column);
}

qint64 SqliteRow::rawInteger(int column) const { return sqlite3_column_int64(m_statement, column); }

double SqliteRow::rawReal(int column) const { return sqlite3_column_double(m_statement, column); }

QByteArray SqliteRow::rawBytes(int column) const { return rawView(column).toByteArray(); }

QByteArrayView SqliteRow::rawView(int column) const
{
    // Text is read as stored (UTF-8) for text and blob columns alike; the pointer must be
    // taken before the size, as the engine documents.
    const SqlValue::Type type = columnType(column);
    // Numbers take the text branch and are converted by the engine, so a stored 12 is seen as the
    // two bytes "12".
    const void* data = type == SqlValue::Type::blob
        ? sqlite3_column_blob(m_statement, column)
        : static_cast<const void*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    // The pointer is null for a NULL column and for an empty blob; both come out as an empty view
    // over a literal, so data() is never null.
    if (!data || size <= 0)
        return QByteArrayView("", 0);
    return QByteArrayView(static_cast<const char*>(data), size);
}

} // namespace zavovoz
