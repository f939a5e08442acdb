// Fill on real project files: a block repeated down and up with its formulas' references
// shifted, the status text, the selection, the undo step, what the file holds after reopening
// it; never a header row; and the row a double-click fill reaches.
#include "CellBatchFixture.h"
#include "TestSupport/StoreContextAccess.h"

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
        EXPECT_EQ(store->selectedCell(), CellAddress(c.top, notes));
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

TEST_F(Fill, DoubleClickOverLoadedRowsGoesToTheLastRecord)
{
    openProject();
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }, 30000));
    const qint64 total = store->activeTableDataWindow()->totalRowCount;
    EXPECT_EQ(store->editing().fillDownTargetRow(ViewCell(2, qty), ViewCell(2, qty)), ViewRow(total + 1));
}

} // namespace
} // namespace zavovoz::testing
