// Closing the open project (local and cloud roads), the reset and its clean-up one turn later,
// deleting projects from the start screen and ending table edit work, on a real library file.
#include "EventLoopWait.h"
#include "SaveQueueFixture.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/BusyRetryPolicy.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QPromise>
#include <QStringList>

namespace zavovoz::testing {
namespace {

const QString closingSaveFailedAlert
    = QStringLiteral("Zavovoz could not save this project. Your latest edits are still open.");

bool libraryLists(const SpreadsheetStore& store, const QUuid& projectID)
{
    for (const ProjectSummary& project : const_cast<SpreadsheetStore&>(store).projectLibrary().libraryProjects()) {
        if (project.id == projectID)
            return true;
    }
    return false;
}

// Records what the store asks of the cloud side and answers as the test says.
class ClosingCloudBridge final : public CloudBridge {
public:
    struct Log {
        QStringList recoveryCopyNames;
        bool recoveryCopySucceeds = true;
        bool hasPendingFlush = false;
        int flushes = 0;
        int lockReleases = 0;
        int signInMessages = 0;
    };
    explicit ClosingCloudBridge(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    {
    }
    void refreshCloudAccount() override { }
    void presentCloudAuth(ZavovozCloudAuthPresentationMode, const std::optional<QString>&) override { }
    void noteCloudProjectInteraction() override { }
    void ensureCloudEditLock() override { }
    bool startBackgroundFlushOfActiveProject() override
    {
        if (!m_log->hasPendingFlush)
            return false;
        ++m_log->flushes;
        return true;
    }
    void releaseCloudEditLock() override { ++m_log->lockReleases; }
    bool createLocalRecoveryCopy(const Workbook&, const QString& name) override
    {
        m_log->recoveryCopyNames.append(name);
        return m_log->recoveryCopySucceeds;
    }
    void cloudAuthenticationLostSaveMessage() override { ++m_log->signInMessages; }

private:
    std::shared_ptr<Log> m_log;
};

class ProjectClosingTest : public SaveQueueFixture {
protected:
    // Closes and waits for the answer; none when none came.
    std::optional<bool> close(SpreadsheetStore& target)
    {
        std::optional<bool> answer;
        target.closeActiveDocument([&](bool closed) { answer = closed; });
        waitUntil([&] { return answer.has_value(); });
        return answer;
    }
    std::optional<bool> close() { return close(*store); }

    StartScreenItem libraryItem(const QUuid& id) const
    {
        StartScreenItem item;
        item.id = UuidText::format(id);
        item.source = StartScreenItem::Source::project(id);
        return item;
    }

    // Shows the workbook of a library project in `target` as an opening leaves it.
    void show(SpreadsheetStore& target, const QUuid& id)
    {
        storeContext(target).setWorkbook(repository->openProject(id));
        storeContext(target).setActiveProjectID(id);
        storeContext(target).setHasActiveDocument(true);
    }
};

TEST_F(ProjectClosingTest, ClosingWithNothingUnsavedNeverSavesAndEndsReady)
{
    QStringList statuses;
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(
        store.get(), &SpreadsheetStore::statusTextChanged, &context, [&] { statuses.append(store->statusText()); });
    EXPECT_EQ(close(), std::optional<bool>(true));
    EXPECT_FALSE(statuses.contains(QStringLiteral("Saving project")));
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_FALSE(store->activeProjectID().has_value());
    EXPECT_TRUE(writer->calls.isEmpty());

    // With nothing open a close answers at once and changes nothing.
    store->setStatusText(QStringLiteral("Idle"));
    bool answered = false;
    store->closeActiveDocument([&](bool closed) { answered = closed; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(store->statusText(), QStringLiteral("Idle"));
}

TEST_F(ProjectClosingTest, ClosingSavesUnsavedEditsIntoTheFileFirst)
{
    // The store's own background writer, so the edit really reaches the project file.
    std::unique_ptr<SpreadsheetStore> writing = StoreBuilder(*repository, identity).build();
    show(*writing, projectID);
    Workbook workbook = writing->workbook();
    SpreadsheetSheet sheet = workbook.activeSheet();
    sheet.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("kept on close")));
    workbook.setActiveSheet(sheet);
    storeContext(*writing).setWorkbook(workbook);
    storeAreas(*writing).dirtyMarks().markCellDirty(2, 1, Cell::fromRawValue(QStringLiteral("kept on close")));
    storeContext(*writing).setIsDirty(true);

    QStringList statuses;
    QObject::connect(
        writing.get(), &SpreadsheetStore::statusTextChanged, [&] { statuses.append(writing->statusText()); });
    EXPECT_EQ(close(*writing), std::optional<bool>(true));
    EXPECT_EQ(statuses.value(0), QStringLiteral("Saving project"));
    EXPECT_EQ(writing->statusText(), QStringLiteral("Ready"));
    EXPECT_FALSE(writing->hasActiveDocument());
    writing.reset();
    const Workbook stored = repository->openProject(projectID);
    EXPECT_EQ(stored.activeSheet().cells().value(CellAddress(2, 1)).rawValue, QStringLiteral("kept on close"));
}

TEST_F(ProjectClosingTest, AFailedFinalSaveKeepsTheProjectOpenWithTheSaveAlert)
{
    edit(2, QStringLiteral("unsaved"));
    writer->mode = ControlledWriter::Mode::fail;
    EXPECT_EQ(close(), std::optional<bool>(false));
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_EQ(store->activeProjectID(), std::optional<QUuid>(projectID));
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(store->workbook().activeSheet().cells().value(CellAddress(2, 1)).rawValue, QStringLiteral("unsaved"));
    EXPECT_EQ(store->alertMessage(), std::optional<QString>(closingSaveFailedAlert));
    EXPECT_EQ(store->statusText(), QStringLiteral("Project could not be saved"));
    EXPECT_FALSE(store->cloudSession().cloudToast().has_value());
    EXPECT_TRUE(storeAreas(*store).autosaveScheduler().hasAutosaveTask()); // it goes on trying
    runEventLoop(20);
    EXPECT_TRUE(store->hasActiveDocument()); // and no clean-up follows
}

TEST_F(ProjectClosingTest, TheCleanupPutsTheEmptyWorkbookBackOneTurnLater)
{
    Workbook named = store->workbook();
    named.setName(QStringLiteral("Plan"));
    storeContext(*store).setWorkbook(named);
    const QString projectName = store->workbook().name();
    storeContext(*store).setFileURL(QUrl::fromLocalFile(folder.filePath(QStringLiteral("a.csv"))));
    store->closing().resetDocumentState();
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
    EXPECT_EQ(store->workbook().name(), projectName); // left in place until the clean-up
    ASSERT_TRUE(waitUntil([&] { return store->workbook().name() == QStringLiteral("Untitled"); }));
    EXPECT_FALSE(store->fileURL().has_value());
    EXPECT_EQ(store->workbook().sheets().size(), 1);
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_TRUE(store->projectDirtySet().isEmpty());

    // A project shown between the reset and the clean-up keeps its workbook.
    const QUuid other = repository->createBlankProject();
    repository->renameProject(other, QStringLiteral("Other plan"), QDateTime::currentDateTimeUtc());
    show(*store, projectID);
    store->closing().resetDocumentState();
    show(*store, other);
    const qint64 revision = store->workbookRevision();
    runEventLoop(20);
    EXPECT_EQ(store->workbookRevision(), revision);
    EXPECT_EQ(store->activeProjectID(), std::optional<QUuid>(other));
    EXPECT_TRUE(store->hasActiveDocument());
}

// The process-wide formula graphs are a cache of open tables: a table that leaves its
// workbook, a closed project and a destroyed store take their graphs with them, so opening
// and closing projects all day leaves the registry as it was.
TEST_F(ProjectClosingTest, FormulaGraphsEndWithTheirTables)
{
    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    const auto withFormula = [](SpreadsheetSheet sheet) {
        sheet.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("=1+1")));
        return sheet;
    };
    Workbook workbook = store->workbook();
    const SpreadsheetSheet first = withFormula(workbook.activeSheet());
    SpreadsheetSheet second = first;
    second.setId(QUuid::createUuid());
    workbook.setSheets({ first, second });
    storeContext(*store).setWorkbook(workbook);
    registry.buildAndStore(first);
    registry.buildAndStore(second);

    workbook.setSheets({ first });
    storeContext(*store).setWorkbook(workbook);
    EXPECT_FALSE(registry.storedGraph(second.id()).has_value());
    EXPECT_TRUE(registry.storedGraph(first.id()).has_value());

    EXPECT_EQ(close(), std::optional<bool>(true));
    ASSERT_TRUE(waitUntil([&] { return !store->workbook().indexOfSheet(first.id()); }));
    EXPECT_FALSE(registry.storedGraph(first.id()).has_value());

    const SpreadsheetSheet current = withFormula(store->workbook().activeSheet());
    registry.buildAndStore(current);
    store.reset();
    EXPECT_FALSE(registry.storedGraph(current.id()).has_value());
}

TEST_F(ProjectClosingTest, FinishingBulkEditsKeepsTheSavesInOrderAndStartsTheDrain)
{
    edit(2, QStringLiteral("a"));
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_TRUE(writes(1));
    // Jobs that wait behind the running save, then a drain that stops after it.
    bool tableEditRan = false;
    storeContext(*store).requestLocalSave(autosave());
    LocalProjectSaveJob tableEdit;
    tableEdit.tableEditOperationID = QUuid::createUuid();
    tableEdit.runTableEdit = [&] {
        tableEditRan = true;
        QPromise<void> promise;
        promise.start();
        promise.finish();
        return promise.future();
    };
    queue().enqueueTableEditJob(tableEdit);
    storeContext(*store).requestLocalSave(flush());
    queue().cancelDrain();
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return !queue().isDraining(); }));
    ASSERT_EQ(queue().localProjectSaveQueue().size(), 3);

    store->gridSession().setBulkEditMessage(QStringLiteral("Pasting"));
    store->closing().finishBulkTableEdit(QStringLiteral("Cancelled bulk edit"));
    const QList<LocalProjectSaveJob>& left = queue().localProjectSaveQueue();
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left.at(0).isSave());
    EXPECT_EQ(left.at(0).request, autosave());
    EXPECT_TRUE(left.at(1).isSave());
    EXPECT_EQ(left.at(1).request, flush());
    EXPECT_TRUE(queue().isDraining());
    EXPECT_FALSE(store->gridSession().bulkEditMessage().has_value());
    EXPECT_EQ(store->statusText(), QStringLiteral("Cancelled bulk edit"));
    ASSERT_TRUE(writes(2));
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return !queue().isDraining(); }));
    EXPECT_FALSE(tableEditRan);
}

TEST_F(ProjectClosingTest, DeletingTheOpenProjectEndsItsSavesAndSaysSo)
{
    edit(2, QStringLiteral("a"));
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_TRUE(writes(1));
    edit(3, QStringLiteral("b"));
    storeContext(*store).requestLocalSave(autosave());

    store->deleteProject(libraryItem(projectID));
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted project"));
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_FALSE(libraryLists(*store, projectID));
    EXPECT_TRUE(queue().localProjectSaveQueue().isEmpty());
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return !queue().isDraining(); }));
    runEventLoop(20);
    EXPECT_EQ(writer->calls.size(), 1); // the queued save never ran
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted project"));
    EXPECT_EQ(store->workbook().name(), QStringLiteral("Untitled"));
}

TEST_F(ProjectClosingTest, ADeletedProjectsWindowsLetItGoAndItsFolderGoesAfterTheWriteInFlight)
{
    const QString projectFolder = QFileInfo(repository->projectLocation(projectID).dbPath).absolutePath();
    edit(2, QStringLiteral("a"));
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_TRUE(writes(1));

    // Another window deletes the project from its start screen while this one holds it.
    auto other = StoreBuilder(*repository, identity).build();
    other->deleteProject(libraryItem(projectID));
    EXPECT_EQ(other->statusText(), QStringLiteral("Deleted project"));
    for (SpreadsheetStore* window : { store.get(), other.get() })
        EXPECT_FALSE(libraryLists(*window, projectID));
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted project"));
    // The library keeps the row, marked deleted.
    const std::optional<qint64> deletedAt = repository->readLibrary([&](SqliteConnection& library) {
        std::optional<qint64> found;
        library.queryFirst(QStringLiteral("SELECT deleted_at FROM projects WHERE id = ?"),
            { SqlValue::uuid(projectID) }, [&](const SqliteRow& row) { found = row.integer(0); });
        return found;
    });
    EXPECT_GT(deletedAt.value_or(0), 0);

    // The files stay while the write handed over still runs, and go once it has ended.
    runEventLoop(50);
    EXPECT_TRUE(QFileInfo::exists(projectFolder));
    writer->succeed();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(projectFolder); }));
    EXPECT_TRUE(QFileInfo::exists(repository->projectsDirectory()));
}

TEST_F(ProjectClosingTest, AFailedDeletionKeepsTheQueuedEdits)
{
    edit(2, QStringLiteral("a"));
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_TRUE(writes(1));
    edit(3, QStringLiteral("b"));
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_EQ(queue().localProjectSaveQueue().size(), 1);

    // Another connection holds the library's write lock, so the delete gives up.
    repository->setBusyRetryPolicy(
        BusyRetryPolicy { std::chrono::milliseconds(150), std::chrono::milliseconds(10), 10 });
    ProjectRepository holder(ProjectRepository::Location::libraryFile, repository->libraryPath());
    holder.readLibrary([&](SqliteConnection& connection) {
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        store->deleteProject(libraryItem(projectID));
        connection.execute(QStringLiteral("ROLLBACK"));
        return 0;
    });
    EXPECT_EQ(store->alertMessage(), std::optional<QString>(QStringLiteral("The project could not be deleted.")));
    EXPECT_NE(store->statusText(), QStringLiteral("Deleted project"));
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_TRUE(store->isDirty());
    EXPECT_FALSE(store->projectDirtySet().isEmpty());
    EXPECT_TRUE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());
    EXPECT_EQ(queue().localProjectSaveQueue().size(), 1);
    EXPECT_TRUE(libraryLists(*store, projectID));

    // The queued save still runs once the running one is done.
    writer->succeed();
    ASSERT_TRUE(writes(2));
    EXPECT_TRUE(writer->calls.last().snapshot.workbook.activeSheet().cells().contains(CellAddress(3, 1)));
}

TEST_F(ProjectClosingTest, DeletingAFileRowDoesNothing)
{
    StartScreenItem item;
    item.source = StartScreenItem::Source::file(QUrl::fromLocalFile(folder.filePath(QStringLiteral("a.csv"))));
    store->setStatusText(QStringLiteral("Idle"));
    store->deleteProject(item);
    EXPECT_EQ(store->statusText(), QStringLiteral("Idle"));
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_EQ(repository->listProjects().size(), 1);
}

class CloudClosingTest : public StoreFixture {
protected:
    void SetUp() override
    {
        repository = StoreBuilder::library(folder);
        store = builder()
                    .cloudBridge([this](StoreContext&) { return std::make_unique<ClosingCloudBridge>(log); })
                    .build();
        project = openCloudProject();
        project.name = QStringLiteral("Plan");
        store->cloudSession().setActiveZavovozCloudProject(project);
        storeContext(*store).setHasActiveDocument(true);
    }

    void makeUnsaved()
    {
        ProjectDirtySet dirty;
        dirty.requiresFullSave = true;
        storeContext(*store).setProjectDirtySet(dirty);
        storeContext(*store).setIsDirty(true);
    }
    void enterConflict()
    {
        store->cloudSession().setZavovozCloudConflictState(ZavovozCloudConflictState {
            QUuid::createUuid(), project.id, project.name, 3, QDateTime::currentDateTimeUtc(), false });
    }
    bool closeNow()
    {
        std::optional<bool> answer;
        store->closeActiveDocument([&](bool closed) { answer = closed; });
        EXPECT_TRUE(answer.has_value()); // the cloud roads answer at once
        return answer.value_or(false);
    }

    std::shared_ptr<ClosingCloudBridge::Log> log = std::make_shared<ClosingCloudBridge::Log>();
    ZavovozCloudActiveProject project;
};

TEST_F(CloudClosingTest, AConflictWithUnsavedChangesLeavesARecoveryCopyNamedWithTheTime)
{
    enterConflict();
    makeUnsaved();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_TRUE(closeNow());
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_EQ(log->recoveryCopyNames.size(), 1);
    const QString name = log->recoveryCopyNames.first();
    ASSERT_TRUE(name.startsWith(QStringLiteral("Plan Recovery Copy ")));
    const QDateTime stamp = QDateTime::fromString(name.mid(19), QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    ASSERT_TRUE(stamp.isValid()) << name.toStdString();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    ASSERT_TRUE(store->cloudSession().cloudToast().has_value());
    EXPECT_EQ(store->cloudSession().cloudToast()->message, QStringLiteral("Created a local recovery copy"));
    EXPECT_EQ(store->cloudSession().cloudToast()->tone, ZavovozCloudToast::Tone::success);
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject().has_value());
    EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState().has_value());
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
}

TEST_F(CloudClosingTest, AFailedRecoveryCopyKeepsTheProjectWithItsConflict)
{
    enterConflict();
    makeUnsaved();
    log->recoveryCopySucceeds = false;
    EXPECT_FALSE(closeNow());
    EXPECT_EQ(store->alertMessage(),
        std::optional<QString>(
            QStringLiteral("Zavovoz could not create a local recovery copy. The Cloud project stayed open.")));
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_TRUE(store->cloudSession().zavovozCloudConflictState().has_value());
    EXPECT_TRUE(store->isDirty());
}

TEST_F(CloudClosingTest, AConflictWithNothingUnsavedClosesWithoutACopy)
{
    enterConflict();
    EXPECT_TRUE(closeNow());
    EXPECT_TRUE(log->recoveryCopyNames.isEmpty());
    EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState().has_value());
    EXPECT_FALSE(store->hasActiveDocument());
}

TEST_F(CloudClosingTest, SignedOutWithUnsavedChangesStaysOpenAndAsksToSignIn)
{
    makeUnsaved();
    signIn->signedIn = false;
    EXPECT_FALSE(closeNow());
    EXPECT_EQ(log->signInMessages, 1);
    EXPECT_EQ(store->alertMessage(),
        std::optional<QString>(QStringLiteral("Sign in again to keep saving this Cloud project, or use Save Recovery "
                                              "Copy On This Computer before closing.")));
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_EQ(log->flushes, 0);
}

TEST_F(CloudClosingTest, NothingPendingReleasesTheLockAndPendingChangesGoOnInAFlush)
{
    signIn->signedIn = false;
    EXPECT_TRUE(closeNow());
    EXPECT_EQ(log->lockReleases, 1);
    EXPECT_EQ(log->flushes, 0);
    EXPECT_FALSE(store->cloudSession().cloudProjectSaveStatuses().contains(project.id));

    signIn->signedIn = true;
    store->cloudSession().setActiveZavovozCloudProject(project);
    storeContext(*store).setHasActiveDocument(true);
    makeUnsaved();
    log->hasPendingFlush = true;
    EXPECT_TRUE(closeNow());
    EXPECT_EQ(log->flushes, 1);
    EXPECT_EQ(log->lockReleases, 1);
    EXPECT_EQ(store->cloudSession().cloudProjectSaveStatuses().value(project.id), CloudProjectSaveStatus::saving());
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
}

TEST_F(CloudClosingTest, ADiscardedCloudProjectDropsItsChanges)
{
    makeUnsaved();
    store->closing().discardActiveCloudProject(QUuid::createUuid()); // another project: nothing happens
    EXPECT_TRUE(store->hasActiveDocument());
    store->closing().discardActiveCloudProject(project.id);
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(log->lockReleases, 1);
    EXPECT_EQ(log->flushes, 0);
}

} // namespace
} // namespace zavovoz::testing
