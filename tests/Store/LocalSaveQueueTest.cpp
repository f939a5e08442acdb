/*
 * Checks how local saves queue up, run one after another and report back to the store, with a
 * writer whose results the tests choose. An edit dirties the store, requestLocalSave adds a job,
 * writes(n) waits for the nth write, and its result then shows in the store's dirty state, status
 * text and alert. The tests wait with waitUntil for a result to land before they read the store.
 * The queue also carries table edits, and callbacks can wait for the drain to end; their order
 * against the saves is checked too.
 */
#include "SaveQueueFixture.h"

#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using LocalSaveQueueTest = SaveQueueFixture;

// Compared word for word with the store's alert after a failed flush, so a change to the wording
// there has to be made here as well.
const QString failureAlert = QStringLiteral("Zavovoz could not save this project. Your latest edits are still open.");

TEST_F(LocalSaveQueueTest, RequestsCoalesceIntoTheLastWaitingSaveAndBulkEditsKeepTheirPlace)
{
    edit(2, QStringLiteral("a"));
    storeContext(*store).requestLocalSave(autosave());
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_EQ(queue().localProjectSaveQueue().size(), 1);
    // The flush takes over the waiting autosave's place instead of adding a second job, and its
    // request replaces the old one whole, whichever of the two asks for more.
    storeContext(*store).requestLocalSave(flush());
    ASSERT_EQ(queue().localProjectSaveQueue().size(), 1);
    EXPECT_EQ(queue().localProjectSaveQueue().last().request, flush());
    storeContext(*store).requestLocalSave(autosave());
    EXPECT_EQ(queue().localProjectSaveQueue().last().request, autosave()); // the alert is no longer asked for

    // A bulk edit waits behind the save; a save asked for after it waits behind the edit.
    QList<QString> order;
    QPromise<void> editDone;
    LocalProjectSaveJob bulk;
    // The future is still open when the call returns, so the edit counts as running until
    // editDone.finish() further down.
    bulk.runTableEdit = [&] {
        order.append(QStringLiteral("edit"));
        editDone.start();
        return editDone.future();
    };
    queue().enqueueTableEditJob(bulk);
    // The last waiting job is now the table edit, so this flush cannot merge into the autosave in
    // front of it: that save would run too early to contain the edit. The three jobs are autosave,
    // edit, flush.
    storeContext(*store).requestLocalSave(flush());
    ASSERT_EQ(queue().localProjectSaveQueue().size(), 3);

    ASSERT_TRUE(writes(1));
    // The test notes the save itself, before letting it succeed. Had the edit started without
    // waiting for that success, "edit" would stand first in the list.
    order.append(QStringLiteral("save"));
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QList<QString> { QStringLiteral("save"), QStringLiteral("edit") }));
    EXPECT_EQ(writer->calls.size(), 1); // the second save waits for the edit
    // The first save has already covered row 2. Without a new change the waiting flush would find
    // nothing to save, and the second write would not come.
    edit(3, QStringLiteral("b"));
    editDone.finish();
    ASSERT_TRUE(writes(2));
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return !queue().isDraining(); }));
    EXPECT_FALSE(store->isDirty());
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Saved ") + store->documentTitle());
}

TEST_F(LocalSaveQueueTest, ASaveAskedForWhileOneRunsRunsAfterwardsAndAStaleSuccessWritesAgain)
{
    edit(2, QStringLiteral("first"));
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_TRUE(writes(1));
    EXPECT_TRUE(queue().localProjectSaveQueue().isEmpty()); // the running job is not listed
    edit(3, QStringLiteral("second")); // made while the first save is being written
    writer->succeed();

    // The stale success keeps the project dirty and asks for another save, which carries the
    // first save's changes as well as the newer one.
    ASSERT_TRUE(writes(2));
    EXPECT_TRUE(store->isDirty());
    const ProjectDirtySet& second = writer->calls.at(1).snapshot.dirtySet;
    EXPECT_TRUE(second.changedCells.contains(CellAddress(2, 1)));
    EXPECT_TRUE(second.changedCells.contains(CellAddress(3, 1)));
    // A higher revision shows that the workbook was captured afresh for the second write, not that
    // the first snapshot was sent again.
    EXPECT_GT(writer->calls.at(1).snapshot.workbookRevision, writer->calls.at(0).snapshot.workbookRevision);
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return !store->isDirty(); }));
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
}

TEST_F(LocalSaveQueueTest, AFailedSaveMergesItsChangesBackAndSaysSo)
{
    edit(2, QStringLiteral("kept"));
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_TRUE(writes(1));
    storeContext(*store).setProjectDirtySet({}); // emptied meanwhile: the failed save's cells must come back
    // The changes are now split: row 2 is known only to the failed save and row 3 only to the
    // store. The retry must list both, which works only if the failure merges the two sets instead
    // of replacing one with the other.
    edit(3, QStringLiteral("newer"));
    writer->fail();

    ASSERT_TRUE(writes(2)); // the workbook changed since the capture: saved again at once
    const ProjectDirtySet& retried = writer->calls.at(1).snapshot.dirtySet;
    EXPECT_TRUE(retried.changedCells.contains(CellAddress(2, 1)));
    EXPECT_TRUE(retried.changedCells.contains(CellAddress(3, 1)));
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Project could not be saved"));
    EXPECT_FALSE(store->alertMessage().has_value()); // an autosave shows no alert
}

TEST_F(LocalSaveQueueTest, AFailedSaveOfAnUnchangedWorkbookIsRetriedAfterAShortWait)
{
    // Only the third delay is short, as it is the wait before a failed save is tried again. The
    // two delays of 60 seconds keep an ordinary autosave from supplying the second write instead.
    storeAreas(*store).autosaveScheduler().setDelays(
        std::chrono::seconds(60), std::chrono::seconds(60), std::chrono::milliseconds(30));
    struct Case {
        LocalProjectSaveRequest request;
        bool alert;
    };
    for (const Case& c : { Case { autosave(), false }, Case { flush(), true } }) {
        SCOPED_TRACE(rawValue(c.request.reason).toStdString());
        // Both cases share one store and one writer. An alert left from an earlier case would
        // spoil the alert check, and old calls would make writes(1) true before this case has
        // written anything.
        store->setAlertMessage(std::nullopt);
        writer->calls.clear();
        edit(2, QStringLiteral("x"));
        storeAreas(*store).autosaveScheduler().cancelAutosave(); // as when the autosave has woken
        storeContext(*store).requestLocalSave(c.request);
        ASSERT_TRUE(writes(1));
        writer->fail();
        ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Project could not be saved"); }));
        EXPECT_EQ(store->alertMessage().has_value(), c.alert);
        if (c.alert) {
            EXPECT_EQ(*store->alertMessage(), failureAlert);
        }
        EXPECT_TRUE(store->isDirty());

        // No edit follows, yet the save is tried again.
        ASSERT_TRUE(writes(2));
        // The same cells must come back, neither fewer after the failure nor more, since nothing
        // was edited between the two writes.
        EXPECT_EQ(
            writer->calls.at(1).snapshot.dirtySet.changedCells, writer->calls.at(0).snapshot.dirtySet.changedCells);
        writer->succeed();
        ASSERT_TRUE(waitUntil([&] { return !store->isDirty(); }));
        EXPECT_EQ(store->statusText(), QStringLiteral("Saved ") + store->documentTitle());
    }
}

TEST_F(LocalSaveQueueTest, WaitersResumeInOrderWhenTheDrainEnds)
{
    bool idle = false;
    storeAreas(*store).localSaveQueue().waitForLocalProjectSaveQueueToDrain([&] { idle = true; });
    EXPECT_TRUE(idle); // an idle queue answers at once

    QList<int> resumed;
    edit(2, QStringLiteral("a"));
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_TRUE(writes(1));
    // Registered while the first save runs and before the second is queued. It waits for the whole
    // drain, not for the jobs known at this point, so the first success alone must not resume it.
    storeAreas(*store).localSaveQueue().waitForLocalProjectSaveQueueToDrain([&] { resumed.append(1); });
    edit(3, QStringLiteral("b"));
    storeContext(*store).requestLocalSave(autosave()); // queued after the first waiter
    storeAreas(*store).localSaveQueue().waitForLocalProjectSaveQueueToDrain([&] { resumed.append(2); });
    writer->succeed();
    ASSERT_TRUE(writes(2));
    EXPECT_TRUE(resumed.isEmpty()); // the drain goes on with the job queued after the waiter
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return resumed.size() == 2; }));
    EXPECT_EQ(resumed, (QList<int> { 1, 2 }));
    EXPECT_FALSE(queue().isDraining());
}

TEST_F(LocalSaveQueueTest, ResultsForAProjectNoLongerOpenChangeNothing)
{
    edit(2, QStringLiteral("a"));
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_TRUE(writes(1));
    storeContext(*store).setActiveProjectID(QUuid::createUuid());
    // Read after the switch to the other project, so that a difference found at the end can only
    // come from the late result.
    const QString status = store->statusText();
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return !queue().isDraining(); }));
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(store->statusText(), status);
}

TEST_F(LocalSaveQueueTest, NothingIsWrittenWhenNothingChangedOrAProjectIsOpening)
{
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_TRUE(waitUntil([&] { return !queue().isDraining(); }));
    edit(2, QStringLiteral("a"));
    store->projectLibrary().setIsProjectOpening(true);
    storeContext(*store).requestLocalSave(autosave());
    // The drain must end without a write in both halves: first because no edit was made, then
    // because a project is opening although there is an edit. The edit stays dirty and is not
    // lost.
    ASSERT_TRUE(waitUntil([&] { return !queue().isDraining(); }));
    EXPECT_TRUE(writer->calls.isEmpty());
    EXPECT_TRUE(store->isDirty());
}

TEST_F(LocalSaveQueueTest, ACancelledDrainDropsTheResultButResumesItsWaiters)
{
    edit(2, QStringLiteral("a"));
    storeContext(*store).requestLocalSave(autosave());
    ASSERT_TRUE(writes(1));
    // A second job is left waiting, to show that cancelling also stops the drain from moving on to
    // it.
    storeContext(*store).requestLocalSave(autosave());
    bool resumed = false;
    storeAreas(*store).localSaveQueue().waitForLocalProjectSaveQueueToDrain([&] { resumed = true; });
    queue().cancelDrain();
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return resumed; }));
    EXPECT_TRUE(store->isDirty()); // the result was dropped
    EXPECT_EQ(writer->calls.size(), 1); // and no further job started
    EXPECT_FALSE(queue().isDraining());
}

TEST_F(LocalSaveQueueTest, SavingOnRequestFlushesTheQueueAndReturnsAfterIt)
{
    writer->mode = ControlledWriter::Mode::succeed;
    bool done = false;
    store->saveProject([&] { done = true; });
    EXPECT_TRUE(done); // nothing to save: no request and no write
    EXPECT_TRUE(writer->calls.isEmpty());

    writer->mode = ControlledWriter::Mode::block;
    edit(2, QStringLiteral("a"));
    done = false;
    store->saveProject([&] { done = true; });
    EXPECT_FALSE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());
    ASSERT_TRUE(writes(1));
    EXPECT_FALSE(done);
    writer->fail();
    // The callback runs after a failed write too, so it says that the saving is over, not that it
    // worked.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(store->alertMessage(), std::optional<QString>(failureAlert)); // a flushed save shows its failure

    // Starts as true so that the final check fails unless the callback really delivers false. The
    // edit is still unsaved from the failure above, and the writer now fails again, so changes
    // remain.
    bool nothingLeft = true;
    bool answered = false;
    writer->mode = ControlledWriter::Mode::fail;
    storeAreas(*store).localSaveQueue().finishPendingLocalSaves([&](bool value) {
        nothingLeft = value;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(nothingLeft);
}

TEST_F(LocalSaveQueueTest, SavingOnRequestOfACloudProjectWithAConflictSavesNothing)
{
    ZavovozCloudActiveProject project;
    project.id = QUuid::createUuid();
    store->cloudSession().setActiveZavovozCloudProject(project);
    // A default-constructed state is enough: having a conflict state at all blocks the save,
    // whatever it contains.
    store->cloudSession().setZavovozCloudConflictState(ZavovozCloudConflictState {});
    edit(2, QStringLiteral("a"));
    bool done = false;
    store->saveProject([&] { done = true; });
    // The refusal answers at once, without any waiting, so a caller that depends on the callback
    // is not left hanging.
    EXPECT_TRUE(done);
    EXPECT_EQ(store->statusText(), QStringLiteral("Resolve the Cloud conflict before saving"));
    EXPECT_TRUE(queue().localProjectSaveQueue().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
