#pragma once
// The automation run history of a project file, each operation under the file's write gate.
// Runs synchronously on the caller's thread and throws on failure. The repository owns this
// and must outlive it.

#include "Persistence/Repository/AutomationRunLogItem.h"

#include <QList>
#include <QUuid>

namespace zavovoz {

class ProjectRepository;

class AutomationRunStore {
public:
    explicit AutomationRunStore(const ProjectRepository& repository)
        : m_repository(repository)
    {
    }

    // Appends the runs in one immediate transaction. A run whose automation is no longer live
    // is kept without it; a live automation gets the run's time and status as its last run.
    void appendAutomationRuns(const QUuid& projectID, const QList<AutomationRunLogItem>& runs) const;
    // Cuts the history back to its newest `keep` runs once it holds more than keep + slack.
    void pruneAutomationRuns(const QUuid& projectID, qint64 keep, qint64 slack) const;

private:
    const ProjectRepository& m_repository;
};

} // namespace zavovoz
