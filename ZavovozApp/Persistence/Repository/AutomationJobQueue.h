#pragma once
// The durable queue of automation work in a project file (automation_jobs): enqueueing once
// per unique key, claiming the next due scheduled job under a lease, finishing a job whose
// lease the finisher still holds, and listing interactive jobs. The project-id operations
// open their own connection; the connection ones run in the caller's immediate transaction.
// Synchronous on the caller's thread; throws on failure. The repository owns this and must
// outlive it.

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationJob.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>

namespace zavovoz {

class ProjectRepository;
class SqliteConnection;
class SqliteRow;

class AutomationJobQueue {
public:
    explicit AutomationJobQueue(const ProjectRepository& repository)
        : m_repository(repository)
    {
    }

    // Inserts the jobs in one immediate transaction (busy rule included) and gives the number
    // inserted; a job whose unique key or id is already stored is skipped. An empty list gives
    // 0 without opening the file. A missing automation, schedule or table fails the whole list.
    qint64 enqueueAutomationJobs(const QList<AutomationJob>& jobs, const QUuid& projectID) const;
    // The same insertion inside the caller's immediate transaction; gives the number inserted.
    static qint64 enqueueAutomationJob(const QList<AutomationJob>& jobs, SqliteConnection& connection);

    // The next due scheduled job (pending, or running under a lease expired at `nowMilliseconds`
    // or never set),
    // claimed for `leaseOwner` until `leaseExpiresAt`; none when nothing is due. The caller holds
    // an immediate transaction around the call.
    static std::optional<AutomationJob> claimNextJob(SqliteConnection& connection, qint64 nowMilliseconds,
        const QString& leaseOwner, const QDateTime& leaseExpiresAt);

    // Claims one job for `leaseOwner` until `now` + `lease`: a pending job, or a running one
    // whose lease has expired or was never set (a running row without a lease has no holder
    // left to finish it). The claim counts an attempt, keeps the first start and clears the
    // last error. None when another holds a live lease or the job has ended or is deleted.
    // One immediate transaction under the busy rule.
    std::optional<AutomationJob> claimAutomationJob(const QUuid& projectID, const QUuid& jobID,
        const QString& leaseOwner, const QDateTime& now, std::chrono::milliseconds lease) const;
    // Moves the lease of a running job that `leaseOwner` holds to `now` + `lease`; false when
    // another holds it or it has ended. Busy failures are retried under the busy rule, so a
    // moment of contention never lets a held lease run out.
    bool renewAutomationJobLease(const QUuid& projectID, const QUuid& jobID, const QString& leaseOwner,
        const QDateTime& now, std::chrono::milliseconds lease) const;
    // Marks the job failed with `message` and clears its lease, unless it has ended or another
    // than `leaseOwner` holds a lease still running at `now` (a job taken over stays with its
    // new holder; an expired lease has no holder left). True
    // when the row changed. Busy rule included.
    bool failAutomationJob(const QUuid& projectID, const QUuid& jobID, const QString& leaseOwner,
        const QString& message, const QDateTime& now) const;

    // Marks the claimed job succeeded and clears its lease, but only while the lease is still the
    // one `claimed` holds (same owner, same attempt, still running): a job taken over after its
    // lease expired stays with its new holder. True when the job was marked.
    bool finishAutomationJob(const QUuid& projectID, const AutomationJob& claimed, const QDateTime& finishedAt) const;
    // The same on the caller's connection (a worker that claims and finishes on one), inside
    // or outside its transaction; the caller serialises its writes as for the claim.
    static bool finishAutomationJob(
        SqliteConnection& connection, const AutomationJob& claimed, const QDateTime& finishedAt);

    // The interactive jobs of one status, oldest first; a row that does not read fails the whole
    // listing. A read of a file whose schema is current (one that has been opened): it neither
    // migrates nor waits for another writer.
    QList<AutomationJob> automationJobs(const QUuid& projectID, AutomationJobStatus status) const;

    // Every claim notes the claiming process beside its lease owner. This lets the leases of
    // owners whose process has ended on this machine run out at `now`, so that their jobs are
    // claimable at once, and forgets those owners; the leases of owners that may still run
    // (this machine's live processes, other machines') stay. Gives the number of jobs let go.
    // The holders are read first, as automationJobs reads; only when one has ended is there one
    // immediate transaction under the busy rule, which lets the file's write gate go between
    // its attempts so that another writer of this process goes first.
    qint64 releaseLeasesOfEndedProcesses(const QUuid& projectID, const QDateTime& now) const;

    // The rows, claims, renewals and endings of one project's interactive jobs on one connection
    // kept open, with its statements prepared once: what a run of many jobs uses instead of
    // opening the file per call. The same rules as the calls above; each write holds the file's
    // write gate and runs under the busy rule. One thread at a time.
    class Session {
    public:
        Session(const ProjectRepository& repository, const QUuid& projectID);
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        // True when the row was inserted (false: its unique key or id is stored already). The
        // job's automation is written first in the same transaction, as it is at queueing, so
        // that a job queued before the project's next save has the automation it names in the
        // file and finds it when it is resumed; a trigger record the file does not hold yet
        // is left out of the row (the trigger it keeps names it).
        bool enqueueAutomationJob(const AutomationJob& job, const Automation& automation);
        std::optional<AutomationJob> claimAutomationJob(
            const QUuid& jobID, const QString& leaseOwner, const QDateTime& now, std::chrono::milliseconds lease);
        bool renewAutomationJobLease(
            const QUuid& jobID, const QString& leaseOwner, const QDateTime& now, std::chrono::milliseconds lease);
        bool failAutomationJob(
            const QUuid& jobID, const QString& leaseOwner, const QString& message, const QDateTime& now);
        bool finishAutomationJob(const AutomationJob& claimed, const QDateTime& finishedAt);

    private:
        struct Statements;
        const ProjectRepository& m_repository;
        std::unique_ptr<Statements> m_statements;
    };

    // One row of the job columns in table order without deleted_at. Unknown status text reads as
    // pending, kind text other than "interactive" as scheduled; a required id that is not UUID
    // text throws ProjectRepositoryError projectNotFound.
    static AutomationJob jobFromRow(const SqliteRow& row);

private:
    const ProjectRepository& m_repository;
};

} // namespace zavovoz
