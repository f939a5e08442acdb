// The scheduler tick and the due scheduled jobs it runs. The claims of one tick share one
// connection to the project file.

#include "Store/AutomationRuns/AutomationScheduler.h"

#include "Automation/AutomationEngine.h"
#include "Automation/AutomationScheduleCalculator.h"
#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/AutomationJobQueue.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Support/Logging.h"
#include "Support/PoolTask.h"
#include "Support/TimeStamps.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

namespace zavovoz {

namespace {

// The values are bound in the order last run, next run, time of change, schedule id. For a
// schedule marked deleted no row matches, and the statement changes nothing.
const QString advanceScheduleStatement = QStringLiteral("UPDATE automation_schedules\n"
                                                        "SET last_run_at = ?, next_run_at = ?, updated_at = ?\n"
                                                        "WHERE id = ? AND deleted_at IS NULL");

} // namespace

AutomationScheduler::AutomationScheduler(
    StoreContext& store, StoreAutomations& automations, Clock clock, std::chrono::milliseconds interval)
    : m_store(store)
    , m_automations(automations)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_interval(interval)
{
    // Single shot, so ticks cannot pile up: the next one is armed by tick() only after the current
    // one has reported its end.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { tick(); });
}

// Stopping first gives a new generation, so a tick left over from an earlier start can neither arm
// the timer nor go on with its work after its next check.
void AutomationScheduler::startAutomationScheduler()
{
    stopAutomationScheduler();
    if (!m_store.hasActiveDocument() || !m_store.activeProjectID())
        return;
    m_running = true;
    // An opening project's first tick waits for its whole workbook from the start, so that it
    // never hangs on which of the timer and the load comes first.
    if (m_store.isFullWorkbookLoading()) {
        // The timer stays off; workbookLoaded starts it once the records are in.
        m_tickWaitsForWorkbook = true;
        return;
    }
    m_timer.start(0);
}

void AutomationScheduler::stopAutomationScheduler()
{
    // Callbacks of a tick under way compare the generation they captured with this one and give up
    // when it has moved on. A tick of generation 4 that is waiting for its save finds 5 here and
    // ends as stale.
    ++m_generation;
    m_running = false;
    m_tickWaitsForWorkbook = false;
    m_timer.stop();
    // Cleared at once, so a following start need not wait for the old tick to wind down.
    // endStaleTick leaves the flag alone when the generation differs, as it may belong to a new
    // tick by then.
    m_processing = false;
}

bool AutomationScheduler::mayTick() const
{
    // The records of a project still loading are not all there: its jobs would find no record.
    return !m_processing && m_store.hasActiveDocument() && !m_store.projectLibrary().isProjectOpening()
        && !m_store.isFullWorkbookLoading() && m_store.activeProjectID();
}

void AutomationScheduler::workbookLoaded()
{
    // The exchange clears the flag while reading it, so a second notice for the same load does not
    // start another tick.
    if (!m_running || !std::exchange(m_tickWaitsForWorkbook, false))
        return;
    // The first tick was only put off until the records are in, whatever is due: it also runs
    // the scheduled jobs the program's last run left pending.
    m_timer.start(0);
}

void AutomationScheduler::tick()
{
    // The first tick of an opening project would find no records: it runs once they are in.
    if (m_store.hasActiveDocument() && m_store.activeProjectID() && m_store.isFullWorkbookLoading()) {
        // Returns without arming the timer: polling goes on only when workbookLoaded is called.
        m_tickWaitsForWorkbook = true;
        return;
    }
    const quint64 generation = m_generation;
    // The next tick one interval after this one has ended.
    processScheduledAutomations(m_clock(), [this, generation](const std::optional<AutomationRunSummary>&) {
        // Also reached with no summary, for instance when mayTick refused, so a skipped tick is
        // tried again one interval later. After a stop or a new start the generation differs, and
        // the timer is left to whoever holds it now.
        if (generation == m_generation && m_running)
            m_timer.start(m_interval);
    });
}

// One tick in order: resume interrupted runs, save the project, collect the due schedules, plan
// their jobs on a pool thread, advance the schedules, run the due jobs. After the save and after
// the planning it checks that it is still current. `done` gets the summary, or nothing when the
// tick could not run, went stale or matched nothing; it is not called once the scheduler is
// destroyed.
void AutomationScheduler::processScheduledAutomations(
    const QDateTime& now, std::function<void(std::optional<AutomationRunSummary>)> done)
{
    // A store not on the process repository does the whole tick within this call, and `done` runs
    // before it returns.
    if (!m_automations.isOnProcessRepository()) {
        done(processScheduledAutomationsNow(now));
        return;
    }
    if (!mayTick()) {
        done(std::nullopt);
        return;
    }
    const QUuid projectID = *m_store.activeProjectID();
    const quint64 generation = m_generation;
    m_processing = true;
    m_automations.resumeInterruptedAutomationRuns(now);
    // m_context is a member, so this pointer turns null when the scheduler goes. Each continuation
    // tests it before touching any other member.
    const QPointer<QObject> alive(&m_context);
    // Whether this tick may go on after a wait: the scheduler neither stopped nor moved to
    // another project meanwhile.
    auto current = [this, alive, generation, projectID] {
        return alive && generation == m_generation && m_store.activeProjectID() == projectID;
    };
    // Saved first because the later steps work on the project file: advanceSchedules updates a
    // schedule by its row, and a row not yet there would be missed.
    m_store.saveProject([this, alive, current, generation, projectID, now, done] {
        if (!alive)
            return;
        if (!current()) {
            endStaleTick(generation, done);
            return;
        }
        // Collected after the save, not before: the workbook may have changed while the save was
        // under way.
        const QList<DueScheduledAutomationEntry> entries = dueScheduledAutomationEntries(now);
        if (entries.isEmpty()) {
            // Due jobs are run even when no schedule is due: an earlier tick or an earlier run of
            // the program may have left some pending.
            runDueJobsAndFinish(projectID, now, done);
            return;
        }
        // Filled on this thread and captured by value below, so that the planning does not reach
        // into the store from the pool.
        const ScheduledAutomationScanRequest request { entries, m_store.workbook(), projectID,
            m_store.projectRepository().libraryPath(), now };
        // The planning waits out a busy file on a thread of the pool, never on this one.
        QFuture<ScheduledAutomationPlanningResult> planning
            = PoolTask::run(*QThreadPool::globalInstance(), [request] { return planScheduledAutomationJobs(request); });
        auto* watcher = new QFutureWatcher<ScheduledAutomationPlanningResult>(&m_context);
        QObject::connect(watcher, &QFutureWatcherBase::finished, &m_context,
            [this, watcher, alive, current, generation, projectID, now, done] {
                watcher->deleteLater();
                if (!alive)
                    return;
                const ScheduledAutomationPlanningResult result = watcher->future().result();
                if (!result.failedEntries.isEmpty())
                    m_store.setStatusText(QStringLiteral("Scheduled automation could not create jobs"));
                if (!current()) {
                    endStaleTick(generation, done);
                    return;
                }
                // The schedules move on only after their jobs have been planned. In the other
                // order, a failed planning would lose the occurrence, as the schedule would no
                // longer be due.
                advanceSchedules(projectID, result, now);
                runDueJobsAndFinish(projectID, now, done);
            });
        watcher->setFuture(planning);
    });
}

void AutomationScheduler::endStaleTick(
    quint64 generation, const std::function<void(std::optional<AutomationRunSummary>)>& done)
{
    // With the same generation only the project has changed, so the flag is still this tick's to
    // clear. With another generation a newer tick may have raised it, and clearing it would let a
    // second tick in beside that one.
    if (generation == m_generation)
        m_processing = false;
    // Still reported, so that tick() can arm the timer again if the scheduler runs on.
    done(std::nullopt);
}

// Changes applied by the jobs are saved before the tick counts as over: m_processing stays raised
// until `finish` runs, so mayTick refuses a new tick during that save. Job ends waiting in
// afterRunWrites for the changed revision depend on such a save.
void AutomationScheduler::runDueJobsAndFinish(
    const QUuid& projectID, const QDateTime& now, const std::function<void(std::optional<AutomationRunSummary>)>& done)
{
    const std::optional<AutomationRunSummary> summary = runDueScheduledJobs(projectID, now);
    const QPointer<QObject> stillAlive(&m_context);
    auto finish = [this, stillAlive, done, summary] {
        if (!stillAlive)
            return;
        m_processing = false;
        done(summary);
    };
    if (summary && summary->appliedCount > 0)
        m_store.saveProject(finish);
    else
        finish();
}

// The steps of processScheduledAutomations in one blocking call: both saves are awaited and the
// planning runs on this thread.
std::optional<AutomationRunSummary> AutomationScheduler::processScheduledAutomationsNow(const QDateTime& now)
{
    if (!mayTick())
        return std::nullopt;
    const QUuid projectID = *m_store.activeProjectID();
    m_processing = true;
    m_automations.resumeInterruptedAutomationRuns(now);
    m_store.saveProjectNow(SaveCompletion::awaited);
    const QList<DueScheduledAutomationEntry> entries = dueScheduledAutomationEntries(now);
    if (!entries.isEmpty()) {
        const ScheduledAutomationPlanningResult result = planScheduledAutomationJobs(
            { entries, m_store.workbook(), projectID, m_store.projectRepository().libraryPath(), now });
        if (!result.failedEntries.isEmpty())
            m_store.setStatusText(QStringLiteral("Scheduled automation could not create jobs"));
        advanceSchedules(projectID, result, now);
    }
    const std::optional<AutomationRunSummary> summary = runDueScheduledJobs(projectID, now);
    if (summary && summary->appliedCount > 0)
        m_store.saveProjectNow(SaveCompletion::awaited);
    m_processing = false;
    return summary;
}

QList<DueScheduledAutomationEntry> AutomationScheduler::dueScheduledAutomationEntries(const QDateTime& now) const
{
    QList<DueScheduledAutomationEntry> entries;
    for (const Automation& automation : AutomationEngine::automationsInRunOrder(m_store.workbook())) {
        if (std::optional<DueScheduledAutomationEntry> entry = dueScheduledAutomationEntry(automation, now))
            entries.append(*entry);
    }
    return entries;
}

// Nothing is returned for an automation that is disabled, has another trigger, does not validate,
// or lacks a schedule or a table. Its schedule is then not advanced either, so an occurrence
// missed meanwhile is still due once the automation is runnable again.
std::optional<DueScheduledAutomationEntry> AutomationScheduler::dueScheduledAutomationEntry(
    const Automation& automation, const QDateTime& now) const
{
    if (!automation.isEnabled || automation.trigger.kind != AutomationTriggerKind::scheduledTime)
        return std::nullopt;
    const AutomationValidation validation = AutomationEngine::validate(automation, m_store.workbook(),
        [this](const AutomationAction& action) { return m_automations.hasSavedAppConnection(action); });
    if (!validation.isRunnable || !automation.schedule || !automation.trigger.tableID)
        return std::nullopt;
    const AutomationSchedule& schedule = *automation.schedule;
    // A next run equal to `now` is due: 09:00:00.000 at a tick of exactly that time passes.
    if (schedule.nextRunAt() > now)
        return std::nullopt;
    DueScheduledAutomationEntry entry;
    entry.automationID = automation.id;
    entry.scheduleID = schedule.id();
    entry.tableID = *automation.trigger.tableID;
    // The planned time, not the time of the tick: a run planned for 09:00 and found at 12:20 is
    // recorded as the one of 09:00.
    entry.scheduledFor = schedule.nextRunAt();
    entry.conditions = automation.trigger.conditions;
    // However many occurrences were missed, one entry stands for them all.
    entry.nextRunAt = AutomationScheduleCalculator::nextRunDate(
        entry.scheduledFor, schedule.frequency(), schedule.interval(), schedule.timeZoneIdentifier(), now);
    // With runOnce, lateness does not matter. With another policy, jobs are wanted only up to a
    // lateness of skipLateness, that limit included. The entry is returned either way, with its
    // next run worked out. Lateness cannot be negative here, since future runs were turned away
    // above.
    entry.shouldCreateJobs = schedule.missedRunPolicy() == AutomationScheduleMissedRunPolicy::runOnce
        || entry.scheduledFor.msecsTo(now) <= qint64(std::chrono::milliseconds(skipLateness).count());
    return entry;
}

// Moves each planned schedule on in two places: in the open workbook, which the next scan reads,
// and in its row in the project file. Entries that are not among the planned ones stay due and are
// found again by the next tick.
void AutomationScheduler::advanceSchedules(
    const QUuid& projectID, const ScheduledAutomationPlanningResult& planning, const QDateTime& now)
{
    for (const DueScheduledAutomationEntry& entry : planning.plannedEntries) {
        // Taken afresh for each entry, as the round before may have assigned a new workbook; one
        // copy from before the loop would undo its change.
        Workbook workbook = m_store.workbook();
        QList<Automation> automations = workbook.automations();
        const auto found = std::find_if(automations.begin(), automations.end(),
            [&](const Automation& automation) { return automation.id == entry.automationID; });
        // The automation may have been deleted or lost its schedule while the planning ran. The
        // workbook is then left alone, and the row is still updated by the schedule's id.
        if (found != automations.end() && found->schedule) {
            // Last run is the planned time and the time of change is the tick's: for a 09:00 run
            // handled at 12:20 they become 09:00 and 12:20.
            found->schedule->setLastRunAt(entry.scheduledFor);
            found->schedule->setNextRunAt(entry.nextRunAt);
            found->schedule->setUpdatedAt(now);
            workbook.setAutomations(automations);
            m_store.setWorkbook(workbook);
        }
        // Caught for each entry, so that one failed write does not keep the remaining schedules
        // from advancing.
        try {
            ProjectRepository& repository = m_store.projectRepository();
            const ProjectLocation location = repository.projectLocation(projectID);
            // Taken before the database is opened and declared before it, so the connection is
            // closed before the gate is released.
            WriteGateLock gate(ProjectWriteGateRegistry::gate(location.dbPath));
            ProjectDatabase database = repository.openProjectDatabase(location.dbPath);
            database.connection().execute(advanceScheduleStatement,
                { SqlValue(TimeStamps::milliseconds(entry.scheduledFor)),
                    SqlValue(TimeStamps::milliseconds(entry.nextRunAt)), SqlValue(TimeStamps::milliseconds(now)),
                    SqlValue::uuid(entry.scheduleID) });
        } catch (const std::exception& failure) {
            Logging::error("AutomationScheduler",
                QStringLiteral("schedule not advanced: ") + ProjectRepository::errorText(failure));
            m_store.setStatusText(QStringLiteral("Scheduled automation could not update its next run"));
        }
    }
}

// Finding the next job and writing its lease happen in one immediate transaction, so no other
// connection can claim the same row in between. The caller holds the project's write gate.
std::optional<AutomationJob> AutomationScheduler::claimNextScheduledJob(
    SqliteConnection& connection, const QDateTime& now)
{
    const QString& owner = m_automations.jobLeases().workerID();
    return ProjectRepository::withImmediateTransaction(
        connection,
        [&](SqliteConnection& claiming) {
            return AutomationJobQueue::claimNextJob(
                claiming, TimeStamps::milliseconds(now), owner, now.addSecs(scheduledLease.count()));
        },
        m_store.projectRepository().busyRetryPolicy());
}

void AutomationScheduler::failScheduledJob(const QUuid& projectID, const QUuid& jobID, const QString& message)
{
    failScheduledJob(m_store, m_automations, projectID, jobID, message);
}

// Static, with the store and the automations passed in, so that endScheduledJob can use it from a
// callback that runs after the scheduler is gone. The row is failed under this store's worker
// name, the one the job was claimed with.
void AutomationScheduler::failScheduledJob(StoreContext& store, StoreAutomations& automations, const QUuid& projectID,
    const QUuid& jobID, const QString& message)
{
    try {
        store.projectRepository().automationJobQueue().failAutomationJob(
            projectID, jobID, automations.jobLeases().workerID(), message, QDateTime::currentDateTimeUtc());
    } catch (const std::exception& failure) {
        Logging::error(
            "AutomationScheduler", QStringLiteral("job not failed: ") + ProjectRepository::errorText(failure));
        store.setStatusText(QStringLiteral("Scheduled automation job could not be failed"));
    }
}

// Without a connection nothing is run. A claim that fails later only ends the loop, and the totals
// of the jobs run so far are still returned.
std::optional<AutomationRunSummary> AutomationScheduler::runDueScheduledJobs(
    const QUuid& projectID, const QDateTime& now)
{
    std::optional<ProjectDatabase> database;
    try {
        ProjectRepository& repository = m_store.projectRepository();
        database.emplace(repository.openProjectDatabase(repository.projectLocation(projectID).dbPath));
    } catch (const std::exception& failure) {
        Logging::error(
            "AutomationScheduler", QStringLiteral("jobs not claimed: ") + ProjectRepository::errorText(failure));
        m_store.setStatusText(QStringLiteral("Scheduled automation job could not be claimed"));
        return std::nullopt;
    }
    AutomationRunSummary totals;
    // Jobs are claimed one at a time, each only after the run of the one before has returned, so
    // no lease is used up waiting behind other jobs of this tick.
    for (;;) {
        std::optional<AutomationJob> job;
        try {
            const QString dbPath = database->path();
            // The gate's scope ends with the try block, so it is free again before the job runs:
            // closing a job and saving its changes write to the same file.
            WriteGateLock gate(ProjectWriteGateRegistry::gate(dbPath));
            job = claimNextScheduledJob(database->connection(), now);
        } catch (const std::exception& failure) {
            Logging::error(
                "AutomationScheduler", QStringLiteral("job not claimed: ") + ProjectRepository::errorText(failure));
            m_store.setStatusText(QStringLiteral("Scheduled automation job could not be claimed"));
            break;
        }
        if (!job)
            break;
        runClaimedScheduledJob(projectID, *job, totals);
    }
    // Jobs may have been claimed and failed without any match; that too gives no summary.
    if (totals.matchedCount <= 0)
        return std::nullopt;
    return totals;
}

// With a failure text the row is failed with it, otherwise it is finished under the claim passed
// in. An error while writing is shown in the status line and not thrown, as this runs from a
// callback of the job's end.
void AutomationScheduler::endScheduledJob(StoreContext& store, StoreAutomations& automations, const QUuid& projectID,
    const AutomationJob& claimed, const std::optional<QString>& failure)
{
    if (failure) {
        failScheduledJob(store, automations, projectID, claimed.id, *failure);
        return;
    }
    try {
        store.projectRepository().automationJobQueue().finishAutomationJob(
            projectID, claimed, QDateTime::currentDateTimeUtc());
    } catch (const std::exception& error) {
        Logging::error(
            "AutomationScheduler", QStringLiteral("job not completed: ") + ProjectRepository::errorText(error));
        store.setStatusText(QStringLiteral("Scheduled automation job could not be completed"));
    }
}

// A job ends in one of three ways: failed here at once, when it has no record or its run gave no
// summary; left to the app queue, when its steps wait or run there; or closed through
// afterRunWrites. Only the last two reach the totals.
void AutomationScheduler::runClaimedScheduledJob(
    const QUuid& projectID, const AutomationJob& job, AutomationRunSummary& totals)
{
    AutomationJobLeases& leases = m_automations.jobLeases();
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    // Checked before the claim is held, so there is no claim to forget on this way out.
    if (!job.triggerRecordID) {
        failScheduledJob(projectID, job.id, QStringLiteral("Scheduled job did not include a record"));
        return;
    }
    AutomationRunTrigger trigger;
    trigger.eventKind = AutomationRunEventKind::scheduledTime;
    trigger.tableID = job.triggerTableID;
    trigger.recordID = *job.triggerRecordID;
    trigger.scheduleID = job.scheduleID;
    trigger.jobID = job.id;
    trigger.scheduledFor = job.scheduledFor;
    // The run finishes the job under this claim when its steps go to the app queue.
    leases.holdClaimedJob(job);
    AutomationWorkbookIndex index;
    // No save before the run: the tick has saved the project before it claimed any job.
    const std::optional<AutomationRunSummary> summary
        = m_automations.runAutomations(trigger, startedAt, SaveBeforeRun::no, std::nullopt, index);
    if (!summary) {
        // The message is read from the status line, so it has to be taken right after the run,
        // before anything else writes there.
        failScheduledJob(projectID, job.id, scheduledJobFailureMessage());
        // Only the trigger's job ID matters in this request; the call drops the claim held above.
        leases.stopAutomationJobLeaseKeeper({ projectID, {}, trigger, startedAt, std::nullopt, false });
        return;
    }
    totals.matchedCount += summary->matchedCount;
    totals.appliedCount += summary->appliedCount;
    totals.results += summary->results;
    // The queue still has work for this job, so neither the row nor the claim is touched:
    // finishAutomationJobRun needs the claim when the queued run completes.
    if (summary->appliedCount < 1 && isJobHeldByAppAutomationQueue(job.id))
        return;
    const AppAutomationRunRequest run { projectID, {}, trigger, startedAt, std::nullopt, false };
    // One applied step is enough for success: 3 matched and 1 applied finishes the job. With 0
    // applied, the first result's message is the reason, and without any result the setup text is.
    const std::optional<QString> failure = summary->appliedCount >= 1
        ? std::nullopt
        : std::optional<QString>(summary->results.isEmpty() ? QStringLiteral("Scheduled automation needs setup")
                                                            : summary->results.constFirst().message);
    // The row ends after what the run applied and its history are in the file. The store and
    // its automations area outlive the callback, which the area holds.
    StoreContext& store = m_store;
    StoreAutomations& automations = m_automations;
    // A run that applied something waits for its history and for a save of the changed workbook,
    // which runDueJobsAndFinish or its blocking counterpart asks for after the last job. A run
    // that applied nothing waits for the history alone.
    automations.jobEnding().afterRunWrites(projectID,
        summary->appliedCount >= 1 ? AutomationJobEnding::RunEffects::inWorkbook
                                   : AutomationJobEnding::RunEffects::outsideOnly,
        automations.runHistoryHandedOver(),
        [&store, &automations, projectID, claimed = job, run, failure](bool written) {
            // When the writes did not come, the row keeps its lease and is not closed. The claim
            // is forgotten in both cases, but only after endScheduledJob has had its turn.
            if (written)
                endScheduledJob(store, automations, projectID, claimed, failure);
            automations.jobLeases().stopAutomationJobLeaseKeeper(run);
        });
}

// A job is looked for both among the runs in progress and among the waiting requests. A request
// without a job ID never matches.
bool AutomationScheduler::isJobHeldByAppAutomationQueue(const QUuid& jobID) const
{
    if (m_automations.jobLeases().activeAppAutomationJobIDs().contains(jobID))
        return true;
    const QList<AppAutomationRunRequest>& waiting = m_automations.appAutomationRunQueue();
    return std::any_of(waiting.cbegin(), waiting.cend(),
        [&](const AppAutomationRunRequest& request) { return request.trigger.jobID == jobID; });
}

// Takes the status line as the reason the run gave no summary, unless the text is one of the
// ordinary states. "Ready", an empty line or a text such as "Saved 12:04" gives the general
// message; any other text is passed on, trimmed.
QString AutomationScheduler::scheduledJobFailureMessage() const
{
    const QString text = m_store.shownStatusText().trimmed();
    if (!text.isEmpty() && text != QLatin1String("Ready") && !text.startsWith(QLatin1String("Saved ")))
        return text;
    return QStringLiteral("No automation matched the scheduled job");
}

} // namespace zavovoz
