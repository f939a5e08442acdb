// The view bar on a real store with an open project, driven by pointer and key events: the
// filter, sort and field popovers change the view and the grid follows, tabs switch, rename
// and delete views, the add-view list creates views, and the search answers Find.
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/SheetButton.h"
#include "Grid/GridPopover.h"
#include "Grid/SpreadsheetGridRepresentable.h"
#include "Grid/SpreadsheetGridView.h"
#include "Model/Cell.h"
#include "Model/SheetView.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/UuidText.h"
#include "TestSupport/PaintedTexts.h"
#include "TestSupport/PlainFieldBorder.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/RecordEditor/RecordEditorMode.h"
#include "Workspace/TablesDetailColumn.h"
#include "Workspace/ViewBar/FieldVisibilityPopover.h"
#include "Workspace/ViewBar/FilterPopover.h"
#include "Workspace/ViewBar/SortPopover.h"
#include "Workspace/ViewBar/ViewBarChips.h"
#include "Workspace/ViewBar/ViewControlBarView.h"
#include "Workspace/ViewBar/ViewOptionsPopover.h"
#include "Workspace/ViewBar/ViewSearchControl.h"
#include "Workspace/WorkspaceSplitView.h"
#include "Workspace/ZavovozNavigationCoordinator.h"
#include "Workspace/ZavovozViewRouter.h"
#include "WorkspaceFixture.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTest>

namespace zavovoz::testing {
namespace {

const QStringList people = { QStringLiteral("Ada"), QStringLiteral("Grace"), QStringLiteral("Alan"),
    QStringLiteral("Edsger"), QStringLiteral("Alonzo") };
const QStringList cities = { QStringLiteral("London"), QStringLiteral("Arlington"), QStringLiteral("Manchester"),
    QStringLiteral("Rotterdam"), QStringLiteral("Washington") };

class ViewControlBarTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        openProject(createPeople(2));
        navigation.setStore(store.get());
        navigation.syncWithStore(*store);
    }
    void TearDown() override
    {
        column.reset();
        Appearance::instance().setMode(AppearanceMode::light);
        WorkspaceFixture::TearDown();
    }

    // "People" with Name, City and Age, five records, and `views` grid views: "All" (default)
    // and "View 2" onwards.
    QUuid createPeople(int views)
    {
        SpreadsheetSheet::CellMap cells;
        const QStringList fields = { QStringLiteral("Name"), QStringLiteral("City"), QStringLiteral("Age") };
        for (int field = 0; field < fields.size(); ++field)
            cells.insert(CellAddress(1, field + 1), Cell::fromRawValue(fields.at(field)));
        for (int record = 0; record < people.size(); ++record) {
            cells.insert(CellAddress(record + 2, 1), Cell::fromRawValue(people.at(record)));
            cells.insert(CellAddress(record + 2, 2), Cell::fromRawValue(cities.at(record)));
            cells.insert(CellAddress(record + 2, 3), Cell::fromRawValue(QString::number(30 + record * 7)));
        }
        QList<SheetView> list;
        for (int i = 1; i <= views; ++i) {
            SheetView view = SheetView::makeDefault();
            view.name = i == 1 ? QStringLiteral("All") : QStringLiteral("View %1").arg(i);
            view.isDefault = i == 1;
            list.append(view);
            viewIDs.append(view.id);
        }
        const SpreadsheetSheet table(UuidText::createOrdered(), QStringLiteral("People"), cells, 6, 3, {}, {}, {}, {},
            {}, true, list, list.first().id);
        return repository->createProject(Workbook(1, QStringLiteral("People project"), { table }, 0, {}, {}));
    }

    void showColumn(const QSize& size = QSize(900, 600))
    {
        column = std::make_unique<TablesDetailColumn>(*store, navigation, [](const RecordEditorMode&) {});
        column->resize(size);
        column->show();
        QApplication::setActiveWindow(column.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
    }
    ViewControlBarView& bar() const { return *column->viewControlBar(); }
    SheetView activeView() const { return store->workbook().activeSheet().activeView(); }

    // The names the grid shows, top to bottom, once the rows for the view's rules are in.
    QStringList shownNames() const
    {
        const VisibleGrid& grid = store->visibleGrid().visibleGridCache().grid;
        QStringList names;
        for (const qint64 row : grid.rows) {
            const QString name = store->gridData().rawValue(ViewCell(row, 1));
            if (!name.isEmpty() && name != QStringLiteral("Name"))
                names.append(name);
        }
        return names;
    }
    bool showsNames(const QStringList& expected) const
    {
        return waitFor([&] { return shownNames() == expected; }, 5000);
    }

    template <class Content> Content* open(ViewBarChip* chip)
    {
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        return qobject_cast<Content*>(bar().popoverContent());
    }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    ZavovozNavigationCoordinator navigation;
    std::unique_ptr<TablesDetailColumn> column;
    QList<QUuid> viewIDs;
};

TEST_F(ViewControlBarTest, AFilterValueTypedLetterByLetterNarrowsTheGridAtEveryKey)
{
    showColumn();
    ASSERT_TRUE(showsNames(people));
    FilterPopover* filters = open<FilterPopover>(bar().filterChip());
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(bar().openPopover(), ViewControl::filter);
    EXPECT_TRUE(bar().filterChip()->isActive());
    EXPECT_TRUE(filters->emptyHint()->isVisible());
    EXPECT_EQ(filters->width(), FilterPopover::widthWithoutRules);

    click(filters->addButton());
    EXPECT_EQ(store->statusText(), QStringLiteral("Added filter"));
    ASSERT_EQ(filters->editors().size(), 1);
    EXPECT_EQ(filters->width(), FilterPopover::widthWithRules);
    FilterRuleEditor* editor = filters->editors().first();
    EXPECT_EQ(editor->fieldPicker()->currentText(), QStringLiteral("Name"));
    EXPECT_EQ(editor->operationPicker()->currentText(), QStringLiteral("contains"));
    // Not in effect until a value is typed.
    EXPECT_EQ(bar().filterChip()->text(), QStringLiteral("Filter"));

    click(editor->valueField());
    const struct Key {
        char letter;
        QStringList names;
    } keys[] = {
        { 'a', { "Ada", "Grace", "Alan", "Alonzo" } },
        { 'l', { "Alan", "Alonzo" } },
        { 'o', { "Alonzo" } },
    };
    QString typed;
    for (const Key& key : keys) {
        QTest::keyClick(editor->valueField(), key.letter);
        typed += QLatin1Char(key.letter);
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(store->statusText(), QStringLiteral("Updated filter"));
        ASSERT_EQ(activeView().filters.size(), 1);
        EXPECT_EQ(activeView().filters.first().value, typed);
        EXPECT_TRUE(showsNames(key.names)) << shownNames().join(u',').toStdString();
        // The row keeps its field, so the next key lands in it.
        EXPECT_EQ(filters->editors().first(), editor);
        EXPECT_TRUE(editor->valueField()->hasFocus());
    }
    EXPECT_EQ(bar().filterChip()->text(), QStringLiteral("Filtered by Name"));
    // The value field is drawn as never focused: typing leaves its border plain.
    EXPECT_TRUE(keepsPlainBorderWhileFocused(editor->valueField()));

    // An operation without a value hides the field and keeps the value for later.
    QTest::keyClick(editor->operationPicker(), Qt::Key_Down);
    QTest::keyClick(editor->operationPicker(), Qt::Key_Down);
    EXPECT_EQ(activeView().filters.first().operation, ViewFilterOperation::isEmpty);
    EXPECT_FALSE(editor->valueField()->isVisible());
    EXPECT_EQ(activeView().filters.first().value, QStringLiteral("alo"));
    EXPECT_TRUE(showsNames({}));

    click(editor->removeButton());
    EXPECT_EQ(store->statusText(), QStringLiteral("Removed filter"));
    EXPECT_TRUE(activeView().filters.isEmpty());
    EXPECT_TRUE(showsNames(people));
    ASSERT_TRUE(waitFor([&] { return filters->emptyHint()->isVisible(); }, 5000));
    EXPECT_TRUE(filters->emptyHint()->isVisible());
    EXPECT_EQ(filters->width(), FilterPopover::widthWithoutRules);

    // A click elsewhere closes the popover, and the chip is no longer active.
    QTest::mouseClick(column->router(), Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(bar().openPopover(), std::nullopt);
    EXPECT_FALSE(bar().filterChip()->isActive());
}

TEST_F(ViewControlBarTest, AChangedFilterPaintsTheRowsItPassesJudgedWithTheirUnsavedEdits)
{
    // The edits below stay unsaved while the filters change: the file still holds "Ada" and
    // "Edsger".
    const std::chrono::hours never(24);
    storeAreas(*store).autosaveScheduler().setDelays(never, never, never);
    showColumn();
    ASSERT_TRUE(showsNames(people));
    store->editing().setTableCellValue(QStringLiteral("Bob"), TableCell(TableRow(2), 1));
    store->editing().setTableCellValue(QStringLiteral("Lee"), TableCell(TableRow(5), 1));
    auto* host = qobject_cast<SpreadsheetGridRepresentable*>(column->router()->content());
    ASSERT_NE(host, nullptr);
    QWidget& grid = *host->grid().viewport();
    const QSet<QString> names { "Ada", "Bob", "Grace", "Alan", "Edsger", "Lee", "Alonzo" };
    const auto paintedNames = [&] {
        QStringList painted;
        for (const PaintedText& text : PaintedTexts::of(grid))
            if (names.contains(text.text))
                painted.append(text.text);
        return painted;
    };
    EXPECT_EQ(paintedNames(), QStringList({ "Bob", "Grace", "Alan", "Lee", "Alonzo" }));

    FilterPopover* filters = open<FilterPopover>(bar().filterChip());
    ASSERT_NE(filters, nullptr);
    click(filters->addButton());
    FilterRuleEditor* editor = filters->editors().first();
    click(editor->valueField());
    const struct Step {
        Qt::Key key;
        QStringList painted;
    } steps[] = {
        { Qt::Key_A, { "Grace", "Alan", "Alonzo" } },
        { Qt::Key_Backspace, { "Bob", "Grace", "Alan", "Lee", "Alonzo" } },
        { Qt::Key_L, { "Alan", "Lee", "Alonzo" } },
    };
    for (const Step& step : steps) {
        QTest::keyClick(editor->valueField(), step.key);
        SCOPED_TRACE(activeView().filters.first().value.toStdString());
        // What the grid paints once the rows read for the new rule have arrived.
        ASSERT_TRUE(waitFor([&] { return store->activeTableDataWindow().has_value(); }, 5000));
        EXPECT_EQ(paintedNames(), step.painted);
    }
    EXPECT_EQ(repository->loadWorkbook(*store->activeProjectID()).activeSheet().rawValue(2, 1), QStringLiteral("Ada"));
}

// In both appearances at the window's default and smallest sizes; with ZAVOVOZ_SCREENSHOT_DIR
// set, the window as it shows the narrowest rule is saved there to be looked at.
TEST_F(ViewControlBarTest, EveryKeyTypedIntoTheOpenFilterPopoverRepaintsTheRowsOnScreen)
{
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            const QString suffix = QStringLiteral("%1-%2x%3")
                                       .arg(mode == AppearanceMode::dark ? "dark" : "light")
                                       .arg(size.width())
                                       .arg(size.height());
            SCOPED_TRACE(suffix.toStdString());
            column.reset();
            for (const ViewFilterRule& rule : activeView().filters)
                store->views().removeFilter(rule.id);
            Appearance::instance().setMode(mode);
            showColumn(size);
            ASSERT_TRUE(showsNames(people));
            auto* host = qobject_cast<SpreadsheetGridRepresentable*>(column->router()->content());
            ASSERT_NE(host, nullptr);
            SpreadsheetGridView& grid = host->grid();
            FilterPopover* filters = open<FilterPopover>(bar().filterChip());
            ASSERT_NE(filters, nullptr);
            click(filters->addButton());
            FilterRuleEditor* editor = filters->editors().first();
            click(editor->valueField());
            // What the window shows as it last painted (not painted again for the test); the
            // popover lies over part of the grid, so only the rest of each row is looked at.
            const auto screen = [&] { return column->screen()->grabWindow(column->winId()).toImage(); };
            const auto blankRows = [&] {
                const QImage shown = screen();
                const QWidget* panel = bar().popoverContent()->parentWidget();
                const QRect popover
                    = QRect(panel->mapTo(column.get(), QPoint(0, 0)), panel->size()).adjusted(-8, -8, 8, 8);
                const QPoint origin = grid.viewport()->mapTo(column.get(), QPoint(0, 0));
                const int rowHeight = int(grid.layout().rowHeight);
                const int top = origin.y() + int(grid.layout().columnHeaderHeight);
                const int right = origin.x() + grid.viewport()->width();
                const QRgb background = shown.pixel(right - 2, origin.y() + grid.viewport()->height() - 2);
                QList<int> blank;
                for (int row = 1; row <= 6; ++row) {
                    bool inked = false;
                    for (int y = top + (row - 1) * rowHeight; y < top + row * rowHeight && !inked; ++y) {
                        for (int x = origin.x(); x < right && !inked; ++x)
                            inked = !popover.contains(x, y) && shown.pixel(x, y) != background;
                    }
                    if (!inked)
                        blank.append(row);
                }
                return blank;
            };
            ASSERT_TRUE(blankRows().isEmpty());
            const struct Step {
                Qt::Key key;
                QStringList names;
            } steps[] = {
                { Qt::Key_A, { "Ada", "Grace", "Alan", "Alonzo" } },
                { Qt::Key_L, { "Alan", "Alonzo" } },
                { Qt::Key_O, { "Alonzo" } },
                { Qt::Key_Backspace, { "Alan", "Alonzo" } },
            };
            for (const Step& step : steps) {
                QTest::keyClick(editor->valueField(), step.key);
                SCOPED_TRACE(activeView().filters.first().value.toStdString());
                // The rows read for the new rule arrive and the window paints, the popover open.
                ASSERT_TRUE(showsNames(step.names));
                ASSERT_TRUE(waitFor([&] { return !host->isUpdateScheduled() && !grid.isUpdatePending(); }, 5000));
                QList<int> expected;
                for (int row = int(step.names.size()) + 2; row <= 6; ++row)
                    expected.append(row);
                EXPECT_EQ(blankRows(), expected);
                if (step.key == Qt::Key_O && !shots.isEmpty())
                    screen().save(shots + QStringLiteral("/filter-narrowed-") + suffix + QStringLiteral(".png"));
            }
            EXPECT_EQ(bar().openPopover(), ViewControl::filter);
        }
    }
}

TEST_F(ViewControlBarTest, SortRulesFromThePopoverReorderTheGrid)
{
    showColumn();
    SortPopover* sorts = open<SortPopover>(bar().sortChip());
    ASSERT_NE(sorts, nullptr);
    EXPECT_EQ(sorts->width(), SortPopover::popoverWidth);
    EXPECT_FALSE(sorts->clearButton()->isVisible());

    click(sorts->addButton());
    EXPECT_EQ(store->statusText(), QStringLiteral("Added sort"));
    EXPECT_TRUE(showsNames({ "Ada", "Alan", "Alonzo", "Edsger", "Grace" }));
    EXPECT_EQ(bar().sortChip()->text(), QStringLiteral("Sorted by Name"));
    EXPECT_TRUE(sorts->clearButton()->isVisible());

    ASSERT_EQ(sorts->editors().size(), 1);
    QTest::keyClick(sorts->editors().first()->directionPicker(), Qt::Key_Down);
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated sort"));
    EXPECT_EQ(activeView().sorts.first().direction, ViewSortDirection::descending);
    EXPECT_TRUE(showsNames({ "Grace", "Edsger", "Alonzo", "Alan", "Ada" }));

    // The field picker offers every field; City orders by the city names.
    QTest::keyClick(sorts->editors().first()->fieldPicker(), Qt::Key_Down);
    EXPECT_EQ(activeView().sorts.first().column, 2);
    EXPECT_TRUE(showsNames({ "Alonzo", "Edsger", "Alan", "Ada", "Grace" }));

    click(sorts->addButton());
    ASSERT_EQ(sorts->editors().size(), 2);
    EXPECT_EQ(activeView().sorts.last().column, 1);
    EXPECT_EQ(bar().sortChip()->text(), QStringLiteral("Sorted by 2 fields"));

    click(sorts->editors().first()->removeButton());
    EXPECT_EQ(store->statusText(), QStringLiteral("Removed sort"));
    EXPECT_TRUE(showsNames({ "Ada", "Alan", "Alonzo", "Edsger", "Grace" }));
    click(sorts->clearButton());
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared sort"));
    EXPECT_TRUE(activeView().sorts.isEmpty());
    EXPECT_TRUE(showsNames(people));
    ASSERT_TRUE(waitFor([&] { return sorts->emptyHint()->isVisible(); }, 5000));
    EXPECT_FALSE(sorts->clearButton()->isVisible());
    EXPECT_TRUE(sorts->emptyHint()->isVisible());
    EXPECT_EQ(bar().sortChip()->text(), QStringLiteral("Sort"));

    // The chip again closes its popover.
    QTest::mouseClick(bar().sortChip(), Qt::LeftButton, {}, bar().sortChip()->rect().center());
    EXPECT_EQ(bar().openPopover(), std::nullopt);
}

TEST_F(ViewControlBarTest, HidingTheLastVisibleFieldIsRefusedWithTheStoresText)
{
    showColumn();
    FieldVisibilityPopover* fields = open<FieldVisibilityPopover>(bar().fieldVisibilityChip());
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->rows().size(), 3);
    EXPECT_FALSE(fields->showAllButton()->isVisible());
    EXPECT_EQ(fields->rows().at(1)->toolTip(), QStringLiteral("Hide City"));
    // The list ends 4 below its last row; a row's rounded corner takes no click.
    const auto* scroll = fields->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->viewport()->height() - fields->rows().last()->geometry().bottom() - 1, 4);
    QTest::mouseClick(fields->rows().at(1), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(activeView().hiddenColumns.isEmpty());

    click(fields->rows().at(1));
    click(fields->rows().at(2));
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated hidden fields"));
    EXPECT_EQ(activeView().hiddenColumns, (QSet<qint64> { 2, 3 }));
    EXPECT_EQ(fields->rows().at(2)->stateWord(), QStringLiteral("Hidden"));
    EXPECT_EQ(fields->rows().at(2)->toolTip(), QStringLiteral("Show Age"));
    EXPECT_TRUE(fields->showAllButton()->isVisible());
    EXPECT_EQ(bar().fieldVisibilityChip()->text(), QStringLiteral("2 hidden fields"));
    EXPECT_EQ(bar().fieldVisibilityChip()->systemImage(), QStringLiteral("eye.slash"));
    EXPECT_TRUE(waitFor([&] { return store->visibleGrid().visibleGridCache().grid.columns == QList<qint64> { 1 }; }));

    click(fields->rows().at(0));
    EXPECT_EQ(store->statusText(), QStringLiteral("At least one field must stay visible"));
    EXPECT_EQ(activeView().hiddenColumns, (QSet<qint64> { 2, 3 }));
    EXPECT_EQ(fields->rows().at(0)->stateWord(), QStringLiteral("Visible"));

    click(fields->showAllButton());
    EXPECT_EQ(store->statusText(), QStringLiteral("Showing all fields"));
    EXPECT_TRUE(activeView().hiddenColumns.isEmpty());
    EXPECT_FALSE(fields->showAllButton()->isVisible());
    EXPECT_EQ(bar().fieldVisibilityChip()->text(), QStringLiteral("Hide fields"));
    EXPECT_EQ(bar().fieldVisibilityChip()->systemImage(), QStringLiteral("eye"));
}

TEST_F(ViewControlBarTest, EscapeClosesThePopoverWhereverTheKeyboardFocusIsEvenAfterShowAll)
{
    showColumn();
    // As the window system delivers it: to the focused widget, else to the window.
    const auto pressEscape = [&] {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : column->window();
        QTest::keyClick(target, Qt::Key_Escape);
    };
    FieldVisibilityPopover* fields = open<FieldVisibilityPopover>(bar().fieldVisibilityChip());
    ASSERT_NE(fields, nullptr);
    click(fields->rows().at(1));
    click(fields->showAllButton());
    ASSERT_TRUE(activeView().hiddenColumns.isEmpty());
    ASSERT_FALSE(fields->showAllButton()->isVisible()); // the button that held the focus is gone
    pressEscape();
    EXPECT_TRUE(waitFor([&] { return bar().popoverContent() == nullptr; }, 2000));

    // Opened while the grid holds the keyboard.
    ASSERT_NE(open<FieldVisibilityPopover>(bar().fieldVisibilityChip()), nullptr);
    column->findChild<SpreadsheetGridView*>()->setFocus();
    pressEscape();
    EXPECT_TRUE(waitFor([&] { return bar().popoverContent() == nullptr; }, 2000));
}

TEST_F(ViewControlBarTest, ATabIsRenamedThroughItsDialogAndDeletedAtOnce)
{
    showColumn();
    ASSERT_EQ(bar().tabs().size(), 2);
    auto menuOf = [&](ViewTabChip* tab) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, tab->rect().center(), tab->mapToGlobal(tab->rect().center()));
        QApplication::sendEvent(tab, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    auto choose = [&](QMenu* menu, const QString& title) {
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        ADD_FAILURE() << "no " << title.toStdString();
    };

    // The default view cannot be deleted: its menu item is disabled.
    QMenu* defaultMenu = menuOf(bar().tabs().at(0));
    ASSERT_NE(defaultMenu, nullptr);
    EXPECT_FALSE(defaultMenu->actions().at(1)->isEnabled());
    defaultMenu->close();
    ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }, 5000));

    choose(menuOf(bar().tabs().at(1)), QStringLiteral("Rename view"));
    // The item opens its dialog a turn later.
    ASSERT_TRUE(waitFor([&] { return bar().renameDialog() != nullptr; }, 5000));
    QInputDialog* dialog = bar().renameDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rename view"));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Enter a new name for this view."));
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("View 2"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("View name"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("  Pipeline  "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !bar().renameDialog(); }, 5000));
    EXPECT_EQ(bar().renameDialog(), nullptr);
    EXPECT_EQ(store->statusText(), QStringLiteral("Renamed view"));
    EXPECT_EQ(store->workbook().activeSheet().views().at(1).name, QStringLiteral("Pipeline"));
    ASSERT_EQ(bar().tabs().size(), 2);
    EXPECT_EQ(bar().tabs().at(1)->shownTitle(), QStringLiteral("Pipeline"));

    // Deleting asks nothing: the view goes at once.
    navigation.selectView(viewIDs.at(1));
    EXPECT_TRUE(bar().tabs().at(1)->isSelected());
    choose(menuOf(bar().tabs().at(1)), QStringLiteral("Delete view"));
    ASSERT_TRUE(waitFor([&] { return store->workbook().activeSheet().views().size() == 1; }, 5000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted view"));
    ASSERT_EQ(store->workbook().activeSheet().views().size(), 1);
    // The deleted view was active: the default view takes over, with its tab selected.
    EXPECT_EQ(activeView().id, viewIDs.at(0));
    ASSERT_EQ(bar().tabs().size(), 1);
    EXPECT_TRUE(bar().tabs().at(0)->isSelected());
}

TEST_F(ViewControlBarTest, TheAddViewListOffersEveryViewTypeAndCreatesGridAndGalleryViews)
{
    showColumn();
    auto* list = open<ViewOptionsPopover>(bar().addViewChip());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(bar().addViewChip()->isActive());
    QStringList offered;
    for (ViewCreationOptionRow* row : list->findChildren<ViewCreationOptionRow*>())
        offered.append(row->toolTip());
    EXPECT_EQ(offered,
        (QStringList { "Grid. Works with any table.", "Kanban. Needs a select field.", "Gallery. Uses visible fields.",
            "Calendar. Needs a date field." }));
    // With ZAVOVOZ_SCREENSHOT_DIR set, the list is saved there in both appearances to be looked at.
    if (const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR"); !shots.isEmpty()) {
        for (const AppearanceMode mode : { AppearanceMode::dark, AppearanceMode::light }) {
            Appearance::instance().setMode(mode);
            list->grab().save(QDir(shots).filePath(QStringLiteral("add-view-%1.png").arg(Appearance::rawValue(mode))));
        }
    }

    // The row's rounded corner lies outside its click shape: a click there chooses nothing.
    QTest::mouseClick(list->findChildren<ViewCreationOptionRow*>().at(2), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(bar().openPopover(), ViewControl::addView);
    EXPECT_EQ(store->workbook().activeSheet().views().size(), 2);

    click(list->findChildren<ViewCreationOptionRow*>().at(2));
    ASSERT_TRUE(waitFor([&] { return column->router()->boardType() == SheetViewType::gallery; }, 5000));
    EXPECT_EQ(bar().openPopover(), std::nullopt);
    EXPECT_EQ(activeView().type, SheetViewType::gallery);
    EXPECT_EQ(activeView().name, QStringLiteral("Gallery view"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Created Gallery view"));
    EXPECT_EQ(column->router()->boardType(), SheetViewType::gallery);

    list = open<ViewOptionsPopover>(bar().addViewChip());
    ASSERT_NE(list, nullptr);
    click(list->findChildren<ViewCreationOptionRow*>().at(0));
    ASSERT_TRUE(waitFor([&] { return store->workbook().activeSheet().views().size() == 4; }, 5000));
    EXPECT_EQ(activeView().type, SheetViewType::grid);
    EXPECT_EQ(activeView().name, QStringLiteral("Grid view"));
    EXPECT_EQ(store->workbook().activeSheet().views().size(), 4);
    // The new active view has its tab, in the last place; the others wait behind "More".
    ASSERT_EQ(bar().tabs().size(), 2);
    EXPECT_EQ(bar().tabs().at(1)->view().name, QStringLiteral("Grid view"));
    ASSERT_NE(bar().moreChip(), nullptr);
}

TEST_F(ViewControlBarTest, CompactBarsShowOneTabShortTitlesAndMoreListsTheRest)
{
    for (int i = 0; i < 3; ++i)
        store->views().createView(SheetViewType::grid);
    navigation.selectView(viewIDs.at(0));
    store->views().addSort(1);
    showColumn();
    const struct Case {
        int width;
        qsizetype tabs;
        QString sortTitle;
    } cases[] = { { 680, 2, "Sorted by Name" }, { 679, 1, "Sorted" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        column->resize(c.width, 600);
        ASSERT_TRUE(waitFor([&] { return bar().width() == c.width && bar().tabs().size() == c.tabs; }, 5000));
        EXPECT_EQ(bar().width(), c.width);
        EXPECT_EQ(bar().isCompact(), c.width < 680);
        EXPECT_EQ(bar().tabs().size(), c.tabs);
        EXPECT_EQ(bar().sortChip()->text(), c.sortTitle);
        EXPECT_EQ(bar().sortChip()->toolTip(), QStringLiteral("Sorted by Name"));
        ASSERT_NE(bar().moreChip(), nullptr);
    }

    // Choosing from "More" closes it, and the view takes the last tab place.
    column->resize(900, 600);
    ASSERT_TRUE(waitFor([&] { return bar().width() == 900; }, 5000));
    auto* more = open<ViewOptionsPopover>(bar().moreChip());
    ASSERT_NE(more, nullptr);
    const QList<QAbstractButton*> rows = more->findChildren<QAbstractButton*>();
    ASSERT_EQ(rows.size(), 3);
    click(rows.last());
    ASSERT_TRUE(waitFor([&] { return !bar().openPopover(); }, 5000));
    EXPECT_EQ(bar().openPopover(), std::nullopt);
    const QUuid last = store->workbook().activeSheet().views().last().id;
    EXPECT_EQ(activeView().id, last);
    EXPECT_EQ(store->statusText(), QStringLiteral("Showing ") + activeView().name);
    ASSERT_EQ(bar().tabs().size(), 2);
    EXPECT_EQ(bar().tabs().at(0)->view().id, viewIDs.at(0));
    EXPECT_TRUE(bar().tabs().at(1)->isSelected());

    // A tab switches back.
    click(bar().tabs().at(0));
    ASSERT_TRUE(waitFor([&] { return activeView().id == viewIDs.at(0); }, 5000));
    EXPECT_EQ(activeView().id, viewIDs.at(0));
    EXPECT_TRUE(bar().tabs().at(0)->isSelected());

    // A switch from elsewhere closes the popover of the view left behind.
    open<SortPopover>(bar().sortChip());
    EXPECT_EQ(bar().openPopover(), ViewControl::sort);
    navigation.selectView(last);
    EXPECT_EQ(activeView().id, last);
    EXPECT_EQ(bar().openPopover(), std::nullopt);
    EXPECT_FALSE(bar().sortChip()->isActive());
}

TEST_F(ViewControlBarTest, FindOpensTheSearchWhichWritesEveryKeyAndEscapeClearsThenCloses)
{
    EXPECT_FALSE(navigation.requestSearchFocus());
    showColumn();
    ViewSearchControl* search = bar().searchControl();
    EXPECT_FALSE(search->isSearchVisible());
    ASSERT_TRUE(navigation.requestSearchFocus());
    navigation.requestSearchFocus()();
    ASSERT_TRUE(waitFor([&] { return search->field()->hasFocus(); }, 5000));
    EXPECT_TRUE(search->isSearchVisible());

    QTest::keyClick(search->field(), 'r');
    EXPECT_EQ(activeView().searchText, QStringLiteral("r"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated search"));
    QTest::keyClick(search->field(), 'o');
    EXPECT_EQ(activeView().searchText, QStringLiteral("ro"));
    EXPECT_TRUE(search->clearButton()->isVisible());

    // Return keeps the text and the open field; the grid's search marks stay.
    QTest::keyClick(search->field(), Qt::Key_Return);
    EXPECT_FALSE(search->field()->hasFocus());
    EXPECT_TRUE(search->isSearchVisible());
    EXPECT_EQ(activeView().searchText, QStringLiteral("ro"));

    search->field()->setFocus();
    QTest::keyClick(search->field(), Qt::Key_Escape);
    EXPECT_EQ(activeView().searchText, QString());
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared search"));
    EXPECT_TRUE(search->isSearchVisible());
    ASSERT_TRUE(waitFor([&] { return search->field()->hasFocus(); }, 5000));
    QTest::keyClick(search->field(), Qt::Key_Escape);
    EXPECT_FALSE(search->isSearchVisible());
    EXPECT_FALSE(search->field()->hasFocus());

    // Off screen the bar answers Find no more.
    column->hide();
    EXPECT_FALSE(navigation.requestSearchFocus());
    column->show();
    EXPECT_TRUE(navigation.requestSearchFocus());
}

TEST_F(ViewControlBarTest, TheSearchButtonAndFieldFadeIntoEachOtherAndItsHoverEases)
{
    showColumn();
    ViewSearchControl* search = bar().searchControl();
    EXPECT_EQ(search->buttonOpacity(), 1);
    EXPECT_EQ(search->fieldRowOpacity(), 0);
    // The hover fill under the button eases in with the same motion.
    search->setHovered(true);
    EasedProgress* hover = search->hoverEase();
    ASSERT_TRUE(hover->isRunning());
    EXPECT_EQ(hover->timeline()->duration(), 260);
    hover->timeline()->setCurrentTime(260);
    EXPECT_EQ(hover->progress(), 1);
    search->setHovered(false);
    for (const bool opening : { true, false }) {
        SCOPED_TRACE(opening ? "opening" : "closing");
        if (opening) {
            QTest::mouseClick(search->searchButton(), Qt::LeftButton);
        } else {
            ASSERT_TRUE(waitFor([&] { return search->field()->hasFocus(); }, 5000));
            QTest::keyClick(search->field(), Qt::Key_Escape);
        }
        EXPECT_EQ(search->isSearchVisible(), opening);
        QAbstractAnimation* clock = search->fadeTimeline();
        ASSERT_EQ(clock->state(), QAbstractAnimation::Running);
        clock->pause();
        EXPECT_EQ(clock->duration(), 260);
        clock->setCurrentTime(130);
        const qreal half = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(0.5);
        EXPECT_NEAR(opening ? search->fieldRowOpacity() : search->buttonOpacity(), half, 1e-6);
        EXPECT_NEAR(opening ? search->buttonOpacity() : search->fieldRowOpacity(), 1 - half, 1e-6);
        clock->setCurrentTime(260);
        EXPECT_EQ(search->buttonOpacity(), opening ? 0 : 1);
        EXPECT_EQ(search->fieldRowOpacity(), opening ? 1 : 0);
    }
}

TEST_F(ViewControlBarTest, AViewWithSearchTextShowsItsFieldOpenAfterASwitch)
{
    navigation.selectView(viewIDs.at(1));
    store->views().setActiveViewSearchText(QStringLiteral("Ada"));
    navigation.selectView(viewIDs.at(0));
    showColumn();
    ViewSearchControl* search = bar().searchControl();
    EXPECT_FALSE(search->isSearchVisible());
    navigation.selectView(viewIDs.at(1));
    EXPECT_TRUE(search->isSearchVisible());
    EXPECT_EQ(search->field()->text(), QStringLiteral("Ada"));
    EXPECT_FALSE(search->field()->hasFocus());
    navigation.selectView(viewIDs.at(0));
    EXPECT_FALSE(search->isSearchVisible());
}

// The bar over the grid in light and dark, at the window's default and smallest sizes and at a
// compact width. With ZAVOVOZ_SCREENSHOT_DIR set, each grab is saved there to be looked at.
TEST_F(ViewControlBarTest, TheBarKeepsItsControlsInsideItsHeightInBothAppearances)
{
    store->views().addFilter(1);
    store->views().updateFilter(ViewFilterRule(activeView().filters.first().id, 1, ViewFilterOperation::contains, "a"));
    store->views().toggleColumnVisibility(3);
    store->views().createView(SheetViewType::gallery);
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    const struct Shot {
        QSize size;
        const char* what;
    } shotsToTake[]
        = { { QSize(1180, 760), "window" }, { QSize(1080, 720), "window" }, { QSize(660, 400), "compact" } };
    for (const Shot& shot : shotsToTake) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            std::unique_ptr<WorkspaceSplitView> split;
            if (QByteArray(shot.what) == "window") {
                split = std::make_unique<WorkspaceSplitView>(
                    *store, navigation, true, nullptr, nullptr, [](const RecordEditorMode&) {});
                split->resize(shot.size);
                split->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(split.get()));
            } else {
                showColumn(shot.size);
            }
            QWidget* shown = split ? static_cast<QWidget*>(split.get()) : column.get();
            ViewControlBarView* shownBar = split ? split->tablesDetail()->viewControlBar() : &bar();
            // The bar has taken its place and shape in the shown window.
            ASSERT_TRUE(waitFor(
                [&] {
                    return shownBar->height() == ViewControlBarView::barHeight
                        && shownBar->isCompact() == (shot.size.width() < 680);
                },
                5000));
            const QImage image = shown->grab().toImage();
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(QStringLiteral("view-bar-%1-%2x%3-%4.png")
                                                    .arg(QString::fromLatin1(shot.what))
                                                    .arg(shot.size.width())
                                                    .arg(shot.size.height())
                                                    .arg(Appearance::rawValue(mode))));
            EXPECT_EQ(image.size(), shot.size);
            EXPECT_EQ(shownBar->height(), ViewControlBarView::barHeight);
            EXPECT_EQ(shownBar->isCompact(), shot.size.width() < 680);
            // Every control lies inside the bar, none cut off at its right end.
            for (QWidget* control :
                { static_cast<QWidget*>(shownBar->sortChip()), static_cast<QWidget*>(shownBar->filterChip()),
                    static_cast<QWidget*>(shownBar->searchControl()) }) {
                const QRect inBar(control->mapTo(shownBar, QPoint(0, 0)), control->size());
                EXPECT_TRUE(shownBar->rect().contains(inBar)) << shot.size.width();
            }
            // The open filter popover over the grid.
            QWidget* chip = shownBar->filterChip();
            QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
            ASSERT_TRUE(waitFor([&] { return shownBar->popoverContent() != nullptr; }, 5000));
            if (!shots.isEmpty())
                shown->grab().toImage().save(QDir(shots).filePath(QStringLiteral("view-bar-filter-%1x%2-%3.png")
                                                                      .arg(shot.size.width())
                                                                      .arg(shot.size.height())
                                                                      .arg(Appearance::rawValue(mode))));
            EXPECT_EQ(shownBar->openPopover(), ViewControl::filter);
            shownBar->resetTransientState();
            column.reset();
        }
    }
}

} // namespace
} // namespace zavovoz::testing
