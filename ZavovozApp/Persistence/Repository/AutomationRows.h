#pragma once
// The automations of a project as rows of the automations table.
// Stateless; runs synchronously on the caller's connection and thread and throws on failure.

#include "Model/Automation/Automation.h"

#include <QDateTime>
#include <QList>

namespace zavovoz {

class SqliteConnection;

class AutomationRows {
public:
    // Rows whose stored object no longer reads are left out (and logged).
    static QList<Automation> loadAutomations(SqliteConnection& connection);
    // Inside the caller's transaction; automations no longer present are marked deleted, except
    // rows the load could not read, which stay as stored.
    static void saveAutomations(
        const QList<Automation>& automations, SqliteConnection& connection, const QDateTime& now);
};

} // namespace zavovoz
