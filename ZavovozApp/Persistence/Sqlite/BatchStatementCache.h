#pragma once
// The prepared multi-row statements of one write, by number of rows: a whole table is written
// with a few hundred statements of one shape, so each shape is prepared once and then reset and
// bound again. Lives for one write on the stack of the thread that holds the connection.

#include "Persistence/Sqlite/SqlValue.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteStatement.h"

#include <QList>
#include <QString>
#include <functional>
#include <unordered_map>

namespace zavovoz {

class BatchStatementCache {
public:
    // `sqlForRows` gives the statement text for a given number of rows.
    BatchStatementCache(SqliteConnection& connection, std::function<QString(qsizetype rows)> sqlForRows);

    // Runs the statement for `rows` rows with `values` (all rows' values in order).
    void run(qsizetype rows, const QList<SqlValue>& values);
    // The statement for `rows` rows, reset and unbound, for a caller that binds it itself.
    SqliteStatement& statementFor(qsizetype rows);

private:
    SqliteConnection& m_connection;
    std::function<QString(qsizetype)> m_sqlForRows;
    std::unordered_map<qsizetype, SqliteStatement> m_statements;
};

} // namespace zavovoz
