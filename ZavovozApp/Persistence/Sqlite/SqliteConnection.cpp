#include "Persistence/Sqlite/SqliteConnection.h"

#include "Persistence/Sqlite/DatabaseError.h"
#include "Support/TextServices.h"

#include <QFile>
#include <sqlite3.h>

namespace zavovoz {

namespace {

void foldFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    const QByteArray folded = TextServices::folded(QString::fromUtf8(bytes ? bytes : "", bytes ? size : 0)).toUtf8();
    sqlite3_result_text64(context, folded.constData(), sqlite3_uint64(folded.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

SqliteConnection SqliteConnection::open(const QString& path)
{
    sqlite3* database = nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(encoded.constData(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = database ? QString::fromUtf8(sqlite3_errmsg(database)) : QString();
        sqlite3_close_v2(database);
        throw DatabaseError::engine(rc, message);
    }
    SqliteConnection connection(database, path);
    // The filters of the data windows fold both sides with the same rule as the in-memory
    // filters; SQLite's own LOWER folds ASCII only.
    const int frc = sqlite3_create_function_v2(database, "zavovoz_fold", 1,
        SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, foldFunction, nullptr, nullptr, nullptr);
    if (frc != SQLITE_OK)
        throw DatabaseError::engine(frc, QString::fromUtf8(sqlite3_errmsg(database)));
    return connection;
}

SqliteConnection::~SqliteConnection()
{
    if (m_database)
        sqlite3_close_v2(m_database);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : m_database(other.m_database)
    , m_path(std::move(other.m_path))
{
    other.m_database = nullptr;
}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept
{
    if (this != &other) {
        if (m_database)
            sqlite3_close_v2(m_database);
        m_database = other.m_database;
        m_path = std::move(other.m_path);
        other.m_database = nullptr;
    }
    return *this;
}

void SqliteConnection::executeScript(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_database, text.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(m_database));
        sqlite3_free(error);
        throw DatabaseError::engine(rc, message);
    }
}

qint64 SqliteConnection::execute(const QString& sql, const QList<SqlValue>& bindings)
{
    SqliteStatement statement(m_database, sql);
    statement.bindAll(bindings);
    while (statement.step()) { }
    return sqlite3_changes64(m_database);
}

SqliteStatement SqliteConnection::prepare(const QString& sql) { return SqliteStatement(m_database, sql); }

void SqliteConnection::query(
    const QString& sql, const QList<SqlValue>& bindings, const std::function<void(const SqliteRow&)>& onRow)
{
    SqliteStatement statement(m_database, sql);
    statement.bindAll(bindings);
    while (statement.step())
        onRow(statement.row());
}

bool SqliteConnection::queryFirst(
    const QString& sql, const QList<SqlValue>& bindings, const std::function<void(const SqliteRow&)>& onRow)
{
    SqliteStatement statement(m_database, sql);
    statement.bindAll(bindings);
    if (!statement.step())
        return false;
    onRow(statement.row());
    return true;
}

int SqliteConnection::boundValueLimit() const { return sqlite3_limit(m_database, SQLITE_LIMIT_VARIABLE_NUMBER, -1); }

} // namespace zavovoz
