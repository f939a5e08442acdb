// The job queue of a project file. Every statement lists the job columns in table order, and
// every value is bound.

#include "Persistence/Repository/AutomationJobQueue.h"

#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/AutomationRows.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/SqliteStatement.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/ProcessIdentity.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QStringList>

#include <sqlite3.h>

namespace zavovoz {

namespace {

// Work on a project file in one immediate transaction, under its write gate and the busy rule.
template <class Body>
auto jobQueueProjectTransaction(const ProjectRepository& repository, const QUuid& projectID, Body&& body)
{
    // The project is looked up before the gate is taken, because the gate is found by the file's
    // path. The database is declared after the gate, so it is destroyed first and the gate is
    // still held while it goes.
    const ProjectLocation location = repository.projectLocation(projectID);
    WriteGateLock gate(ProjectWriteGateRegistry::gate(location.dbPath));
    ProjectDatabase database = repository.openProjectDatabase(location.dbPath);
    // A busy file makes the rule run the body again from its start, so a body must set up its
    // counters and results inside itself.
    return ProjectRepository::withImmediateTransaction(database.connection(), body, repository.busyRetryPolicy());
}

// Work on a project file that is open in a window, in one immediate transaction under the busy
// rule, holding the write gate for each attempt only. While another process holds the file's
// write lock an attempt fails at once, and the pause before the next one leaves the gate to
// this process's other writers: a save that comes meanwhile never waits behind bookkeeping.
template <class Body>
auto yieldingProjectTransaction(const ProjectRepository& repository, const QUuid& projectID, Body&& body)
{
    const QString path = repository.projectLocation(projectID).dbPath;
    const BusyRetryPolicy& rule = repository.busyRetryPolicy();
    // The inner transaction gets a copy of the rule with no time to retry. A busy file then throws
    // out to the outer run, whose pause comes after the gate of that attempt has been released;
    // with the full rule inside, the retries would all happen with the gate held.
    BusyRetryPolicy oneAttempt = rule;
    oneAttempt.deadline = std::chrono::milliseconds(0);
    std::optional<SqliteConnection> connection;
    return rule.run([&] {
        // The connection lives outside the attempt and is opened once. If opening itself fails,
        // the optional stays empty and the next attempt opens again.
        if (!connection) {
            // No wait inside the engine: the rule's pauses do the waiting, outside the gate.
            connection.emplace(ProjectRepository::openStoredFile(
                path, ProjectFileCheck::StoredFile::project, ProjectRepository::Opening::existingOnly, 0));
        }
        WriteGateLock gate(ProjectWriteGateRegistry::gate(path));
        return ProjectRepository::withImmediateTransaction(*connection, body, oneAttempt);
    });
}

// A read of a project file that is open in a window: its schema was brought up to date when
// it opened, so the read neither migrates nor takes the write gate. Through the write-ahead
// log it goes on while another process holds the file's write lock, so the bookkeeping of
// automation runs never queues in front of a save waiting for that lock.
template <class Body> auto readOpenProjectFile(const ProjectRepository& repository, const QUuid& projectID, Body&& body)
{
    const QString path = repository.projectLocation(projectID).dbPath;
    return repository.busyRetryPolicy().run([&] {
        // Each attempt has a connection of its own, gone when the attempt returns, so the body
        // must hand back plain values and nothing that still reads from the connection.
        SqliteConnection connection = ProjectRepository::openStoredFile(path, ProjectFileCheck::StoredFile::project,
            ProjectRepository::Opening::existingOnly, repository.busyRetryPolicy().busyTimeoutMilliseconds);
        return body(connection);
    });
}

// Nineteen columns but eighteen placeholders: deleted_at is a literal NULL between finished_at and
// kind. OR IGNORE passes over a row that breaks a uniqueness constraint without an error, so the
// change count is the one sign of whether the job went in.
const QString insertJobStatement
    = QStringLiteral("INSERT OR IGNORE INTO automation_jobs (\n"
                     "    id, automation_id, schedule_id, trigger_table_id, trigger_record_id,\n"
                     "    scheduled_for, unique_key, status, attempt_count, lease_owner, lease_expires_at,\n"
                     "    error_message, created_at, updated_at, started_at, finished_at, deleted_at,\n"
                     "    kind, trigger_payload_json\n"
                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)");

// SQLite answers for the last INSERT, UPDATE or DELETE completed on the same connection, so this
// has to be asked before any further write there.
const QString changesQuery = QStringLiteral("SELECT changes()");

// Due means pending, or running under a lease that has expired or was never set (such a row
// has no holder left to finish it). Each kind is asked in a branch of its own and the merge
// stops at the first row; one WHERE with OR sorted every scheduled job of the file on every
// claim. The pending branch walks the claim index in order; the running ones read only the
// rows without a lease and the expired leases from the kind and status index, which holds the
// lease expiry, rather than looking past every lease still held (left to itself, the planner
// walks the claim index through every running row for the rows without a lease).
const QString dueJobQuery
    = QStringLiteral("SELECT id, scheduled_for, created_at\n"
                     "FROM automation_jobs\n"
                     "WHERE deleted_at IS NULL AND status = ? AND kind = ? AND scheduled_for <= ?\n"
                     "UNION ALL\n"
                     "SELECT id, scheduled_for, created_at\n"
                     "FROM automation_jobs INDEXED BY idx_automation_jobs_kind_status\n"
                     "WHERE deleted_at IS NULL AND status = ? AND kind = ? AND scheduled_for <= ?\n"
                     "  AND lease_expires_at IS NULL\n"
                     "UNION ALL\n"
                     "SELECT id, scheduled_for, created_at\n"
                     "FROM automation_jobs\n"
                     "WHERE deleted_at IS NULL AND status = ? AND kind = ? AND scheduled_for <= ?\n"
                     "  AND lease_expires_at IS NOT NULL AND lease_expires_at <= ?\n"
                     "ORDER BY scheduled_for ASC, created_at ASC, id ASC\n"
                     "LIMIT 1");

// The status is not tested again here, so this must run in the same write transaction as the query
// that chose the id; otherwise another process could claim the job in between. COALESCE keeps the
// start of the first attempt when a job is taken over.
const QString claimJobStatement
    = QStringLiteral("UPDATE automation_jobs\n"
                     "SET status = ?, attempt_count = attempt_count + 1, lease_owner = ?, lease_expires_at = ?,\n"
                     "    started_at = COALESCE(started_at, ?), updated_at = ?, error_message = NULL\n"
                     "WHERE id = ? AND deleted_at IS NULL");

// The order is the one jobFromRow() reads by index. deleted_at is left out, so kind is column 16
// and the payload 17. It must stay above the queries that append to it, since constants of one
// file are initialised in the order they are written.
const QString jobColumns
    = QStringLiteral("SELECT id, automation_id, schedule_id, trigger_table_id, trigger_record_id,\n"
                     "       scheduled_for, unique_key, status, attempt_count, lease_owner, lease_expires_at,\n"
                     "       error_message, created_at, updated_at, started_at, finished_at,\n"
                     "       kind, trigger_payload_json\n"
                     "FROM automation_jobs\n");

const QString claimedJobQuery
    = jobColumns + QStringLiteral("WHERE id = ? AND status = ? AND lease_owner = ? AND deleted_at IS NULL\nLIMIT 1");

// One job by id: pending, or running under a lease that is gone or has expired.
const QString claimJobByIDStatement
    = QStringLiteral("UPDATE automation_jobs\n"
                     "SET status = ?, attempt_count = attempt_count + 1, lease_owner = ?, lease_expires_at = ?,\n"
                     "    started_at = COALESCE(started_at, ?), updated_at = ?, error_message = NULL\n"
                     "WHERE id = ? AND deleted_at IS NULL\n"
                     "  AND (\n"
                     "      status = ?\n"
                     "      OR (status = ? AND (lease_expires_at IS NULL OR lease_expires_at <= ?))\n"
                     "  )");

// The expiry is not tested: an owner whose lease has run out can still renew it as long as nobody
// else has claimed the job. After a takeover by another owner, no row matches.
const QString renewLeaseStatement
    = QStringLiteral("UPDATE automation_jobs\n"
                     "SET lease_expires_at = ?, updated_at = ?\n"
                     "WHERE id = ? AND deleted_at IS NULL AND status = ? AND lease_owner = ?");

// The owner may fail its job at any time; another caller only when the job has no owner, no expiry
// or an expired lease. With a lease until 5000, a stranger changes nothing at 4000 and succeeds at
// 5000. A job that has already succeeded or failed is in neither accepted status and keeps its
// outcome.
const QString failJobStatement = QStringLiteral("UPDATE automation_jobs\n"
                                                "SET status = ?, lease_owner = NULL, lease_expires_at = NULL,\n"
                                                "    error_message = ?, finished_at = ?, updated_at = ?\n"
                                                "WHERE id = ? AND deleted_at IS NULL AND status IN (?, ?)\n"
                                                "  AND (lease_owner IS NULL OR lease_owner = ?\n"
                                                "       OR lease_expires_at IS NULL OR lease_expires_at <= ?)");

const QString jobsOfStatusQuery = jobColumns
    + QStringLiteral("WHERE deleted_at IS NULL AND kind = ? AND status = ?\nORDER BY created_at ASC, id ASC");

// The lease is the claim's: its owner and its attempt. Any later claim, by whoever, counts
// another attempt, so an old holder can never finish a job that was taken over.
const QString finishJobStatement = QStringLiteral("UPDATE automation_jobs\n"
                                                  "SET status = ?, lease_owner = NULL, lease_expires_at = NULL,\n"
                                                  "    finished_at = ?, updated_at = ?, error_message = NULL\n"
                                                  "WHERE id = ? AND deleted_at IS NULL\n"
                                                  "  AND status = ? AND lease_owner = ? AND attempt_count = ?");

// The claiming process beside its lease owner; an owner is one store of one process, so its
// first row stands.
const QString noteHolderStatement
    = QStringLiteral("INSERT OR IGNORE INTO automation_lease_holders (lease_owner, process, recorded_at)\n"
                     "VALUES (?, ?, ?)");

const QString leaseHoldersQuery = QStringLiteral("SELECT lease_owner, process FROM automation_lease_holders");

// Only leases still in force are cut short. One that has expired already, or was never set, fails
// the last test, so it is neither touched nor counted. The status stays running: an expiry equal
// to now already counts as expired for the claims, which compare with <=.
const QString expireLeasesStatement = QStringLiteral("UPDATE automation_jobs\n"
                                                     "SET lease_expires_at = ?, updated_at = ?\n"
                                                     "WHERE deleted_at IS NULL AND status = ? AND lease_owner = ?\n"
                                                     "  AND lease_expires_at > ?");

const QString forgetHolderStatement = QStringLiteral("DELETE FROM automation_lease_holders WHERE lease_owner = ?");

const QString& thisProcess()
{
    // Worked out on the first call and kept until the process ends; C++ makes this initialisation
    // safe when several threads arrive together.
    static const QString identity = ProcessIdentity::current();
    return identity;
}

// Shared by the plain and the prepared form of noteHolderStatement, in its column order: owner,
// process, time recorded.
QList<SqlValue> holderBindings(const QString& leaseOwner, qint64 time)
{
    return { SqlValue(leaseOwner), SqlValue(thisProcess()), SqlValue(time) };
}

// An absent time has to become NULL and not 0: the lease conditions tell a lease that was never
// set from one that expired, and COALESCE fills started_at only when it is NULL.
SqlValue optionalTime(const std::optional<QDateTime>& time)
{
    return time ? SqlValue(TimeStamps::milliseconds(*time)) : SqlValue::null();
}

// One value for each placeholder of insertJobStatement, in its order; kind and payload come last,
// after the literal NULL for deleted_at. A column added there needs its value at the same place
// here.
QList<SqlValue> insertBindings(const AutomationJob& job)
{
    return { SqlValue::uuid(job.id), SqlValue::uuid(job.automationID), SqlValue::optionalUuid(job.scheduleID),
        SqlValue::uuid(job.triggerTableID), SqlValue::optionalUuid(job.triggerRecordID),
        SqlValue(TimeStamps::milliseconds(job.scheduledFor)), SqlValue(job.uniqueKey), SqlValue(rawValue(job.status)),
        SqlValue(job.attemptCount), SqlValue::optionalText(job.leaseOwner), optionalTime(job.leaseExpiresAt),
        SqlValue::optionalText(job.errorMessage), SqlValue(TimeStamps::milliseconds(job.createdAt)),
        SqlValue(TimeStamps::milliseconds(job.updatedAt)), optionalTime(job.startedAt), optionalTime(job.finishedAt),
        SqlValue(rawValue(job.kind)), SqlValue::optionalText(job.triggerPayloadJSON) };
}

// SELECT changes() as the count of the statement just run; 0 without a row.
qint64 lastChanges(SqliteConnection& connection)
{
    qint64 changes = 0;
    connection.queryFirst(changesQuery, {}, [&](const SqliteRow& row) { changes = RowReaders::rowInt(row, 0); });
    return changes;
}

} // namespace

// All the jobs go in together or, on an error, not at all. A job passed over as a duplicate is no
// error and merely lowers the result: three jobs with one duplicate give 2.
qint64 AutomationJobQueue::enqueueAutomationJobs(const QList<AutomationJob>& jobs, const QUuid& projectID) const
{
    // With nothing to insert, the file is neither opened nor locked.
    if (jobs.isEmpty())
        return 0;
    // The count is that of the attempt that commits: a busy retry starts over from 0.
    return jobQueueProjectTransaction(
        m_repository, projectID, [&](SqliteConnection& connection) { return enqueueAutomationJob(jobs, connection); });
}

// Takes no gate and begins no transaction, so the inserts belong to whatever transaction the
// caller has open on this connection.
qint64 AutomationJobQueue::enqueueAutomationJob(const QList<AutomationJob>& jobs, SqliteConnection& connection)
{
    qint64 inserted = 0;
    for (const AutomationJob& job : jobs) {
        connection.execute(insertJobStatement, insertBindings(job));
        if (lastChanges(connection) > 0)
            ++inserted;
    }
    return inserted;
}

// Picks the earliest due job of the scheduled kind, marks it as claimed and reads it back; the
// caller supplies the write transaction that holds the three steps together. At 1000, a pending
// job set for 900 comes back running with attempt 1 and start 1000. If its lease then expires, the
// next claim returns it with attempt 2 and the same start.
std::optional<AutomationJob> AutomationJobQueue::claimNextJob(
    SqliteConnection& connection, qint64 nowMilliseconds, const QString& leaseOwner, const QDateTime& leaseExpiresAt)
{
    const QString running = rawValue(AutomationJobStatus::running);
    std::optional<QUuid> dueID;
    const SqlValue scheduled(rawValue(AutomationJobKind::scheduled));
    // Ten values for the three branches: status, kind and time for the pending jobs, the same
    // three for running jobs without a lease, then those three and the time once more for expired
    // leases.
    connection.queryFirst(dueJobQuery,
        { SqlValue(rawValue(AutomationJobStatus::pending)), scheduled, SqlValue(nowMilliseconds), SqlValue(running),
            scheduled, SqlValue(nowMilliseconds), SqlValue(running), scheduled, SqlValue(nowMilliseconds),
            SqlValue(nowMilliseconds) },
        [&](const SqliteRow& row) { dueID = RowReaders::storedUUID(row, 0); });
    if (!dueID)
        return std::nullopt;
    connection.execute(claimJobStatement,
        { SqlValue(running), SqlValue(leaseOwner), SqlValue(TimeStamps::milliseconds(leaseExpiresAt)),
            SqlValue(nowMilliseconds), SqlValue(nowMilliseconds), SqlValue::uuid(*dueID) });
    if (lastChanges(connection) <= 0)
        return std::nullopt;
    // The row is read again after the update because the caller needs the new attempt_count:
    // finishAutomationJob() matches on it.
    std::optional<AutomationJob> claimed;
    connection.queryFirst(claimedJobQuery, { SqlValue::uuid(*dueID), SqlValue(running), SqlValue(leaseOwner) },
        [&](const SqliteRow& row) { claimed = jobFromRow(row); });
    // Without this row, releaseLeasesOfEndedProcesses() could not connect the lease to a process,
    // and the job would wait for its lease to expire.
    if (claimed)
        connection.execute(noteHolderStatement, holderBindings(leaseOwner, nowMilliseconds));
    return claimed;
}

// Claims one given job, whatever its kind and even if its scheduled time is still ahead. Nothing
// comes back when the id is unknown, the job is deleted or already over, or a lease on it is still
// in force, including a lease of the same owner.
std::optional<AutomationJob> AutomationJobQueue::claimAutomationJob(const QUuid& projectID, const QUuid& jobID,
    const QString& leaseOwner, const QDateTime& now, std::chrono::milliseconds lease) const
{
    const qint64 time = TimeStamps::milliseconds(now);
    const QString running = rawValue(AutomationJobStatus::running);
    return jobQueueProjectTransaction(
        m_repository, projectID, [&](SqliteConnection& connection) -> std::optional<AutomationJob> {
            // Test and claim are a single UPDATE, so no separate look at the job is needed first.
            // The expiry is counted from the caller's time: at 1000 with a lease of 30000 ms it
            // becomes 31000.
            connection.execute(claimJobByIDStatement,
                { SqlValue(running), SqlValue(leaseOwner), SqlValue(time + qint64(lease.count())), SqlValue(time),
                    SqlValue(time), SqlValue::uuid(jobID), SqlValue(rawValue(AutomationJobStatus::pending)),
                    SqlValue(running), SqlValue(time) });
            if (lastChanges(connection) <= 0)
                return std::nullopt;
            std::optional<AutomationJob> claimed;
            connection.queryFirst(claimedJobQuery, { SqlValue::uuid(jobID), SqlValue(running), SqlValue(leaseOwner) },
                [&](const SqliteRow& row) { claimed = jobFromRow(row); });
            if (claimed)
                connection.execute(noteHolderStatement, holderBindings(leaseOwner, time));
            return claimed;
        });
}

// False tells the holder that the job is no longer its own: another owner has claimed it, or it is
// finished, failed or deleted. The new expiry counts from now and not from the old one: a lease
// until 31000, renewed at 20000 for 30000 ms, runs until 50000.
bool AutomationJobQueue::renewAutomationJobLease(const QUuid& projectID, const QUuid& jobID, const QString& leaseOwner,
    const QDateTime& now, std::chrono::milliseconds lease) const
{
    const qint64 time = TimeStamps::milliseconds(now);
    return jobQueueProjectTransaction(m_repository, projectID, [&](SqliteConnection& connection) {
        connection.execute(renewLeaseStatement,
            { SqlValue(time + qint64(lease.count())), SqlValue(time), SqlValue::uuid(jobID),
                SqlValue(rawValue(AutomationJobStatus::running)), SqlValue(leaseOwner) });
        return lastChanges(connection) > 0;
    });
}

// Also works on a job that was never claimed, since pending is an accepted status. False means
// that nothing was changed, because the job is already over or deleted, or another owner's lease
// is still in force.
bool AutomationJobQueue::failAutomationJob(const QUuid& projectID, const QUuid& jobID, const QString& leaseOwner,
    const QString& message, const QDateTime& now) const
{
    const qint64 time = TimeStamps::milliseconds(now);
    return jobQueueProjectTransaction(m_repository, projectID, [&](SqliteConnection& connection) {
        connection.execute(failJobStatement,
            { SqlValue(rawValue(AutomationJobStatus::failed)), SqlValue(message), SqlValue(time), SqlValue(time),
                SqlValue::uuid(jobID), SqlValue(rawValue(AutomationJobStatus::pending)),
                SqlValue(rawValue(AutomationJobStatus::running)), SqlValue(leaseOwner), SqlValue(time) });
        return lastChanges(connection) > 0;
    });
}

bool AutomationJobQueue::finishAutomationJob(
    const QUuid& projectID, const AutomationJob& claimed, const QDateTime& finishedAt) const
{
    // A job value without an owner was not obtained by a claim, so it is turned away before the
    // file is opened or the gate taken.
    if (!claimed.leaseOwner)
        return false;
    const ProjectLocation location = m_repository.projectLocation(projectID);
    WriteGateLock gate(ProjectWriteGateRegistry::gate(location.dbPath));
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    // No explicit transaction is begun: a single UPDATE is atomic by itself in SQLite.
    return finishAutomationJob(database.connection(), claimed, finishedAt);
}

// Runs on the caller's connection, so that finishing can commit together with other work done
// there; the gate is then the caller's concern.
bool AutomationJobQueue::finishAutomationJob(
    SqliteConnection& connection, const AutomationJob& claimed, const QDateTime& finishedAt)
{
    if (!claimed.leaseOwner)
        return false;
    const qint64 finished = TimeStamps::milliseconds(finishedAt);
    // The attempt decides, not the expiry. A holder whose lease ran out may still finish if nobody
    // took the job. If it claimed attempt 1 and a later claim made it attempt 2, its update
    // matches no row and it gets false, even when the owner is the same.
    return connection.execute(finishJobStatement,
               { SqlValue(rawValue(AutomationJobStatus::succeeded)), SqlValue(finished), SqlValue(finished),
                   SqlValue::uuid(claimed.id), SqlValue(rawValue(AutomationJobStatus::running)),
                   SqlValue(*claimed.leaseOwner), SqlValue(claimed.attemptCount) })
        > 0;
}

// Lists jobs of the interactive kind only, oldest first; scheduled jobs with the same status are
// left out.
QList<AutomationJob> AutomationJobQueue::automationJobs(const QUuid& projectID, AutomationJobStatus status) const
{
    return readOpenProjectFile(m_repository, projectID, [&](SqliteConnection& connection) {
        // Created inside the body so that a retry after a busy read starts with an empty list and
        // no job appears twice.
        QList<AutomationJob> jobs;
        connection.query(jobsOfStatusQuery,
            { SqlValue(rawValue(AutomationJobKind::interactive)), SqlValue(rawValue(status)) },
            [&](const SqliteRow& row) { jobs.append(jobFromRow(row)); });
        return jobs;
    });
}

namespace {

// The lease owners whose process has ended on this machine.
QStringList endedLeaseOwners(SqliteConnection& connection)
{
    QStringList ended;
    // Whether a process still runs cannot be asked in SQL, so every holder row is read and tested
    // here.
    connection.query(leaseHoldersQuery, {}, [&](const SqliteRow& row) {
        if (ProcessIdentity::hasEnded(row.text(1)))
            ended.append(row.text(0));
    });
    return ended;
}

} // namespace

// Lets the jobs of ended processes be claimed now instead of when their leases run out. The result
// counts jobs, not owners: an ended owner with two leases in force and one already expired adds 2.
qint64 AutomationJobQueue::releaseLeasesOfEndedProcesses(const QUuid& projectID, const QDateTime& now) const
{
    // Mostly no holder has ended: then the file is only read, and nothing waits for its lock.
    if (readOpenProjectFile(m_repository, projectID, endedLeaseOwners).isEmpty())
        return 0;
    const qint64 time = TimeStamps::milliseconds(now);
    return yieldingProjectTransaction(m_repository, projectID, [&](SqliteConnection& connection) {
        // The owners are read again under the write lock, because another process may have
        // released them since the first look; that one only decides whether the lock is worth
        // taking.
        const QStringList ended = endedLeaseOwners(connection);
        qint64 released = 0;
        for (const QString& owner : std::as_const(ended)) {
            connection.execute(expireLeasesStatement,
                { SqlValue(time), SqlValue(time), SqlValue(rawValue(AutomationJobStatus::running)), SqlValue(owner),
                    SqlValue(time) });
            // The count must be taken before the DELETE below, after which changes() would speak
            // of the holder row instead.
            released += lastChanges(connection);
            // The holder is forgotten even if none of its leases was in force. If its row stayed,
            // every later call would find the ended process again and take the write lock for
            // nothing.
            connection.execute(forgetHolderStatement, { SqlValue(owner) });
        }
        return released;
    });
}

// What a session keeps between calls: the open file and its statements, compiled once, so that a
// call needs neither to open the file nor to parse SQL.
struct AutomationJobQueue::Session::Statements {
    // Must stay the first member. The statements are prepared from this connection, and members
    // are destroyed in reverse order, so the statements go before the connection they belong to.
    ProjectDatabase database;
    SqliteStatement insert;
    SqliteStatement claim;
    SqliteStatement noteHolder;
    SqliteStatement claimed;
    SqliteStatement renew;
    SqliteStatement fail;
    SqliteStatement finish;

    // The initialisers use the member and not the parameter, which has been moved from by then.
    explicit Statements(ProjectDatabase opened)
        : database(std::move(opened))
        , insert(database.connection().prepare(insertJobStatement))
        , claim(database.connection().prepare(claimJobByIDStatement))
        , noteHolder(database.connection().prepare(noteHolderStatement))
        , claimed(database.connection().prepare(claimedJobQuery))
        , renew(database.connection().prepare(renewLeaseStatement))
        , fail(database.connection().prepare(failJobStatement))
        , finish(database.connection().prepare(finishJobStatement))
    {
    }

    // Runs one prepared write and gives the rows it changed; the statement is ready again after.
    qint64 write(SqliteStatement& statement, const QList<SqlValue>& bindings)
    {
        // An earlier run may have ended in an exception half-way, and SQLite refuses to bind
        // values to a statement that is still in progress.
        statement.reset();
        statement.bindAll(bindings);
        while (statement.step()) { }
        statement.reset();
        // Read straight from the SQLite handle, which saves the extra query of lastChanges(); an
        // insert passed over by OR IGNORE gives 0.
        return sqlite3_changes(database.connection().handle());
    }

    // Under the file's write gate, in one immediate transaction under the busy rule.
    template <class Body> auto transaction(const ProjectRepository& repository, Body&& body)
    {
        // The gate is held for one call and not for the life of the session, so an open session
        // does not keep other writers out between its calls.
        WriteGateLock gate(ProjectWriteGateRegistry::gate(database.path()));
        return ProjectRepository::withImmediateTransaction(
            database.connection(), [&](SqliteConnection&) { return body(); }, repository.busyRetryPolicy());
    }
};

// The path is looked up once: the session stays with the file it opened, and keeps it open until
// it is destroyed.
AutomationJobQueue::Session::Session(const ProjectRepository& repository, const QUuid& projectID)
    : m_repository(repository)
    , m_statements(
          std::make_unique<Statements>(repository.openProjectDatabase(repository.projectLocation(projectID).dbPath)))
{
}

// Defined here, where Statements is a complete type, as the unique_ptr needs that in order to
// delete it.
AutomationJobQueue::Session::~Session() = default;

// Saves the automation and then its job in one transaction, so an error in either leaves neither
// behind. False means that the insert was passed over as a duplicate.
bool AutomationJobQueue::Session::enqueueAutomationJob(const AutomationJob& job, const Automation& automation)
{
    Statements& statements = *m_statements;
    return statements.transaction(m_repository, [&] {
        SqliteConnection& connection = statements.database.connection();
        AutomationRows::saveOneAutomation(automation, connection, job.createdAt);
        AutomationJob written = job;
        // If the triggering record is gone, the job is stored without it and does not name a row
        // that no longer exists. As the check is made inside the write transaction, the record
        // cannot disappear between check and insert. Only the copy is changed; the caller's job
        // keeps its record id.
        if (written.triggerRecordID
            && !connection.queryFirst(QStringLiteral("SELECT 1 FROM records WHERE id = ?"),
                { SqlValue::uuid(*written.triggerRecordID) }, [](const SqliteRow&) {}))
            written.triggerRecordID.reset();
        return statements.write(statements.insert, insertBindings(written)) > 0;
    });
}

// Follows the same rules as the queue's own claimAutomationJob(), with the prepared statements on
// the session's open connection.
std::optional<AutomationJob> AutomationJobQueue::Session::claimAutomationJob(
    const QUuid& jobID, const QString& leaseOwner, const QDateTime& now, std::chrono::milliseconds lease)
{
    const qint64 time = TimeStamps::milliseconds(now);
    const QString running = rawValue(AutomationJobStatus::running);
    Statements& statements = *m_statements;
    return statements.transaction(m_repository, [&]() -> std::optional<AutomationJob> {
        if (statements.write(statements.claim,
                { SqlValue(running), SqlValue(leaseOwner), SqlValue(time + qint64(lease.count())), SqlValue(time),
                    SqlValue(time), SqlValue::uuid(jobID), SqlValue(rawValue(AutomationJobStatus::pending)),
                    SqlValue(running), SqlValue(time) })
            <= 0)
            return std::nullopt;
        SqliteStatement& read = statements.claimed;
        read.reset();
        read.bindAll({ SqlValue::uuid(jobID), SqlValue(running), SqlValue(leaseOwner) });
        std::optional<AutomationJob> claimed;
        if (read.step())
            claimed = jobFromRow(read.row());
        // The statement has been stepped only once and would otherwise stay active, keeping its
        // read open past the commit. The row is converted before this point, because it is no
        // longer available after the reset.
        read.reset();
        if (claimed)
            statements.write(statements.noteHolder, holderBindings(leaseOwner, time));
        return claimed;
    });
}

bool AutomationJobQueue::Session::renewAutomationJobLease(
    const QUuid& jobID, const QString& leaseOwner, const QDateTime& now, std::chrono::milliseconds lease)
{
    const qint64 time = TimeStamps::milliseconds(now);
    Statements& statements = *m_statements;
    return statements.transaction(m_repository, [&] {
        return statements.write(statements.renew,
                   { SqlValue(time + qint64(lease.count())), SqlValue(time), SqlValue::uuid(jobID),
                       SqlValue(rawValue(AutomationJobStatus::running)), SqlValue(leaseOwner) })
            > 0;
    });
}

// The conditions are those of failJobStatement, so a caller that is not the owner can fail the job
// only if no lease on it is in force.
bool AutomationJobQueue::Session::failAutomationJob(
    const QUuid& jobID, const QString& leaseOwner, const QString& message, const QDateTime& now)
{
    const qint64 time = TimeStamps::milliseconds(now);
    Statements& statements = *m_statements;
    return statements.transaction(m_repository, [&] {
        return statements.write(statements.fail,
                   { SqlValue(rawValue(AutomationJobStatus::failed)), SqlValue(message), SqlValue(time), SqlValue(time),
                       SqlValue::uuid(jobID), SqlValue(rawValue(AutomationJobStatus::pending)),
                       SqlValue(rawValue(AutomationJobStatus::running)), SqlValue(leaseOwner), SqlValue(time) })
            > 0;
    });
}

// Expects the value a claim returned, unchanged: its owner and attempt count are compared with the
// row, and a value from before a later claim gives false.
bool AutomationJobQueue::Session::finishAutomationJob(const AutomationJob& claimed, const QDateTime& finishedAt)
{
    if (!claimed.leaseOwner)
        return false;
    const qint64 finished = TimeStamps::milliseconds(finishedAt);
    Statements& statements = *m_statements;
    return statements.transaction(m_repository, [&] {
        return statements.write(statements.finish,
                   { SqlValue(rawValue(AutomationJobStatus::succeeded)), SqlValue(finished), SqlValue(finished),
                       SqlValue::uuid(claimed.id), SqlValue(rawValue(AutomationJobStatus::running)),
                       SqlValue(*claimed.leaseOwner), SqlValue(claimed.attemptCount) })
            > 0;
    });
}

// Reads a row by position, so it fits only queries that begin with jobColumns; a column added or
// moved there shifts the indexes here.
AutomationJob AutomationJobQueue::jobFromRow(const SqliteRow& row)
{
    using R = RowReaders;
    AutomationJob job;
    job.id = R::storedUUID(row, 0);
    job.automationID = R::storedUUID(row, 1);
    job.scheduleID = R::rowUUID(row, 2);
    job.triggerTableID = R::storedUUID(row, 3);
    job.triggerRecordID = R::rowUUID(row, 4);
    job.scheduledFor = R::rowDate(row, 5);
    job.uniqueKey = row.text(6);
    // A status text that is not recognised is read as pending and does not make the whole read
    // fail.
    job.status = automationJobStatusFromRawValue(row.text(7)).value_or(AutomationJobStatus::pending);
    job.attemptCount = R::rowInt(row, 8);
    job.leaseOwner = R::rowString(row, 9);
    job.leaseExpiresAt = R::rowOptionalDate(row, 10);
    job.errorMessage = R::rowString(row, 11);
    job.createdAt = R::rowDate(row, 12);
    job.updatedAt = R::rowDate(row, 13);
    job.startedAt = R::rowOptionalDate(row, 14);
    job.finishedAt = R::rowOptionalDate(row, 15);
    // Only the exact text for interactive counts; any other value is taken as scheduled.
    job.kind = row.text(16) == rawValue(AutomationJobKind::interactive) ? AutomationJobKind::interactive
                                                                        : AutomationJobKind::scheduled;
    job.triggerPayloadJSON = R::rowString(row, 17);
    return job;
}

} // namespace zavovoz
