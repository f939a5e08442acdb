#pragma once
// Brings the result of an automation pass into the store: the automations' workbook in one
// assignment, one undo step "Run Automation" for every cell and record list they changed, the
// dirty marks and overlays of those cells and a save, the run history of all its events in one
// write, and the jobs of the automations that must run in the app. Owned by the store's
// automation services; main thread only.

#include "Automation/AutomationPassResult.h"
#include "Model/Automation/AutomationRunSummary.h"
#include "Store/Services/AutomationRunHistorySnapshot.h"

#include <QList>

#include <optional>

namespace zavovoz {

class StoreAutomations;
class StoreContext;

class AutomationPassApplier {
public:
    AutomationPassApplier(StoreContext& store, StoreAutomations& automations);

    // For a result that is current (same project, same revision, at least one outcome). None
    // when nothing matched and nothing was handed on, or when saving or the history failed.
    std::optional<AutomationRunSummary> apply(const AutomationPassResult& result);

    // The run history of the result's events that matched, in event order.
    static QList<AutomationRunHistorySnapshot> historyRuns(const AutomationPassResult& result);

    static constexpr char undoActionName[] = "Run Automation";

private:
    StoreContext& m_store;
    StoreAutomations& m_automations;
};

} // namespace zavovoz
