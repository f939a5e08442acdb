// Copy, cut and the reads of cells by grid position: the clipboard's text of a block, a cut
// that clears only what reached the clipboard, and reads that prefer the loaded rows.
#include "CellBatchFixture.h"
#include "Store/Views/StoreGridData.h"

namespace zavovoz::testing {
namespace {

using Copy = CellBatchFixture;

TEST_F(Copy, ABlockGoesToTheClipboardRowByRowWithItsEmptyCells)
{
    openProject();
    select(CellAddress(4, status), CellAddress(2, name));
    EXPECT_TRUE(store->editing().copySelection());
    EXPECT_EQ(clipboard->text, QStringLiteral("Pen\t3\tOpen\nCup\t5\tDone\nMug\t\t"));
    EXPECT_TRUE(clipboard->written.contains(QStringLiteral("<td>Pen</td><td>3</td><td>Open</td>")));
    EXPECT_EQ(store->statusText(), QStringLiteral("Copied A2:C4"));
    EXPECT_EQ(store->editing().selectedCellValues(ViewCell(2, qty), ViewCell(3, qty)),
        (QList<QStringList> { { QStringLiteral("3") }, { QStringLiteral("5") } }));
}

TEST_F(Copy, ACutClearsOnlyWhatReachedTheClipboard)
{
    openProject();
    select(CellAddress(2, name), CellAddress(2, qty));
    clipboard->refuses = true;
    store->editing().cutSelection();
    EXPECT_EQ(items().rawValue(2, name), QStringLiteral("Pen"));
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Opened"));

    clipboard->refuses = false;
    store->editing().cutSelection();
    EXPECT_EQ(clipboard->text, QStringLiteral("Pen\t3"));
    EXPECT_EQ(items().rawValue(2, name), QString());
    ASSERT_TRUE(waitForBulkEdits());
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Clear"));
    save();
    EXPECT_EQ(stored().rawValue(2, qty), QString());
}

// The active table holds B2 = "=1+1" (shown "2") and B9 = "sheet"; the loaded rows are
// records 0 to 2 of Items, with "window" in B of record 1 and a field beyond the table's.
class CellReads : public CellBatchFixture {
protected:
    void SetUp() override
    {
        CellBatchFixture::SetUp();
        SpreadsheetSheet table = itemsTable(peopleTable());
        Cell formula(QStringLiteral("=1+1"), QStringLiteral("2"));
        formula.setAttachments(QList<FileAttachment> { FileAttachment() });
        table.mutableCells().insert(CellAddress(2, qty), formula);
        table.mutableCells().insert(CellAddress(9, qty), Cell::fromRawValue(QStringLiteral("sheet")));
        store->setWorkbook(Workbook(1, QStringLiteral("Loose"), { table }, 0, {}, {}));
        extraField = QUuid::createUuid();
        window.tableID = table.id();
        window.totalRowCount = 3;
        for (qint64 index = 0; index < 3; ++index)
            window.rows.append(TableDataRow { *table.recordID(index + 2), index, double(index), {} });
        window.rows[1].cellsByFieldID.insert(*table.fieldID(qty), Cell::fromRawValue(QStringLiteral("window")));
        window.rows[1].cellsByFieldID.insert(extraField, Cell::fromRawValue(QStringLiteral("extra")));
        for (qint64 column = 1; column <= notes; ++column)
            window.fields.append(TableDataField { *table.fieldID(column), {}, SheetColumnType::text, 100, {} });
        window.fields.append(TableDataField { extraField, {}, SheetColumnType::text, 100, {} });
    }
    QUuid extraField;
    TableDataWindow window;
};

TEST_F(CellReads, TheLoadedRowsAnswerFirstAndTheTableOtherwise)
{
    using Kind = StoreGridData::TableDataWindowCellLookup::Kind;
    const StoreGridData& shown = store->gridData();
    CellEditing& editing = store->editing();
    // Without loaded rows every read is the table's.
    EXPECT_EQ(shown.tableDataWindowCellLookup(ViewCell(2, qty)).kind, Kind::noWindow);
    EXPECT_EQ(shown.rawValue(ViewCell(2, qty)), QStringLiteral("=1+1"));
    EXPECT_EQ(shown.displayValue(ViewCell(2, qty)), QStringLiteral("2"));
    EXPECT_EQ(shown.attachments(ViewCell(2, qty)).size(), 1);
    EXPECT_EQ(editing.selectedCellValues(ViewCell(2, qty), ViewCell(2, qty)),
        (QList<QStringList> { { QStringLiteral("=1+1") } }));

    store->setActiveTableDataWindow(window);
    EXPECT_EQ(shown.rawValue(ViewCell(1, qty)), QStringLiteral("Qty")); // the header row is the table's
    EXPECT_EQ(shown.rawValue(ViewCell(3, qty)), QStringLiteral("window"));
    EXPECT_EQ(shown.tableDataWindowCellLookup(ViewCell(2, qty)).kind, Kind::empty);
    EXPECT_EQ(shown.displayValue(ViewCell(2, qty)), QString());
    EXPECT_TRUE(shown.attachments(ViewCell(2, qty)).isEmpty());
    EXPECT_EQ(shown.rawValue(ViewCell(9, qty)), QString()); // outside the loaded page
    EXPECT_EQ(shown.rawValue(ViewCell(3, notes + 1)), QStringLiteral("extra")); // a field the table lacks
    EXPECT_EQ(shown.tableDataWindowCellLookup(ViewCell(3, notes + 2)).kind, Kind::empty);
    // Copy reads the table in memory, never the loaded rows.
    EXPECT_EQ(editing.selectedCellValues(ViewCell(3, qty), ViewCell(3, qty)),
        (QList<QStringList> { { QStringLiteral("5") } }));

    window.tableID = QUuid::createUuid();
    store->setActiveTableDataWindow(window);
    EXPECT_EQ(shown.rawValue(ViewCell(9, qty)), QStringLiteral("sheet"));
}

} // namespace
} // namespace zavovoz::testing
