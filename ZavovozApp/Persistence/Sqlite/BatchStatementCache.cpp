/*
 * Keeps one prepared statement for each row count, so 1050 rows written in batches of 500 prepare
 * two statements, for 500 rows and for 50.
 */
#include "Persistence/Sqlite/BatchStatementCache.h"

namespace zavovoz {

BatchStatementCache::BatchStatementCache(
    SqliteConnection& connection, std::function<QString(qsizetype rows)> sqlForRows)
    : m_connection(connection)
    , m_sqlForRows(std::move(sqlForRows))
{
}

SqliteStatement& BatchStatementCache::statementFor(qsizetype rows)
{
    auto found = m_statements.find(rows);
    if (found == m_statements.end())
        found = m_statements.emplace(rows, m_connection.prepare(m_sqlForRows(rows))).first;
    SqliteStatement& statement = found->second;
    // A statement left from an earlier run must be reset before SQLite accepts new bindings.
    statement.reset();
    return statement;
}

void BatchStatementCache::run(qsizetype rows, const QList<SqlValue>& values)
{
    SqliteStatement& statement = statementFor(rows);
    statement.bindAll(values);
    while (statement.step()) { }
}

} // namespace zavovoz
