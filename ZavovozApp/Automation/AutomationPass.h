#pragma once
// The automation pass after a table edit: finds the record events of the edit (a record typed
// into an empty row, a record updated) that some automation listens to, runs the automations
// they start on a copy of the workbook, and gives back the changed workbook, the changed
// cells with their old and new content, and the automations that must run in the app, which
// it never runs itself (nor for records its steps created). Never saves, queues or shows
// anything. The caller supplies the linked-record lookup and the app-connection check; one
// pass on one thread at a time, on values of its own.

#include "Automation/AutomationCellChanges.h"
#include "Automation/AutomationEngine.h"
#include "Automation/AutomationPassRequest.h"
#include "Automation/AutomationPassResult.h"
#include "Automation/AutomationWorkbookIndex.h"
#include "Automation/ChangedCellAutomationTriggerIndex.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationRunResult.h"
#include "Model/Automation/AutomationRunTrigger.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class AutomationPass {
public:
    // Asked before anything and before each event; true ends the pass without a result.
    using CancellationCheck = std::function<bool()>;

    AutomationPass(AutomationEngine::LinkedRecordTargetResolver linkedRecords,
        AutomationEngine::AppConnectionPredicate hasSavedAppConnection);

    // None when cancelled: nothing done so far is kept.
    std::optional<AutomationPassResult> run(
        const AutomationPassRequest& request, const CancellationCheck& isCancelled = {}) const;

    // The events of an edit: at most one per changed record row, rows ascending, depth 0.
    static QList<AutomationRunTrigger> changedCellTriggers(const SpreadsheetSheet& before,
        const SpreadsheetSheet& after, const QList<CellAddress>& changedAddresses,
        const ChangedCellAutomationTriggerIndex& index);
    // Header and out-of-range rows are empty; otherwise only raw texts count.
    static bool isRowEmpty(qint64 row, const SpreadsheetSheet& sheet);

    // An automation with an app, HTTP, Use AI or notification step.
    static bool isAppRunAutomation(const Automation& automation);
    static QList<Automation> appRunAutomations(
        const AutomationRunTrigger& trigger, const Workbook& workbook, AutomationWorkbookIndex& index);
    static QList<AutomationAppRunRequest> nestedAppRunRequests(
        const QList<AutomationRunTrigger>& triggers, const Workbook& workbook, AutomationWorkbookIndex& index);
    // The tables applied steps wrote; none when that cannot be told.
    static std::optional<QSet<QUuid>> changedTableIDs(const QList<AutomationRunResult>& results);
    // Every cell that differs between the two workbooks in the given tables (all when none).
    static AutomationCellChanges changedCellSnapshots(
        const Workbook& before, const Workbook& after, const std::optional<QSet<QUuid>>& tableIDs);

private:
    AutomationEngine::LinkedRecordTargetResolver m_linkedRecords;
    AutomationEngine::AppConnectionPredicate m_hasSavedAppConnection;
};

} // namespace zavovoz
