// Job rows are claimed, renewed and closed through the project file's job queue; each call
// finds the file through the library again, so a closed or switched project never redirects
// a write to another file.

#include "Store/AutomationRuns/AutomationJobLeases.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Context/StatusLine.h"
#include "Support/Logging.h"

#include <utility>

namespace zavovoz {

AutomationJobLeases::AutomationJobLeases(
    StatusLine& status, ProjectRepository& repository, QString workerID, std::chrono::milliseconds interval)
    : m_status(status)
    , m_repository(repository)
    , m_workerID(std::move(workerID))
    , m_interval(interval)
{
}

AutomationJobLeases::~AutomationJobLeases()
{
    for (const std::shared_ptr<QTimer>& keeper : std::as_const(m_keepers))
        keeper->stop();
}

// One connection per project, opened on first use. The reference holds until onSession drops the
// entry after a failure or releaseConnections clears the map; other projects' entries coming and
// going do not move it.
AutomationJobQueue::Session& AutomationJobLeases::session(const QUuid& projectID)
{
    auto found = m_sessions.find(projectID);
    if (found == m_sessions.end())
        found = m_sessions.emplace(projectID, std::make_unique<AutomationJobQueue::Session>(m_repository, projectID))
                    .first;
    return *found->second;
}

template <class Write> auto AutomationJobLeases::onSession(const QUuid& projectID, Write&& write)
{
    try {
        return write(session(projectID));
    } catch (...) {
        // The session `write` was using is destroyed here, so nothing may keep a reference to it
        // beyond the call. The exception goes on to the caller, which decides how to report it.
        m_sessions.erase(projectID);
        throw;
    }
}

bool AutomationJobLeases::enqueueAutomationJob(
    const QUuid& projectID, const AutomationJob& job, const Automation& automation)
{
    return onSession(
        projectID, [&](AutomationJobQueue::Session& jobs) { return jobs.enqueueAutomationJob(job, automation); });
}

AutomationJobLeases::ClaimResult AutomationJobLeases::claimAutomationJob(
    const AppAutomationRunRequest& request, const QDateTime& now)
{
    // Counts as claimed without an entry in m_claims. A request for a job claimed elsewhere needs
    // holdClaimedJob first, or finishAutomationJobRun finds no claim and leaves the completed row
    // alone.
    if (!request.claimsDurableJob || !request.projectID || !request.trigger.jobID)
        return ClaimResult::claimed;
    try {
        const std::optional<AutomationJob> claimed
            = onSession(*request.projectID, [&](AutomationJobQueue::Session& jobs) {
                  return jobs.claimAutomationJob(*request.trigger.jobID, m_workerID, now, leaseLength);
              });
        if (!claimed)
            return ClaimResult::notClaimable;
        // Kept as the queue returned it: finishAutomationJobRun hands this very claim back to
        // close the row.
        m_claims.insert(claimed->id, *claimed);
        return ClaimResult::claimed;
    } catch (const std::exception& failure) {
        // Running without the lease would let another window or the next opening run the
        // same outside steps again.
        Logging::error("AutomationRuns", QStringLiteral("job not claimed: ") + ProjectRepository::errorText(failure));
        m_status.setStatusText(QStringLiteral("Automation job could not be claimed"));
        return ClaimResult::failed;
    }
}

void AutomationJobLeases::holdClaimedJob(const AutomationJob& job) { m_claims.insert(job.id, job); }

// The first renewal comes one interval after the start, not at once, so the lease must be fresh
// when the keeper starts. With the default 60 s against a lease of 600 s, each renewal comes while
// about nine minutes are left.
bool AutomationJobLeases::startAutomationJobLeaseKeeper(const AppAutomationRunRequest& request)
{
    if (!request.projectID || !request.trigger.jobID)
        return false;
    const QUuid projectID = *request.projectID;
    const QUuid jobID = *request.trigger.jobID;
    // A keeper already running for this job is stopped before the insert below replaces it, so one
    // job never has two timers renewing it.
    if (const auto running = m_keepers.constFind(jobID); running != m_keepers.cend())
        (*running)->stop();
    auto keeper = std::make_shared<QTimer>();
    keeper->setTimerType(Qt::PreciseTimer);
    keeper->setInterval(m_interval);
    // The handler captures the plain pointer: a shared one held by the timer's own connection
    // would keep the timer alive for good.
    QTimer* timer = keeper.get();
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, projectID, jobID] {
        // The stopped timer stays in m_keepers until stopAutomationJobLeaseKeeper; isKeepingLease
        // already answers false for it.
        if (!renewAutomationJobLease(projectID, jobID, QDateTime::currentDateTimeUtc()))
            timer->stop();
    });
    m_keepers.insert(jobID, keeper);
    keeper->start();
    return true;
}

// False has two meanings the caller cannot tell apart: the queue refused the renewal, or the file
// failed. Only the failure is logged and shown in the status line.
bool AutomationJobLeases::renewAutomationJobLease(const QUuid& projectID, const QUuid& jobID, const QDateTime& now)
{
    try {
        return onSession(projectID, [&](AutomationJobQueue::Session& jobs) {
            return jobs.renewAutomationJobLease(jobID, m_workerID, now, leaseLength);
        });
    } catch (const std::exception& failure) {
        Logging::error("AutomationRuns", QStringLiteral("lease not renewed: ") + ProjectRepository::errorText(failure));
        m_status.setStatusText(QStringLiteral("Automation job lease could not be renewed"));
        return false;
    }
}

void AutomationJobLeases::failJob(const QUuid& projectID, const QUuid& jobID, const QString& message)
{
    try {
        onSession(projectID, [&](AutomationJobQueue::Session& jobs) {
            return jobs.failAutomationJob(jobID, m_workerID, message, QDateTime::currentDateTimeUtc());
        });
    } catch (const std::exception& failure) {
        Logging::error("AutomationRuns", QStringLiteral("job not failed: ") + ProjectRepository::errorText(failure));
        m_status.setStatusText(QStringLiteral("Scheduled automation job could not be failed"));
    }
}

// Same write as failJob, but a failure is only logged as a warning and the status line keeps its
// text.
void AutomationJobLeases::failWaitingJob(const QUuid& projectID, const QUuid& jobID, const QString& message)
{
    try {
        onSession(projectID, [&](AutomationJobQueue::Session& jobs) {
            return jobs.failAutomationJob(jobID, m_workerID, message, QDateTime::currentDateTimeUtc());
        });
    } catch (const std::exception& failure) {
        Logging::warning(
            "AutomationRuns", QStringLiteral("waiting job not failed: ") + ProjectRepository::errorText(failure));
    }
}

// Cancellation is looked at first, so a run that is both completed and cancelled is not closed as
// succeeded. This call neither stops the keeper nor drops the claim; stopAutomationJobLeaseKeeper
// has to come after it, since the completed case below still needs the claim.
void AutomationJobLeases::finishAutomationJobRun(
    const AppAutomationRunRequest& request, bool didComplete, bool wasCancelled)
{
    if (!request.projectID || !request.trigger.jobID)
        return;
    const QUuid projectID = *request.projectID;
    const QUuid jobID = *request.trigger.jobID;
    if (wasCancelled) {
        if (request.claimsDurableJob)
            failJob(projectID, jobID, QStringLiteral("Automation run was cancelled"));
        return;
    }
    if (!didComplete) {
        failJob(projectID, jobID, QStringLiteral("Automation did not complete"));
        return;
    }
    const auto claim = m_claims.constFind(jobID);
    if (claim == m_claims.cend()) {
        // Without this store's claim there is no lease to finish under; the row stays with
        // whoever holds it.
        Logging::warning("AutomationRuns", QStringLiteral("completed job without a claim left to its holder"));
        return;
    }
    try {
        const AutomationJob claimed = *claim;
        onSession(projectID, [&](AutomationJobQueue::Session& jobs) {
            return jobs.finishAutomationJob(claimed, QDateTime::currentDateTimeUtc());
        });
    } catch (const std::exception& failure) {
        Logging::error("AutomationRuns", QStringLiteral("job not completed: ") + ProjectRepository::errorText(failure));
        m_status.setStatusText(QStringLiteral("Automation job could not be completed"));
    }
}

// Writes nothing to the row, so a row not closed before this call stays as it is until its lease
// runs out. Calling it for a job that has no keeper or claim does no harm.
void AutomationJobLeases::stopAutomationJobLeaseKeeper(const AppAutomationRunRequest& request)
{
    if (!request.trigger.jobID)
        return;
    const QUuid jobID = *request.trigger.jobID;
    if (const auto keeper = m_keepers.constFind(jobID); keeper != m_keepers.cend()) {
        (*keeper)->stop();
        m_keepers.erase(keeper);
    }
    m_claims.remove(jobID);
    m_activeJobIDs.remove(jobID);
    // The connections are shared between jobs, so they close only when the last job is gone. With
    // two jobs running, the end of the first leaves them open for the renewals of the second.
    if (m_keepers.isEmpty() && m_claims.isEmpty() && m_activeJobIDs.isEmpty())
        releaseConnections();
}

} // namespace zavovoz
