// Fill on real project files: a block repeated down and up with its formulas' references
// shifted, the status text, the selection, the undo step, what the file holds after reopening
// it; never a header row; and the row a double-click fill reaches.
#include "CellBatchFixture.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <algorithm>

namespace zavovoz::testing {
namespace {

class Fill : public CellBatchFixture {
protected:
    // The grid of a small table shows the rows with data and one more: rows a fill reaches
    // get a name first.
    void nameRows(qint64 first, qint64 last)
    {
        for (qint64 row = first; row <= last; ++row)
            store->editing().setCellValue(QStringLiteral("r%1").arg(row), ViewCell(row, name));
    }
};

TEST_F(Fill, ABlockRepeatsDownAndUpWithItsReferencesShifted)
{
    const struct Case {
        const char* what;
        qint64 top;
        qint64 bottom;
        qint64 target;
        QString status;
        QList<std::pair<qint64, QString>> notes; // rows of column F afterwards
        CellRange selected;
    } cases[] = {
        { "down over five rows", 2, 3, 8, QStringLiteral("Filled F2:F8"),
            { { 4, "a" }, { 5, "=B5*2" }, { 6, "a" }, { 7, "=B7*2" }, { 8, "a" } },
            CellRange(CellAddress(2, notes), CellAddress(8, notes)) },
        { "up over three rows", 5, 6, 2, QStringLiteral("Filled F5:F2"),
            { { 2, "=B2*2" }, { 3, "a" }, { 4, "=B4*2" }, { 5, "a" } },
            CellRange(CellAddress(2, notes), CellAddress(6, notes)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store = builder().autosave(StoreBuilder::Autosave::longWaits).clipboard(clipboard).build();
        openProject();
        nameRows(5, 9);
        store->editing().setCellValue(QStringLiteral("a"), ViewCell(c.top, notes));
        store->editing().setCellValue(QStringLiteral("=B%1*2").arg(c.bottom), ViewCell(c.bottom, notes));
        const qsizetype steps = store->undoStack().size();

        store->editing().fill(ViewCell(c.bottom, notes), ViewCell(c.top, notes), ViewRow(c.target));

        EXPECT_EQ(store->statusText(), c.status);
        EXPECT_EQ(store->selectedRange(), c.selected);
        EXPECT_EQ(store->selectedCell(), ViewCell(c.top, notes));
        ASSERT_EQ(store->undoStack().size(), steps + 1);
        EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Fill"));
        save();
        for (const auto& [row, text] : c.notes) {
            EXPECT_EQ(items().rawValue(row, notes), text) << row;
            EXPECT_EQ(stored().rawValue(row, notes), text) << row;
        }
        EXPECT_EQ(stored().displayValue(5, notes), c.top == 2 ? QStringLiteral("0") : QStringLiteral("a"));

        undo();
        save();
        EXPECT_EQ(stored().rawValue(c.top == 2 ? 4 : 3, notes), QString());
    }
}

TEST_F(Fill, PlainTextsOfSeveralRowsAreFilledAndSaved)
{
    openProject();
    for (qint64 row = 5; row <= 7; ++row)
        store->editing().setCellValue(QStringLiteral("n"), ViewCell(row, notes));
    store->editing().fill(ViewCell(2, name), ViewCell(3, qty), ViewRow(6));
    ASSERT_TRUE(waitForBulkEdits());
    save();
    const SpreadsheetSheet file = stored();
    const QStringList names { "Pen", "Cup", "Pen", "Cup", "Pen" };
    const QStringList quantities { "3", "5", "3", "5", "3" };
    for (qint64 row = 2; row <= 6; ++row) {
        EXPECT_EQ(file.rawValue(row, name), names.at(row - 2)) << row;
        EXPECT_EQ(file.rawValue(row, qty), quantities.at(row - 2)) << row;
    }
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Fill"));
}

TEST_F(Fill, AFillFromA1NeverMakesAHeaderRow)
{
    SpreadsheetSheet table;
    table.setName(QStringLiteral("Loose"));
    table.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("1")));
    table.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("2")));
    storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Loose"), { table }, 0, {}, {}));
    storeContext(*store).setHasActiveDocument(true);
    store->editing().fill(ViewCell(1, 1), ViewCell(2, 1), ViewRow(3));
    EXPECT_FALSE(items().usesHeaderRow());
    EXPECT_EQ(items().rawValue(1, 1), QStringLiteral("1"));
    EXPECT_EQ(items().rawValue(3, 1), QStringLiteral("1"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Filled A1:A3"));
}

TEST_F(Fill, ATargetInsideTheBlockChangesNothing)
{
    openProject();
    store->editing().fill(ViewCell(2, name), ViewCell(4, name), ViewRow(3));
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Opened"));
}

TEST_F(Fill, AFillThatCannotBePlacedSaysSo)
{
    // A block in a column the view hides has no place on screen to repeat it from.
    openProject();
    Workbook workbook = store->workbook();
    SpreadsheetSheet sheet = workbook.activeSheet();
    sheet.normalizeViews();
    sheet.mutableViews().first().hiddenColumns.insert(notes);
    workbook.setActiveSheet(sheet);
    storeContext(*store).setWorkbook(workbook);
    store->editing().fill(ViewCell(2, notes), ViewCell(2, notes), ViewRow(4));
    EXPECT_EQ(store->statusText(), QStringLiteral("These cells could not be filled"));
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_EQ(items().rawValue(4, notes), QString());
}

TEST_F(Fill, AFilledPromptStartsALocalAIRun)
{
    openProject();
    store->editing().setCellValue(QStringLiteral("=AI.PROMPT(\"Sum up\", A2)"), ViewCell(2, notes));
    store->editing().fill(ViewCell(2, notes), ViewCell(2, notes), ViewRow(4));
    EXPECT_EQ(items().rawValue(4, notes), QStringLiteral("=AI.PROMPT(\"Sum up\", A4)"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Set up Local AI to run this cell"));
}

TEST_F(Fill, DoubleClickReachesTheLastNeighbourRowWithData)
{
    SpreadsheetSheet table = itemsTable(peopleTable());
    table.mutableCells().insert(CellAddress(9, name), Cell::fromRawValue(QStringLiteral("gap above")));
    storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Loose"), { table }, 0, {}, {}));
    storeContext(*store).setHasActiveDocument(true);
    CellEditing& editing = store->editing();
    EXPECT_EQ(
        editing.fillDownTargetRow(ViewCell(2, qty), ViewCell(2, qty)), ViewRow(9)); // the left neighbour, past its gap
    EXPECT_EQ(editing.fillDownTargetRow(ViewCell(2, name), ViewCell(2, name)), ViewRow(3)); // only the right one
    EXPECT_EQ(editing.fillDownTargetRow(ViewCell(2, notes), ViewCell(2, notes)), std::nullopt);
}

TEST_F(Fill, DoubleClickOverLoadedRowsGoesToTheLastRecordWithDataBeside)
{
    // The window counts the records without data too; the fill stops at Mug, the last name.
    openProject();
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }, 30000));
    ASSERT_GT(store->activeTableDataWindow()->totalRowCount, 3);
    EXPECT_EQ(store->editing().fillDownTargetRow(ViewCell(2, qty), ViewCell(2, qty)), ViewRow(4));
}

// 2,000 records under a header row, far more than the grid loads at once: Code (empty, filled
// here), Name (data on every record), Rank (a number, every value once) and Group ("a" for
// even records, "b" for odd ones). Shown plain, sorted by Rank descending, or filtered to
// group "a"; the expected records of each view are worked out here from the same rules.
class PagedFill : public StoreFixture {
protected:
    static constexpr qint64 records = 2000;
    enum Column : qint64 { code = 1, nameColumn, rank, group };
    enum class Shown { plain, sorted, filtered };

    static qint64 rankOf(qint64 record) { return (record * 7919) % records; }

    void openShown(Shown shown)
    {
        SpreadsheetSheet::CellMap cells;
        const QStringList headers { "Code", "Name", "Rank", "Group" };
        for (qint64 column = 1; column <= headers.size(); ++column)
            cells.insert(CellAddress(1, column), Cell::fromRawValue(headers.at(column - 1)));
        for (qint64 record = 0; record < records; ++record) {
            cells.insert(
                CellAddress(record + 2, nameColumn), Cell::fromRawValue(QStringLiteral("Item %1").arg(record)));
            cells.insert(CellAddress(record + 2, rank), Cell::fromRawValue(QString::number(rankOf(record))));
            cells.insert(CellAddress(record + 2, group),
                Cell::fromRawValue(record % 2 == 0 ? QStringLiteral("a") : QStringLiteral("b")));
        }
        SheetView view = SheetView::makeDefault();
        if (shown == Shown::sorted)
            view.sorts = { ViewSortRule { QUuid::createUuid(), rank, ViewSortDirection::descending } };
        if (shown == Shown::filtered)
            view.filters = { ViewFilterRule { QUuid::createUuid(), group, ViewFilterOperation::equals, "a" } };
        SpreadsheetSheet sheet(UuidText::createOrdered(), QStringLiteral("Codes"), cells, records + 1, 4, {}, {}, {},
            {}, {}, true, { view }, view.id);
        sheet.mutableColumnTypes().insert(rank, SheetColumnType::number);
        sheet.ensureStableIdentifiers();
        projectID = repository->createProject(Workbook(1, QStringLiteral("Codes"), { sheet }, 0, {}, {}));
        openLoaded(projectID);
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<TableDataWindow>& window = store->activeTableDataWindow();
                return window && !window->rows.isEmpty();
            },
            30000));
        ASSERT_LT(store->activeTableDataWindow()->rows.size(), 1000) << "the fill must reach past the loaded rows";
        // The view's records in its order, as record numbers (the table's row less 2).
        order.clear();
        for (qint64 record = 0; record < records; ++record) {
            if (shown != Shown::filtered || record % 2 == 0)
                order.append(record);
        }
        if (shown == Shown::sorted)
            std::sort(order.begin(), order.end(), [](qint64 l, qint64 r) { return rankOf(l) > rankOf(r); });
        ASSERT_EQ(store->activeTableDataWindow()->totalRowCount, order.size());
    }

    QUuid projectID;
    QList<qint64> order;
};

TEST_F(PagedFill, AFillReachesTheRecordsPastTheLoadedRowsInEveryView)
{
    enum class Road { doubleClick, dragPastTheLoadedRows };
    const struct Case {
        const char* what;
        Shown shown;
        Road road;
    } cases[] = {
        { "double-click, plain", Shown::plain, Road::doubleClick },
        { "double-click, sorted", Shown::sorted, Road::doubleClick },
        { "double-click, filtered", Shown::filtered, Road::doubleClick },
        { "drag, plain", Shown::plain, Road::dragPastTheLoadedRows },
        { "drag, sorted", Shown::sorted, Road::dragPastTheLoadedRows },
        { "drag, filtered", Shown::filtered, Road::dragPastTheLoadedRows },
    };
    constexpr qint64 draggedTo = 900; // the grid row of place 898 of the view's order
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
        openShown(c.shown);
        // The record the view shows first gets the text the fill repeats.
        store->editing().setCellValue(QStringLiteral("x"), ViewCell(2, code));
        const qsizetype steps = store->undoStack().size();
        qint64 target = draggedTo;
        if (c.road == Road::doubleClick) {
            const std::optional<ViewRow> row = store->editing().fillDownTargetRow(ViewCell(2, code), ViewCell(2, code));
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(row->number(), order.size() + 1) << "to the view's last record, the neighbour has data on all";
            target = row->number();
        }
        store->editing().fill(ViewCell(2, code), ViewCell(2, code), ViewRow(target));
        ASSERT_TRUE(waitUntil([&] { return settled(); }, 30000));
        EXPECT_EQ(store->statusText(), QStringLiteral("Filled A2:A%1").arg(target));
        ASSERT_EQ(store->undoStack().size(), steps + 1);
        EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Fill"));
        save();

        // Exactly the records at the view's places 0 to target - 2 hold the text, in the file.
        QSet<qint64> filled(order.begin(), order.begin() + (target - 1));
        const SpreadsheetSheet file = reopenedProject(projectID).activeSheet();
        qint64 mismatches = 0;
        for (qint64 record = 0; record < records; ++record) {
            const QString expected = filled.contains(record) ? QStringLiteral("x") : QString();
            if (file.rawValue(record + 2, code) != expected && ++mismatches <= 3)
                ADD_FAILURE() << "record " << record << " holds \"" << file.rawValue(record + 2, code).toStdString()
                              << "\"";
        }
        EXPECT_EQ(mismatches, 0);
    }
}

} // namespace
} // namespace zavovoz::testing
