// Activating cells: the in-cell editor opened by a double-click and what its keys commit, the
// choice by field type, the checkbox toggle, the column-name editor, and edits that outlive a
// switch of table; checked in the store afterwards.
#include "GridPointerFixture.h"

#include "Grid/CellEditorField.h"
#include "Model/Workbook.h"
#include "TestSupport/StoreContextAccess.h"

#include <QLineEdit>
#include <QPointer>

namespace zavovoz::testing {
namespace {

// The tests reach an in-cell editor by two routes: real double-clicks and key presses, or
// activate(), which writes the selection straight into the store and then asks the grid to edit
// it. Either way the result is read back from the store, not from the widget. Two row counts are
// in play: display row 1 is sheet row 2 and shows record 0 of the sample data, because sheet row 1
// holds the field names. A click on display row 2 is therefore checked with storedText(3, ...) and
// cellText(1, ...).
class GridActivationTest : public GridPointerFixture {
protected:
    // The selected cell activated with an optional typed text; the editor it opened, if any.
    CellEditorField* activate(const CellAddress& cell, const std::optional<QString>& typed = std::nullopt)
    {
        // The selection must be in place before beginEditingSelectedCell, which is given no
        // address. The cell is set both as the selected cell and as a one-cell range, so the two
        // agree.
        storeContext(*store).setSelectedCell(ViewCell(cell));
        storeContext(*store).setSelectedRange(CellRange(cell, cell));
        grid().beginEditingSelectedCell(typed);
        // Null here means that no in-cell text editor is open.
        return grid().editors().editor();
    }
    QPointF checkbox(qint64 displayRow) { return cellCentre(displayRow, done); }
};

TEST_F(GridActivationTest, ADoubleClickOpensTheEditorOverTheCellAndReturnWritesIt)
{
    showProject(10);
    doubleClick(cellCentre(1, notes));
    const QPointer<CellEditorField> editor = grid().editors().editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(grid().editors().editingAddress(), CellAddress(2, notes));
    EXPECT_EQ(editor->text(), cellText(0, notes));
    // The old text opens fully selected, so the first key typed replaces it. That is why the store
    // later holds exactly "Call back" and not the old text with an addition.
    EXPECT_EQ(editor->textCursor().selectedText(), cellText(0, notes));
    EXPECT_TRUE(editor->hasFocus());
    // The rectangle is 170 by 34 around the cell's centre, hence the offsets of 85 and 17, moved
    // into viewport coordinates to match the editor's geometry. The check asks for an overlap
    // only, so the editor may be larger than the cell.
    const QRect cell = QRectF(grid().viewportPoint(cellCentre(1, notes)) - QPointF(85, 17), QSizeF(170, 34)).toRect();
    EXPECT_TRUE(editor->geometry().intersects(cell));

    QTest::keyClicks(editor, QStringLiteral("Call back"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(storedText(2, notes), QStringLiteral("Call back"));
    // Return leaves the selection on the edited cell; it does not move down a row.
    EXPECT_EQ(store->selectedCell(), ViewCell(2, notes));
    EXPECT_TRUE(grid().hasFocus());

    doubleClick(cellCentre(1, notes));
    ASSERT_TRUE(grid().editors().editor());
    QTest::keyClicks(grid().editors().editor(), QStringLiteral("never kept"));
    // Escape discards the typed text, so the store still holds what the first half of the test
    // committed.
    QTest::keyClick(grid().editors().editor(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(storedText(2, notes), QStringLiteral("Call back"));
}

TEST_F(GridActivationTest, APressOnAnotherCellWritesTheTypedTextFirstThenSelects)
{
    showProject(10);
    doubleClick(cellCentre(2, name));
    ASSERT_TRUE(grid().editors().editor());
    QTest::keyClicks(grid().editors().editor(), QStringLiteral("Renamed item"));
    // One press does two jobs: the text goes to sheet row 3, where the editor was open, and the
    // selection goes to display row 4, which is sheet row 5.
    click(cellCentre(4, name));
    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(storedText(3, name), QStringLiteral("Renamed item"));
    EXPECT_EQ(store->selectedCell(), ViewCell(5, name));
}

TEST_F(GridActivationTest, TheFieldTypeDecidesWhetherTheEditorOpens)
{
    showProject(10);
    // The refused character opens nothing; the status text is what tells the user why.
    EXPECT_EQ(activate(CellAddress(3, amount), QStringLiteral("x")), nullptr);
    EXPECT_EQ(store->statusText(), QStringLiteral("Number fields only accept numbers"));

    // A lone minus sign is not yet a number but can begin one, so it is let through. The caret
    // stands after it, at 1, so that the digits typed next follow the sign.
    CellEditorField* editor = activate(CellAddress(3, amount), QStringLiteral("-"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("-"));
    EXPECT_EQ(editor->caretPosition(), 1);
    EXPECT_EQ(editor->inputConstraint, CellEditorField::InputConstraint::number);
    QTest::keyClick(editor, Qt::Key_Escape);

    // A typed character opens the text editor on a select cell; no text asks for its picker.
    editor = activate(CellAddress(3, stage), QStringLiteral("7"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("7"));
    EXPECT_EQ(editor->inputConstraint, CellEditorField::InputConstraint::unrestricted);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(activate(CellAddress(3, stage)), nullptr);
    EXPECT_EQ(activate(CellAddress(3, due)), nullptr);
    EXPECT_EQ(activate(CellAddress(3, done), QStringLiteral("x")), nullptr);
    // Sheet row 3 shows record 1, so this proves that the typed character did not toggle the box
    // either.
    EXPECT_EQ(storedText(3, done), cellText(1, done));

    // The header row holds the field names and is edited as text whatever the type.
    editor = activate(CellAddress(1, amount));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), fieldName(amount));
    EXPECT_EQ(editor->inputConstraint, CellEditorField::InputConstraint::unrestricted);
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    // The "7" typed into this select cell was dropped by Escape, so the sample value is still
    // there.
    EXPECT_EQ(storedText(3, stage), cellText(1, stage));
}

TEST_F(GridActivationTest, CheckboxesToggleOncePerPressOnTheBoxAndOnceForADoubleClickBesideIt)
{
    showProject(10);
    ASSERT_EQ(storedText(3, done), QStringLiteral("false"));
    click(checkbox(2));
    EXPECT_EQ(storedText(3, done), QStringLiteral("true"));
    EXPECT_EQ(store->selectedCell(), ViewCell(3, done));

    ASSERT_EQ(storedText(2, done), QStringLiteral("true"));
    // The point lies 50 points beside the box. The whole double-click counts as one toggle here,
    // true to false; a toggle for each of its presses would have ended at true again.
    doubleClick(checkbox(1) + QPointF(50, 0));
    EXPECT_EQ(storedText(2, done), QStringLiteral("false"));

    ASSERT_EQ(storedText(4, done), QStringLiteral("false"));
    // On the box itself each press toggles, so the value goes false, true, false and ends where it
    // began. The single click above is what shows that one press does change it.
    doubleClick(checkbox(3));
    EXPECT_EQ(storedText(4, done), QStringLiteral("false"));
    EXPECT_EQ(grid().editors().editor(), nullptr);
}

TEST_F(GridActivationTest, ADoubleClickOnAHeaderRenamesItsField)
{
    showProject(10);
    doubleClick(headerCentre(amount));
    // The column-name editor is held apart from the cell editor, so it has its own accessor.
    const QPointer<CellEditorField> editor = grid().editors().headerEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(grid().editors().editingHeaderColumn(), amount);
    EXPECT_EQ(editor->textCursor().selectedText(), fieldName(amount));
    QTest::keyClicks(editor, QStringLiteral("Cost"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(grid().editors().headerEditor(), nullptr);
    EXPECT_EQ(store->workbook().activeSheet().fieldName(amount), QStringLiteral("Cost"));
    // Renaming the field leaves the values under it alone.
    EXPECT_EQ(storedText(3, amount), cellText(1, amount));
}

TEST_F(GridActivationTest, TextTypedBeforeASwitchOfTableStaysWithTheTableItWasTypedIn)
{
    showProject(5, { QStringLiteral("Items"), QStringLiteral("Orders") });
    doubleClick(cellCentre(1, notes));
    ASSERT_TRUE(grid().editors().editor());
    QTest::keyClicks(grid().editors().editor(), QStringLiteral("Typed in Items"));

    // The table changes while the editor is still open. The editor closes and its text is written
    // to neither table: row 2 keeps its sample text in both.
    selectTable(QStringLiteral("Orders"));
    settle();
    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(storedText(QStringLiteral("Orders"), 2, notes), cellText(0, notes));
    EXPECT_EQ(storedText(QStringLiteral("Items"), 2, notes), cellText(0, notes));

    // Leaving the grid for another control (the sidebar's, say) writes the text at once, into
    // the table it was typed in, before anything else can change the active table.
    doubleClick(cellCentre(2, name));
    ASSERT_TRUE(grid().editors().editor());
    QTest::keyClicks(grid().editors().editor(), QStringLiteral("Typed in Orders"));
    // The line edit is a child of window(), which owns and deletes it. It is shown before it is
    // given the focus, since a hidden widget cannot hold it.
    auto* elsewhere = new QLineEdit(window());
    elsewhere->show();
    elsewhere->setFocus();
    settle();
    EXPECT_EQ(grid().editors().editor(), nullptr);
    // The switch comes only after the focus change has committed the text, so row 3 differs in
    // Orders and keeps its sample name in Items.
    selectTable(QStringLiteral("Items"));
    settle();
    EXPECT_EQ(storedText(QStringLiteral("Orders"), 3, name), QStringLiteral("Typed in Orders"));
    EXPECT_EQ(storedText(QStringLiteral("Items"), 3, name), cellText(1, name));
}

} // namespace
} // namespace zavovoz::testing
