#pragma once
// Brings the result of an automation pass into the store: the automations' workbook in one
// assignment, one undo step "Run Automation" for every cell and record list they changed, the
// dirty marks and overlays of those cells and a save, the run history of all its events in one
// write, and the jobs of the automations that must run in the app. The chunks of one pass may
// leave their save and their immediate history write owed, to be done once for all of them.
// Owned by the store's automation services; main thread only.

#include "Automation/AutomationPassResult.h"
#include "Store/Services/AutomationRunHistorySnapshot.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace zavovoz {

class StoreAutomations;
class StoreContext;

class AutomationPassApplier {
public:
    AutomationPassApplier(StoreContext& store, StoreAutomations& automations);

    // What applied chunks of a pass still owe: the save of their changes (a store that saves
    // through its writer) and, for a store that writes its run history at once, their history,
    // one write per chunk in order.
    struct OwedWrites {
        std::optional<QUuid> saveProjectID;
        QList<QList<AutomationRunHistorySnapshot>> history;
        bool isEmpty() const { return !saveProjectID && history.isEmpty(); }
    };
    enum class Settle { later, now };

    // For a result that is current (same project, same revision, at least one outcome). False
    // when nothing matched and nothing was handed on, or when saving or the history failed.
    // With `owed`, the save and an immediate history write join what is owed, which is settled
    // when `settle` says so and always before a job is queued.
    bool apply(const AutomationPassResult& result, OwedWrites* owed = nullptr, Settle settle = Settle::now);
    // Asks for the owed save, then writes the owed history; false when that write failed (after
    // the alert). Nothing is owed afterwards.
    bool settle(OwedWrites& owed);

    // The run history of the result's events that matched, in event order.
    static QList<AutomationRunHistorySnapshot> historyRuns(const AutomationPassResult& result);

    static constexpr char undoActionName[] = "Run Automation";

private:
    StoreContext& m_store;
    StoreAutomations& m_automations;
};

} // namespace zavovoz
