/*
 * Brackets work in a named savepoint that is undone unless release() succeeds.
 */
#include "Persistence/Sqlite/SqliteSavepoint.h"

#include "Persistence/Sqlite/SqliteConnection.h"

namespace zavovoz {

SqliteSavepoint::SqliteSavepoint(SqliteConnection& connection, const char* name)
    : m_connection(connection)
    , m_name(name)
{
    m_connection.executeScript(QStringLiteral("SAVEPOINT ") + QLatin1String(m_name));
}

SqliteSavepoint::~SqliteSavepoint()
{
    if (m_finished)
        return;
    try {
        const QString name = QLatin1String(m_name);
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow
        // to take it off the stack.
        m_connection.executeScript(QStringLiteral("ROLLBACK TO ") + name + QStringLiteral("; RELEASE ") + name);
    } catch (...) {
        // The failure that got us here is the one the caller reports.
    }
}

void SqliteSavepoint::release()
{
    m_connection.executeScript(QStringLiteral("RELEASE ") + QLatin1String(m_name));
    // Reached only if RELEASE did not throw; otherwise the destructor still tries to roll back.
    m_finished = true;
}

} // namespace zavovoz
