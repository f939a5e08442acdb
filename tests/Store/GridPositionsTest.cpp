// Display and actual positions of a filtered, sorted and reordered grid, the cells a selection
// covers, column titles and renames, whether a row holds data, and the loading of row windows
// from a real project file: superseded, stale and identical windows leave the grid alone.
#include "EventLoopWait.h"
#include "ViewGridFixture.h"

#include "Store/Data/TableDataSource.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Undo/UndoManager.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using GridPositions = ViewGridFixture;

// A header row and 4 columns shown as [3, 1, 4] (column 2 hidden); the loaded window of 9
// records has data at places 0, 3 and 7, so the grid shows rows [2, 5, 9] and the spare row 10.
class ShownGridPositions : public GridPositions {
protected:
    void SetUp() override
    {
        GridPositions::SetUp();
        SpreadsheetSheet sheet = table({}, true, 4);
        sheet.mutableViews().first().columnOrder = { 3, 1, 4 };
        sheet.mutableViews().first().hiddenColumns = { 2 };
        sheet.setRowCountHint(10);
        show(sheet);
        load(9, 0, 9, { 0, 3, 7 });
        ASSERT_EQ(grid().grid.rows, (QList<qint64> { 2, 5, 9, 10 }));
    }
};

TEST_F(ShownGridPositions, ActualAndDisplayCellsConvertBothWays)
{
    StoreVisibleGrid& visible = store->visibleGrid();
    EXPECT_EQ(visible.displayPosition(5, 3), CellAddress(2, 1));
    EXPECT_EQ(visible.displayPosition(4, 4), CellAddress(3, 3)); // a row not shown: row less the header
    EXPECT_EQ(visible.displayPosition(1, 1), CellAddress(1, 2));
    EXPECT_FALSE(visible.displayPosition(5, 2).has_value());
    EXPECT_EQ(visible.actualPosition(2, 1), CellAddress(5, 3));
    EXPECT_EQ(visible.actualPosition(7, 5), CellAddress(8, 5)); // past the shown rows and columns
    EXPECT_EQ(visible.actualCellAddress(0, -2), CellAddress(1, 1));

    // Fills past the end: only rows beyond the table and the last shown row get a place.
    EXPECT_EQ(visible.extendedDisplayPosition(9, 1), CellAddress(3, 2));
    EXPECT_EQ(visible.extendedDisplayPosition(15, 1), CellAddress(9, 2));
    EXPECT_FALSE(visible.extendedDisplayPosition(7, 1).has_value());
    EXPECT_FALSE(visible.extendedDisplayPosition(15, 2).has_value());
}

TEST_F(ShownGridPositions, ASelectionCoversTheCellsAsShown)
{
    StoreVisibleGrid& visible = store->visibleGrid();
    const QList<QList<CellAddress>> shown { { { 2, 3 }, { 2, 1 }, { 2, 4 } }, { { 5, 3 }, { 5, 1 }, { 5, 4 } },
        { { 9, 3 }, { 9, 1 }, { 9, 4 } } };
    EXPECT_EQ(visible.cellAddresses(CellAddress(2, 3), CellAddress(4, 4)), shown);
    EXPECT_EQ(visible.cellAddresses(CellAddress(4, 4), CellAddress(2, 3)), shown);
    EXPECT_EQ(visible.cellAddresses(1, 1, 3, 3), shown);
    EXPECT_TRUE(visible.cellAddresses(1, 1, 0, 3).isEmpty());
    EXPECT_EQ(visible.selectionCorners(CellAddress(9, 4), CellAddress(2, 3)),
        CellRange::asWritten(CellAddress(2, 3), CellAddress(9, 4)));
    EXPECT_EQ(visible.selectionCorners(CellAddress(5, 1), CellAddress(2, 4)),
        CellRange::asWritten(CellAddress(2, 1), CellAddress(5, 4)));

    // A corner in the hidden column: the table's own rectangle.
    EXPECT_EQ(visible.cellAddresses(CellAddress(9, 2), CellAddress(8, 3)), CellAddress::rectangle(8, 2, 2, 2));
    EXPECT_EQ(visible.selectionCorners(CellAddress(9, 2), CellAddress(8, 3)),
        CellRange::asWritten(CellAddress(8, 2), CellAddress(9, 3)));
}

TEST(CellAddressRectangle, RowsOfColumnsRaisedToOne)
{
    EXPECT_TRUE(CellAddress::rectangle(1, 1, 0, 3).isEmpty());
    EXPECT_TRUE(CellAddress::rectangle(1, 1, 3, 0).isEmpty());
    EXPECT_EQ(CellAddress::rectangle(0, 2, 2, 2),
        (QList<QList<CellAddress>> { { { 1, 2 }, { 1, 3 } }, { { 1, 2 }, { 1, 3 } } }));
}

TEST_F(GridPositions, ColumnTitlesAreNamesOrLetters)
{
    SpreadsheetSheet sheet = table({ { { 1, 1 }, "  Name \n" }, { { 1, 2 }, "  " } }, true, 30);
    show(sheet);
    StoreViews& views = store->views();
    EXPECT_EQ(views.columnTitle(1), QStringLiteral("Name"));
    EXPECT_EQ(views.columnTitle(0), QStringLiteral("Name"));
    EXPECT_EQ(views.columnTitle(2), QStringLiteral("B"));
    EXPECT_EQ(views.columnTitle(28), QStringLiteral("AB"));

    // Without a header row row 1 is a record: its value is no title.
    SpreadsheetSheet plain = table({ { { 1, 1 }, "Ada" } }, false);
    plain.setFieldName(2, QStringLiteral("Role"));
    show(plain);
    EXPECT_EQ(views.columnTitle(1), QStringLiteral("A"));
    EXPECT_EQ(views.columnTitle(2), QStringLiteral("Role"));
}

// "Item 002" ... "Item 401" in rows 2 to 401 under a header row, rows 10 to 12 empty, opened
// from a real project file and shown sorted by name, descending.
class GridWindows : public StoreFixture {
protected:
    static constexpr qint64 recordCount = 400;

    void SetUp() override
    {
        StoreFixture::SetUp();
        SpreadsheetSheet::CellMap cells;
        cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
        cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Note")));
        for (qint64 row = 2; row <= recordCount + 1; ++row) {
            if (row < 10 || row > 12)
                cells.insert(CellAddress(row, 1),
                    Cell::fromRawValue(QStringLiteral("Item %1").arg(row, 3, 10, QLatin1Char('0'))));
        }
        SheetView view = SheetView::makeDefault();
        view.sorts = { ViewSortRule { QUuid::createUuid(), 1, ViewSortDirection::descending } };
        const SpreadsheetSheet sheet(UuidText::createOrdered(), QStringLiteral("Items"), cells, recordCount + 1, 2, {},
            {}, {}, {}, {}, true, { view }, view.id);
        projectID = repository->createProject(Workbook(1, QStringLiteral("Stock"), { sheet }, 0, {}, {}));
        store->openProject(projectID, QStringLiteral("Opened project"));
        ASSERT_TRUE(
            waitUntil([&] { return store->activeProjectID() == projectID && !store->isFullWorkbookLoading(); }, 30000));
        ASSERT_TRUE(waitUntil([&] { return windowStartsAt(0); }, 30000));
        QObject::connect(store.get(), &SpreadsheetStore::activeTableDataWindowChanged, store.get(), [this] {
            if (const std::optional<TableDataWindow>& window = store->activeTableDataWindow())
                appliedOffsets.append(window->offset);
        });
    }

    bool windowStartsAt(qint64 offset) const
    {
        const std::optional<TableDataWindow>& window = store->activeTableDataWindow();
        return window && !window->rows.isEmpty() && window->offset == offset;
    }

    // The id of the record in a row of the table's own order.
    QUuid record(qint64 row) const { return *store->workbook().activeSheet().recordID(row); }

    void editView(const std::function<void(SheetView&)>& change)
    {
        Workbook workbook = store->workbook();
        SpreadsheetSheet sheet = workbook.activeSheet();
        change(sheet.mutableViews().first());
        workbook.setActiveSheet(sheet);
        storeContext(*store).setWorkbook(workbook);
        storeContext(*store).setHasActiveDocument(true);
    }

    QUuid projectID;
    QList<qint64> appliedOffsets;
};

TEST_F(GridWindows, ARowHoldsDataWhenItsRecordInTheViewsOrderDoes)
{
    const SpreadsheetSheet sheet = store->workbook().activeSheet();
    ASSERT_EQ(store->activeTableDataWindow()->rows.first().id, record(401));
    StoreVisibleGrid& visible = store->visibleGrid();
    // Grid row 10 shows "Item 393"; the table's own row 10 is empty.
    EXPECT_TRUE(visible.rowHasData(10, sheet));
    EXPECT_FALSE(visible.rowHasData(1, sheet));

    // The empty records come last; their grid rows are the table's rows 399 to 401, which hold
    // names. The grid counts every loaded row of a large table as holding data; the records say
    // otherwise.
    store->loadActiveTableWindow(300, 400);
    ASSERT_TRUE(waitUntil([&] { return windowStartsAt(220); }));
    for (const qint64 row : { 399, 400, 401 }) {
        EXPECT_FALSE(visible.rowHasData(row, store->workbook().activeSheet())) << row;
        EXPECT_TRUE(visible.visibleGridCache().rowsWithData.contains(row)) << row;
    }
    EXPECT_TRUE(visible.rowHasData(398, store->workbook().activeSheet()));

    // Another table with the same rows is read as it is.
    SpreadsheetSheet copy = store->workbook().activeSheet();
    copy.setId(QUuid::createUuid());
    EXPECT_FALSE(visible.rowHasData(10, copy));
    EXPECT_TRUE(visible.rowHasData(400, copy));
}

TEST_F(GridWindows, OnlyTheLastOfQuickLoadsIsShown)
{
    store->loadActiveTableWindow(300, 340);
    store->loadActiveTableWindow(-20, -40); // rows 0 to 1, padded: the first window again
    store->loadActiveTableWindow(360, 400);
    ASSERT_TRUE(waitUntil([&] { return windowStartsAt(280); }));
    EXPECT_EQ(appliedOffsets, (QList<qint64> { 280 }));
    EXPECT_EQ(store->activeTableDataWindow()->rows.first().id, record(401 - 280));
    EXPECT_EQ(store->visibleGrid().actualPosition(281, 1), CellAddress(282, 1));
}

TEST_F(GridWindows, ARowPastTheLoadedRowsStandsForTheRecordAtItsPlace)
{
    // The first window holds places 0 to 319 of 400; rows past them stand for their places
    // both ways, and a row past the table keeps its place beyond the last record.
    StoreVisibleGrid& visible = store->visibleGrid();
    ASSERT_LT(store->activeTableDataWindow()->rows.size(), recordCount);
    for (const qint64 row : { 390, 401, 430 }) {
        SCOPED_TRACE(row);
        EXPECT_EQ(visible.extendedDisplayPosition(row, 1), CellAddress(row - 1, 1));
        EXPECT_EQ(visible.actualPosition(row - 1, 1), CellAddress(row, 1));
    }
}

TEST_F(GridWindows, AWindowReadForAnotherViewOrderIsDropped)
{
    const std::shared_ptr<TableDataSource> source
        = StoreContextAccess::tableDataSource(*store, store->workbook().activeSheet().id());
    store->loadActiveTableWindow(300, 340);
    editView([](SheetView& view) {
        view.filters = { ViewFilterRule { QUuid::createUuid(), 1, ViewFilterOperation::contains, "Item" } };
    });
    ASSERT_TRUE(waitUntil([&] { return source->cachedWindows().contains(TableDataSource::RowRange(220, 420)); }));
    runEventLoop(50);
    EXPECT_TRUE(appliedOffsets.isEmpty());
    EXPECT_TRUE(windowStartsAt(0));

    // A window of the view as it is now is shown.
    store->loadActiveTableWindow(300, 340);
    ASSERT_TRUE(waitUntil([&] { return windowStartsAt(220); }));
    EXPECT_EQ(appliedOffsets, (QList<qint64> { 220 }));
}

TEST_F(GridWindows, AnIdenticalWindowOrACloudProjectChangesNothing)
{
    const qint64 dataRevision = store->dataRevision();
    store->loadActiveTableWindow(0, 240);
    runEventLoop(50);
    EXPECT_TRUE(appliedOffsets.isEmpty());
    EXPECT_EQ(store->dataRevision(), dataRevision);

    openCloudProject();
    store->loadActiveTableWindow(300, 340);
    runEventLoop(50);
    EXPECT_TRUE(appliedOffsets.isEmpty());
}

TEST_F(GridWindows, RenamingWithAHeaderRowIsATypedEditOfRowOne)
{
    StoreViews& views = store->views();
    const qsizetype undoSteps = store->undoStack().size();
    views.renameColumn(2, QStringLiteral(" \n "));
    EXPECT_EQ(store->undoStack().size(), undoSteps);
    EXPECT_EQ(views.columnTitle(2), QStringLiteral("Note"));

    views.renameColumn(2, QStringLiteral("  Remarks "));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(1, 2), QStringLiteral("Remarks"));
    EXPECT_EQ(store->undoStack().size(), undoSteps + 1);
    EXPECT_TRUE(store->isDirty());

    openCloudProject(false);
    views.renameColumn(2, QStringLiteral("Later"));
    EXPECT_EQ(store->statusText(), QStringLiteral("This cloud project is read only"));
    EXPECT_EQ(views.columnTitle(2), QStringLiteral("Remarks"));
}

TEST_F(GridPositions, RenamingWithoutAHeaderRowNamesTheFieldAndKeepsTheFirstRecord)
{
    openCloudProject();
    UndoManager manager;
    store->setNativeUndoManager(&manager);
    show(table({ { { 1, 1 }, "Record 1" }, { { 2, 1 }, "Record 2" } }, false));
    StoreViews& views = store->views();
    views.renameColumn(1, QStringLiteral(" Title "));
    const SpreadsheetSheet renamed = store->workbook().activeSheet();
    EXPECT_EQ(renamed.rawValue(1, 1), QStringLiteral("Record 1"));
    EXPECT_EQ(views.columnTitle(1), QStringLiteral("Title"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Renamed field"));
    EXPECT_TRUE(store->projectDirtySet().changedFields.contains(renamed.fieldIDs().first()));
    EXPECT_TRUE(store->isDirty());

    // One undo step, as a rename through row 1 of a table with a header row records.
    ASSERT_EQ(store->undoStack().size(), 1);
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(views.columnTitle(1), QStringLiteral("A"));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(1, 1), QStringLiteral("Record 1"));
    ASSERT_TRUE(manager.redo());
    EXPECT_EQ(views.columnTitle(1), QStringLiteral("Title"));

    openCloudProject(false);
    views.renameColumn(1, QStringLiteral("Later"));
    EXPECT_EQ(store->statusText(), QStringLiteral("This cloud project is read only"));
    EXPECT_EQ(views.columnTitle(1), QStringLiteral("Title"));
}

} // namespace
} // namespace zavovoz::testing
