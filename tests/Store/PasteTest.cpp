// Paste on real project files: each field's rules, the skip reports, one value spread over a
// selection, the header row, growth, link texts, the clipboard's text, the undo step and what
// the file holds after reopening it.
#include "CellBatchFixture.h"

#include "Model/FieldOptions.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using Paste = CellBatchFixture;

// Row 3 starts as Cup, 5, Done with the other three fields empty, so a value from that list in the
// expected row means that the paste left the cell alone.
TEST_F(Paste, ARowFollowsEachFieldsRulesAndReportsWhatItSkipped)
{
    // In the first case " 7 " is trimmed to 7, "open" takes the spelling of the option Open,
    // "a.pdf" is skipped because it lands in the file field, and "x, y" stays one text. The last
    // case starts at Qty, where "=1+1" is refused, so nothing changes and there is no undo step.
    // The same text pasted into Name is accepted as a formula and shows 2.
    const struct Case {
        const char* what;
        qint64 column; // where the row is pasted in row 3
        QStringList row;
        QStringList shown; // A3 to F3 afterwards: Name, Qty, Status, Files, Owner, Notes
        QString status;
        qsizetype undoSteps;
    } cases[] = {
        { "every rule", name, { "Lid", " 7 ", "open", "a.pdf", "", "x, y" }, { "Lid", "7", "Open", "", "", "x, y" },
            QStringLiteral("Pasted 1 row · skipped 1 file field"), 1 },
        { "invalid numbers", name, { "Lid", "abc" }, { "Lid", "5", "Done", "", "", "" },
            QStringLiteral("Skipped 1 invalid number value"), 1 },
        { "blank number removes the cell", name, { "Cup", "  " }, { "Cup", "", "Done", "", "", "" },
            QStringLiteral("Pasted 1 row"), 1 },
        { "a formula in a text field", name, { "=1+1" }, { "2", "5", "Done", "", "", "" },
            QStringLiteral("Pasted 1 row"), 1 },
        { "a formula is no number", qty, { "=1+1" }, { "Cup", "5", "Done", "", "", "" },
            QStringLiteral("Number fields only accept numbers"), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case keeps the undo steps, status text and edits of one case out of
        // the next.
        store = builder().autosave(StoreBuilder::Autosave::longWaits).clipboard(clipboard).build();
        openProject();
        store->editing().paste({ c.row }, ViewCell(3, c.column));

        EXPECT_EQ(store->statusText(), c.status);
        EXPECT_EQ(store->undoStack().size(), c.undoSteps);
        // The stack is empty when the whole paste was refused, and last() must not be called on an
        // empty list.
        if (c.undoSteps > 0) {
            EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Paste"));
        }
        save();
        const SpreadsheetSheet file = stored();
        // Columns count from 1 and the list from 0, hence column - 1. Display values are compared
        // because the formula case expects its result, not its text. The file is checked beside
        // the open table to catch a change that was shown but not saved.
        for (qint64 column = name; column <= notes; ++column) {
            EXPECT_EQ(items().displayValue(3, column), c.shown.at(column - 1)) << column;
            EXPECT_EQ(file.displayValue(3, column), c.shown.at(column - 1)) << column;
        }
    }
}

TEST_F(Paste, FileCellsAloneAreReportedAndNothingChanges)
{
    openProject();
    store->editing().paste({ { "a.pdf" } }, ViewCell(2, files));
    EXPECT_EQ(store->statusText(), QStringLiteral("Skipped 1 file field — attach files with the picker"));
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_FALSE(store->isDirty());
}

TEST_F(Paste, NewSelectLabelsBecomeOptionsSavedWithTheField)
{
    openProject();
    // The two values go down the column into rows 4 and 5. "DONE" matches the existing option
    // without regard to case and is stored as "Done", so the field gains one option, "Blocked",
    // and not two.
    store->editing().paste({ { "DONE" }, { "Blocked" } }, ViewCell(4, status));
    save();
    EXPECT_EQ(items().rawValue(4, status), QStringLiteral("Done"));
    const SpreadsheetSheet file = stored();
    EXPECT_EQ(file.rawValue(4, status), QStringLiteral("Done"));
    EXPECT_EQ(file.rawValue(5, status), QStringLiteral("Blocked"));
    EXPECT_EQ(selectLabels(file, status),
        (QStringList { QStringLiteral("Open"), QStringLiteral("Done"), QStringLiteral("Blocked") }));
}

TEST_F(Paste, OneValueFillsTheRecordCellsOfASelection)
{
    openProject();
    // The header cells of the selection and the cells past the last record are left out.
    const qint64 last = items().rowCountHint();
    // Two rows of cells: the table edit road takes them (false) and the engine writes them.
    store->editing().pasteValueIntoSelection(ViewCell(3, qty), ViewCell(1, name), QStringLiteral("7"));
    ASSERT_TRUE(waitForBulkEdits());
    EXPECT_EQ(store->statusText(), QStringLiteral("Pasted 4 cells"));
    EXPECT_EQ(items().rawValue(1, name), QStringLiteral("Name"));
    EXPECT_EQ(items().rawValue(2, name), QStringLiteral("7"));
    EXPECT_EQ(items().rawValue(3, qty), QStringLiteral("7"));
    ASSERT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Paste"));
    // This selection lies wholly below the last record, so there is nothing to fill: the call
    // returns false and adds no rows. An ordinary paste below the last record does grow the table.
    EXPECT_FALSE(store->editing().pasteValueIntoSelection(
        ViewCell(last + 1, name), ViewCell(last + 3, name), QStringLiteral("x")));
    EXPECT_EQ(items().rowCountHint(), last);
    save();
    EXPECT_EQ(stored().rawValue(3, qty), QStringLiteral("7"));

    // One undo must restore both columns, Name and Qty, since the fill was recorded as a single
    // step.
    undo();
    save();
    EXPECT_EQ(stored().rawValue(3, qty), QStringLiteral("5"));
    EXPECT_EQ(stored().rawValue(2, name), QStringLiteral("Pen"));
}

TEST_F(Paste, SeveralRowsAtA1MakeAHeaderRowAndOneRowDoesNot)
{
    const SpreadsheetSheet plain = [] {
        SpreadsheetSheet table;
        table.setName(QStringLiteral("Loose"));
        return table;
    }();
    // The workbook is placed in the store directly, with no project file behind it, so this test
    // looks at the open table only and does not save.
    storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Loose"), { plain }, 0, {}, {}));
    storeContext(*store).setHasActiveDocument(true);
    store->editing().paste({ { "a", "b" } }, ViewCell(1, 1));
    EXPECT_FALSE(items().usesHeaderRow());
    // The second paste starts at the same cell and overwrites the first. Its top row becomes the
    // header, yet the status text still counts it: 2 rows, not 1.
    store->editing().paste({ { "Name", "Qty" }, { "Pen", "3" } }, ViewCell(1, 1));
    EXPECT_TRUE(items().usesHeaderRow());
    EXPECT_EQ(store->statusText(), QStringLiteral("Pasted 2 rows"));
}

TEST_F(Paste, RowsBelowTheLastRecordGrowTheTable)
{
    openProject();
    const qint64 rows = items().rowCountHint();
    store->editing().paste({ { "far" } }, ViewCell(rows + 3, name));
    // The table grows to 20 rows past the pasted one: (rows + 3) + 20 = rows + 23. The header row
    // has no record ID, which leaves rows + 22. With 4 rows at the start, the paste lands in row 7
    // and leaves 27 rows with 26 IDs.
    EXPECT_EQ(items().rowCountHint(), rows + 23);
    EXPECT_EQ(items().recordIDs().size(), rows + 22);
    save();
    EXPECT_EQ(stored().rawValue(rows + 3, name), QStringLiteral("far"));
}

TEST_F(Paste, LinkTextsLinkRecordsAndBlankOnesClearTheLinks)
{
    openProject();
    store->editing().setCellValue(QStringLiteral("Ana"), ViewCell(3, owner));
    // The five values run from Name to Owner, so "bo, Cy" reaches the link field and is split at
    // its comma into two links. "bo" finds its record without regard to case, and the cell then
    // shows that record's own name, "Bo".
    store->editing().paste({ { "Lid", "2", "", "", "bo, Cy" } }, ViewCell(2, name));
    store->editing().paste({ { "" } }, ViewCell(3, owner));

    EXPECT_EQ(items().displayValue(2, owner), QStringLiteral("Bo, Cy"));
    EXPECT_EQ(items().displayValue(3, owner), QString());
    save();
    EXPECT_EQ(stored().displayValue(2, owner), QStringLiteral("Bo, Cy"));
    EXPECT_EQ(stored().displayValue(3, owner), QString());
    EXPECT_EQ(stored(QStringLiteral("People")).rawValue(4, 1), QStringLiteral("Cy"));

    // Each paste is one step, its links included.
    undo();
    EXPECT_EQ(items().displayValue(3, owner), QStringLiteral("Ana"));
    // The first undo brought back the link to Ana that the blank paste had cleared. This one takes
    // back the whole row paste, name and links together. The setCellValue call before the pastes
    // is not undone, so Ana is still expected in the file.
    undo();
    EXPECT_EQ(items().rawValue(2, name), QStringLiteral("Pen"));
    save();
    EXPECT_EQ(stored().displayValue(2, owner), QString());
    EXPECT_EQ(stored().displayValue(3, owner), QStringLiteral("Ana"));
}

TEST_F(Paste, ClipboardTextGoesWhereItsShapeSays)
{
    // In the case with semicolons, "b" and "d" fall into Qty, which takes numbers only, so B3
    // keeps its 5 while the names beside it change. In the quoted cases the comma belongs to the
    // value, so a single value is left, and it fills both cells when two are selected.
    const struct Case {
        const char* what;
        QString text;
        CellAddress from;
        CellAddress to;
        QList<std::pair<CellAddress, QString>> expected;
    } cases[] = {
        { "one line is split at its comma", QStringLiteral("Lid, 9"), CellAddress(2, name), CellAddress(2, name),
            { { CellAddress(2, name), QStringLiteral("Lid") }, { CellAddress(2, qty), QStringLiteral("9") } } },
        { "quotes keep a comma in one field", QStringLiteral("\"Hello, world\""), CellAddress(2, notes),
            CellAddress(2, notes), { { CellAddress(2, notes), QStringLiteral("Hello, world") } } },
        { "one value over a range", QStringLiteral("\"x,y\""), CellAddress(2, notes), CellAddress(3, notes),
            { { CellAddress(2, notes), QStringLiteral("x,y") }, { CellAddress(3, notes), QStringLiteral("x,y") } } },
        { "lines are split at their delimiter", QStringLiteral("a;b\nc;d"), CellAddress(2, name), CellAddress(2, name),
            { { CellAddress(2, name), QStringLiteral("a") }, { CellAddress(3, name), QStringLiteral("c") },
                { CellAddress(3, qty), QStringLiteral("5") } } },
        { "tabs split a line", QStringLiteral("Lid\t9"), CellAddress(4, name), CellAddress(4, name),
            { { CellAddress(4, name), QStringLiteral("Lid") }, { CellAddress(4, qty), QStringLiteral("9") } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store = builder().autosave(StoreBuilder::Autosave::longWaits).clipboard(clipboard).build();
        openProject();
        // The store was built with this clipboard object, so the text set here is what
        // pasteFromClipboard reads. The selection also has to be in place first, since the call
        // takes no target.
        clipboard->text = c.text;
        select(c.from, c.to);
        store->editing().pasteFromClipboard();
        save();
        for (const auto& [address, text] : c.expected) {
            EXPECT_EQ(items().rawValue(address.row, address.column), text) << address.a1Reference().toStdString();
            EXPECT_EQ(stored().rawValue(address.row, address.column), text) << address.a1Reference().toStdString();
        }
    }
}

TEST_F(Paste, AClipboardTableWhoseSpansWouldMakeMillionsOfCellsIsRefused)
{
    openProject();
    // A copy, not a reference, so it keeps the old cells to compare with even if the store's table
    // changes.
    const SpreadsheetSheet before = items();
    // 4 KB of markup for 20,000,000 places.
    clipboard->text = QStringLiteral("x");
    // Twenty cells of 1000 columns side by side make 20,000 columns. The 999 empty rows give the
    // row spans their full 1000 rows, because HTML cuts a rowspan off where the rows end. 20,000
    // by 1000 is 20,000,000.
    clipboard->written = QStringLiteral("<table><tr>")
        + QStringLiteral("<td colspan=1000 rowspan=1000>x</td>").repeated(20) + QStringLiteral("</tr>")
        + QStringLiteral("<tr></tr>").repeated(999) + QStringLiteral("</table>");
    select(CellAddress(2, name), CellAddress(2, name));
    // The plain text "x" on the same clipboard would fit, but the paste does not fall back to it:
    // the refusal must leave cells, row count, undo stack and dirty state as they were.
    EXPECT_FALSE(store->editing().pasteFromClipboard());
    EXPECT_EQ(store->statusText(), QStringLiteral("The copied table is too large to paste."));
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(items().cells(), before.cells());
    EXPECT_EQ(items().rowCountHint(), before.rowCountHint());
}

TEST_F(Paste, APasteWithoutUndoRecordsNoStep)
{
    openProject();
    PasteInput input;
    input.rows = { { "Card" } };
    // Targets mirror the shape of rows, here one row with one address for its one value, and the
    // anchor names the same cell.
    input.targets = { { CellAddress(5, name) } };
    input.anchorRow = 5;
    input.anchorColumn = name;
    input.statusText = QStringLiteral("Pasted 1 row");
    input.registerUndo = RegisterUndo::no;
    EXPECT_TRUE(store->editing().pasteText(input));
    EXPECT_EQ(items().rawValue(5, name), QStringLiteral("Card"));
    EXPECT_TRUE(store->undoStack().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
