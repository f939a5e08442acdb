// The grid's pending edits across table, view and appearance changes, and its reset.
#include "GridFixture.h"

#include "DesignSystem/Appearance.h"
#include "Grid/CellEditorField.h"
#include "Model/Workbook.h"
#include "Store/Views/StoreViews.h"

#include <QTest>

namespace zavovoz::testing {
namespace {

// Opens editors directly on the grid, without clicks, so that each test can change the table,
// view, project or appearance while text is still uncommitted. Rows are the sheet's own, with the
// field names in row 1: row 3 is record 1 when counted from 0.
class GridLifecycleTest : public GridFixture {
protected:
    // An in-cell editor over an actual cell of the active table, holding `text`, as the
    // activation code opens one.
    CellEditorField* startEditing(qint64 row, qint64 column, const QString& text)
    {
        auto* editor = new CellEditorField(grid().viewport());
        editor->setText(text);
        editor->show();
        // The address is recorded with the editor, so a commit knows the cell the text was typed
        // for even after the display order has changed.
        grid().editors().setCellEditor(editor, CellAddress(row, column));
        return editor;
    }
    CellEditorField* startRenaming(qint64 column, const QString& text)
    {
        auto* editor = new CellEditorField(grid().viewport());
        editor->setText(text);
        editor->show();
        grid().editors().setHeaderEditor(editor, column);
        return editor;
    }
    // A second grid view of the active table, sorted by Amount from the largest; the first
    // view stays active. Its id.
    QUuid addSortedView()
    {
        // A new view becomes the active one and the sort applies to the active view, so the first
        // view's id is taken beforehand and selected again at the end.
        const QUuid first = store->workbook().activeSheet().activeView().id;
        store->views().createView(SheetViewType::grid);
        store->views().sortByColumn(amount, ViewSortDirection::descending);
        const QUuid sorted = store->workbook().activeSheet().activeView().id;
        store->views().selectView(first);
        settle();
        return sorted;
    }
    // The text of a record (0-based, in the table's own order) in a field of the active table.
    QString recordText(qint64 record, int field) const
    {
        const SpreadsheetSheet sheet = store->workbook().activeSheet();
        // The row is looked up through the record's id, so the answer stays right if rows have
        // moved. A record without a row gives an empty text.
        const std::optional<qint64> row = sheet.rowForRecordID(sheet.recordIDs().at(record));
        return row ? sheet.cells().value(CellAddress(*row, field)).rawValue : QString();
    }
};

TEST_F(GridLifecycleTest, TextTypedIntoOneTableIsNeverWrittenIntoTheTableThatBecameActive)
{
    showProject(20, { QStringLiteral("Items"), QStringLiteral("Orders") });
    startEditing(3, name, QStringLiteral("Typed in Items"));

    selectTable(QStringLiteral("Orders"));
    settle();

    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_FALSE(grid().editors().editingAddress().has_value());
    EXPECT_EQ(storedText(QStringLiteral("Orders"), 3, name), cellText(1, name));
    // The text is dropped altogether: the table it was typed in keeps its old value too.
    EXPECT_EQ(storedText(QStringLiteral("Items"), 3, name), cellText(1, name));
}

TEST_F(GridLifecycleTest, NorIntoAProjectOpenedInTheWindowMeanwhile)
{
    const QUuid other = createProject(20);
    showProject(20);
    startEditing(3, name, QStringLiteral("Typed in the first project"));

    openProject(other);
    settle();

    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(store->activeProjectID(), other);
    // After the switch this reads the newly opened project, whose row 3 must still hold its
    // generated text.
    EXPECT_EQ(storedText(3, name), cellText(1, name));
}

TEST_F(GridLifecycleTest, AnotherViewOfTheSameTableTakesTheEditIntoTheRecordItWasTypedFor)
{
    showProject(20);
    const QUuid sorted = addSortedView();
    ASSERT_NE(sorted, store->workbook().activeSheet().activeView().id);
    // Row 3 is the second record here, and the second largest amount in the sorted view.
    startEditing(3, name, QStringLiteral("Typed for record 2"));

    store->views().selectView(sorted);
    settle();

    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(recordText(1, name), QStringLiteral("Typed for record 2"));
    // Record 18 stands in the same place in the sorted view. It would have received the text if
    // the commit had used the new view's order.
    EXPECT_EQ(recordText(18, name), cellText(18, name));
}

// Field names belong to the table and not to a view, so the rename still has the right target
// after the switch and is committed, unlike a rename cut short by a change of table.
TEST_F(GridLifecycleTest, ASwitchOfViewCommitsARunningColumnRename)
{
    showProject(20);
    const QUuid sorted = addSortedView();
    startRenaming(amount, QStringLiteral("Cost"));

    store->views().selectView(sorted);
    settle();

    EXPECT_EQ(grid().editors().headerEditor(), nullptr);
    EXPECT_FALSE(grid().editors().editingHeaderColumn().has_value());
    EXPECT_EQ(store->workbook().activeSheet().fieldName(amount), QStringLiteral("Cost"));
}

TEST_F(GridLifecycleTest, ARenameStartedInOneTableIsNotAppliedToTheNextOne)
{
    showProject(5, { QStringLiteral("Items"), QStringLiteral("Orders") });
    startRenaming(amount, QStringLiteral("Cost"));

    selectTable(QStringLiteral("Orders"));
    settle();

    EXPECT_EQ(grid().editors().headerEditor(), nullptr);
    // Both tables are checked: the rename is neither applied to the new table nor committed late
    // to the one it began in.
    for (const SpreadsheetSheet& sheet : store->workbook().sheets())
        EXPECT_EQ(sheet.fieldName(amount), fieldName(amount)) << sheet.name().toStdString();
}

TEST_F(GridLifecycleTest, ALightOrDarkSwitchCommitsTheTypedTextAndEndsEditing)
{
    showProject(10);
    startEditing(4, notes, QStringLiteral("Written before dark"));

    Appearance::instance().setMode(AppearanceMode::dark);
    settle();
    // The appearance is shared by the whole process, so light is put back before anything is
    // checked.
    Appearance::instance().setMode(AppearanceMode::light);

    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(storedText(4, notes), QStringLiteral("Written before dark"));
    EXPECT_TRUE(grid().hasFocus());
}

TEST_F(GridLifecycleTest, AGridTakenOffScreenOrDestroyedCommitsAFormulaWithItsParenthesisClosed)
{
    showProject(10);
    startEditing(2, notes, QStringLiteral("=SUM(B2:B4"));
    host().hide();
    // No settling in between: hiding the grid has to commit at once, while the editor and its
    // table are still there.
    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(storedText(2, notes), QStringLiteral("=SUM(B2:B4)"));

    host().show();
    startEditing(3, notes, QStringLiteral("=if(len(A3"));
    closeGrid();
    // Two parentheses are open here, so two are added. The lower-case function names are
    // recognised and stay as typed.
    EXPECT_EQ(storedText(3, notes), QStringLiteral("=if(len(A3))"));
}

TEST_F(GridLifecycleTest, TheResetDropsDragsHoversAndTimersButKeepsThePickedRowsAndTheSnapshot)
{
    showProject(10);
    // A row drag is put in place by hand, so the reset has something to clear without any mouse
    // events.
    grid().pointerDrag().setState(GridDragState { GridDragState::MovingRow { 3, 5 } });
    grid().loadingSpinner().start();
    ASSERT_TRUE(grid().loadingSpinner().isRunning());

    grid().resetTransientState();

    EXPECT_FALSE(grid().pointerDrag().state().has_value());
    EXPECT_FALSE(grid().loadingSpinner().isRunning());
    EXPECT_FALSE(grid().copiedSelection().marker().has_value());
    // The snapshot and the last signature describe the data and not a gesture, so the reset leaves
    // them alone.
    EXPECT_TRUE(grid().snapshotCache().cached().has_value());
    EXPECT_TRUE(grid().lastExternalStateSignature().has_value());
}

TEST_F(GridLifecycleTest, WithNoButtonAutomationRunningTheSpinnerStopsItselfAtPhaseZero)
{
    showProject(5);
    EXPECT_FALSE(grid().loadingSpinner().isRunning());
    grid().loadingSpinner().start();
    ASSERT_TRUE(grid().loadingSpinner().isRunning());
    // Nothing calls stop here. The spinner has to find out by itself that no button is running,
    // and the wait gives it the time to do so.
    EXPECT_TRUE(waitFor([&] { return !grid().loadingSpinner().isRunning(); }));
    EXPECT_EQ(grid().loadingSpinner().phase(), 0);
}

TEST_F(GridLifecycleTest, TheCommitClosesOnlyParenthesesOfKnownFunctionsOutsideQuotes)
{
    // The two functions are independent: the count is 1 for an unknown function or a text without
    // the equals sign, where the first answer is false. Parentheses inside quotes are skipped, and
    // a backslash keeps the next quote from ending the string, so the LEN case gives 1 and not 2.
    // In the last case the early closing parenthesis does not take the count below zero, so the
    // later opening one still counts as 1.
    const struct {
        const char* text;
        bool known;
        int open;
    } cases[] = {
        { "=SUM(A1:A3", true, 1 },
        { "=if(len(A1", true, 2 },
        { "=SUM(A1)", true, 0 },
        { "=CONCATENATE(\"(\", A1", true, 1 },
        { "=LEN(\"a\\\"(\"", true, 1 },
        { "=FOO(A1", false, 1 },
        { "SUM(A1", false, 1 },
        { "=A1)+(", false, 1 },
    };
    for (const auto& item : cases) {
        const QString text = QString::fromUtf8(item.text);
        EXPECT_EQ(FormulaSuggestions::isFormulaWithKnownFunction(text), item.known) << item.text;
        EXPECT_EQ(FormulaSuggestions::unclosedParenthesisCount(text), item.open) << item.text;
    }
}

} // namespace
} // namespace zavovoz::testing
