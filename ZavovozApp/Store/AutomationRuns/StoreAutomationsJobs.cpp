// The automations that reach outside the workbook as durable job rows and waiting requests,
// the run history as the history view reads it, the run state per automation, and the
// outcomes of the steps of a job.

#include "Store/AutomationRuns/StoreAutomations.h"

#include "Automation/AutomationPass.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Context/StoreContext.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Support/Logging.h"
#include "Support/PoolTask.h"
#include "Support/UuidText.h"

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThreadPool>
#include <algorithm>

namespace zavovoz {

namespace {

// The pending job row of a run queued at `startedAt` under `queued`'s job id; every time of a
// new job is the start of the run that queued it.
AutomationJob interactiveJob(
    const Automation& automation, const AutomationRunTrigger& queued, const QDateTime& startedAt)
{
    const QString payload = QString::fromUtf8(QJsonDocument(queued.toJson()).toJson(QJsonDocument::Compact));
    return AutomationJob::make(*queued.jobID, automation.id, std::nullopt, queued.tableID, queued.recordID, startedAt,
        AutomationJobStatus::pending, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, startedAt, startedAt,
        std::nullopt, std::nullopt, AutomationJobKind::interactive, payload);
}

} // namespace

// --- queueing jobs ---

void StoreAutomations::queueAutomationJobs(const QList<Automation>& automations, const AutomationRunTrigger& trigger,
    const QDateTime& startedAt, const std::optional<AutomationButtonRunKey>& buttonRunKey, DurableJobClaim claim)
{
    if (automations.isEmpty())
        return;
    const Workbook workbook = m_store.workbook();
    const AutomationEngine::AppConnectionPredicate connection
        = [this](const AutomationAction& action) { return hasSavedAppConnection(action); };
    QList<Automation> runnable;
    for (const Automation& automation : automations) {
        if (AutomationEngine::validate(automation, workbook, connection).isRunnable)
            runnable.append(automation);
    }
    if (runnable.isEmpty()) {
        m_store.setStatusText(AutomationEngine::validate(automations.constFirst(), workbook, connection).message);
        return;
    }
    if (buttonRunKey) {
        QHash<AutomationButtonRunKey, AutomationButtonRunState> states = m_runtime.automationButtonRunStates();
        states.insert(*buttonRunKey, AutomationButtonRunState::queued);
        m_runtime.setAutomationButtonRunStates(states);
    }
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (projectID && !trigger.jobID) {
        for (const Automation& automation : std::as_const(runnable)) {
            AutomationRunTrigger queued = trigger;
            queued.jobID = UuidText::createOrdered();
            const AutomationJob job = interactiveJob(automation, queued, startedAt);
            bool written = false;
            try {
                // On the connection the job's claim and end use too.
                written = m_jobLeases.enqueueAutomationJob(*projectID, job, automation);
                m_jobsQueuedHere.insert(job.id);
            } catch (const std::exception& failure) {
                // The run still goes to the queue; it only cannot be resumed after a restart.
                Logging::error(
                    "AutomationRuns", QStringLiteral("job row not written: ") + ProjectRepository::errorText(failure));
            }
            m_appAutomationRunQueue.append(
                { projectID, { automation }, written ? queued : trigger, startedAt, buttonRunKey, written });
        }
    } else {
        const AppAutomationRunRequest request { projectID, runnable, trigger, startedAt, buttonRunKey,
            claim == DurableJobClaim::claimAndFinish };
        m_appAutomationRunQueue.append(request);
        // A due scheduled job handed over here is already claimed under a short lease: it is
        // kept alive from now on, so that no later tick claims it again while it waits.
        if (projectID && trigger.jobID && claim == DurableJobClaim::none) {
            m_jobLeases.renewAutomationJobLease(*projectID, *trigger.jobID, QDateTime::currentDateTimeUtc());
            m_jobLeases.startAutomationJobLeaseKeeper(request);
        }
    }
    const qsizetype waiting = m_appAutomationRunQueue.size();
    m_store.setStatusText(waiting == 1 ? QStringLiteral("Queued automation job")
                                       : QStringLiteral("Queued %1 automation jobs").arg(waiting));
    if (m_queueStarter)
        m_queueStarter();
}

void StoreAutomations::resumeInterruptedAutomationRuns(const QDateTime& now)
{
    if (!m_store.hasActiveDocument() || !m_store.activeProjectID())
        return;
    const QUuid projectID = *m_store.activeProjectID();
    // The job rows are read off the main thread (each read opens the project file); they are
    // taken up once in, while the same project is still open.
    const AutomationJobQueue& queue = m_store.projectRepository().automationJobQueue();
    auto* watcher = new QFutureWatcher<QList<AutomationJob>>(&m_context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &m_context, [this, watcher, projectID, now] {
        watcher->deleteLater();
        if (!m_store.hasActiveDocument() || m_store.activeProjectID() != projectID)
            return;
        resumeAutomationJobs(projectID, watcher->future().result(), now);
    });
    watcher->setFuture(PoolTask::run(m_jobReads, [&queue, projectID, now] {
        try {
            // A lease whose process has ended on this machine has nobody left to finish its job.
            queue.releaseLeasesOfEndedProcesses(projectID, now);
        } catch (const std::exception& failure) {
            Logging::error(
                "AutomationRuns", QStringLiteral("leases not released: ") + ProjectRepository::errorText(failure));
        }
        const auto read = [&](AutomationJobStatus status) -> QList<AutomationJob> {
            try {
                return queue.automationJobs(projectID, status);
            } catch (const std::exception& failure) {
                Logging::error(
                    "AutomationRuns", QStringLiteral("jobs not read: ") + ProjectRepository::errorText(failure));
                return {};
            }
        };
        QList<AutomationJob> jobs = read(AutomationJobStatus::pending);
        for (const AutomationJob& job : read(AutomationJobStatus::running)) {
            // A lease still running belongs to a run under way elsewhere.
            if (!job.leaseExpiresAt || *job.leaseExpiresAt <= now)
                jobs.append(job);
        }
        return jobs;
    }));
}

void StoreAutomations::resumeAutomationJobs(const QUuid& projectID, QList<AutomationJob> jobs, const QDateTime& now)
{
    std::stable_sort(jobs.begin(), jobs.end(),
        [](const AutomationJob& left, const AutomationJob& right) { return left.createdAt < right.createdAt; });
    const Workbook workbook = m_store.workbook();
    const AutomationEngine::AppConnectionPredicate connection
        = [this](const AutomationAction& action) { return hasSavedAppConnection(action); };
    qint64 resumed = 0;
    QSet<QUuid> inThisStore = m_jobLeases.activeAppAutomationJobIDs();
    inThisStore.unite(m_jobsQueuedHere);
    for (const AppAutomationRunRequest& request : std::as_const(m_appAutomationRunQueue)) {
        if (request.trigger.jobID)
            inThisStore.insert(*request.trigger.jobID);
    }
    for (const AutomationJob& job : std::as_const(jobs)) {
        // Queued since the project opened (the resumption waits for the whole workbook), and
        // maybe already ended.
        if (inThisStore.contains(job.id))
            continue;
        const QList<Automation>& automations = workbook.automations();
        const auto automation = std::find_if(automations.cbegin(), automations.cend(),
            [&](const Automation& candidate) { return candidate.id == job.automationID; });
        std::optional<QString> failure;
        std::optional<AutomationRunTrigger> trigger;
        if (job.attemptCount >= maximumJobAttempts)
            failure = QStringLiteral("Automation run was interrupted too many times");
        else if (automation == automations.cend())
            failure = QStringLiteral("Automation was deleted before it could run");
        else if (!automation->isEnabled)
            failure = QStringLiteral("Automation was turned off before it could run");
        else if (const AutomationValidation validation = AutomationEngine::validate(*automation, workbook, connection);
                 !validation.isRunnable)
            failure = validation.message;
        else if (!(trigger = decodedAutomationTrigger(job)))
            failure = QStringLiteral("Automation run could not be restored");
        if (failure) {
            m_jobLeases.failWaitingJob(projectID, job.id, *failure);
            continue;
        }
        queueAutomationJobs({ *automation }, *trigger, now, std::nullopt, DurableJobClaim::claimAndFinish);
        ++resumed;
    }
    if (resumed == 1)
        m_store.setStatusText(QStringLiteral("Resuming 1 interrupted automation run"));
    else if (resumed > 1)
        m_store.setStatusText(QStringLiteral("Resuming %1 interrupted automation runs").arg(resumed));
}

void StoreAutomations::dropWaitingRunRequests()
{
    for (const AppAutomationRunRequest& request : std::as_const(m_appAutomationRunQueue))
        m_jobLeases.stopAutomationJobLeaseKeeper(request);
    m_appAutomationRunQueue.clear();
    m_runtime.setAutomationButtonRunStates({});
}

std::optional<AutomationRunTrigger> StoreAutomations::decodedAutomationTrigger(const AutomationJob& job)
{
    if (!job.triggerPayloadJSON)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(job.triggerPayloadJSON->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        AutomationRunTrigger trigger = AutomationRunTrigger::fromJson(document.object());
        trigger.jobID = job.id;
        return trigger;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// --- run history and run state ---

QList<AutomationRunLogItem> StoreAutomations::automationRunLog(
    const std::optional<QUuid>& automationID, qint64 limit) const
{
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (!projectID)
        return {};
    try {
        return m_store.projectRepository().automationRuns().automationRunLog(*projectID, limit, automationID);
    } catch (const std::exception& failure) {
        Logging::error(
            "AutomationRuns", QStringLiteral("run history not read: ") + ProjectRepository::errorText(failure));
        return {};
    }
}

void StoreAutomations::markAutomationRunHistorySeen(const QUuid& automationID)
{
    const auto latest = m_runtime.latestAutomationRunDates().constFind(automationID);
    if (latest == m_runtime.latestAutomationRunDates().cend())
        return;
    QHash<QUuid, QDateTime> seen = m_runtime.automationRunHistorySeenDates();
    if (seen.value(automationID) == *latest)
        return;
    seen.insert(automationID, *latest);
    m_runtime.setAutomationRunHistorySeenDates(seen);
}

bool StoreAutomations::isAutomationRunning(const QUuid& automationID) const
{
    if (m_runtime.runningAutomationRunCounts().contains(automationID))
        return true;
    return std::any_of(
        m_appAutomationRunQueue.cbegin(), m_appAutomationRunQueue.cend(), [&](const AppAutomationRunRequest& request) {
            return std::any_of(request.automations.cbegin(), request.automations.cend(),
                [&](const Automation& automation) { return automation.id == automationID; });
        });
}

bool StoreAutomations::hasUnseenAutomationRun(const QUuid& automationID) const
{
    const auto latest = m_runtime.latestAutomationRunDates().constFind(automationID);
    if (latest == m_runtime.latestAutomationRunDates().cend())
        return false;
    const auto seen = m_runtime.automationRunHistorySeenDates().constFind(automationID);
    return seen == m_runtime.automationRunHistorySeenDates().cend() || *latest > *seen;
}

void StoreAutomations::beginAutomationRunCount(const QUuid& automationID)
{
    QHash<QUuid, qint64> counts = m_runtime.runningAutomationRunCounts();
    counts.insert(automationID, counts.value(automationID) + 1);
    m_runtime.setRunningAutomationRunCounts(counts);
}

void StoreAutomations::endAutomationRunCount(const QUuid& automationID)
{
    QHash<QUuid, qint64> counts = m_runtime.runningAutomationRunCounts();
    const auto entry = counts.find(automationID);
    if (entry == counts.end())
        return;
    if (*entry > 1)
        --*entry;
    else
        counts.erase(entry);
    m_runtime.setRunningAutomationRunCounts(counts);
}

// --- step outcomes of a job ---

std::pair<std::optional<Automation>, QString> StoreAutomations::revalidateAutomationForJob(
    const QUuid& id, const AutomationRunTrigger& trigger) const
{
    const Workbook workbook = m_store.workbook();
    const QList<Automation>& automations = workbook.automations();
    const auto found = std::find_if(
        automations.cbegin(), automations.cend(), [&](const Automation& automation) { return automation.id == id; });
    if (found == automations.cend())
        return { std::nullopt, QStringLiteral("Automation was deleted before it could run") };
    if (!found->isEnabled)
        return { std::nullopt, QStringLiteral("Automation was turned off before it could run") };
    const QList<AutomationAction> steps = found->resolvedActions();
    const bool reachesOutside = std::any_of(steps.cbegin(), steps.cend(), [](const AutomationAction& step) {
        return step.kind == AutomationActionKind::app || step.kind == AutomationActionKind::httpRequest
            || step.kind == AutomationActionKind::useAI || step.kind == AutomationActionKind::showNotification;
    });
    if (!reachesOutside)
        return { std::nullopt, QStringLiteral("Automation no longer has an app, HTTP, AI, or notification action") };
    if (!AutomationEngine::matches(*found, trigger, workbook))
        return { std::nullopt, QStringLiteral("Automation no longer matches this record") };
    const AutomationValidation validation = AutomationEngine::validate(
        *found, workbook, [this](const AutomationAction& action) { return hasSavedAppConnection(action); });
    if (!validation.isRunnable)
        return { std::nullopt, validation.message };
    return { *found, QStringLiteral("Ready") };
}

bool StoreAutomations::isOpenProject(const std::optional<QUuid>& projectID) const
{
    // A job's step can end after its project was closed and another opened: its outcome
    // belongs to the job's project, never to the one open now.
    return projectID && m_store.hasActiveDocument() && m_store.activeProjectID() == projectID;
}

namespace {

AutomationRunResult stepResult(const AutomationAction& action, const Automation& automation,
    const AutomationRunTrigger& trigger, AutomationRunStatus status, const QString& message,
    const std::optional<QString>& renderedValue)
{
    AutomationRunResult result;
    result.automationID = automation.id;
    result.automationName = automation.name;
    result.action = action;
    result.status = status;
    result.message = message;
    result.trigger = trigger;
    result.renderedValue = renderedValue;
    return result;
}

} // namespace

void StoreAutomations::recordSingleStepResult(
    const QUuid& projectID, const AutomationRunResult& result, qint64 applied, const QDateTime& startedAt)
{
    AutomationRunSummary summary;
    summary.matchedCount = 1;
    summary.appliedCount = applied;
    summary.results = { result };
    const Workbook workbook = m_store.workbook();
    recordAutomationRunHistory(
        { { projectID, result.trigger, workbook, workbook, summary, startedAt, QDateTime::currentDateTimeUtc() } });
}

void StoreAutomations::recordSkippedAutomationStep(const std::optional<QUuid>& projectID,
    const AutomationAction& action, const Automation& automation, const AutomationRunTrigger& trigger,
    const QString& message, const QDateTime& startedAt)
{
    if (projectID && !isOpenProject(projectID))
        return;
    if (projectID) {
        recordSingleStepResult(*projectID,
            stepResult(action, automation, trigger, AutomationRunStatus::skippedInvalid, message, std::nullopt), 0,
            startedAt);
    }
    m_store.setStatusText(message);
}

void StoreAutomations::recordFailedAutomationStep(const std::optional<QUuid>& projectID, const AutomationAction& action,
    const Automation& automation, const AutomationRunTrigger& trigger, const QString& message,
    const QDateTime& startedAt, const std::optional<QString>& renderedValue)
{
    if (projectID && !isOpenProject(projectID))
        return;
    if (projectID) {
        recordSingleStepResult(*projectID,
            stepResult(action, automation, trigger, AutomationRunStatus::failed, message, renderedValue), 0, startedAt);
    }
    m_store.setStatusText(message);
}

bool StoreAutomations::recordCompletedAutomationStep(const std::optional<QUuid>& projectID, const QString& output,
    const AutomationAction& action, const Automation& automation, const AutomationRunTrigger& trigger,
    const std::optional<QString>& renderedValue, AutomationRunContext& context, const QString& message,
    const QDateTime& startedAt)
{
    const AutomationStepOutput stepOutput { action.id, AutomationStepOutputKey::response, output.trimmed() };
    context.record(stepOutput);
    if (projectID && !isOpenProject(projectID))
        return false;
    refreshFormulaBarFromSelection();
    if (!projectID)
        return true;
    AutomationRunResult result
        = stepResult(action, automation, trigger, AutomationRunStatus::applied, message, renderedValue);
    result.actionOutput = stepOutput;
    AutomationRunSummary summary;
    summary.matchedCount = 1;
    summary.appliedCount = 1;
    summary.results = { result };
    const Workbook workbook = m_store.workbook();
    return recordAutomationRunHistory(
        { { *projectID, trigger, workbook, workbook, summary, startedAt, QDateTime::currentDateTimeUtc() } });
}

bool StoreAutomations::runWorkbookAutomationStep(const std::optional<QUuid>& projectID, const AutomationAction& action,
    const Automation& automation, const AutomationRunTrigger& trigger, AutomationRunContext& context,
    const QDateTime& startedAt)
{
    if (projectID && !isOpenProject(projectID))
        return false;
    Workbook workbook = m_store.workbook();
    const Workbook before = workbook;
    AutomationWorkbookIndex index;
    const AutomationEngine engine = engineForRuns(SavedConnections::none);
    const AutomationRunSummary summary = engine.execute(
        action, automation, trigger, workbook, context, &StoreAutomations::isWorkbookActionKind, {}, {}, index);
    m_store.setWorkbook(workbook);
    if (!finishWorkbookRun(projectID, trigger, before, workbook, summary, startedAt))
        return false;
    if (summary.appliedCount <= 0)
        return false;
    if (!projectID) {
        m_store.markFullSaveRequired();
        m_store.setIsDirty(true);
    }
    return true;
}

} // namespace zavovoz
