// The store's automations area on a real project file: an edit that matches runs once, writes
// its cell with one undo step and leaves one history row; the edited table is the one the
// automations run on even when another table is active; one automation's history among many
// runs of another; automations that reach outside the workbook become job rows with their
// unique keys, claimed by the store's queue as it takes them; a job step's outcome for a project that is no longer open
// is dropped.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Selection/StoreSelection.h"
#include "Support/UuidText.h"
#include "TestSupport/FakeHttpServer.h"

#include <QTimeZone>

namespace zavovoz::testing {
namespace {

class StoreAutomationRuns : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
    }

    static Automation makeAutomation(const QString& name, const SpreadsheetSheet& table, AutomationAction step)
    {
        step.isSelected = true;
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.name = name;
        automation.isEnabled = true;
        automation.trigger.kind = AutomationTriggerKind::recordUpdated;
        automation.trigger.tableID = table.id();
        automation.trigger.isSelected = true;
        automation.trigger.watchedFieldIDs = QList<QUuid> { *table.fieldID(1) };
        automation.actions = { step };
        automation.action = step;
        return automation;
    }

    // Tasks (Name, Status; Ada, Bob) with "Mark renames" writing Status when Name changes, and
    // a second table Other; `extra` automations are added after it.
    QUuid createProject(const std::function<QList<Automation>(const SpreadsheetSheet&)>& extra = {})
    {
        SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text } });
        tasks.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
        tasks.mutableCells().insert(CellAddress(2, 2), Cell::fromRawValue(QStringLiteral("new")));
        tasks.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Bob")));
        tasks.ensureStableIdentifiers();
        SpreadsheetSheet other = typedTable(QStringLiteral("Other"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text } });
        other.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
        other.ensureStableIdentifiers();
        tasksID = tasks.id();

        AutomationAction step = AutomationAction::make();
        step.kind = AutomationActionKind::updateField;
        step.targetFieldID = tasks.fieldID(2);
        step.valueTemplate = QStringLiteral("renamed to ") + AutomationTemplateRenderer::fieldToken(*tasks.fieldID(1));
        markRenames = makeAutomation(QStringLiteral("Mark renames"), tasks, step);
        QList<Automation> automations { markRenames };
        if (extra)
            automations += extra(tasks);
        return repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks, other }, 0, automations, {}));
    }

    SpreadsheetSheet table(qsizetype index) const { return store->workbook().sheets().at(index); }

    QUuid tasksID;
    Automation markRenames;
};

TEST_F(StoreAutomationRuns, AnEditThatMatchesRunsOnceWithOneUndoStepAndOneHistoryRow)
{
    const QUuid projectID = createProject();
    openLoaded(projectID);

    store->editing().setCellValue(QStringLiteral("Ann"), ViewCell(2, 1));
    ASSERT_TRUE(waitUntil([&] { return table(0).rawValue(2, 2) == QStringLiteral("renamed to Ann"); }, 30000));
    save();

    ASSERT_EQ(store->undoStack().size(), 2);
    EXPECT_EQ(store->undoStack().last().actionName, QString::fromLatin1(StoreAutomations::undoActionName));
    const QList<AutomationRunLogItem> runs = store->automations().automationRunLog(markRenames.id, 50);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.constFirst().status, QStringLiteral("succeeded"));
    EXPECT_EQ(runs.constFirst().newRawValue, QStringLiteral("renamed to Ann"));
    EXPECT_EQ(reopenedProject(projectID).sheets().at(0).rawValue(2, 2), QStringLiteral("renamed to Ann"));
    EXPECT_TRUE(store->automationRuntime().latestAutomationRunDates().contains(markRenames.id));
}

TEST_F(StoreAutomationRuns, AnEditOfAnotherTableRunsOnThatTableWhileASecondOneIsActive)
{
    // The pass after a background edit or fetched link texts, and the direct road, both arrive
    // while the person may have switched tables.
    const struct {
        const char* road;
        bool direct;
    } roads[] = { { "automation pass", false }, { "direct road", true } };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        const QUuid projectID = createProject();
        openLoaded(projectID);
        store->selection().selectSheet(1);
        ASSERT_EQ(store->workbook().activeSheet().name(), QStringLiteral("Other"));
        // Tasks as it was before both records were renamed to the names they hold now.
        SpreadsheetSheet before = table(0);
        before.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Old")));
        before.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Older")));
        const QList<CellAddress> changed { CellAddress(2, 1), CellAddress(3, 1) };

        if (road.direct) {
            const std::optional<AutomationRunSummary> summary
                = store->automations().triggerAutomationsForChangedCells(before, changed);
            ASSERT_TRUE(summary);
            EXPECT_EQ(summary->appliedCount, 2);
        } else {
            store->automationServices().scheduleAutomationPass(before, changed);
        }
        ASSERT_TRUE(waitUntil([&] { return table(0).rawValue(3, 2) == QStringLiteral("renamed to Bob"); }, 30000));
        EXPECT_EQ(table(0).rawValue(2, 2), QStringLiteral("renamed to Ada"));
        EXPECT_EQ(table(1).rawValue(2, 2), QString());
        EXPECT_EQ(store->workbook().activeSheet().name(), QStringLiteral("Other"));
        save();
        EXPECT_FALSE(store->isDirty());
        const SpreadsheetSheet stored = reopenedProject(projectID).sheets().at(0);
        EXPECT_EQ(stored.rawValue(2, 2), QStringLiteral("renamed to Ada"));
        EXPECT_EQ(stored.rawValue(3, 2), QStringLiteral("renamed to Bob"));
        // One history row per event, whichever road wrote them.
        EXPECT_EQ(store->automations().automationRunLog(markRenames.id, 50).size(), 2);
    }
}

TEST_F(StoreAutomationRuns, TheHistoryOfOneAutomationAmongFiveHundredRunsOfAnotherShowsItsOwn)
{
    Automation busy;
    const QUuid projectID = createProject([&](const SpreadsheetSheet& tasks) {
        AutomationAction step = AutomationAction::make();
        step.kind = AutomationActionKind::updateField;
        step.targetFieldID = tasks.fieldID(2);
        step.valueTemplate = QStringLiteral("busy");
        busy = makeAutomation(QStringLiteral("Busy"), tasks, step);
        return QList<Automation> { busy };
    });
    openLoaded(projectID);
    const Workbook workbook = store->workbook();
    const auto run = [&](const Automation& automation, qsizetype count, qint64 startMs) {
        AutomationRunHistorySnapshot snapshot;
        snapshot.projectID = projectID;
        snapshot.trigger = AutomationRunTrigger::make(
            AutomationRunEventKind::recordUpdated, tasksID, std::nullopt, std::nullopt, {}, *table(0).recordID(2), 0);
        snapshot.beforeWorkbook = workbook;
        snapshot.afterWorkbook = workbook;
        for (qsizetype i = 0; i < count; ++i) {
            AutomationRunResult result;
            result.automationID = automation.id;
            result.automationName = automation.name;
            result.action = automation.action;
            result.status = AutomationRunStatus::failed;
            result.message = QStringLiteral("Refused");
            result.trigger = snapshot.trigger;
            snapshot.summary.results.append(result);
        }
        snapshot.summary.matchedCount = count;
        snapshot.startedAt = QDateTime::fromMSecsSinceEpoch(startMs, QTimeZone::utc());
        snapshot.finishedAt = snapshot.startedAt;
        return snapshot;
    };
    // Three of its own runs, then 500 newer ones of the other automation, in one write.
    ASSERT_TRUE(store->automations().recordAutomationRunHistory(
        { run(markRenames, 3, 1'700'000'000'000), run(busy, 500, 1'700'000'100'000) }));

    EXPECT_EQ(store->automations().automationRunLog(markRenames.id, 50).size(), 3);
    const QList<AutomationRunLogItem> all = store->automations().automationRunLog(std::nullopt, 50);
    ASSERT_EQ(all.size(), 50);
    EXPECT_EQ(all.constFirst().automationID, busy.id);
    EXPECT_EQ(store->automations().automationRunLog(busy.id, 1000).size(), 500);

    store->automations().markAutomationRunHistorySeen(markRenames.id);
    EXPECT_EQ(store->automationRuntime().automationRunHistorySeenDates().value(markRenames.id),
        store->automationRuntime().latestAutomationRunDates().value(markRenames.id));
}

TEST_F(StoreAutomationRuns, AutomationsThatReachOutsideBecomeJobRowsWithInteractiveKeys)
{
    // The hooks' answers are held back, so the job rows are looked at while their runs wait.
    FakeHttpServer hooks;
    hooks.answer("GET", QStringLiteral("/hook"), { 200, {}, "ok", 3000 });
    const QString hookURL = hooks.baseURL().toString() + QStringLiteral("/hook");
    const QUuid projectID = createProject([&](const SpreadsheetSheet& tasks) {
        QList<Automation> made;
        for (const QString& name : { QStringLiteral("Hook one"), QStringLiteral("Hook two") }) {
            AutomationAction step = AutomationAction::make();
            step.kind = AutomationActionKind::httpRequest;
            step.valueTemplate = hookURL;
            made.append(makeAutomation(name, tasks, step));
        }
        return made;
    });
    openLoaded(projectID);
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);

    store->editing().setCellValue(QStringLiteral("Ann"), ViewCell(2, 1));
    // Both requests were taken by the queue at once, each claiming its own row.
    ASSERT_TRUE(hooks.waitForRequests(2, 30000));
    EXPECT_TRUE(store->automations().appAutomationRunQueue().isEmpty());
    const QList<AutomationJob> jobs
        = repository->automationJobQueue().automationJobs(projectID, AutomationJobStatus::running);
    ASSERT_EQ(jobs.size(), 2);
    QSet<QUuid> automations;
    for (const AutomationJob& job : jobs) {
        automations.insert(job.automationID);
        EXPECT_EQ(job.uniqueKey, QStringLiteral("interactive:") + UuidText::format(job.id));
        EXPECT_EQ(job.uniqueKey.size(), 48);
        EXPECT_EQ(job.id.data3 >> 12, 7) << "new job rows take time-ordered identifiers";
        EXPECT_EQ(job.kind, AutomationJobKind::interactive);
        EXPECT_EQ(job.attemptCount, 1);
        EXPECT_EQ(job.leaseOwner, store->automationSchedulerWorkerID());
        ASSERT_TRUE(job.leaseExpiresAt && job.startedAt);
        EXPECT_EQ(job.startedAt->msecsTo(*job.leaseExpiresAt), 600'000);
        EXPECT_EQ(job.createdAt, job.scheduledFor);
        EXPECT_GE(job.createdAt, before);
        EXPECT_TRUE(store->automations().jobLeases().activeAppAutomationJobIDs().contains(job.id));
        const std::optional<AutomationRunTrigger> trigger = StoreAutomations::decodedAutomationTrigger(job);
        ASSERT_TRUE(trigger);
        EXPECT_EQ(trigger->jobID, job.id);
        EXPECT_EQ(trigger->recordID, *table(0).recordID(2));
    }
    EXPECT_EQ(automations.size(), 2);
    // The workbook step of "Mark renames" still ran in the workbook.
    EXPECT_EQ(table(0).rawValue(2, 2), QStringLiteral("renamed to Ann"));

    // Closing abandons the runs: their rows end as cancelled once their answers are back.
    bool closed = false;
    store->closeActiveDocument([&](bool done) { closed = done; });
    ASSERT_TRUE(waitUntil([&] { return closed; }, 30000));
    EXPECT_TRUE(store->automations().appAutomationRunQueue().isEmpty());
    ASSERT_TRUE(waitUntil(
        [&] {
            return repository->automationJobQueue().automationJobs(projectID, AutomationJobStatus::failed).size() == 2;
        },
        30000));
    for (const AutomationJob& job :
        repository->automationJobQueue().automationJobs(projectID, AutomationJobStatus::failed))
        EXPECT_EQ(job.errorMessage, QStringLiteral("Automation run was cancelled"));
}

TEST_F(StoreAutomationRuns, AStepOutcomeIsRecordedOnlyInTheProjectOfItsJob)
{
    const QUuid first = createProject();
    const QUuid second = createProject();
    openLoaded(first);
    openLoaded(second);
    const AutomationRunTrigger trigger = AutomationRunTrigger::make(
        AutomationRunEventKind::recordUpdated, tasksID, std::nullopt, std::nullopt, {}, *table(0).recordID(2), 0);
    store->setStatusText(QStringLiteral("Opened"));

    const struct {
        const char* name;
        QUuid project;
        qsizetype rows;
        QString status;
    } cases[] = {
        { "closed project", first, 0, QStringLiteral("Opened") },
        { "open project", second, 1, QStringLiteral("HTTP request could not run") },
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        store->automations().recordFailedAutomationStep(step.project, markRenames.action, markRenames, trigger,
            QStringLiteral("HTTP request could not run"), QDateTime::currentDateTimeUtc(), std::nullopt);
        EXPECT_EQ(store->automations().automationRunLog(std::nullopt, 50).size(), step.rows);
        EXPECT_EQ(store->statusText(), step.status);
    }
    AutomationRunContext context;
    EXPECT_FALSE(store->automations().recordCompletedAutomationStep(first, QStringLiteral("  ok\n"), markRenames.action,
        markRenames, trigger, std::nullopt, context, QStringLiteral("Sent HTTP request"),
        QDateTime::currentDateTimeUtc()));
    // The run's own context still has the output for its later steps.
    EXPECT_EQ(
        context.outputs.value({ markRenames.action.id, AutomationStepOutputKey::response }), QStringLiteral("ok"));
    EXPECT_EQ(store->automations().automationRunLog(std::nullopt, 50).size(), 1);
}

TEST_F(StoreAutomationRuns, RenamingRenumbersMarksDirtyAndReportsWithTheGivenText)
{
    const QUuid projectID = createProject([](const SpreadsheetSheet& tasks) {
        AutomationAction step = AutomationAction::make();
        step.kind = AutomationActionKind::updateField;
        step.targetFieldID = tasks.fieldID(2);
        step.valueTemplate = QStringLiteral("x");
        Automation later = makeAutomation(QStringLiteral("Later"), tasks, step);
        later.order = 7;
        return QList<Automation> { later };
    });
    openLoaded(projectID);

    const struct {
        QString name;
        QString stored;
    } cases[] = { { QStringLiteral("Tell the team"), QStringLiteral("Tell the team") },
        { QString(), QStringLiteral("Untitled automation") } };
    for (const auto& rename : cases) {
        store->automations().renameAutomation(markRenames.id, rename.name, QStringLiteral("Renamed automation"));
        const QList<Automation>& automations = store->workbook().automations();
        ASSERT_EQ(automations.size(), 2);
        EXPECT_EQ(automations.at(0).name, rename.stored);
        EXPECT_EQ(automations.at(0).order, 0);
        EXPECT_EQ(automations.at(1).order, 1);
        EXPECT_TRUE(store->isDirty());
        EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
        EXPECT_EQ(store->statusText(), QStringLiteral("Renamed automation"));
    }
    const qint64 revision = store->workbookRevision();
    store->automations().renameAutomation(QUuid::createUuid(), QStringLiteral("Nobody"), QStringLiteral("Renamed"));
    EXPECT_EQ(store->workbookRevision(), revision);
    EXPECT_EQ(store->statusText(), QStringLiteral("Renamed automation"));
}

} // namespace
} // namespace zavovoz::testing
