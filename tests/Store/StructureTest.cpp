// Column shifts of maps, lists and views, whole-line addresses and snapshots, and the
// defaults of new columns.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Store/Views/StoreColumnDefaults.h"

#include "Store/Structure/ColumnShifts.h"
#include "Store/Undo/WholeLineCells.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace zavovoz::testing {
namespace {

// Each value starts out equal to its key, so after a shift the value still names the column its
// entry came from.
QMap<qint64, int> keysOneToFive() { return { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 } }; }

// Columns count from 1. An insert raises every key at or after the given column by one, and a
// delete drops the entry at that column and lowers the later ones. The boundary cases are pinned:
// inserting at 6, just past the last key, changes nothing, and deleting 5 removes an entry with
// nothing behind it to shift.
TEST(ColumnShiftsTest, InsertAndDelete)
{
    EXPECT_EQ(ColumnShifts::shiftingColumnsForInsert(keysOneToFive(), 1),
        (QMap<qint64, int> { { 2, 1 }, { 3, 2 }, { 4, 3 }, { 5, 4 }, { 6, 5 } }));
    EXPECT_EQ(ColumnShifts::shiftingColumnsForInsert(keysOneToFive(), 6), keysOneToFive());
    EXPECT_EQ(ColumnShifts::shiftingColumnsForDelete(keysOneToFive(), 5),
        (QMap<qint64, int> { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 } }));
    EXPECT_EQ(ColumnShifts::shiftingColumnsForDelete(keysOneToFive(), 1),
        (QMap<qint64, int> { { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 5 } }));
}

// The moved column lands exactly on the destination key and the columns in between close the gap.
// Moving 2 to 4 sends 3 to 2 and 4 to 3; moving 4 to 2 pushes 2 to 3 and 3 to 4. Keys outside the
// span stay put.
TEST(ColumnShiftsTest, Moves)
{
    // Value v sits at the key it moved to.
    EXPECT_EQ(ColumnShifts::remappingColumnsForMove(keysOneToFive(), 2, 4),
        (QMap<qint64, int> { { 1, 1 }, { 4, 2 }, { 2, 3 }, { 3, 4 }, { 5, 5 } }));
    EXPECT_EQ(ColumnShifts::remappingColumnsForMove(keysOneToFive(), 4, 2),
        (QMap<qint64, int> { { 1, 1 }, { 3, 2 }, { 4, 3 }, { 2, 4 }, { 5, 5 } }));
    EXPECT_EQ(ColumnShifts::remappingColumnsForMove(keysOneToFive(), 3, 3), keysOneToFive());
    EXPECT_EQ(ColumnShifts::remappingColumnsForMove(keysOneToFive(), 1, 5),
        (QMap<qint64, int> { { 5, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 5 } }));
    // A width stored under key 0 is treated as belonging to column 1, so moving column 1 to 3
    // carries the 40.0 to key 3 instead of leaving it behind.
    EXPECT_EQ(
        ColumnShifts::remappingViewColumnWidthsForMove({ { 0, 40.0 } }, 1, 3), (QMap<qint64, double> { { 3, 40.0 } }));
}

// Unlike the column maps, these positions count from 0. The destination is the index after the
// element has been taken out: moving b from 1 to 3 leaves a, c, d and puts b at the end. A
// destination equal to the list size, 4, also means the end, while 5 or a source outside the list
// leaves the order untouched.
TEST(ColumnShiftsTest, MovingElement)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), d = QUuid::createUuid();
    struct Case {
        qsizetype from, to;
        QList<QUuid> expected;
    } cases[] = {
        { 1, 3, { a, c, d, b } },
        { 3, 1, { a, d, b, c } },
        { 1, 4, { a, c, d, b } },
        { 1, 5, { a, b, c, d } },
        { 4, 0, { a, b, c, d } },
        { -1, 2, { a, b, c, d } },
        { 2, 2, { a, b, c, d } },
    };
    for (const Case& test : cases) {
        QList<QUuid> list { a, b, c, d };
        ColumnShifts::movingElement(list, test.from, test.to);
        // The message prints the pair of positions, since a failure inside the loop would not
        // otherwise show which case it was.
        EXPECT_EQ(list, test.expected) << test.from << " -> " << test.to;
    }
}

// One insert has to renumber every part of a view that refers to columns, or its filters, sorts
// and widths would drift onto a neighbour. With an insert at 3, references to 3 and 5 become 4 and
// 6, while 1 and 2 stay.
TEST(ColumnShiftsTest, ViewAfterInsert)
{
    SheetView view = SheetView::makeDefault();
    view.hiddenColumns = { 2, 5 };
    view.sorts = { ViewSortRule { QUuid::createUuid(), 3, ViewSortDirection::ascending } };
    view.filters = { ViewFilterRule(QUuid::createUuid(), 1, ViewFilterOperation::contains, QStringLiteral("x")) };
    view.columnOrder = { 3, 1, 2 };
    view.columnWidths = { { 2, 50.0 }, { 3, 70.0 } };
    // An epoch timestamp guarantees that the new stamp is strictly later; with the current time,
    // both could fall in the same millisecond.
    view.updatedAt = QDateTime::fromMSecsSinceEpoch(0);
    const SheetView shifted = ColumnShifts::insertingColumns(view, 3);
    EXPECT_EQ(shifted.hiddenColumns, QSet<qint64>({ 2, 6 }));
    EXPECT_EQ(shifted.sorts.first().column, 4);
    EXPECT_EQ(shifted.filters.first().column, 1);
    // The existing entries keep their sequence, and the inserted column 3 is not added to the
    // custom order.
    EXPECT_EQ(shifted.columnOrder, (QList<qint64> { 4, 1, 2 }));
    EXPECT_EQ(shifted.columnWidths, (QMap<qint64, double> { { 2, 50.0 }, { 4, 70.0 } }));
    EXPECT_GT(shifted.updatedAt, view.updatedAt);
    // Column 99 lies beyond everything the view refers to, yet the timestamp is still renewed.
    EXPECT_GT(ColumnShifts::insertingColumns(view, 99).updatedAt, view.updatedAt);
}

TEST(WholeLineCellsTest, AddressesAndSnapshots)
{
    SpreadsheetSheet table;
    table.setRowCountHint(2);
    table.setColumnCountHint(3);
    using Lines = WholeLineCells::Lines;
    // Addresses run row by row, even when whole columns are requested: both columns of row 1 come
    // before row 2.
    EXPECT_EQ(WholeLineCells::wholeLineCellAddresses(table, 2, 3, Lines::columns),
        (QList<CellAddress> { { 1, 2 }, { 1, 3 }, { 2, 2 }, { 2, 3 } }));
    // Row 4 is beyond the row hint of 2 and still gets addresses; the column hint of 3 sets how
    // far across they go.
    EXPECT_EQ(WholeLineCells::wholeLineCellAddresses(table, 4, 4, Lines::rows),
        (QList<CellAddress> { { 4, 1 }, { 4, 2 }, { 4, 3 } }));
    // A start of 0 is raised to 1, so no address falls outside the grid, and a range whose end
    // precedes its start gives an empty list.
    EXPECT_EQ(WholeLineCells::wholeLineCellAddresses(table, 0, 1, Lines::rows).first(), CellAddress(1, 1));
    EXPECT_TRUE(WholeLineCells::wholeLineCellAddresses(table, 3, 2, Lines::rows).isEmpty());

    // A snapshot of an absent cell keeps the address with no value, which distinguishes "was not
    // there" from a cell with content.
    EXPECT_FALSE(WholeLineCells::cellSnapshotEntry(table, CellAddress(1, 1)).second.value);
    table.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("x")));
    const auto entry = WholeLineCells::cellSnapshotEntry(table, CellAddress(1, 1));
    // Overwriting the cell after the snapshot proves that the entry holds its own copy: it must
    // still read "x".
    table.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("y")));
    EXPECT_EQ(entry.first, CellAddress(1, 1));
    ASSERT_TRUE(entry.second.value);
    EXPECT_EQ(entry.second.value->rawValue, "x");
}

using StoreColumns = StoreFixture;

// The table argument is an index from 0 and the column counts from 1, so (1, 2) means the second
// column of the table at index 1. Each call must raise both revisions by exactly one.
TEST_F(StoreColumns, InsertAndRemoveChangeOneTableOnceWithoutUndoOrDirt)
{
    QList<SpreadsheetSheet> sheets = SpreadsheetStore::defaultSheetList();
    sheets.append(SpreadsheetStore::defaultSheetList());
    sheets[1].mutableCells().insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("moves")));
    Workbook workbook = store->workbook();
    workbook.setSheets(sheets);
    storeContext(*store).setWorkbook(workbook);
    // This copy and the revisions are taken after the workbook is set, so only the column calls
    // can account for later differences.
    const SpreadsheetSheet first = store->workbook().sheets().at(0);
    const QList<QUuid> fieldIDs = sheets.at(1).fieldIDs();
    qint64 revision = store->workbookRevision();
    qint64 dataRevision = store->dataRevision();

    storeContext(*store).insertColumn(1, 2);
    const SpreadsheetSheet widened = store->workbook().sheets().at(1);
    EXPECT_EQ(widened.rawValue(1, 3), "moves");
    EXPECT_FALSE(widened.cells().contains(CellAddress(1, 2)));
    EXPECT_EQ(widened.columnCountHint(), 5);
    ASSERT_EQ(widened.fieldIDs().size(), 5);
    // Column 2 has its field ID at index 1, and it must be a new one, not a reuse of an existing
    // column's.
    EXPECT_FALSE(fieldIDs.contains(widened.fieldIDs().at(1)));
    EXPECT_EQ(store->workbookRevision(), ++revision);
    EXPECT_EQ(store->dataRevision(), ++dataRevision);

    storeContext(*store).removeColumn(1, 2);
    const SpreadsheetSheet narrowed = store->workbook().sheets().at(1);
    EXPECT_EQ(narrowed.rawValue(1, 2), "moves");
    EXPECT_EQ(narrowed.columnCountHint(), 4);
    // Removing the inserted column must drop its own ID; taking any other would leave a list of
    // the right length with the wrong identities.
    EXPECT_EQ(narrowed.fieldIDs(), fieldIDs);
    EXPECT_EQ(store->workbookRevision(), ++revision);
    EXPECT_EQ(store->dataRevision(), ++dataRevision);

    EXPECT_EQ(store->workbook().sheets().at(0), first);
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_FALSE(store->isDirty());
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
}

using ColumnDefaults = StoreFixture;

TEST_F(ColumnDefaults, OfferedTypes)
{
    QList<SheetColumnType> local = store->columnDefaults().availableColumnTypes();
    EXPECT_EQ(local.size(), 14);
    EXPECT_FALSE(local.contains(SheetColumnType::file));
    EXPECT_EQ(local.first(), SheetColumnType::text);
    openCloudProject();
    QList<SheetColumnType> cloud = store->columnDefaults().availableColumnTypes();
    // Opening a cloud project adds file and takes away the two timestamp types: 14 + 1 - 2 = 13.
    EXPECT_EQ(cloud.size(), 13);
    EXPECT_TRUE(cloud.contains(SheetColumnType::file));
    EXPECT_FALSE(cloud.contains(SheetColumnType::createdAt));
    EXPECT_FALSE(cloud.contains(SheetColumnType::updatedAt));
}

TEST_F(ColumnDefaults, LinkedRecordAndButtonAndSelect)
{
    const SpreadsheetSheet a = store->workbook().activeSheet();
    // With no other table to link to, the default falls back to the table itself and its first
    // field.
    auto self = store->columnDefaults().defaultFieldOptions(SheetColumnType::linkedRecord, 5, a);
    ASSERT_TRUE(self && self->linkedRecord);
    EXPECT_EQ(self->linkedRecord->targetTableID, a.id());
    EXPECT_EQ(self->linkedRecord->displayFieldID, a.fieldIDs().first());

    Workbook workbook = store->workbook();
    SpreadsheetSheet b, c;
    workbook.mutableSheets().append(b);
    workbook.mutableSheets().append(c);
    storeContext(*store).setWorkbook(workbook);
    // Once other tables exist, the first of them wins over a self link, so b is chosen and not c.
    auto options = store->columnDefaults().defaultFieldOptions(SheetColumnType::linkedRecord, 5, a);
    ASSERT_TRUE(options && options->linkedRecord);
    EXPECT_EQ(options->linkedRecord->targetTableID, b.id());
    EXPECT_EQ(options->linkedRecord->displayFieldID, b.fieldIDs().first());
    EXPECT_TRUE(options->linkedRecord->allowsMultiple);
    EXPECT_FALSE(options->linkedRecord->inverseFieldID);
    EXPECT_FALSE(options->lookup || options->button || options->select || options->file);

    auto button = store->columnDefaults().defaultFieldOptions(SheetColumnType::button, 5, a);
    ASSERT_TRUE(button && button->button);
    EXPECT_EQ(button->button->label, "Run");
    EXPECT_EQ(button->button->action, ButtonFieldAction::sendSMS);
    auto select = store->columnDefaults().defaultFieldOptions(SheetColumnType::multiSelect, 5, a);
    ASSERT_TRUE(select && select->select);
    // A select column gets an options object with an empty list, whereas a number column, checked
    // below, gets no options at all.
    EXPECT_TRUE(select->select->options.isEmpty());
    EXPECT_FALSE(store->columnDefaults().defaultFieldOptions(SheetColumnType::number, 5, a));
}

TEST_F(ColumnDefaults, LookupFindsTheLeftmostLinkColumn)
{
    Workbook workbook = store->workbook();
    SpreadsheetSheet target;
    workbook.mutableSheets().append(target);
    storeContext(*store).setWorkbook(workbook);

    SpreadsheetSheet table = store->workbook().activeSheet();
    // Without a link column there is nothing to look through, so no default is offered.
    EXPECT_FALSE(store->columnDefaults().defaultFieldOptions(SheetColumnType::lookup, 2, table));

    // Link columns 3 and 4 (before the insert at 2 they were 2 and 3); the new column's id is
    // not in the list yet.
    FieldOptions link;
    link.linkedRecord = LinkedRecordFieldOptions(target.id(), std::nullopt, true, std::nullopt);
    table.mutableColumnTypes().insert(3, SheetColumnType::linkedRecord);
    table.mutableColumnTypes().insert(4, SheetColumnType::linkedRecord);
    table.mutableFieldOptions().insert(3, link);
    // The edited table is only a local copy, so the link columns are read from the argument, while
    // target was put in the store's workbook beforehand. Column 3 would normally have its ID at
    // index 2, but the pending column 2 has none yet, so the right index is 1.
    auto options = store->columnDefaults().defaultFieldOptions(SheetColumnType::lookup, 2, table);
    ASSERT_TRUE(options && options->lookup);
    EXPECT_EQ(options->lookup->linkedFieldID, table.fieldIDs().at(1));
    EXPECT_EQ(options->lookup->targetFieldID, target.fieldIDs().first());
}

TEST_F(ColumnDefaults, TimestampColumnsOfLocalProjectsSaveAndReload)
{
    const QUuid id = repository->createBlankProject();
    storeContext(*store).setWorkbook(repository->openProject(id));
    storeContext(*store).setActiveProjectID(id);
    storeContext(*store).setHasActiveDocument(true);
    Workbook edited = store->workbook();
    SpreadsheetSheet sheet = edited.activeSheet();
    sheet.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Saved row")));
    edited.setActiveSheet(sheet);
    storeContext(*store).setWorkbook(edited);
    // Setting the workbook through the context does not mark it dirty, so the flag is raised by
    // hand to give the refresh something to save.
    storeContext(*store).setIsDirty(true);
    storeContext(*store).setActiveTableDataWindow(TableDataWindow {});

    store->columnDefaults().refreshRecordTimestampsIfNeeded(SheetColumnType::text);
    // Running pending events gives a wrongly queued save the chance to show itself; a text column
    // must not start one.
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->isDirty());

    store->columnDefaults().refreshRecordTimestampsIfNeeded(SheetColumnType::createdAt);
    EXPECT_TRUE(store->isDirty()); // the task has not run yet
    // Saved through the queue, then the rows are read again from the file.
    EXPECT_TRUE(waitUntil([&] { return !store->isDirty() && store->activeTableDataWindow().has_value(); }));
    // Reading through the repository, not the store, shows that the row really reached the project
    // file.
    EXPECT_EQ(repository->loadWorkbook(id).activeSheet().rawValue(2, 1), "Saved row");
}

} // namespace
} // namespace zavovoz::testing
