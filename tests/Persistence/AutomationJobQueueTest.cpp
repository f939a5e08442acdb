// The job queue on real project files: one row per unique key, the claim of due scheduled
// jobs under a lease, the reclaim once a lease has expired, finishing only under the lease
// that the finisher holds, the interactive listing and the lenient row reader.

#include "LockHolder.h"
#include "ProjectContentFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace std::chrono_literals;
using zavovoz::testing::ProjectContentFixture;

namespace {

// The job and claim times below are offsets in milliseconds from this fixed instant, so that due
// times and lease ends compare exactly and do not depend on the clock.
constexpr qint64 now = 1'700'000'000'000;

QDateTime at(qint64 milliseconds) { return TimeStamps::fromMilliseconds(milliseconds); }

// gtest builds a new fixture object for each test, so each one starts with a project of its own
// and an empty job table. Tests reach the jobs in two ways: queue() takes the project id, while
// claim() and execute() work on a database connection that they open themselves.
class AutomationJobQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Workbook workbook = ProjectContentFixture::richWorkbook();
        // A job row refers to its automation through a foreign key, so the id has to come from the
        // workbook that is stored. A random id would make each enqueue fail.
        automationID = workbook.automations().constFirst().id;
        project = repository.createProject(workbook);
    }

    const AutomationJobQueue& queue() const { return repository.automationJobQueue(); }

    // A pending job of the People table, created `createdOffset` ms after `now`.
    AutomationJob job(const QString& key, qint64 scheduledFor, AutomationJobKind kind = AutomationJobKind::scheduled,
        qint64 createdOffset = 0) const
    {
        // The job has no attempts, lease, error, start or finish, and its creation and update
        // times are equal. Tests that check the id as a tie-breaker overwrite the generated id
        // with a fixed one.
        return AutomationJob::make(UuidText::createOrdered(), automationID, std::nullopt,
            ProjectContentFixture::peopleID(), ProjectContentFixture::personRecord(0), at(scheduledFor),
            AutomationJobStatus::pending, key, 0, std::nullopt, std::nullopt, std::nullopt, at(now + createdOffset),
            at(now + createdOffset), std::nullopt, std::nullopt, kind, std::nullopt);
    }

    // Each call opens its own connection, as separate workers would. The lease ends at `time` plus
    // `leaseMilliseconds`, five minutes by default. An empty result means that no job could be
    // claimed at that time.
    std::optional<AutomationJob> claim(qint64 time, const QString& owner, qint64 leaseMilliseconds = 300'000)
    {
        ProjectDatabase database = openDatabase();
        // An immediate transaction in SQLite takes the write lock at its start, so no other
        // connection can change the row between its choice and its marking as running.
        // claimNextJob gets the connection of that transaction and has to do all its work on it.
        return ProjectRepository::withImmediateTransaction(database.connection(), [&](SqliteConnection& connection) {
            return AutomationJobQueue::claimNextJob(connection, time, owner, at(time + leaseMilliseconds));
        });
    }

    ProjectDatabase openDatabase() const
    {
        return repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
    }

    // Writes past the queue, to put rows into states that enqueueing and claiming would not give.
    void execute(const QString& sql, const QList<SqlValue>& bindings = {})
    {
        // The temporary database object lives until the end of the full expression, so its
        // connection stays open while the statement runs.
        openDatabase().connection().execute(sql, bindings);
    }

    qint64 count(const QString& sql, const QList<SqlValue>& bindings = {})
    {
        return ProjectContentFixture::count(repository, project, sql, bindings);
    }

    // Every job row as text, for "nothing changed" checks.
    QStringList jobRows()
    {
        QStringList rows;
        // The fixed order by id lets two snapshots be compared as lists. After its id, a fresh job
        // reads pending|0|NULL|NULL|1700000000000|NULL.
        openDatabase().connection().query(
            "SELECT id, status, attempt_count, lease_owner, lease_expires_at, updated_at, started_at "
            "FROM automation_jobs ORDER BY id",
            {}, [&](const SqliteRow& row) {
                QStringList columns;
                // Integer columns written as numbers, so that a changed count or time shows.
                for (int column = 0; column < row.columnCount(); ++column) {
                    const SqlValue value = row.value(column);
                    // NULL gets a word of its own, so that a missing lease owner and an empty one
                    // give different text.
                    columns.append(value.isNull()                     ? QStringLiteral("NULL")
                            : value.type() == SqlValue::Type::integer ? QString::number(value.integerValue())
                                                                      : value.textValue());
                }
                rows.append(columns.join('|'));
            });
        return rows;
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    QUuid project;
    QUuid automationID;
};

TEST_F(AutomationJobQueueTest, eachUniqueKeyAndIdIsStoredOnce)
{
    // This job is interactive because the listing that reads it back leaves scheduled jobs out.
    // Its optional columns are filled with values that differ from each other, so that a dropped
    // or swapped column shows in the comparison.
    AutomationJob first = job("key-a", now, AutomationJobKind::interactive);
    first.triggerPayloadJSON = R"({"eventKind":"buttonClick"})";
    first.leaseOwner = "worker";
    first.leaseExpiresAt = at(now + 1500);
    first.errorMessage = "earlier";
    first.startedAt = at(now + 5);
    first.finishedAt = at(now + 6);
    first.attemptCount = 2;
    AutomationJob sameKey = job("key-a", now + 10);
    AutomationJob sameID = job("key-b", now);
    sameID.id = first.id;

    // The result is the number of rows added, and duplicates are passed over without an error.
    // Here `sameKey` meets the key of `first` within one list, which gives 1. In the next call it
    // meets the stored key, and `sameID` brings a new key but a stored id, which gives 0.
    EXPECT_EQ(queue().enqueueAutomationJobs({ first, sameKey }, project), 1);
    EXPECT_EQ(queue().enqueueAutomationJobs({ sameKey, sameID }, project), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM automation_jobs"), 1);
    // Every column reads back as written.
    EXPECT_EQ(queue().automationJobs(project, AutomationJobStatus::pending), QList<AutomationJob> { first });

    // An empty list never opens the file, so even an unknown project gives 0.
    EXPECT_EQ(queue().enqueueAutomationJobs({}, QUuid::createUuid()), 0);
    // With one job in the list the file is needed, so the same kind of unknown project now throws.
    EXPECT_THROW(queue().enqueueAutomationJobs({ job("key-c", now) }, QUuid::createUuid()), ProjectRepositoryError);
}

TEST_F(AutomationJobQueueTest, aJobWithoutItsAutomationFailsTheWholeList)
{
    AutomationJob orphan = job("orphan", now);
    orphan.automationID = QUuid::createUuid();
    // The valid job stands before the orphan. A count of 0 afterwards shows that the list is
    // stored as a whole or not at all.
    EXPECT_THROW(queue().enqueueAutomationJobs({ job("fine", now), orphan }, project), DatabaseError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM automation_jobs"), 0);
}

TEST_F(AutomationJobQueueTest, aBusyFileIsRetriedUntilTheDeadlineAndThenFails)
{
    // The policy's times are far shorter than the 30 s given to the lock holder, so the enqueue
    // has to give up instead of waiting for the lock to go.
    repository.setBusyRetryPolicy(BusyRetryPolicy { 300ms, 50ms, 20 });
    {
        // The inner block ends the holder's life before the last two checks, because the second
        // enqueue needs the write lock itself.
        zavovoz::testing::LockHolder holder(ProjectContentFixture::databasePath(repository, project), 30s);
        try {
            queue().enqueueAutomationJobs({ job("locked", now) }, project);
            FAIL() << "enqueued under a held write lock";
        } catch (const DatabaseError& error) {
            // Other database errors have the same type, so the description decides whether the
            // failure really came from the lock.
            EXPECT_TRUE(BusyRetryPolicy::isBusyFailure(error.description())) << error.description().toStdString();
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM automation_jobs"), 0);
    // The same key is accepted now, so the failed attempt left neither a row nor a used-up key
    // behind.
    EXPECT_EQ(queue().enqueueAutomationJobs({ job("locked", now) }, project), 1);
}

TEST_F(AutomationJobQueueTest, onlyDueScheduledJobsAreClaimed)
{
    // The stored job is due at `now` and the claim is made at `now`, so `scheduled_for` in the
    // statements also stands for the claim time. Both limits are inclusive: a due time or lease
    // end of 1700000000000 lets the job be claimed, while 1700000000001 does not.
    const struct {
        const char* name;
        const char* setUp; // run on the one stored job
        bool claimed;
    } cases[] = {
        { "pending, due now", "", true },
        { "pending, due a millisecond later", "UPDATE automation_jobs SET scheduled_for = scheduled_for + 1", false },
        { "running, lease expired now",
            "UPDATE automation_jobs SET status = 'running', lease_owner = 'old', lease_expires_at = scheduled_for, "
            "started_at = 42, attempt_count = 1",
            true },
        { "running, lease ends a millisecond later",
            "UPDATE automation_jobs SET status = 'running', lease_owner = 'old', lease_expires_at = scheduled_for + 1",
            false },
        // Nobody is left to finish a running row without a lease: it is taken over.
        { "running without a lease expiry", "UPDATE automation_jobs SET status = 'running', lease_owner = 'old'",
            true },
        { "succeeded", "UPDATE automation_jobs SET status = 'succeeded'", false },
        { "failed", "UPDATE automation_jobs SET status = 'failed'", false },
        { "interactive", "UPDATE automation_jobs SET kind = 'interactive'", false },
        { "deleted", "UPDATE automation_jobs SET deleted_at = 1", false },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        // The cases share one project file. Without the delete, a row left by an earlier case
        // could be claimed or counted instead of the new one.
        execute("DELETE FROM automation_jobs");
        const AutomationJob stored = job("due", now);
        ASSERT_EQ(queue().enqueueAutomationJobs({ stored }, project), 1);
        // An empty text starts with its terminating zero, so the first case runs no statement and
        // keeps the job as enqueued.
        if (*check.setUp)
            execute(check.setUp);
        // The snapshot is taken after the set-up statement, so it holds exactly the state that the
        // claim meets.
        const QStringList before = jobRows();
        const qint64 attemptsBefore = count("SELECT attempt_count FROM automation_jobs");
        const std::optional<AutomationJob> claimed = claim(now, "scheduler");
        ASSERT_EQ(claimed.has_value(), check.claimed);
        if (!claimed) {
            // A refused claim must not count an attempt or touch the update time.
            EXPECT_EQ(jobRows(), before);
            continue;
        }
        EXPECT_EQ(claimed->id, stored.id);
        EXPECT_EQ(claimed->status, AutomationJobStatus::running);
        EXPECT_EQ(claimed->leaseOwner, "scheduler");
        EXPECT_EQ(claimed->leaseExpiresAt, at(now + 300'000));
        // A fresh job goes from 0 to 1 attempts, and the expired one that was set to 1 goes to 2.
        EXPECT_EQ(claimed->attemptCount, attemptsBefore + 1);
        EXPECT_EQ(claimed->updatedAt, at(now));
        // A reclaimed job keeps its first start.
        EXPECT_EQ(claimed->startedAt, at(attemptsBefore == 0 ? now : 42));
        EXPECT_FALSE(claimed->errorMessage);
    }
}

TEST_F(AutomationJobQueueTest, dueJobsAreClaimedByTimeThenCreationThenId)
{
    // The due time decides first: now - 20 comes before now - 10. Among the three ties the one
    // created at now - 5 leads, and the other two, both created at `now`, follow by id, 0000
    // before ffff.
    AutomationJob later = job("later", now - 10);
    AutomationJob tieCreatedFirst = job("tie-created-first", now - 20, AutomationJobKind::scheduled, -5);
    AutomationJob tieSmallID = job("tie-small-id", now - 20);
    AutomationJob tieLargeID = job("tie-large-id", now - 20);
    tieSmallID.id = QUuid("{00000000-0000-0000-0000-00000000000a}");
    tieLargeID.id = QUuid("{ffffffff-0000-0000-0000-00000000000a}");
    // The list is given in an order that differs from the expected one, so insertion order alone
    // cannot pass the test.
    ASSERT_EQ(queue().enqueueAutomationJobs({ later, tieLargeID, tieSmallID, tieCreatedFirst }, project), 4);
    QStringList order;
    // Each claim puts its job under a lease that is still running at `now`, so no job is handed
    // out twice and the loop ends once the due ones are used up.
    while (const std::optional<AutomationJob> claimed = claim(now, "scheduler"))
        order.append(claimed->uniqueKey);
    EXPECT_EQ(order, (QStringList { "tie-created-first", "tie-small-id", "tie-large-id", "later" }));
}

TEST_F(AutomationJobQueueTest, aJobTakenOverAfterItsLeaseExpiredIsFinishedOnlyByItsNewHolder)
{
    ASSERT_EQ(queue().enqueueAutomationJobs({ job("retried", now) }, project), 1);
    // The lease runs from `now` to now + 1000. At now + 999 another worker gets nothing, and at
    // now + 1000 the lease counts as expired and the job moves on.
    const std::optional<AutomationJob> first = claim(now, "worker-a", 1000);
    ASSERT_TRUE(first);
    EXPECT_FALSE(claim(now + 999, "worker-b", 1000));
    const std::optional<AutomationJob> second = claim(now + 1000, "worker-b", 1000);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->attemptCount, 2);
    EXPECT_EQ(second->startedAt, at(now));

    // The first worker comes back late: its lease is gone, the job stays with the second.
    EXPECT_FALSE(queue().finishAutomationJob(project, *first, at(now + 1500)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM automation_jobs WHERE status = 'running' AND lease_owner = 'worker-b' "
                    "AND finished_at IS NULL"),
        1);
    // The same owner reclaiming its own expired job counts as another lease too.
    const std::optional<AutomationJob> third = claim(now + 2000, "worker-b", 1000);
    ASSERT_TRUE(third);
    // `second` and `third` name the same owner, but their leases end at now + 2000 and now + 3000.
    // Comparing the owner alone would let the stale copy finish the job.
    EXPECT_FALSE(queue().finishAutomationJob(project, *second, at(now + 2100)));

    EXPECT_TRUE(queue().finishAutomationJob(project, *third, at(now + 2200)));
    // Finishing clears both lease columns and writes the given time as finish and update time. The
    // attempt count stays at 3, one for each claim.
    EXPECT_EQ(count("SELECT COUNT(*) FROM automation_jobs WHERE status = 'succeeded' AND lease_owner IS NULL "
                    "AND lease_expires_at IS NULL AND finished_at = ? AND updated_at = ? AND attempt_count = 3",
                  { SqlValue(now + 2200), SqlValue(now + 2200) }),
        1);
    // The first finish already ended the lease, so repeating it with the same copy changes nothing
    // and gives false.
    EXPECT_FALSE(queue().finishAutomationJob(project, *third, at(now + 2300)));
    EXPECT_FALSE(claim(now + 10'000'000, "worker-c"));

    // Unknown and deleted jobs are left alone without a failure.
    AutomationJob unknown = *third;
    unknown.id = QUuid::createUuid();
    EXPECT_FALSE(queue().finishAutomationJob(project, unknown, at(now)));
    ASSERT_EQ(queue().enqueueAutomationJobs({ job("deleted", now) }, project), 1);
    const std::optional<AutomationJob> deleted = claim(now, "worker-d");
    ASSERT_TRUE(deleted);
    // The job is still running under the very lease that `deleted` carries, so only the deletion
    // mark can make the finish fail.
    execute("UPDATE automation_jobs SET deleted_at = 1 WHERE id = ?", { SqlValue::uuid(deleted->id) });
    EXPECT_FALSE(queue().finishAutomationJob(project, *deleted, at(now)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM automation_jobs WHERE unique_key = 'deleted' AND status = 'running'"), 1);
}

TEST_F(AutomationJobQueueTest, aWorkerFinishingOnItsClaimConnectionKeepsToTheSameLease)
{
    ASSERT_EQ(queue().enqueueAutomationJobs({ job("one-connection", now) }, project), 1);
    // One connection stays open for all claims and finishes here. The finish that takes a
    // connection has to apply the same lease rule as the one that takes a project id.
    ProjectDatabase database = openDatabase();
    const auto claimOn = [&](qint64 time, const QString& owner) {
        return ProjectRepository::withImmediateTransaction(database.connection(), [&](SqliteConnection& connection) {
            return AutomationJobQueue::claimNextJob(connection, time, owner, at(time + 1000));
        });
    };
    const std::optional<AutomationJob> first = claimOn(now, "worker-a");
    ASSERT_TRUE(first);
    // The first lease ends exactly at now + 1000, so the same worker gets the job again with a
    // lease until now + 2000.
    const std::optional<AutomationJob> second = claimOn(now + 1000, "worker-a");
    ASSERT_TRUE(second);
    EXPECT_FALSE(AutomationJobQueue::finishAutomationJob(database.connection(), *first, at(now + 1100)));
    EXPECT_TRUE(AutomationJobQueue::finishAutomationJob(database.connection(), *second, at(now + 1200)));
    EXPECT_FALSE(AutomationJobQueue::finishAutomationJob(database.connection(), *second, at(now + 1300)));
    // The finish time is still now + 1200, so the refused call at now + 1300 did not overwrite it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM automation_jobs WHERE status = 'succeeded' AND finished_at = ? "
                    "AND attempt_count = 2",
                  { SqlValue(now + 1200) }),
        1);
}

TEST_F(AutomationJobQueueTest, theListingGivesInteractiveJobsOfOneStatusOldestFirst)
{
    // `older` and `tieLarge` share the creation time now + 10, so the smaller id comes first, and
    // `newer` at now + 20 comes last. The due times are equal and cannot influence the order.
    AutomationJob newer = job("newer", now, AutomationJobKind::interactive, 20);
    AutomationJob older = job("older", now, AutomationJobKind::interactive, 10);
    AutomationJob tieLarge = job("tie-large", now, AutomationJobKind::interactive, 10);
    older.id = QUuid("{00000000-0000-0000-0000-00000000000b}");
    tieLarge.id = QUuid("{ffffffff-0000-0000-0000-00000000000b}");
    AutomationJob running = job("running", now, AutomationJobKind::interactive);
    running.status = AutomationJobStatus::running;
    // All five are stored, so what the listings leave out is left out by its kind or status, not
    // by the enqueue.
    ASSERT_EQ(queue().enqueueAutomationJobs({ newer, tieLarge, job("scheduled", now), older, running }, project), 5);

    EXPECT_EQ(queue().automationJobs(project, AutomationJobStatus::pending),
        (QList<AutomationJob> { older, tieLarge, newer }));
    EXPECT_EQ(queue().automationJobs(project, AutomationJobStatus::running), QList<AutomationJob> { running });
    EXPECT_TRUE(queue().automationJobs(project, AutomationJobStatus::failed).isEmpty());
}

TEST_F(AutomationJobQueueTest, storedRowsReadLeniently)
{
    ASSERT_EQ(queue().enqueueAutomationJobs({ job("odd", now, AutomationJobKind::interactive) }, project), 1);
    // Values the schema's own writers never store; the foreign keys are off to let them in.
    const auto storeUnchecked = [&](const QString& sql) {
        ProjectDatabase database = openDatabase();
        database.connection().executeScript("PRAGMA foreign_keys = OFF");
        database.connection().execute(sql);
    };
    // Each bad value falls back on its own: the unknown status to pending, the count that is no
    // number to 0, and the malformed optional id to no id.
    storeUnchecked("UPDATE automation_jobs SET status = 'paused', attempt_count = 'many', schedule_id = 'not-an-id'");
    const QList<AutomationJob> read = [&] {
        QList<AutomationJob> jobs;
        // jobFromRow gets a row whose columns stand in a fixed order. The literal takes the place
        // of the kind column, so the reader meets a capitalised spelling without a change to the
        // stored row.
        openDatabase().connection().query(
            "SELECT id, automation_id, schedule_id, trigger_table_id, trigger_record_id, scheduled_for, unique_key, "
            "status, attempt_count, lease_owner, lease_expires_at, error_message, created_at, updated_at, "
            "started_at, finished_at, 'Interactive', trigger_payload_json FROM automation_jobs",
            {}, [&](const SqliteRow& row) { jobs.append(AutomationJobQueue::jobFromRow(row)); });
        return jobs;
    }();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].status, AutomationJobStatus::pending);
    EXPECT_EQ(read[0].attemptCount, 0);
    EXPECT_FALSE(read[0].scheduleID);
    EXPECT_EQ(read[0].kind, AutomationJobKind::scheduled); // only exactly "interactive" is interactive

    // A malformed required id ends the listing with projectNotFound, without a partial list.
    ASSERT_EQ(queue().enqueueAutomationJobs({ job("broken", now, AutomationJobKind::interactive, 5) }, project), 1);
    // The optional schedule id above could be read as absent, but a job cannot do without its
    // automation id, so here the reader has no value to fall back on.
    storeUnchecked("UPDATE automation_jobs SET automation_id = 'broken' WHERE unique_key = 'broken'");
    try {
        queue().automationJobs(project, AutomationJobStatus::pending);
        FAIL() << "a malformed id was read";
    } catch (const ProjectRepositoryError& error) {
        EXPECT_EQ(error.kind(), ProjectRepositoryError::Kind::projectNotFound);
    }
}

} // namespace
