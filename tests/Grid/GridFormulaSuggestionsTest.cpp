// Typing a formula into a cell of the shown grid: the list of functions follows the typed
// name, the keys and the mouse take an entry into the formula, the reference being typed is
// coloured in the editor and over its cells, and the commit closes open parentheses. Checked
// in the store afterwards. With ZAVOVOZ_SCREENSHOT_DIR set, the list's grabs are saved there.
#include "GridPointerFixture.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "Grid/FormulaSuggestionListView.h"

#include <QDir>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

namespace zavovoz::testing {
namespace {

// Gives the opaque colour that results from painting the token over the bottom colour. The token's
// own alpha is multiplied by the opacity, so an opaque token at 0.08 contributes 8 percent and the
// bottom 92.
QColor over(const ColorToken& token, double opacity, const QColor& bottom)
{
    const QColor top = token.resolved();
    const double a = top.alphaF() * opacity;
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
        float(top.greenF() * a + bottom.greenF() * (1 - a)), float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// Compares channel by channel and ignores alpha. With the default tolerance 100 matches 102 but
// not 103.
bool suggestionNear(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// Adds helpers for the editor, the suggestion list and the painted cells to the pointer fixture.
// The list can vanish or be rebuilt with any typed key, so tests ask for it again through list()
// and check it for null before use.
class GridFormulaSuggestionsTest : public GridPointerFixture {
protected:
    // The appearance is shared by the whole process, so the dark mode set by the last test would
    // otherwise reach the tests that run after it.
    void TearDown() override
    {
        Appearance::instance().setMode(AppearanceMode::light);
        GridPointerFixture::TearDown();
    }

    // Opens the in-cell editor on a display cell with its text selected.
    CellEditorField* edit(qint64 displayRow, qint64 displayColumn)
    {
        doubleClick(cellCentre(displayRow, displayColumn));
        // A missing editor is recorded here but still returned as null, so callers assert the
        // pointer before they type into it.
        CellEditorField* editor = grid().editors().editor();
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    FormulaSuggestionListView* list() const { return grid().formulaAssist().suggestionView(); }
    // A missing list and a list without entries both give an empty result; tests that care about
    // the difference check list() itself.
    QStringList shownNames() const
    {
        QStringList out;
        if (list()) {
            for (const FormulaSuggestion& entry : list()->suggestions())
                out.append(entry.name);
        }
        return out;
    }
    // Settles after the key, so that a commit, a closed editor or a moved list is in place before
    // the next check.
    void key(CellEditorField* editor, Qt::Key key)
    {
        QTest::keyClick(editor, key);
        settle();
    }
    // The geometry is in content coordinates. Taking off the scroll offset gives pixels of a
    // viewport grab: with the view scrolled down by 100, a cell at 150 is found at 50.
    QRect cellPixels(qint64 displayRow, qint64 displayColumn)
    {
        return grid()
            .displayGeometry(grid().renderSnapshot())
            .cellRect(displayRow, displayColumn)
            .translated(-grid().visibleRect().topLeft())
            .toRect();
    }
};

// Follows one formula from the first key on the grid to the stored text, with the list narrowing,
// refilling and closing on the way.
TEST_F(GridFormulaSuggestionsTest, TypedLettersFilterTheListAndTabTakesTheFirstEntryIntoTheFormula)
{
    showProject(10);
    // Typing on a selected cell starts its editor with the typed text.
    click(cellCentre(2, name));
    // The key goes to the grid because no editor exists yet; the later keys go to the editor it
    // opened.
    QTest::keyClick(&grid(), '=');
    CellEditorField* editor = grid().editors().editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("="));
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->suggestions().size(), 20);
    QTest::keyClicks(editor, QStringLiteral("SU"));
    ASSERT_TRUE(list());
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(shownNames(), QStringList({ "SUM(range)", "SUBSTITUTE(text, old, new)" }));
    // Under the editor, at the caret, two rows and a description line high.
    EXPECT_EQ(list()->geometry().top(), editor->geometry().bottom() + 1 + 4);
    // Two rows of 28 and the description line of 18 make a height of 74.
    EXPECT_EQ(list()->size(), QSize(318, 2 * 28 + 18));
    EXPECT_GT(list()->x(), editor->x());

    key(editor, Qt::Key_Tab);
    // The same editor must still be open: with the list shown, Tab takes an entry and does not
    // commit.
    ASSERT_EQ(grid().editors().editor(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("=SUM("));
    // The caret stands right behind the parenthesis, ready for the argument, as "=SUM(" has five
    // characters.
    EXPECT_EQ(editor->caretPosition(), 5);
    EXPECT_TRUE(editor->hasFocus());
    // After "(" every function that nests is offered.
    ASSERT_TRUE(list());
    // Two of the 20 functions offered after "=" are not offered inside a call.
    EXPECT_EQ(list()->suggestions().size(), 18);
    EXPECT_EQ(grid().formulaAssist().selectedSuggestionIndex(), 0);

    // A digit ends the name: the list goes, and Return commits the closed formula.
    QTest::keyClicks(editor, QStringLiteral("B2:B4"));
    EXPECT_EQ(list(), nullptr);
    key(editor, Qt::Key_Return);
    EXPECT_EQ(grid().editors().editor(), nullptr);
    // Display row 2 is stored row 3, because the header takes row 1. The typed text had no closing
    // parenthesis; the commit added it.
    EXPECT_EQ(storedText(3, name), QStringLiteral("=SUM(B2:B4)"));
}

TEST_F(GridFormulaSuggestionsTest, UpAndDownWrapAndReturnTakesTheHighlightedEntry)
{
    showProject(10);
    CellEditorField* editor = edit(2, notes);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("="));
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->suggestions().size(), 20);
    EXPECT_EQ(list()->suggestions().first().name, QStringLiteral("SUM(range)"));

    key(editor, Qt::Key_Up);
    // Going up from entry 0 wraps to the last of 20, entry 19, and going down from there returns
    // to 0.
    EXPECT_EQ(grid().formulaAssist().selectedSuggestionIndex(), 19);
    // The index is read from both the formula assist and the list view, since the two must agree
    // on what Return will take.
    EXPECT_EQ(list()->selectedIndex(), 19);
    // A scrolled list shows that the highlighted last row was brought into view.
    EXPECT_GT(list()->scrollView()->verticalScrollBar()->value(), 0);
    key(editor, Qt::Key_Down);
    EXPECT_EQ(grid().formulaAssist().selectedSuggestionIndex(), 0);
    // Returns to entry 19, so that Return takes the last entry and not the first, which would be
    // taken without any arrow key.
    key(editor, Qt::Key_Up);
    key(editor, Qt::Key_Return);
    ASSERT_EQ(grid().editors().editor(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("=AI.PROMPT(\"\", "));
    // The 12 characters up to and including the opening quote lie before the caret, so typing goes
    // between the two quotes.
    EXPECT_EQ(editor->caretPosition(), 12);
    // Inside the task's quotes nothing is offered, so the keys are the editor's again.
    EXPECT_EQ(list(), nullptr);
    // These letters would match SUM and SUBSTITUTE outside quotes.
    QTest::keyClicks(editor, QStringLiteral("Sum up"));
    EXPECT_EQ(list(), nullptr);
    key(editor, Qt::Key_Escape);
    EXPECT_EQ(grid().editors().editor(), nullptr);
    // Escape dropped the edit, so the cell still holds the text it was made with. Record 1 lies in
    // row 3.
    EXPECT_EQ(storedText(3, notes), cellText(1, notes));
}

TEST_F(GridFormulaSuggestionsTest, ThePointerHighlightsARowForTabAndAClickTakesItWithTheEditorKeepingTheKeys)
{
    showProject(10);
    CellEditorField* editor = edit(2, notes);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("=L"));
    ASSERT_TRUE(list());
    EXPECT_EQ(shownNames(), QStringList({ "LEFT(text, [numChars])", "LEN(text)", "LOWER(text)" }));
    FormulaSuggestionRowsView* rows = list()->rowsView();
    // Rows count from 0, so this is LOWER. Moving the pointer only highlights; the formula changes
    // with the Tab below.
    QTest::mouseMove(rows, rows->rowRect(2).center().toPoint());
    EXPECT_EQ(grid().formulaAssist().selectedSuggestionIndex(), 2);
    key(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->text(), QStringLiteral("=LOWER("));

    // Only the name being typed filters the list; the "=LOWER(" before it does not count.
    QTest::keyClicks(editor, QStringLiteral("TR"));
    ASSERT_TRUE(list());
    // A press on the list's border, or below its rows, ends nothing.
    QTest::mouseClick(list(), Qt::LeftButton, {}, QPoint(list()->width() / 2, 0));
    QTest::mouseClick(list()->scrollView()->viewport(), Qt::LeftButton, {},
        QPoint(20, list()->scrollView()->viewport()->height() - 1));
    settle();
    ASSERT_EQ(grid().editors().editor(), editor);
    ASSERT_TRUE(list());
    // The list has closed and opened again since the rows were first fetched, so the earlier
    // pointer is not used any more.
    rows = list()->rowsView();
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(0).center().toPoint());
    settle();
    ASSERT_EQ(grid().editors().editor(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("=LOWER(TRIM("));
    // The click landed on the list, yet the editor must keep the focus, or the keys typed next
    // would not belong to the formula.
    EXPECT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("A1"));
    // "A1" closed the list, so this time Tab commits. Two calls are open, and both parentheses are
    // added.
    key(editor, Qt::Key_Tab);
    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(storedText(3, notes), QStringLiteral("=LOWER(TRIM(A1))"));
}

TEST_F(GridFormulaSuggestionsTest, WithoutEntriesTheKeysKeepTheirMeaning)
{
    showProject(10);
    CellEditorField* editor = edit(2, notes);
    ASSERT_TRUE(editor);
    // Text that is no formula never shows the list.
    QTest::keyClicks(editor, QStringLiteral("SU"));
    EXPECT_EQ(list(), nullptr);
    key(editor, Qt::Key_Return);
    EXPECT_EQ(storedText(3, notes), QStringLiteral("SU"));

    editor = edit(3, notes);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("=IF(A1>0, CH"));
    EXPECT_EQ(list(), nullptr) << "a URL check is offered only as the whole formula";
    // With no entry to take, Tab ends the edit. The unfinished name is stored as typed, and only
    // the parenthesis is added.
    key(editor, Qt::Key_Tab);
    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(storedText(4, notes), QStringLiteral("=IF(A1>0, CH)"));
}

TEST_F(GridFormulaSuggestionsTest, NearTheBottomTheListOpensAboveTheEditorBelowTheHeader)
{
    // Forty records are needed for display row 18 to exist; the other tests make do with 10.
    showProject(40);
    CellEditorField* editor = edit(18, notes);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("="));
    ASSERT_TRUE(list());
    // The bottom of a QRect is its last pixel row, hence the + 1; the 4 is the gap to the editor.
    EXPECT_EQ(list()->geometry().bottom() + 1 + 4, editor->geometry().top());
    // All 20 entries match, but the list shows eight rows at most: 8 * 28 + 18 is 242, and the
    // rest is scrolled to.
    EXPECT_EQ(list()->height(), 8 * 28 + 18);
    EXPECT_GE(list()->geometry().top(), 38 + 4);
}

TEST_F(GridFormulaSuggestionsTest, TheTypedReferenceIsColouredInTheEditorAndOverItsCells)
{
    showProject(10);
    CellEditorField* editor = edit(5, notes);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("=SUM(B2:C3"));
    // The reference counts stored rows, with the header as row 1, and not display rows.
    EXPECT_EQ(grid().formulaAssist().referenceRange(), range(2, 2, 3, 3));
    EXPECT_EQ(grid().formulaAssist().referenceAnchor(), CellAddress(2, 2));
    const QList<QTextEdit::ExtraSelection> marks = editor->extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.first().cursor.selectedText(), QStringLiteral("B2:C3"));
    EXPECT_EQ(marks.first().format.foreground().color(), DesignTokens::gold.resolved());

    settle();
    const QImage image = grid().viewport()->grab().toImage();
    const QColor background = DesignTokens::appBackground.resolved();
    // B2:C3 covers display rows 1 and 2 in columns 2 and 3, so this is its last cell, and the cell
    // at row 3, column 4 lies just past that corner. Samples are taken 4 pixels in from the cell's
    // edge to stay off the lines.
    const QRect inside = cellPixels(2, 3);
    EXPECT_TRUE(suggestionNear(
        image.pixelColor(inside.left() + 4, inside.top() + 4), over(DesignTokens::gold, 0.08, background)));
    const QRect outside = cellPixels(3, 4);
    EXPECT_TRUE(suggestionNear(image.pixelColor(outside.left() + 4, outside.top() + 4), background));

    // An argument that reads as no range keeps the last reference but loses the colour:
    // "B2:C" keeps B2:C3, "B2:" reads as B2, and "B" and "" keep B2.
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(grid().formulaAssist().referenceRange(), range(2, 2, 3, 3));
    EXPECT_TRUE(editor->extraSelections().isEmpty());
    // The first Backspace left "B2:C"; these four go through "B2:", "B2" and "B" to an empty
    // argument.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->text(), QStringLiteral("=SUM("));
    EXPECT_EQ(grid().formulaAssist().referenceRange(), range(2, 2, 2, 2));
    EXPECT_TRUE(editor->extraSelections().isEmpty());
    QTest::keyClicks(editor, QStringLiteral("A1"));
    EXPECT_EQ(grid().formulaAssist().referenceRange(), range(1, 1, 1, 1));
    // No reference at all once the formula is gone.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("plain"));
    EXPECT_FALSE(grid().formulaAssist().referenceRange().has_value());
    EXPECT_FALSE(grid().formulaAssist().referenceAnchor().has_value());
}

TEST_F(GridFormulaSuggestionsTest, AReferenceThatNamesTheHeaderRowIsDrawnOverItsOwnCellsNotFromTheEditedCell)
{
    showProject(10);
    CellEditorField* editor = edit(6, notes);
    ASSERT_TRUE(editor);
    // A1 is the header row, which the grid does not show: the range is drawn from the first
    // record's row, not from the cell being edited.
    QTest::keyClicks(editor, QStringLiteral("=SUM(A1:B3"));
    // The range is given as first row, first column, last row, last column: A1:B3 is rows 1 to 3
    // in columns 1 and 2.
    EXPECT_EQ(grid().formulaAssist().referenceRange(), range(1, 1, 3, 2));
    settle();
    const QImage image = grid().viewport()->grab().toImage();
    const QColor background = DesignTokens::appBackground.resolved();
    const QColor marked = over(DesignTokens::gold, 0.08, background);
    // Without the header the range covers display rows 1 and 2, and these are its two opposite
    // corners.
    for (const CellAddress& cell : { CellAddress(1, 1), CellAddress(2, 2) }) {
        const QRect inside = cellPixels(cell.row, cell.column);
        EXPECT_TRUE(suggestionNear(image.pixelColor(inside.left() + 4, inside.top() + 4), marked))
            << cell.row << "," << cell.column;
    }
    // One cell lies below the range, one diagonally past it, and one right beside the edited cell
    // in row 6, column 6. The last would be tinted if the range were drawn from the edited cell.
    for (const CellAddress& cell : { CellAddress(3, 2), CellAddress(4, 3), CellAddress(5, 5) }) {
        const QRect outside = cellPixels(cell.row, cell.column);
        EXPECT_TRUE(suggestionNear(image.pixelColor(outside.left() + 4, outside.top() + 4), background))
            << cell.row << "," << cell.column;
    }
}

TEST_F(GridFormulaSuggestionsTest, TheListAndTheColouredReferenceAsTheyLook)
{
    // Without a folder nothing is saved, but the colour checks still run.
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    // The project is opened once; each pass below only shows a new window on the same store.
    openProject(createProject(40));
    for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            showGrid(size);
            CellEditorField* editor = edit(4, notes);
            ASSERT_TRUE(editor);
            QTest::keyClicks(editor, QStringLiteral("=SUM(B2:C3) + MI"));
            ASSERT_TRUE(list());
            QTest::mouseMove(list()->rowsView(), list()->rowsView()->rowRect(1).center().toPoint());
            settle();
            const QImage image = window()->grab().toImage();
            // Size and appearance are part of the file name, so the four grabs do not overwrite
            // each other.
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(QStringLiteral("formula-suggestions-%1x%2-%3.png")
                                                    .arg(size.width())
                                                    .arg(size.height())
                                                    .arg(Appearance::rawValue(mode))));
            // The list's own background and border, in the appearance shown.
            const QPoint inList = list()->mapTo(window(), QPoint(list()->width() - 6, list()->height() - 4));
            // The point lies near the lower right corner, in the description line. The flat
            // background there must match exactly, while the border below is allowed 12 per
            // channel.
            EXPECT_EQ(image.pixelColor(inList), DesignTokens::appBackground.resolved());
            const QPoint onBorder = list()->mapTo(window(), QPoint(list()->width() / 2, 0));
            EXPECT_TRUE(suggestionNear(image.pixelColor(onBorder), DesignTokens::border.resolved(), 12));
            key(editor, Qt::Key_Escape);
        }
    }
}

} // namespace
} // namespace zavovoz::testing
