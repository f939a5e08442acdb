// Inserting and deleting field columns, their undo and redo, deleting link fields and tables,
// on real project files that are saved and read back.
#include "EventLoopWait.h"
#include "Store/Links/StoreLinkFields.h"
#include "StoreFixture.h"

#include "Store/Links/StoreLinks.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/StoreContextAccess.h"

#include <QSet>

namespace zavovoz::testing {
namespace {

// What a project file holds of a table, in a form that two reads can compare.
struct StoredTable {
    // stored() fills these members by position, so their order has to match its brace list: the
    // first five come straight from the table, the other six start empty and are filled by its
    // loops.
    QList<QUuid> fieldIDs;
    QList<QUuid> recordIDs;
    QMap<qint64, SheetColumnType> columnTypes;
    QMap<qint64, FieldOptions> fieldOptions;
    QMap<qint64, double> columnWidths;
    QMap<CellAddress, QString> rawValues;
    // This list and the four below get one entry per view, in the table's view order, so the same
    // index in all five means the same view.
    QList<QList<ViewFilterRule>> filters;
    QList<QList<ViewSortRule>> sorts;
    QList<QSet<qint64>> hiddenColumns;
    QList<QList<qint64>> columnOrders;
    QList<QMap<qint64, double>> viewWidths;
    // The defaulted comparison covers a member added later by itself, but that member tells
    // nothing until stored() fills it.
    bool operator==(const StoredTable&) const = default;
};

// Field names have no member of their own, and of a view just its rules and column settings are
// taken. A test that cares for the rest compares fieldNames() or views() beside this.
StoredTable stored(const SpreadsheetSheet& table)
{
    StoredTable result { table.fieldIDs(), table.recordIDs(), table.columnTypes(), table.fieldOptions(),
        table.columnWidths(), {}, {}, {}, {}, {}, {} };
    for (auto it = table.cells().cbegin(); it != table.cells().cend(); ++it) {
        // Link and lookup text is derived from the links when a project is read.
        const SheetColumnType type = table.columnType(it.key().column);
        // The test looks at the column alone, so whatever row 1 holds in a link or lookup column
        // is left out too.
        if (type != SheetColumnType::linkedRecord && type != SheetColumnType::lookup)
            result.rawValues.insert(it.key(), it->rawValue);
    }
    for (const SheetView& view : table.views()) {
        result.filters.append(view.filters);
        result.sorts.append(view.sorts);
        result.hiddenColumns.append(view.hiddenColumns);
        result.columnOrders.append(view.columnOrder);
        result.viewWidths.append(view.columnWidths);
    }
    return result;
}

// The tables are compared in workbook order. Record links are not part of the result, which is why
// tests that touch them compare linkPairs() as well.
QList<StoredTable> stored(const Workbook& workbook)
{
    QList<StoredTable> tables;
    for (const SpreadsheetSheet& table : workbook.sheets())
        tables.append(stored(table));
    return tables;
}

// Flattens the links to source and target records: one link with two targets gives two pairs. The
// link field's ID is left out, and as a set the result does not depend on the order of the links.
QSet<QPair<QUuid, QUuid>> linkPairs(const Workbook& workbook)
{
    QSet<QPair<QUuid, QUuid>> pairs;
    for (const WorkbookRecordLink& link : workbook.recordLinks()) {
        for (const QUuid& target : link.targetRecordIDs)
            pairs.insert({ link.sourceRecordID, target });
    }
    return pairs;
}

// Target, inverse and display field are held by ID and not by column number, so these options stay
// right when columns shift. An empty display means that no field is named for showing the linked
// records.
FieldOptions linkTo(const SpreadsheetSheet& target, std::optional<QUuid> inverse, std::optional<QUuid> display)
{
    FieldOptions options;
    options.linkedRecord = LinkedRecordFieldOptions(target.id(), inverse, true, display);
    return options;
}

// `link` is a link field of the table that holds the lookup, `target` a field of the table it
// leads to. Either may be empty, which the link deletion tests use.
FieldOptions lookupOf(std::optional<QUuid> link, std::optional<QUuid> target)
{
    FieldOptions options;
    options.lookup = LookupFieldOptions(link, target);
    return options;
}

// People: Name, Role. Tasks: Title, Points, Owner (a link to People shown by Name), Notes and
// a formula column reading Points by its letter. The tasks' view filters on Notes, sorts by
// Points, hides Owner and orders and sizes columns; each task links to one person.
class ColumnEdits : public StoreFixture, public ::testing::WithParamInterface<bool> {
protected:
    // Builds the two tables in memory only. begin() hands them to the store, so a test can still
    // change `people` and `tasks` before it calls begin(), and not usefully after.
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
        people = typedTable(QStringLiteral("People"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Role"), SheetColumnType::text } });
        people.setRowCountHint(32);
        // The field IDs must exist before Owner's options are built below, since those name
        // People's first field by its ID.
        people.ensureStableIdentifiers();
        people.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ana")));
        people.mutableCells().insert(CellAddress(2, 2), Cell::fromRawValue(QStringLiteral("Lead")));
        people.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Ben")));

        tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Title"), SheetColumnType::text }, { QStringLiteral("Points"), SheetColumnType::number },
                { QStringLiteral("Owner"), SheetColumnType::linkedRecord },
                { QStringLiteral("Notes"), SheetColumnType::text },
                { QStringLiteral("Double"), SheetColumnType::text } });
        const bool header = GetParam();
        if (!header) {
            // The names stay the table's own; row 1 is a record.
            tasks.setUsesHeaderRow(false);
            tasks.setCells({});
            // Columns count from 1 and lists from 0, hence the `column - 1`. The same offset holds
            // throughout: column 3 is Owner and its ID is fieldIDs().at(2).
            for (qint64 column = 1; column <= 5; ++column)
                tasks.setFieldName(
                    column, QStringList { "Title", "Points", "Owner", "Notes", "Double" }.at(column - 1));
        }
        tasks.ensureStableIdentifiers();
        tasks.mutableFieldOptions().insert(3, linkTo(people, std::nullopt, people.fieldIDs().at(0)));
        // Columns 3 and 5 are left without a width on purpose of the comparison: after a shift,
        // the gaps have to move along with the entries.
        tasks.setColumnWidths({ { 1, 200 }, { 2, 90 }, { 4, 150 } });
        // Row 2 with a header row and row 1 without one, so the three records take rows 2 to 4 or
        // 1 to 3, and the formulas run from =B2*2 or =B1*2.
        const qint64 first = tasks.firstRecordRow();
        for (qint64 record = 0; record < 3; ++record) {
            const qint64 row = first + record;
            const QString r = QString::number(row);
            tasks.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("Task ") + r));
            tasks.mutableCells().insert(CellAddress(row, 2), Cell::fromRawValue(QString::number(record + 1)));
            // The middle record gets no note, so the view's filter on Notes has a record to leave
            // out and the cell map has a gap.
            if (record != 1)
                tasks.mutableCells().insert(CellAddress(row, 4), Cell::fromRawValue("note " + r));
            tasks.mutableCells().insert(CellAddress(row, 5), Cell::fromRawValue(QStringLiteral("=B") + r + "*2"));
        }
        SheetView& view = tasks.mutableViews().first();
        // The column edits below work at column 2. The sort and one width sit on that column, and
        // the filter, the hidden column and the other width lie to its right, so an insert has to
        // shift them all and a delete has to drop some and shift the rest.
        view.filters = { ViewFilterRule(QUuid::createUuid(), 4, ViewFilterOperation::isNotEmpty, QString()) };
        view.sorts = { ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::descending } };
        view.hiddenColumns = { 3 };
        view.columnOrder = { 5, 1, 2, 3, 4 };
        view.columnWidths = { { 2, 120 }, { 5, 60 } };
    }

    // With a header row the tables go into a project file and are opened from it; a project
    // file always keeps a header row, so the table without one is shown from memory.
    void begin(qsizetype active = 0)
    {
        const qint64 first = tasks.firstRecordRow();
        // Tasks is table 0 and People table 1, so begin() shows Tasks and begin(1) shows People.
        // Column edits work on the active table.
        Workbook workbook(1, QStringLiteral("Work"), { tasks, people }, active, {}, {});
        // The first task links to Ana and the second to Ben; the third has no link.
        workbook.setRecordLinks(
            { { tasks.recordID(first).value(), tasks.fieldIDs().at(2), { people.recordIDs().at(0) } },
                { tasks.recordID(first + 1).value(), tasks.fieldIDs().at(2), { people.recordIDs().at(1) } } });
        if (!GetParam()) {
            // projectID stays empty on this path, and that is what turns expectInFile() into a
            // no-op for the table without a header row.
            storeContext(*store).setWorkbook(workbook);
            storeContext(*store).setHasActiveDocument(true);
            original = workbook;
            return;
        }
        projectID = repository->createProject(workbook);
        openLoaded(*projectID);
        // Read back from the file instead of copied from `workbook`, because reading and saving
        // can change details, such as link text or empty last columns. Later reads are then
        // compared with a read of the same kind.
        original = reread();
    }

    // Saves and gives the file's workbook to `check`; nothing without a file.
    void expectInFile(const std::function<void(const Workbook& file)>& check)
    {
        if (!projectID)
            return;
        save();
        check(reread());
    }

    // The save ends through the event loop, so the wait needs both the callback and a store that
    // is no longer dirty. A failed ASSERT here leaves just this helper; the calling test goes on
    // with the failure recorded.
    void save()
    {
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved && !store->isDirty(); }, 30000));
    }

    // Waits for a save and reload queued by the edit, if any.
    void settle()
    {
        ASSERT_TRUE(waitUntil(
            [&] {
                // The bulk edit, the draining flag and the queued list are checked in one pass, so
                // the wait ends when all three are quiet at the same moment.
                return !store->gridSession().bulkTableEditState() && !storeAreas(*store).localSaveQueue().isDraining()
                    && storeAreas(*store).localSaveQueue().localProjectSaveQueue().isEmpty();
            },
            30000));
    }

    // Opens a new repository on the same library path, so the result comes from the file and not
    // from the objects the store works with. projectID must be set; expectInFile() checks that
    // first.
    Workbook reread() const
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        return fresh.loadWorkbook(*projectID);
    }

    void undo()
    {
        ASSERT_FALSE(store->undoStack().isEmpty());
        const SheetCommand step = store->undoStack().last(); // the replay takes it off the stack
        ASSERT_TRUE(storeAreas(*store).undoHistory().undo(step));
    }

    void redo()
    {
        ASSERT_FALSE(store->redoStack().isEmpty());
        // Copied for the same reason as in undo(). The step is there because an undo came before,
        // so redo() needs a preceding undo() in the test.
        const SheetCommand step = store->redoStack().last();
        ASSERT_TRUE(storeAreas(*store).undoHistory().redo(step));
    }

    // Returned by value: a copy taken before an edit keeps the old table while the store moves on,
    // which the `before` and `inserted` comparisons rely on.
    SpreadsheetSheet active() const { return store->workbook().activeSheet(); }

    SpreadsheetSheet people;
    SpreadsheetSheet tasks;
    // Set by begin() for the variant with a header row. Empty means that the workbook lives in
    // memory alone.
    std::optional<QUuid> projectID;
    Workbook original; // as the file (or memory) held it before the edit
};

// Each TEST_P of this fixture runs twice, once with GetParam() false and once with true, and the
// function gives the two runs readable name endings.
INSTANTIATE_TEST_SUITE_P(HeaderRow, ColumnEdits, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithHeaderRow" : "WithoutHeaderRow"; });

TEST_P(ColumnEdits, InsertingMovesEverythingKeyedByColumnAndUndoRestoresTheTableAndTheFile)
{
    begin();
    const SpreadsheetSheet before = active();

    // The result is the column where the field landed. The spaces and the line break around the
    // name are trimmed, so the table and the status both say Due.
    EXPECT_EQ(store->structure().insertRowsOrColumns(2, QStringLiteral("  Due \n"), SheetColumnType::singleSelect), 2);
    const SpreadsheetSheet inserted = active();
    EXPECT_EQ(store->statusText(), QStringLiteral("Inserted Due"));
    EXPECT_EQ(inserted.fieldName(2), QStringLiteral("Due"));
    EXPECT_EQ(inserted.columnCountHint(), 6);
    ASSERT_EQ(inserted.fieldIDs().size(), 6);
    // The new field needs an ID the table did not have, and the fields to its right must keep
    // theirs: the old list from index 1 reappears from index 2.
    EXPECT_FALSE(before.fieldIDs().contains(inserted.fieldIDs().at(1)));
    EXPECT_EQ(inserted.fieldIDs().mid(2), before.fieldIDs().mid(1));
    EXPECT_EQ(inserted.columnType(2), SheetColumnType::singleSelect);
    // A select field gets its select options on insertion, although the call passes none.
    EXPECT_TRUE(inserted.fieldOptions().value(2).select.has_value());
    EXPECT_EQ(inserted.columnType(3), SheetColumnType::number);
    EXPECT_EQ(inserted.fieldOptions().value(4), before.fieldOptions().value(3));
    // Widths keyed 1, 2 and 4 become 1, 3 and 5: keys from the insert position up gain one, and
    // the new column has no entry.
    EXPECT_EQ(inserted.columnWidths(), (QMap<qint64, double> { { 1, 200 }, { 3, 90 }, { 5, 150 } }));
    const qint64 first = before.firstRecordRow();
    EXPECT_EQ(inserted.rawValue(first, 3), before.rawValue(first, 2));
    // The formula's raw text moves from column 5 to 6 unchanged: in the run with a header row it
    // reads =B2*2 before and after.
    EXPECT_EQ(inserted.rawValue(first, 6), before.rawValue(first, 5));
    if (!before.usesHeaderRow()) {
        EXPECT_FALSE(inserted.cells().contains(CellAddress(1, 2))); // the name is not a record's value
    }
    const SheetView& view = inserted.views().first();
    // The view's columns follow the same rule: filter 4 to 5, sort 2 to 3, hidden 3 to 4.
    EXPECT_EQ(view.filters.first().column, 5);
    EXPECT_EQ(view.sorts.first().column, 3);
    EXPECT_EQ(view.hiddenColumns, (QSet<qint64> { 4 }));
    // The order 5, 1, 2, 3, 4 is renumbered in place to 6, 1, 3, 4, 5. The new column 2 is not
    // added to it.
    EXPECT_EQ(view.columnOrder, (QList<qint64> { 6, 1, 3, 4, 5 }));
    EXPECT_EQ(view.columnWidths, (QMap<qint64, double> { { 3, 120 }, { 6, 60 } }));
    EXPECT_EQ(store->selectedCell(), CellAddress(1, 2));
    ASSERT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Insert Column"));
    expectInFile([&](const Workbook& file) { EXPECT_EQ(stored(file.activeSheet()), stored(active())); });

    undo();
    EXPECT_EQ(stored(active()), stored(before));
    EXPECT_EQ(active().views(), before.views());
    EXPECT_EQ(active().fieldNames(), before.fieldNames());
    expectInFile([&](const Workbook& file) { EXPECT_EQ(stored(file), stored(original)); });

    redo();
    // Compares whole tables, not the stored() extract, so a redo has to bring back the very field
    // ID of the first insert and not make a new one.
    EXPECT_EQ(active(), inserted);
    expectInFile([&](const Workbook& file) { EXPECT_EQ(stored(file.activeSheet()), stored(inserted)); });
}

TEST_P(ColumnEdits, DeletingRemovesTheFieldAndUndoRestoresTheTableAndTheFile)
{
    begin();
    const SpreadsheetSheet before = active();

    store->structure().deleteColumn(2);
    // The delete may go on in a queued save and reload, so the table is read after that has come
    // to rest.
    settle();
    const SpreadsheetSheet deleted = active();
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted column from sheet"));
    EXPECT_EQ(deleted.columnCountHint(), 4);
    EXPECT_EQ(deleted.fieldIDs(),
        QList<QUuid>(
            { before.fieldIDs().at(0), before.fieldIDs().at(2), before.fieldIDs().at(3), before.fieldIDs().at(4) }));
    EXPECT_EQ(deleted.columnType(2), SheetColumnType::linkedRecord);
    // The entry of column 2 goes and the one of column 4 moves to 3. Column 1 lies left of the
    // deleted field and keeps its key.
    EXPECT_EQ(deleted.columnWidths(), (QMap<qint64, double> { { 1, 200 }, { 3, 150 } }));
    const qint64 first = before.firstRecordRow();
    EXPECT_EQ(deleted.rawValue(first, 3), before.rawValue(first, 4));
    EXPECT_EQ(deleted.rawValue(first, 4), before.rawValue(first, 5));
    // After the shift the old last column must be empty; a cell left there would show Double's
    // formula twice.
    EXPECT_FALSE(deleted.cells().contains(CellAddress(first, 5)));
    const SheetView& view = deleted.views().first();
    // A sort on the deleted field is dropped, while the filter on Notes survives and moves from
    // column 4 to 3.
    EXPECT_TRUE(view.sorts.isEmpty());
    ASSERT_EQ(view.filters.size(), 1);
    EXPECT_EQ(view.filters.first().column, 3);
    EXPECT_EQ(view.hiddenColumns, (QSet<qint64> { 2 }));
    // Taking 2 out of 5, 1, 2, 3, 4 leaves 5, 1, 3, 4, and lowering the numbers above 2 gives 4,
    // 1, 2, 3.
    EXPECT_EQ(view.columnOrder, (QList<qint64> { 4, 1, 2, 3 }));
    EXPECT_EQ(view.columnWidths, (QMap<qint64, double> { { 4, 60 } }));
    ASSERT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Delete Column"));
    expectInFile([&](const Workbook& file) {
        EXPECT_EQ(stored(file.activeSheet()), stored(active()));
        // Links name records by ID, so deleting a plain field of the table must leave them as they
        // were.
        EXPECT_EQ(linkPairs(file), linkPairs(original));
    });

    undo();
    EXPECT_EQ(stored(active()), stored(before));
    EXPECT_EQ(active().views(), before.views());
    expectInFile([&](const Workbook& file) {
        EXPECT_EQ(stored(file), stored(original));
        EXPECT_EQ(linkPairs(file), linkPairs(original));
    });

    redo();
    EXPECT_EQ(stored(active()), stored(deleted));
    expectInFile([&](const Workbook& file) { EXPECT_EQ(stored(file.activeSheet()), stored(deleted)); });
}

TEST_P(ColumnEdits, DeletingTheFieldALinkShowsKeepsTheLinkAndUndoGivesItBack)
{
    begin(1);
    store->structure().deleteColumn(1); // People's Name, the display field of Tasks' Owner
    settle();
    // The deletion happened in People, but its effect is checked in Tasks: Owner stays a link
    // field and just loses the ID of the field it showed.
    const SpreadsheetSheet owners = store->workbook().sheets().at(0);
    EXPECT_EQ(owners.columnType(3), SheetColumnType::linkedRecord);
    ASSERT_TRUE(owners.fieldOptions().value(3).linkedRecord.has_value());
    EXPECT_FALSE(owners.fieldOptions().value(3).linkedRecord->displayFieldID.has_value());
    EXPECT_EQ(linkPairs(store->workbook()), linkPairs(original));
    expectInFile([&](const Workbook& file) {
        EXPECT_EQ(file.sheets().at(0).columnType(3), SheetColumnType::linkedRecord);
        EXPECT_EQ(linkPairs(file), linkPairs(original));
    });

    undo();
    // A single undo has to repair two tables: the Name column in People and the display field in
    // Tasks' options.
    EXPECT_EQ(store->workbook().sheets().at(0).fieldOptions(), original.sheets().at(0).fieldOptions());
    EXPECT_EQ(stored(store->workbook()), stored(original));
    expectInFile([&](const Workbook& file) {
        EXPECT_EQ(stored(file), stored(original));
        EXPECT_EQ(linkPairs(file), linkPairs(original));
    });
}

TEST_P(ColumnEdits, DeletingALinkFieldTakesItsInverseAndTheLookupsThatFollowThem)
{
    // People gets the inverse field of Owner and a lookup through it; Tasks a lookup through
    // Owner and one that only shows Owner as its target, which stays (a project file drops it
    // at once as an empty column without a link).
    people.setColumnCountHint(4);
    // Raising the column count first lets this call give IDs to columns 3 and 4, which the options
    // below refer to.
    people.ensureStableIdentifiers();
    tasks.setColumnCountHint(7);
    tasks.ensureStableIdentifiers();
    const QUuid owner = tasks.fieldIDs().at(2);
    const QUuid inverse = people.fieldIDs().at(2);
    people.mutableColumnTypes().insert(3, SheetColumnType::linkedRecord);
    people.mutableFieldOptions().insert(3, linkTo(tasks, owner, tasks.fieldIDs().at(0)));
    people.mutableColumnTypes().insert(4, SheetColumnType::lookup);
    people.mutableFieldOptions().insert(4, lookupOf(inverse, tasks.fieldIDs().at(1)));
    // Replaces the options from SetUp() so that Owner and its inverse name each other; the
    // deletion has to find either side from the other.
    tasks.mutableFieldOptions().insert(3, linkTo(people, inverse, people.fieldIDs().at(0)));
    tasks.mutableColumnTypes().insert(6, SheetColumnType::lookup);
    tasks.mutableFieldOptions().insert(6, lookupOf(owner, people.fieldIDs().at(1)));
    tasks.mutableColumnTypes().insert(7, SheetColumnType::lookup);
    tasks.mutableFieldOptions().insert(7, lookupOf(std::nullopt, owner));
    const QUuid stays = tasks.fieldIDs().at(6);
    begin();

    // The message exists for a link field only: column 2 holds numbers and column 99 is outside
    // the table, so both give nothing.
    EXPECT_EQ(store->links().fields().linkedFieldDeletionMessage(3),
        QStringLiteral(
            "This removes both sides of the linked record field and clears the relationships. Records stay in place."));
    EXPECT_EQ(store->links().fields().linkedFieldDeletionMessage(2), std::nullopt);
    EXPECT_EQ(store->links().fields().linkedFieldDeletionMessage(99), std::nullopt);
    // The group of Owner is Owner and its inverse. The lookups that go through either are added,
    // while column 7 stays out because it names Owner as target and has no link.
    EXPECT_EQ(store->links().fields().addingDependentLookupFields(store->links().fields().linkedFieldGroup(owner)),
        (QSet<QUuid> { owner, inverse, tasks.fieldIDs().at(5), people.fieldIDs().at(3) }));

    // Taken from the store and not from `tasks`, since in the run with a file column 7 may already
    // be gone after opening.
    QList<QUuid> keptTasks = store->workbook().sheets().at(0).fieldIDs();
    keptTasks.removeAll(owner);
    keptTasks.removeAll(tasks.fieldIDs().at(5));
    store->structure().deleteColumn(3);
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted linked field"));
    // Unlike the deletion of a plain field, this one leaves no undo step.
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_EQ(store->workbook().sheets().at(0).fieldIDs(), keptTasks);
    if (!projectID) {
        EXPECT_TRUE(keptTasks.contains(stays));
    }
    EXPECT_EQ(store->workbook().sheets().at(1).fieldIDs(), people.fieldIDs().mid(0, 2));
    settle();
    // Checked again after settling: a queued save or reload must not replace the message the user
    // sees.
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted linked field"));
    expectInFile([&](const Workbook& file) {
        EXPECT_EQ(stored(file), stored(store->workbook()));
        // The lookup left without a link field is turned into an empty text field, which the
        // save drops as an empty last column.
        EXPECT_EQ(file.sheets().at(0).fieldIDs().mid(0, 4), keptTasks.mid(0, 4));
        EXPECT_EQ(file.sheets().at(1).fieldIDs(), people.fieldIDs().mid(0, 2));
        EXPECT_EQ(file.activeSheet().rawValue(2, 1), tasks.rawValue(2, 1));
        // Both links start from the Owner field, so none may remain once it is gone.
        EXPECT_TRUE(file.recordLinks().isEmpty());
    });
}

using ColumnRules = StoreFixture;

TEST_F(ColumnRules, NumbersOutsideTheTableDeleteNothingAndSeveralColumnsGoFromTheRight)
{
    SpreadsheetSheet table;
    table.setColumnCountHint(5);
    table.ensureStableIdentifiers();
    // Every cell holds its own column number, so the values left after a deletion tell which
    // columns survived.
    for (qint64 column = 1; column <= 5; ++column)
        table.mutableCells().insert(CellAddress(1, column), Cell::fromRawValue(QString::number(column)));
    storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Book"), { table }, 0, {}, {}));
    storeContext(*store).setHasActiveDocument(true);

    for (const qint64 outside : { qint64(0), qint64(-2), qint64(6), qint64(500) }) {
        // Reset on each pass, so that a message written by a refused deletion would show.
        store->setStatusText(QStringLiteral("Ready"));
        store->structure().deleteColumn(outside);
        EXPECT_EQ(store->workbook().activeSheet(), table) << outside;
        EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
    }
    // A list without one valid column must not leave an empty undo step behind.
    store->structure().deleteColumns({ 99, 0 });
    EXPECT_TRUE(store->undoStack().isEmpty());

    // The second 4, the 99 and the 0 fall away, leaving 4 and 2. Deleting 4 first keeps the number
    // 2 valid, so 1, 3 and 5 remain; from the left, the old column 4 would have become 3 by its
    // turn.
    store->structure().deleteColumns({ 4, 2, 4, 99, 0 });
    const SpreadsheetSheet left = store->workbook().activeSheet();
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted 2 columns from sheet"));
    EXPECT_EQ(left.columnCountHint(), 3);
    EXPECT_EQ(left.rawValue(1, 1), "1");
    EXPECT_EQ(left.rawValue(1, 2), "3");
    EXPECT_EQ(left.rawValue(1, 3), "5");
    EXPECT_EQ(
        left.fieldIDs(), (QList<QUuid> { table.fieldIDs().at(0), table.fieldIDs().at(2), table.fieldIDs().at(4) }));
    // Each deleted column has its own undo step, so taking back this one call needs two undos.
    ASSERT_EQ(store->undoStack().size(), 2);
    EXPECT_EQ(store->undoStack().at(0).actionName, QStringLiteral("Delete Column"));

    // Insert positions are clamped: below 1 opens column 1, past the end appends; a blank name
    // leaves the header empty and the status names the column by its letter.
    struct Case {
        qint64 position;
        qint64 landed;
        QString status;
    };
    // The cases build on each other: three columns become four with the insert at 1, and position
    // 9 then lands at 5, column E.
    for (const Case& c : { Case { 0, 1, "Inserted A" }, Case { 9, 5, "Inserted E" } }) {
        EXPECT_EQ(store->structure().insertRowsOrColumns(c.position, QStringLiteral(" \n "), SheetColumnType::text),
            c.landed);
        EXPECT_EQ(store->statusText(), c.status);
    }
    // The insert at the front moved the old first column to 2.
    EXPECT_EQ(store->workbook().activeSheet().rawValue(1, 2), "1");
    // Deleting the only column keeps one, empty.
    SpreadsheetSheet single;
    single.setColumnCountHint(1);
    single.ensureStableIdentifiers();
    single.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("x")));
    storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Book"), { single }, 0, {}, {}));
    storeContext(*store).setHasActiveDocument(true);
    store->structure().deleteColumn(1);
    EXPECT_EQ(store->workbook().activeSheet().columnCountHint(), 1);
    EXPECT_TRUE(store->workbook().activeSheet().cells().isEmpty());
}

TEST_F(ColumnRules, LinkFieldGroupsAndTableDeletion)
{
    // A, B, C, D; A links to B with a lookup through the link; C is active.
    QList<SpreadsheetSheet> tables;
    for (const char* name : { "A", "B", "C", "D" }) {
        SpreadsheetSheet table;
        table.setName(QString::fromLatin1(name));
        table.setColumnCountHint(3);
        table.ensureStableIdentifiers();
        // The list is complete before references to its elements are taken below; appending later
        // could leave those dangling.
        tables.append(table);
    }
    SpreadsheetSheet& a = tables[0];
    a.mutableColumnTypes().insert(2, SheetColumnType::linkedRecord);
    a.mutableFieldOptions().insert(2, linkTo(tables.at(1), std::nullopt, std::nullopt));
    a.mutableColumnTypes().insert(3, SheetColumnType::lookup);
    // The lookup goes through column 2 and has no target, so it depends on the link to B alone.
    a.mutableFieldOptions().insert(3, lookupOf(a.fieldIDs().at(1), std::nullopt));
    a.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("kept")));
    // Three link fields chained through their inverses form one group from any of them.
    SpreadsheetSheet& c = tables[2];
    for (qint64 column = 1; column <= 3; ++column) {
        c.mutableColumnTypes().insert(column, SheetColumnType::linkedRecord);
        // With `column` counting from 1, at(column) is the ID of the next column: 1 points to 2, 2
        // to 3, and 3 to nothing. Starting from column 3 the group is therefore found just by
        // following inverses backwards.
        const std::optional<QUuid> inverse = column < 3 ? std::optional<QUuid>(c.fieldIDs().at(column)) : std::nullopt;
        c.mutableFieldOptions().insert(column, linkTo(tables.at(3), inverse, std::nullopt));
    }
    storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Book"), tables, 2, {}, {}));
    storeContext(*store).setHasActiveDocument(true);
    const QSet<QUuid> chain(c.fieldIDs().cbegin(), c.fieldIDs().cend());
    for (const QUuid& field : c.fieldIDs())
        EXPECT_EQ(store->links().fields().linkedFieldGroup(field), chain);
    // A link without an inverse forms a group of its own.
    EXPECT_EQ(store->links().fields().linkedFieldGroup(a.fieldIDs().at(1)), QSet<QUuid> { a.fieldIDs().at(1) });
    EXPECT_EQ(store->links().fields().linkedFieldDeletionMessage(1),
        QStringLiteral(
            "This removes both sides of the linked record field and clears the relationships. Records stay in place."));

    // With B gone the tables are A, C and D, and position 2, which was active, now holds D.
    store->links().fields().deleteTable(1);
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted table"));
    EXPECT_EQ(store->workbook().activeSheet().name(), QStringLiteral("D"));
    const SpreadsheetSheet keptA = store->workbook().sheets().at(0);
    // A's link to B and the lookup through it go with the deleted table, so one of three fields
    // remains, with its text intact.
    EXPECT_EQ(keptA.fieldIDs().size(), 1);
    EXPECT_EQ(keptA.rawValue(1, 1), QStringLiteral("kept"));
    EXPECT_EQ(store->selectedCell(), CellAddress(1, 1));
    // The need for a full save is asked for only when a project is active; this workbook was put
    // straight into the store.
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave || !store->activeProjectID());

    store->links().fields().deleteTable(2); // D, the active and last one: C becomes active
    EXPECT_EQ(store->workbook().activeSheet().name(), QStringLiteral("C"));
    // Position 5 is outside the two tables left, so nothing is deleted.
    store->links().fields().deleteTable(5);
    EXPECT_EQ(store->workbook().sheets().size(), 2);
    // The first call removes A. The second removes C, the last table, and a workbook is not left
    // without one: a new table with another ID takes its place at position 0.
    store->links().fields().deleteTable(0);
    store->links().fields().deleteTable(0);
    ASSERT_EQ(store->workbook().sheets().size(), 1);
    EXPECT_EQ(store->workbook().activeSheetIndex(), 0);
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted table"));
    EXPECT_NE(store->workbook().sheets().first().id(), c.id());
    // Deleting tables leaves no undo steps, not even for the last one.
    EXPECT_TRUE(store->undoStack().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
