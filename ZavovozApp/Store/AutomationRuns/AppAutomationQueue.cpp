// The drain of the app automation queue and the run of one request. Children of a drain run on
// the main thread and interleave only where a step waits; every write of shared state checks
// that its drain is still the current one.

#include "Store/AutomationRuns/AppAutomationQueue.h"

#include "Store/AutomationRuns/AutomationStepRunner.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Services/CellRunServices.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace zavovoz {

// Works through the queued automation requests a few at a time, with one Drain as the shared state
// of a pass. startAppAutomationQueue creates it and fill takes requests while slots are free; each
// is claimed as a job, run automation by automation and step by step, then reported to
// requestFinished, which refills or finishes. Closures hold the Drain by shared pointer, so a late
// child can still lower its counters after the queue has let go of it. Its counters count
// requests, while the published progress counts steps. Every request taken must report back
// exactly once, because the pass ends only when running returns to zero.
struct AppAutomationQueue::Drain {
    CancellationToken cancellation;
    qint64 running = 0;
    qint64 localModel = 0;
    qint64 completed = 0;
    qint64 incomplete = 0;
};

// Carries one request across the callbacks of its steps. The two indexes always point at the next
// item to run, so a callback can resume from here without a loop kept alive on the stack.
struct AppAutomationQueue::RequestRun {
    std::shared_ptr<Drain> drain;
    AppAutomationRunRequest request;
    std::function<void(bool)> done;
    qint64 succeeded = 0;
    qint64 failed = 0;
    qsizetype nextAutomation = 0;
    // The automation as revalidated just before it runs, not the snapshot in the request; its
    // steps are copied from it once, so the list stays fixed until the automation ends.
    std::optional<Automation> current;
    QList<AutomationAction> steps;
    qsizetype nextStep = 0;
    std::shared_ptr<AutomationRunContext> context;
    // A step of the run changed the workbook: the job ends after its save.
    bool changedWorkbook = false;
};

AppAutomationQueue::AppAutomationQueue(StoreContext& store, StoreAutomations& automations, AutomationStepRunner& steps,
    std::chrono::milliseconds localAIWait, Clock clock)
    : m_store(store)
    , m_automations(automations)
    , m_steps(steps)
    , m_localAIWait(localAIWait)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

// Only signals the children. Timers bound to m_context no longer fire once it is gone, and step
// callbacks test their pointer to it before they touch the queue.
AppAutomationQueue::~AppAutomationQueue()
{
    if (m_drain)
        m_drain->cancellation.cancel();
}

void AppAutomationQueue::startAppAutomationQueue()
{
    // One pass at a time. Requests added while it runs need no start of their own, since each
    // finished request calls fill again.
    if (m_drain)
        return;
    auto drain = std::make_shared<Drain>();
    m_drain = drain;
    m_store.aiRun().setIsLocalAIRunActive(true);
    // The drain starts after the caller's turn, so that requests queued together join it.
    QTimer::singleShot(0, &m_context, [this, drain] {
        if (!isCurrent(drain))
            return;
        // The progress has to be zeroed before fill, which adds the steps of each request it takes
        // to the total; the other order would wipe them out.
        m_store.aiRun().setAIRunProgress(AIRunProgress {});
        fill(drain);
        publishAutomationQueueProgress();
        // With nothing taken, because the queue was empty or the pass was cancelled before this
        // turn, no child will ever report back, so the pass is closed here.
        if (drain->running == 0)
            finishAppAutomationQueue(drain);
    });
}

// The drain stays current after this. Children notice the signal between steps or at their next
// wait, and the last one to end triggers the clean-up of the requests still waiting.
void AppAutomationQueue::cancelAppAutomationRun()
{
    if (m_drain)
        m_drain->cancellation.cancel();
}

void AppAutomationQueue::abandonForClose()
{
    if (!m_drain)
        return;
    m_drain->cancellation.cancel();
    // Dropping the drain at once, unlike a cancel, makes isCurrent false for its children: they
    // still end, but no longer refill, publish progress or set the closing status. A new pass can
    // start without waiting for them.
    m_drain.reset();
    m_store.aiRun().setIsLocalAIRunActive(false);
    m_automations.runtime().setAutomationQueueProgress(std::nullopt);
}

void AppAutomationQueue::fill(const std::shared_ptr<Drain>& drain)
{
    // The limit is tested after a start, so callers must come in with a free slot: the first call
    // has none running, and requestFinished lowers the count before it calls.
    while (!m_automations.appAutomationRunQueue().isEmpty() && !drain->cancellation.isCancelled()) {
        const bool requiresLocalAI
            = StoreAutomations::requestRequiresLocalAI(m_automations.appAutomationRunQueue().constFirst());
        // Nothing overtakes a request held back for the local model.
        if (requiresLocalAI && drain->localModel > 0)
            break;
        const AppAutomationRunRequest request = m_automations.takeFirstRunRequest();
        // Taken is in progress: nothing resumes or claims it as a waiting row meanwhile.
        if (request.trigger.jobID)
            m_automations.jobLeases().markJobActive(*request.trigger.jobID);
        if (std::optional<AIRunProgress> progress = m_store.aiRun().aiRunProgress()) {
            // The total grows as requests are taken, not when they are queued: a request with
            // automations of 3 and 1 steps adds 4. Waiting requests are shown separately.
            for (const Automation& automation : request.automations)
                progress->total += automation.resolvedActions().size();
            m_store.aiRun().setAIRunProgress(progress);
        }
        if (requiresLocalAI)
            ++drain->localModel;
        // Counted when taken, not when the child's turn comes, so the next round of this loop and
        // the tests for zero already see it.
        ++drain->running;
        const QPointer<QObject> alive(&m_context);
        // A child starts on its own turn: one that ends at once never re-enters this fill.
        QTimer::singleShot(0, &m_context, [this, alive, drain, request, requiresLocalAI] {
            runQueuedRequest(drain, request, requiresLocalAI, [this, alive, drain, requiresLocalAI](bool didComplete) {
                if (alive)
                    requestFinished(drain, didComplete, requiresLocalAI);
            });
        });
        if (drain->running >= maximumRunningRequests)
            break;
    }
}

void AppAutomationQueue::requestFinished(const std::shared_ptr<Drain>& drain, bool didComplete, bool requiredLocalAI)
{
    --drain->running;
    if (requiredLocalAI)
        --drain->localModel;
    // These counters belong to the child's own drain, so they may change before the test for the
    // current one; everything after that test is shared with later passes.
    ++(didComplete ? drain->completed : drain->incomplete);
    if (!isCurrent(drain))
        return;
    // Refilling comes before the test for zero. Otherwise the pass would end after its last
    // running child with requests still waiting.
    fill(drain);
    publishAutomationQueueProgress();
    if (drain->running == 0)
        finishAppAutomationQueue(drain);
}

void AppAutomationQueue::finishAppAutomationQueue(const std::shared_ptr<Drain>& drain)
{
    // A drain abandoned by closing its project leaves the next drain's state alone.
    if (!isCurrent(drain))
        return;
    const bool wasCancelled = drain->cancellation.isCancelled();
    if (wasCancelled) {
        QHash<AutomationButtonRunKey, AutomationButtonRunState> states
            = m_automations.runtime().automationButtonRunStates();
        // Requests never started would leave their buttons shown as queued and their jobs waiting,
        // so both are settled here. The button states are changed in a copy and published once
        // after the loop.
        for (const AppAutomationRunRequest& request : m_automations.takeWaitingRunRequests()) {
            if (request.buttonRunKey)
                states.remove(*request.buttonRunKey);
            if (request.claimsDurableJob && request.projectID && request.trigger.jobID)
                m_automations.jobLeases().failWaitingJob(*request.projectID, *request.trigger.jobID,
                    QStringLiteral("Automation run was cancelled before it started"));
            m_automations.jobLeases().stopAutomationJobLeaseKeeper(request);
        }
        m_automations.runtime().setAutomationButtonRunStates(states);
    }
    m_drain.reset();
    m_automations.jobLeases().releaseConnections();
    m_store.aiRun().setIsLocalAIRunActive(false);
    m_automations.runtime().setAutomationQueueProgress(std::nullopt);
    const std::optional<AIRunProgress>& progress = m_store.aiRun().aiRunProgress();
    // The order picks the unit. One failed request among four reads "3 completed, 1 failed" in
    // requests, while a single request that completed 4 steps falls through to the last text and
    // reads "4 completed, 0 failed" in steps.
    if (wasCancelled)
        m_store.setStatusText(QStringLiteral("Automation queue cancelled"));
    else if (drain->incomplete >= 1)
        m_store.setStatusText(QStringLiteral("Automation queue finished: %1 completed, %2 failed")
                                  .arg(drain->completed)
                                  .arg(drain->incomplete));
    else if (drain->completed >= 2)
        m_store.setStatusText(QStringLiteral("Automation queue finished: %1 completed").arg(drain->completed));
    else if (!progress)
        m_store.setStatusText(QStringLiteral("Automation run finished"));
    else
        m_store.setStatusText(QStringLiteral("Automation run finished: %1 completed, %2 failed")
                                  .arg(progress->completed)
                                  .arg(progress->failed));
}

void AppAutomationQueue::runQueuedRequest(const std::shared_ptr<Drain>& drain, const AppAutomationRunRequest& request,
    bool requiresLocalAI, std::function<void(bool)> done)
{
    // Captures copies, because it may run long after this call has returned, when the wait for the
    // local model is over. The cancellation test sits inside for the same reason: the wait also
    // ends on a cancel, and nothing may be claimed then.
    auto start = [this, drain, request, done] {
        if (drain->cancellation.isCancelled()) {
            m_automations.jobLeases().stopAutomationJobLeaseKeeper(request);
            done(false);
            return;
        }
        claimAndRunAutomationJob(drain, request, done);
    };
    if (requiresLocalAI)
        waitForLocalAIRun(drain, std::move(start));
    else
        start();
}

// Polls by calling itself through a timer, so the main thread stays free. A cancel is noticed at
// the next tick, at the latest after one m_localAIWait, and still calls then, so that the request
// reports back.
void AppAutomationQueue::waitForLocalAIRun(const std::shared_ptr<Drain>& drain, std::function<void()> then)
{
    if (!m_store.cellRunServices().isLocalAIRunning() || drain->cancellation.isCancelled()) {
        then();
        return;
    }
    if (isCurrent(drain))
        m_store.setStatusText(QStringLiteral("Waiting for Local AI before running automation"));
    QTimer::singleShot(m_localAIWait, Qt::PreciseTimer, &m_context,
        [this, drain, then = std::move(then)]() mutable { waitForLocalAIRun(drain, std::move(then)); });
}

void AppAutomationQueue::claimAndRunAutomationJob(
    const std::shared_ptr<Drain>& drain, const AppAutomationRunRequest& request, std::function<void(bool)> done)
{
    AutomationJobLeases& leases = m_automations.jobLeases();
    const auto forgetButton = [this, &request] {
        if (!request.buttonRunKey)
            return;
        QHash<AutomationButtonRunKey, AutomationButtonRunState> states
            = m_automations.runtime().automationButtonRunStates();
        if (states.remove(*request.buttonRunKey) > 0)
            m_automations.runtime().setAutomationButtonRunStates(states);
    };
    // Nothing runs before the claim is decided. Both refusals clear the button and stop the lease
    // keeper, but differ in the report: a job that needs no run here counts as completed, a claim
    // that failed as incomplete.
    switch (leases.claimAutomationJob(request, m_clock())) {
    case AutomationJobLeases::ClaimResult::claimed:
        break;
    case AutomationJobLeases::ClaimResult::notClaimable:
        // Finished, deleted or held by another: nothing of it runs here.
        forgetButton();
        leases.stopAutomationJobLeaseKeeper(request);
        done(true);
        return;
    case AutomationJobLeases::ClaimResult::failed:
        // Without the lease another window or the next opening could run it again.
        forgetButton();
        leases.stopAutomationJobLeaseKeeper(request);
        done(false);
        return;
    }
    // The button turns from queued to running only now, once the claim is held.
    if (request.buttonRunKey) {
        QHash<AutomationButtonRunKey, AutomationButtonRunState> states
            = m_automations.runtime().automationButtonRunStates();
        states.insert(*request.buttonRunKey, AutomationButtonRunState::running);
        m_automations.runtime().setAutomationButtonRunStates(states);
    }
    leases.startAutomationJobLeaseKeeper(request);
    if (isCurrent(drain))
        publishAutomationQueueProgress();
    auto run = std::make_shared<RequestRun>();
    run->drain = drain;
    run->request = request;
    run->done = std::move(done);
    runNextAutomation(run);
}

// The run's own counts are kept even when its drain has been dropped, since they decide how the
// job ends. Only the published progress is limited to the current drain.
void AppAutomationQueue::countSteps(bool succeeded, qint64 count, const std::shared_ptr<RequestRun>& run)
{
    (succeeded ? run->succeeded : run->failed) += count;
    if (!isCurrent(run->drain))
        return;
    if (std::optional<AIRunProgress> progress = m_store.aiRun().aiRunProgress()) {
        (succeeded ? progress->completed : progress->failed) += count;
        m_store.aiRun().setAIRunProgress(progress);
    }
    publishAutomationQueueProgress();
}

void AppAutomationQueue::runNextAutomation(const std::shared_ptr<RequestRun>& run)
{
    while (run->nextAutomation < run->request.automations.size() && !run->drain->cancellation.isCancelled()) {
        const Automation snapshot = run->request.automations.at(run->nextAutomation++);
        // The stored automation may have changed since the request was queued, so the snapshot
        // serves only for its id and for the record of a skip.
        auto [current, message] = m_automations.revalidateAutomationForJob(snapshot.id, run->request.trigger);
        if (!current) {
            m_automations.recordSkippedAutomationStep(run->request.projectID, snapshot.primaryAction(), snapshot,
                run->request.trigger, message, run->request.startedAt);
            // A skipped automation fails all its steps, and at least one: 3 steps count 3
            // failures, none counts 1. Without that minimum, an empty skipped automation would
            // leave no trace and the request could still end as completed.
            countSteps(false, std::max<qint64>(snapshot.resolvedActions().size(), 1), run);
            continue;
        }
        // Paired with endAutomationRunCount in runNextStep, which is reached both when the steps
        // run out and on a cancel.
        m_automations.beginAutomationRunCount(current->id);
        run->current = *current;
        run->steps = current->resolvedActions();
        run->nextStep = 0;
        // A fresh context for each automation keeps the outputs of one from reaching the steps of
        // the next; the webhook payload is therefore set again each time.
        run->context = std::make_shared<AutomationRunContext>();
        if (run->request.trigger.webhookPayloadJSON)
            run->context->setTriggerOutput(
                *run->request.trigger.webhookPayloadJSON, AutomationTriggerOutputSource::webhookPayload);
        runNextStep(run);
        return;
    }
    endRequestRun(run);
}

void AppAutomationQueue::runNextStep(const std::shared_ptr<RequestRun>& run)
{
    const bool cancelled = run->drain->cancellation.isCancelled();
    // Every automation ends here, whether its steps ran out, one failed or the pass was cancelled.
    // A cancel skips the remaining automations, otherwise the next one starts.
    if (cancelled || run->nextStep >= run->steps.size()) {
        m_automations.endAutomationRunCount(run->current->id);
        if (cancelled)
            endRequestRun(run);
        else
            runNextAutomation(run);
        return;
    }
    // The index moves on before the step starts, so the callback finds it already pointing at the
    // following step.
    AutomationStepRunner::Step step { run->request.projectID, run->steps.at(run->nextStep++), *run->current,
        run->request.trigger, run->request.startedAt, run->context, run->drain->cancellation };
    const QPointer<QObject> alive(&m_context);
    const bool inWorkbook = StoreAutomations::isWorkbookActionKind(step.action.kind);
    m_steps.runQueuedStep(step, [this, alive, run, inWorkbook](AutomationStepRunner::StepOutcome outcome) {
        if (!alive)
            return;
        const bool succeeded = outcome == AutomationStepRunner::StepOutcome::succeeded;
        run->changedWorkbook = run->changedWorkbook || (succeeded && inWorkbook);
        countSteps(succeeded, 1, run);
        // A failed step ends its automation; the request's next automation still runs.
        if (!succeeded)
            run->nextStep = run->steps.size();
        runNextStep(run);
    });
}

void AppAutomationQueue::endRequestRun(const std::shared_ptr<RequestRun>& run)
{
    const AppAutomationRunRequest& request = run->request;
    if (request.buttonRunKey) {
        const QList<AppAutomationRunRequest>& waiting = m_automations.appAutomationRunQueue();
        const bool pressedAgain = std::any_of(waiting.cbegin(), waiting.cend(),
            [&](const AppAutomationRunRequest& other) { return other.buttonRunKey == request.buttonRunKey; });
        // The same button may have been pressed again and be waiting in the queue; removing its
        // state would show it as idle and let a third press through.
        if (!pressedAgain) {
            QHash<AutomationButtonRunKey, AutomationButtonRunState> states
                = m_automations.runtime().automationButtonRunStates();
            if (states.remove(*request.buttonRunKey) > 0)
                m_automations.runtime().setAutomationButtonRunStates(states);
        }
    }
    const bool cancelled = run->drain->cancellation.isCancelled();
    // At least one step must have succeeded, so a request whose automations had no steps does not
    // count as completed, and neither does one cancelled after a good step.
    const bool completed = run->succeeded >= 1 && run->failed == 0 && !cancelled;
    AutomationJobLeases& leases = m_automations.jobLeases();
    if (request.projectID && request.trigger.jobID) {
        // The row ends after what the run applied; its lease is kept alive until then.
        m_automations.jobEnding().afterRunWrites(request.projectID,
            run->changedWorkbook ? AutomationJobEnding::RunEffects::inWorkbook
                                 : AutomationJobEnding::RunEffects::outsideOnly,
            m_automations.runHistoryHandedOver(), [&leases, request, completed, cancelled](bool written) {
                // The job is closed only if the run's writes were stored. The keeper stops in
                // either case, or the lease would be renewed for a run that is over. The request
                // is captured by value, as the callback may outlive the run.
                if (written)
                    leases.finishAutomationJobRun(request, completed, cancelled);
                leases.stopAutomationJobLeaseKeeper(request);
            });
    } else {
        leases.stopAutomationJobLeaseKeeper(request);
    }
    run->done(completed);
}

void AppAutomationQueue::publishAutomationQueueProgress()
{
    const std::optional<AIRunProgress>& progress = m_store.aiRun().aiRunProgress();
    const qint64 total = progress ? progress->total : 0;
    const qint64 completed = progress ? progress->completed : 0;
    const qint64 failed = progress ? progress->failed : 0;
    // Without a progress the three step counts are published as zero; the number of waiting
    // requests comes from the queue itself.
    m_automations.runtime().setAutomationQueueProgress(AutomationQueueProgressState {
        total, completed, failed, qint64(m_automations.appAutomationRunQueue().size()) });
    m_store.setStatusText(automationQueueStatusText(completed, failed, total));
}

QString AppAutomationQueue::automationQueueStatusText(qint64 completed, qint64 failed, qint64 total) const
{
    // Counts steps already ended, not the one under way. With 2 completed, 1 failed, a total of 5
    // and 2 requests waiting, it reads "Running automation 3 of 5, 2 queued".
    QString text = QStringLiteral("Running automation %1 of %2").arg(completed + failed).arg(total);
    const qsizetype waiting = m_automations.appAutomationRunQueue().size();
    if (waiting > 0)
        text += QStringLiteral(", %1 queued").arg(waiting);
    return text;
}

} // namespace zavovoz
