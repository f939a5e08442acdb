#include "Persistence/Sqlite/SqliteInterruptScope.h"

#include "Persistence/Sqlite/SqliteConnection.h"

#include <sqlite3.h>

namespace zavovoz {

namespace {

// Virtual machine steps between two checks: a few microseconds of work, so a stop is seen at
// once and the check costs nothing measurable.
constexpr int stepsBetweenChecks = 4096;

} // namespace

SqliteInterruptScope::SqliteInterruptScope(SqliteConnection& connection, std::function<bool()> stop)
    : m_connection(connection)
    , m_stop(std::move(stop))
{
    sqlite3_progress_handler(m_connection.handle(), stepsBetweenChecks, &SqliteInterruptScope::onProgress, this);
}

SqliteInterruptScope::~SqliteInterruptScope() { sqlite3_progress_handler(m_connection.handle(), 0, nullptr, nullptr); }

int SqliteInterruptScope::onProgress(void* scope)
{
    auto* self = static_cast<SqliteInterruptScope*>(scope);
    if (!self->m_stop || !self->m_stop())
        return 0;
    self->m_interrupted = true;
    return 1;
}

} // namespace zavovoz
