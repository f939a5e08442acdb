#pragma once
// What the run of a project's automations for one trigger did: a result per step run, in
// order, and the triggers of the records the run created, for the caller to run next.
// A run that does nothing has counts 0 and empty lists. A value; any thread.

#include "Model/Automation/AutomationRunResult.h"
#include "Model/Automation/AutomationRunTrigger.h"

#include <QList>

namespace zavovoz {

struct AutomationRunSummary {
    qint64 matchedCount = 0; // the number of results
    qint64 appliedCount = 0;
    QList<AutomationRunResult> results;
    QList<AutomationRunTrigger> generatedTriggers;

    friend bool operator==(const AutomationRunSummary&, const AutomationRunSummary&) = default;
};

} // namespace zavovoz
