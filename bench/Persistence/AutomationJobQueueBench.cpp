// The automation job queue on a real project file: enqueueing 10,000 scheduled jobs in one
// call, and claiming them one immediate transaction each, as the scheduler does: either
// finishing each job before the next claim (the scheduler's road: each finish opens the file
// afresh, or a worker finishes on the connection it claims on), or holding every lease, so
// that the running jobs a claim must look past pile up to 10,000 (the worst case).
//
// The app queue's road for interactive jobs: each claimed by its id, its lease renewed once
// and finished, each step opening the file afresh, or all of them on one session that keeps
// its connection and statements (as a drain does); once on an empty queue and once beside
// 10,000 leases other workers hold.
//
// The whole road of an interactive job as a store runs it (its row written, claimed by its id,
// its lease renewed once, finished) in a file that already holds 10,000, 100,000 or 1,000,000
// ended jobs: opening the file for each call, beside the one session a store keeps per project
// file, and beside the scheduler's road (claim and finish on one connection), all in one run.
// Each reports "jobs/s" of wall-clock time, the time a person waits.
//
// Running it: build/bench/Persistence/AutomationJobQueueBench
// Every figure is for the whole batch of jobs (one iteration = 10,000 jobs, or the batch the
// name gives).

#include "Persistence/Repository/ProjectRepository.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace zavovoz;

namespace {

constexpr qint64 now = 1'700'000'000'000;

struct QueueProject {
    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    QUuid projectID;
    QUuid automationID;
    QUuid tableID;

    QueueProject()
    {
        Workbook workbook = repository.openProject(repository.createBlankProject());
        Automation automation
            = Automation::fromJson(QJsonObject { { QStringLiteral("name"), QStringLiteral("Bench") } });
        automationID = automation.id;
        workbook.setAutomations({ automation });
        tableID = workbook.sheets().at(0).id();
        projectID = repository.createProject(workbook);
    }

    QList<AutomationJob> jobs(qint64 count, AutomationJobKind kind = AutomationJobKind::scheduled) const
    {
        QList<AutomationJob> made;
        made.reserve(count);
        for (qint64 i = 0; i < count; ++i) {
            const QDateTime due = TimeStamps::fromMilliseconds(now - count + i);
            made.append(AutomationJob::make(UuidText::createOrdered(), automationID, std::nullopt, tableID,
                std::nullopt, due, AutomationJobStatus::pending, std::nullopt, 0, std::nullopt, std::nullopt,
                std::nullopt, due, due, std::nullopt, std::nullopt, kind, std::nullopt));
        }
        return made;
    }

    void clear() const
    {
        ProjectDatabase database = repository.openProjectDatabase(repository.projectLocation(projectID).dbPath);
        database.connection().execute(QStringLiteral("DELETE FROM automation_jobs"));
    }
};

QueueProject& project()
{
    static QueueProject shared;
    return shared;
}

void EnqueueJobs(benchmark::State& state)
{
    QueueProject& queue = project();
    for (auto _ : state) {
        state.PauseTiming();
        queue.clear();
        const QList<AutomationJob> jobs = queue.jobs(state.range(0));
        state.ResumeTiming();
        const qint64 inserted = queue.repository.automationJobQueue().enqueueAutomationJobs(jobs, queue.projectID);
        if (inserted != state.range(0))
            state.SkipWithError("not every job was inserted");
    }
}
BENCHMARK(EnqueueJobs)->Arg(10'000)->Unit(benchmark::kMillisecond);

enum class Claimed { held, finished, finishedOnTheClaimConnection };

void claimAll(benchmark::State& state, Claimed claimed)
{
    QueueProject& queue = project();
    const AutomationJobQueue& jobs = queue.repository.automationJobQueue();
    for (auto _ : state) {
        state.PauseTiming();
        queue.clear();
        jobs.enqueueAutomationJobs(queue.jobs(state.range(0)), queue.projectID);
        ProjectDatabase database
            = queue.repository.openProjectDatabase(queue.repository.projectLocation(queue.projectID).dbPath);
        state.ResumeTiming();
        qint64 count = 0;
        while (const std::optional<AutomationJob> job
            = ProjectRepository::withImmediateTransaction(database.connection(), [](SqliteConnection& connection) {
                  return AutomationJobQueue::claimNextJob(
                      connection, now, QStringLiteral("bench"), TimeStamps::fromMilliseconds(now + 300'000));
              })) {
            const bool finished = claimed == Claimed::finished
                ? jobs.finishAutomationJob(queue.projectID, *job, TimeStamps::now())
                : claimed == Claimed::held
                    || AutomationJobQueue::finishAutomationJob(database.connection(), *job, TimeStamps::now());
            if (!finished)
                state.SkipWithError("a claimed job did not finish");
            ++count;
        }
        if (count != state.range(0))
            state.SkipWithError("not every job was claimed");
    }
}

void ClaimAndFinishJobs(benchmark::State& state) { claimAll(state, Claimed::finished); }
BENCHMARK(ClaimAndFinishJobs)->Arg(10'000)->Unit(benchmark::kMillisecond);

void ClaimAndFinishJobsOnTheClaimConnection(benchmark::State& state)
{
    claimAll(state, Claimed::finishedOnTheClaimConnection);
}
BENCHMARK(ClaimAndFinishJobsOnTheClaimConnection)->Arg(10'000)->Unit(benchmark::kMillisecond);

void ClaimJobsHoldingEveryLease(benchmark::State& state) { claimAll(state, Claimed::held); }
BENCHMARK(ClaimJobsHoldingEveryLease)->Arg(10'000)->Unit(benchmark::kMillisecond);

enum class Connections { openedPerCall, keptBySession };

void runInteractiveJobs(
    benchmark::State& state, qint64 heldByOthers, Connections connections = Connections::openedPerCall)
{
    QueueProject& queue = project();
    const AutomationJobQueue& jobs = queue.repository.automationJobQueue();
    const QDateTime claimTime = TimeStamps::fromMilliseconds(now);
    for (auto _ : state) {
        state.PauseTiming();
        queue.clear();
        if (heldByOthers > 0) {
            jobs.enqueueAutomationJobs(queue.jobs(heldByOthers), queue.projectID);
            ProjectDatabase database
                = queue.repository.openProjectDatabase(queue.repository.projectLocation(queue.projectID).dbPath);
            database.connection().execute(QStringLiteral("UPDATE automation_jobs SET status = 'running', "
                                                         "lease_owner = 'other', lease_expires_at = ?"),
                { SqlValue(now + 600'000) });
        }
        const QList<AutomationJob> made = queue.jobs(state.range(0), AutomationJobKind::interactive);
        jobs.enqueueAutomationJobs(made, queue.projectID);
        state.ResumeTiming();
        if (connections == Connections::keptBySession) {
            // The drain's road: one connection for the whole run, its statements prepared once.
            AutomationJobQueue::Session session(queue.repository, queue.projectID);
            for (const AutomationJob& job : made) {
                const std::optional<AutomationJob> claimed
                    = session.claimAutomationJob(job.id, QStringLiteral("bench"), claimTime, std::chrono::seconds(600));
                if (!claimed
                    || !session.renewAutomationJobLease(
                        job.id, QStringLiteral("bench"), claimTime, std::chrono::seconds(600))
                    || !session.finishAutomationJob(*claimed, claimTime)) {
                    state.SkipWithError("a job was not claimed, renewed and finished");
                    return;
                }
            }
            continue;
        }
        for (const AutomationJob& job : made) {
            const std::optional<AutomationJob> claimed = jobs.claimAutomationJob(
                queue.projectID, job.id, QStringLiteral("bench"), claimTime, std::chrono::seconds(600));
            if (!claimed
                || !jobs.renewAutomationJobLease(
                    queue.projectID, job.id, QStringLiteral("bench"), claimTime, std::chrono::seconds(600))
                || !jobs.finishAutomationJob(queue.projectID, *claimed, claimTime)) {
                state.SkipWithError("a job was not claimed, renewed and finished");
                return;
            }
        }
    }
    state.counters["per job"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ClaimRenewAndFinishInteractiveJobs(benchmark::State& state) { runInteractiveJobs(state, 0); }
BENCHMARK(ClaimRenewAndFinishInteractiveJobs)->Arg(10'000)->Unit(benchmark::kMillisecond);

void ClaimRenewAndFinishBesideHeldLeases(benchmark::State& state) { runInteractiveJobs(state, 10'000); }
BENCHMARK(ClaimRenewAndFinishBesideHeldLeases)->Arg(10'000)->Unit(benchmark::kMillisecond);

void ClaimRenewAndFinishOnOneSession(benchmark::State& state)
{
    runInteractiveJobs(state, 0, Connections::keptBySession);
}
BENCHMARK(ClaimRenewAndFinishOnOneSession)->Arg(10'000)->Unit(benchmark::kMillisecond);

void ClaimRenewAndFinishOnOneSessionBesideHeldLeases(benchmark::State& state)
{
    runInteractiveJobs(state, 10'000, Connections::keptBySession);
}
BENCHMARK(ClaimRenewAndFinishOnOneSessionBesideHeldLeases)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A project file per size of its history: `ended` jobs that have run to their end, beside which
// each measured batch is written, run and deleted again.
struct HistoryProject {
    QueueProject queue;
    QUuid batchAutomationID;
    Automation batchAutomation;

    explicit HistoryProject(qint64 ended)
    {
        Workbook workbook = queue.repository.openProject(queue.projectID);
        QList<Automation> automations = workbook.automations();
        Automation batch = Automation::fromJson(QJsonObject { { QStringLiteral("name"), QStringLiteral("Measured") } });
        batchAutomationID = batch.id;
        batchAutomation = batch;
        automations.append(batch);
        workbook.setAutomations(automations);
        queue.repository.saveWorkbookFully(workbook, queue.projectID, {}, ProjectRepository::LibraryUpdate::refresh);
        QList<AutomationJob> history = queue.jobs(ended, AutomationJobKind::interactive);
        for (AutomationJob& job : history) {
            job.status = AutomationJobStatus::succeeded;
            job.finishedAt = job.updatedAt;
        }
        queue.repository.automationJobQueue().enqueueAutomationJobs(history, queue.projectID);
    }

    QList<AutomationJob> batch(qint64 count) const
    {
        QList<AutomationJob> made = queue.jobs(count, AutomationJobKind::interactive);
        for (AutomationJob& job : made) {
            job.automationID = batchAutomationID;
            job.uniqueKey = QStringLiteral("interactive:") + UuidText::format(job.id);
        }
        return made;
    }

    void dropBatch() const
    {
        ProjectDatabase database
            = queue.repository.openProjectDatabase(queue.repository.projectLocation(queue.projectID).dbPath);
        database.connection().execute(QStringLiteral("DELETE FROM automation_jobs WHERE automation_id = ?"),
            { SqlValue::uuid(batchAutomationID) });
    }
};

HistoryProject& historyProject(qint64 ended)
{
    static std::map<qint64, std::unique_ptr<HistoryProject>> made;
    std::unique_ptr<HistoryProject>& project = made[ended];
    if (!project)
        project = std::make_unique<HistoryProject>(ended);
    return *project;
}

enum class Road { openedPerCall, oneSession, scheduler };

void runJobRoad(benchmark::State& state, Road road)
{
    HistoryProject& project = historyProject(state.range(0));
    const qint64 count = state.range(1);
    const AutomationJobQueue& queue = project.queue.repository.automationJobQueue();
    const QUuid projectID = project.queue.projectID;
    const QDateTime claimTime = TimeStamps::fromMilliseconds(now);
    const QString owner = QStringLiteral("bench");
    const auto lease = std::chrono::seconds(600);
    for (auto _ : state) {
        state.PauseTiming();
        project.dropBatch();
        const QList<AutomationJob> made = project.batch(count);
        state.ResumeTiming();
        bool ran = true;
        if (road == Road::openedPerCall) {
            for (const AutomationJob& job : made) {
                const std::optional<AutomationJob> claimed = queue.enqueueAutomationJobs({ job }, projectID) == 1
                    ? queue.claimAutomationJob(projectID, job.id, owner, claimTime, lease)
                    : std::nullopt;
                ran = ran && claimed && queue.renewAutomationJobLease(projectID, job.id, owner, claimTime, lease)
                    && queue.finishAutomationJob(projectID, *claimed, claimTime);
            }
        } else if (road == Road::oneSession) {
            // The store's road: one connection for the project's jobs, statements prepared once;
            // each row goes in with its automation, as the store writes it.
            AutomationJobQueue::Session session(project.queue.repository, projectID);
            for (const AutomationJob& job : made) {
                const std::optional<AutomationJob> claimed = session.enqueueAutomationJob(job, project.batchAutomation)
                    ? session.claimAutomationJob(job.id, owner, claimTime, lease)
                    : std::nullopt;
                ran = ran && claimed && session.renewAutomationJobLease(job.id, owner, claimTime, lease)
                    && session.finishAutomationJob(*claimed, claimTime);
            }
        } else {
            // The scheduler's: its rows written at once, each claimed and finished on one connection.
            QList<AutomationJob> scheduled = made;
            for (AutomationJob& job : scheduled)
                job.kind = AutomationJobKind::scheduled;
            queue.enqueueAutomationJobs(scheduled, projectID);
            ProjectDatabase database = project.queue.repository.openProjectDatabase(
                project.queue.repository.projectLocation(projectID).dbPath);
            qint64 claimedCount = 0;
            while (const std::optional<AutomationJob> job
                = ProjectRepository::withImmediateTransaction(database.connection(), [&](SqliteConnection& connection) {
                      return AutomationJobQueue::claimNextJob(
                          connection, now, owner, TimeStamps::fromMilliseconds(now + 300'000));
                  })) {
                ran = ran && AutomationJobQueue::finishAutomationJob(database.connection(), *job, claimTime);
                ++claimedCount;
            }
            ran = ran && claimedCount == count;
        }
        if (!ran) {
            state.SkipWithError("a job was not written, claimed, renewed and finished");
            return;
        }
    }
    state.counters["jobs/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}

void InteractiveJobsOpeningTheFilePerCall(benchmark::State& state) { runJobRoad(state, Road::openedPerCall); }
BENCHMARK(InteractiveJobsOpeningTheFilePerCall)
    ->ArgsProduct({ { 10'000, 100'000, 1'000'000 }, { 500 } })
    ->ArgNames({ "ended", "jobs" })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void InteractiveJobsOnOneSession(benchmark::State& state) { runJobRoad(state, Road::oneSession); }
BENCHMARK(InteractiveJobsOnOneSession)
    ->ArgsProduct({ { 10'000, 100'000, 1'000'000 }, { 10'000 } })
    ->ArgNames({ "ended", "jobs" })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void ScheduledJobsOnTheClaimConnection(benchmark::State& state) { runJobRoad(state, Road::scheduler); }
BENCHMARK(ScheduledJobsOnTheClaimConnection)
    ->ArgsProduct({ { 10'000, 100'000, 1'000'000 }, { 10'000 } })
    ->ArgNames({ "ended", "jobs" })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
