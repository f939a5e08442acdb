#pragma once
// The fixed SQL texts of the project file: the twelve tables, the twenty-five indexes and
// the current definition of automation_jobs. Constants; any thread.

#include <QString>

namespace zavovoz {

class ProjectSchemaScripts {
public:
    static constexpr int currentVersion = 5;

    static QString tableScript();
    static QString indexScript();
    static QString automationJobsTableDefinition(const QString& tableName);
    static QString automationJobsIndexScript();
    // The columns of automation_jobs in their declared order.
    static const QStringList& automationJobsColumns();
};

} // namespace zavovoz
