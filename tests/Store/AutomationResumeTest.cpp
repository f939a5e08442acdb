// Resuming interrupted runs on a real project file: a process of the suite's own helper claims
// an interactive job and is killed with SIGKILL in the middle of its run. Opening the project
// then puts the job back into the queue once, and the store runs it to its end; a job killed in
// its third attempt is failed instead. Jobs that cannot run any more are failed with their reason.
// A job whose holder has ended is taken over at once, on opening or on the next tick; one whose
// holder may still run waits for its lease to run out, on the scheduler's clock.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Persistence/Stored/RowReaders.h"
#include "Store/AutomationRuns/EngineAutomationServices.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Services/Notifier.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"
#include "TestSupport/FakeHttpServer.h"

#include <QJsonDocument>
#include <QProcess>

#include <signal.h>

namespace zavovoz::testing {
namespace {

class AutomationResumeTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder()
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .automations([this](StoreContext& context) {
                        EngineAutomationOptions options;
                        options.performers.notifier = std::make_shared<MockNotifier>();
                        options.clock
                            = [this] { return clockTime.isValid() ? clockTime : QDateTime::currentDateTimeUtc(); };
                        auto made = std::make_unique<EngineAutomationServices>(context, options);
                        services = made.get();
                        return made;
                    })
                    .build();
        QObject::connect(store.get(), &SpreadsheetStore::statusTextChanged, store.get(),
            [this] { statusTexts.append(store->statusText()); });
        server.answer("GET", QStringLiteral("/hook"), { 200, {}, "ok", 0 });
    }

    // A project whose automation "Hook" calls the server when Name of a Tasks record (Name,
    // Done) changes, with one interactive job row waiting for Ada's change (created `age` ms ago).
    QUuid projectWithJob(
        qint64 age = 0, const std::function<void(Automation&)>& change = {}, std::optional<QString> payload = {})
    {
        SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Done"), SheetColumnType::text } });
        tasks.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
        tasks.ensureStableIdentifiers();
        doneField = *tasks.fieldID(2);
        AutomationAction step = AutomationAction::make();
        step.kind = AutomationActionKind::httpRequest;
        step.valueTemplate = server.baseURL().toString() + QStringLiteral("/hook");
        step.isSelected = true;
        Automation hook;
        hook.id = QUuid::createUuid();
        hook.name = QStringLiteral("Hook");
        hook.isEnabled = true;
        hook.trigger.kind = AutomationTriggerKind::recordUpdated;
        hook.trigger.tableID = tasks.id();
        hook.trigger.isSelected = true;
        hook.trigger.watchedFieldIDs = QList<QUuid> { *tasks.fieldID(1) };
        hook.actions = { step };
        hook.action = step;
        if (change)
            change(hook);
        const QUuid projectID
            = repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, { hook }, {}));
        jobID = QUuid::createUuid();
        AutomationRunTrigger trigger;
        trigger.eventKind = AutomationRunEventKind::recordUpdated;
        trigger.tableID = tasks.id();
        trigger.recordID = *tasks.recordID(2);
        trigger.changedFieldIDs = { *tasks.fieldID(1) };
        trigger.jobID = jobID;
        const QDateTime created = QDateTime::currentDateTimeUtc().addMSecs(-age);
        const AutomationJob job = AutomationJob::make(jobID, hook.id, std::nullopt, tasks.id(), trigger.recordID,
            created, AutomationJobStatus::pending, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, created,
            created, std::nullopt, std::nullopt, AutomationJobKind::interactive,
            payload ? payload : QString::fromUtf8(QJsonDocument(trigger.toJson()).toJson(QJsonDocument::Compact)));
        EXPECT_EQ(repository->automationJobQueue().enqueueAutomationJobs({ job }, projectID), 1);
        return projectID;
    }

    // Claims the job in a helper process that holds it until it is killed, its lease running
    // 600 s from `claimedAt` (milliseconds).
    void startHolder(QProcess& runner, const QUuid& projectID, qint64 attempt, qint64 claimedAt)
    {
        runner.start(QStringLiteral(ZAVOVOZ_JOB_RUNNER_PATH),
            { repository->libraryPath(), UuidText::format(projectID), UuidText::format(jobID),
                QStringLiteral("holding-worker-%1").arg(attempt), QString::number(claimedAt) });
        ASSERT_TRUE(runner.waitForStarted(30000));
        ASSERT_TRUE(runner.waitForReadyRead(30000));
        ASSERT_EQ(runner.readLine().trimmed(), QByteArray("claimed ") + QByteArray::number(attempt));
    }

    static void kill(QProcess& runner)
    {
        ::kill(pid_t(runner.processId()), SIGKILL);
        ASSERT_TRUE(runner.waitForFinished(30000));
        EXPECT_EQ(runner.exitStatus(), QProcess::CrashExit);
    }

    // Claims the job in a helper process and kills it. The claim's clock stands so far back
    // that each lease has run out by the next claim and by `reference` (now or later).
    void claimAndKill(const QUuid& projectID, qint64 attempt, qint64 reference)
    {
        QProcess runner;
        startHolder(runner, projectID, attempt, reference - (4 - attempt) * 600'000);
        kill(runner);
    }

    // status|attempts|error of the job row.
    QString jobRow(const QUuid& projectID) const
    {
        QString row;
        ProjectDatabase database = repository->openProjectDatabase(repository->projectLocation(projectID).dbPath);
        database.connection().queryFirst(
            QStringLiteral("SELECT status, attempt_count, error_message FROM automation_jobs WHERE id = ?"),
            { SqlValue::uuid(jobID) }, [&](const SqliteRow& line) {
                row = line.text(0) + QLatin1Char('|') + QString::number(line.value(1).integerValue()) + QLatin1Char('|')
                    + (line.value(2).isNull() ? QString() : line.text(2));
            });
        return row;
    }

    // Ada's Done as the file holds it, and the run history rows of the file.
    QString storedDone(const QUuid& projectID) const
    {
        return reopenedProject(projectID).sheets().at(0).rawValue(2, 2);
    }
    qint64 historyRows(const QUuid& projectID) const
    {
        qint64 rows = 0;
        ProjectDatabase database = repository->openProjectDatabase(repository->projectLocation(projectID).dbPath);
        database.connection().queryFirst(QStringLiteral("SELECT COUNT(*) FROM automation_runs"), {},
            [&](const SqliteRow& row) { rows = row.value(0).integerValue(); });
        return rows;
    }

    bool ended(const QUuid& projectID) const
    {
        const QString row = jobRow(projectID);
        return !store->automationServices().hasAppAutomationRun()
            && (row.startsWith(QStringLiteral("succeeded|")) || row.startsWith(QStringLiteral("failed|")));
    }

    FakeHttpServer server;
    QUuid jobID;
    QStringList statusTexts;
    EngineAutomationServices* services = nullptr;
    QUuid doneField;
    // The automation runtime's clock; the system's while invalid.
    QDateTime clockTime;
};

TEST_F(AutomationResumeTest, AJobKilledInItsRunIsResumedOnceAndFailedAfterItsThirdAttempt)
{
    const struct {
        const char* name;
        qint64 kills;
        const char* row;
        qsizetype requests;
    } cases[] = {
        { "killed once", 1, "succeeded|2|", 1 },
        { "killed twice", 2, "succeeded|3|", 1 },
        { "killed three times", 3, "failed|3|Automation run was interrupted too many times", 0 },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        const QUuid projectID = projectWithJob();
        const qint64 reference = TimeStamps::nowMilliseconds();
        for (qint64 attempt = 1; attempt <= check.kills; ++attempt)
            claimAndKill(projectID, attempt, reference);
        EXPECT_EQ(jobRow(projectID), QStringLiteral("running|%1|").arg(check.kills));
        const qsizetype before = server.requests().size();
        statusTexts.clear();

        openLoaded(projectID);
        ASSERT_TRUE(waitUntil([&] { return ended(projectID); }, 30000)) << jobRow(projectID).toStdString();
        EXPECT_EQ(jobRow(projectID), QString::fromUtf8(check.row));
        EXPECT_EQ(server.requests().size() - before, check.requests);
        EXPECT_EQ(statusTexts.contains(QStringLiteral("Resuming 1 interrupted automation run")), check.requests == 1);
        // Opening again finds nothing left to resume.
        const QString after = jobRow(projectID);
        store->automations().resumeInterruptedAutomationRuns(QDateTime::currentDateTimeUtc());
        runEventLoop(200);
        EXPECT_EQ(jobRow(projectID), after);
    }
}

TEST_F(AutomationResumeTest, AJobThatCannotRunAnyMoreIsFailedWithItsReason)
{
    const struct {
        const char* name;
        std::function<void(Automation&)> change;
        std::optional<QString> payload;
        const char* error;
    } cases[] = {
        { "turned off", [](Automation& hook) { hook.isEnabled = false; }, std::nullopt,
            "Automation was turned off before it could run" },
        { "payload unreadable", {}, QStringLiteral("{not json"), "Automation run could not be restored" },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        const QUuid projectID = projectWithJob(0, check.change, check.payload);
        openLoaded(projectID);
        ASSERT_TRUE(waitUntil([&] { return ended(projectID); }, 30000)) << jobRow(projectID).toStdString();
        EXPECT_EQ(jobRow(projectID), QStringLiteral("failed|0|") + QString::fromUtf8(check.error));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AutomationResumeTest, AJobEndsOnlyOnceWhatItAppliedIsInTheFile)
{
    const struct {
        const char* name;
        bool saveLetThrough;
    } cases[] = { { "the save is let through", true }, { "killed while the save is held", false } };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        // Done := yes, then the call to the server.
        const QUuid projectID = projectWithJob(0, [this](Automation& hook) {
            AutomationAction done = AutomationAction::make();
            done.kind = AutomationActionKind::updateField;
            done.targetFieldID = doneField;
            done.valueTemplate = QStringLiteral("yes");
            done.isSelected = true;
            hook.actions.prepend(done);
        });
        const qsizetype before = server.requests().size();
        // A store of the application's kind in a process of its own, whose saves wait for the test.
        QProcess runner;
        runner.start(
            QStringLiteral(ZAVOVOZ_STORE_RUNNER_PATH), { repository->libraryPath(), UuidText::format(projectID) });
        ASSERT_TRUE(runner.waitForStarted(30000));
        QByteArray said;
        ASSERT_TRUE(waitUntil(
            [&] {
                said += runner.readAllStandardOutput();
                return said.contains("drained\n");
            },
            30000))
            << said.toStdString();
        EXPECT_TRUE(said.contains("save waiting\n"));
        EXPECT_EQ(server.requests().size() - before, 1);
        // The run is over, but what it applied is not in the file: the row waits.
        EXPECT_EQ(jobRow(projectID), QStringLiteral("running|1|"));
        EXPECT_EQ(storedDone(projectID), QString());

        if (check.saveLetThrough) {
            runner.write("save\n");
            ASSERT_TRUE(waitUntil([&] { return jobRow(projectID).startsWith(QStringLiteral("succeeded|")); }, 30000));
            kill(runner);
            EXPECT_EQ(jobRow(projectID), QStringLiteral("succeeded|1|"));
            EXPECT_EQ(storedDone(projectID), QStringLiteral("yes"));
            EXPECT_EQ(historyRows(projectID), 2);
            continue;
        }
        kill(runner);
        EXPECT_EQ(jobRow(projectID), QStringLiteral("running|1|"));
        // Its holder has ended: opening the project runs the job again, to its end.
        openLoaded(projectID);
        ASSERT_TRUE(waitUntil([&] { return ended(projectID); }, 30000)) << jobRow(projectID).toStdString();
        EXPECT_EQ(jobRow(projectID), QStringLiteral("succeeded|2|"));
        EXPECT_EQ(storedDone(projectID), QStringLiteral("yes"));
        EXPECT_EQ(server.requests().size() - before, 2);
    }
}

TEST_F(AutomationResumeTest, AJobWhoseHolderEndedIsTakenOverAtOnceWhileALiveHolderKeepsIt)
{
    const struct {
        const char* name;
        bool endsBeforeOpening;
    } cases[] = { { "ended before the project opens", true }, { "ends while it is open", false } };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        const QUuid projectID = projectWithJob();
        QProcess holder;
        // A claim of now: its lease runs ten minutes on.
        startHolder(holder, projectID, 1, TimeStamps::nowMilliseconds());
        if (check.endsBeforeOpening)
            kill(holder);
        const qsizetype before = server.requests().size();

        openLoaded(projectID);
        if (!check.endsBeforeOpening) {
            // Opening resumed what it could; the live holder's job is not among it.
            EXPECT_FALSE(store->automationServices().hasAppAutomationRun());
            EXPECT_EQ(jobRow(projectID), QStringLiteral("running|1|"));
            kill(holder);
            services->scheduler().processScheduledAutomationsNow(QDateTime::currentDateTimeUtc());
        }
        ASSERT_TRUE(waitUntil([&] { return ended(projectID); }, 30000)) << jobRow(projectID).toStdString();
        EXPECT_EQ(jobRow(projectID), QStringLiteral("succeeded|2|"));
        EXPECT_EQ(server.requests().size() - before, 1);
    }
}

// An automation made and turned on in the window, by each road, and set off before any save:
// the process is killed as soon as the job is queued. The file holds the job's row and the
// automation it names, so that the next opening runs the job to its end.
TEST_F(AutomationResumeTest, AJobQueuedBeforeItsAutomationIsSavedHasItsRowAndRunsAfterAKill)
{
    for (const char* road : { "builder", "template", "assistant", "button" }) {
        SCOPED_TRACE(road);
        SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Go"), SheetColumnType::button } });
        tasks.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
        tasks.ensureStableIdentifiers();
        const QUuid projectID = repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, {}, {}));
        const QString path = repository->projectLocation(projectID).dbPath;
        const auto stored = [&](const QString& sql) {
            QString text;
            ProjectDatabase database = repository->openProjectDatabase(path);
            database.connection().queryFirst(sql, {}, [&](const SqliteRow& row) {
                for (int column = 0; column < row.columnCount(); ++column)
                    text += (column ? QStringLiteral("|") : QString())
                        + RowReaders::rowString(row, column).value_or(QString());
            });
            return text;
        };
        const qsizetype before = server.requests().size();

        QProcess runner;
        runner.start(QStringLiteral(ZAVOVOZ_STORE_RUNNER_PATH),
            { repository->libraryPath(), UuidText::format(projectID), QString::fromLatin1(road),
                server.baseURL().toString() + QStringLiteral("/hook") });
        ASSERT_TRUE(runner.waitForStarted(30000));
        QByteArray said;
        ASSERT_TRUE(waitUntil(
            [&] {
                said += runner.readAllStandardOutput();
                return said.contains("queued\n");
            },
            30000))
            << said.toStdString() << runner.readAllStandardError().toStdString();
        kill(runner);

        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM automation_jobs")), QStringLiteral("1"));
        EXPECT_EQ(stored(QStringLiteral("SELECT automations.is_enabled FROM automation_jobs "
                                        "JOIN automations ON automations.id = automation_jobs.automation_id "
                                        "WHERE automations.deleted_at IS NULL")),
            QStringLiteral("1"));
        openLoaded(projectID);
        ASSERT_TRUE(waitUntil(
            [&] {
                return !store->automationServices().hasAppAutomationRun()
                    && stored(QStringLiteral("SELECT status FROM automation_jobs")) == QStringLiteral("succeeded");
            },
            30000))
            << stored(QStringLiteral("SELECT status, attempt_count, error_message FROM automation_jobs")).toStdString();
        EXPECT_GE(server.requests().size() - before, 1);
    }
}

TEST_F(AutomationResumeTest, ALeaseThatRunsOutWhileTheProjectIsOpenIsTakenOverOnTheNextTick)
{
    const QUuid projectID = projectWithJob();
    // Held by a worker this machine cannot see: only the lease's end frees the job.
    const QDateTime claimed = QDateTime::currentDateTimeUtc();
    {
        ProjectDatabase database = repository->openProjectDatabase(repository->projectLocation(projectID).dbPath);
        database.connection().execute(
            QStringLiteral("UPDATE automation_jobs SET status = 'running', attempt_count = 1, "
                           "lease_owner = 'zavovoz-local-elsewhere', lease_expires_at = ? WHERE id = ?"),
            { SqlValue(TimeStamps::milliseconds(claimed) + 600'000), SqlValue::uuid(jobID) });
    }
    clockTime = claimed;
    openLoaded(projectID);
    services->scheduler().processScheduledAutomationsNow(clockTime.addSecs(599));
    EXPECT_FALSE(store->automationServices().hasAppAutomationRun());
    EXPECT_EQ(jobRow(projectID), QStringLiteral("running|1|"));

    clockTime = claimed.addSecs(600);
    services->scheduler().processScheduledAutomationsNow(clockTime);
    ASSERT_TRUE(waitUntil([&] { return ended(projectID); }, 30000)) << jobRow(projectID).toStdString();
    EXPECT_EQ(jobRow(projectID), QStringLiteral("succeeded|2|"));
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
} // namespace zavovoz::testing
