#include "Persistence/Sqlite/SqliteTransaction.h"

#include "Persistence/Sqlite/SqliteConnection.h"

namespace zavovoz {

SqliteTransaction::SqliteTransaction(SqliteConnection& connection)
    : m_connection(connection)
{
    m_connection.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
}

SqliteTransaction::~SqliteTransaction()
{
    if (m_finished)
        return;
    try {
        m_connection.executeScript(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // The failure that got us here is the one the caller reports.
    }
}

void SqliteTransaction::commit()
{
    m_connection.runBeforeCommit();
    m_connection.executeScript(QStringLiteral("COMMIT"));
    m_finished = true;
}

} // namespace zavovoz
