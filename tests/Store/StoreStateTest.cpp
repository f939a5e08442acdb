// A new store's state, the revision counters and the notify-on-change rule of the observed
// values of the store and its sub-models.
#include "StoreFixture.h"

#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "TestSupport/StoreContextAccess.h"

#include <QFile>

namespace zavovoz::testing {
namespace {

using StoreState = StoreFixture;

// Checks a store as StoreFixture builds it: its first values, what it shares with other stores,
// how it starts on a good or a ruined library, and how its revisions and signals move. Reads go
// through the public store, while writes to its own state mostly go through storeContext, the
// access the store's areas have. Several tests build further stores over the fixture's repository
// and identity, since much of the behaviour happens in the constructor. SignalCounter counts
// emissions from the moment it is created, so it has to exist before the writes it measures.
TEST_F(StoreState, NewStoreShowsTheEmptyWorkbookAndInitialValues)
{
    const Workbook workbook = store->workbook();
    // Asserted, not just expected: first() on the next line needs a non-empty list.
    ASSERT_EQ(workbook.sheets().size(), 1);
    const SpreadsheetSheet& table = workbook.sheets().first();
    EXPECT_EQ(workbook.name(), "Untitled");
    EXPECT_EQ(table.name(), "Table");
    EXPECT_EQ(table.fieldIDs().size(), 4);
    EXPECT_EQ(table.recordIDs().size(), 32);
    // The 4 fields and 32 records exist only as identifiers; no cell is stored for them.
    EXPECT_TRUE(table.cells().isEmpty());
    EXPECT_FALSE(table.usesHeaderRow());
    ASSERT_EQ(table.views().size(), 1);
    EXPECT_EQ(table.views().first().name, "All");
    // The active view is named by its ID, so the one view a new table gets must also be set as
    // active.
    EXPECT_EQ(table.activeViewID(), table.views().first().id);

    EXPECT_EQ(store->statusText(), "Ready");
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(store->workbookRevision(), 0);
    EXPECT_EQ(store->dataRevision(), 0);
    EXPECT_FALSE(store->alertMessage().has_value());
    EXPECT_TRUE(store->projectDirtySet().isEmpty());

    const GridSessionModel& grid = store->gridSession();
    EXPECT_EQ(grid.selectedCellAddress(), CellAddress(1, 1));
    EXPECT_EQ(grid.selectedRangeAddress(), CellRange::asWritten(CellAddress(1, 1), CellAddress(1, 1)));
    EXPECT_EQ(grid.workspaceSection(), SpreadsheetWorkspaceSection::data);
    EXPECT_TRUE(grid.formulaText().isEmpty());
}

TEST_F(StoreState, StoresHaveTheirOwnWorkerIDsAndShareTheIdentityModel)
{
    auto second = makeStore();
    EXPECT_TRUE(store->automationSchedulerWorkerID().startsWith("zavovoz-local-"));
    // The prefix takes 14 of the 50 characters, which leaves 36 for the part that tells stores
    // apart.
    EXPECT_EQ(store->automationSchedulerWorkerID().size(), 50);
    EXPECT_NE(store->automationSchedulerWorkerID(), second->automationSchedulerWorkerID());
    // Addresses are compared, not values: the identity is one object used by both stores, the
    // session is one object for each.
    EXPECT_EQ(&store->cloudIdentity(), &second->cloudIdentity());
    EXPECT_NE(&store->cloudSession(), &second->cloudSession());

    // The autosave writer writes through a second repository on the same library file.
    ASSERT_NE(storeContext(*store).projectAutosaveWriter(), nullptr);
    // Two different repository objects on one path: the address must differ while the library path
    // on the next line is equal.
    EXPECT_NE(&storeContext(*store).projectAutosaveWriter()->repository(), repository.get());
    EXPECT_EQ(storeContext(*store).projectAutosaveWriter()->repository().libraryPath(), repository->libraryPath());
    EXPECT_NE(StoreContextAccess::projectCreationWriter(*store), nullptr);
}

TEST_F(StoreState, ASignedOutStoreClearsTheSharedAccountState)
{
    ZavovozCloudAccount account;
    account.userEmail = QStringLiteral("ana@example.com");
    identity.setCloudAccount(account);
    ZavovozCloudProjectSummary plan;
    plan.id = QUuid::createUuid();
    plan.name = QStringLiteral("Plan");
    identity.setCloudProjects({ plan });
    // Building the store is what clears the account and the project list; no other call runs
    // between filling and checking them.
    auto second = makeStore();
    EXPECT_FALSE(identity.cloudAccount().has_value());
    EXPECT_TRUE(identity.cloudProjects().isEmpty());

    // With the sign-in in place before the store is built, the constructor leaves the account
    // alone.
    signIn->signedIn = true;
    identity.setCloudAccount(account);
    auto third = makeStore();
    // Read through the first store, although the third was built last: both see the same identity
    // object.
    EXPECT_EQ(store->cloudIdentity().cloudAccount(), account);
}

TEST_F(StoreState, OnlyTheProcessRepositoryGetsARunHistoryWriter)
{
    EXPECT_EQ(StoreContextAccess::automationRunHistoryWriter(*store), nullptr);
    StoreServices services;
    // The writer depends on this pointer matching the repository the store is given on the next
    // line. The fixture's store, checked first, has no writer.
    services.processRepository = repository.get();
    SpreadsheetStore processStore(*repository, false, identity, services);
    EXPECT_NE(StoreContextAccess::automationRunHistoryWriter(processStore), nullptr);
}

TEST_F(StoreState, ListsTheLibraryAndSurvivesAnUnreadableLibrary)
{
    const QUuid id = repository->createBlankProject();
    // The fixture's store was built before the project was created, so a new store is needed to
    // read the library again.
    auto listed = makeStore();
    ASSERT_EQ(listed->projectLibrary().libraryProjects().size(), 1);
    EXPECT_EQ(listed->projectLibrary().libraryProjects().first().id, id);
    EXPECT_FALSE(listed->alertMessage().has_value());

    // A library file that is no database any more.
    QFile library(repository->libraryPath());
    // Truncating drops the old content entirely; the 4096 bytes written next do not form a
    // database header.
    ASSERT_TRUE(library.open(QIODevice::WriteOnly | QIODevice::Truncate));
    library.write(QByteArray(4096, 'x'));
    library.close();
    // The write-ahead log and its index go too, since SQLite could otherwise take pages from them
    // when the library is opened.
    QFile::remove(repository->libraryPath() + QStringLiteral("-wal"));
    QFile::remove(repository->libraryPath() + QStringLiteral("-shm"));
    StoreServices services;
    SpreadsheetStore broken(*repository, false, identity, services);
    EXPECT_TRUE(broken.projectLibrary().libraryProjects().isEmpty());
    // The failure ends as an alert and not as an exception: the store still gets its one-table
    // workbook and an empty project list, but no autosave writer.
    EXPECT_EQ(broken.alertMessage(), "The project library could not be loaded.");
    EXPECT_EQ(broken.workbook().sheets().size(), 1);
    EXPECT_EQ(storeContext(broken).projectAutosaveWriter(), nullptr);
}

TEST_F(StoreState, WorkbookWritesMoveTheRevisionsAndTheOneShotFlag)
{
    SignalCounter workbookSignals(store.get(), &SpreadsheetStore::workbookChanged);
    storeContext(*store).setWorkbook(store->workbook()); // equal, still a change
    EXPECT_EQ(workbookSignals.count(), 1);
    EXPECT_EQ(store->workbookRevision(), 1);
    EXPECT_EQ(store->dataRevision(), 1);

    // The flag holds back dataRevision for the next write only. Over the three writes
    // workbookRevision goes 1, 2, 3 while dataRevision goes 1, 1, 2.
    storeContext(*store).setSuppressWorkbookMutationSideEffects(true);
    storeContext(*store).setWorkbook(store->workbook());
    EXPECT_EQ(store->workbookRevision(), 2);
    EXPECT_EQ(store->dataRevision(), 1);
    // The write itself reset the flag; a flag left on would keep the next write from moving
    // dataRevision.
    EXPECT_FALSE(store->suppressWorkbookMutationSideEffects());

    storeContext(*store).setWorkbook(store->workbook());
    EXPECT_EQ(store->workbookRevision(), 3);
    EXPECT_EQ(store->dataRevision(), 2);
}

TEST_F(StoreState, ObservedValuesNotifyOnlyOnRealChanges)
{
    SignalCounter status(store.get(), &SpreadsheetStore::statusTextChanged);
    // Ready is already the status text, so this is no change. Of the three calls only the first
    // Saved Plan emits.
    store->setStatusText(QStringLiteral("Ready"));
    store->setStatusText(QStringLiteral("Saved Plan"));
    store->setStatusText(QStringLiteral("Saved Plan"));
    EXPECT_EQ(status.count(), 1);

    SignalCounter dirty(store.get(), &SpreadsheetStore::isDirtyChanged);
    storeContext(*store).setIsDirty(true);
    storeContext(*store).setIsDirty(true);
    EXPECT_EQ(dirty.count(), 1);

    ProjectLibraryModel& library = store->projectLibrary();
    SignalCounter projects(&library, &ProjectLibraryModel::libraryProjectsChanged);
    // One summary object is used for all three writes, so the ID and time stay equal and only the
    // new name makes the third list differ. That gives two signals: the first list and the rename.
    ProjectSummary summary { QUuid::createUuid(), QStringLiteral("Plan"), QDateTime::fromMSecsSinceEpoch(1000), {} };
    library.setLibraryProjects({ summary });
    library.setLibraryProjects({ summary });
    summary.name = QStringLiteral("Plan 2");
    library.setLibraryProjects({ summary });
    EXPECT_EQ(projects.count(), 2);

    GridSessionModel& grid = store->gridSession();
    SignalCounter cell(&grid, &GridSessionModel::selectedCellAddressChanged);
    SignalCounter formula(&grid, &GridSessionModel::formulaTextChanged);
    SignalCounter section(&grid, &GridSessionModel::workspaceSectionChanged);
    // Each of the three setters gets the value a new store already has, so the sum of all counters
    // must be zero.
    grid.setSelectedCellAddress(CellAddress(1, 1));
    grid.setFormulaText(QString());
    grid.setWorkspaceSection(SpreadsheetWorkspaceSection::data);
    EXPECT_EQ(cell.count() + formula.count() + section.count(), 0);
}

TEST_F(StoreState, UndoStacksKeepTheNewestHundred)
{
    QList<SheetCommand> commands;
    // The names 0 to 100 make 101 commands, one more than a stack keeps, and show which one was
    // dropped.
    for (int i = 0; i < 101; ++i) {
        SheetCommand command;
        command.actionName = QString::number(i);
        commands.append(command);
    }
    SignalCounter undoSignals(store.get(), &SpreadsheetStore::undoStackChanged);
    // Exactly 100 commands, named 0 to 99, still fit and nothing is cut.
    storeContext(*store).setUndoStack(commands.mid(0, 100));
    EXPECT_EQ(store->undoStack().size(), 100);
    storeContext(*store).setUndoStack(commands);
    ASSERT_EQ(store->undoStack().size(), 100);
    // The cut is made at the front: 0 goes, 1 becomes the oldest and 100 stays the newest.
    EXPECT_EQ(store->undoStack().first().actionName, "1");
    EXPECT_EQ(store->undoStack().last().actionName, "100");
    // One signal for each write; cutting the list adds none.
    EXPECT_EQ(undoSignals.count(), 2);

    storeContext(*store).setRedoStack(commands);
    ASSERT_EQ(store->redoStack().size(), 100);
    EXPECT_EQ(store->redoStack().first().actionName, "1");
}

} // namespace
} // namespace zavovoz::testing
