#include "Store/AutomationRuns/AutomationPassApplier.h"

#include "Automation/AutomationPassResult.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Context/StoreContext.h"
#include "Support/Logging.h"

#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

// The pass's counts over its events; the steps it queues count as matched. Its results stay
// with their outcomes: a large paste gives thousands of them, and nothing here reads them.
struct PassCounts {
    qint64 matched = 0;
    qint64 applied = 0;
};

PassCounts passCounts(const AutomationPassResult& result)
{
    PassCounts counts;
    for (const AutomationPassTriggerOutcome& outcome : result.outcomes) {
        qint64 queuedSteps = 0;
        for (const Automation& automation : outcome.appRunAutomations)
            queuedSteps += automation.resolvedActions().size();
        for (const AutomationAppRunRequest& nested : outcome.nestedAppRunRequests) {
            for (const Automation& automation : nested.automations)
                queuedSteps += automation.resolvedActions().size();
        }
        counts.matched += outcome.summary.matchedCount + queuedSteps;
        counts.applied += outcome.summary.appliedCount;
    }
    return counts;
}

} // namespace

AutomationPassApplier::AutomationPassApplier(StoreContext& store, StoreAutomations& automations)
    : m_store(store)
    , m_automations(automations)
{
}

QList<AutomationRunHistorySnapshot> AutomationPassApplier::historyRuns(const AutomationPassResult& result)
{
    QList<AutomationRunHistorySnapshot> runs;
    bool replayed = false; // a run with results precedes: one the writer replays
    for (const AutomationPassTriggerOutcome& outcome : result.outcomes) {
        if (outcome.summary.matchedCount < 1)
            continue;
        if (result.keepsEventWorkbooks) {
            runs.append({ result.projectID, outcome.trigger, outcome.beforeWorkbook, outcome.afterWorkbook,
                outcome.summary, result.startedAt, outcome.finishedAt });
            continue;
        }
        // The events before the first that did anything changed nothing: it starts from the
        // pass's before, and each later one where the previous left off.
        runs.append({ result.projectID, outcome.trigger, result.beforeWorkbook, result.workbook, outcome.summary,
            result.startedAt, outcome.finishedAt, replayed });
        replayed = replayed || !outcome.summary.results.isEmpty();
    }
    return runs;
}

bool AutomationPassApplier::apply(const AutomationPassResult& result, OwedWrites* owed, Settle settle)
{
    const PassCounts total = passCounts(result);
    const bool queuesJobs = std::any_of(
        result.outcomes.cbegin(), result.outcomes.cend(), [](const AutomationPassTriggerOutcome& outcome) {
            return !outcome.appRunAutomations.isEmpty() || !outcome.nestedAppRunRequests.isEmpty();
        });
    if (total.applied >= 1) {
        m_store.setWorkbook(result.workbook);
        m_automations.refreshFormulaBarFromSelection();
    }
    m_automations.recordAutomationUndoStep(result.combinedChanges,
        StoreAutomations::automationRunSheetLayoutChanges(
            result.beforeWorkbook, result.workbook, result.changedTableIDs));
    if (m_automations.markAutomationChanges(result.combinedChanges, result.beforeWorkbook, result.workbook)) {
        if (owed && m_store.projectAutosaveWriter()) {
            // The cells are in the dirty set; one save of the pass's chunks writes each of them
            // once, where a save per chunk would write the shared pages of the file again.
            m_store.setIsDirty(true);
            owed->saveProjectID = result.projectID;
        } else if (!m_automations.saveAutomationChanges(result.projectID, LibraryListReload::keep)) {
            return false;
        }
    }
    // One history write for the whole chunk: a large paste gives thousands of events.
    const QList<AutomationRunHistorySnapshot> runs = historyRuns(result);
    if (owed && !m_automations.isOnProcessRepository()) {
        // Written with the later chunks', as one write after another: rows a later chunk's
        // cut deletes again are never written.
        if (!runs.isEmpty())
            owed->history.append(runs);
    } else if (!runs.isEmpty() && !m_automations.recordAutomationRunHistory(runs)) {
        return false;
    }
    // A job is queued only once what was applied before it is saved and its history written.
    if (owed && (queuesJobs || settle == Settle::now) && !this->settle(*owed))
        return false;
    for (const AutomationPassTriggerOutcome& outcome : result.outcomes) {
        if (!outcome.appRunAutomations.isEmpty())
            m_automations.queueAutomationJobs(
                outcome.appRunAutomations, outcome.trigger, result.startedAt, std::nullopt, DurableJobClaim::none);
        for (const AutomationAppRunRequest& nested : outcome.nestedAppRunRequests)
            m_automations.queueAutomationJobs(
                nested.automations, nested.trigger, result.startedAt, std::nullopt, DurableJobClaim::none);
    }
    // Notification steps reach outside the workbook and are queued, so the pass's engine never
    // receives one; should it, the text is not lost silently.
    for (const QString& message : result.notifications)
        Logging::info("AutomationPass", QStringLiteral("notification not shown by the pass: ") + message);
    return total.matched >= 1;
}

bool AutomationPassApplier::settle(OwedWrites& owed)
{
    const OwedWrites taken = std::exchange(owed, {});
    if (taken.saveProjectID && !m_automations.saveAutomationChanges(*taken.saveProjectID, LibraryListReload::keep))
        return false;
    return taken.history.isEmpty() || m_automations.recordAutomationRunHistory(taken.history);
}

} // namespace zavovoz
