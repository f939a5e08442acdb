// The store's job leases on a real project file: a claim takes the row for this store only, a
// claim that cannot reach the file runs nothing, the keeper renews while another connection
// holds the write lock and stops once another store owns the job, and the end of a run
// closes the row under this store's lease only.

#include "EventLoopWait.h"

#include "Persistence/LockHolder.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/AutomationRuns/AutomationJobLeases.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Context/StatusLine.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace std::chrono_literals;

namespace {

// Stands in for the status line handed to each AutomationJobLeases and keeps the texts in the
// order they were set. The tests compare the whole list, so one extra or missing message fails
// them. Alert messages are dropped, which means an empty texts list says nothing about alerts.
class RecordedStatusLine final : public StatusLine {
public:
    void setStatusText(const QString& text) override { texts.append(text); }
    void setAlertMessage(const std::optional<QString>&) override { }
    QString documentTitle() const override { return {}; }
    QStringList texts;
};

class AutomationJobLeasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the first project call, so that every later access in the test runs under
        // this policy, including the renewals that meet a held write lock.
        repository.setBusyRetryPolicy(BusyRetryPolicy { 20s, 50ms, 20 });
        // The blank project serves as the source of a valid workbook with a first sheet. The
        // project the tests work on is the second one, created below once the automation is in the
        // workbook; its id is the one kept.
        Workbook workbook = repository.openProject(repository.createBlankProject());
        Automation automation
            = Automation::fromJson(QJsonObject { { QStringLiteral("name"), QStringLiteral("Leases") } });
        automationID = automation.id;
        workbook.setAutomations({ automation });
        tableID = workbook.sheets().at(0).id();
        projectID = repository.createProject(workbook);
    }

    // Queues a pending row with no owner and no lease, then builds the request that points at it.
    // The claims argument sets the request's flag alone: the row is queued either way. Each call
    // makes a fresh id, which also goes into the "interactive:" text, so several jobs can be
    // queued in one test.
    AppAutomationRunRequest queuedJob(bool claims = true)
    {
        const QUuid id = UuidText::createOrdered();
        const QDateTime created = QDateTime::currentDateTimeUtc();
        const AutomationJob job = AutomationJob::make(id, automationID, std::nullopt, tableID, std::nullopt, created,
            AutomationJobStatus::pending, "interactive:" + UuidText::format(id), 0, std::nullopt, std::nullopt,
            std::nullopt, created, created, std::nullopt, std::nullopt, AutomationJobKind::interactive, std::nullopt);
        EXPECT_EQ(repository.automationJobQueue().enqueueAutomationJobs({ job }, projectID), 1);
        AppAutomationRunRequest request;
        request.projectID = projectID;
        request.trigger.jobID = id;
        request.claimsDurableJob = claims;
        return request;
    }

    QString databasePath() const { return repository.projectLocation(projectID).dbPath; }

    // status|owner|lease|error of the request's row.
    QStringList row(const AppAutomationRunRequest& request) const
    {
        // Stays empty when no row has the id, because the callback is what fills it; at() on the
        // result then fails. A null column becomes the text "NULL" and an integer its decimal
        // digits, so a whole row compares as one list of strings.
        QStringList columns;
        ProjectDatabase database = repository.openProjectDatabase(databasePath());
        database.connection().queryFirst(
            "SELECT status, lease_owner, lease_expires_at, error_message FROM automation_jobs WHERE id = ?",
            { SqlValue::uuid(*request.trigger.jobID) }, [&](const SqliteRow& row) {
                for (int column = 0; column < row.columnCount(); ++column) {
                    const SqlValue value = row.value(column);
                    columns.append(value.isNull()                     ? QStringLiteral("NULL")
                            : value.type() == SqlValue::Type::integer ? QString::number(value.integerValue())
                                                                      : value.textValue());
                }
            });
        return columns;
    }

    // Writes to the project file directly, past the AutomationJobLeases objects, so a test can
    // change a lease without the store under test being told.
    void execute(const QString& sql, const QList<SqlValue>& bindings)
    {
        repository.openProjectDatabase(databasePath()).connection().execute(sql, bindings);
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    RecordedStatusLine status;
    QUuid projectID;
    QUuid automationID;
    QUuid tableID;
};

TEST_F(AutomationJobLeasesTest, aClaimHoldsTheRowForThisStoreAloneAndAFailedClaimRunsNothing)
{
    // Two lease objects on one repository act as two stores; what tells them apart in the row is
    // the owner text.
    AutomationJobLeases mine(status, repository, "zavovoz-local-mine");
    AutomationJobLeases theirs(status, repository, "zavovoz-local-theirs");
    const AppAutomationRunRequest request = queuedJob();
    const QDateTime now = QDateTime::currentDateTimeUtc();

    EXPECT_EQ(mine.claimAutomationJob(request, now), AutomationJobLeases::ClaimResult::claimed);
    // The lease end is counted from the time passed in, not from a clock read inside the claim:
    // now in milliseconds plus 600,000, that is ten minutes. This is why the comparison can be
    // exact.
    EXPECT_EQ(row(request).mid(0, 3),
        QStringList({ "running", "zavovoz-local-mine", QString::number(TimeStamps::milliseconds(now) + 600'000) }));
    // At the same now the first lease still has its full 600 s to run, so the second store is
    // refused and the owner stays as it was.
    EXPECT_EQ(theirs.claimAutomationJob(request, now), AutomationJobLeases::ClaimResult::notClaimable);
    EXPECT_EQ(row(request).at(1), "zavovoz-local-mine");

    // Nothing to claim: a request without a job row, or one whose row is not this request's
    // to claim, goes ahead.
    AppAutomationRunRequest unclaimed = request;
    unclaimed.claimsDurableJob = false;
    EXPECT_EQ(theirs.claimAutomationJob(unclaimed, now), AutomationJobLeases::ClaimResult::claimed);

    AppAutomationRunRequest elsewhere = queuedJob();
    // A random project id leads to no project file, so the claim ends as failed, not as
    // notClaimable.
    elsewhere.projectID = QUuid::createUuid();
    EXPECT_EQ(mine.claimAutomationJob(elsewhere, now), AutomationJobLeases::ClaimResult::failed);
    // The list holds exactly one text after four claims: a refusal by a live lease is silent, and
    // just the failed claim reports itself.
    EXPECT_EQ(status.texts, QStringList { "Automation job could not be claimed" });
}

TEST_F(AutomationJobLeasesTest, theKeeperRenewsThroughAHeldWriteLockAndStopsWhenAnotherStoreOwnsTheJob)
{
    AutomationJobLeases mine(status, repository, "zavovoz-local-mine", 20ms);
    const AppAutomationRunRequest request = queuedJob();
    // Claiming 30 s in the past puts the first lease end about 570 s from now. A renewal counted
    // from the present then lands some 30 s later, a gap that cannot be mistaken for rounding or
    // for the claim's own value.
    const QDateTime claimedAt = QDateTime::currentDateTimeUtc().addSecs(-30);
    ASSERT_EQ(mine.claimAutomationJob(request, claimedAt), AutomationJobLeases::ClaimResult::claimed);
    const qint64 firstLease = TimeStamps::milliseconds(claimedAt) + 600'000;
    {
        // The lock is taken before the keeper starts, so the first renewals, due after about 20
        // ms, fall into the 300 ms during which another connection holds it.
        zavovoz::testing::LockHolder holder(databasePath(), 300ms);
        ASSERT_TRUE(mine.startAutomationJobLeaseKeeper(request));
        EXPECT_TRUE(zavovoz::testing::waitUntil([&] { return row(request).at(2).toLongLong() > firstLease; }));
    }
    // Being kept from writing for a while must not end the keeping, nor put a message in the
    // status line.
    EXPECT_TRUE(mine.isKeepingLease(*request.trigger.jobID));
    EXPECT_TRUE(status.texts.isEmpty());

    // Changes the owner and leaves status and lease end alone, so the owner is the one thing by
    // which the keeper can notice the loss.
    execute("UPDATE automation_jobs SET lease_owner = 'zavovoz-local-theirs' WHERE id = ?",
        { SqlValue::uuid(*request.trigger.jobID) });
    EXPECT_TRUE(zavovoz::testing::waitUntil([&] { return !mine.isKeepingLease(*request.trigger.jobID); }));
    EXPECT_TRUE(status.texts.isEmpty());
    // The keeper has stopped without writing its own name back over the new owner.
    EXPECT_EQ(row(request).at(1), "zavovoz-local-theirs");

    // Without a project or a job there is no lease to keep.
    AppAutomationRunRequest noJob;
    EXPECT_FALSE(mine.startAutomationJobLeaseKeeper(noJob));
}

TEST_F(AutomationJobLeasesTest, theEndOfARunClosesTheRowOnlyUnderThisStoresLease)
{
    // One run's end: the flags given to it and the row it should leave. The expected list leaves
    // out the lease end, so its three entries match columns 0, 1 and 3 of row().
    struct Case {
        const char* name;
        bool claims;
        bool completed;
        bool cancelled;
        bool takenOver;
        QStringList expected; // status, owner, error; empty: the row as it was
    };
    const QList<Case> cases {
        { "completed", true, true, false, false, { "succeeded", "NULL", "NULL" } },
        { "did not complete", true, false, false, false, { "failed", "NULL", "Automation did not complete" } },
        { "cancelled", true, false, true, false, { "failed", "NULL", "Automation run was cancelled" } },
        { "cancelled, not claiming its row", false, false, true, false, {} },
        { "completed after a takeover", true, true, false, true, {} },
        { "failed after a takeover", true, false, false, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so active job ids cannot carry over from the case before;
        // the status line is shared by all of them.
        AutomationJobLeases mine(status, repository, "zavovoz-local-mine");
        AppAutomationRunRequest request = queuedJob();
        ASSERT_EQ(mine.claimAutomationJob(request, QDateTime::currentDateTimeUtc()),
            AutomationJobLeases::ClaimResult::claimed);
        if (c.takenOver) {
            // A lease end of 0 lies far in the past, so the claim below succeeds although the row
            // is still running under the first owner. Without this step it would be refused as
            // notClaimable.
            execute("UPDATE automation_jobs SET lease_expires_at = 0 WHERE id = ?",
                { SqlValue::uuid(*request.trigger.jobID) });
            AutomationJobLeases theirs(status, repository, "zavovoz-local-theirs");
            ASSERT_EQ(theirs.claimAutomationJob(request, QDateTime::currentDateTimeUtc()),
                AutomationJobLeases::ClaimResult::claimed);
        }
        // Set after the claim on purpose: with the flag off beforehand, the claim would go ahead
        // without taking the row, and there would be no running row to leave untouched.
        request.claimsDurableJob = c.claims;
        mine.markJobActive(*request.trigger.jobID);
        // Read after any takeover, so the unchanged cases compare all four columns, lease end
        // included, with the row as the second store left it.
        const QStringList before = row(request);
        mine.finishAutomationJobRun(request, c.completed, c.cancelled);
        mine.stopAutomationJobLeaseKeeper(request);
        const QStringList after = row(request);
        if (c.expected.isEmpty())
            EXPECT_EQ(after, before);
        else
            EXPECT_EQ((QStringList { after.at(0), after.at(1), after.at(3) }), c.expected);
        // The job id marked active above must be gone in every case, also where the row was left
        // to its owner.
        EXPECT_TRUE(mine.activeAppAutomationJobIDs().isEmpty());
    }
    // Checked once for all six cases: closing a row, or leaving one that belongs to another store,
    // writes no status text.
    EXPECT_TRUE(status.texts.isEmpty());
}

} // namespace
