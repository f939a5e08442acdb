// The scheduler on a real project file, driven by an injected clock: a schedule missed for
// days creates one job per record that meets its conditions, once, and jumps past the tick;
// the missed-run policy decides whether a late occurrence still runs; planning an occurrence
// twice adds no row; a scheduled job whose outside step waits in the app queue keeps its lease
// and is not claimed again by a later tick.
#include "EventLoopWait.h"
#include "SaveQueueFixture.h"
#include "StoreFixture.h"

#include "Automation/AutomationScheduleCalculator.h"
#include "Persistence/Repository/AutomationJobQueue.h"
#include "Store/AutomationRuns/EngineAutomationServices.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Services/Notifier.h"
#include "Support/TimeStamps.h"
#include "TestSupport/FakeHttpServer.h"

#include <future>

namespace zavovoz::testing {
namespace {

class AutomationSchedulerTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = makeSchedulingStore(false);
    }

    // On the process's own repository the tick plans off the main thread and saves in the
    // background; on another it does everything at once.
    // `load` stands in for the loading of a project's whole workbook.
    std::unique_ptr<SpreadsheetStore> makeSchedulingStore(bool onProcessRepository,
        std::chrono::milliseconds interval = std::chrono::milliseconds(100),
        std::function<Workbook(const QString&, const QUuid&)> load = {}, ControlledWriter** writer = nullptr)
    {
        StoreBuilder made = builder();
        if (load)
            made.loadWorkbook(std::move(load));
        if (writer)
            made.writer(*writer);
        made.autosave(StoreBuilder::Autosave::longWaits).automations([this, interval](StoreContext& context) {
            EngineAutomationOptions options;
            options.performers.notifier = std::make_shared<MockNotifier>();
            options.clock = [this] { return clockTime; };
            options.schedulerInterval = interval;
            auto services = std::make_unique<EngineAutomationServices>(context, options);
            this->services = services.get();
            return services;
        });
        if (onProcessRepository)
            made.processRepository();
        return made.build();
    }

    // On the scheduler's own interval; the whole workbook loads once `loadMayEnd` is set.
    std::unique_ptr<SpreadsheetStore> makeHeldLoadStore(bool onProcessRepository, std::shared_future<void> loadMayEnd)
    {
        return makeSchedulingStore(
            onProcessRepository, AutomationScheduler::tickInterval, [loadMayEnd](const QString& path, const QUuid& id) {
                loadMayEnd.wait();
                return ProjectRepository(ProjectRepository::Location::libraryFile, path).loadWorkbook(id);
            });
    }

    // Tasks (Name, Status) with Ada open, Bob done, Cy open.
    void makeTasks()
    {
        tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text } });
        const QStringList names { QStringLiteral("Ada"), QStringLiteral("Bob"), QStringLiteral("Cy") };
        const QStringList statuses { QStringLiteral("open"), QStringLiteral("done"), QStringLiteral("open") };
        for (int i = 0; i < 3; ++i) {
            tasks.mutableCells().insert(CellAddress(i + 2, 1), Cell::fromRawValue(names.at(i)));
            tasks.mutableCells().insert(CellAddress(i + 2, 2), Cell::fromRawValue(statuses.at(i)));
        }
        tasks.ensureStableIdentifiers();
    }

    // Daily from `due`, on the open tasks, with one step.
    Automation scheduled(AutomationAction step, AutomationScheduleMissedRunPolicy policy, const QDateTime& due) const
    {
        step.isSelected = true;
        Automation made;
        made.id = QUuid::createUuid();
        made.name = QStringLiteral("Daily");
        made.isEnabled = true;
        made.trigger.kind = AutomationTriggerKind::scheduledTime;
        made.trigger.tableID = tasks.id();
        made.trigger.isSelected = true;
        made.trigger.conditions = { AutomationConditionRule {
            QUuid::createUuid(), tasks.fieldID(2), ViewFilterOperation::equals, QStringLiteral("open") } };
        made.schedule = AutomationSchedule(QUuid::createUuid(), made.id, AutomationScheduleFrequency::daily, 1,
            QStringLiteral("UTC"), due, due, std::nullopt, policy, due, due);
        made.actions = { step };
        made.action = step;
        return made;
    }

    AutomationAction markStep() const
    {
        AutomationAction step = AutomationAction::make();
        step.kind = AutomationActionKind::updateField;
        step.targetFieldID = tasks.fieldID(2);
        step.valueTemplate = QStringLiteral("ran");
        return step;
    }

    void openWith(const Automation& automation)
    {
        daily = automation;
        projectID = repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, { automation }, {}));
        openLoaded(projectID);
    }

    // key|status|attempts of every scheduled job, by key.
    QStringList jobRows() const
    {
        QStringList rows;
        ProjectDatabase database = repository->openProjectDatabase(repository->projectLocation(projectID).dbPath);
        database.connection().query(
            QStringLiteral("SELECT unique_key, status, attempt_count, error_message FROM automation_jobs "
                           "WHERE kind = 'scheduled' ORDER BY unique_key"),
            {}, [&](const SqliteRow& row) {
                rows.append(row.text(0) + QLatin1Char('|') + row.text(1) + QLatin1Char('|')
                    + QString::number(row.value(2).integerValue())
                    + (row.value(3).isNull() ? QString() : QLatin1Char('|') + row.text(3)));
            });
        return rows;
    }

    // The versions of the scheduled job rows' identifiers (7: time-ordered).
    QList<int> jobIDVersions() const
    {
        QList<int> versions;
        ProjectDatabase database = repository->openProjectDatabase(repository->projectLocation(projectID).dbPath);
        database.connection().query(QStringLiteral("SELECT id FROM automation_jobs WHERE kind = 'scheduled'"), {},
            [&](const SqliteRow& row) { versions.append(QUuid(row.text(0)).data3 >> 12); });
        return versions;
    }

    std::optional<qint64> storedNextRun() const
    {
        std::optional<qint64> next;
        ProjectDatabase database = repository->openProjectDatabase(repository->projectLocation(projectID).dbPath);
        database.connection().queryFirst(QStringLiteral("SELECT next_run_at FROM automation_schedules WHERE id = ?"),
            { SqlValue::uuid(daily.schedule->id()) },
            [&](const SqliteRow& row) { next = row.value(0).integerValue(); });
        return next;
    }

    QString key(const QDateTime& occurrence, qsizetype row) const
    {
        return UuidText::format(daily.id) + QLatin1Char(':') + UuidText::format(daily.schedule->id()) + QLatin1Char(':')
            + UuidText::format(*tasks.recordID(row)) + QLatin1Char(':')
            + QString::number(TimeStamps::milliseconds(occurrence));
    }

    void runMissedSchedule();

    EngineAutomationServices* services = nullptr;
    QDateTime clockTime;
    SpreadsheetSheet tasks;
    Automation daily;
    QUuid projectID;
};

TEST_F(AutomationSchedulerTest, AMissedScheduleRunsOncePerMatchingRecordAndJumpsPastTheTick)
{
    for (const bool onProcessRepository : { false, true }) {
        SCOPED_TRACE(onProcessRepository ? "planned off the main thread" : "planned at once");
        if (onProcessRepository) {
            store.reset();
            store = makeSchedulingStore(true);
        }
        runMissedSchedule();
    }
}

void AutomationSchedulerTest::runMissedSchedule()
{
    makeTasks();
    const QDateTime due = QDateTime::currentDateTimeUtc().addDays(-3).addSecs(-60);
    clockTime = QDateTime::currentDateTimeUtc();
    openWith(scheduled(markStep(), AutomationScheduleMissedRunPolicy::runOnce, due));

    // Opening started the scheduler; its first tick runs at once.
    ASSERT_TRUE(waitUntil(
        [&] {
            return jobRows().size() == 2 && !services->scheduler().isProcessingScheduledAutomations()
                && jobRows().constFirst().endsWith(QStringLiteral("|succeeded|1"))
                && jobRows().constLast().endsWith(QStringLiteral("|succeeded|1"));
        },
        20000))
        << jobRows().join(QLatin1Char(' ')).toStdString() << " / " << store->statusText().toStdString();
    QStringList expected { key(due, 2) + QStringLiteral("|succeeded|1"), key(due, 4) + QStringLiteral("|succeeded|1") };
    expected.sort();
    EXPECT_EQ(jobRows(), expected);
    EXPECT_EQ(jobIDVersions(), QList<int>({ 7, 7 })) << "new job rows take time-ordered identifiers";
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 2), QStringLiteral("ran"));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(3, 2), QStringLiteral("done"));

    const QDateTime next = AutomationScheduleCalculator::nextRunDate(
        due, AutomationScheduleFrequency::daily, 1, QStringLiteral("UTC"), clockTime);
    EXPECT_GT(next, clockTime);
    const AutomationSchedule& advanced = *store->workbook().automations().constFirst().schedule;
    EXPECT_EQ(advanced.nextRunAt(), next);
    EXPECT_EQ(advanced.lastRunAt(), due);
    EXPECT_EQ(storedNextRun(), TimeStamps::milliseconds(next));

    // The next tick finds nothing due; planning the same occurrence again adds no row.
    EXPECT_FALSE(services->scheduler().processScheduledAutomationsNow(clockTime));
    DueScheduledAutomationEntry again { daily.id, daily.schedule->id(), tasks.id(), due, true, daily.trigger.conditions,
        next };
    const ScheduledAutomationPlanningResult replanned = planScheduledAutomationJobs(
        { { again }, store->workbook(), projectID, repository->libraryPath(), clockTime });
    EXPECT_EQ(replanned.plannedEntries.size(), 1);
    EXPECT_EQ(jobRows(), expected);
}

TEST_F(AutomationSchedulerTest, AScheduleMissedWhileClosedRunsAsSoonAsTheWorkbookHasLoaded)
{
    for (const bool onProcessRepository : { false, true }) {
        SCOPED_TRACE(onProcessRepository ? "planned off the main thread" : "planned at once");
        std::promise<void> letLoad;
        std::shared_future<void> loadMayEnd = letLoad.get_future().share();
        store.reset();
        store = makeHeldLoadStore(onProcessRepository, loadMayEnd);
        makeTasks();
        clockTime = QDateTime::currentDateTimeUtc();
        daily = scheduled(markStep(), AutomationScheduleMissedRunPolicy::runOnce, clockTime.addDays(-1));
        projectID = repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, { daily }, {}));

        store->openProject(projectID, QStringLiteral("Opened"));
        // The shell is read off the main thread; the project is open once it is in.
        ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == projectID; }, 30000));
        // The scheduler's first tick, at once, comes while the records are still on their way.
        ASSERT_TRUE(services->scheduler().isRunning());
        runEventLoop(50);
        ASSERT_TRUE(store->isFullWorkbookLoading());
        letLoad.set_value();

        ASSERT_TRUE(waitUntil(
            [&] { return jobRows().size() == 2 && jobRows().constLast().endsWith(QStringLiteral("|succeeded|1")); },
            20000))
            << jobRows().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 2), QStringLiteral("ran"));
    }
}

TEST_F(AutomationSchedulerTest, AJobLeftPendingRunsAsSoonAsTheWorkbookHasLoadedThoughNoScheduleIsDue)
{
    std::promise<void> letLoad;
    std::shared_future<void> loadMayEnd = letLoad.get_future().share();
    store.reset();
    store = makeHeldLoadStore(true, loadMayEnd);
    makeTasks();
    clockTime = QDateTime::currentDateTimeUtc();
    // The next occurrence is tomorrow; yesterday's job for Ada was planned but never run.
    const QDateTime yesterday = clockTime.addDays(-1);
    daily = scheduled(markStep(), AutomationScheduleMissedRunPolicy::runOnce, clockTime.addDays(1));
    projectID = repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, { daily }, {}));
    const AutomationJob left
        = AutomationJob::make(UuidText::createOrdered(), daily.id, daily.schedule->id(), tasks.id(), tasks.recordID(2),
            yesterday, AutomationJobStatus::pending, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt,
            yesterday, yesterday, std::nullopt, std::nullopt, AutomationJobKind::scheduled, std::nullopt);
    ASSERT_EQ(repository->automationJobQueue().enqueueAutomationJobs({ left }, projectID), 1);

    store->openProject(projectID, QStringLiteral("Opened"));
    runEventLoop(50);
    ASSERT_TRUE(store->isFullWorkbookLoading());
    letLoad.set_value();

    // Well within the interval, which the first tick does not wait for.
    ASSERT_TRUE(waitUntil(
        [&] { return jobRows() == QStringList { key(yesterday, 2) + QStringLiteral("|succeeded|1") }; }, 20000))
        << jobRows().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 2), QStringLiteral("ran"));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(4, 2), QStringLiteral("open"));
}

TEST_F(AutomationSchedulerTest, AScheduledJobEndsOnlyOnceWhatItAppliedIsSaved)
{
    ControlledWriter* writer = nullptr;
    store.reset();
    store = makeSchedulingStore(true, std::chrono::milliseconds(100), {}, &writer);
    makeTasks();
    const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(-60);
    clockTime = QDateTime::currentDateTimeUtc();
    openWith(scheduled(markStep(), AutomationScheduleMissedRunPolicy::runOnce, due));

    // Saves before the jobs run go through; the one of what they wrote is held.
    const auto ran = [&] { return store->workbook().activeSheet().rawValue(2, 2) == QStringLiteral("ran"); };
    qsizetype released = 0;
    while (!ran()) {
        ASSERT_TRUE(waitUntil([&] { return writer->calls.size() > released || ran(); }, 20000));
        if (!ran() && writer->calls.size() > released) {
            writer->succeed();
            ++released;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return writer->calls.size() > released; }, 20000));
    QStringList running { key(due, 2) + QStringLiteral("|running|1"), key(due, 4) + QStringLiteral("|running|1") };
    running.sort();
    EXPECT_EQ(jobRows(), running);

    // The writer of this test stores nothing: what counts is that the rows end after its answer.
    writer->mode = ControlledWriter::Mode::succeed;
    writer->succeed();
    ASSERT_TRUE(waitUntil(
        [&] {
            return jobRows().constFirst().endsWith(QStringLiteral("|succeeded|1"))
                && jobRows().constLast().endsWith(QStringLiteral("|succeeded|1"));
        },
        20000))
        << jobRows().join(QLatin1Char(' ')).toStdString();
}

TEST_F(AutomationSchedulerTest, TheMissedRunPolicyDecidesWhetherALateOccurrenceRuns)
{
    makeTasks();
    const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(-3600);
    clockTime = due.addSecs(-10); // nothing due while the project opens
    openWith(scheduled(markStep(), AutomationScheduleMissedRunPolicy::skip, due));
    const struct {
        const char* name;
        AutomationScheduleMissedRunPolicy policy;
        qint64 lateSeconds;
        std::optional<bool> createsJobs; // none: not due
    } cases[] = {
        { "run once, three days late", AutomationScheduleMissedRunPolicy::runOnce, 3 * 86400, true },
        { "skip, exactly 300 s late", AutomationScheduleMissedRunPolicy::skip, 300, true },
        { "skip, 301 s late", AutomationScheduleMissedRunPolicy::skip, 301, false },
        { "skip, due now", AutomationScheduleMissedRunPolicy::skip, 0, true },
        { "not yet due", AutomationScheduleMissedRunPolicy::runOnce, -1, std::nullopt },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        const Automation automation = scheduled(markStep(), check.policy, due);
        const QDateTime now = due.addSecs(check.lateSeconds);
        const std::optional<DueScheduledAutomationEntry> entry
            = services->scheduler().dueScheduledAutomationEntry(automation, now);
        ASSERT_EQ(entry.has_value(), check.createsJobs.has_value());
        if (!entry)
            continue;
        EXPECT_EQ(entry->shouldCreateJobs, *check.createsJobs);
        EXPECT_EQ(entry->scheduledFor, due);
        EXPECT_GT(entry->nextRunAt, now);
    }
    Automation off = scheduled(markStep(), AutomationScheduleMissedRunPolicy::runOnce, due);
    off.isEnabled = false;
    EXPECT_FALSE(services->scheduler().dueScheduledAutomationEntry(off, due));
}

TEST_F(AutomationSchedulerTest, AJobWaitingInTheAppQueueKeepsItsLeaseAndIsNotClaimedAgain)
{
    FakeHttpServer hook;
    hook.answer("GET", QStringLiteral("/ping"), { 200, {}, "pong", 2500 });
    makeTasks();
    // Only Ada is open for this one.
    tasks.mutableCells().insert(CellAddress(4, 2), Cell::fromRawValue(QStringLiteral("done")));
    AutomationAction ping = AutomationAction::make();
    ping.kind = AutomationActionKind::httpRequest;
    ping.valueTemplate = hook.baseURL().toString() + QStringLiteral("/ping");
    const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(-30);
    clockTime = QDateTime::currentDateTimeUtc();
    openWith(scheduled(ping, AutomationScheduleMissedRunPolicy::runOnce, due));

    ASSERT_TRUE(hook.waitForRequests(1, 20000));
    EXPECT_EQ(jobRows(), QStringList { key(due, 2) + QStringLiteral("|running|1") });
    // A tick after the scheduled lease of 300 s would have run out finds the job still held.
    clockTime = QDateTime::currentDateTimeUtc().addSecs(400);
    services->scheduler().processScheduledAutomationsNow(clockTime);
    EXPECT_EQ(jobRows(), QStringList { key(due, 2) + QStringLiteral("|running|1") });

    ASSERT_TRUE(waitUntil([&] { return !store->automationServices().hasAppAutomationRun(); }, 20000));
    // The job's end is written once the save of what it applied has landed, which may come
    // after the run has left the queue.
    const QStringList succeeded { key(due, 2) + QStringLiteral("|succeeded|1") };
    EXPECT_TRUE(waitUntil([&] { return jobRows() == succeeded; }, 20000)) << jobRows().join(u',').toStdString();
    EXPECT_EQ(hook.requests().size(), 1);
}

} // namespace
} // namespace zavovoz::testing
