// Editing on the shown grid: the in-cell editor's keys and growth, the switch to the expanded
// editor and what it commits (never into another table), the grid's one popover with its
// placement and click-through, the new-column popover and field renames; checked in the store.
#include "GridPointerFixture.h"

#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFieldChrome.h"
#include "Grid/CellEditorField.h"
#include "Grid/CellExpansionEditorView.h"
#include "Grid/CellExpansionTextView.h"
#include "Grid/ColumnCreationPopoverView.h"
#include "Grid/GridPopover.h"
#include "Model/Workbook.h"
#include "TestSupport/StoreContextAccess.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace zavovoz::testing {
namespace {

// Counts the presses that reach it.
class PressTarget : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

class GridEditingTest : public GridPointerFixture {
protected:
    CellEditorField* activate(const CellAddress& cell, const std::optional<QString>& typed = std::nullopt)
    {
        storeContext(*store).setSelectedCell(ViewCell(cell));
        storeContext(*store).setSelectedRange(CellRange(cell, cell));
        grid().beginEditingSelectedCell(typed);
        return grid().editors().editor();
    }
    CellExpansionEditorView* expandedEditor() const
    {
        QWidget* popover = grid().popovers().popover();
        return popover && popover->isVisible() ? popover->findChild<CellExpansionEditorView*>() : nullptr;
    }
    ColumnCreationPopoverView* columnPopover() const
    {
        QWidget* popover = grid().popovers().popover();
        return popover && popover->isVisible() ? popover->findChild<ColumnCreationPopoverView*>() : nullptr;
    }
    int shownPopovers() const
    {
        int shown = 0;
        for (const GridPopover* popover : window()->findChildren<GridPopover*>())
            shown += popover->isVisible() ? 1 : 0;
        return shown;
    }
    QPointF addColumnStrip() { return grid().displayGeometry(grid().renderSnapshot()).addColumnStripRect().center(); }
    double rowHeight() const { return grid().layout().rowHeight; }
};

TEST_F(GridEditingTest, TabCommitsTheTypedTextAndRefusedKeysLeaveTheEditorOpen)
{
    showProject(10);
    doubleClick(cellCentre(3, name));
    ASSERT_TRUE(grid().editors().editor());
    QTest::keyClicks(grid().editors().editor(), QStringLiteral("Renamed"));
    QTest::keyClick(grid().editors().editor(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(storedText(4, name), QStringLiteral("Renamed"));
    EXPECT_EQ(store->selectedCell(), ViewCell(4, name));
    EXPECT_TRUE(grid().hasFocus());

    CellEditorField* editor = activate(CellAddress(4, amount), QStringLiteral("4"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Number fields only accept numbers"));
    EXPECT_EQ(grid().editors().editor(), editor);
    QTest::keyClicks(editor, QStringLiteral(".5"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(storedText(4, amount), QStringLiteral("4.5"));
}

TEST_F(GridEditingTest, TheEditorGrowsDownwardFromTwoToAtMostSixRows)
{
    showProject(10);
    CellEditorField* editor = activate(CellAddress(3, name));
    ASSERT_NE(editor, nullptr);
    const QRect cell = editor->geometry();
    EXPECT_EQ(cell.height(), int(rowHeight() - 2));

    // One line wider than the cell: two rows at once.
    QTest::keyClicks(editor, QStringLiteral("A line that is clearly wider than the cell"));
    EXPECT_EQ(editor->height(), int(2 * rowHeight() - 2));
    EXPECT_EQ(editor->geometry().topLeft(), cell.topLeft());
    EXPECT_EQ(editor->width(), cell.width());

    editor->setPlainText(QString(600, u'w'));
    EXPECT_EQ(editor->height(), int(6 * rowHeight() - 2));
    EXPECT_EQ(editor->width(), cell.width());

    editor->setPlainText(QStringLiteral("a\nb"));
    EXPECT_EQ(editor->height(), int(2 * rowHeight() - 2));
    editor->setPlainText(QStringLiteral("ab"));
    EXPECT_EQ(editor->geometry(), cell);
}

TEST_F(GridEditingTest, ShiftReturnHandsTheTextWithItsLineBreakToTheExpandedEditor)
{
    showProject(10);
    const QString before = storedText(2, notes);
    ASSERT_FALSE(before.isEmpty());
    doubleClick(cellCentre(1, notes));
    ASSERT_TRUE(grid().editors().editor());
    QTest::keyClick(grid().editors().editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(grid().editors().editor(), Qt::Key_Return, Qt::ShiftModifier);
    settle();

    EXPECT_EQ(grid().editors().editor(), nullptr);
    CellExpansionEditorView* expanded = expandedEditor();
    ASSERT_NE(expanded, nullptr);
    EXPECT_EQ(expanded->draft(), before + u'\n');
    EXPECT_EQ(expanded->selectedRange(), (CellExpansionEditorView::TextRange { before.size() + 1, 0 }));
    EXPECT_TRUE(expanded->textView()->hasFocus());
    EXPECT_EQ(storedText(2, notes), before);

    // Return goes into the text here; a click on another cell closes the popover, writes the
    // draft and selects that cell in the same click.
    QTest::keyClicks(expanded->textView(), QStringLiteral("Second"));
    QTest::keyClick(expanded->textView(), Qt::Key_Return);
    QTest::keyClicks(expanded->textView(), QStringLiteral("Third"));
    click(cellCentre(4, name));
    EXPECT_EQ(expandedEditor(), nullptr);
    EXPECT_EQ(storedText(2, notes), before + QStringLiteral("\nSecond\nThird"));
    EXPECT_EQ(store->selectedCell(), ViewCell(5, name));
    EXPECT_EQ(grid().editors().editor(), nullptr);
}

TEST_F(GridEditingTest, BothEditorsReportEachTextChangeAndCaretMove)
{
    showProject(10);
    QList<QPlainTextEdit*> reported;
    QObject::connect(&grid(), &SpreadsheetGridView::editorTextOrCaretChanged,
        [&reported](QPlainTextEdit* editor) { reported.append(editor); });
    CellEditorField* editor = activate(CellAddress(3, name));
    ASSERT_NE(editor, nullptr);
    reported.clear();
    QTest::keyClicks(editor, QStringLiteral("ab"));
    EXPECT_GE(reported.size(), 2);
    EXPECT_EQ(reported.count(editor), reported.size());
    reported.clear();
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(reported, QList<QPlainTextEdit*> { editor });

    QTest::keyClick(editor, Qt::Key_Escape);
    grid().editors().openExpandedEditor(3, notes, QStringLiteral("x"), std::nullopt);
    settle();
    ASSERT_NE(expandedEditor(), nullptr);
    QPlainTextEdit* expanded = expandedEditor()->textView();
    reported.clear();
    QTest::keyClicks(expanded, QStringLiteral("y"));
    QTest::keyClick(expanded, Qt::Key_Home);
    EXPECT_GE(reported.size(), 2);
    EXPECT_EQ(reported.count(expanded), reported.size());
}

TEST_F(GridEditingTest, ShiftReturnCommitsInANumberCellButOpensInItsHeaderRow)
{
    showProject(10);
    CellEditorField* editor = activate(CellAddress(3, amount), QStringLiteral("7"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(expandedEditor(), nullptr);
    EXPECT_EQ(storedText(3, amount), QStringLiteral("7"));

    editor = activate(CellAddress(1, amount));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    settle();
    ASSERT_NE(expandedEditor(), nullptr);
    EXPECT_EQ(expandedEditor()->draft(), QStringLiteral("\n"));
}

TEST_F(GridEditingTest, TheExpandedEditorWritesIntoTheTableItWasOpenedOnOrNowhere)
{
    showProject(5, { QStringLiteral("Items"), QStringLiteral("Orders") });
    grid().editors().openExpandedEditor(3, name, std::nullopt, std::nullopt);
    settle();
    ASSERT_NE(expandedEditor(), nullptr);
    EXPECT_EQ(expandedEditor()->draft(), cellText(1, name));
    EXPECT_EQ(expandedEditor()->selectedRange().first, cellText(1, name).size());
    EXPECT_EQ(store->selectedCell(), ViewCell(3, name));
    QTest::keyClicks(expandedEditor()->textView(), QStringLiteral(" =SUM(A1"));
    // Escape closes it, and closing hands the draft back: there is no separate cancel.
    QTest::keyClick(expandedEditor()->textView(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(expandedEditor(), nullptr);
    EXPECT_EQ(storedText(QStringLiteral("Items"), 3, name), cellText(1, name) + QStringLiteral(" =SUM(A1"));

    // A switch of table while it is open closes it without writing into either table.
    grid().editors().openExpandedEditor(2, notes, std::nullopt, std::nullopt);
    settle();
    ASSERT_NE(expandedEditor(), nullptr);
    QTest::keyClicks(expandedEditor()->textView(), QStringLiteral("Typed in Items"));
    selectTable(QStringLiteral("Orders"));
    settle();
    EXPECT_EQ(expandedEditor(), nullptr);
    EXPECT_EQ(storedText(QStringLiteral("Orders"), 2, notes), cellText(0, notes));
    EXPECT_EQ(storedText(QStringLiteral("Items"), 2, notes), cellText(0, notes));

    // Opened only to read, it writes nothing: no undo step, no change.
    const qsizetype undoSteps = store->undoStack().size();
    grid().editors().openExpandedEditor(3, name, std::nullopt, std::nullopt);
    settle();
    ASSERT_NE(expandedEditor(), nullptr);
    grid().popovers().close();
    settle();
    EXPECT_EQ(store->undoStack().size(), undoSteps);

    // A formula's open parentheses close on commit, as in the cell.
    grid().editors().openExpandedEditor(2, notes, QStringLiteral("=SUM(A1:A3"), std::nullopt);
    settle();
    grid().popovers().close();
    settle();
    EXPECT_EQ(storedText(QStringLiteral("Orders"), 2, notes), QStringLiteral("=SUM(A1:A3)"));
}

TEST_F(GridEditingTest, PressesOutsideTheGridOrAfterADismissalPassOnUntouched)
{
    showProject(10);
    auto* elsewhere = new PressTarget(window());
    elsewhere->setGeometry(0, 0, 30, 30);
    elsewhere->show();
    elsewhere->raise();
    PressTarget otherWindow;
    otherWindow.resize(100, 100);
    otherWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otherWindow));
    QApplication::setActiveWindow(window());

    grid().editors().openExpandedEditor(3, notes, QStringLiteral("draft"), std::nullopt);
    settle();
    ASSERT_NE(expandedEditor(), nullptr);
    QTest::mouseClick(&otherWindow, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(otherWindow.presses, 1);

    // The press in its own window outside the grid only dismisses the popover; the draft is
    // written all the same.
    grid().editors().openExpandedEditor(3, notes, QStringLiteral("dismissed"), std::nullopt);
    settle();
    ASSERT_NE(expandedEditor(), nullptr);
    QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(expandedEditor(), nullptr);
    EXPECT_EQ(storedText(3, notes), QStringLiteral("dismissed"));

    // With the popover gone, the grid's own press handling selects as always.
    click(cellCentre(5, name));
    EXPECT_EQ(store->selectedCell(), ViewCell(6, name));
}

TEST_F(GridEditingTest, TheGridShowsOnePopoverAtATime)
{
    showProject(10);
    grid().editors().openExpandedEditor(3, notes, QStringLiteral("first draft"), std::nullopt);
    settle();
    const QPointer<QWidget> first = grid().popovers().popover();
    ASSERT_TRUE(first);
    click(addColumnStrip());
    ASSERT_NE(columnPopover(), nullptr);
    EXPECT_EQ(shownPopovers(), 1);
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(storedText(3, notes), QStringLiteral("first draft"));

    grid().editors().openExpandedEditor(3, notes, std::nullopt, std::nullopt);
    settle();
    EXPECT_EQ(shownPopovers(), 1);
    EXPECT_NE(expandedEditor(), nullptr);
    EXPECT_EQ(columnPopover(), nullptr);
}

TEST_F(GridEditingTest, TheNewColumnPopoverCreatesATrimmedFieldOfTheChosenType)
{
    showProject(10);
    const qint64 columns = store->workbook().activeSheet().columnCountHint();
    click(addColumnStrip());
    ColumnCreationPopoverView* popover = columnPopover();
    ASSERT_NE(popover, nullptr);
    settle();
    EXPECT_TRUE(popover->nameField()->hasFocus());
    auto* nameChrome = qobject_cast<SheetFieldChrome*>(popover->nameField()->parentWidget());
    ASSERT_NE(nameChrome, nullptr);
    EXPECT_EQ(nameChrome->currentBorderWidth(), 1.0);
    EXPECT_EQ(popover->columnType(), SheetColumnType::text);
    EXPECT_FALSE(popover->createButton()->isEnabled());
    EXPECT_EQ(popover->typePicker()->findText(QStringLiteral("File")), -1);
    EXPECT_NE(popover->typePicker()->findText(QStringLiteral("Created at")), -1);

    QTest::keyClicks(popover->nameField(), QStringLiteral("   "));
    EXPECT_FALSE(popover->createButton()->isEnabled());
    QTest::keyClick(popover->nameField(), Qt::Key_Return);
    EXPECT_EQ(store->workbook().activeSheet().columnCountHint(), columns);
    EXPECT_NE(columnPopover(), nullptr);

    QTest::keyClicks(popover->nameField(), QStringLiteral("Budget  "));
    popover->typePicker()->setCurrentIndex(popover->typePicker()->findText(QStringLiteral("Number")));
    QTest::mouseClick(popover->createButton(), Qt::LeftButton);
    settle();
    const SpreadsheetSheet table = store->workbook().activeSheet();
    ASSERT_EQ(table.columnCountHint(), columns + 1);
    EXPECT_EQ(table.fieldName(columns + 1), QStringLiteral("Budget"));
    EXPECT_EQ(table.columnType(columns + 1), SheetColumnType::number);
    EXPECT_EQ(columnPopover(), nullptr);

    // The strip now lies beyond the window's edge: opened as the header menu opens it.
    grid().presentColumnCreation(1, grid().cellAnchorRect(1, 1));
    ASSERT_NE(columnPopover(), nullptr);
    QTest::keyClicks(columnPopover()->nameField(), QStringLiteral("Never made"));
    QTest::mouseClick(columnPopover()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(columnPopover(), nullptr);
    EXPECT_EQ(store->workbook().activeSheet().columnCountHint(), columns + 1);
}

TEST_F(GridEditingTest, APopoverStaysInsideTheVisibleAreaWithItsMargin)
{
    showProject(10);
    const QRectF area = grid().popovers().placementArea();
    EXPECT_EQ(area, grid().visibleRect());
    const QSizeF content(300, 200);
    const QRectF nearRight(area.right() - 100, 40, 172, 36);
    const QRectF moved = grid().popovers().anchorRect(nearRight, content);
    EXPECT_DOUBLE_EQ(moved.center().x() + content.width() / 2, area.right() - 12);
    EXPECT_EQ(moved.size(), nearRight.size());
    EXPECT_EQ(moved.top(), nearRight.top());

    const QRectF inside(area.left() + 300, 40, 172, 36);
    EXPECT_EQ(grid().popovers().anchorRect(inside, content), inside);
    const QRectF wide = grid().popovers().anchorRect(inside, QSizeF(area.width(), 200));
    EXPECT_DOUBLE_EQ(wide.center().x(), area.center().x());

    // The popover itself, opened on the last column, stays within the window.
    const qint64 last = store->workbook().activeSheet().columnCountHint();
    grid().editors().openExpandedEditor(3, last, QStringLiteral("x"), std::nullopt);
    settle();
    ASSERT_TRUE(grid().popovers().popover());
    EXPECT_TRUE(window()->rect().contains(grid().popovers().popover()->geometry()));
    EXPECT_GE(grid().popovers().popover()->geometry().top(),
        grid()
            .viewport()
            ->mapTo(window(), grid().viewportPoint(grid().cellAnchorRect(3, last).bottomLeft()).toPoint())
            .y());

    const GridRenderSnapshot& snapshot = grid().renderSnapshot();
    const QRectF range = grid().rectForDisplayRange(CellRange(CellAddress(2, 3), CellAddress(0, 1)), snapshot);
    const GridDisplayGeometry geometry = grid().displayGeometry(snapshot);
    EXPECT_EQ(range.topLeft(), geometry.cellRect(1, 1).topLeft());
    EXPECT_EQ(range.bottomRight(), geometry.cellRect(2, 3).bottomRight());
}

TEST_F(GridEditingTest, TheFieldNameEditorRenamesTrimmedAndIgnoresAnEmptyName)
{
    showProject(10);
    doubleClick(headerCentre(notes));
    ASSERT_TRUE(grid().editors().headerEditor());
    QTest::keyClicks(grid().editors().headerEditor(), QStringLiteral("  Remarks  "));
    QTest::keyClick(grid().editors().headerEditor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(store->workbook().activeSheet().fieldName(notes), QStringLiteral("Remarks"));

    doubleClick(headerCentre(notes));
    ASSERT_TRUE(grid().editors().headerEditor());
    QTest::keyClick(grid().editors().headerEditor(), Qt::Key_Delete);
    QTest::keyClick(grid().editors().headerEditor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(grid().editors().headerEditor(), nullptr);
    EXPECT_EQ(store->workbook().activeSheet().fieldName(notes), QStringLiteral("Remarks"));

    doubleClick(headerCentre(notes));
    ASSERT_TRUE(grid().editors().headerEditor());
    QTest::keyClicks(grid().editors().headerEditor(), QStringLiteral("Dropped"));
    QTest::keyClick(grid().editors().headerEditor(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(grid().editors().headerEditor(), nullptr);
    EXPECT_EQ(store->workbook().activeSheet().fieldName(notes), QStringLiteral("Remarks"));
    EXPECT_TRUE(grid().hasFocus());
}

} // namespace
} // namespace zavovoz::testing
