#pragma once
// What the automation pass after a table edit is given: the project, the workbook after the
// edit, the edited table before it, the cells the edit wrote, which tables and fields have
// listening automations, and the store's revision and time when it asked. Every field is a
// copy, so the pass never reads the store. A value; any thread.

#include "Automation/ChangedCellAutomationTriggerIndex.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

namespace zavovoz {

struct AutomationPassRequest {
    QUuid projectID;
    Workbook workbook;
    SpreadsheetSheet beforeSheet;
    QList<CellAddress> changedAddresses; // any order
    ChangedCellAutomationTriggerIndex triggerIndex;
    qint64 expectedWorkbookRevision = 0;
    QDateTime startedAt;
};

} // namespace zavovoz
