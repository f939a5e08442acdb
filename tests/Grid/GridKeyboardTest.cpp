// The grid's keys and edit commands on a shown grid: moves (no upper bound), Shift and
// Ctrl-Shift-Down, select all, typing into a cell, clearing with undo and redo, copy with
// its marker, cut, paste, and the mends (a cut whose copy failed clears nothing; one line
// without a tab is one value). Checked in the store.
#include "GridFieldTypesProject.h"
#include "GridKeysFixture.h"

#include "Model/Workbook.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Views/StoreGridData.h"

namespace zavovoz::testing {
namespace {

class GridKeyboardTest : public GridKeysFixture { };

constexpr qint64 keyboardRecords = 8;

TEST_F(GridKeyboardTest, ArrowsTabAndShiftMoveTheSelectedCellNeverBelowOneButPastTheEnd)
{
    show(keyboardRecords);
    const struct Case {
        const char* what;
        CellAddress from;
        int key;
        Qt::KeyboardModifiers modifiers;
        CellAddress to;
    } cases[] = {
        { "up on the first row stays", CellAddress(2, 1), Qt::Key_Up, {}, CellAddress(2, 1) },
        { "left on the first column stays", CellAddress(2, 1), Qt::Key_Left, {}, CellAddress(2, 1) },
        { "down", CellAddress(3, 2), Qt::Key_Down, {}, CellAddress(4, 2) },
        { "shift-down moves like down", CellAddress(3, 2), Qt::Key_Down, Qt::ShiftModifier, CellAddress(4, 2) },
        { "right past the last column", CellAddress(3, fieldCount), Qt::Key_Right, {}, CellAddress(3, fieldCount + 1) },
        { "and on from there", CellAddress(3, fieldCount + 1), Qt::Key_Right, {}, CellAddress(3, fieldCount + 2) },
        { "down past the last row", CellAddress(keyboardRecords + 2, 1), Qt::Key_Down, {},
            CellAddress(keyboardRecords + 3, 1) },
        { "tab on the last column does not wrap", CellAddress(3, fieldCount), Qt::Key_Tab, {},
            CellAddress(3, fieldCount + 1) },
        { "shift-tab moves left", CellAddress(3, 3), Qt::Key_Tab, Qt::ShiftModifier, CellAddress(3, 2) },
        { "backtab moves left", CellAddress(3, 3), Qt::Key_Backtab, {}, CellAddress(3, 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.from, CellAddress(c.from.row + 1, c.from.column));
        key(c.key, c.modifiers);
        EXPECT_EQ(store->selectedCell(), ViewCell(c.to));
        EXPECT_EQ(selectedRange(), CellRange(c.to, c.to));
        EXPECT_TRUE(grid().hasFocus());
    }
    select(CellAddress(3, amount));
    key(Qt::Key_Down);
    EXPECT_EQ(store->gridSession().formulaText(), cellText(2, amount));
}

TEST_F(GridKeyboardTest, CtrlShiftDownExtendsToTheLastRowAndCtrlASelectsEverything)
{
    show(keyboardRecords);
    select(CellAddress(3, due), CellAddress(5, notes));
    key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(store->selectedCell(), ViewCell(3, due));
    EXPECT_EQ(selectedRange(), CellRange(CellAddress(3, due), CellAddress(lastRow(), due)));

    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(store->selectedCell(), ViewCell(2, 1));
    EXPECT_EQ(selectedRange(), CellRange(CellAddress(2, 1), CellAddress(lastRow(), fieldCount)));
    EXPECT_EQ(store->gridSession().formulaText(), cellText(0, name));
}

TEST_F(GridKeyboardTest, TypingStartsAnEditWithTheKeyAndReturnStartsOneWithTheCellsText)
{
    show(keyboardRecords);
    select(CellAddress(3, notes));
    key(Qt::Key_Q);
    ASSERT_TRUE(grid().editors().editor());
    EXPECT_EQ(grid().editors().editor()->text(), QStringLiteral("q"));
    QTest::keyClick(grid().editors().editor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(storedText(3, notes), QStringLiteral("q"));

    select(CellAddress(2, name));
    key(Qt::Key_Return);
    ASSERT_TRUE(grid().editors().editor());
    EXPECT_EQ(grid().editors().editor()->text(), cellText(0, name));
    QTest::keyClick(grid().editors().editor(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(storedText(2, name), cellText(0, name));
}

TEST_F(GridKeyboardTest, DeleteClearsTheRangeAndTheUndoKeysTakeItBackAndRedoIt)
{
    show(keyboardRecords);
    EXPECT_FALSE(grid().validateEditCommand(SpreadsheetGridView::EditCommand::undo));
    EXPECT_FALSE(grid().validateEditCommand(SpreadsheetGridView::EditCommand::redo));
    select(CellAddress(2, name), CellAddress(3, amount));
    key(Qt::Key_Delete);
    const auto cleared = [&] { return storedText(2, name).isEmpty() && storedText(3, amount).isEmpty(); };
    const auto kept
        = [&] { return storedText(2, name) == cellText(0, name) && storedText(3, amount) == cellText(1, amount); };
    ASSERT_TRUE(waitFor(cleared));
    EXPECT_EQ(storedText(4, name), cellText(2, name));
    EXPECT_TRUE(grid().validateEditCommand(SpreadsheetGridView::EditCommand::undo));

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitFor(kept));
    EXPECT_TRUE(grid().validateEditCommand(SpreadsheetGridView::EditCommand::redo));
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitFor(cleared));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitFor(kept));
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(waitFor(cleared));

    select(CellAddress(4, name));
    key(Qt::Key_Backspace);
    EXPECT_TRUE(waitFor([&] { return storedText(4, name).isEmpty(); }));
}

TEST_F(GridKeyboardTest, DeleteOverLinkCellsIsOneStepThatTheUndoKeysTakeBackAndRedoWithTheLinks)
{
    using Tasks = GridFieldTypesProject;
    openProject(repository->createProject(Tasks::workbook()));
    showGrid();
    grid().setFocus();
    // What the grid shows of the first two records' names and owners, and how many records
    // each owner list holds in the project file.
    const auto shown = [&] {
        QStringList texts;
        for (const qint64 row : { 2, 3 }) {
            for (const qint64 column : { Tasks::name, Tasks::owner })
                texts.append(store->gridData().displayValue(ViewCell(row, column)));
        }
        return texts;
    };
    const auto linkCounts = [&] {
        const SpreadsheetSheet& tasks = store->workbook().activeSheet();
        QList<qsizetype> counts;
        for (const qint64 row : { 2, 3 }) {
            counts.append(
                repository
                    ->linkedRecordIDs(*tasks.recordID(row), *tasks.fieldID(Tasks::owner), *store->activeProjectID())
                    .size());
        }
        return counts;
    };
    const auto engineDone = [&] { return !store->gridSession().bulkTableEditState().has_value(); };
    const QStringList before = shown();
    ASSERT_EQ(before.at(1), QStringLiteral("Ada Lovelace"));
    ASSERT_EQ(before.at(3), QStringLiteral("Grace Hopper, Alan Turing"));
    const QStringList cleared { QString(), QString(), QString(), QString() };
    const qsizetype steps = store->undoStack().size();

    select(CellAddress(2, Tasks::name), CellAddress(3, Tasks::owner));
    key(Qt::Key_Delete);
    ASSERT_TRUE(waitFor(engineDone, 30000));
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    EXPECT_EQ(shown(), cleared);
    EXPECT_EQ(linkCounts(), (QList<qsizetype> { 0, 0 }));

    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitFor(engineDone, 30000));
    EXPECT_EQ(store->undoStack().size(), steps);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(linkCounts(), (QList<qsizetype> { 1, 2 }));

    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(waitFor(engineDone, 30000));
    EXPECT_EQ(shown(), cleared);
    EXPECT_EQ(linkCounts(), (QList<qsizetype> { 0, 0 }));
}

TEST_F(GridKeyboardTest, CopyWritesTheRawTextsAndMarksTheRangeUntilTheClipboardChanges)
{
    show(keyboardRecords);
    store->editing().setCellValue(QStringLiteral("=LEN(A2)"), ViewCell(3, notes));
    select(CellAddress(3, due), CellAddress(2, notes));
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); // the letter counts, not the case
    const QString copied = cellText(0, due) + "\t" + cellText(0, done) + "\t" + cellText(0, stage) + "\t"
        + cellText(0, notes) + "\n" + cellText(1, due) + "\t" + cellText(1, done) + "\t" + cellText(1, stage)
        + "\t=LEN(A2)";
    EXPECT_EQ(clipboard->text, copied);
    ASSERT_TRUE(clipboard->markup);
    EXPECT_TRUE(clipboard->markup->contains(QStringLiteral("<td>=LEN(A2)</td>")));
    EXPECT_EQ(store->statusText(), QStringLiteral("Copied C2:F3"));
    ASSERT_TRUE(grid().copiedSelection().marker());
    EXPECT_EQ(grid().copiedSelection().marker()->range, CellRange(CellAddress(2, due), CellAddress(3, notes)));
    EXPECT_EQ(grid().copiedSelection().marker()->copiedText, copied);
    EXPECT_TRUE(grid().copiedSelection().isAnimating());

    // The dashes move while the copy is on the clipboard, also after the same text came back.
    EXPECT_TRUE(waitFor([&] { return grid().copiedSelection().dashPhase() >= 2; }));
    clipboard->copyElsewhere(copied);
    const double phase = grid().copiedSelection().dashPhase();
    EXPECT_TRUE(waitFor([&] { return grid().copiedSelection().dashPhase() != phase; }));
    EXPECT_TRUE(grid().copiedSelection().marker());

    // A second copy replaces the marker.
    select(CellAddress(2, name));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(grid().copiedSelection().marker()->range, CellRange(CellAddress(2, name), CellAddress(2, name)));

    clipboard->copyElsewhere(QStringLiteral("from another program"));
    EXPECT_TRUE(waitFor([&] { return !grid().copiedSelection().marker() && !grid().copiedSelection().isAnimating(); }));
}

TEST_F(GridKeyboardTest, AQuoteInACellIsCopiedAsItReadsAndOnlyACellOfSeveralLinesIsQuoted)
{
    show(keyboardRecords);
    store->editing().setCellValue(QStringLiteral("5\" screen"), ViewCell(2, notes));
    select(CellAddress(2, notes));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text, QStringLiteral("5\" screen"));

    store->editing().setCellValue(QStringLiteral("top\nbottom"), ViewCell(2, stage));
    select(CellAddress(2, stage), CellAddress(2, notes));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text, QStringLiteral("\"top\nbottom\"\t5\" screen"));
    // The plain text alone pastes back as the two cells.
    clipboard->copyElsewhere(clipboard->text.value_or(QString()));
    select(CellAddress(3, stage));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return storedText(3, notes) == QStringLiteral("5\" screen"); }));
    EXPECT_EQ(storedText(3, stage), QStringLiteral("top\nbottom"));
}

TEST_F(GridKeyboardTest, EscapeRemovesOnlyTheMarkerAndThenGoesOn)
{
    show(keyboardRecords);
    select(CellAddress(2, name));
    key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(grid().copiedSelection().marker());
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid().copiedSelection().marker());
    EXPECT_FALSE(grid().copiedSelection().isAnimating());
    EXPECT_EQ(store->selectedCell(), ViewCell(2, name));
    EXPECT_FALSE(grid().performEditCommand(SpreadsheetGridView::EditCommand::cancel));
}

TEST_F(GridKeyboardTest, PasteFillsARangeWithOneValueElsePastesAtTheSelectedCell)
{
    show(keyboardRecords);
    clipboard->copyElsewhere(QStringLiteral("7"));
    select(CellAddress(2, name), CellAddress(4, amount));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] {
        for (qint64 row = 2; row <= 4; ++row) {
            if (storedText(row, name) != QStringLiteral("7") || storedText(row, amount) != QStringLiteral("7"))
                return false;
        }
        return true;
    }));
    EXPECT_EQ(storedText(5, name), cellText(3, name));

    // The rows land at the selected cell even when it is the range's bottom corner.
    clipboard->copyElsewhere(QStringLiteral("top\nbottom"));
    select(CellAddress(6, name), CellAddress(5, name));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return storedText(7, name) == QStringLiteral("bottom"); }));
    EXPECT_EQ(storedText(5, name), cellText(3, name));
    EXPECT_EQ(storedText(6, name), QStringLiteral("top"));

    // One line without a tab is split at its delimiter as a file would be; quotes keep a
    // comma in its field, and the neighbour then keeps its text.
    clipboard->copyElsewhere(QStringLiteral("Lid, 9"));
    select(CellAddress(2, name));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return storedText(2, amount) == QStringLiteral("9"); }));
    EXPECT_EQ(storedText(2, name), QStringLiteral("Lid"));
    clipboard->copyElsewhere(QStringLiteral("\"Hello, world\""));
    select(CellAddress(2, notes));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(storedText(2, notes), QStringLiteral("Hello, world"));
    EXPECT_EQ(storedText(2, notes + 1), QString());
    EXPECT_EQ(store->workbook().activeSheet().columnCountHint(), fieldCount);
}

TEST_F(GridKeyboardTest, PasteTakesTheHtmlTableBeforeThePlainTextAndEndsTheMarker)
{
    show(keyboardRecords);
    select(CellAddress(2, notes));
    key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(grid().copiedSelection().marker());
    clipboard->copyElsewhere(QStringLiteral("plain\tform"),
        QStringLiteral("<meta charset='utf-8'><table><tbody><tr><td>first &amp; one</td></tr>"
                       "<tr><td>second<br>line</td></tr></tbody></table>"));
    select(CellAddress(3, name));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return storedText(4, name) == QStringLiteral("second\nline"); }));
    EXPECT_EQ(storedText(3, name), QStringLiteral("first & one"));
    EXPECT_EQ(storedText(3, amount), cellText(1, amount));
    EXPECT_FALSE(grid().copiedSelection().marker());
}

TEST_F(GridKeyboardTest, ACutWhoseCopyFailedLeavesTheCells)
{
    show(keyboardRecords);
    select(CellAddress(2, name), CellAddress(2, amount));
    clipboard->refuses = true;
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(storedText(2, name), cellText(0, name));
    EXPECT_EQ(storedText(2, amount), cellText(0, amount));
    EXPECT_FALSE(grid().copiedSelection().marker());
    EXPECT_FALSE(store->statusText().startsWith(QStringLiteral("Copied")));
    EXPECT_FALSE(clipboard->text);

    clipboard->refuses = false;
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text, cellText(0, name) + "\t" + cellText(0, amount));
    EXPECT_TRUE(waitFor([&] { return storedText(2, name).isEmpty() && storedText(2, amount).isEmpty(); }));
    EXPECT_TRUE(grid().copiedSelection().marker());
}

} // namespace
} // namespace zavovoz::testing
