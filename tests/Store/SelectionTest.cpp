// The selection's reference text, range selection while dragging and switching tables.
#include "StoreFixture.h"

#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using Selection = StoreFixture;

// Picks cells or writes a range, a cell or a workbook into the store context, then reads the
// outcome back as reference text, selected cell, formula bar text, status, revisions and undo
// stacks. Workbooks and sheets are edited as copies, so a change reaches the store once the sheet
// is put back with setActiveSheet and the workbook with setWorkbook. Calls that should do nothing
// are checked by first planting a value they would overwrite.
TEST_F(Selection, ReferenceText)
{
    // The two corners may come in either order: rows 4 and 1 with columns 3 and 1 give A1:C4.
    store->selection().selectCell(ViewCell(4, 3), ViewCell(1, 1));
    EXPECT_EQ(store->selection().selectionReferenceText(), "A1:C4");
    store->selection().selectCell(ViewCell(2, 2), ViewCell(2, 2));
    EXPECT_EQ(store->selection().selectionReferenceText(), "B2");
    // Written past selectCell so that the start can keep row 0. The text shows row 0 as row 1: (0,
    // 1) to (3, 2) reads A1:B3.
    storeContext(*store).setSelectedRange(CellRange::asWritten(CellAddress::unclamped(0, 1), CellAddress(3, 2)));
    EXPECT_EQ(store->selection().selectionReferenceText(), "A1:B3");
}

TEST_F(Selection, DraggingSetsTheAnchorAndFormulaBarOnce)
{
    Workbook workbook = store->workbook();
    SpreadsheetSheet sheet = workbook.activeSheet();
    sheet.mutableCells().insert(CellAddress(2, 2), Cell::fromRawValue(QStringLiteral("=1+1")));
    workbook.setActiveSheet(sheet);
    storeContext(*store).setWorkbook(workbook);

    store->selection().selectCell(ViewCell(2, 2), ViewCell(3, 3));
    EXPECT_EQ(store->selectedCell(), CellAddress(2, 2));
    EXPECT_EQ(store->gridSession().formulaText(), "=1+1");
    // The typed text is a marker: had the repeated drag loaded the cell again, it would be back to
    // "=1+1".
    store->gridSession().setFormulaText(QStringLiteral("typed"));
    // Connected after the first drag, so the count covers just the repeat of the same range.
    SignalCounter range(&store->gridSession(), &GridSessionModel::selectedRangeAddressChanged);
    store->selection().selectCell(ViewCell(2, 2), ViewCell(3, 3));
    EXPECT_EQ(store->gridSession().formulaText(), "typed");
    EXPECT_EQ(range.count(), 0);
    store->selection().selectCell(ViewCell(2, 2), ViewCell(4, 4));
    EXPECT_EQ(store->gridSession().formulaText(), "typed"); // same anchor: formula bar kept
    EXPECT_EQ(store->selection().selectionReferenceText(), "B2:D4");
}

TEST_F(Selection, SelectionFollowsItsRecordWhenRowsMove)
{
    storeContext(*store).setSelectedCell(CellAddress(3, 2));
    Workbook workbook = store->workbook();
    SpreadsheetSheet sheet = workbook.activeSheet();
    QList<QUuid> records = sheet.recordIDs();
    // Records start at row 1 here, so index 2 is row 3 and index 5 is row 6. The selected column
    // stays 2.
    records.move(2, 5); // the record of row 3 is now at row 6
    sheet.setRecordIDs(records);
    workbook.setActiveSheet(sheet);
    storeContext(*store).setWorkbook(workbook);
    EXPECT_EQ(store->selectedCell(), CellAddress(6, 2));
}

TEST_F(Selection, SwitchingTables)
{
    Workbook workbook = store->workbook();
    SpreadsheetSheet tasks;
    tasks.setName(QStringLiteral("Tasks"));
    tasks.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Title")));
    workbook.mutableSheets().append(tasks);
    storeContext(*store).setWorkbook(workbook);
    storeContext(*store).setActiveProjectID(QUuid::createUuid());
    // A selection away from A1 makes the reset after the switch visible.
    store->selection().selectCell(ViewCell(3, 3), ViewCell(4, 4));
    SheetCommand step;
    step.actionName = QStringLiteral("Edit");
    storeAreas(*store).undoHistory().recordUndoCommand(step);

    // Read after the setup, whose own changes must not count towards the differences below.
    const qint64 workbookRevision = store->workbookRevision();
    const qint64 dataRevision = store->dataRevision();
    const qint64 navigationRevision = store->navigationRevision();
    store->selection().selectSheet(1);
    EXPECT_EQ(store->statusText(), "Showing Tasks");
    EXPECT_EQ(store->selection().selectionReferenceText(), "A1");
    EXPECT_EQ(store->gridSession().formulaText(), "Title");
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_TRUE(store->redoStack().isEmpty());
    EXPECT_EQ(store->workbookRevision(), workbookRevision + 1);
    EXPECT_EQ(store->navigationRevision(), navigationRevision + 1);
    // Switching tables is navigation: the shown view is marked as changed, but the data revision
    // stays and the store is not dirty.
    EXPECT_EQ(store->dataRevision(), dataRevision);
    EXPECT_TRUE(store->projectDirtySet().changedViews.contains(tasks.activeView().id));
    EXPECT_FALSE(store->isDirty());

    // The table already shown, or one that does not exist: nothing at all.
    store->setStatusText(QStringLiteral("Ready"));
    // The switch emptied the undo stack, so this step is the one that must survive the three
    // ignored calls.
    storeAreas(*store).undoHistory().recordUndoCommand(step);
    store->selection().selectSheet(1);
    store->selection().selectSheet(7);
    store->selection().selectSheet(-1);
    EXPECT_EQ(store->statusText(), "Ready");
    EXPECT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->navigationRevision(), navigationRevision + 1);
}

} // namespace
} // namespace zavovoz::testing
