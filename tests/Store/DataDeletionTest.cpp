// Deleting all data: every live store stopped and reset, unsaved edits not written, a failed
// project deletion leaving the document; removing the data folders and the preferences, on
// real folders and settings files in temporary folders.
#include "CellRunFakes.h"
#include "EventLoopWait.h"
#include "SaveQueueFixture.h"
#include "StoreFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/BusyRetryPolicy.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Store/CellRuns/StoreCellRuns.h"
#include "Store/Core/DataDeletion.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudTask.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AppDataRemoval.h"
#include "Store/Services/AppDataRemovalError.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Services/RecentDocuments.h"
#include "TestSupport/StoreContextAccess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

namespace zavovoz::testing {
namespace {

// Settings of this test program live in a folder of their own for the whole run, never in
// the user's own settings.
void useScratchSettings()
{
    // A function-local static is built on the first call and destroyed at program exit, so later
    // calls point QSettings at the same folder. What one test stores there can still be read by
    // the next one.
    static QTemporaryDir settingsFolder;
    // QSettings keeps one path per format and scope, so both formats are redirected. setPath does
    // not affect QSettings objects that already exist, so this has to run before one is created.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
}

// Points the application data folder into the test's folder while it lives.
class DataFolderOverride {
public:
    // The old value and the flag are read in the initialiser list, before the body overwrites the
    // variable. The environment belongs to the whole process, so two overrides must nest or follow
    // one another, not overlap.
    explicit DataFolderOverride(const QString& path)
        : m_previous(qgetenv("ZAVOVOZ_APP_DATA_DIR"))
        , m_hadPrevious(qEnvironmentVariableIsSet("ZAVOVOZ_APP_DATA_DIR"))
    {
        qputenv("ZAVOVOZ_APP_DATA_DIR", QFile::encodeName(path));
    }
    ~DataFolderOverride()
    {
        // qgetenv returns an empty array both for an unset variable and for one set to nothing.
        // The flag tells the two apart; without it an unset variable would come back as set but
        // empty.
        if (m_hadPrevious)
            qputenv("ZAVOVOZ_APP_DATA_DIR", m_previous);
        else
            qunsetenv("ZAVOVOZ_APP_DATA_DIR");
    }

private:
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Counts scheduler stops in an integer owned by the test, because the store's factory takes the
// object itself. The integer is held by reference and must outlive the store, so tests declare it
// before the store.
class RecordingAutomations final : public AutomationServices {
public:
    explicit RecordingAutomations(int& stops)
        : m_stops(stops)
    {
    }
    void startAutomationScheduler() override { }
    void stopAutomationScheduler() override { ++m_stops; }
    void resumeInterruptedAutomationRuns(const QDateTime&) override { }
    void triggerAutomationsForChangedCells(const SpreadsheetSheet&, const QList<CellAddress>&) override { }
    void scheduleAutomationPass(const SpreadsheetSheet&, const QList<CellAddress>&, std::shared_ptr<void>) override { }

private:
    int& m_stops;
};

// Stands in for the model installer and worker. Tests share it with the store through a shared_ptr
// and read its counters and flags after the deletion.
class RecordingModels final : public LocalModelServices {
public:
    bool isInstalling() const override { return installing; }
    void cancelInstall() override { ++cancels; }
    // Keeps the continuation instead of running it, so the install ends when the test calls
    // installEnded. Until then the deletion stays suspended at this point.
    void waitForCancelledInstall(std::function<void()> done) override { installEnded = std::move(done); }
    void refreshInstallState() override { ++refreshes; }
    // Runs the hook before done, so the hook sees the store as it is when the worker is told to
    // stop, before the deletion continues. done is called synchronously, within this call.
    void shutdownWorker(std::function<void()> done) override
    {
        ++shutdowns;
        if (onShutdown)
            onShutdown();
        done();
    }
    void markModelUnloaded() override { unloaded = true; }
    bool installing = false;
    std::function<void()> installEnded;
    std::function<void()> onShutdown;
    int cancels = 0;
    int refreshes = 0;
    int shutdowns = 0;
    bool unloaded = false;
};

// Cell runs and app automations that count the cancels they are asked for.
class CountingRuns final : public CellRunServices {
public:
    explicit CountingRuns(int& cancels)
        : m_cancels(cancels)
    {
    }
    bool parsesAIPrompt(const QString&) const override { return false; }
    bool parsesCheckURL(const QString&) const override { return false; }
    void startLocalAIRun(const QList<TableCell>&, const QString&) override { }
    void startCheckURLRun(const QList<TableCell>&, const QString&) override { }
    // Adds to the counter and changes no run state, so run state found cleared after a deletion
    // was not cleared by this cancel.
    void cancelCheckURLRun() override { ++m_cancels; }

private:
    int& m_cancels;
};

class CountingAppAutomations final : public AutomationServices {
public:
    explicit CountingAppAutomations(int& cancels)
        : m_cancels(cancels)
    {
    }
    void startAutomationScheduler() override { }
    void stopAutomationScheduler() override { }
    void resumeInterruptedAutomationRuns(const QDateTime&) override { }
    void triggerAutomationsForChangedCells(const SpreadsheetSheet&, const QList<CellAddress>&) override { }
    void scheduleAutomationPass(const SpreadsheetSheet&, const QList<CellAddress>&, std::shared_ptr<void>) override { }
    void cancelAppAutomationRun() override { ++m_cancels; }

private:
    int& m_cancels;
};

class RecordingSignIn final : public CloudSignIn {
public:
    bool hasAuthenticatedSession() const override { return false; }
    void removeLegacySessionSecret() override { ++removals; }
    int removals = 0;
};

// Adds a data folder inside the test's temporary folder to the save queue fixture, so that a
// deletion has real files to remove or to leave alone.
class DataDeletionTest : public SaveQueueFixture {
protected:
    void SetUp() override
    {
        // Comes before the base set-up, so that settings objects created from there on already use
        // the scratch folder.
        useScratchSettings();
        SaveQueueFixture::SetUp();
        // The Models folder serves as a marker: tests look for it afterwards to see whether the
        // deletion got as far as removing files.
        QDir().mkpath(dataFolder() + QStringLiteral("/Models/a-model"));
    }
    QString dataFolder() const { return folder.filePath(QStringLiteral("Support/Zavovoz")); }

    // Starts the deletion and turns the event loop until the callback has run. A null result means
    // either success or that no answer came, so finished belongs to the caller, who asserts it
    // separately.
    std::exception_ptr deleteAll(SpreadsheetStore& target, bool& finished)
    {
        std::exception_ptr failure;
        target.deleteAllData([&](std::exception_ptr thrown) {
            failure = thrown;
            finished = true;
        });
        waitUntil([&] { return finished; });
        return failure;
    }

    // Being a member, this is set before SetUp runs and undone before the base fixture's folder is
    // destroyed. The path must match dataFolder().
    DataFolderOverride dataOverride { folder.filePath(QStringLiteral("Support/Zavovoz")) };
};

TEST_F(DataDeletionTest, EveryLiveStoreIsResetAndUnsavedEditsAreNotWritten)
{
    // A second store on the same repository and identity, with its own open project. The deletion
    // is asked of the first store alone, so a reset seen here shows that it reaches the other live
    // stores.
    auto other = StoreBuilder(*repository, identity).build();
    const QUuid otherProject = repository->createBlankProject();
    storeContext(*other).setWorkbook(repository->openProject(otherProject));
    storeContext(*other).setActiveProjectID(otherProject);
    storeContext(*other).setHasActiveDocument(true);
    EXPECT_TRUE(DataDeletion::liveStores().contains(store.get()));
    EXPECT_TRUE(DataDeletion::liveStores().contains(other.get()));

    edit(2, QStringLiteral("a"));
    storeContext(*store).requestLocalSave(autosave());
    // Waits until the first save has been handed to the writer, which holds it. The second edit's
    // save is then requested while that write is running, so it can only wait its turn.
    ASSERT_TRUE(writes(1));
    edit(3, QStringLiteral("b"));
    storeContext(*store).requestLocalSave(autosave());

    bool finished = false;
    std::exception_ptr failure;
    // Called directly and not through deleteAll, which would wait for an end that cannot come
    // before the held write is released below.
    store->deleteAllData([&](std::exception_ptr thrown) {
        failure = thrown;
        finished = true;
    });
    // Nothing is deleted while a write already handed over still runs.
    runEventLoop(20);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/Models")));
    // The waiting save and the autosave task are dropped at once, even though the deletion itself
    // is still held up by the running write.
    EXPECT_TRUE(queue().localProjectSaveQueue().isEmpty());
    EXPECT_FALSE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());
    // Ends the held write, which lets the deletion go on to its end.
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_FALSE(failure);
    // Gives a save that had survived the chance to reach the writer. The count staying at 1 shows
    // that "b" was never handed over.
    runEventLoop(20);
    EXPECT_EQ(writer->calls.size(), 1);

    // Both stores must end in the same fresh state: no document, no project, nothing unsaved, and
    // a one-table workbook named "Untitled".
    for (SpreadsheetStore* each : { store.get(), other.get() }) {
        EXPECT_FALSE(each->hasActiveDocument());
        EXPECT_FALSE(each->activeProjectID().has_value());
        EXPECT_FALSE(each->isDirty());
        EXPECT_EQ(each->workbook().name(), QStringLiteral("Untitled"));
        EXPECT_EQ(each->workbook().sheets().size(), 1);
        EXPECT_TRUE(each->projectLibrary().libraryProjects().isEmpty());
    }
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted Zavovoz data"));
    EXPECT_TRUE(identity.hasLoadedInitialCloudData());
    EXPECT_TRUE(repository->listProjects().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Models")));

    // The address is kept for comparison only and is not dereferenced once the store is gone.
    SpreadsheetStore* gone = other.get();
    other.reset();
    EXPECT_FALSE(DataDeletion::liveStores().contains(gone));
}

TEST_F(DataDeletionTest, NoAccountRefreshOrRetryOutlivesTheDeletion)
{
    // The shared identity's running refreshes and a waiting retry, each with the work that
    // would run when it comes due.
    int fired = 0;
    // The timer uses the task as its context object, so deleting the task also discards the timer.
    // Clearing the pointer alone would leave the timer running and fired would rise.
    for (QPointer<CloudTask>* task : { &identity.cloudAccountRefreshRetryTask, &identity.cloudAccountRefreshTask,
             &identity.cloudProjectsRefreshTask }) {
        auto* running = new CloudTask(&identity);
        *task = running;
        QTimer::singleShot(200, running, [&fired] { ++fired; });
    }
    // A value other than zero, so that the check for 0 below proves a reset.
    identity.cloudAccountRefreshRetryAttempt = 2;

    bool finished = false;
    EXPECT_FALSE(deleteAll(*store, finished));
    ASSERT_TRUE(finished);
    EXPECT_FALSE(identity.cloudAccountRefreshRetryTask);
    EXPECT_FALSE(identity.cloudAccountRefreshTask);
    EXPECT_FALSE(identity.cloudProjectsRefreshTask);
    EXPECT_EQ(identity.cloudAccountRefreshRetryAttempt, 0);
    // 300 ms is longer than the 200 ms of the timers, so work that had outlived the deletion would
    // have run by now.
    runEventLoop(300);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(identity.cloudAccount());
    EXPECT_TRUE(identity.hasLoadedInitialCloudData());
}

TEST_F(DataDeletionTest, AFailedProjectDeletionLeavesTheDocumentWithItsWorkStopped)
{
    // Declared before the store that holds a reference to it, and therefore destroyed after it.
    int stops = 0;
    auto models = std::make_shared<RecordingModels>();
    auto asking = StoreBuilder(*repository, identity)
                      .modelInstaller(models)
                      .automations([&](StoreContext&) { return std::make_unique<RecordingAutomations>(stops); })
                      .build();
    storeContext(*asking).setWorkbook(repository->openProject(projectID));
    storeContext(*asking).setActiveProjectID(projectID);
    storeContext(*asking).setHasActiveDocument(true);
    const QString name = asking->workbook().name();

    // Another connection holds the library's write lock, so deleting the projects fails.
    repository->setBusyRetryPolicy(
        BusyRetryPolicy { std::chrono::milliseconds(150), std::chrono::milliseconds(10), 10 });
    // SQLite locks work between connections, so the lock has to be held by a repository other than
    // the one that deletes.
    ProjectRepository holder(ProjectRepository::Location::libraryFile, repository->libraryPath());
    std::exception_ptr failure;
    bool finished = false;
    holder.readLibrary([&](SqliteConnection& connection) {
        // BEGIN IMMEDIATE takes the write lock at once, without needing a write. The deletion runs
        // inside this callback, so the lock is held from its start to its end, and ROLLBACK then
        // frees it without a change.
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        failure = deleteAll(*asking, finished);
        connection.execute(QStringLiteral("ROLLBACK"));
        return 0;
    });
    ASSERT_TRUE(finished);
    EXPECT_TRUE(failure);
    EXPECT_TRUE(asking->hasActiveDocument());
    EXPECT_EQ(asking->workbook().name(), name);
    EXPECT_NE(asking->statusText(), QStringLiteral("Deleted Zavovoz data"));
    // Services are stopped before the projects are deleted, so they stay stopped although the
    // deletion failed and the document is still open.
    EXPECT_GE(stops, 1);
    // The cancel is sent even though installing is false here, so it does not depend on a running
    // install.
    EXPECT_EQ(models->cancels, 1);
    EXPECT_EQ(models->shutdowns, 1);
    EXPECT_TRUE(models->unloaded);
    // Together with the surviving Models folder, no refresh shows that the failure ended the
    // deletion before its file stage.
    EXPECT_EQ(models->refreshes, 0);
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/Models")));
    EXPECT_FALSE(repository->listProjects().isEmpty());
}

TEST_F(DataDeletionTest, NoCellOrAutomationRunStateOutlivesTheDeletion)
{
    int checkCancels = 0;
    int automationCancels = 0;
    auto running
        = StoreBuilder(*repository, identity)
              .cellRuns([&](StoreContext&) { return std::make_unique<CountingRuns>(checkCancels); })
              .automations([&](StoreContext&) { return std::make_unique<CountingAppAutomations>(automationCancels); })
              .build();
    storeContext(*running).setWorkbook(repository->openProject(projectID));
    storeContext(*running).setActiveProjectID(projectID);
    storeContext(*running).setHasActiveDocument(true);
    const SpreadsheetSheet& sheet = running->workbook().activeSheet();
    const TableCellKey cell { sheet.recordIDs().constFirst(), sheet.fieldIDs().constFirst() };
    // Run states are set directly, without a real run. The fakes only count cancels, so the empty
    // states expected below must come from the deletion's own reset.
    running->aiRun().setAICellRunStatesByCell({ { cell, AICellRunState { CellRunPhase::running, {} } } });
    running->aiRun().setIsLocalAIRunActive(true);
    // A failed cell is included because results of finished work must go as well, not just those
    // of cells still running.
    running->checkURLRun().setCheckURLCellRunStatesByCell(
        { { cell, CheckURLCellRunState { CellRunPhase::failed, QStringLiteral("Timed out") } } });
    running->checkURLRun().setCheckURLRunProgress(CheckURLRunProgress { 4, 1, 1, 0, 0 });
    running->checkURLRun().setIsCheckURLRunActive(true);
    running->automationRuntime().setAutomationQueueProgress(AutomationQueueProgressState { 5, 2, 0, 1 });

    bool finished = false;
    EXPECT_FALSE(deleteAll(*running, finished));
    ASSERT_TRUE(finished);
    EXPECT_EQ(checkCancels, 1);
    EXPECT_EQ(automationCancels, 1);
    EXPECT_TRUE(running->aiRun().aiCellRunStatesByCell().isEmpty());
    EXPECT_FALSE(running->aiRun().isLocalAIRunActive());
    EXPECT_TRUE(running->checkURLRun().checkURLCellRunStatesByCell().isEmpty());
    EXPECT_FALSE(running->checkURLRun().checkURLRunProgress());
    EXPECT_FALSE(running->checkURLRun().isCheckURLRunActive());
    EXPECT_FALSE(running->automationRuntime().automationQueueProgress());
    EXPECT_EQ(running->statusText(), QStringLiteral("Deleted Zavovoz data"));
}

TEST_F(DataDeletionTest, ARunningLocalAIRunIsCancelledAndEndsBeforeTheWorkerStopsAndNoRunStateSurvives)
{
    auto models = std::make_shared<RecordingModels>();
    auto model = std::make_shared<ScriptedLocalAIModel>();
    // With the model held, the run stays at its first request although two cells are selected, so
    // the deletion meets it half way.
    model->held = true;
    StoreCellRuns* runs = nullptr;
    auto running = StoreBuilder(*repository, identity)
                       .modelInstaller(models)
                       .cellRuns([&](StoreContext& context) {
                           auto made = std::make_unique<StoreCellRuns>(
                               context, StoreCellRuns::Overrides { {}, [model] { return model; } });
                           // The store owns the object; this pointer is valid as long as the store
                           // lives, which covers the shutdown hook below.
                           runs = made.get();
                           return made;
                       })
                       .build();
    SpreadsheetSheet table = StoreFixture::typedTable(QStringLiteral("Notes"),
        { { QStringLiteral("Text"), SheetColumnType::text }, { QStringLiteral("Summary"), SheetColumnType::text } });
    // Row 2 gets "note 2" in A2 and a prompt reading A2 in B2; row 3 likewise with A3. That makes
    // two cells for the run to work through.
    for (qint64 row : { 2, 3 }) {
        table.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("note %1").arg(row)));
        table.mutableCells().insert(
            CellAddress(row, 2), Cell::fromRawValue(QStringLiteral("=AI.PROMPT(\"Sum up\", A%1)").arg(row)));
    }
    // The identifiers are settled before the table is copied into the project, because the button
    // state below is keyed by this table's ID, first record and first field.
    table.ensureStableIdentifiers();
    const QUuid notes = repository->createProject(Workbook(1, QStringLiteral("Notes"), { table }, 0, {}, {}));
    storeContext(*running).setWorkbook(repository->openProject(notes));
    storeContext(*running).setActiveProjectID(notes);
    storeContext(*running).setHasActiveDocument(true);
    running->selection().selectCell(ViewCell(2, 2), ViewCell(3, 2));
    runs->runLocalAIForSelection();
    ASSERT_TRUE(waitUntil([&] { return model->requests().size() == 1; }));
    ASSERT_TRUE(running->aiRun().aiRunProgress());
    // What the automations of the project left while they ran.
    const QUuid automation = QUuid::createUuid();
    const QDateTime ran = QDateTime::currentDateTimeUtc();
    AutomationRuntimeModel& runtime = running->automationRuntime();
    // These four maps are filled by hand, since no automation runs here. Each is expected to be
    // empty after the deletion.
    runtime.setAutomationButtonRunStates(
        { { AutomationButtonRunKey { table.id(), table.recordIDs().first(), table.fieldIDs().first() },
            AutomationButtonRunState::running } });
    runtime.setRunningAutomationRunCounts({ { automation, 2 } });
    runtime.setLatestAutomationRunDates({ { automation, ran } });
    runtime.setAutomationRunHistorySeenDates({ { automation, ran } });

    // Starts as true, so the check below also fails if the hook is never called.
    bool runGoingAtShutdown = true;
    models->onShutdown = [&] { runGoingAtShutdown = runs->isLocalAIRunning(); };
    bool finished = false;
    EXPECT_FALSE(deleteAll(*running, finished));
    ASSERT_TRUE(finished);
    EXPECT_EQ(models->shutdowns, 1);
    EXPECT_FALSE(runGoingAtShutdown);
    // The run asked for nothing after its cancelled request.
    EXPECT_EQ(model->requests().size(), 1);
    EXPECT_FALSE(running->aiRun().aiRunProgress());
    EXPECT_FALSE(running->aiRun().isLocalAIRunActive());
    EXPECT_TRUE(running->aiRun().aiCellRunStatesByCell().isEmpty());
    EXPECT_TRUE(runtime.automationButtonRunStates().isEmpty());
    EXPECT_TRUE(runtime.runningAutomationRunCounts().isEmpty());
    EXPECT_TRUE(runtime.latestAutomationRunDates().isEmpty());
    EXPECT_TRUE(runtime.automationRunHistorySeenDates().isEmpty());
    EXPECT_EQ(running->statusText(), QStringLiteral("Deleted Zavovoz data"));
}

TEST_F(DataDeletionTest, ARunningInstallIsCancelledAndAwaitedBeforeAnythingStops)
{
    auto models = std::make_shared<RecordingModels>();
    models->installing = true;
    auto asking = StoreBuilder(*repository, identity).modelInstaller(models).build();
    edit(2, QStringLiteral("a")); // the fixture's store: its autosave waits

    bool finished = false;
    asking->deleteAllData([&](std::exception_ptr) { finished = true; });
    runEventLoop(20);
    EXPECT_EQ(models->cancels, 1);
    EXPECT_FALSE(finished);
    EXPECT_EQ(models->shutdowns, 0);
    // The waiting autosave belongs to the other store, so its survival shows that the wait for the
    // install comes before work is stopped in the live stores.
    EXPECT_TRUE(storeAreas(*store).autosaveScheduler().hasAutosaveTask()); // nothing stopped yet
    ASSERT_TRUE(models->installEnded);
    // Plays the end of the install by running the continuation that the fake kept.
    models->installEnded();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_FALSE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());
    EXPECT_EQ(models->shutdowns, 1);
    // The install state is read again once after a deletion that succeeds, in contrast to the
    // failed one above, where the count stays 0.
    EXPECT_EQ(models->refreshes, 1);
    EXPECT_EQ(asking->statusText(), QStringLiteral("Deleted Zavovoz data"));
    // The autosave that was waiting is discarded, not flushed: the edit "a" never reaches the
    // writer.
    EXPECT_TRUE(writer->calls.isEmpty());
}

// Calls AppDataRemoval directly, without a store, on folders built by make.
class AppDataRemovalTest : public ::testing::Test {
protected:
    void SetUp() override { useScratchSettings(); }
    // Puts a one-byte file into the new folder, so removing it means removing a folder that is not
    // empty.
    QString make(const QString& relative)
    {
        const QString path = folder.filePath(relative);
        QDir().mkpath(path);
        QFile file(path + QStringLiteral("/content"));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return path;
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(folder.filePath(relative)); }
    TemporaryFolder folder;
};

TEST_F(AppDataRemovalTest, RemovesWhatIsPresentAndSkipsWhatIsNot)
{
    DataFolderOverride data(folder.filePath(QStringLiteral("Support/Zavovoz")));
    make(QStringLiteral("Support/Zavovoz/Models"));
    make(QStringLiteral("Support/Zavovoz/Library"));
    // Of the folders that the removal looks for below the data folder, only Models is present, so
    // the absent ones must not count as errors.
    EXPECT_NO_THROW(AppDataRemoval::deleteAllAppData());
    EXPECT_FALSE(exists(QStringLiteral("Support/Zavovoz/Models")));
    EXPECT_TRUE(exists(QStringLiteral("Support/Zavovoz/Library"))); // not one of the four
    EXPECT_TRUE(exists(QStringLiteral("Support/Zavovoz")));
}

TEST_F(AppDataRemovalTest, TheLegacyFolderGoesUnlessItIsTheDataFolder)
{
    {
        // The inner blocks end the first override before the second begins. Here the legacy folder
        // lies beside the data folder and goes as a whole, including a subfolder of no known name.
        DataFolderOverride data(folder.filePath(QStringLiteral("Support/Zavovoz")));
        make(QStringLiteral("Support/Brisol/Old"));
        AppDataRemoval::deleteAllAppData();
        EXPECT_FALSE(exists(QStringLiteral("Support/Brisol")));
    }
    {
        // Now the data folder itself bears the legacy name. Removing it whole would take Library
        // along, so only the LocalAI folder inside it may go.
        DataFolderOverride data(folder.filePath(QStringLiteral("Legacy/Brisol")));
        make(QStringLiteral("Legacy/Brisol/LocalAI"));
        make(QStringLiteral("Legacy/Brisol/Library"));
        AppDataRemoval::deleteAllAppData();
        EXPECT_TRUE(exists(QStringLiteral("Legacy/Brisol/Library")));
        EXPECT_FALSE(exists(QStringLiteral("Legacy/Brisol/LocalAI")));
    }
}

TEST_F(AppDataRemovalTest, AFolderThatCannotBeRemovedStopsTheLaterOnes)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    DataFolderOverride data(folder.filePath(QStringLiteral("Support/Zavovoz")));
    make(QStringLiteral("Support/Zavovoz/Cloud"));
    make(QStringLiteral("Support/Zavovoz/Models"));
    make(QStringLiteral("Support/Zavovoz/LocalAI"));
    make(QStringLiteral("Support/Brisol"));
    QFile parent(folder.filePath(QStringLiteral("Support/Zavovoz")));
    const QFileDevice::Permissions permissions = parent.permissions();
    // On Unix, removing an entry needs write permission on the folder that contains it. Without
    // that permission on the parent, Cloud can be emptied but not removed itself.
    parent.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    try {
        AppDataRemoval::deleteAllAppData();
        ADD_FAILURE() << "no error";
    } catch (const AppDataRemovalError& error) {
        EXPECT_TRUE(error.path().endsWith(QStringLiteral("/Cloud")));
        EXPECT_FALSE(error.systemMessage().isEmpty());
    }
    // Restored before the checks, and so that the temporary folder can be cleaned up when the test
    // ends.
    parent.setPermissions(permissions);
    EXPECT_TRUE(exists(QStringLiteral("Support/Zavovoz/Models")));
    // The file inside is the telling check. The LocalAI folder itself could not go while its
    // parent was locked, but its content would have been gone had the removal reached it.
    EXPECT_TRUE(exists(QStringLiteral("Support/Zavovoz/LocalAI/content")));
    EXPECT_TRUE(exists(QStringLiteral("Support/Brisol")));
}

TEST_F(AppDataRemovalTest, ClearingPreferencesEmptiesTheSettingsAndRemovesTheKeys)
{
    const QStringList keys = { QStringLiteral("Zavovoz.hasCompletedOnboarding"), QStringLiteral("LocalAIActiveModelID"),
        QStringLiteral("Zavovoz.cloud.apiBaseURL"), QStringLiteral("recentFileMetadata") };
    {
        // Application and organisation settings are two separate stores. The block ends before the
        // clearing, because the QSettings destructor writes out changes that are still pending.
        QSettings application(QStringLiteral("Zavovoz"), QStringLiteral("Zavovoz"));
        QSettings organisation(QStringLiteral("Zavovoz"));
        for (const QString& key : keys) {
            application.setValue(key, 1);
            organisation.setValue(key, 1);
        }
        // This key is not in the list, so its absence later shows that the application settings
        // are emptied as a whole and not key by key.
        application.setValue(QStringLiteral("window/geometry"), 2);
    }
    RecentDocuments::noteRecentDocument(QUrl::fromLocalFile(folder.filePath(QStringLiteral("a.csv"))));
    ASSERT_FALSE(RecentDocuments::recentDocumentURLs().isEmpty());
    RecordingSignIn signIn;
    AppDataRemoval::clearStoredPreferences(&signIn);
    EXPECT_EQ(signIn.removals, 1);
    EXPECT_TRUE(RecentDocuments::recentDocumentURLs().isEmpty());
    QSettings application(QStringLiteral("Zavovoz"), QStringLiteral("Zavovoz"));
    QSettings organisation(QStringLiteral("Zavovoz"));
    // With fallbacks on, allKeys would also report keys from the organisation's settings, and the
    // check would no longer speak for the application's own store.
    application.setFallbacksEnabled(false);
    EXPECT_TRUE(application.allKeys().isEmpty());
    // For the organisation's settings only the listed keys are checked; nothing is asserted about
    // other keys there.
    for (const QString& key : keys)
        EXPECT_FALSE(organisation.contains(key)) << key.toStdString();
}

} // namespace
} // namespace zavovoz::testing
