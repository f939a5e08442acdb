// The quit sequence of a store and of the application: final saves, the cloud side's
// releases and what keeps the application from quitting.

#include "EventLoopWait.h"
#include "SaveQueueFixture.h"
#include "StoreFixture.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/XLSXWorkbookWriter.h"
#include "Persistence/Connections/ProjectDatabase.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/ApplicationTermination.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Models/ZavovozCloudConflictState.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Services/ContentTypes.h"
#include "Store/Services/RecentDocuments.h"
#include "Store/Structure/ColumnShifts.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <QFile>
#include <QSettings>
#include <algorithm>

namespace zavovoz::testing {
namespace {

// Runs the quit sequence of single stores and of the whole application, with test doubles deciding
// when and how saves end. A store first waits for background cloud flushes, then saves, then
// answers through a callback whether it may quit. ApplicationTermination asks its stores in turn,
// stops at the first refusal and shuts the model worker down once the stores have agreed. Answers
// are kept in optionals, so a missing answer differs from a refusal, and the tests turn the event
// loop until one arrives.
const QString saveFailedAlert
    = QStringLiteral("Zavovoz could not save this project. Your latest edits are still open.");

// --- quitting: one store ---

// A cloud side that records what the quit asks of it: flushes the test releases, saves that
// succeed or leave the project dirty, the edit lock release and the recovery copy.
class TerminationCloudBridge final : public CloudBridge {
public:
    // Keeps a reference to the store's context, which therefore has to outlive the bridge.
    explicit TerminationCloudBridge(StoreContext& store)
        : m_store(store)
    {
    }
    void refreshCloudAccount() override { }
    void presentCloudAuth(ZavovozCloudAuthPresentationMode, const std::optional<QString>&) override { }
    void noteCloudProjectInteraction() override { }
    void ensureCloudEditLock() override { }
    // Finishes before it returns and calls done whether or not the save worked. The callback
    // carries no result, so the caller can learn the outcome only from the dirty state.
    void saveActiveZavovozCloudProject(SaveCompletion, CloudSaveForm, std::function<void()> done) override
    {
        ++saves;
        // Success clears both the flag and the set of changes. Failure touches neither, which is
        // how the store still sees unsaved work.
        if (saveSucceeds) {
            m_store.setIsDirty(false);
            m_store.setProjectDirtySet({});
        }
        // Calling an empty std::function throws, so a save requested without a callback needs this
        // check.
        if (done)
            done();
    }
    void releaseCloudEditLock() override { ++lockReleases; }
    // Writes nothing and just reports the configured result, while the counter shows that a copy
    // was requested.
    bool createLocalRecoveryCopy(const Workbook&, const QString&) override
    {
        ++recoveryCopies;
        return recoveryCopySucceeds;
    }
    // Holds the callback instead of running it, so the quit stands still at this point until the
    // test takes the callback out and calls it.
    void waitForBackgroundCloudFlushes(std::function<void()> done) override { pendingFlushWaits.append(done); }

    // By default both paths succeed. A test that wants a refusal changes these before it starts
    // the quit.
    bool saveSucceeds = true;
    bool recoveryCopySucceeds = true;
    int saves = 0, lockReleases = 0, recoveryCopies = 0;
    QList<std::function<void()>> pendingFlushWaits;

private:
    StoreContext& m_store;
};

// Stores on one library whose writers the test controls, and a model installer that counts
// worker shutdowns.
class CountingModelServices final : public LocalModelServices {
public:
    bool isInstalling() const override { return false; }
    void cancelInstall() override { }
    void refreshInstallState() override { }
    // Counts the request and answers at once, so the worker never delays the end of a sequence.
    void shutdownWorker(std::function<void()> done) override
    {
        ++shutdowns;
        done();
    }
    int shutdowns = 0;
};

class TerminationTest : public ::testing::Test {
protected:
    // One open store with its project. The writer pointer stays null unless the window was made as
    // controlled, so only such windows may use it.
    struct Window {
        std::unique_ptr<SpreadsheetStore> store;
        ControlledWriter* writer = nullptr;
        QUuid projectID;
    };

    // The windows of one test share this library, but makeWindow creates a separate project in it
    // for each of them.
    void SetUp() override { repository = StoreBuilder::library(folder); }

    // A store with an open library project; with `controlled` its writer waits for the test.
    Window makeWindow(bool controlled, std::function<std::unique_ptr<CloudBridge>(StoreContext&)> bridge = {})
    {
        Window window;
        StoreBuilder builder(*repository, identity);
        // The long autosave waits keep timed saves out of the way, so a write seen during a test
        // comes from the quit. The installer is shared by the windows, so its counter covers the
        // whole application.
        builder.modelInstaller(installer).cloudBridge(bridge).autosave(StoreBuilder::Autosave::longWaits);
        if (controlled)
            builder.writer(window.writer);
        window.store = builder.build();
        window.projectID = repository->createBlankProject();
        // The document is put into the store directly, without the store's own way of opening a
        // project. It is therefore open when this function returns and no waiting is needed.
        storeContext(*window.store).setWorkbook(repository->openProject(window.projectID));
        storeContext(*window.store).setActiveProjectID(window.projectID);
        storeContext(*window.store).setHasActiveDocument(true);
        return window;
    }

    // Changes the cell behind the editing code's back, so it has to do the bookkeeping itself. No
    // undo step is made here.
    static void edit(SpreadsheetStore& store, const QString& text)
    {
        // The workbook and the sheet are copies. The changed sheet must go back into the workbook
        // and the workbook into the store, or the edit is lost.
        Workbook workbook = store.workbook();
        SpreadsheetSheet sheet = workbook.activeSheet();
        const Cell cell = Cell::fromRawValue(text);
        sheet.mutableCells().insert(CellAddress(2, 1), cell);
        workbook.setActiveSheet(sheet);
        storeContext(store).setWorkbook(workbook);
        // The mark names the changed cell for the save and the flag tells the store that there is
        // something to save. The position must match the inserted cell, (2, 1).
        storeAreas(store).dirtyMarks().markCellDirty(2, 1, cell);
        storeContext(store).setIsDirty(true);
    }

    // Reads the project from the library, not from a store, so it shows what was really written. A
    // cell that is not there gives an empty string.
    QString storedText(const QUuid& projectID) const
    {
        const Workbook stored = repository->openProject(projectID);
        const auto cell = stored.activeSheet().cells().constFind(CellAddress(2, 1));
        return cell == stored.activeSheet().cells().cend() ? QString() : cell->rawValue;
    }

    // Members are destroyed in reverse order, so the folder outlives the repository that works in
    // it. Windows are local to the tests and are gone before any of these.
    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    std::shared_ptr<CountingModelServices> installer = std::make_shared<CountingModelServices>();
};

// With nothing open there is nothing to save, so the answer is yes without a bridge or a writer
// being set up.
TEST_F(TerminationTest, AStoreWithoutADocumentMayQuit)
{
    StoreServices services;
    SpreadsheetStore store(*repository, false, identity, services);
    std::optional<bool> answer;
    store.prepareForTermination([&](bool mayQuit) { answer = mayQuit; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
}

TEST_F(TerminationTest, ASuccessfulFinalSaveLetsTheStoreQuitWithTheEditOnDisk)
{
    // Not controlled, so the save runs by itself and the text really reaches the library.
    Window window = makeWindow(false);
    edit(*window.store, QStringLiteral("kept"));
    std::optional<bool> answer;
    window.store->prepareForTermination([&](bool mayQuit) { answer = mayQuit; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_FALSE(window.store->isDirty());
    // The store is destroyed before the library is read, so the text found there cannot depend on
    // a later save by a living store.
    window.store.reset();
    EXPECT_EQ(storedText(window.projectID), QStringLiteral("kept"));
}

TEST_F(TerminationTest, AFailedFinalSaveRefusesTheQuitAndKeepsTheDocument)
{
    Window window = makeWindow(true);
    // In this mode the writer fails on its own, so the test does not have to end the write by
    // hand.
    window.writer->mode = ControlledWriter::Mode::fail;
    edit(*window.store, QStringLiteral("unsaved"));
    std::optional<bool> answer;
    window.store->prepareForTermination([&](bool mayQuit) { answer = mayQuit; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    // A refusal must leave the user where they were: the same project is open, still dirty, and an
    // alert says that the edits are not saved.
    EXPECT_TRUE(window.store->hasActiveDocument());
    EXPECT_EQ(window.store->activeProjectID(), window.projectID);
    EXPECT_TRUE(window.store->isDirty());
    EXPECT_EQ(window.store->alertMessage(), std::optional<QString>(saveFailedAlert));
}

// Holds the flush first and the write second, so that both steps can be seen apart and in order.
TEST_F(TerminationTest, TheBackgroundCloudFlushesComeBeforeTheFinalSave)
{
    TerminationCloudBridge* bridge = nullptr;
    Window window = makeWindow(true, [&bridge](StoreContext& store) {
        auto made = std::make_unique<TerminationCloudBridge>(store);
        // Ownership goes to the store with the returned pointer. The raw pointer is for looking on
        // and is valid only while the store lives.
        bridge = made.get();
        return made;
    });
    edit(*window.store, QStringLiteral("after the flushes"));
    std::optional<bool> answer;
    window.store->prepareForTermination([&](bool mayQuit) { answer = mayQuit; });
    // Gives a save that started too early the chance to show up. Checking the writer straight
    // after the request could miss it.
    runEventLoop(30);
    ASSERT_EQ(bridge->pendingFlushWaits.size(), 1);
    EXPECT_TRUE(window.writer->calls.isEmpty());
    // Letting the flush finish is what allows the final save to start, and the writer then
    // receives its one call.
    bridge->pendingFlushWaits.takeFirst()();
    ASSERT_TRUE(waitUntil([&] { return window.writer->calls.size() == 1; }));
    window.writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
}

TEST_F(TerminationTest, ACloudProjectIsSavedToTheServiceOrCopiedLocallyDuringAConflict)
{
    // The first three flags set the scene and the rest is what must come out of it: the answer and
    // how often the bridge was asked for a save, a lock release and a recovery copy.
    struct Case {
        const char* name;
        bool conflict, saveSucceeds, copySucceeds;
        bool mayQuit;
        int saves, lockReleases, copies;
    };
    // In row two the save runs once but leaves the store dirty, so the quit is refused and no lock
    // is released. In row three the conflict replaces the save with a copy: zero saves, one copy,
    // and a yes although the lock was not released either.
    const Case cases[] = {
        { "saved: the lock is released", false, true, true, true, 1, 1, 0 },
        { "the save left the project dirty: the quit is refused, the lock kept", false, false, true, false, 1, 0, 0 },
        { "a conflict with a recovery copy: no cloud save", true, true, true, true, 0, 0, 1 },
        { "a conflict whose recovery copy failed: refused", true, true, false, false, 0, 0, 1 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TerminationCloudBridge* bridge = nullptr;
        StoreServices services;
        services.makeCloudBridge = [&bridge](StoreContext& store) {
            auto made = std::make_unique<TerminationCloudBridge>(store);
            bridge = made.get();
            return made;
        };
        SpreadsheetStore store(*repository, false, identity, services);
        // An autosave during the test would also go through the bridge and raise its save count,
        // so the delays are set far beyond the length of a row.
        storeAreas(store).autosaveScheduler().setDelays(
            std::chrono::seconds(60), std::chrono::seconds(60), std::chrono::seconds(60));
        ZavovozCloudActiveProject project;
        project.id = QUuid::createUuid();
        project.name = QStringLiteral("Shared plan");
        project.canEdit = true;
        store.cloudSession().setActiveZavovozCloudProject(project);
        storeContext(store).setHasActiveDocument(true);
        storeContext(store).setIsDirty(true);
        // The conflict carries the id of the active project, so the two belong together.
        if (test.conflict)
            store.cloudSession().setZavovozCloudConflictState(ZavovozCloudConflictState {
                QUuid::createUuid(), project.id, project.name, 1, QDateTime::currentDateTimeUtc(), false });
        bridge->saveSucceeds = test.saveSucceeds;
        bridge->recoveryCopySucceeds = test.copySucceeds;

        std::optional<bool> answer;
        store.prepareForTermination([&](bool mayQuit) { answer = mayQuit; });
        // No event loop runs before this check, so the store has to ask for the flush wait within
        // the call itself.
        ASSERT_EQ(bridge->pendingFlushWaits.size(), 1);
        bridge->pendingFlushWaits.takeFirst()();
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, test.mayQuit);
        EXPECT_EQ(bridge->saves, test.saves);
        EXPECT_EQ(bridge->lockReleases, test.lockReleases);
        EXPECT_EQ(bridge->recoveryCopies, test.copies);
        // Holds for the refused and the allowed rows alike: agreeing to quit does not close the
        // document.
        EXPECT_TRUE(store.hasActiveDocument());
    }
}

// --- quitting: the application ---

TEST_F(TerminationTest, ASecondQuitRequestWaitsForTheRunningSequence)
{
    // Both writers hold their saves, so the test can stop the sequence inside the first store and
    // then inside the second.
    Window first = makeWindow(true);
    Window second = makeWindow(true);
    edit(*first.store, QStringLiteral("one"));
    edit(*second.store, QStringLiteral("two"));
    ApplicationTermination termination;
    std::optional<bool> firstAnswer, secondAnswer;
    termination.requestTermination(
        { first.store.get(), second.store.get() }, nullptr, [&](bool may) { firstAnswer = may; });
    ASSERT_TRUE(waitUntil([&] { return first.writer->calls.size() == 1; }));
    // Arrives while the first store is still saving. It must join the running sequence and get the
    // same answer, not start the stores again.
    termination.requestTermination(
        { first.store.get(), second.store.get() }, nullptr, [&](bool may) { secondAnswer = may; });
    runEventLoop(30);
    EXPECT_FALSE(firstAnswer);
    EXPECT_FALSE(secondAnswer);
    EXPECT_TRUE(termination.isTerminating());
    EXPECT_EQ(first.writer->calls.size(), 1); // no second sequence started
    EXPECT_TRUE(second.writer->calls.isEmpty()); // stores are asked in turn

    first.writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return second.writer->calls.size() == 1; }));
    // One saved store is not enough. The answer waits for the second store too, since that one
    // could still refuse.
    EXPECT_FALSE(firstAnswer);
    second.writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return firstAnswer && secondAnswer; }));
    EXPECT_TRUE(*firstAnswer);
    EXPECT_TRUE(*secondAnswer);
    // Two requests and two stores lead to a single shutdown, because both requests were served by
    // one sequence.
    EXPECT_EQ(installer->shutdowns, 1);
    // The sequence has ended, so a later request would start a new one.
    EXPECT_FALSE(termination.isTerminating());
}

// A refusal ends the sequence at once. The stores behind it are not saved and the worker keeps
// running, since the application stays open.
TEST_F(TerminationTest, ARefusingStoreCancelsTheQuitBeforeTheNextStoreAndTheWorker)
{
    Window failing = makeWindow(true);
    Window later = makeWindow(true);
    // Passed apart from the list of stores, as the second argument of the request.
    Window settings = makeWindow(true);
    failing.writer->mode = ControlledWriter::Mode::fail;
    edit(*failing.store, QStringLiteral("lost?"));
    edit(*later.store, QStringLiteral("later"));
    ApplicationTermination termination;
    std::optional<bool> answer;
    termination.requestTermination(
        { failing.store.get(), later.store.get() }, settings.store.get(), [&](bool may) { answer = may; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    // This store has an unsaved edit, so a call would have reached its writer if the sequence had
    // gone on after the refusal.
    EXPECT_TRUE(later.writer->calls.isEmpty());
    EXPECT_EQ(installer->shutdowns, 0);

    // Once the save works again, the next quit goes through every store and the settings store.
    failing.writer->mode = ControlledWriter::Mode::succeed;
    later.writer->mode = ControlledWriter::Mode::succeed;
    // Clears the earlier refusal. Otherwise the next wait would end immediately with the old
    // answer.
    answer.reset();
    termination.requestTermination(
        { failing.store.get(), later.store.get() }, settings.store.get(), [&](bool may) { answer = may; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    // Exactly one call over both attempts: none from the cancelled quit and one from this one.
    EXPECT_EQ(later.writer->calls.size(), 1);
    EXPECT_EQ(installer->shutdowns, 1);
}

// The request takes plain pointers to the stores, so the sequence has to notice when one of them
// is destroyed before it is asked.
TEST_F(TerminationTest, AStoreGoneBeforeItsTurnIsPassedOver)
{
    Window blocking = makeWindow(true);
    Window closing = makeWindow(true);
    edit(*blocking.store, QStringLiteral("one"));
    ApplicationTermination termination;
    std::optional<bool> answer;
    termination.requestTermination(
        { blocking.store.get(), closing.store.get() }, nullptr, [&](bool may) { answer = may; });
    ASSERT_TRUE(waitUntil([&] { return blocking.writer->calls.size() == 1; }));
    // The sequence is still busy with the first store's held save at this moment, so the second
    // store disappears while it is next in line.
    closing.store.reset();
    blocking.writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
}

// Here the store being asked is the one that disappears. Waiting for its callback would hang the
// quit, so its destruction has to move the sequence on.
TEST_F(TerminationTest, AStoreClosedWhileItSavesIsPassedOver)
{
    Window closing = makeWindow(true);
    // Has no edit, so it needs no write, and its held writer does not have to be released for the
    // answer to come.
    Window later = makeWindow(true);
    edit(*closing.store, QStringLiteral("one"));
    ApplicationTermination termination;
    std::optional<bool> answer;
    termination.requestTermination(
        { closing.store.get(), later.store.get() }, nullptr, [&](bool may) { answer = may; });
    ASSERT_TRUE(waitUntil([&] { return closing.writer->calls.size() == 1; }));
    closing.store.reset(); // its save never answers
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    // The sequence did not merely give up on the closed store: it went on to the end and shut the
    // worker down once.
    EXPECT_EQ(installer->shutdowns, 1);
}

} // namespace
} // namespace zavovoz::testing
