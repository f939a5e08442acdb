#pragma once
// A prepared statement (RAII: finalised on destruction). Values are always bound, never
// written into the text. Used on one thread at a time, with its connection.

#include "Persistence/Sqlite/SqlValue.h"
#include "Persistence/Sqlite/SqliteRow.h"

#include <QByteArrayView>
#include <QList>

struct sqlite3;
struct sqlite3_stmt;

namespace zavovoz {

class SqliteStatement {
public:
    // Prepares the first statement of `sql`; throws DatabaseError.
    SqliteStatement(sqlite3* database, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // 1-based parameter index.
    void bind(int index, const SqlValue& value);
    void bindAll(const QList<SqlValue>& values);
    // Bulk writers bind their own buffers: `utf8` is not copied, so it must stay valid until
    // the statement is reset.
    void bindHeldText(int index, QByteArrayView utf8);
    // The same for bytes bound as a blob.
    void bindHeldBlob(int index, QByteArrayView bytes);
    void bindInteger(int index, qint64 value);
    void bindReal(int index, double value);
    void bindNull(int index);
    // True when a row is ready; false when the statement is done. Throws DatabaseError.
    bool step();
    SqliteRow row() const { return SqliteRow(m_statement); }
    // Back to the start with no bindings, ready to bind and run again.
    void reset();

private:
    [[noreturn]] void fail(int resultCode) const;

    sqlite3* m_database = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace zavovoz
