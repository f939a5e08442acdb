// A worker process killed with SIGKILL while it holds job leases: once the leases have expired
// another process claims and finishes every job exactly once more, and the file stays sound.

#include "ProjectContentFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace zavovoz;
using zavovoz::testing::ProjectContentFixture;

namespace {

constexpr int jobCount = 200;
constexpr int waitMilliseconds = 60'000; // a bound, never a pause

// The lease length is fixed at 60,000 ms. Without a time the worker reads its own clock at each
// claim; with one it uses that moment throughout.
QStringList claimerArguments(const ProjectRepository& repository, const QUuid& project, const QString& owner,
    const QString& mode, std::optional<qint64> now = std::nullopt)
{
    // The worker reads its arguments by position, so this order has to match its usage line.
    QStringList arguments { repository.libraryPath(), UuidText::format(project), owner, "60000", mode };
    if (now)
        arguments.append(QString::number(*now));
    return arguments;
}

// Reads whole lines until `enough` of them have come or the process ends.
QStringList readLines(QProcess& process, qsizetype enough)
{
    QStringList lines;
    while (lines.size() < enough) {
        // Lines already buffered are taken first, because waitForReadyRead waits for new data and
        // does not report what has arrived before.
        while (process.canReadLine())
            lines.append(QString::fromUtf8(process.readLine()).trimmed());
        // A timeout or the end of the process returns the lines read so far, so callers must check
        // the count themselves.
        if (lines.size() >= enough || !process.waitForReadyRead(waitMilliseconds))
            break;
    }
    return lines;
}

TEST(AutomationJobCrash, jobsLeasedByAKilledWorkerAreFinishedOnceByTheNext)
{
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    const Workbook workbook = ProjectContentFixture::richWorkbook();
    const QUuid project = repository.createProject(workbook);
    const qint64 start = TimeStamps::nowMilliseconds();
    QList<AutomationJob> jobs;
    QSet<QString> allIDs;
    for (int i = 0; i < jobCount; ++i) {
        // The due times run from 200 ms to 1 ms before the start, all different and all past when
        // the first worker begins to claim.
        const QDateTime due = TimeStamps::fromMilliseconds(start - jobCount + i);
        jobs.append(AutomationJob::make(UuidText::createOrdered(), workbook.automations().constFirst().id, std::nullopt,
            ProjectContentFixture::peopleID(), std::nullopt, due, AutomationJobStatus::pending, std::nullopt, 0,
            std::nullopt, std::nullopt, std::nullopt, due, due, std::nullopt, std::nullopt,
            AutomationJobKind::scheduled, std::nullopt));
        // Kept as text in the same format the worker prints, so the two can be compared directly.
        allIDs.insert(UuidText::format(jobs.constLast().id));
    }
    ASSERT_EQ(repository.automationJobQueue().enqueueAutomationJobs(jobs, project), jobCount);

    QProcess holder;
    holder.start(ZAVOVOZ_JOB_CLAIMER_PATH, claimerArguments(repository, project, "doomed", "hold"));
    ASSERT_TRUE(holder.waitForStarted(waitMilliseconds));
    // Waits for half the jobs only, so the kill can land while the worker is still claiming.
    const QStringList held = readLines(holder, jobCount / 2);
    ASSERT_GE(held.size(), jobCount / 2) << holder.readAllStandardError().toStdString();
    holder.kill(); // SIGKILL, possibly in the middle of its next claim
    ASSERT_TRUE(holder.waitForFinished(waitMilliseconds));
    // On Unix, QProcess reports an end by signal as a crash exit, which confirms that the worker
    // did not leave by itself.
    EXPECT_EQ(holder.exitStatus(), QProcess::CrashExit);

    const QString path = ProjectContentFixture::databasePath(repository, project);
    // What the dead worker holds is read from the file and not from its output, since it may have
    // committed a claim without getting to print it.
    QSet<QString> leased;
    qint64 lastExpiry = 0;
    {
        ProjectDatabase database = repository.openProjectDatabase(path);
        database.connection().query(
            "SELECT id, lease_expires_at FROM automation_jobs WHERE status = 'running' AND lease_owner = 'doomed'", {},
            [&](const SqliteRow& row) {
                leased.insert(row.text(0));
                // The latest expiry serves as the next worker's clock. A lease that ends exactly
                // then already counts as expired, so none of these jobs stays out of reach.
                lastExpiry = std::max(lastExpiry, row.integer(1));
            });
    }
    // Checks one direction: a printed job must be leased in the file, while a leased one need not
    // have been printed. The word idle appears if the worker ran out of jobs before it was killed.
    for (const QString& id : held)
        EXPECT_TRUE(id == "idle" || leased.contains(id)) << id.toStdString();
    ASSERT_GE(leased.size(), jobCount / 2);

    // The next worker's clock stands at the moment the last of the dead worker's leases ran out.
    QProcess successor;
    successor.start(ZAVOVOZ_JOB_CLAIMER_PATH, claimerArguments(repository, project, "successor", "finish", lastExpiry));
    ASSERT_TRUE(successor.waitForFinished(waitMilliseconds));
    ASSERT_EQ(successor.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(successor.exitCode(), 0) << successor.readAllStandardError().toStdString();
    const QStringList finished = QString::fromUtf8(successor.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The list counts repeats and the set below drops them. With 200 lines and a set equal to the
    // 200 enqueued ids, each job was finished exactly once.
    EXPECT_EQ(finished.size(), jobCount);
    EXPECT_EQ(QSet<QString>(finished.begin(), finished.end()), allIDs);

    ProjectDatabase database = repository.openProjectDatabase(path);
    QString integrity;
    database.connection().queryFirst(
        "PRAGMA integrity_check", {}, [&](const SqliteRow& row) { integrity = row.text(0); });
    EXPECT_EQ(integrity, "ok");
    // Starts at -1 so that a query that delivers no row cannot pass for a count of zero.
    qint64 unfinished = -1;
    database.connection().queryFirst("SELECT COUNT(*) FROM automation_jobs WHERE status != 'succeeded' "
                                     "OR lease_owner IS NOT NULL OR finished_at IS NULL",
        {}, [&](const SqliteRow& row) { unfinished = row.integer(0); });
    EXPECT_EQ(unfinished, 0);
    // One attempt more for the jobs the dead worker held, one in all for the others.
    database.connection().query("SELECT id, attempt_count FROM automation_jobs", {}, [&](const SqliteRow& row) {
        EXPECT_EQ(row.integer(1), leased.contains(row.text(0)) ? 2 : 1) << row.text(0).toStdString();
    });
}

} // namespace
