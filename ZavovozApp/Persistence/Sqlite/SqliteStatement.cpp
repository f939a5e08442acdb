/*
 * Compiles one SQL statement, binds its parameters, steps it and finalises it. A run goes bind,
 * step until it returns false, then reset before the next bind, since SQLite refuses to bind to a
 * statement that was stepped and not reset. Failed prepares, binds and steps end in fail(), which
 * turns the connection's error state into an exception. Moving hands over the handle, and a null
 * m_statement marks an object that owns nothing.
 */
#include "Persistence/Sqlite/SqliteStatement.h"

#include "Persistence/Sqlite/DatabaseError.h"

#include <sqlite3.h>

namespace zavovoz {

SqliteStatement::SqliteStatement(sqlite3* database, const QString& sql)
    : m_database(database)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(database, text.constData(), int(text.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run when the constructor throws, so the cleanup is done here;
        // finalising the null handle that a failed prepare leaves is a no-op.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail(rc);
    }
}

SqliteStatement::~SqliteStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_database(other.m_database)
    , m_statement(other.m_statement)
{
    other.m_statement = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_database = other.m_database;
        m_statement = other.m_statement;
        other.m_statement = nullptr;
    }
    return *this;
}

void SqliteStatement::bind(int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    switch (value.type()) {
    case SqlValue::Type::null:
        rc = sqlite3_bind_null(m_statement, index);
        break;
    case SqlValue::Type::integer:
        rc = sqlite3_bind_int64(m_statement, index, value.integerValue());
        break;
    case SqlValue::Type::real:
        rc = sqlite3_bind_double(m_statement, index, value.realValue());
        break;
    case SqlValue::Type::text: {
        // An empty view falls through to the QString path below, where constData() is never null,
        // so empty text is bound as text and not as NULL.
        if (const QByteArrayView inPlace = value.inPlaceUtf8(); !inPlace.isEmpty()) {
            rc = sqlite3_bind_text64(
                m_statement, index, inPlace.data(), sqlite3_uint64(inPlace.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        const QByteArray bytes = value.textValue().toUtf8();
        rc = sqlite3_bind_text64(
            m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case SqlValue::Type::blob: {
        // This array dies with the block, before the statement is stepped, so SQLITE_TRANSIENT has
        // SQLite copy the bytes during the call.
        const QByteArray bytes = value.blobValue();
        rc = sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

void SqliteStatement::bindAll(const QList<SqlValue>& values)
{
    // List positions start at 0 and SQLite parameters at 1, so values.at(0) goes to parameter 1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

void SqliteStatement::bindHeldBlob(int index, QByteArrayView bytes)
{
    // Never a null pointer, which SQLite would store as NULL rather than as an empty blob.
    const char* data = bytes.data() ? bytes.data() : "";
    const int rc = sqlite3_bind_blob64(m_statement, index, data, sqlite3_uint64(bytes.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        fail(rc);
}

void SqliteStatement::bindHeldText(int index, QByteArrayView utf8)
{
    // Never a null pointer, which SQLite would store as NULL rather than as empty text.
    const char* bytes = utf8.data() ? utf8.data() : "";
    const int rc
        = sqlite3_bind_text64(m_statement, index, bytes, sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        fail(rc);
}

void SqliteStatement::bindInteger(int index, qint64 value)
{
    if (const int rc = sqlite3_bind_int64(m_statement, index, value); rc != SQLITE_OK)
        fail(rc);
}

void SqliteStatement::bindReal(int index, double value)
{
    if (const int rc = sqlite3_bind_double(m_statement, index, value); rc != SQLITE_OK)
        fail(rc);
}

void SqliteStatement::bindNull(int index)
{
    if (const int rc = sqlite3_bind_null(m_statement, index); rc != SQLITE_OK)
        fail(rc);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code throws, such as a constraint failure, a busy database or an interrupt from a
    // progress handler.
    fail(rc);
}

void SqliteStatement::reset()
{
    // sqlite3_reset keeps the bindings, so they are cleared separately; a parameter not bound
    // again is then NULL, not the previous run's value. The ignored result repeats the failure of
    // the last step.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void SqliteStatement::fail(int resultCode) const
{
    // The message belongs to the connection's most recent call, so it is read before another call
    // there can replace it.
    throw DatabaseError::engine(resultCode, QString::fromUtf8(sqlite3_errmsg(m_database)), m_database);
}

} // namespace zavovoz
