#pragma once
// What the automation pass gives back: the workbook after every event's automations ran, the
// workbook and table it started from, the cells the automations changed with their old and
// new content, one outcome per event that did anything, and the notification texts the engine
// received. A value; any thread.

#include "Automation/AutomationCellChanges.h"
#include "Automation/AutomationPassTriggerOutcome.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace zavovoz {

struct AutomationPassResult {
    QUuid projectID;
    qint64 expectedWorkbookRevision = 0;
    Workbook workbook;
    Workbook beforeWorkbook;
    SpreadsheetSheet beforeSheet;
    QList<CellAddress> changedAddresses;
    AutomationCellChanges combinedChanges;
    // The tables the outcomes' results changed; none when that is not known (any table may).
    std::optional<QSet<QUuid>> changedTableIDs;
    QList<AutomationPassTriggerOutcome> outcomes; // in event order
    // False when every automation the pass could run only updates fields: the outcomes then
    // hold no workbooks, since a copy per event would copy the block of cells that the next
    // event writes. What each event changed is its summary's results, applied in event order
    // to `beforeWorkbook`.
    bool keepsEventWorkbooks = true;
    QList<QString> notifications;
    QDateTime startedAt;
};

} // namespace zavovoz
