#pragma once
// What one automation run for one trigger did: a result per step tried, in order, and the
// triggers of the records the run created. A value record; copy freely, any thread.

#include "Store/Services/AutomationRunResult.h"
#include "Store/Services/AutomationRunTrigger.h"

#include <QList>

namespace zavovoz {

struct AutomationRunSummary {
    qint64 matchedCount = 0;
    qint64 appliedCount = 0;
    QList<AutomationRunResult> results;
    QList<AutomationRunTrigger> generatedTriggers;

    friend bool operator==(const AutomationRunSummary&, const AutomationRunSummary&) = default;
};

} // namespace zavovoz
