// The project dirty set's operations and the marks edits leave in the store's set.
#include "StoreFixture.h"

#include "Store/Saving/ProjectDirtySetOperations.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using Ops = ProjectDirtySetOperations;

// The table id and the cross-table flag only describe a set; alone they give nothing to save. A
// full save lists no cells either, yet must not count as empty, or it would be passed over.
TEST(ProjectDirtySetOps, EmptinessIgnoresTableAndCrossTableFlag)
{
    ProjectDirtySet set;
    set.tableID = QUuid::createUuid();
    set.containsCrossTableChanges = true;
    EXPECT_TRUE(set.isEmpty());
    EXPECT_FALSE(Ops::fullSave().isEmpty());
}

TEST(ProjectDirtySetOps, NotingASecondTableAsksForAFullSave)
{
    const QUuid first = QUuid::createUuid();
    ProjectDirtySet set;
    // Noting the same table twice changes nothing, so repeated edits in one table keep the save
    // partial.
    Ops::noteTable(set, first);
    Ops::noteTable(set, first);
    EXPECT_EQ(set.tableID, first);
    EXPECT_FALSE(set.requiresFullSave);
    // The set has room for one table id. The first stays, and the full save covers what the second
    // table changed.
    Ops::noteTable(set, QUuid::createUuid());
    EXPECT_EQ(set.tableID, first);
    EXPECT_TRUE(set.requiresFullSave);
    EXPECT_TRUE(set.containsCrossTableChanges);
}

// The first argument is both the newer set and the result. For a cell in both sets the newer state
// holds: a was changed and then deleted, so it stays deleted; b was deleted and then written, so
// it stays changed; c is known to the older set alone and is added.
TEST(ProjectDirtySetOps, MergeLetsTheNewerSetWin)
{
    const QUuid table = QUuid::createUuid();
    const CellAddress a(2, 1), b(3, 1), c(4, 1);
    ProjectDirtySet newer;
    newer.tableID = table;
    newer.deletedCells = { a };
    newer.changedCells = { b };
    ProjectDirtySet older;
    older.tableID = table;
    older.changedCells = { a, c };
    older.deletedCells = { b };
    older.changedViews = { QUuid::createUuid() };
    Ops::merge(newer, older);
    EXPECT_EQ(newer.deletedCells, QSet<CellAddress>({ a }));
    EXPECT_EQ(newer.changedCells, QSet<CellAddress>({ b, c }));
    EXPECT_EQ(newer.changedViews.size(), 1);
    EXPECT_FALSE(newer.requiresFullSave);

    // This set lists no changes at all; its different table id is enough to force the full save.
    ProjectDirtySet otherTable;
    otherTable.tableID = QUuid::createUuid();
    Ops::merge(newer, otherTable);
    EXPECT_TRUE(newer.requiresFullSave);
    EXPECT_TRUE(newer.containsCrossTableChanges);

    // The demand for a full save must survive a merge into an empty set, or the older request
    // would be lost.
    ProjectDirtySet plain;
    Ops::merge(plain, Ops::fullSave());
    EXPECT_TRUE(plain.requiresFullSave);
}

// The line gives counts, not addresses or ids of the changes. A missing table reads nil, and a
// present one is written in upper case without braces.
TEST(ProjectDirtySetOps, LogDescription)
{
    EXPECT_EQ(Ops::logDescription(ProjectDirtySet()),
        "full=false table=nil changedCells=0 deletedCells=0 fields=0 views=0 records=0");
    ProjectDirtySet set = Ops::fullSave();
    set.tableID = QUuid("{0f8fad5b-d9cb-469f-a165-70867728950e}");
    set.changedCells = { CellAddress(1, 1), CellAddress(1, 2) };
    set.changedFields = { QUuid::createUuid() };
    EXPECT_EQ(Ops::logDescription(set),
        "full=true table=0F8FAD5B-D9CB-469F-A165-70867728950E changedCells=2 "
        "deletedCells=0 fields=1 views=0 records=0");
}

// Text of blanks alone counts as no content, and so does an attachment list with no entries; a
// single attachment makes the same cell worth storing.
TEST(ProjectDirtySetOps, EmptyCellsCountAttachments)
{
    Cell blank(QStringLiteral("   "));
    blank.setAttachments(QList<FileAttachment>());
    EXPECT_TRUE(Ops::isEmpty(blank));
    blank.setAttachments(QList<FileAttachment> { FileAttachment() });
    EXPECT_FALSE(Ops::isEmpty(blank));
}

using DirtyMarks = StoreFixture;

// No active project is set here, so all three kinds of mark must leave the set untouched, down to
// the table id.
TEST_F(DirtyMarks, NothingIsMarkedForADocumentWithoutAProject)
{
    storeAreas(*store).dirtyMarks().markCellDirty(1, 1, Cell(QStringLiteral("x")));
    storeContext(*store).markFullSaveRequired();
    storeContext(*store).markViewDirty(std::nullopt, std::nullopt);
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
    EXPECT_FALSE(store->projectDirtySet().tableID);
}

TEST_F(DirtyMarks, CellsMoveBetweenChangedAndDeleted)
{
    // Marks are dropped without an active project, so this has to come before the first one.
    storeContext(*store).setActiveProjectID(QUuid::createUuid());
    const SpreadsheetSheet table = store->workbook().activeSheet();
    storeAreas(*store).dirtyMarks().markCellDirty(2, 1, Cell(QStringLiteral("x")));
    EXPECT_EQ(store->projectDirtySet().changedCells, QSet<CellAddress>({ CellAddress(2, 1) }));
    EXPECT_EQ(store->projectDirtySet().tableID, table.id());
    // A cell overwritten with blanks is a deletion. It must leave the changed cells as it enters
    // the deleted ones, so that a save does not both write and remove it.
    storeAreas(*store).dirtyMarks().markCellDirty(2, 1, Cell(QStringLiteral("  ")));
    EXPECT_TRUE(store->projectDirtySet().changedCells.isEmpty());
    EXPECT_EQ(store->projectDirtySet().deletedCells, QSet<CellAddress>({ CellAddress(2, 1) }));
    // No cell at all is a deletion as well: the two entries are now (2, 1) and (3, 1).
    storeAreas(*store).dirtyMarks().markCellDirty(3, 1, std::nullopt);
    EXPECT_EQ(store->projectDirtySet().deletedCells.size(), 2);

    // With neither table nor view named, the mark falls on the active view of the active table.
    storeContext(*store).markViewDirty(std::nullopt, std::nullopt);
    EXPECT_TRUE(store->projectDirtySet().changedViews.contains(table.activeView().id));
    EXPECT_FALSE(store->projectDirtySet().requiresFullSave);
    // A field that cannot be found cannot be listed, so the mark falls back to a full save. The
    // check just above shows that nothing earlier had asked for one.
    storeAreas(*store).dirtyMarks().markFieldDirty(9); // no such field
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
}

TEST_F(DirtyMarks, HeaderCellsMarkTheFieldAndDerivedCellsNothing)
{
    storeContext(*store).setActiveProjectID(QUuid::createUuid());
    // A copy, changed locally and handed to each mark; the store's own workbook keeps its
    // settings.
    SpreadsheetSheet table = store->workbook().activeSheet();
    table.setUsesHeaderRow(true);
    storeAreas(*store).dirtyMarks().markCellDirty(1, 1, Cell(QStringLiteral("Name")), table);
    // With a header row, row 1 holds field names, so writing there changes the first column's
    // field, not a record's cell.
    EXPECT_EQ(store->projectDirtySet().changedFields, QSet<QUuid>({ table.fieldIDs().first() }));
    // Values of these types are not stored from the grid cell, so a write to one leaves no cell
    // mark. The set is shared by all rounds, and a mark from one type would show in the later
    // rounds too.
    for (const SheetColumnType type : { SheetColumnType::linkedRecord, SheetColumnType::lookup, SheetColumnType::button,
             SheetColumnType::createdAt, SheetColumnType::updatedAt }) {
        table.mutableColumnTypes().insert(2, type);
        storeAreas(*store).dirtyMarks().markCellDirty(2, 2, Cell(QStringLiteral("x")), table);
        EXPECT_TRUE(store->projectDirtySet().changedCells.isEmpty()) << int(type);
    }
    // File cells are stored from the grid like plain ones.
    table.mutableColumnTypes().insert(2, SheetColumnType::file);
    // The same address as in the loop now leaves a mark, so it was the column type that held it
    // back before.
    storeAreas(*store).dirtyMarks().markCellDirty(2, 2, Cell(QStringLiteral("x")), table);
    EXPECT_EQ(store->projectDirtySet().changedCells, QSet<CellAddress>({ CellAddress(2, 2) }));
}

TEST_F(DirtyMarks, RowsAboveTheRecordsMarkTheirFieldEvenWithoutAHeaderRow)
{
    storeContext(*store).setActiveProjectID(QUuid::createUuid());
    const SpreadsheetSheet table = store->workbook().activeSheet();
    ASSERT_FALSE(table.usesHeaderRow());
    // Row 0 lies above the first record even with no header row, so it cannot be a record's cell.
    // Columns count from 1 and the field list from 0, so column 2 is entry 1.
    storeAreas(*store).dirtyMarks().markCellDirty(0, 2, Cell(QStringLiteral("x")), table);
    EXPECT_TRUE(store->projectDirtySet().changedCells.isEmpty());
    EXPECT_TRUE(store->projectDirtySet().deletedCells.isEmpty());
    EXPECT_EQ(store->projectDirtySet().changedFields, QSet<QUuid>({ table.fieldIDs().at(1) }));
}

} // namespace
} // namespace zavovoz::testing
