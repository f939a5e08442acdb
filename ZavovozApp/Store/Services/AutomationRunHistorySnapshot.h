#pragma once
// One finished automation run as the store hands it to the run-history writer: the project,
// the trigger, the workbook before and after the run, what the run did and when. A copy, so
// the store may go on changing its workbook while the writer records it; any thread.

#include "Model/Automation/AutomationRunSummary.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/Workbook.h"

#include <QDateTime>
#include <QUuid>

namespace zavovoz {

struct AutomationRunHistorySnapshot {
    QUuid projectID;
    AutomationRunTrigger trigger;
    Workbook beforeWorkbook;
    Workbook afterWorkbook;
    AutomationRunSummary summary;
    QDateTime startedAt;
    QDateTime finishedAt;
    // The run began where the previous snapshot of its list ended, and neither did more than
    // update fields (the events of one automation pass); the workbooks are then those around
    // the whole pass, and only the first run of the list is replayed from its before.
    bool continuesPrevious = false;
};

} // namespace zavovoz
