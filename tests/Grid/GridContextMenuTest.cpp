// The grid's context menus on a shown grid: which menu a spot gets, the selection made
// before it opens, the entries with their arguments, their rendering into a QMenu, and each
// action's effect in the store, confirmations answered by the test.
#include "GridKeysFixture.h"

#include "Store/Models/CheckURLRunModel.h"

#include "DesignSystem/Appearance.h"
#include "Model/SheetColumnType.h"
#include "Model/Workbook.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Views/StoreViews.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMenu>

namespace zavovoz::testing {
namespace {

class GridContextMenuTest : public GridKeysFixture {
protected:
    GridMenu menuAt(const QPointF& point)
    {
        GridMenu menu = grid().contextMenu(point);
        settle();
        return menu;
    }
    void perform(const GridMenu& menu, const QString& title)
    {
        const GridMenuItem* item = menu.item(title);
        ASSERT_NE(item, nullptr) << title.toStdString();
        grid().performMenuItem(*item);
        settle();
    }
    SheetView activeView() const { return store->workbook().activeSheet().activeView(); }
};

constexpr qint64 records = 6;

TEST_F(GridContextMenuTest, TargetListsAreTheListedIntegersAboveZeroOnceAscendingElseTheTag)
{
    GridMenuItem item;
    item.tag = 4;
    EXPECT_EQ(item.targetList(), QList<qint64> { 4 });
    item.representedObject = QVariantList { 3, 1, 3, 0 };
    EXPECT_EQ(item.targetList(), (QList<qint64> { 1, 3 }));
    item.representedObject = QStringLiteral("number");
    EXPECT_EQ(item.targetList(), QList<qint64> { 4 });
    item.representedObject = QVariantList { 2, QStringLiteral("x") };
    EXPECT_EQ(item.targetList(), QList<qint64> { 4 });
}

TEST_F(GridContextMenuTest, ARowNumberInsideWholeSelectedRowsKeepsThemAndCountsOnlyRowsWithData)
{
    show(records);
    // The grid's last row follows the records and holds nothing.
    const qint64 empty = lastRow();
    ASSERT_EQ(empty, records + 2);
    select(CellAddress(empty - 2, 1), CellAddress(empty, fieldCount));
    GridMenu menu = menuAt(rowNumber(records));
    EXPECT_EQ(selectedRange(), CellRange(CellAddress(empty - 2, 1), CellAddress(empty, fieldCount)));
    ASSERT_EQ(menu.titles(), QStringList { QStringLiteral("Delete 2 Rows") });
    EXPECT_EQ(menu.items.first().targetList(), (QList<qint64> { empty - 2, empty - 1 }));
    EXPECT_TRUE(menu.items.first().isEnabled);

    select(CellAddress(3, 1), CellAddress(5, fieldCount));
    EXPECT_EQ(menuAt(rowNumber(3)).titles(), QStringList { QStringLiteral("Delete 3 Rows") });

    // Outside the range: that row alone is selected; without data its entry is disabled.
    select(CellAddress(2, 2));
    menu = menuAt(rowNumber(records + 1));
    EXPECT_EQ(store->selectedCell(), ViewCell(empty, 1));
    EXPECT_EQ(selectedRange(), CellRange(CellAddress(empty, 1), CellAddress(empty, fieldCount)));
    EXPECT_EQ(menu.titles(), QStringList { QStringLiteral("Delete Row") });
    EXPECT_FALSE(menu.items.first().isEnabled);
}

TEST_F(GridContextMenuTest, DeletingRowsAsksFirstAndCancelKeepsThem)
{
    show(records);
    select(CellAddress(2, 1), CellAddress(3, fieldCount));
    const GridMenu menu = menuAt(rowNumber(2));
    presenter->answer = false;
    perform(menu, QStringLiteral("Delete 2 Rows"));
    ASSERT_EQ(presenter->asked.size(), 1);
    EXPECT_EQ(presenter->asked.first(),
        (GridConfirmation { QStringLiteral("Delete selected rows from sheet?"),
            QStringLiteral("2 rows will be deleted."), QStringLiteral("Delete") }));
    EXPECT_EQ(storedText(2, name), cellText(0, name));

    presenter->answer = true;
    perform(menu, QStringLiteral("Delete 2 Rows"));
    EXPECT_TRUE(waitFor([&] { return storedText(2, name) == cellText(2, name); }));

    select(CellAddress(2, 2));
    perform(menuAt(rowNumber(1)), QStringLiteral("Delete Row"));
    EXPECT_EQ(presenter->asked.last().message, QStringLiteral("Delete row from sheet?"));
    EXPECT_EQ(presenter->asked.last().informativeText, QStringLiteral("1 row will be deleted."));
    EXPECT_TRUE(waitFor([&] { return storedText(2, name) == cellText(3, name); }));
}

TEST_F(GridContextMenuTest, AHeaderSelectsItsColumnAndOffersItsEntriesInOrder)
{
    show(records);
    select(CellAddress(3, 3));
    const GridMenu menu = menuAt(headerCentre(amount));
    EXPECT_EQ(store->selectedCell(), ViewCell(2, amount));
    EXPECT_EQ(selectedRange(), CellRange(CellAddress(2, amount), CellAddress(lastRow(), amount)));
    EXPECT_EQ(menu.titles(),
        (QStringList { "Sort Ascending", "Sort Descending", "Hide Amount", "Field Type", "-",
            "Add Column Left of Amount", "Add Column Right of Amount", "-", "Delete Amount" }));
    for (const GridMenuItem& item : menu.items) {
        if (!item.isSeparator) {
            EXPECT_EQ(item.tag, amount) << item.title.toStdString();
        }
    }
    EXPECT_EQ(menu.item(QStringLiteral("Add Column Left of Amount"))->identifier, QStringLiteral("insertColumnLeft"));
    EXPECT_EQ(menu.item(QStringLiteral("Delete Amount"))->targetList(), QList<qint64> { amount });

    // A local project offers every type but File; the column's own type is checked.
    const GridMenuItem* types = menu.item(QStringLiteral("Field Type"));
    ASSERT_NE(types, nullptr);
    QStringList titles;
    QStringList checked;
    for (const GridMenuItem& type : types->submenu) {
        titles.append(type.title);
        if (type.isChecked)
            checked.append(type.title);
    }
    EXPECT_EQ(titles.size(), 14);
    EXPECT_FALSE(titles.contains(QStringLiteral("File")));
    EXPECT_EQ(checked, QStringList { QStringLiteral("Number") });
    EXPECT_EQ(types->symbolName, QStringLiteral("number"));

    // A field without a stored type counts as text and has no type-specific entries.
    const GridMenu nameMenu = menuAt(headerCentre(name));
    const GridMenuItem* nameTypes = nameMenu.item(QStringLiteral("Field Type"));
    ASSERT_NE(nameTypes, nullptr);
    for (const GridMenuItem& type : nameTypes->submenu)
        EXPECT_EQ(type.isChecked, type.title == QStringLiteral("Text")) << type.title.toStdString();
}

TEST_F(GridContextMenuTest, SortHideShowAllAndTypeChangeReachTheView)
{
    show(records);
    perform(menuAt(headerCentre(amount)), QStringLiteral("Sort Descending"));
    ASSERT_EQ(activeView().sorts.size(), 1);
    EXPECT_EQ(activeView().sorts.first().column, amount);
    EXPECT_EQ(activeView().sorts.first().direction, ViewSortDirection::descending);
    EXPECT_EQ(store->statusText(), QStringLiteral("Sorted view"));
    perform(menuAt(headerCentre(amount)), QStringLiteral("Sort Ascending"));
    EXPECT_EQ(activeView().sorts.first().direction, ViewSortDirection::ascending);

    const GridMenu nameMenu = menuAt(headerCentre(name));
    EXPECT_EQ(nameMenu.item(QStringLiteral("Show All Fields")), nullptr);
    perform(menuAt(headerCentre(amount)), QStringLiteral("Hide Amount"));
    EXPECT_EQ(activeView().hiddenColumns, QSet<qint64> { amount });
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated hidden fields"));
    perform(menuAt(headerCentre(name)), QStringLiteral("Show All Fields"));
    EXPECT_TRUE(activeView().hiddenColumns.isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Showing all fields"));

    perform(menuAt(headerCentre(notes)), QStringLiteral("Single select"));
    EXPECT_EQ(store->workbook().activeSheet().columnType(notes), SheetColumnType::singleSelect);
    EXPECT_EQ(store->statusText(), QStringLiteral("Changed column type"));
    // Choosing the current type again still sets it.
    store->setStatusText(QString());
    perform(menuAt(headerCentre(notes)), QStringLiteral("Single select"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Changed column type"));
}

TEST_F(GridContextMenuTest, SeveralSelectedColumnsGetTheMultiColumnMenu)
{
    show(records);
    click(headerCentre(amount), Qt::ControlModifier);
    click(headerCentre(due), Qt::ControlModifier);
    ASSERT_EQ(grid().discontiguousSelection().columns, (QSet<qint64> { amount, due }));
    GridMenu menu = menuAt(headerCentre(due));
    EXPECT_EQ(menu.titles(), (QStringList { "Hide 2 Columns", "Delete 2 Columns" }));
    EXPECT_EQ(menu.items.first().targetList(), (QList<qint64> { amount, due }));
    EXPECT_EQ(menu.items.first().tag, due);
    EXPECT_EQ(grid().discontiguousSelection().columns, (QSet<qint64> { amount, due }));

    perform(menu, QStringLiteral("Hide 2 Columns"));
    EXPECT_EQ(activeView().hiddenColumns, (QSet<qint64> { amount, due }));
    EXPECT_TRUE(grid().discontiguousSelection().columns.isEmpty());

    // Whole columns selected by a range count the same; a header outside them stands alone.
    perform(menuAt(headerCentre(name)), QStringLiteral("Show All Fields"));
    select(CellAddress(2, done), CellAddress(lastRow(), stage));
    menu = menuAt(headerCentre(stage));
    EXPECT_EQ(menu.titles(), (QStringList { "Hide 2 Columns", "Delete 2 Columns" }));
    click(headerCentre(amount), Qt::ControlModifier);
    click(headerCentre(due), Qt::ControlModifier);
    menu = menuAt(headerCentre(notes));
    EXPECT_EQ(menu.titles().first(), QStringLiteral("Sort Ascending"));
    EXPECT_TRUE(grid().discontiguousSelection().columns.isEmpty());
    EXPECT_EQ(selectedRange(), CellRange(CellAddress(2, notes), CellAddress(lastRow(), notes)));
}

TEST_F(GridContextMenuTest, DeletingColumnsAsksWithTheTextForOneOrSeveral)
{
    show(records);
    perform(menuAt(headerCentre(amount)), QStringLiteral("Delete Amount"));
    ASSERT_EQ(presenter->asked.size(), 1);
    EXPECT_EQ(presenter->asked.first(),
        (GridConfirmation { QStringLiteral("Delete column from entire sheet?"),
            QStringLiteral("This removes the column and its values from all views."), QStringLiteral("Delete") }));
    EXPECT_TRUE(waitFor([&] { return storedText(1, amount) == QStringLiteral("Due"); }));

    select(CellAddress(2, 1), CellAddress(lastRow(), 2));
    presenter->answer = false;
    perform(menuAt(headerCentre(1)), QStringLiteral("Delete 2 Columns"));
    EXPECT_EQ(presenter->asked.last().message, QStringLiteral("Delete selected columns from entire sheet?"));
    EXPECT_EQ(presenter->asked.last().informativeText,
        QStringLiteral("This removes the selected columns and their values from all views."));
    EXPECT_EQ(storedText(1, 1), QStringLiteral("Name"));
    presenter->answer = true;
    perform(menuAt(headerCentre(1)), QStringLiteral("Delete 2 Columns"));
    EXPECT_TRUE(waitFor([&] { return storedText(1, 1) == QStringLiteral("Done"); }));
}

TEST_F(GridContextMenuTest, TheDataAreaOffersCheckURLOnlyForASelectionHoldingOne)
{
    show(records);
    // Typing the formula starts its check: while it runs, the menu offers to cancel it.
    store->editing().setCellValue(QStringLiteral(" =checkurl(\"https://example.com\")"), ViewCell(4, notes));
    select(CellAddress(3, name), CellAddress(5, notes));
    GridMenu menu = menuAt(cellCentre(1, 1));
    EXPECT_EQ(menu.titles(), (QStringList { QStringLiteral("Run CHECKURL"), QStringLiteral("Cancel CHECKURL Check") }));
    EXPECT_FALSE(menu.items.first().isEnabled);
    perform(menu, QStringLiteral("Cancel CHECKURL Check"));
    EXPECT_EQ(store->statusText(), QStringLiteral("CHECKURL cancelled"));
    EXPECT_TRUE(waitFor([&] { return !store->checkURLRun().isCheckURLRunActive(); }));
    menu = menuAt(cellCentre(1, 1));
    EXPECT_EQ(menu.titles(), QStringList { QStringLiteral("Run CHECKURL") });
    EXPECT_TRUE(menu.items.first().isEnabled);
    EXPECT_EQ(selectedRange(), CellRange(CellAddress(3, name), CellAddress(5, notes)));
    perform(menu, QStringLiteral("Run CHECKURL"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Checking URLs 0 of 1"));

    select(CellAddress(5, name), CellAddress(7, notes));
    EXPECT_TRUE(menuAt(cellCentre(3, 3)).items.isEmpty());
    // A selection larger than the table is read from its cells.
    select(CellAddress(1, 1), CellAddress(100000, 40));
    EXPECT_EQ(menuAt(cellCentre(2, 2)).titles().first(), QStringLiteral("Run CHECKURL"));
}

TEST_F(GridContextMenuTest, TheAddColumnHeaderOffersTheNextPosition)
{
    show(records);
    select(CellAddress(3, 2));
    const GridRenderSnapshot& snapshot = grid().renderSnapshot();
    const QPointF strip(snapshot.columnsRightEdge() + 10, grid().layout().columnHeaderHeight / 2);
    const GridMenu menu = menuAt(strip);
    EXPECT_EQ(menu.titles(), QStringList { QStringLiteral("Add Column...") });
    EXPECT_EQ(menu.items.first().tag, fieldCount + 1);
    EXPECT_EQ(selectedRange(), CellRange(CellAddress(3, 2), CellAddress(3, 2)));
}

TEST_F(GridContextMenuTest, TheRenderedMenuCarriesTheEntriesAndRunsThem)
{
    show(records);
    const GridMenu menu = menuAt(headerCentre(amount));
    std::unique_ptr<QMenu> shown(grid().renderMenu(menu, nullptr));
    const QList<QAction*> actions = shown->actions();
    ASSERT_EQ(actions.size(), menu.items.size());
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Sort Ascending"));
    EXPECT_FALSE(actions.at(0)->icon().isNull());
    EXPECT_TRUE(actions.at(4)->isSeparator());
    ASSERT_NE(actions.at(3)->menu(), nullptr);
    QStringList checked;
    for (QAction* type : actions.at(3)->menu()->actions()) {
        if (type->isChecked())
            checked.append(type->text());
    }
    EXPECT_EQ(checked, QStringList { QStringLiteral("Number") });
    actions.at(1)->trigger();
    settle();
    ASSERT_EQ(activeView().sorts.size(), 1);
    EXPECT_EQ(activeView().sorts.first().direction, ViewSortDirection::descending);
}

TEST_F(GridContextMenuTest, AFieldNameWithAnAmpersandIsShownAsWrittenInEveryTitle)
{
    show(records);
    store->views().renameColumn(amount, QStringLiteral("R&D"));
    settle();
    const GridMenu menu = menuAt(headerCentre(amount));
    std::unique_ptr<QMenu> shown(grid().renderMenu(menu, nullptr));
    QStringList seen;
    for (QAction* action : shown->actions()) {
        // A lone ampersand would be taken as a mnemonic and disappear from the shown title.
        EXPECT_TRUE(action->shortcut().isEmpty());
        if (!action->isSeparator())
            seen.append(action->iconText());
    }
    EXPECT_EQ(seen,
        (QStringList { "Sort Ascending", "Sort Descending", "Hide R&D", "Field Type", "Add Column Left of R&D",
            "Add Column Right of R&D", "Delete R&D" }));
}

TEST_F(GridContextMenuTest, ARightClickPopsTheMenuUpAndADataCellWithoutCheckURLShowsNone)
{
    show(records);
    QContextMenuEvent onHeader(QContextMenuEvent::Mouse, viewportPoint(headerCentre(name)),
        grid().viewport()->mapToGlobal(viewportPoint(headerCentre(name))));
    QApplication::sendEvent(grid().viewport(), &onHeader);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->actions().first()->text(), QStringLiteral("Sort Ascending"));
    popup->close();
    settle();

    QContextMenuEvent onCell(QContextMenuEvent::Mouse, viewportPoint(cellCentre(2, 2)),
        grid().viewport()->mapToGlobal(viewportPoint(cellCentre(2, 2))));
    QApplication::sendEvent(grid().viewport(), &onCell);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
} // namespace zavovoz::testing

namespace zavovoz::testing {
namespace {

// The header menu as it pops up over the grid, with a copied range marked, in light and dark
// at the default and the smallest window size. With ZAVOVOZ_SCREENSHOT_DIR set, each grab is
// saved there to be looked at.
class GridMenuLookTest : public GridKeysFixture {
protected:
    void TearDown() override
    {
        Appearance::instance().setMode(AppearanceMode::light);
        GridKeysFixture::TearDown();
    }
};

TEST_F(GridMenuLookTest, TheHeaderMenuShowsItsEntriesWithSymbolsInBothAppearances)
{
    openProject(createProject(30));
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            showGrid(size);
            grid().setConfirmationPresenter(presenter);
            select(CellAddress(3, name), CellAddress(5, due));
            key(Qt::Key_C, Qt::ControlModifier);
            const GridMenu menu = grid().contextMenu(headerCentre(amount));
            std::unique_ptr<QMenu> shown(grid().renderMenu(menu, window()));
            shown->popup(grid().viewport()->mapToGlobal(viewportPoint(headerCentre(amount))));
            settle();
            const QImage gridImage = window()->grab().toImage();
            const QImage menuImage = shown->grab().toImage();
            const QString suffix
                = QStringLiteral("%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(Appearance::rawValue(mode));
            if (!shots.isEmpty()) {
                gridImage.save(QDir(shots).filePath(QStringLiteral("grid-menu-grid-") + suffix));
                menuImage.save(QDir(shots).filePath(QStringLiteral("grid-menu-") + suffix));
            }
            EXPECT_EQ(gridImage.size(), size);
            // Every entry has its row: nine entries, two of them separators, fit the menu.
            EXPECT_GT(menuImage.height(), 7 * 18);
            EXPECT_GT(menuImage.width(), 150);
            shown->close();
        }
    }
}

} // namespace
} // namespace zavovoz::testing
