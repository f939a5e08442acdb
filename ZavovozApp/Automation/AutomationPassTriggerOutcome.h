#pragma once
// What one record event of an automation pass did: the engine's summary, the workbook just
// before and just after it, and the automations it starts that must run in the app (for the
// event itself and for each record created while it ran). A value; any thread.

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationRunSummary.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/Workbook.h"

#include <QDateTime>
#include <QList>

namespace zavovoz {

struct AutomationAppRunRequest {
    AutomationRunTrigger trigger;
    QList<Automation> automations; // in run order
};

struct AutomationPassTriggerOutcome {
    AutomationRunTrigger trigger;
    AutomationRunSummary summary;
    Workbook beforeWorkbook; // both empty unless the pass's result keeps event workbooks
    Workbook afterWorkbook;
    QList<Automation> appRunAutomations;
    QList<AutomationAppRunRequest> nestedAppRunRequests;
    QDateTime finishedAt;
};

} // namespace zavovoz
