// Choosing, creating, renaming and deleting views on a real project file: the view that is
// active, the names new views get, the status texts, what is marked for the save, that nothing
// lands on the undo stack, and what the file holds after saving.
#include "ViewsFixture.h"

#include "Store/Models/CloudSessionModel.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

// Runs operations on whole views through views() and kanban() and holds them against one of two
// outcomes. For a refusal, the test takes an Untouched snapshot just before the operation and
// expectUntouched compares the store with it. For an operation carried out, the test reads
// viewConfigRevision beforehand and expectFinished looks for one step more, together with the
// marks for the save. Switching views and adding the Status field follow rules of their own and
// are checked line by line. The tests of uniqueViewName and addStatusField do without this
// fixture, since they work on plain lists and tables.
class ViewManagement : public ViewsFixture {
protected:
    // What a refused or ignored operation must leave as it was.
    struct Untouched {
        // Held by value, so later changes in the store do not reach the snapshot.
        Workbook workbook;
        qint64 workbookRevision;
        bool isDirty;
        ProjectDirtySet dirtySet;
        QString status;
    };
    Untouched untouched() const
    {
        // Has to be called after the test's own set-up and status reset, directly before the
        // operation; anything changed in between would be blamed on the operation.
        return { store->workbook(), store->workbookRevision(), store->isDirty(), store->projectDirtySet(),
            store->statusText() };
    }
    // The expected status comes from the caller, because a refusal may write its reason there
    // while everything else stays.
    void expectUntouched(const Untouched& before, const QString& status) const
    {
        EXPECT_EQ(store->workbook(), before.workbook);
        // An equal workbook is not enough: publishing the same content again would raise the
        // revision and redraw what did not change.
        EXPECT_EQ(store->workbookRevision(), before.workbookRevision);
        EXPECT_EQ(store->isDirty(), before.isDirty);
        EXPECT_EQ(store->projectDirtySet().changedViews, before.dirtySet.changedViews);
        EXPECT_EQ(store->projectDirtySet().requiresFullSave, before.dirtySet.requiresFullSave);
        EXPECT_EQ(store->statusText(), status);
    }

    // A view edit that was carried out: a new grid key, the active view marked for the save,
    // an autosave due, and no undo step.
    void expectFinished(qint64 viewConfigRevisionBefore, const QString& status) const
    {
        // The caller must have read the revision before the operation. Exactly one step is
        // allowed, however many parts of the view the operation touched.
        EXPECT_EQ(store->viewConfigRevision(), viewConfigRevisionBefore + 1);
        // This is the view active after the operation: the new one after creating, and after
        // deleting the one that is shown then, not the one that is gone.
        EXPECT_TRUE(store->projectDirtySet().changedViews.contains(activeView().id));
        EXPECT_TRUE(store->isDirty());
        EXPECT_TRUE(store->undoStack().isEmpty());
        EXPECT_EQ(store->statusText(), status);
    }
};

// The plain name is used when free; otherwise the first free number from 2 on is added. Numbers
// are not continued from the highest: with "Grid view" and "Grid view 3" taken, the answer is
// "Grid view 2". Names differing in case or by a trailing space do not count as taken.
TEST(UniqueViewName, CountsOnFromTwoOverExactNames)
{
    // Builds a list of views that differ from the default in their names and ids; the name is what
    // matters for the cases.
    const auto named = [](const QStringList& names) {
        QList<SheetView> views;
        for (const QString& name : names) {
            SheetView view = SheetView::makeDefault();
            view.name = name;
            views.append(view);
        }
        return views;
    };
    const struct Case {
        QStringList taken;
        QString expected;
    } cases[] = {
        { { "All" }, "Grid view" },
        { { "All", "Grid view" }, "Grid view 2" },
        { { "All", "Grid view", "Grid view 2" }, "Grid view 3" },
        { { "All", "Grid view", "Grid view 3" }, "Grid view 2" },
        { { "All", "grid view", "Grid view " }, "Grid view" },
    };
    // On failure the taken names are printed joined by a bar, so a stray space at the end of one
    // can be seen.
    for (const Case& c : cases)
        EXPECT_EQ(StoreViews::uniqueViewName(QStringLiteral("Grid view"), named(c.taken)), c.expected)
            << c.taken.join('|').toStdString();
}

// What decides the rows and columns shown is carried over: filters, sorts, search, order, widths,
// hidden and frozen columns and row density. The settings of the kanban, gallery and calendar are
// left out, so a new view starts with those empty.
TEST_F(ViewManagement, NewGridAndGalleryViewsCopyTheRowsOfTheActiveViewButNoBoardSettings)
{
    // Sets a value in each group of settings, including the three that must not be copied, so that
    // a missing reset would show. The change is not itself an edit and marks nothing for the save.
    StoreContextAccess::changeActiveView(*store, [&](SheetView& view) {
        view.filters
            = { ViewFilterRule(QUuid::createUuid(), name, ViewFilterOperation::contains, QStringLiteral("p")) };
        view.sorts = { ViewSortRule { QUuid::createUuid(), count, ViewSortDirection::descending } };
        view.hiddenColumns = { note };
        view.columnOrder = { group, name };
        view.columnWidths = { { name, 240.0 } };
        view.searchText = QStringLiteral("pen");
        view.frozenColumnCount = 1;
        view.rowDensity = 1.5;
        view.kanban.groupFieldID = fieldOf(group);
        view.gallery.coverFieldID = fieldOf(name);
        view.calendar.startDateFieldID = fieldOf(due);
    });
    // A copy, because each createView below makes another view the active one.
    const SheetView all = activeView();

    // Each round copies from the view made in the round before, as that one is active by then. The
    // layout must therefore pass unchanged from copy to copy. The third round asks for a grid
    // again, to get the numbered name.
    for (const auto& [type, expectedName] : { std::pair { SheetViewType::grid, QStringLiteral("Grid view") },
             std::pair { SheetViewType::gallery, QStringLiteral("Gallery view") },
             std::pair { SheetViewType::grid, QStringLiteral("Grid view 2") } }) {
        const qint64 revision = store->viewConfigRevision();
        views().createView(type);
        // Fetched after createView, which has made the new view the active one.
        const SheetView& created = activeView();
        EXPECT_EQ(created.name, expectedName);
        EXPECT_EQ(created.type, type);
        EXPECT_NE(created.id, all.id);
        EXPECT_FALSE(created.isDefault);
        expectSameLayout(created, all);
        EXPECT_EQ(created.frozenColumnCount, 1);
        EXPECT_EQ(created.rowDensity, 1.5);
        EXPECT_EQ(created.kanban, KanbanViewConfiguration {});
        EXPECT_EQ(created.gallery, GalleryViewConfiguration {});
        EXPECT_EQ(created.calendar, CalendarViewConfiguration {});
        EXPECT_EQ(table().views().last().id, created.id);
        expectFinished(revision, QStringLiteral("Created ") + expectedName);
    }

    const SpreadsheetSheet saved = savedTable();
    // The original view and the three new ones.
    EXPECT_EQ(saved.views().size(), 4);
    EXPECT_EQ(saved.activeView().name, "Grid view 2");
    EXPECT_EQ(viewNamed(saved, QStringLiteral("Gallery view")).type, SheetViewType::gallery);
    expectSameLayout(viewNamed(saved, QStringLiteral("Grid view")), all);
}

// The card fields are the first four in table order once the grouping field is left out: name,
// tags, note and count. The due column would be the fifth and is not taken.
TEST_F(ViewManagement, KanbanViewGroupsBySingleSelectAndShowsTheFirstFourOtherFields)
{
    // Gives the gallery a setting that must outlive the creation; createView would have started it
    // over.
    StoreContextAccess::changeActiveView(*store, [&](SheetView& view) { view.gallery.coverFieldID = fieldOf(name); });
    const qint64 revision = store->viewConfigRevision();
    kanban().createKanbanView(fieldOf(group));

    const SheetView& kanban = activeView();
    EXPECT_EQ(kanban.name, "Kanban view");
    EXPECT_EQ(kanban.type, SheetViewType::kanban);
    EXPECT_EQ(kanban.kanban.groupFieldID, fieldOf(group));
    EXPECT_EQ(
        kanban.kanban.visibleFieldIDs, (QList<QUuid> { fieldOf(name), fieldOf(tags), fieldOf(note), fieldOf(count) }));
    EXPECT_TRUE(kanban.kanban.hiddenOptionIDs.isEmpty());
    // Only the board's own settings start over.
    EXPECT_EQ(kanban.gallery.coverFieldID, fieldOf(name));
    expectFinished(revision, QStringLiteral("Created Kanban view"));

    // Read back from the file, to show that the grouping and the order of the card fields are
    // stored too.
    const SheetView stored = viewNamed(savedTable(), QStringLiteral("Kanban view"));
    EXPECT_EQ(stored.kanban.groupFieldID, fieldOf(group));
    EXPECT_EQ(stored.kanban.visibleFieldIDs, kanban.kanban.visibleFieldIDs);
}

// Covers operations answered with a reason and operations passed over in silence. A kanban or
// calendar asked for through createView is refused because that call has no way to name the field
// it needs. In every case the snapshot must still match.
TEST_F(ViewManagement, RefusalsSayWhyAndChangeNothing)
{
    const struct Case {
        const char* what;
        std::function<void()> operation;
        QString status;
    } cases[] = {
        { "kanban without a field", [this] { views().createView(SheetViewType::kanban); },
            "Choose a Single select field before creating Kanban" },
        { "calendar without a field", [this] { views().createView(SheetViewType::calendar); },
            "Choose a Date field before creating Calendar" },
        { "kanban on a multiple select", [this] { kanban().createKanbanView(fieldOf(tags)); },
            "Choose a Single select field" },
        { "kanban on an unknown field", [this] { kanban().createKanbanView(QUuid::createUuid()); },
            "Choose a Single select field" },
        { "deleting the default view", [this] { views().deleteView(activeView().id); },
            "The All view cannot be deleted" },
        // Ignored without a word.
        { "switching to an unknown view", [this] { views().selectView(QUuid::createUuid()); }, "Ready" },
        { "switching to the active view", [this] { views().selectView(activeView().id); }, "Ready" },
        { "deleting an unknown view", [this] { views().deleteView(QUuid::createUuid()); }, "Ready" },
        { "a blank name", [this] { views().renameView(activeView().id, QStringLiteral(" \n ")); }, "Ready" },
        { "renaming an unknown view", [this] { views().renameView(QUuid::createUuid(), "X"); }, "Ready" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The silent cases can be proved only from a known text: without the reset, the reason
        // given to an earlier case would still stand there.
        store->setStatusText(QStringLiteral("Ready"));
        const Untouched before = untouched();
        c.operation();
        expectUntouched(before, c.status);
    }
}

// Which view is active belongs to the file, but looking at another view is not an edit worth a
// save of its own. The switch therefore marks the view as changed and leaves isDirty alone, and
// the next save carries it.
TEST_F(ViewManagement, SwitchingIsSavedWithTheNextSaveButSchedulesNone)
{
    views().createView(SheetViewType::gallery);
    const QUuid gallery = activeView().id;
    const QUuid all = viewNamed(table(), QStringLiteral("All")).id;
    // Saves the creation of the gallery view first, so that what follows concerns the switch
    // alone.
    save();
    storeContext(*store).setIsDirty(false);
    const qint64 navigation = store->navigationRevision();
    const qint64 data = store->dataRevision();

    views().selectView(all);
    EXPECT_EQ(table().activeViewID(), all);
    EXPECT_EQ(store->statusText(), "Showing All");
    EXPECT_FALSE(store->isDirty());
    // Switching counts as navigation. The data revision stays, since no cell has changed.
    EXPECT_EQ(store->navigationRevision(), navigation + 1);
    EXPECT_EQ(store->dataRevision(), data);
    EXPECT_TRUE(store->projectDirtySet().changedViews.contains(all));
    EXPECT_TRUE(store->undoStack().isEmpty());
    // The choice reaches the file although the store did not report itself dirty.
    EXPECT_EQ(savedTable().activeViewID(), all);

    // Switches back as well, to show that the file follows the latest choice and does not merely
    // hold the default view.
    views().selectView(gallery);
    EXPECT_EQ(store->statusText(), "Showing Gallery view");
    EXPECT_EQ(savedTable().activeViewID(), gallery);
}

// Deletes first a view in the background and then the active one, because only the second has to
// find a replacement. With the other created view gone by then, the fallback is the default view
// All.
TEST_F(ViewManagement, DeletingTheActiveViewFallsBackToTheDefaultAndTheFileLosesIt)
{
    views().createView(SheetViewType::grid);
    const QUuid first = activeView().id;
    views().createView(SheetViewType::gallery);
    const QUuid second = activeView().id;

    // Not the active one: the active view stays.
    qint64 revision = store->viewConfigRevision();
    views().deleteView(first);
    EXPECT_EQ(table().activeViewID(), second);
    expectFinished(revision, QStringLiteral("Deleted view"));

    // Read again, since the first deletion has already raised it by one.
    revision = store->viewConfigRevision();
    views().deleteView(second);
    EXPECT_EQ(activeView().name, "All");
    EXPECT_TRUE(activeView().isDefault);
    expectFinished(revision, QStringLiteral("Deleted view"));

    const SpreadsheetSheet saved = savedTable();
    // An assertion that stops the test, because first() must not be called on an empty list.
    ASSERT_EQ(saved.views().size(), 1);
    EXPECT_EQ(saved.views().first().name, "All");
}

// White space around the name is cut off, line breaks included, so "  All \n" becomes "All". That
// name is already taken by the default view and is still accepted: numbering applies to the names
// given to new views, not to renaming.
TEST_F(ViewManagement, RenameTrimsAndNeedNotBeUnique)
{
    views().createView(SheetViewType::grid);
    const QUuid grid = activeView().id;
    const QDateTime created = activeView().updatedAt;
    const qint64 revision = store->viewConfigRevision();

    views().renameView(grid, QStringLiteral("  All \n"));
    EXPECT_EQ(activeView().name, "All");
    EXPECT_GE(activeView().updatedAt, created);
    expectFinished(revision, QStringLiteral("Renamed view"));
    EXPECT_EQ(savedTable().activeView().name, "All");
    // Two views named All are in the file; they are told apart by their ids.
    EXPECT_EQ(savedTable().views().size(), 2);
}

// --- the Status field of a new kanban view ---

TEST_F(ViewManagement, StatusFieldIsSavedWithTheBoardGroupedByIt)
{
    // Every field of Tasks is named, so none is a placeholder: the field comes after the last.
    const qint64 columns = table().columnCountHint();
    kanban().addStatusFieldAndCreateKanbanView();

    // The six columns of the table are all in use, so the field becomes column 7.
    const qint64 column = columns + 1;
    ASSERT_EQ(table().columnCountHint(), column);
    // The table has a header row, so the field's name is also the text of its cell in row 1.
    EXPECT_EQ(table().rawValue(1, column), "Status");
    EXPECT_EQ(table().columnType(column), SheetColumnType::singleSelect);
    const FieldOptions options = table().fieldOptions().value(column);
    // Stops the test if the field has no select options, as the loop below reads through them.
    ASSERT_TRUE(options.select);
    QStringList labels;
    for (const SelectOption& option : options.select->options) {
        labels.append(option.label);
        // The three options are created without a colour.
        EXPECT_FALSE(option.colorID);
    }
    EXPECT_EQ(labels, (QStringList { "To do", "In progress", "Done" }));
    EXPECT_EQ(activeView().type, SheetViewType::kanban);
    EXPECT_EQ(activeView().kanban.groupFieldID, fieldOf(column));
    // A column was added along with the view, so a mark on the view alone would not be enough.
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_EQ(store->statusText(), "Created Kanban view");

    const SpreadsheetSheet saved = savedTable();
    // The field itself is read back besides the view: a board grouped by a field missing from the
    // file would be of no use.
    EXPECT_EQ(saved.fieldName(column), "Status");
    EXPECT_EQ(saved.columnType(column), SheetColumnType::singleSelect);
    EXPECT_EQ(saved.fieldOptions().value(column), table().fieldOptions().value(column));
    EXPECT_EQ(saved.activeView().kanban.groupFieldID, fieldOf(column));
}

// Adding the field changes the table, so it passes the gate that guards edits of a read-only
// project. The refusal must come before the first change: no column, no view and no mark may be
// left behind.
TEST_F(ViewManagement, StatusFieldOfAReadOnlySharedProjectIsRefusedByTheEditGate)
{
    store->cloudSession().setIsCloudSheetReadOnly(true);
    // Taken after the project was made read only, so the comparison covers the refused call alone.
    const Untouched before = untouched();
    kanban().addStatusFieldAndCreateKanbanView();
    expectUntouched(before, QStringLiteral("This shared project is read only"));
}

// Calls addStatusField on tables made here, apart from creating a view. The field takes over the
// first column that is an unused placeholder, and only when there is none is a column added at the
// end. The store is built just to reach kanban().
TEST(StatusField, PlaceholderColumnsAndTablesWithoutAHeaderRow)
{
    // The folder, the repository and the identity are declared before the store so that they are
    // destroyed after it.
    TemporaryFolder folder;
    const auto repository = StoreBuilder::library(folder);
    CloudIdentityModel identity;
    const auto store = StoreBuilder(*repository, identity).build();
    storeContext(*store).setHasActiveDocument(true);

    // The new table has four columns. In five cases column 1 is in use by a name, a value or a
    // type, so the field lands in 2. "Field 3" on column 1 is the placeholder of another column
    // and so counts as a real name. In the last case all four columns hold a value and the field
    // becomes column 5.
    const struct Case {
        const char* what;
        bool headerRow;
        std::function<void(SpreadsheetSheet&)> prepare;
        qint64 column; // where the field lands
    } cases[] = {
        { "a placeholder name", true,
            [](SpreadsheetSheet& t) {
                t.setFieldName(1, QStringLiteral("Title"));
                t.setFieldName(2, QStringLiteral("Field 2"));
            },
            2 },
        { "a name that only looks like one", true,
            [](SpreadsheetSheet& t) { t.setFieldName(1, QStringLiteral("Field 3")); }, 2 },
        { "a record's value", true,
            [](SpreadsheetSheet& t) { t.mutableCells().insert(CellAddress(5, 1), Cell::fromRawValue("x")); }, 2 },
        { "a typed column", true,
            [](SpreadsheetSheet& t) { t.mutableColumnTypes().insert(1, SheetColumnType::number); }, 2 },
        { "no header row, a record in row 1", false,
            [](SpreadsheetSheet& t) { t.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue("Pen")); }, 2 },
        { "every column in use", false,
            [](SpreadsheetSheet& t) {
                // One value in a single row is enough to put a column in use.
                for (qint64 column = 1; column <= t.columnCountHint(); ++column)
                    t.mutableCells().insert(CellAddress(3, column), Cell::fromRawValue("x"));
            },
            5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpreadsheetSheet table;
        table.setUsesHeaderRow(c.headerRow);
        c.prepare(table);
        // A copy for comparison, since addStatusField changes the table it is given.
        const SpreadsheetSheet before = table;
        const std::optional<QUuid> field = store->kanban().addStatusField(table);
        // The returned id must be that of the expected column, so taking over a placeholder and
        // adding a column are both checked by the place where the field lands.
        ASSERT_EQ(field, table.fieldID(c.column));
        EXPECT_EQ(table.fieldName(c.column), "Status");
        EXPECT_EQ(table.columnType(c.column), SheetColumnType::singleSelect);
        // Without a header row row 1 is a record: the name never becomes its value.
        for (qint64 row = 1; row <= table.rowCountHint(); ++row) {
            // With a header row, row 1 is where the new name is expected, so it is left out of the
            // comparison.
            if (c.headerRow && row == 1)
                continue;
            EXPECT_EQ(table.rawValue(row, c.column), before.rawValue(row, c.column)) << row;
        }
        // The fields that were there keep their ids and their places, including a placeholder that
        // was taken over. Views refer to fields by id, so a changed one would break their
        // settings.
        EXPECT_EQ(table.fieldIDs().mid(0, before.fieldIDs().size()), before.fieldIDs());
    }
}

} // namespace
} // namespace zavovoz::testing
