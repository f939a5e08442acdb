// The configuration edits of the active view on a real project file: what each edit changes,
// its status text, what is marked for the save, that nothing lands on the undo stack, the
// edits refused or ignored, the defaults of new rules, column order and widths, the selection
// kept on a visible cell, and the view as the file holds it after saving.
#include "ViewsFixture.h"

#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

// Drives the active view's edits through StoreViews and reads the outcome from the store: the view
// itself, the revisions, the dirty marks, the status text and the saved file. The successful edits
// run as one chain on one store, so a step can build on what earlier steps left. Tests that need a
// given starting view call setActive, which writes the view without going through an edit and then
// clears the traces of having done so. sortedColumns reduces the sort rules to their columns so
// that a whole list can be compared at once.
class ViewConfiguration : public ViewsFixture {
protected:
    // The resets have to follow the change, so that marks and messages found afterwards come from
    // the edit under test. Without the reset to "Ready", a refusal text left by one case of a loop
    // would pass for the answer of the next. The revisions are not reset; tests read them after
    // this call and compare differences.
    void setActive(const std::function<void(SheetView&)>& change)
    {
        StoreContextAccess::changeActiveView(*store, change);
        storeContext(*store).setIsDirty(false);
        storeContext(*store).setProjectDirtySet({});
        store->setStatusText(QStringLiteral("Ready"));
    }
    QList<qint64> sortedColumns() const
    {
        // Rule order and repeats are kept: a column sorted twice is listed twice.
        QList<qint64> columns;
        for (const ViewSortRule& rule : activeView().sorts)
            columns.append(rule.column);
        return columns;
    }
};

// The steps are one sequence, not independent cases: "filter typed" needs the two filters added
// before it, and "sort changed" needs the second sort on the due column. Inserting or moving a
// step changes what the later ones find.
TEST_F(ViewConfiguration, EachEditChangesTheActiveViewAndFinishesWithItsStatus)
{
    // Both rules carry fresh ids that no rule of the view has. A step that means to hit an
    // existing rule copies one of them and puts the existing id in; typed used as it stands plays
    // the unknown filter.
    const ViewFilterRule typed(QUuid::createUuid(), name, ViewFilterOperation::contains, QStringLiteral("n"));
    const ViewSortRule byDue { QUuid::createUuid(), due, ViewSortDirection::descending };
    const struct Step {
        const char* what;
        std::function<void(StoreViews&)> edit;
        std::function<bool(const SheetView&)> holds;
        QString status;
    } steps[] = {
        { "search", [](StoreViews& v) { v.setActiveViewSearchText(QStringLiteral("pen ")); },
            [](const SheetView& view) { return view.searchText == "pen "; }, "Updated search" },
        { "blank search is stored as typed", [](StoreViews& v) { v.setActiveViewSearchText(QStringLiteral("  ")); },
            [](const SheetView& view) { return view.searchText == "  "; }, "Cleared search" },
        { "filter on a column", [](StoreViews& v) { v.addFilter(count); },
            [](const SheetView& view) {
                // A new filter starts as "contains" with an empty value. It is stored in filters
                // but left out of activeFilters until it has something to look for.
                return view.filters.size() == 1 && view.filters[0].column == count
                    && view.filters[0].operation == ViewFilterOperation::contains && view.filters[0].value.isEmpty()
                    && view.activeFilters().isEmpty();
            },
            "Added filter" },
        { "a second filter on the same column", [](StoreViews& v) { v.addFilter(count); },
            [](const SheetView& view) { return view.filters.size() == 2; }, "Added filter" },
        { "filter typed",
            [&](StoreViews& v) {
                // The rule is found by its id and replaced as a whole, so the first filter moves
                // from the count column to the name column along with getting its value.
                ViewFilterRule rule = typed;
                rule.id = activeView().filters[0].id;
                v.updateFilter(rule);
            },
            [](const SheetView& view) { return view.filters[0].value == "n" && view.filters[0].column == name; },
            "Updated filter" },
        { "an unknown filter still counts as an edit", [&](StoreViews& v) { v.updateFilter(typed); },
            [](const SheetView& view) { return view.filters.size() == 2 && view.filters[0].value == "n"; },
            "Updated filter" },
        { "filter removed", [&](StoreViews& v) { v.removeFilter(activeView().filters[1].id); },
            [](const SheetView& view) { return view.filters.size() == 1 && view.filters[0].value == "n"; },
            "Removed filter" },
        { "sort on a column", [](StoreViews& v) { v.addSort(due); },
            [](const SheetView& view) {
                // The direction is not given by the caller; a new sort starts ascending.
                return view.sorts.size() == 1 && view.sorts[0].column == due
                    && view.sorts[0].direction == ViewSortDirection::ascending;
            },
            "Added sort" },
        { "an already sorted column", [](StoreViews& v) { v.addSort(due); },
            [](const SheetView& view) { return view.sorts.size() == 2 && view.sorts[1].column == due; }, "Added sort" },
        { "sort changed",
            [&](StoreViews& v) {
                // Two sorts on the due column exist here, so the id alone decides which one turns
                // descending. The first stays ascending, which lets the next step tell them apart.
                ViewSortRule rule = byDue;
                rule.id = activeView().sorts[1].id;
                v.updateSort(rule);
            },
            [](const SheetView& view) { return view.sorts[1].direction == ViewSortDirection::descending; },
            "Updated sort" },
        { "sort removed", [&](StoreViews& v) { v.removeSort(activeView().sorts[0].id); },
            [](const SheetView& view) {
                // The descending rule is the one left, which shows that the first of the two equal
                // columns was removed and not the second.
                return view.sorts.size() == 1 && view.sorts[0].direction == ViewSortDirection::descending;
            },
            "Removed sort" },
        { "sorts cleared", [](StoreViews& v) { v.clearSorts(); },
            [](const SheetView& view) { return view.sorts.isEmpty(); }, "Cleared sort" },
        { "sorted by a column below the first", [](StoreViews& v) { v.sortByColumn(0, ViewSortDirection::descending); },
            [](const SheetView& view) {
                // Column 0 is raised to 1, the first column, instead of being refused as it is
                // when toggling visibility.
                return view.sorts.size() == 1 && view.sorts[0].column == 1
                    && view.sorts[0].direction == ViewSortDirection::descending;
            },
            "Sorted view" },
        { "a field hidden", [](StoreViews& v) { v.toggleColumnVisibility(note); },
            [](const SheetView& view) { return view.hiddenColumns == QSet<qint64> { note }; },
            "Updated hidden fields" },
        { "and shown", [](StoreViews& v) { v.toggleColumnVisibility(note); },
            [](const SheetView& view) { return view.hiddenColumns.isEmpty(); }, "Updated hidden fields" },
        { "several hidden, clamped into the table",
            [](StoreViews& v) {
                // Each number is clamped to the columns 1 to 6: 0 becomes 1, 9 becomes 6 (due),
                // and the repeated 0 adds nothing, which leaves two hidden columns.
                v.hideColumnsInActiveView({ 0, 9, 0 });
            },
            [](const SheetView& view) {
                return view.hiddenColumns == QSet<qint64> { 1, due };
            },
            "Updated hidden fields" },
        { "all shown", [](StoreViews& v) { v.showAllFields(); },
            [](const SheetView& view) { return view.hiddenColumns.isEmpty(); }, "Showing all fields" },
        { "resized, the width as given", [](StoreViews& v) { v.resizeColumn(group, 55.5); },
            [](const SheetView& view) { return view.columnWidths.value(group) == 55.5; },
            "Resized column in this view" },
        { "reordered", [](StoreViews& v) { v.moveColumnInActiveView(1, 3); },
            [](const SheetView& view) {
                // The name column is taken from position 1 and put at position 3, so group and
                // tags each move one place to the left. The view had no order of its own before,
                // so the starting order is that of the table.
                return view.columnOrder == QList<qint64> { group, tags, name, note, count, due };
            },
            "Reordered columns in this view" },
        { "a change of the caller's own",
            [&](StoreViews& v) {
                // editActiveView takes any change together with its status text and gives it the
                // same bookkeeping as the ready-made edits, so the checks below hold for it too.
                v.editActiveView([&](SheetView& view) { view.setGalleryCoverField(fieldOf(note)); },
                    QStringLiteral("Updated Gallery cover field"));
            },
            [&](const SheetView& view) { return view.gallery.coverFieldID == fieldOf(note); },
            "Updated Gallery cover field" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The previous step left the flag set, so it is cleared here to show that this step sets
        // it again.
        storeContext(*store).setIsDirty(false);
        const qint64 revision = store->viewConfigRevision();
        const QDateTime stamped = activeView().updatedAt;
        step.edit(views());
        EXPECT_TRUE(step.holds(activeView()));
        // Two edits can fall within the same clock tick, so the stamp may be equal but must not go
        // back.
        EXPECT_GE(activeView().updatedAt, stamped);
        // Exactly one more: an edit that published its change twice would fail here.
        EXPECT_EQ(store->viewConfigRevision(), revision + 1);
        EXPECT_TRUE(store->projectDirtySet().changedViews.contains(activeView().id));
        EXPECT_TRUE(store->isDirty());
        EXPECT_TRUE(store->undoStack().isEmpty());
        EXPECT_EQ(store->statusText(), step.status);
    }

    // The file is compared once, with the sum of the chain. Several steps undo earlier ones; what
    // remains is the blank search, one filter on name, the descending sort on column 1, the width
    // of group, the new column order and the gallery cover.
    const SheetView expected = activeView();
    const SheetView saved = savedTable().activeView();
    expectSameLayout(saved, expected);
    EXPECT_EQ(saved.gallery.coverFieldID, fieldOf(note));
}

// Separates the bare change of the view from the edit around it. The change publishes a new
// workbook, while the view revision, the dirty marks and the status belong to the edit. setActive
// and other set-up code rely on this to prepare a view without looking like a user's edit.
TEST_F(ViewConfiguration, TheChangeAloneOnlyPublishes)
{
    const qint64 workbookRevision = store->workbookRevision();
    const qint64 viewRevision = store->viewConfigRevision();
    // The id belongs to no field; it is enough that the view differs from before.
    StoreContextAccess::changeActiveView(
        *store, [](SheetView& view) { view.kanban.groupFieldID = QUuid::createUuid(); });
    EXPECT_EQ(store->workbookRevision(), workbookRevision + 1);
    EXPECT_EQ(store->viewConfigRevision(), viewRevision);
    EXPECT_FALSE(store->isDirty());
    EXPECT_TRUE(store->projectDirtySet().changedViews.isEmpty());
    EXPECT_EQ(store->statusText(), "Ready");
}

// Two kinds of outcome are mixed here. Edits that would change nothing or name a place outside the
// table pass silently and leave "Ready"; edits that would leave no field visible, or find none to
// hide, answer with a reason. Neither kind may touch the workbook or the dirty marks.
TEST_F(ViewConfiguration, RefusedAndIgnoredEditsChangeNothing)
{
    // Positions for moving count from 1 over the shown columns only. With name hidden five columns
    // are shown, so position 6 is out of range although the table has six columns.
    const struct Case {
        const char* what;
        QSet<qint64> hidden; // before the edit
        std::function<void(StoreViews&)> edit;
        QString status;
    } cases[] = {
        { "the same search text", {}, [](StoreViews& v) { v.setActiveViewSearchText(QString()); }, "Ready" },
        { "toggling column 0", {}, [](StoreViews& v) { v.toggleColumnVisibility(0); }, "Ready" },
        { "toggling past the last column", {}, [](StoreViews& v) { v.toggleColumnVisibility(due + 1); }, "Ready" },
        { "moving onto itself", {}, [](StoreViews& v) { v.moveColumnInActiveView(2, 2); }, "Ready" },
        { "moving from position 0", {}, [](StoreViews& v) { v.moveColumnInActiveView(0, 2); }, "Ready" },
        { "moving past the shown columns", { name }, [](StoreViews& v) { v.moveColumnInActiveView(1, 6); }, "Ready" },
        { "hiding the last shown field", { 1, 2, 3, 4, 5 }, [](StoreViews& v) { v.toggleColumnVisibility(due); },
            "At least one field must stay visible" },
        { "hiding every shown field", { 1, 2 },
            [](StoreViews& v) {
                // With 1 and 2 hidden, columns 3 to 6 are all that is shown. The request is
                // refused as a whole: it does not hide three of them and stop at the last.
                v.hideColumnsInActiveView({ 3, 4, 5, 6, 1 });
            },
            "At least one field must stay visible" },
        { "hiding hidden fields only", { 1, 2 },
            [](StoreViews& v) {
                // -4 is clamped to 1, which is hidden already like the other two, so nothing is
                // left to hide. That gets its own message, not the one about the last visible
                // field.
                v.hideColumnsInActiveView({ 1, 2, -4 });
            },
            "No visible fields to hide" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setActive([&](SheetView& view) { view.hiddenColumns = c.hidden; });
        // Taken after setActive, which publishes a workbook of its own; taken earlier, the
        // comparison would fail on the set-up.
        const Workbook before = store->workbook();
        const qint64 revision = store->viewConfigRevision();
        c.edit(views());
        EXPECT_EQ(store->workbook(), before);
        EXPECT_EQ(store->viewConfigRevision(), revision);
        EXPECT_FALSE(store->isDirty());
        EXPECT_TRUE(store->projectDirtySet().changedViews.isEmpty());
        EXPECT_EQ(store->statusText(), c.status);
    }
}

// Starts with 1 and 3 shown. Hiding 1 is allowed because 3 remains, hiding 3 is then refused, and
// toggling the hidden column 2 brings it back, since the limit applies to hiding and not to
// showing.
TEST_F(ViewConfiguration, HidingOneByOneKeepsOneFieldVisibleAndShowingIsAlwaysAllowed)
{
    setActive([](SheetView& view) { view.hiddenColumns = { 2, 4, 5, 6 }; });
    views().toggleColumnVisibility(1);
    EXPECT_EQ(activeView().hiddenColumns, (QSet<qint64> { 1, 2, 4, 5, 6 }));
    views().toggleColumnVisibility(3);
    EXPECT_EQ(store->statusText(), "At least one field must stay visible");
    EXPECT_EQ(activeView().hiddenColumns, (QSet<qint64> { 1, 2, 4, 5, 6 }));
    views().toggleColumnVisibility(2);
    EXPECT_EQ(activeView().hiddenColumns, (QSet<qint64> { 1, 4, 5, 6 }));
}

// The shown order is the view's own order followed by the columns it does not mention: count and
// group are listed, due comes after them, and the other three are hidden.
TEST_F(ViewConfiguration, NewRulesWithoutAColumnTakeTheShownColumnsInOrder)
{
    setActive([](SheetView& view) {
        view.columnOrder = { count, group };
        view.hiddenColumns = { name, tags, note };
    });
    const QList<qint64> rows = visibleGrid().visibleGridCache().grid.rows;
    views().addFilter();
    EXPECT_EQ(activeView().filters.last().column, count);
    // An empty contains filter is not in effect: the same rows are shown.
    EXPECT_EQ(visibleGrid().visibleGridCache().grid.rows, rows);

    // Each sort takes the first shown column without a sort yet: count, group, due. The fourth
    // call finds all three taken and falls back to the first, so count appears twice.
    for (int i = 0; i < 4; ++i)
        views().addSort();
    EXPECT_EQ(sortedColumns(), (QList<qint64> { count, group, due, count }));
}

// Text comparison must read past the zero character. If it stopped there, the held text would
// count as "Ap" and differ from "ap" in case alone. Compared in full and without regard to case,
// it is the longer text and belongs after "ap" when ascending and before it when descending.
TEST_F(ViewConfiguration, APastedTextHoldingAZeroCharacterSortsAfterTheTextItBeginsWithInBothDirections)
{
    const QString held = QStringLiteral("Ap") + QChar(0) + QStringLiteral("x");
    // Two rows of one cell each, so the paste fills the name column of rows 2 and 3. The longer
    // text is put first, so the ascending order expected below is not simply the row order.
    store->editing().paste({ { held }, { QStringLiteral("ap") } }, ViewCell(2, name));
    // A paste into a table whose records are in the file is written there and then shown.
    ASSERT_TRUE(waitUntil([&] { return settled() && table().rawValue(2, name) == held; }, 30000));
    // Reads the grid anew at each call. Row 1 holds the header and rows without a name are left
    // out, so the lists hold just the three named records.
    const auto shownNames = [&] {
        QStringList names;
        for (const qint64 row : visibleGrid().visibleGridCache().grid.rows)
            if (row > 1 && !table().rawValue(row, name).isEmpty())
                names.append(table().rawValue(row, name));
        return names;
    };

    views().sortByColumn(name, ViewSortDirection::ascending);
    EXPECT_EQ(shownNames(), (QStringList { QStringLiteral("ap"), held, QStringLiteral("Ink") }));
    views().sortByColumn(name, ViewSortDirection::descending);
    EXPECT_EQ(shownNames(), (QStringList { QStringLiteral("Ink"), held, QStringLiteral("ap") }));
    // The zero character has to survive the file as well, not just the table in memory.
    EXPECT_EQ(savedTable().rawValue(2, name), held);
}

// from and to are positions among the shown columns, counted from 1, while the stored order lists
// all columns. Hidden ones go to the end in ascending order, and a number beyond the table is
// dropped.
TEST_F(ViewConfiguration, MovingAColumnStoresTheShownOrderThenTheHiddenColumns)
{
    // In the third case 9 is no column and 2 and 5 are hidden, so the shown order is 3, 1, 4, 6.
    // Moving position 1 to 4 gives 1, 4, 6, 3, and the hidden 2 and 5 follow.
    const struct Case {
        QList<qint64> order;
        QSet<qint64> hidden;
        qint64 from;
        qint64 to;
        QList<qint64> stored;
    } cases[] = {
        { { 4, 2, 3 }, { 1 }, 1, 3, { 2, 3, 4, 5, 6, 1 } },
        { {}, {}, 6, 1, { 6, 1, 2, 3, 4, 5 } },
        { { 9, 3 }, { 5, 2 }, 1, 4, { 1, 4, 6, 3, 2, 5 } },
    };
    for (const Case& c : cases) {
        setActive([&](SheetView& view) {
            view.columnOrder = c.order;
            view.hiddenColumns = c.hidden;
        });
        views().moveColumnInActiveView(c.from, c.to);
        EXPECT_EQ(activeView().columnOrder, c.stored);
        EXPECT_EQ(store->statusText(), "Reordered columns in this view");
    }
    // Checks the order left by the last case.
    EXPECT_EQ(savedTable().activeView().columnOrder, activeView().columnOrder);
}

TEST_F(ViewConfiguration, ColumnWidthIsTheViewsThenTheTablesThenTheDefault)
{
    // The workbook and the sheet are copies; the widths reach the store with setWorkbook.
    Workbook workbook = store->workbook();
    SpreadsheetSheet sheet = workbook.activeSheet();
    sheet.mutableColumnWidths().insert(name, 90.0);
    sheet.mutableColumnWidths().insert(group, 90.0);
    workbook.setActiveSheet(sheet);
    storeContext(*store).setWorkbook(workbook);
    // Has to follow setWorkbook, because the workbook copied above still holds the view without
    // these widths and would put it back.
    setActive([](SheetView& view) { view.columnWidths = { { group, 120.0 }, { note, 30.0 } }; });

    // group has both widths and takes the view's 120 over the table's 90. name has the table's
    // alone, and note keeps its narrow 30 unchanged. count has neither, and column 40 does not
    // exist; both get the default of 172.
    const struct Case {
        qint64 column;
        double width;
    } cases[] = { { name, 90.0 }, { group, 120.0 }, { note, 30.0 }, { count, 172.0 }, { 40, 172.0 } };
    for (const Case& c : cases)
        EXPECT_EQ(views().columnWidth(c.column), c.width) << c.column;
}

// A selection must not stay on a cell that is no longer shown. When its column is hidden it keeps
// the record and changes the field; when its row is filtered out it moves to a record that still
// matches.
TEST_F(ViewConfiguration, SelectionLeavesHiddenColumnsAndFilteredRows)
{
    const QUuid cup = *table().recordID(3);
    const QUuid ink = *table().recordID(4);
    store->selection().selectCell(ViewCell(3, note), ViewCell(3, note));
    views().toggleColumnVisibility(note);
    // The row stays shown but the column went: the first shown field of the same record, so
    // that the next typed text still goes to the record selected.
    EXPECT_EQ(store->gridSession().selectedCellKey()->fieldID, fieldOf(name));
    EXPECT_EQ(store->gridSession().selectedCellKey()->recordID, cup);
    EXPECT_EQ(store->gridSession().formulaText(), "Cup");
    // The range shrinks to the selected cell and does not keep its old corner in the hidden
    // column.
    EXPECT_EQ(store->selectedRange().start, store->selectedCell().address());
    EXPECT_EQ(store->selectedRange().end, store->selectedCell().address());

    store->selection().selectCell(ViewCell(3, name), ViewCell(3, name));
    ASSERT_EQ(store->gridSession().selectedCellKey()->recordID, cup);
    views().addFilter(name);
    // The new filter is empty and hides nothing yet, so the selected record stays until
    // updateFilter gives it a value. The copy keeps the filter's id, by which the update finds it.
    ViewFilterRule onlyInk = activeView().filters.last();
    onlyInk.value = QStringLiteral("ink");
    // With the page of the unfiltered rows loaded, which still shows the selected record.
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }, 30000));
    views().updateFilter(onlyInk);
    // Checked without waiting: the selection has to be right as soon as the edit returns, before
    // the page for the filter is read. The lower-case "ink" matches "Ink".
    EXPECT_EQ(store->gridSession().selectedCellKey()->recordID, ink);
    EXPECT_EQ(store->gridSession().formulaText(), "Ink");
    // The page read for the filter shows the same record at the selection.
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }, 30000));
    EXPECT_EQ(store->activeTableDataWindow()->totalRowCount, 1);
    EXPECT_EQ(store->selection().cellKey(ViewCell(store->selectedCell()), table())->recordID, ink);
}

} // namespace
} // namespace zavovoz::testing
