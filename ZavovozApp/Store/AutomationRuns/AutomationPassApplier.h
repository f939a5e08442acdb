#pragma once
// Brings the result of an automation pass into the store: the automations' workbook in one
// assignment, one undo step "Run Automation" for every cell and record list they changed, the
// dirty marks and overlays of those cells and a save. What must run in the app is handed to
// the app queue. Owned by the store's automation services; main thread only.

#include "Automation/AutomationPassResult.h"
#include "Automation/AutomationPassTriggerOutcome.h"
#include "Model/Automation/AutomationRunSummary.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class AutomationPassApplier {
public:
    // Receives each event's automations that must run in the app, with the pass's start.
    using AppRunQueue = std::function<void(const AutomationAppRunRequest& request, const QDateTime& startedAt)>;

    AutomationPassApplier(StoreContext& store, StoreAreas& areas, AppRunQueue appRunQueue);

    // For a result that is current (same project, same revision, at least one outcome). None
    // when nothing matched and nothing was handed on.
    std::optional<AutomationRunSummary> apply(const AutomationPassResult& result);

    static constexpr char undoActionName[] = "Run Automation";

private:
    void recordUndoStep(const AutomationPassResult& result, const std::optional<QSet<QUuid>>& tables);
    void markChanges(const AutomationPassResult& result);
    void refreshFormulaBar();

    StoreContext& m_store;
    StoreAreas& m_areas;
    AppRunQueue m_appRunQueue;
};

} // namespace zavovoz
