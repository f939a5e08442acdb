// Saves of cloud projects that meet trouble end with every edit somewhere: in the fake's
// stored project or in a local recovery copy. A lock request that does not get through, a
// flush the cloud refuses, and a save still out when the window leaves its project.

#include "CloudSyncFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudDiskQueue.h"
#include "Store/Cloud/KeptCloudFlushFiles.h"
#include "Store/Models/CloudProjectSaveStatus.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "TestSupport/StoreContextAccess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <algorithm>
#include <random>

namespace zavovoz::testing {
namespace {

class CloudSaveRecoveryTest : public CloudSyncFixture {
protected:
    // The fake's project as a window opening it now sees it.
    QString storedCell(const QUuid& id, qint64 row, qint64 column)
    {
        std::unique_ptr<SpreadsheetStore> reader = makeCloudStore();
        openInStore(*reader, id);
        return cell(*reader, row, column);
    }
    // The library's recovery copies of `name`, each with the cell at (row, column).
    QStringList recoveryCopyCells(const QString& name, qint64 row, qint64 column) const
    {
        QStringList cells;
        for (const ProjectSummary& project : repository->listProjects()) {
            if (project.name.startsWith(name + QStringLiteral(" Recovery Copy ")))
                cells.append(repository->loadWorkbook(project.id).activeSheet().rawValue(row, column));
        }
        return cells;
    }
    void waitForFlushes()
    {
        bool flushed = false;
        store->cloudBridge().waitForBackgroundCloudFlushes([&] { flushed = true; });
        ASSERT_TRUE(waitUntil([&] { return flushed; }, 10'000));
    }
    void closeProject()
    {
        bool closed = false;
        store->closeActiveDocument([&](bool answer) { closed = answer; });
        ASSERT_TRUE(waitUntil([&] { return closed; }, 10'000));
    }
    CloudProjectSaveStatus statusOf(const QUuid& id) const
    {
        return store->cloudSession().cloudProjectSaveStatuses().value(id);
    }
};

TEST_F(CloudSaveRecoveryTest, ALockRequestThatDoesNotGetThroughIsAskedAgainByTheNextAutosave)
{
    storeAreas(*store).autosaveScheduler().setDelays(
        std::chrono::seconds(60), std::chrono::milliseconds(100), std::chrono::seconds(60));
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    openInStore(*store, id);
    // The lock the edit asks for in the background and those of the next two saves fail.
    for (int refused = 0; refused < 3; ++refused)
        service.refuseNext(id, "POST", "/lock", { 503, "unavailable", "Down." });
    store->editing().setCellValue(QStringLiteral("kept"), ViewCell(2, 2));
    ASSERT_TRUE(waitUntil([&] { return service.project(id).batches.size() == 1 && !store->isDirty(); }, 10'000))
        << store->statusText().toStdString();
    EXPECT_GE(lockRequests(id), 4);
    EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState());
    EXPECT_FALSE(store->cloudSession().isCloudSheetReadOnly());
    EXPECT_TRUE(store->ensureCanEdit());
    EXPECT_EQ(storedCell(id, 2, 2), "kept");
}

TEST_F(CloudSaveRecoveryTest, AnAutosaveSaysSavedOrRaisesTheSaveAlert)
{
    const struct {
        const char* name;
        std::optional<FakeCloudProjectService::Refusal> refusal;
        std::optional<QString> alert;
    } cases[] = {
        { "saved", std::nullopt, std::nullopt },
        { "server error", FakeCloudProjectService::Refusal { 500, "internal", "Broke." },
            QStringLiteral("The cloud project could not be saved.") },
        { "answer that is no envelope", FakeCloudProjectService::Refusal { 200, "odd", "Odd." },
            QStringLiteral("The cloud project could not be saved.") },
        { "too large", FakeCloudProjectService::Refusal { 413, "snapshot_too_large", "Far too big." },
            QStringLiteral("Far too big.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
        openInStore(*store, id);
        store->setAlertMessage(std::nullopt);
        editTakingTheLock(*store, QStringLiteral("autosaved"), ViewCell(2, 2));
        if (c.refusal)
            service.refuseNext(id, "POST", "/changes", *c.refusal);
        store->cloudBridge().autosaveActiveCloudProject();
        ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudSaveInFlight; }, 10'000));
        EXPECT_EQ(store->alertMessage(), c.alert);
        if (!c.refusal) {
            EXPECT_EQ(store->statusText(), QStringLiteral("Saved Roadmap"));
            EXPECT_FALSE(store->isDirty());
        } else {
            EXPECT_TRUE(store->isDirty());
            EXPECT_TRUE(store->projectDirtySet().changedCells.contains(CellAddress(2, 2)));
        }
        storeContext(*store).setIsDirty(false);
        storeContext(*store).setProjectDirtySet({});
        closeProject();
    }
}

TEST_F(CloudSaveRecoveryTest, AFlushRefusedForItsLockTakesTheLockOnceMoreAndKeepsItWhenItFails)
{
    const struct {
        const char* name;
        FakeCloudProjectService::Refusal refusal;
        bool lockRefused; // the lock cannot be taken again
        qsizetype sends;
        CloudProjectSaveStatus status;
    } cases[] = {
        { "423 of any code", { 423, "locked", "Locked." }, false, 2, CloudProjectSaveStatus::saved() },
        { "no new token", { 423, "edit_lock_expired", "Expired." }, true, 1,
            CloudProjectSaveStatus::needsReopen(
                QStringLiteral("Someone else is editing “Roadmap”. Reopen to merge your edits.")) },
        { "not the lock", { 503, "unavailable", "Down." }, false, 1,
            CloudProjectSaveStatus::failed(
                QStringLiteral("“Roadmap” couldn’t be saved. Check your connection, then retry.")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
        openInStore(*store, id);
        editTakingTheLock(*store, QStringLiteral("left"), ViewCell(2, 2));
        service.refuseNext(id, "POST", "/changes", c.refusal);
        if (c.lockRefused)
            service.refuseNext(id, "POST", "/lock", { 503, "unavailable", "Down." });
        const QString lockPath = FakeCloudProjectService::projectPath(id) + QStringLiteral("/lock");
        const qsizetype requestsBefore = service.requests().size();
        closeProject();
        waitForFlushes();
        EXPECT_EQ(statusOf(id), c.status);
        const auto count = [&](const std::function<bool(const FakeHttpServer::Request&)>& matches) {
            qsizetype matching = 0;
            for (qsizetype i = requestsBefore; i < service.requests().size(); ++i)
                matching += matches(service.requests()[i]);
            return matching;
        };
        EXPECT_EQ(count([](const auto& request) { return request.path.endsWith(QLatin1String("/changes")); }), c.sends);
        // Only a flush the service took gives its lock back.
        const auto releases = [&] {
            return count([&](const auto& request) { return request.path == lockPath && request.method == "DELETE"; });
        };
        if (c.status == CloudProjectSaveStatus::saved()) {
            EXPECT_TRUE(waitUntil([&] { return releases() == 1; }, 10'000));
        } else {
            pump(200);
            EXPECT_EQ(releases(), 0);
        }
    }
}

TEST_F(CloudSaveRecoveryTest, AFlushTheCloudRefusesLeavesItsEditsInOneRecoveryCopy)
{
    const struct {
        const char* name;
        FakeCloudProjectService::Refusal refusal;
        int sends; // a lock refusal is met again once the flush has taken the lock afresh
        QString status;
    } cases[] = {
        { "Changed", { 409, "version_conflict", "Changed." }, 1,
            QStringLiteral("“Changed” changed on another device. Reopen to merge your edits.") },
        { "Held", { 423, "edit_lock_held", "Held." }, 2,
            QStringLiteral("Someone else is editing “Held”. Reopen to merge your edits.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QUuid id = service.addProject(name, tasksWorkbook());
        openInStore(*store, id);
        store->editing().setCellValue(QStringLiteral("only here"), ViewCell(2, 2));
        for (int send = 0; send < c.sends; ++send)
            service.refuseNext(id, "POST", "/changes", c.refusal);
        closeProject();
        waitForFlushes();
        EXPECT_EQ(statusOf(id), CloudProjectSaveStatus::needsReopen(c.status));
        EXPECT_TRUE(service.project(id).batches.isEmpty());
        EXPECT_EQ(recoveryCopyCells(name, 2, 2), QStringList { QStringLiteral("only here") });
        // The start screen's list shows the copy.
        EXPECT_TRUE(std::any_of(store->projectLibrary().libraryProjects().begin(),
            store->projectLibrary().libraryProjects().end(), [&](const ProjectSummary& project) {
                return project.name.startsWith(name + QStringLiteral(" Recovery Copy "));
            }));

        // A retry that meets the refusal again makes no second copy.
        for (int send = 0; send < c.sends; ++send)
            service.refuseNext(id, "POST", "/changes", c.refusal);
        store->cloudBridge().retryFailedCloudSave(id);
        ASSERT_TRUE(waitUntil([&] { return statusOf(id) != CloudProjectSaveStatus::saving(); }, 10'000));
        EXPECT_EQ(statusOf(id), CloudProjectSaveStatus::needsReopen(c.status));
        EXPECT_EQ(recoveryCopyCells(name, 2, 2).size(), 1);
    }
}

TEST_F(CloudSaveRecoveryTest, ASaveStillOutWhenTheWindowLeavesItsProjectLosesNoEdit)
{
    const struct {
        const char* name;
        bool saveFails;
        bool editAfterSave;
        qsizetype batches;
    } cases[] = {
        { "save fails, edit after it", true, true, 1 },
        { "save fails, nothing after it", true, false, 1 },
        { "save succeeds, edit after it", false, true, 2 },
        { "save succeeds, nothing after it", false, false, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
        openInStore(*store, id);
        editTakingTheLock(*store, QStringLiteral("first"), ViewCell(2, 2));
        if (c.saveFails)
            service.refuseNext(id, "POST", "/changes", { 503, "unavailable", "Down." });
        service.delayNext(id, "POST", "/changes", 400);
        const qsizetype sent = service.requests().size();
        store->cloudBridge().saveActiveZavovozCloudProject(SaveCompletion::inBackground, CloudSaveForm::asNeeded, {});
        ASSERT_TRUE(waitUntil([&] { return service.requests().size() > sent; }, 10'000));
        if (c.editAfterSave)
            store->editing().setCellValue(QStringLiteral("second"), ViewCell(2, 1));
        closeProject();
        waitForFlushes();
        EXPECT_EQ(statusOf(id), CloudProjectSaveStatus::saved());
        EXPECT_EQ(service.project(id).batches.size(), c.batches);
        EXPECT_EQ(storedCell(id, 2, 2), "first");
        EXPECT_EQ(storedCell(id, 2, 1), c.editAfterSave ? "second" : "Plan");
        EXPECT_TRUE(recoveryCopyCells(QStringLiteral("Roadmap"), 2, 2).isEmpty());
    }
}

TEST_F(CloudSaveRecoveryTest, AProjectReopenedWhileItsFlushRunsIsReadOnceTheFlushLanded)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    openInStore(*store, id);
    editTakingTheLock(*store, QStringLiteral("left"), ViewCell(2, 2));
    service.delayNext(id, "POST", "/changes", 400);
    closeProject();
    openInStore(*store, id);
    EXPECT_EQ(cell(*store, 2, 2), "left");
    EXPECT_EQ(store->cloudSession().activeZavovozCloudProject()->latestVersion, 2);
    store->editing().setCellValue(QStringLiteral("again"), ViewCell(2, 1));
    saveNow(*store);
    EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState());
    EXPECT_EQ(service.project(id).batches.size(), 2);
}

TEST_F(CloudSaveRecoveryTest, APatchTheServiceCannotTakeIsSentAgainAsASnapshot)
{
    const struct {
        const char* name;
        bool closed; // the flush of a project left, else the save of the open one
        QString code;
        int snapshots;
    } cases[] = {
        { "save, invalid changes", false, QStringLiteral("invalid_changes"), 1 },
        { "save, invalid request", false, QStringLiteral("invalid_request"), 1 },
        { "flush, invalid request", true, QStringLiteral("invalid_request"), 1 },
        { "flush, another bad request", true, QStringLiteral("bad_input"), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
        openInStore(*store, id);
        editTakingTheLock(*store, QStringLiteral("whole"), ViewCell(2, 2));
        service.refuseNext(id, "POST", "/changes", { 400, c.code, "Bad." });
        if (c.closed) {
            closeProject();
            waitForFlushes();
            EXPECT_EQ(statusOf(id).kind(),
                c.snapshots ? CloudProjectSaveStatus::Kind::saved : CloudProjectSaveStatus::Kind::failed);
        } else {
            saveNow(*store);
            EXPECT_FALSE(store->alertMessage());
            EXPECT_FALSE(store->isDirty());
            EXPECT_EQ(bridge(*store).projectSync().saving().cloudPatchSavesSinceSnapshot(), 0);
            closeProject();
        }
        EXPECT_EQ(service.acceptedSnapshots(id), c.snapshots);
        EXPECT_EQ(storedCell(id, 2, 2), c.snapshots ? "whole" : "");
    }
}

TEST_F(CloudSaveRecoveryTest, AKeptFlushOutlivesTheProcessAndIsSentWhenTheNextRunIsSignedIn)
{
    using Kind = CloudProjectSaveStatus::Kind;
    const struct {
        const char* name;
        QList<FakeCloudProjectService::Refusal> refusals;
        Kind kept;
    } cases[] = {
        { "failed", { { 503, "unavailable", "Down." } }, Kind::failed },
        { "paused", { { 401, "unauthorized", "No." }, { 401, "unauthorized", "No." } }, Kind::offlinePaused },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn->signedIn = true;
        store = makeCloudStore();
        const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
        openInStore(*store, id);
        editTakingTheLock(*store, QStringLiteral("across runs"), ViewCell(2, 2));
        for (const auto& refusal : c.refusals)
            service.refuseNext(id, "POST", "/changes", refusal);
        closeProject();
        waitForFlushes();
        EXPECT_EQ(statusOf(id).kind(), c.kept);

        // The next run starts signed out: the flush shows paused and nothing is sent.
        pump(200); // the lock goes back
        store.reset();
        signIn->signedIn = false;
        const qsizetype sent = service.requests().size();
        store = makeCloudStore();
        ASSERT_TRUE(waitUntil([&] { return statusOf(id) == CloudProjectSaveStatus::offlinePaused(); }, 10'000));
        pump(100);
        EXPECT_EQ(service.requests().size(), sent);

        // The one after is signed in and sends it, the lock taken afresh.
        store.reset();
        signIn->signedIn = true;
        store = makeCloudStore();
        ASSERT_TRUE(waitUntil(
            [&] {
                return store->cloudSession().cloudProjectSaveStatuses().contains(id)
                    && statusOf(id) == CloudProjectSaveStatus::saved();
            },
            10'000))
            << statusOf(id).message().toStdString();
        EXPECT_EQ(service.acceptedSnapshots(id), 1);
        EXPECT_EQ(storedCell(id, 2, 2), "across runs");
        EXPECT_TRUE(waitUntil([&] { return QDir(keptFlushFolder()).entryList(QDir::Files).isEmpty(); }, 10'000));
    }
}

TEST_F(CloudSaveRecoveryTest, ASaveOutWhenItsProcessIsKilledIsSentByTheNextRunAndLandsOnce)
{
    const struct {
        const char* name;
        bool taken; // the service took the save before the process died; only its answer is lost
    } cases[] = {
        { "not yet taken", false },
        { "taken, answer lost", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
        const QString changes = FakeCloudProjectService::projectPath(id) + QStringLiteral("/changes");
        // The service keeps the save waiting far longer than the process lives.
        if (c.taken)
            service.delayNext(id, "POST", QStringLiteral("/changes"), 3'600'000);
        else
            service.holdNext(id, "POST", QStringLiteral("/changes"), 3'600'000);
        QProcess runner;
        runner.start(QStringLiteral(ZAVOVOZ_CLOUD_FLUSH_RUNNER_PATH),
            { folder.filePath(QStringLiteral("RunnerLibrary/library.db")), folder.filePath(QStringLiteral("AppData")),
                id.toString(QUuid::WithoutBraces), QStringLiteral("kept through a kill") });
        ASSERT_TRUE(runner.waitForStarted(30'000));
        ASSERT_TRUE(waitUntil([&] { return service.requestsTo(changes).size() == 1; }, 60'000))
            << runner.readAllStandardError().toStdString();
        runner.kill();
        ASSERT_TRUE(runner.waitForFinished(30'000));
        EXPECT_EQ(service.project(id).batches.size(), c.taken ? 1 : 0);

        // The next run sends what the killed one left on disk, and the edit is in the cloud once.
        store = makeCloudStore();
        ASSERT_TRUE(waitUntil(
            [&] {
                return store->cloudSession().cloudProjectSaveStatuses().contains(id)
                    && statusOf(id) == CloudProjectSaveStatus::saved();
            },
            30'000))
            << statusOf(id).message().toStdString();
        EXPECT_EQ(storedCell(id, 2, 2), "kept through a kill");
        EXPECT_EQ(service.acceptedSnapshots(id), c.taken ? 0 : 1);
        EXPECT_TRUE(recoveryCopyCells(QStringLiteral("Roadmap"), 2, 2).isEmpty());
        EXPECT_TRUE(waitUntil([&] { return QDir(keptFlushFolder()).entryList(QDir::Files).isEmpty(); }, 10'000));
    }
}

TEST_F(CloudSaveRecoveryTest, AnEditClosedIntoABackgroundSaveOutlivesAKillAtAnyMomentAfterTheWindowLeftIt)
{
    // Tasks with 20,000 records: writing the save's file down takes a good part of a second.
    Workbook large = tasksWorkbook();
    SpreadsheetSheet table = large.sheets().first();
    for (qint64 row = 3; row <= 20'001; ++row)
        table.mutableCells().insert({ row, 1 }, Cell::fromRawValue(QStringLiteral("Task %1").arg(row)));
    large.setSheets({ table });
    large = Workbook::fromJson(large.toJson());
    const QString appData = folder.filePath(QStringLiteral("KilledAppData"));
    const QString kept = QDir(appData).filePath(QStringLiteral("Cloud/PendingFlushes"));
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> momentAfterTheClose(0, 400);
    for (int kill = 1; kill <= 12; ++kill) {
        const int moment = momentAfterTheClose(random);
        SCOPED_TRACE(moment);
        // Every other kill follows the moment the window stops showing the project, as after
        // the toolbar's Back button, which does not wait for the close's answer.
        const bool atTheStartScreen = kill % 2 == 0;
        SCOPED_TRACE(atTheStartScreen ? "when the start screen shows" : "when the close answers");
        const QUuid id = service.addProject(QStringLiteral("Roadmap"), large);
        const QString text = QStringLiteral("kill %1").arg(kill);
        QStringList arguments { folder.filePath(QStringLiteral("KilledLibrary/library.db")), appData,
            id.toString(QUuid::WithoutBraces), text };
        if (atTheStartScreen)
            arguments.append(QStringLiteral("left"));
        QProcess runner;
        runner.start(QStringLiteral(ZAVOVOZ_CLOUD_FLUSH_RUNNER_PATH), arguments);
        ASSERT_TRUE(runner.waitForStarted(30'000));
        QByteArray said;
        ASSERT_TRUE(waitUntil(
            [&] {
                said += runner.readAllStandardOutput();
                return said.contains("closed\n") || runner.state() == QProcess::NotRunning;
            },
            120'000));
        ASSERT_TRUE(said.contains("closed\n")) << runner.readAllStandardError().toStdString();
        pump(moment);
        runner.kill();
        ASSERT_TRUE(runner.waitForFinished(30'000));

        // The window said it closed: its edit is at the service or on disk for the next run.
        KeptCloudFlushFiles files(kept);
        const QList<PendingCloudFlush> left = files.claimLeftByEarlierRuns([](const QUuid&) { return false; });
        const bool onDisk = std::any_of(left.cbegin(), left.cend(), [&](const PendingCloudFlush& flush) {
            return flush.projectID == id && flush.workbook.activeSheet().rawValue(2, 2) == text;
        });
        const bool atTheService = storedProject(id).activeSheet().rawValue(2, 2) == text;
        EXPECT_TRUE(onDisk || atTheService);
        ASSERT_TRUE(QDir(kept).removeRecursively());
    }
}

TEST_F(CloudSaveRecoveryTest, ASaveTheServiceTookWithoutAUsableAnswerIsNotTakenForAConflictByTheNextSave)
{
    auto waitClock = std::make_shared<ManualCloudWaitClock>();
    clientClock = waitClock;
    store = makeCloudStore();
    using Answer = FakeHttpServer::Answer;
    const FakeHttpServer::Headers json { { "Content-Type", "application/json" } };
    const struct {
        const char* name;
        std::optional<Answer> lost; // none: the service's own answer, an hour late
    } answers[] = {
        { "500 with HTML", Answer { 500, { { "Content-Type", "text/html" } }, "<html><body>Oops</body></html>" } },
        { "malformed JSON", Answer { 200, json, R"({"data": {"project": )" } },
        { "not an envelope", Answer { 200, json, R"({"saved": true})" } },
        { "late past the deadline", std::nullopt },
        { "a huge body", Answer { 200, json, QByteArray(65'536, ' '), 0, false, 0, 314'572'800 } },
    };
    const struct {
        const char* name;
        bool editsAgain; // the next save sends another edit as well, else it is the user's Save
    } retries[] = { { "another edit", true }, { "save again", false } };
    for (const auto& answer : answers) {
        for (const auto& retry : retries) {
            SCOPED_TRACE(std::string(answer.name) + ", " + retry.name);
            const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
            const QString changes = FakeCloudProjectService::projectPath(id) + QStringLiteral("/changes");
            openInStore(*store, id);
            editTakingTheLock(*store, QStringLiteral("first"), ViewCell(2, 2));
            if (answer.lost)
                service.loseNextAnswer(id, "POST", QStringLiteral("/changes"), *answer.lost);
            else
                service.delayNext(id, "POST", QStringLiteral("/changes"), 3'600'000);
            store->cloudBridge().autosaveActiveCloudProject();
            ASSERT_TRUE(waitUntil([&] { return service.requestsTo(changes).size() == 1; }, 10'000));
            if (answer.lost)
                ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }, 10'000));
            else
                ASSERT_TRUE(waitClock->passDeadlinesUntil(20'000, [&] { return store->alertMessage().has_value(); }));
            EXPECT_EQ(store->alertMessage(), QStringLiteral("The cloud project could not be saved."));
            EXPECT_EQ(storedProject(id).activeSheet().rawValue(2, 2), "first");
            store->setAlertMessage(std::nullopt);

            if (retry.editsAgain) {
                store->editing().setCellValue(QStringLiteral("second"), ViewCell(2, 1));
                saveNow(*store);
            } else {
                bool saved = false;
                store->saveProject([&] { saved = true; });
                ASSERT_TRUE(waitUntil([&] { return saved; }, 10'000));
            }
            EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState().has_value());
            EXPECT_EQ(store->statusText(), QStringLiteral("Saved Roadmap"));
            EXPECT_FALSE(store->alertMessage().has_value());
            EXPECT_FALSE(store->isDirty());
            const Workbook stored = storedProject(id);
            EXPECT_EQ(stored.activeSheet().rawValue(2, 2), "first");
            EXPECT_EQ(stored.activeSheet().rawValue(2, 1), retry.editsAgain ? "second" : "Plan");
            EXPECT_EQ(service.acceptedSnapshots(id), 0);
            closeProject();
        }
    }
}

TEST_F(CloudSaveRecoveryTest, AWindowClosedAfterASaveWithoutAUsableAnswerSendsTheRestFromTheVersionThatSaveMade)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    openInStore(*store, id);
    editTakingTheLock(*store, QStringLiteral("first"), ViewCell(2, 2));
    service.loseNextAnswer(id, "POST", QStringLiteral("/changes"),
        { 500, { { "Content-Type", "text/html" } }, "<html><body>Oops</body></html>" });
    store->cloudBridge().autosaveActiveCloudProject();
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }, 10'000));
    store->setAlertMessage(std::nullopt);
    store->editing().setCellValue(QStringLiteral("second"), ViewCell(2, 1));
    closeProject();
    waitForFlushes();
    EXPECT_EQ(statusOf(id), CloudProjectSaveStatus::saved());
    const Workbook stored = storedProject(id);
    EXPECT_EQ(stored.activeSheet().rawValue(2, 2), "first");
    EXPECT_EQ(stored.activeSheet().rawValue(2, 1), "second");
    EXPECT_TRUE(recoveryCopyCells(QStringLiteral("Roadmap"), 2, 2).isEmpty());
}

TEST_F(CloudSaveRecoveryTest, EverySaveSentWithoutAnAnswerIsRememberedUntilTheServiceIsSeenToHoldOneOrNone)
{
    // The service takes a save and the answer is lost, or refuses one outright; each sends a
    // new edit, so no two of them send the same project.
    enum class Sent { lost, refused };
    enum class Then { save, close, closeUntilTheNextRun };
    const struct {
        const char* name;
        QList<Sent> sent;
        Then then;
    } cases[] = {
        { "lost, 503, 503, save", { Sent::lost, Sent::refused, Sent::refused }, Then::save },
        { "lost, lost, save", { Sent::lost, Sent::lost }, Then::save },
        { "lost, 503, 503, close", { Sent::lost, Sent::refused, Sent::refused }, Then::close },
        { "lost, lost, close", { Sent::lost, Sent::lost }, Then::close },
        { "lost, 503, close, sent by the next run", { Sent::lost, Sent::refused }, Then::closeUntilTheNextRun },
    };
    const FakeHttpServer::Answer lostAnswer { 500, { { "Content-Type", "text/html" } },
        "<html><body>Oops</body></html>" };
    const FakeCloudProjectService::Refusal down { 503, "unavailable", "Down." };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = makeCloudStore();
        const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
        openInStore(*store, id);
        editTakingTheLock(*store, QStringLiteral("edit 0"), ViewCell(2, 2));
        for (qsizetype step = 0; step < c.sent.size(); ++step) {
            if (step > 0)
                store->editing().setCellValue(QStringLiteral("edit %1").arg(step), ViewCell(2, 2));
            if (c.sent[step] == Sent::lost)
                service.loseNextAnswer(id, "POST", QStringLiteral("/changes"), lostAnswer);
            else
                service.refuseNext(id, "POST", QStringLiteral("/changes"), down);
            saveNow(*store);
            ASSERT_EQ(store->alertMessage(), QStringLiteral("The cloud project could not be saved."));
            ASSERT_FALSE(store->cloudSession().zavovozCloudConflictState().has_value());
            store->setAlertMessage(std::nullopt);
        }
        // The service holds the first save only.
        ASSERT_EQ(storedProject(id).activeSheet().rawValue(2, 2), "edit 0");
        store->editing().setCellValue(QStringLiteral("last"), ViewCell(3, 1));

        switch (c.then) {
        case Then::save:
            saveNow(*store);
            EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState().has_value());
            EXPECT_EQ(store->statusText(), QStringLiteral("Saved Roadmap"));
            EXPECT_FALSE(store->alertMessage().has_value());
            EXPECT_FALSE(store->isDirty());
            closeProject();
            break;
        case Then::close:
            closeProject();
            waitForFlushes();
            EXPECT_EQ(statusOf(id), CloudProjectSaveStatus::saved()) << statusOf(id).message().toStdString();
            break;
        case Then::closeUntilTheNextRun:
            // The flush meets the service down too; the next run sends it from its file.
            service.refuseNext(id, "POST", QStringLiteral("/changes"), down);
            closeProject();
            waitForFlushes();
            ASSERT_EQ(statusOf(id).kind(), CloudProjectSaveStatus::Kind::failed);
            pump(200); // the lock goes back
            store.reset();
            store = makeCloudStore();
            ASSERT_TRUE(waitUntil(
                [&] {
                    return store->cloudSession().cloudProjectSaveStatuses().contains(id)
                        && statusOf(id).kind() != CloudProjectSaveStatus::Kind::saving;
                },
                10'000));
            EXPECT_EQ(statusOf(id), CloudProjectSaveStatus::saved()) << statusOf(id).message().toStdString();
            break;
        }
        const Workbook stored = storedProject(id);
        EXPECT_EQ(stored.activeSheet().rawValue(2, 2), QStringLiteral("edit %1").arg(c.sent.size() - 1));
        EXPECT_EQ(stored.activeSheet().rawValue(3, 1), "last");
        EXPECT_TRUE(recoveryCopyCells(QStringLiteral("Roadmap"), 2, 2).isEmpty());
    }
}

TEST_F(CloudSaveRecoveryTest, ASaveWhoseAnswerTricklesEndsAtTheRequestsDeadline)
{
    auto waitClock = std::make_shared<ManualCloudWaitClock>();
    clientClock = waitClock;
    store = makeCloudStore();
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    const QString changes = FakeCloudProjectService::projectPath(id) + QStringLiteral("/changes");
    openInStore(*store, id);
    editTakingTheLock(*store, QStringLiteral("held up"), ViewCell(2, 2));
    // 400 bytes, one every 300 ms: two minutes of an answer that never falls silent.
    FakeHttpServer::Answer trickling = FakeCloudServer::json(200, QByteArray(400, ' '));
    trickling.trickleMilliseconds = 300;
    service.loseNextAnswer(id, "POST", QStringLiteral("/changes"), trickling);
    // The local server's health, asked after a failed request, trickles as well.
    service.answer("GET", QStringLiteral("/api/health"), trickling);
    store->cloudBridge().autosaveActiveCloudProject();
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo(changes).size() == 1; }, 10'000));
    ASSERT_TRUE(waitClock->passDeadlinesUntil(
        20'000, [&] { return service.requestsTo(QStringLiteral("/api/health")).size() == 1; }));
    ASSERT_TRUE(waitClock->passDeadlinesUntil(20'000, [&] { return store->alertMessage().has_value(); }));
    EXPECT_EQ(store->alertMessage(), QStringLiteral("The cloud project could not be saved."));
    EXPECT_EQ(store->statusText(), QStringLiteral("Zavovoz Cloud took too long to respond. Try again in a moment."));
    EXPECT_TRUE(store->isDirty());
}

TEST_F(CloudSaveRecoveryTest, AKeptSaveTheCloudWillNeverTakeEndsAsOneRecoveryCopyAndIsNotSentAgain)
{
    const struct {
        const char* name;
        QList<FakeCloudProjectService::Refusal> refusals;
        bool atNextStart; // refused when the next run sends it, else when the window closed
        std::optional<QString> reopen;
    } cases[] = {
        { "Changed", { { 409, "version_conflict", "Changed." } }, false,
            QStringLiteral("“Changed” changed on another device. Reopen to merge your edits.") },
        { "Held", { { 423, "edit_lock_held", "Held." }, { 423, "edit_lock_held", "Held." } }, false,
            QStringLiteral("Someone else is editing “Held”. Reopen to merge your edits.") },
        { "Gone", { { 404, "not_found", "Nothing here." } }, true, std::nullopt },
        { "Unknown", { { 410, "project_not_found", "No such project." } }, true, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = makeCloudStore();
        const QString name = QString::fromLatin1(c.name);
        const QUuid id = service.addProject(name, tasksWorkbook());
        const QString path = FakeCloudProjectService::projectPath(id);
        const auto saveRequests = [&] {
            return service.requestsTo(path + QStringLiteral("/changes")).size()
                + service.requestsTo(path + QStringLiteral("/snapshot")).size();
        };
        openInStore(*store, id);
        editTakingTheLock(*store, QStringLiteral("only here"), ViewCell(2, 2));
        if (c.atNextStart) {
            service.refuseNext(id, "POST", "/changes", { 503, "unavailable", "Down." });
        } else {
            for (const auto& refusal : c.refusals)
                service.refuseNext(id, "POST", "/changes", refusal);
        }
        closeProject();
        waitForFlushes();
        if (c.atNextStart) {
            // Kept on disk; the project is gone from the service before the next run sends it.
            ASSERT_EQ(statusOf(id).kind(), CloudProjectSaveStatus::Kind::failed);
            for (const auto& refusal : c.refusals)
                service.refuseNext(id, "PUT", "/snapshot", refusal);
            pump(200); // the lock goes back
            store.reset();
            const qsizetype sent = saveRequests();
            store = makeCloudStore();
            ASSERT_TRUE(
                waitUntil([&] { return saveRequests() > sent && recoveryCopyCells(name, 2, 2).size() == 1; }, 10'000));
            EXPECT_FALSE(store->cloudSession().cloudProjectSaveStatuses().contains(id));
        } else {
            EXPECT_EQ(statusOf(id), CloudProjectSaveStatus::needsReopen(*c.reopen));
        }
        EXPECT_EQ(recoveryCopyCells(name, 2, 2), QStringList { QStringLiteral("only here") });
        EXPECT_TRUE(waitUntil([&] { return QDir(keptFlushFolder()).entryList(QDir::Files).isEmpty(); }, 10'000));

        // The copy holds the edits: the next start sends nothing and makes no second copy.
        pump(200);
        store.reset();
        const qsizetype sent = saveRequests();
        store = makeCloudStore();
        pump(300);
        EXPECT_EQ(saveRequests(), sent);
        EXPECT_FALSE(store->cloudSession().cloudProjectSaveStatuses().contains(id));
        EXPECT_EQ(recoveryCopyCells(name, 2, 2).size(), 1);
    }
}

TEST_F(CloudSaveRecoveryTest, DeletingAProjectRemovesItsKeptSaveSoNoLaterStartSendsIt)
{
    const QUuid id = service.addProject(QStringLiteral("Kept"), tasksWorkbook());
    const QString path = FakeCloudProjectService::projectPath(id);
    openInStore(*store, id);
    editTakingTheLock(*store, QStringLiteral("kept"), ViewCell(2, 2));
    service.refuseNext(id, "POST", "/changes", { 503, "unavailable", "Down." });
    closeProject();
    waitForFlushes();
    ASSERT_EQ(statusOf(id).kind(), CloudProjectSaveStatus::Kind::failed);
    ASSERT_FALSE(QDir(keptFlushFolder()).entryList(QDir::Files).isEmpty());

    // The start screen's row of the project asks for the delete.
    StartScreenItem row;
    row.title = QStringLiteral("Kept");
    row.access = StartScreenItem::Access::owner;
    row.source = StartScreenItem::Source::zavovozCloud(id);
    store->deleteProject(row);
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == "Deleted cloud project"; }, 10'000));
    EXPECT_FALSE(store->cloudSession().cloudProjectSaveStatuses().contains(id));
    EXPECT_TRUE(waitUntil([&] { return QDir(keptFlushFolder()).entryList(QDir::Files).isEmpty(); }, 10'000));

    store.reset();
    const qsizetype sent = service.requests().size();
    store = makeCloudStore();
    pump(300);
    for (qsizetype i = sent; i < service.requests().size(); ++i)
        EXPECT_FALSE(service.requests()[i].path.startsWith(path)) << service.requests()[i].path.toStdString();
    EXPECT_FALSE(store->cloudSession().cloudProjectSaveStatuses().contains(id));
}

TEST_F(CloudSaveRecoveryTest, TwoWindowsOfOneRunSendAKeptFlushOnce)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    openInStore(*store, id);
    editTakingTheLock(*store, QStringLiteral("once"), ViewCell(2, 2));
    service.refuseNext(id, "POST", "/changes", { 503, "unavailable", "Down." });
    closeProject();
    waitForFlushes();
    // A second window of the same run leaves the flush to the window that holds it.
    std::unique_ptr<SpreadsheetStore> other = makeCloudStore();
    pump(200);
    EXPECT_FALSE(other->cloudSession().cloudProjectSaveStatuses().contains(id));
    EXPECT_EQ(service.acceptedSnapshots(id), 0);
    EXPECT_TRUE(service.project(id).batches.isEmpty());
}

TEST_F(CloudSaveRecoveryTest, AWindowMadeWhileASentFlushsFileIsStillBeingRemovedLeavesIt)
{
    const QUuid id = service.addProject(QStringLiteral("Roadmap"), tasksWorkbook());
    openInStore(*store, id);
    editTakingTheLock(*store, QStringLiteral("once"), ViewCell(2, 2));
    service.delayNext(id, "POST", QStringLiteral("/changes"), 300);
    const QString changes = FakeCloudProjectService::projectPath(id) + QStringLiteral("/changes");
    closeProject();
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo(changes).size() == 1; }, 10'000));
    // The queue of the cloud's files is held up, so the flush's file outlives its success.
    QSemaphore held;
    CloudDiskQueue::shared().enqueue([&] { held.acquire(); });
    const auto letGo = qScopeGuard([&] { held.release(); });
    waitForFlushes();
    ASSERT_FALSE(QDir(keptFlushFolder()).entryList(QDir::Files).isEmpty());
    std::unique_ptr<SpreadsheetStore> other = makeCloudStore();
    pump(200);
    EXPECT_FALSE(other->cloudSession().cloudProjectSaveStatuses().contains(id));
    EXPECT_EQ(service.requestsTo(changes).size(), 1);
    EXPECT_EQ(service.acceptedSnapshots(id), 0);
    held.release();
    EXPECT_TRUE(waitUntil([&] { return QDir(keptFlushFolder()).entryList(QDir::Files).isEmpty(); }, 10'000));
}

TEST_F(CloudSaveRecoveryTest, TheDiskQueuesLastWorkRunsBeforeTheApplicationObjectGoes)
{
    // Work still queued at exit would otherwise run while the statics it uses are torn down.
    const QString written = folder.filePath(QStringLiteral("exit-runner.txt"));
    QProcess runner;
    runner.start(QStringLiteral(ZAVOVOZ_CLOUD_DISK_QUEUE_EXIT_RUNNER_PATH), { written });
    ASSERT_TRUE(runner.waitForFinished(60'000));
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("alive"));
}

} // namespace
} // namespace zavovoz::testing
