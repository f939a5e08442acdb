#include "Persistence/Sqlite/BatchStatementCache.h"

namespace zavovoz {

BatchStatementCache::BatchStatementCache(
    SqliteConnection& connection, std::function<QString(qsizetype rows)> sqlForRows)
    : m_connection(connection)
    , m_sqlForRows(std::move(sqlForRows))
{
}

void BatchStatementCache::run(qsizetype rows, const QList<SqlValue>& values)
{
    auto found = m_statements.find(rows);
    if (found == m_statements.end())
        found = m_statements.emplace(rows, m_connection.prepare(m_sqlForRows(rows))).first;
    SqliteStatement& statement = found->second;
    statement.reset();
    statement.bindAll(values);
    while (statement.step()) { }
}

} // namespace zavovoz
