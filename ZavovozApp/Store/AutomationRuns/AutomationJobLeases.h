#pragma once
// The leases of the automation jobs this store runs: claiming a job row for the store's worker
// name, keeping the lease alive while the run lasts, and closing the row when the run ends.
// Every write addresses the job's own project file, whichever project is open. Owned by the
// store's automations area; main thread only.

#include "Model/Automation/AutomationJob.h"
#include "Persistence/Repository/AutomationJobQueue.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace zavovoz {

struct AppAutomationRunRequest;
class ProjectRepository;
class StatusLine;

class AutomationJobLeases {
public:
    static constexpr std::chrono::seconds leaseLength { 600 };
    static constexpr std::chrono::seconds renewalInterval { 60 };

    enum class ClaimResult {
        claimed, // the row is this store's until the lease runs out
        notClaimable, // finished, deleted, or another holds a live lease: nothing runs
        failed // the file could not be read or written: nothing runs either
    };

    AutomationJobLeases(StatusLine& status, ProjectRepository& repository, QString workerID,
        std::chrono::milliseconds interval = renewalInterval);
    ~AutomationJobLeases();
    AutomationJobLeases(const AutomationJobLeases&) = delete;
    AutomationJobLeases& operator=(const AutomationJobLeases&) = delete;

    const QString& workerID() const { return m_workerID; }

    // Writes a new job row of the project, with its automation as it is now; false when its
    // unique key is stored already. Throws when the file cannot be written.
    bool enqueueAutomationJob(const QUuid& projectID, const AutomationJob& job, const Automation& automation);

    // Claims the request's row for this store; a request without project or job has nothing
    // to claim and counts as claimed.
    ClaimResult claimAutomationJob(const AppAutomationRunRequest& request, const QDateTime& now);
    // A job this store has claimed elsewhere (a due scheduled job), so that its run is
    // finished under that claim.
    void holdClaimedJob(const AutomationJob& job);

    // The keeper renews the lease every interval until it is stopped, a renewal is refused or
    // fails. False (nothing started) without project or job.
    bool startAutomationJobLeaseKeeper(const AppAutomationRunRequest& request);
    // True while this store still holds the lease and it was extended; a failure puts
    // "Automation job lease could not be renewed" in the status line.
    bool renewAutomationJobLease(const QUuid& projectID, const QUuid& jobID, const QDateTime& now);
    // Succeeded when completed, else failed with the reason; a cancelled run of a request that
    // does not claim its job leaves the row for a later run. A row another store has taken over
    // is left to it.
    void finishAutomationJobRun(const AppAutomationRunRequest& request, bool didComplete, bool wasCancelled);
    // A job whose request never ran: failed with the reason while nobody else holds it; any
    // failure is dropped (the row then keeps its state).
    void failWaitingJob(const QUuid& projectID, const QUuid& jobID, const QString& message);
    // Stops the keeper and forgets the job.
    void stopAutomationJobLeaseKeeper(const AppAutomationRunRequest& request);

    bool isKeepingLease(const QUuid& jobID) const
    {
        const auto keeper = m_keepers.constFind(jobID);
        return keeper != m_keepers.cend() && (*keeper)->isActive();
    }
    // The jobs whose runs are in progress in this store.
    const QSet<QUuid>& activeAppAutomationJobIDs() const { return m_activeJobIDs; }
    void markJobActive(const QUuid& jobID) { m_activeJobIDs.insert(jobID); }
    // The connections kept open to the project files of the jobs run so far are closed; the
    // next call opens one again.
    void releaseConnections() { m_sessions.clear(); }

private:
    // The project file's connection kept while jobs run; throws when it cannot be opened.
    AutomationJobQueue::Session& session(const QUuid& projectID);
    // Runs `write` on the project's kept connection; a failure drops that connection, so
    // that the next write opens the file again, and is rethrown.
    template <class Write> auto onSession(const QUuid& projectID, Write&& write);
    void failJob(const QUuid& projectID, const QUuid& jobID, const QString& message);

    StatusLine& m_status;
    ProjectRepository& m_repository;
    QString m_workerID;
    std::chrono::milliseconds m_interval;
    QHash<QUuid, AutomationJob> m_claims;
    QHash<QUuid, std::shared_ptr<QTimer>> m_keepers;
    QSet<QUuid> m_activeJobIDs;
    std::map<QUuid, std::unique_ptr<AutomationJobQueue::Session>> m_sessions;
};

} // namespace zavovoz
