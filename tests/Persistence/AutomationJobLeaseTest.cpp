// One job claimed by id under a lease, the lease moved on while another connection holds the
// write lock, a job failed only while nobody else holds it, and the lease of a process that
// has ended let go without keeping this process's other writers waiting; real project files.

#include "LockHolder.h"
#include "ProjectContentFixture.h"

#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Support/ProcessIdentity.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>
#include <future>

using namespace zavovoz;
using namespace std::chrono_literals;
using zavovoz::testing::ProjectContentFixture;

namespace {

// The queue calls take the current time as an argument, so a fixed moment lets the tests expect
// exact values and reach an expiry without waiting.
constexpr qint64 leaseClock = 1'700'000'000'000;
constexpr auto leaseLength = 600'000ms;

QDateTime leaseTime(qint64 milliseconds) { return TimeStamps::fromMilliseconds(milliseconds); }

// Each test works on its own project in a temporary folder. Stored state is read back through a
// newly opened connection, so the checks see what was really committed and not just what a call
// returned.
class AutomationJobLeaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Workbook workbook = ProjectContentFixture::richWorkbook();
        // Kept because the jobs stored later have to name an automation of this workbook.
        automationID = workbook.automations().constFirst().id;
        project = repository.createProject(workbook);
    }

    const AutomationJobQueue& queue() const { return repository.automationJobQueue(); }

    // An interactive job stored with the given state.
    QUuid storeJob(AutomationJobStatus status, const std::optional<QString>& owner,
        const std::optional<qint64>& leaseExpiresAt, qint64 attempts = 0, bool deleted = false)
    {
        const QUuid id = UuidText::createOrdered();
        // The job is due exactly at leaseClock, was created five seconds earlier and has no start
        // time, so a start found in the row later was put there by a claim.
        const AutomationJob job = AutomationJob::make(id, automationID, std::nullopt, ProjectContentFixture::peopleID(),
            ProjectContentFixture::personRecord(0), leaseTime(leaseClock), status,
            "interactive:" + UuidText::format(id), attempts, owner,
            leaseExpiresAt ? std::optional(leaseTime(*leaseExpiresAt)) : std::nullopt, std::nullopt,
            leaseTime(leaseClock - 5000), leaseTime(leaseClock - 5000), std::nullopt, std::nullopt,
            AutomationJobKind::interactive, std::nullopt);
        EXPECT_EQ(queue().enqueueAutomationJobs({ job }, project), 1);
        // Deletion is a mark set by a direct update, and the row itself stays readable for the
        // comparison afterwards.
        if (deleted)
            execute("UPDATE automation_jobs SET deleted_at = 1 WHERE id = ?", { SqlValue::uuid(id) });
        return id;
    }

    ProjectDatabase openDatabase() const
    {
        return repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
    }

    void execute(const QString& sql, const QList<SqlValue>& bindings = {})
    {
        // The temporary database lives until the end of the full expression, so the connection is
        // still open while the statement runs and closes right after it.
        openDatabase().connection().execute(sql, bindings);
    }

    // status|attempts|owner|lease|started|error of one row.
    QString row(const QUuid& id)
    {
        // Stays empty if the job has no row, which matches none of the expected texts.
        QString text;
        openDatabase().connection().queryFirst(
            "SELECT status, attempt_count, lease_owner, lease_expires_at, started_at, error_message "
            "FROM automation_jobs WHERE id = ?",
            { SqlValue::uuid(id) }, [&](const SqliteRow& row) {
                QStringList columns;
                for (int column = 0; column < row.columnCount(); ++column) {
                    const SqlValue value = row.value(column);
                    // A null is spelled out as NULL so that it cannot be confused with an empty
                    // text. Integers are printed in decimal, and the remaining types go through
                    // their text value.
                    columns.append(value.isNull()                     ? QStringLiteral("NULL")
                            : value.type() == SqlValue::Type::integer ? QString::number(value.integerValue())
                                                                      : value.textValue());
                }
                text = columns.join('|');
            });
        return text;
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    QUuid project;
    QUuid automationID;
};

TEST_F(AutomationJobLeaseTest, aJobIsClaimedWhilePendingOrWhileNobodyHoldsALiveLease)
{
    struct Case {
        const char* name;
        AutomationJobStatus status;
        std::optional<QString> owner;
        std::optional<qint64> lease;
        bool deleted;
        bool claimable;
    };
    // A job can be claimed while pending, or while running with no lease that ends after the given
    // time. The boundary is inclusive: a lease ending at leaseClock - 1 or at leaseClock is free
    // to take, and one ending at leaseClock + 1 is not. Finished and deleted jobs are refused.
    const QList<Case> cases {
        { "pending", AutomationJobStatus::pending, std::nullopt, std::nullopt, false, true },
        { "lease expired", AutomationJobStatus::running, "other", leaseClock - 1, false, true },
        { "lease expiring now", AutomationJobStatus::running, "other", leaseClock, false, true },
        { "running without a lease", AutomationJobStatus::running, "other", std::nullopt, false, true },
        { "live lease", AutomationJobStatus::running, "other", leaseClock + 1, false, false },
        { "succeeded", AutomationJobStatus::succeeded, std::nullopt, std::nullopt, false, false },
        { "failed", AutomationJobStatus::failed, std::nullopt, std::nullopt, false, false },
        { "deleted", AutomationJobStatus::pending, std::nullopt, std::nullopt, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored with one attempt already counted, so a successful claim must show 2.
        const QUuid id = storeJob(c.status, c.owner, c.lease, 1, c.deleted);
        const QString before = row(id);
        const std::optional<AutomationJob> claimed
            = queue().claimAutomationJob(project, id, "me", leaseTime(leaseClock), leaseLength);
        if (!c.claimable) {
            EXPECT_FALSE(claimed);
            // A refused claim must leave the row as it was, including its attempt count and owner.
            EXPECT_EQ(row(id), before);
            continue;
        }
        ASSERT_TRUE(claimed);
        EXPECT_EQ(claimed->attemptCount, 2);
        EXPECT_EQ(claimed->leaseOwner, "me");
        EXPECT_EQ(TimeStamps::milliseconds(*claimed->leaseExpiresAt), leaseClock + 600'000);
        // The returned job was checked above; this checks that the same values were stored. The
        // lease ends at 1,700,000,600,000 and the start is the time of the claim.
        EXPECT_EQ(row(id), QStringLiteral("running|2|me|%1|%2|NULL").arg(leaseClock + 600'000).arg(leaseClock));
    }
}

TEST_F(AutomationJobLeaseTest, anExpiredLeaseIsTakenOverExactlyOnceAndKeepsItsFirstStart)
{
    const QUuid id = storeJob(AutomationJobStatus::pending, std::nullopt, std::nullopt);
    ASSERT_TRUE(queue().claimAutomationJob(project, id, "first", leaseTime(leaseClock), leaseLength));
    // Plants an old message so that the final row shows whether taking over clears it.
    execute("UPDATE automation_jobs SET error_message = 'stale' WHERE id = ?", { SqlValue::uuid(id) });
    // Exactly the moment the first lease ends, the earliest time at which another owner can take
    // the job.
    const qint64 later = leaseClock + 600'000;
    const auto second = queue().claimAutomationJob(project, id, "second", leaseTime(later), leaseLength);
    // Uses the same clock as the second claim, but by now the lease runs to later + 600,000, so
    // this one must be refused.
    const auto third = queue().claimAutomationJob(project, id, "third", leaseTime(later), leaseLength);
    ASSERT_TRUE(second);
    EXPECT_FALSE(third);
    // The takeover counts a second attempt and clears the message, but the start time remains that
    // of the first claim.
    EXPECT_EQ(row(id), QStringLiteral("running|2|second|%1|%2|NULL").arg(later + 600'000).arg(leaseClock));
    // The first holder can neither renew nor fail the job it lost.
    EXPECT_FALSE(queue().renewAutomationJobLease(project, id, "first", leaseTime(later), leaseLength));
    EXPECT_FALSE(queue().failAutomationJob(project, id, "first", "Automation did not complete", leaseTime(later)));
    // A renewal counts from the time it is given and does not extend the old expiry: later +
    // 60,000 plus the lease length of 600,000 gives later + 660,000. The attempt count stays at 2.
    EXPECT_TRUE(queue().renewAutomationJobLease(project, id, "second", leaseTime(later + 60'000), leaseLength));
    EXPECT_EQ(row(id), QStringLiteral("running|2|second|%1|%2|NULL").arg(later + 660'000).arg(leaseClock));
}

TEST_F(AutomationJobLeaseTest, claimAndRenewalWaitOutAWriteLockHeldByAnotherConnection)
{
    // The limit of 20 seconds far exceeds the 400 ms for which the lock is held below, so both
    // calls should succeed after some retries.
    repository.setBusyRetryPolicy(BusyRetryPolicy { 20s, 50ms, 20 });
    const QUuid id = storeJob(AutomationJobStatus::pending, std::nullopt, std::nullopt);
    const QString path = ProjectContentFixture::databasePath(repository, project);
    {
        zavovoz::testing::LockHolder holder(path, 400ms);
        EXPECT_TRUE(queue().claimAutomationJob(project, id, "me", leaseTime(leaseClock), leaseLength));
    }
    {
        zavovoz::testing::LockHolder holder(path, 400ms);
        EXPECT_TRUE(queue().renewAutomationJobLease(project, id, "me", leaseTime(leaseClock + 60'000), leaseLength));
    }
    EXPECT_EQ(row(id), QStringLiteral("running|1|me|%1|%2|NULL").arg(leaseClock + 660'000).arg(leaseClock));

    // Past the deadline the busy failure reaches the caller and the row is untouched.
    repository.setBusyRetryPolicy(BusyRetryPolicy { 200ms, 50ms, 20 });
    // Now the lock outlasts the retry limit by far, 30 seconds against 200 ms, so the renewal has
    // to give up.
    zavovoz::testing::LockHolder holder(path, 30s);
    try {
        queue().renewAutomationJobLease(project, id, "me", leaseTime(leaseClock + 120'000), leaseLength);
        FAIL() << "renewed under a held write lock";
    } catch (const DatabaseError& error) {
        // Checks that the error is the busy one, since a DatabaseError for some other reason would
        // also arrive here.
        EXPECT_TRUE(BusyRetryPolicy::isBusyFailure(error.description())) << error.description().toStdString();
    }
    holder.release();
    // The expiry is still that of the earlier renewal; a successful one would have moved it to
    // leaseClock + 720,000.
    EXPECT_EQ(row(id), QStringLiteral("running|1|me|%1|%2|NULL").arg(leaseClock + 660'000).arg(leaseClock));
}

TEST_F(AutomationJobLeaseTest, aJobIsFailedOnlyWhileItIsUnheldOrHeldByTheCaller)
{
    struct Case {
        const char* name;
        AutomationJobStatus status;
        std::optional<QString> owner;
        bool deleted;
        bool fails;
    };
    // The caller is "me" throughout. A job can be failed when it has no owner, belongs to the
    // caller, or has a lease that has run out. A live lease of another owner, a finished status or
    // a deletion mark prevents it.
    const QList<Case> cases {
        { "waiting, never claimed", AutomationJobStatus::pending, std::nullopt, false, true },
        { "held by the caller", AutomationJobStatus::running, "me", false, true },
        { "running without an owner", AutomationJobStatus::running, std::nullopt, false, true },
        { "taken over by another", AutomationJobStatus::running, "other", false, false },
        { "another's lease ran out", AutomationJobStatus::running, "gone", false, true },
        { "already succeeded", AutomationJobStatus::succeeded, std::nullopt, false, false },
        { "already failed", AutomationJobStatus::failed, std::nullopt, false, false },
        { "deleted", AutomationJobStatus::running, "me", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lease follows from the owner: "gone" gets one ending at leaseClock, which already
        // counts as expired, other owners get one a second longer, and jobs without an owner get
        // none.
        const QUuid id = storeJob(c.status, c.owner,
            c.owner == QStringLiteral("gone") ? std::optional(leaseClock)
                : c.owner                     ? std::optional(leaseClock + 1000)
                                              : std::nullopt,
            1, c.deleted);
        const QString before = row(id);
        // On success the row loses its owner and lease and takes the message, while the attempt
        // count stays at 1. On refusal it must not change at all.
        EXPECT_EQ(queue().failAutomationJob(project, id, "me", "Automation run was cancelled", leaseTime(leaseClock)),
            c.fails);
        if (c.fails)
            EXPECT_EQ(row(id), "failed|1|NULL|NULL|NULL|Automation run was cancelled");
        else
            EXPECT_EQ(row(id), before);
    }
}

TEST_F(AutomationJobLeaseTest, theLeaseOfAnEndedProcessWaitsOutAHeldWriteLockWithoutHoldingTheGateMeanwhile)
{
    // This process's number with another start: a process that has ended.
    QStringList identity = ProcessIdentity::current().split(u'/');
    // Replacing the last part keeps the process number, which belongs to a live process, but makes
    // the identity differ from the current one. The number alone therefore cannot decide whether
    // the owner has ended.
    identity.last() = QStringLiteral("1");
    // The lease has ten minutes left, so it can be let go only because its process has ended and
    // not because it expired.
    const QUuid id = storeJob(AutomationJobStatus::running, "gone", leaseClock + 600'000, 1);
    // Ties the owner name to the process identity, from which the release learns that "gone" is no
    // longer running.
    execute("INSERT INTO automation_lease_holders (lease_owner, process, recorded_at) VALUES ('gone', ?, 0)",
        { SqlValue(identity.join(u'/')) });
    const QString path = ProjectContentFixture::databasePath(repository, project);
    ProjectWriteGate& gate = ProjectWriteGateRegistry::gate(path);
    // Evaluates the condition once more after the loop, so one that becomes true just as the limit
    // passes still counts.
    const auto waitFor = [](const std::function<bool()>& condition) {
        QDeadlineTimer limit(30000);
        while (!condition() && !limit.hasExpired())
            QThread::msleep(1);
        return condition();
    };

    // Held for longer than the 30-second waits below, so the release cannot complete merely
    // because this lock ran out during one of them.
    zavovoz::testing::LockHolder holder(path, 60s);
    std::future<qint64> released;
    {
        // The release reaches the gate while this process's other writer holds it, and takes it
        // once that one lets go; the real busy rule then waits out the other connection's lock.
        WriteGateLock other(gate);
        // Needs its own thread, because the call blocks first on the gate held here and then on
        // the other connection's lock.
        released = std::async(
            std::launch::async, [&] { return queue().releaseLeasesOfEndedProcesses(project, leaseTime(leaseClock)); });
        // Confirms that the release is queued at the gate before this writer lets go; otherwise
        // the two might not meet at all.
        ASSERT_TRUE(waitFor([&] { return gate.waiters() == 1; }));
    }
    // No waiters left means that the release has taken the gate and moved on to the locked
    // database.
    ASSERT_TRUE(waitFor([&] { return gate.waiters() == 0; }));
    {
        // This can get the gate only when the release gives it up between its attempts on the
        // lock.
        WriteGateLock writer(gate);
        // A wait of zero just asks whether the release is done. Still unfinished, it shows that
        // this writer got its turn during the retries and not after them.
        EXPECT_EQ(released.wait_for(0s), std::future_status::timeout)
            << "another writer had to wait until the release gave up";
        // Frees the database while the gate is still held here; the release can go on once this
        // block ends and the gate is free as well.
        holder.release();
    }
    EXPECT_EQ(released.get(), 1);
    // The lease is cut short to end at leaseClock, while status, owner and attempt count stay.
    // That is enough for another worker, since a lease ending at the current time can be claimed.
    EXPECT_EQ(row(id), QStringLiteral("running|1|gone|%1|NULL|NULL").arg(leaseClock));
}

} // namespace
