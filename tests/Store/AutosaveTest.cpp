/*
 * Checks when a change to the open project leads to an autosave and which way it goes: to the
 * fixture's writer, or to the cloud bridge once a cloud project is active. The tests mark the
 * store dirty, let the event loop run and count what arrived. Delays are short where the wait
 * itself is under test, and 60 s where a hand-moved wall clock has to end it. They belong to one
 * store's scheduler, so they are set after that store is built and before the first change.
 */
#include "SaveQueueFixture.h"

#include "Store/Cloud/CloudBridge.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using namespace std::chrono_literals;

class AutosaveTest : public SaveQueueFixture {
protected:
    void SetUp() override
    {
        SaveQueueFixture::SetUp();
        writer->mode = ControlledWriter::Mode::succeed;
        // Margins wide enough for a loaded machine: checks that nothing happened run well
        // before a wait ends.
        storeAreas(*store).autosaveScheduler().setDelays(400ms, 400ms, 60s);
    }
};

TEST_F(AutosaveTest, EachEditRestartsTheLocalWait)
{
    edit(2, QStringLiteral("a"));
    runEventLoop(150);
    edit(3, QStringLiteral("b"));
    runEventLoop(150);
    storeContext(*store).setIsDirty(true); // true over true restarts the wait as well, silently
    SignalCounter dirtyChanges(store.get(), &SpreadsheetStore::isDirtyChanged);
    storeContext(*store).setIsDirty(true);
    EXPECT_EQ(dirtyChanges.count(), 0);
    runEventLoop(150);
    EXPECT_TRUE(writer->calls.isEmpty()); // 450 ms after the first edit, 150 after the last

    // The last restart came about 300 ms in, so with a 400 ms delay the write is due near 700 ms,
    // not at 400.
    ASSERT_TRUE(writes(1));
    runEventLoop(100);
    EXPECT_EQ(writer->calls.size(), 1);
    // A single write that holds the second edit shows that both edits shared one wait.
    EXPECT_TRUE(writer->calls.at(0).snapshot.dirtySet.changedCells.contains(CellAddress(3, 1)));
    EXPECT_TRUE(waitUntil([&] { return !store->isDirty(); }));
}

TEST_F(AutosaveTest, AWaitingAutosaveSurvivesClearingTheFlagAndThenWritesNothing)
{
    edit(2, QStringLiteral("a"));
    storeContext(*store).setIsDirty(false);
    // With the flag and the dirty set both emptied, the wait still ends in a drain, but that drain
    // finds nothing to hand to the writer.
    storeContext(*store).setProjectDirtySet({});
    EXPECT_TRUE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());
    // The drain can start and end within one turn of the loop, so its changes are counted
    // rather than polled.
    SignalCounter drainChanges(&storeAreas(*store).localSaveQueue(), &LocalSaveQueue::localProjectSaveDrainTaskChanged);
    // Two changes are the drain's start and its end.
    ASSERT_TRUE(waitUntil([&] { return drainChanges.count() >= 2; }));
    EXPECT_FALSE(storeAreas(*store).localSaveQueue().isDraining());
    EXPECT_TRUE(writer->calls.isEmpty());
}

// A wall clock that the test moves, as a machine's clock moves across a sleep.
struct MovableClock {
    qint64 now = 1'700'000'000'000;
    void install(AutosaveScheduler& scheduler)
    {
        // The lambda reads the member at each call, so adding to now moves the scheduler's time
        // without any real waiting.
        scheduler.setWallClock([this] { return now; }, 10ms);
    }
};

TEST_F(AutosaveTest, AWaitTheMachineSleptThroughEndsOnWakingAndSoDoesItsRetry)
{
    MovableClock clock;
    clock.install(storeAreas(*store).autosaveScheduler());
    // At 60 s no wait can run out during the 100 ms pauses below; the jumps of 61 000 ms pass the
    // deadline by one second.
    storeAreas(*store).autosaveScheduler().setDelays(60s, 60s, 60s);
    writer->mode = ControlledWriter::Mode::fail;
    edit(2, QStringLiteral("a"));
    runEventLoop(100);
    EXPECT_TRUE(writer->calls.isEmpty());

    clock.now += 61'000; // slept past the autosave
    ASSERT_TRUE(writes(1));
    // The failed save waits for its retry, which the next sleep also outlasts.
    writer->mode = ControlledWriter::Mode::succeed;
    // The clock stands still here, so a second write now would mean that the retry had not waited.
    runEventLoop(100);
    EXPECT_EQ(writer->calls.size(), 1);
    clock.now += 61'000;
    ASSERT_TRUE(writes(2));
    EXPECT_TRUE(waitUntil([&] { return !store->isDirty(); }));
}

TEST_F(AutosaveTest, AClockSetBackDoesNotHoldTheAutosave)
{
    MovableClock clock;
    clock.install(storeAreas(*store).autosaveScheduler());
    edit(2, QStringLiteral("a"));
    // One hour back: a deadline judged by this clock alone would now be an hour and 400 ms away.
    clock.now -= 3'600'000;
    EXPECT_TRUE(writes(1));
}

class AutosaveCloudBridge final : public CloudBridge {
public:
    void refreshCloudAccount() override { }
    void presentCloudAuth(ZavovozCloudAuthPresentationMode, const std::optional<QString>&) override { }
    void noteCloudProjectInteraction() override { }
    void ensureCloudEditLock() override { }
    void autosaveActiveCloudProject() override { ++autosaves; }
    int autosaves = 0;
};

class CloudAutosaveTest : public SaveQueueFixture {
protected:
    void SetUp() override
    {
        SaveQueueFixture::SetUp();
        // Replaces the store made by the base SetUp, so the delays have to be set again on the new
        // scheduler.
        store = StoreBuilder(*repository, identity)
                    .cloudBridge([this](StoreContext&) {
                        auto made = std::make_unique<AutosaveCloudBridge>();
                        // The raw pointer is taken before ownership leaves with the return, so the
                        // tests can read the count later.
                        bridge = made.get();
                        return made;
                    })
                    .writer(writer)
                    .build();
        // The long first delay keeps a local autosave out of the way; the cloud wait is the 400 ms
        // one.
        storeAreas(*store).autosaveScheduler().setDelays(60s, 400ms, 60s);
        storeContext(*store).setHasActiveDocument(true);
        ZavovozCloudActiveProject project;
        project.id = QUuid::createUuid();
        store->cloudSession().setActiveZavovozCloudProject(project);
    }

    AutosaveCloudBridge* bridge = nullptr;
};

TEST_F(CloudAutosaveTest, TheFirstChangeSetsTheDeadlineAndAConflictArmsNothing)
{
    storeContext(*store).setIsDirty(true);
    // Unlike a local wait, this one is not restarted: the deadline stays 400 ms after the first
    // change, not 550.
    runEventLoop(150);
    storeContext(*store).setIsDirty(true); // rides along
    ASSERT_TRUE(waitUntil([&] { return bridge->autosaves == 1; }));
    EXPECT_FALSE(storeAreas(*store).autosaveScheduler().hasAutosaveTask()); // cleared on waking
    storeContext(*store).setIsDirty(true); // arms the next one
    EXPECT_TRUE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());

    store->cloudSession().setZavovozCloudConflictState(ZavovozCloudConflictState {});
    // A wait was already armed above, so this checks that a conflict also drops a pending
    // autosave.
    storeContext(*store).setIsDirty(true);
    EXPECT_FALSE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());
    // Longer than the 400 ms delay, so a wait that had survived would have raised the count to 2.
    runEventLoop(500);
    EXPECT_EQ(bridge->autosaves, 1);
    EXPECT_TRUE(writer->calls.isEmpty()); // never saved locally
}

TEST_F(CloudAutosaveTest, TheFirstChangeDeadlineCountsTheTimeTheMachineSlept)
{
    MovableClock clock;
    clock.install(storeAreas(*store).autosaveScheduler());
    storeAreas(*store).autosaveScheduler().setDelays(60s, 60s, 60s);
    storeContext(*store).setIsDirty(true);
    runEventLoop(100);
    EXPECT_EQ(bridge->autosaves, 0);
    clock.now += 61'000;
    EXPECT_TRUE(waitUntil([&] { return bridge->autosaves == 1; }));
}

} // namespace
} // namespace zavovoz::testing
