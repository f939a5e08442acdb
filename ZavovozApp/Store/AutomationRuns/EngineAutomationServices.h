#pragma once
// The store's automation pass after cell edits: stops at once when no enabled automation
// listens to the edited table or fields, else hands the changed rows, at most 500 rows a
// chunk, to the automation pass on the table edit engine's thread and applies each chunk's
// result back on the main thread before the next chunk is built; the chunks' changes are saved
// together once the last is applied, and a chunk's result waits for a save still writing
// earlier chunks' cells, so that no save is overtaken and written again. A result for another project is dropped; one
// whose workbook moved on meanwhile runs again at once through the direct road of the store's automations against the
// current workbook. The edited table is always the before sheet's, whichever table is active when a chunk is built or
// applied. Scheduler, job resumption and app connections are not run here. Owned by its store; main thread only.

#include "Automation/AutomationPassRequest.h"
#include "Automation/AutomationPassResult.h"
#include "Automation/ChangedCellAutomationTriggerIndex.h"
#include "Store/AutomationRuns/AppAutomationQueue.h"
#include "Store/AutomationRuns/AutomationPassApplier.h"
#include "Store/AutomationRuns/AutomationScheduler.h"
#include "Store/AutomationRuns/AutomationStepRunner.h"
#include "Store/Services/AutomationServices.h"

#include <QList>
#include <QObject>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

// What the automation runtime reaches outside the store through, and its waits; every empty
// member takes the application's default.
struct EngineAutomationOptions {
    AutomationStepPerformers performers;
    std::chrono::milliseconds localAIWait = AppAutomationQueue::localAIWaitInterval;
    // The time of the scheduler and of the job claims, and the wait between ticks.
    AutomationScheduler::Clock clock;
    std::chrono::milliseconds schedulerInterval = AutomationScheduler::tickInterval;
};

class EngineAutomationServices final : public AutomationServices {
public:
    static constexpr qsizetype rowsPerChunk = 500;
    // The chunks of a pass save their changes together (and, without a history writer, write
    // their history together), after the last or after this many.
    static constexpr qsizetype chunksPerSettle = 20;

    // `store` must also be the store's areas (the store object implements both), its
    // automations area already made.
    explicit EngineAutomationServices(StoreContext& store, EngineAutomationOptions options = {});
    ~EngineAutomationServices() override;

    void startAutomationScheduler() override { m_scheduler.startAutomationScheduler(); }
    // Closing the project: passes still running give nothing and the waiting run requests go.
    void stopAutomationScheduler() override;
    // Once the whole workbook is in: the records the resumed runs are for must be there.
    void resumeInterruptedAutomationRuns(const QDateTime& now) override;
    // The resumption waiting for it runs, and a tick that found the workbook loading.
    void workbookLoaded() override;
    void triggerAutomationsForChangedCells(
        const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed) override
    {
        runNow(beforeSheet, changed);
    }
    void scheduleAutomationPass(const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed,
        std::shared_ptr<void> checkpointHold) override;
    std::shared_ptr<void> checkpointHoldForPass(
        const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed) override;
    void cancelAppAutomationRun() override { m_queue.cancelAppAutomationRun(); }
    bool hasAppAutomationRun() const override { return m_queue.hasAppAutomationRun(); }

    AppAutomationQueue& appAutomationQueue() { return m_queue; }
    AutomationScheduler& scheduler() { return m_scheduler; }
    // The runners of single steps, which the action test runner reuses.
    AutomationStepRunner& stepRunner() { return m_steps; }

    // The data addresses in rows of at most `rowsPerChunk` distinct rows each, sorted.
    static QList<QList<CellAddress>> chunks(const QList<CellAddress>& dataAddresses);

private:
    struct PendingPass;

    void cancelPasses();
    // The pass is over: what its chunks owe is settled and its hold let go.
    void endPass(const std::shared_ptr<PendingPass>& pass);
    // The pass's checkpoint hold goes once the saves queued so far are written.
    void releaseCheckpointHold(const std::shared_ptr<PendingPass>& pass);
    void runNextChunk(const std::shared_ptr<PendingPass>& pass);
    void applyAfterChunkSave(
        const std::shared_ptr<PendingPass>& pass, const std::shared_ptr<AutomationPassResult>& result);
    void handleResult(const std::shared_ptr<PendingPass>& pass, const AutomationPassResult& result);
    // The direct road against the current workbook.
    void runNow(const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& chunk);
    AutomationPassRequest makeRequest(const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& chunk);

    StoreContext& m_store;
    StoreAreas& m_areas;
    AutomationPassApplier m_applier;
    AutomationStepRunner m_steps;
    AppAutomationQueue m_queue;
    AutomationScheduler m_scheduler;
    QList<std::shared_ptr<PendingPass>> m_running;
    // The resumption waiting for the whole workbook, with its time; none once the project closes.
    std::optional<QDateTime> m_resumeWaiting;
    // Continuations of engine results run in its context and are dropped with it.
    QObject m_context;
};

} // namespace zavovoz
