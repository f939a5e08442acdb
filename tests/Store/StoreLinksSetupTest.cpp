// Link and lookup field setup on library projects in a temporary folder: the menus the setup
// sheets offer, the setups they start from, and what applying one leaves in the project file.
#include "StoreFixture.h"

#include "Store/Links/FieldSetupSaves.h"
#include "Store/Links/StoreLinkFields.h"
#include "Store/Links/StoreLinks.h"

#include "Links/FieldColumnBookkeeping.h"
#include "TestSupport/StoreContextAccess.h"

#include <QPair>
#include <functional>

namespace zavovoz::testing {
namespace {

// Tests here compare two views of one project: the workbook the store holds open and the one
// `stored()` reads back from the file. `open()` must run first, since it sets the `projectID` that
// `stored()` loads by. States that saving would tidy away are put straight into the open workbook
// through `storeContext`.
class LinkSetup : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
    }

    // Creates the project from `tables` with `active` open and waits until it is loaded.
    void open(const QList<SpreadsheetSheet>& tables, qint64 active = 0)
    {
        // `active` is a zero-based index into `tables`, so 1 opens the second table, while columns
        // and rows in cell addresses count from 1.
        projectID = repository->createProject(Workbook(1, QStringLiteral("Shop"), tables, active, {}, {}));
        openLoaded(projectID);
    }
    // The project as its file holds it now.
    Workbook stored() const { return repository->loadWorkbook(projectID); }
    // Returns a copy, so what a test holds does not change when the store's workbook does. An
    // unknown name records a failure without stopping the test, which then goes on with an empty
    // table.
    SpreadsheetSheet table(const QString& name) const
    {
        for (const SpreadsheetSheet& sheet : store->workbook().sheets()) {
            if (sheet.name() == name)
                return sheet;
        }
        static const SpreadsheetSheet none;
        ADD_FAILURE() << "no table " << name.toStdString();
        return none;
    }
    static SpreadsheetSheet orders()
    {
        return typedTable(QStringLiteral("Orders"),
            { { QStringLiteral("Order"), SheetColumnType::text }, { QStringLiteral("Amount"), SheetColumnType::number },
                { QStringLiteral("Note"), SheetColumnType::text } });
    }
    // The open active table grows to `columns` empty columns, as when a person adds columns; a
    // project file keeps no empty columns at the end.
    void growActive(qint64 columns)
    {
        // The change is made on copies, so it reaches the store only when the sheet is put back
        // into the workbook and the workbook into the store. Identifiers are filled in after the
        // count is raised, because the setups refer to the new columns by field identifier.
        Workbook workbook = store->workbook();
        SpreadsheetSheet active = workbook.activeSheet();
        active.setColumnCountHint(columns);
        active.ensureStableIdentifiers();
        workbook.setActiveSheet(active);
        storeContext(*store).setWorkbook(workbook);
    }
    static SpreadsheetSheet customers()
    {
        SpreadsheetSheet table = typedTable(QStringLiteral("Customers"),
            { { QStringLiteral("Customer"), SheetColumnType::text },
                { QStringLiteral("City"), SheetColumnType::text } });
        // Row 1 is the header, so row 2 is the first record. Tests read this text back to show
        // that a setup which adds a column to Customers leaves its cells where they were.
        table.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Acme")));
        return table;
    }

    QUuid projectID;
};

// With Customers active, the offer is Orders and Staff in sheet order. With Orders as the one
// table left, leaving out the active table would empty the menu, so Orders itself is offered and a
// link within the table stays possible.
TEST_F(LinkSetup, TablesOfferedAsTargetsLeaveOutTheActiveTableUnlessItIsAlone)
{
    open({ orders(), customers(),
             typedTable(QStringLiteral("Staff"), { { QStringLiteral("Who"), SheetColumnType::text } }) },
        1);
    const QList<LinkedRecordTableOption> three = store->links().fields().linkedRecordTableOptions();
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three.at(0).name, QStringLiteral("Orders"));
    EXPECT_EQ(three.at(1).name, QStringLiteral("Staff"));
    EXPECT_EQ(three.at(0).id, store->workbook().sheets().at(0).id());

    Workbook alone = store->workbook();
    alone.setSheets({ store->workbook().sheets().at(0) });
    // The active index was 1, which no longer names a table once a single sheet is left.
    alone.setActiveSheetIndex(0);
    storeContext(*store).setWorkbook(alone);
    const QList<LinkedRecordTableOption> one = store->links().fields().linkedRecordTableOptions();
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.at(0), (LinkedRecordTableOption { alone.sheets().at(0).id(), QStringLiteral("Orders") }));
}

// Names are trimmed, so "  Amount \n" is offered as "Amount". A blank name becomes "Name" in
// column 1 and "Field 3" in column 3. "Field 9" stays as written although it stands in column 4,
// because a name that is present is not renumbered.
TEST_F(LinkSetup, FieldChoicesNameEveryFieldOfTheTableInColumnOrder)
{
    SpreadsheetSheet items = typedTable(QStringLiteral("Items"),
        { { QString(), SheetColumnType::text }, { QStringLiteral("  Amount \n"), SheetColumnType::number },
            { QString(), SheetColumnType::linkedRecord }, { QStringLiteral("Field 9"), SheetColumnType::text } });
    // Column 4 loses its type entry, so the text type expected for it below is the fallback for a
    // column without one.
    items.mutableColumnTypes().remove(4);
    open({ orders() });
    // Blank names and link columns without options are made whole when saved; the menus read
    // the open workbook as it is.
    Workbook shown = store->workbook();
    shown.mutableSheets().append(items);
    storeContext(*store).setWorkbook(shown);

    const QList<LinkedRecordFieldOption> fields = store->links().fields().fieldOptions(items.id());
    const QList<QPair<QString, SheetColumnType>> expected { { QStringLiteral("Name"), SheetColumnType::text },
        { QStringLiteral("Amount"), SheetColumnType::number },
        { QStringLiteral("Field 3"), SheetColumnType::linkedRecord },
        { QStringLiteral("Field 9"), SheetColumnType::text } };
    ASSERT_EQ(fields.size(), expected.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields.at(i).id, items.fieldIDs().at(i)) << i;
        EXPECT_EQ(fields.at(i).name, expected.at(i).first) << i;
        EXPECT_EQ(fields.at(i).type, expected.at(i).second) << i;
    }
    EXPECT_TRUE(store->links().fields().fieldOptions(QUuid::createUuid()).isEmpty());

    // A table without field identifiers offers nothing, whatever its cells hold.
    Workbook bare = store->workbook();
    SpreadsheetSheet noFields = bare.sheets().at(1);
    // The copy keeps its table identifier, so the table can still be looked up by `items.id()`;
    // the empty list comes from the missing field identifiers and not from an unknown table.
    noFields.setFieldIDs({});
    bare.mutableSheets()[1] = noFields;
    storeContext(*store).setWorkbook(bare);
    EXPECT_TRUE(store->links().fields().fieldOptions(items.id()).isEmpty());
}

// The two listings name a blank first column differently: `linkedFieldOptions` says "Field 1"
// where `fieldOption(1)` says "Name". The number column between the two links is skipped, and "
// Buyer " is trimmed.
TEST_F(LinkSetup, LinkedFieldChoicesListOnlyLinkColumnsAndCallABlankFirstColumnField1)
{
    SpreadsheetSheet table = typedTable(QStringLiteral("Orders"),
        { { QString(), SheetColumnType::linkedRecord }, { QStringLiteral("Amount"), SheetColumnType::number },
            { QStringLiteral(" Buyer "), SheetColumnType::linkedRecord } });
    FieldOptions link;
    link.linkedRecord = LinkedRecordFieldOptions(QUuid::createUuid(), std::nullopt, true, std::nullopt);
    // Options are keyed by column number. Column 3 gets them and column 1 does not, which gives
    // the test a link column of each kind.
    table.mutableFieldOptions().insert(3, link);
    const QList<LinkedRecordFieldOption> links = table.linkedFieldOptions();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links.at(0),
        (LinkedRecordFieldOption { table.fieldIDs().at(0), QStringLiteral("Field 1"), SheetColumnType::linkedRecord }));
    EXPECT_EQ(links.at(1).name, QStringLiteral("Buyer"));
    EXPECT_EQ(table.fieldOption(1).name, QStringLiteral("Name"));

    const auto found = table.linkedRecordOptions(table.fieldIDs().at(2));
    ASSERT_TRUE(found);
    // The result pairs the column number with its options: the field at list index 2 is column 3.
    EXPECT_EQ(found->first, 3);
    EXPECT_EQ(found->second, *link.linkedRecord);
    // A link column without options, a field of another type and an unknown field give none.
    EXPECT_FALSE(table.linkedRecordOptions(table.fieldIDs().at(0)));
    EXPECT_FALSE(table.linkedRecordOptions(table.fieldIDs().at(1)));
    EXPECT_FALSE(table.linkedRecordOptions(QUuid::createUuid()));
}

// Each case starts from Customers with a bare third column and changes one thing. The number in an
// automatic name has to match the column: "Field 3" leaves column 3 unused, while "Field 4" there
// counts as a name someone chose.
TEST_F(LinkSetup, AColumnIsUnusedOnlyWithAnAutomaticNameTextTypeNoOptionsAndBlankRecords)
{
    struct Case {
        const char* what;
        std::function<void(SpreadsheetSheet&)> change;
        bool unused;
    };
    const QList<Case> cases {
        { "automatic header, blank cells", [](SpreadsheetSheet& t) { t.setFieldName(3, QStringLiteral("Field 3")); },
            true },
        { "blank header, cells of spaces",
            [](SpreadsheetSheet& t) {
                // Text made of white space counts as blank, so a cell that exists but shows
                // nothing does not keep the column in use.
                t.mutableCells().insert(CellAddress(5, 3), Cell::fromRawValue(QStringLiteral(" \n")));
            },
            true },
        { "another header", [](SpreadsheetSheet& t) { t.setFieldName(3, QStringLiteral("Field 4")); }, false },
        { "a number column", [](SpreadsheetSheet& t) { t.mutableColumnTypes().insert(3, SheetColumnType::number); },
            false },
        { "field options", [](SpreadsheetSheet& t) { t.mutableFieldOptions().insert(3, selectOptions({ "A" })); },
            false },
        { "one record's text",
            [](SpreadsheetSheet& t) {
                // A single filled record far below the header is enough to keep the column, so the
                // check has to look past the first rows.
                t.mutableCells().insert(CellAddress(30, 3), Cell::fromRawValue(QStringLiteral("x")));
            },
            false },
    };
    for (const Case& c : cases) {
        SpreadsheetSheet table = customers();
        table.setColumnCountHint(3);
        table.ensureStableIdentifiers();
        c.change(table);
        EXPECT_EQ(table.isColumnUnused(3), c.unused) << c.what;
    }
    EXPECT_FALSE(customers().isColumnUnused(1));
}

// --- link field setup ---

class LinkFieldSetup : public LinkSetup {
protected:
    enum class FreeColumn { none, second };
    // Orders (active, columns 1 to 3 in use and column 4 free), Customers (two columns in use,
    // with a free column between them when asked) and Staff (column 1).
    void openShop(FreeColumn free = FreeColumn::none)
    {
        SpreadsheetSheet people = customers();
        if (free == FreeColumn::second) {
            // City moves to column 3 and the new column 2 gets the header "Field 2". That is the
            // automatic name for its position, so the column still counts as unused and can take a
            // reverse field.
            FieldColumnBookkeeping::insertColumn(people, 2);
            people.setFieldName(2, QStringLiteral("Field 2"));
        }
        open({ orders(), people,
            typedTable(QStringLiteral("Staff"), { { QStringLiteral("Who"), SheetColumnType::text } }) });
        // This has to follow `open()`, which loads the tables from the file and so without the
        // free column 4.
        growActive(4);
    }
    // Applies the starting setup of `column`, changed by `edit`.
    void apply(qint64 column, const std::function<void(LinkedRecordFieldSetup&)>& edit = {})
    {
        // The edit works on the setup the store itself proposes, so a test states just what it
        // changes. When there is no setup, the assertion leaves this helper but not the test that
        // called it.
        std::optional<LinkedRecordFieldSetup> setup = store->links().fields().linkedRecordFieldSetup(column);
        ASSERT_TRUE(setup);
        if (edit)
            edit(*setup);
        store->links().fields().applyLinkedRecordFieldSetup(*setup);
        EXPECT_EQ(store->statusText(), QStringLiteral("Linked field configured"));
        // Applying a setup writes the project file itself and leaves nothing waiting to be saved.
        // That is why tests can read `stored()` right after this call without a save of their own.
        EXPECT_FALSE(store->isDirty());
        EXPECT_TRUE(store->projectDirtySet().isEmpty());
    }
    // The result refers into `workbook`, which must outlive it. Callers therefore keep the
    // reopened workbook in a variable, or copy the table when they pass a temporary such as
    // `stored()`.
    static const SpreadsheetSheet& in(const Workbook& workbook, const QString& name)
    {
        for (const SpreadsheetSheet& sheet : workbook.sheets()) {
            if (sheet.name() == name)
                return sheet;
        }
        static const SpreadsheetSheet none;
        ADD_FAILURE() << "no table " << name.toStdString();
        return none;
    }
    // A column that is not a link fails here with its number. Missing options come back as default
    // ones, so the caller's comparison fails instead of an empty optional being read.
    static LinkedRecordFieldOptions linkAt(const SpreadsheetSheet& table, qint64 column)
    {
        EXPECT_EQ(table.columnType(column), SheetColumnType::linkedRecord) << column;
        return table.fieldOptions().value(column).linkedRecord.value_or(LinkedRecordFieldOptions());
    }
    // Table and display field change together, because the display field has to be a field of the
    // table the link points to.
    void retarget(const QString& tableName)
    {
        apply(4, [&](LinkedRecordFieldSetup& setup) {
            setup.targetTableID = in(store->workbook(), tableName).id();
            setup.displayFieldID = in(store->workbook(), tableName).fieldIDs().first();
        });
    }
    LinkedRecordTargetGraph links() const { return repository->loadRecordLinks(projectID); }
    // Replaces the whole target list of one record's field, directly in the project file and not
    // through the open store. Read the outcome with `links()`, which loads from the same file.
    void link(const QUuid& record, const QUuid& field, const QList<QUuid>& targets)
    {
        repository->replaceLinkedRecords({ { record, field, targets } }, projectID);
    }
};

// Column 4 has no header, so the setup proposes "Field 4". The reverse field is named after the
// table holding the link when the target is another table. When the target is the active table
// itself, as in the two later checks, the name is built from the link field, with "Linked record"
// standing in for a blank one.
TEST_F(LinkFieldSetup, ANewLinkStartsWithTheFirstOtherTableAndItsFirstField)
{
    openShop();
    const std::optional<LinkedRecordFieldSetup> setup = store->links().fields().linkedRecordFieldSetup(4);
    ASSERT_TRUE(setup);
    const SpreadsheetSheet& people = table(QStringLiteral("Customers"));
    EXPECT_EQ(*setup,
        (LinkedRecordFieldSetup { 4, QStringLiteral("Field 4"), people.id(), people.fieldIDs().first(), true,
            std::nullopt, true, QStringLiteral("Orders") }));
    EXPECT_EQ(
        store->links().fields().defaultReverseFieldName(QStringLiteral("Buyer"), table(QStringLiteral("Orders")).id()),
        QStringLiteral("From field: Buyer"));
    EXPECT_EQ(
        store->links().fields().defaultReverseFieldName(QStringLiteral(" "), table(QStringLiteral("Orders")).id()),
        QStringLiteral("From field: Linked record"));
}

// With a free column 2, Customers already has three columns and the reverse field fills that gap.
// Without one, its two columns grow to three and the reverse field becomes column 3. Either way
// the count ends at 3.
TEST_F(LinkFieldSetup, TheReverseFieldTakesTheFirstUnusedColumnOfTheTargetOrOneAfterTheLast)
{
    for (const auto& [free, reverse] : { std::pair(FreeColumn::second, 2), std::pair(FreeColumn::none, 3) }) {
        SCOPED_TRACE(reverse);
        openShop(free);
        const qsizetype undoSteps = store->undoStack().size();
        apply(4, [](LinkedRecordFieldSetup& setup) { setup.fieldName = QStringLiteral("  "); });
        // Applying a link setup adds no undo step, so the size of the stack stays as it was.
        EXPECT_EQ(store->undoStack().size(), undoSteps);

        for (const Workbook& workbook : { store->workbook(), stored() }) {
            const SpreadsheetSheet& shop = in(workbook, QStringLiteral("Orders"));
            const SpreadsheetSheet& people = in(workbook, QStringLiteral("Customers"));
            EXPECT_EQ(shop.fieldName(4), QStringLiteral("Linked record"));
            // The options hold target table, reverse field, whether several links are allowed, and
            // display field. Columns count from 1 and `fieldIDs()` from 0, hence `reverse - 1`.
            // The other side, checked below, has to name this field in return.
            EXPECT_EQ(linkAt(shop, 4),
                LinkedRecordFieldOptions(
                    people.id(), people.fieldIDs().value(reverse - 1), true, people.fieldIDs().first()));
            EXPECT_EQ(people.columnCountHint(), 3);
            EXPECT_EQ(people.fieldName(reverse), QStringLiteral("Orders"));
            EXPECT_EQ(linkAt(people, reverse),
                LinkedRecordFieldOptions(shop.id(), shop.fieldIDs().at(3), true, shop.fieldIDs().first()));
            EXPECT_EQ(people.rawValue(2, 1), QStringLiteral("Acme"));
        }
    }
}

// Tasks is the one table, so the proposed target is Tasks itself. The link goes into column 2 and
// its reverse field into column 3, which pushes Note to column 4.
TEST_F(LinkFieldSetup, ALinkOfATableToItselfPutsItsReverseFieldRightAfterIt)
{
    SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"),
        { { QStringLiteral("Task"), SheetColumnType::text }, { QString(), SheetColumnType::text },
            { QStringLiteral("Note"), SheetColumnType::text } });
    tasks.mutableCells().insert(CellAddress(2, 3), Cell::fromRawValue(QStringLiteral("call back")));
    open({ tasks });
    apply(2, [](LinkedRecordFieldSetup& setup) {
        setup.fieldName = QStringLiteral("Parent");
        // An empty reverse name is filled in from the link's name as edited, here "Parent", and
        // not from the name the setup started with.
        setup.reverseFieldName.clear();
    });

    for (const Workbook& workbook : { store->workbook(), stored() }) {
        const SpreadsheetSheet& table = workbook.sheets().first();
        EXPECT_EQ(table.fieldName(3), QStringLiteral("From field: Parent"));
        EXPECT_EQ(linkAt(table, 2).inverseFieldID, table.fieldIDs().at(2));
        EXPECT_EQ(linkAt(table, 3),
            LinkedRecordFieldOptions(table.id(), table.fieldIDs().at(1), true, table.fieldIDs().first()));
        // The column that stood there moved one place right with its field and its text.
        EXPECT_EQ(table.fieldName(4), QStringLiteral("Note"));
        EXPECT_EQ(table.fieldIDs().at(3), tasks.fieldIDs().at(2));
        EXPECT_EQ(table.rawValue(2, 4), QStringLiteral("call back"));
    }
}

// The table has ten columns and the link goes into column 5, so columns 6 to 10 are dropped. The
// selection at column 9 moves to column 5, the last one left, and stays in row 4. Column 4 is
// empty too but remains, because a used column follows it.
TEST_F(LinkFieldSetup, TrailingEmptyColumnsGoAndTheSelectionFollows)
{
    open({ orders(), customers() });
    growActive(10);
    storeContext(*store).setSelectedCell(ViewCell(4, 9));
    apply(5);
    EXPECT_EQ(store->selectedCell(), ViewCell(4, 5));
    EXPECT_EQ(store->selectedRange(), CellRange(CellAddress(4, 5), CellAddress(4, 5)));
    const SpreadsheetSheet shop = in(stored(), QStringLiteral("Orders"));
    EXPECT_EQ(shop.columnCountHint(), 5);
    EXPECT_EQ(shop.columnType(5), SheetColumnType::linkedRecord);
}

TEST_F(LinkFieldSetup, MovingALinkToAnotherTableTakesItsReverseFieldAndLinksOutOfTheOldOne)
{
    openShop();
    apply(4);
    const QUuid field = table(QStringLiteral("Orders")).fieldIDs().at(3);
    const QUuid oldReverse = table(QStringLiteral("Customers")).fieldIDs().at(2);
    const QUuid order = table(QStringLiteral("Orders")).recordIDs().first();
    const QUuid customer = table(QStringLiteral("Customers")).recordIDs().first();
    link(order, field, { customer });
    // Shows that the link was mirrored before the move; without this, the check for an empty graph
    // further down could pass with nothing ever written.
    ASSERT_EQ(links().targetIDs(customer, oldReverse), QList<QUuid> { order });

    retarget(QStringLiteral("Staff"));
    const Workbook reopened = stored();
    const SpreadsheetSheet& people = in(reopened, QStringLiteral("Customers"));
    const SpreadsheetSheet& staff = in(reopened, QStringLiteral("Staff"));
    EXPECT_FALSE(people.fieldIDs().contains(oldReverse));
    EXPECT_EQ(people.columnType(3), SheetColumnType::text);
    EXPECT_EQ(linkAt(in(reopened, QStringLiteral("Orders")), 4).inverseFieldID, staff.fieldIDs().value(1));
    EXPECT_EQ(linkAt(staff, 2).inverseFieldID, field);
    // The links named customers, which are not records of Staff, so both the forward and the
    // mirrored lists are gone.
    EXPECT_TRUE(links().targetIDsByEndpoint.isEmpty());

    // A link written now mirrors into the new table's reverse field only.
    const QUuid clerk = staff.recordIDs().first();
    link(order, field, { clerk });
    const LinkedRecordTargetGraph graph = links();
    EXPECT_EQ(graph.targetIDs(clerk, staff.fieldIDs().at(1)), QList<QUuid> { order });
    // One endpoint is the order's link field and the other the clerk's reverse field. A third
    // would mean that another field still mirrors the link.
    EXPECT_EQ(graph.targetIDsByEndpoint.size(), 2);
}

// The reverse column stays in Customers as a link field of its own. Both sides lose their
// `inverseFieldID`, while the lists written so far remain on each side.
TEST_F(LinkFieldSetup, TurningTheReverseFieldOffFreesBothSidesAndEachKeepsItsLinks)
{
    openShop();
    apply(4);
    const QUuid field = table(QStringLiteral("Orders")).fieldIDs().at(3);
    const QUuid reverse = table(QStringLiteral("Customers")).fieldIDs().at(2);
    const QUuid order = table(QStringLiteral("Orders")).recordIDs().first();
    const QList<QUuid> people = table(QStringLiteral("Customers")).recordIDs().mid(0, 2);
    link(order, field, people);

    apply(4, [](LinkedRecordFieldSetup& setup) { setup.createsReverseField = false; });
    const Workbook reopened = stored();
    EXPECT_EQ(linkAt(in(reopened, QStringLiteral("Orders")), 4).inverseFieldID, std::nullopt);
    EXPECT_EQ(linkAt(in(reopened, QStringLiteral("Customers")), 3).inverseFieldID, std::nullopt);
    EXPECT_EQ(links().targetIDs(order, field), people);
    EXPECT_EQ(links().targetIDs(people.at(1), reverse), QList<QUuid> { order });

    // The two lists no longer mirror each other.
    link(order, field, { people.at(0) });
    // The order now links just the first customer. Were the fields still paired, the second
    // customer's list would have lost the order.
    EXPECT_EQ(links().targetIDs(people.at(1), reverse), QList<QUuid> { order });
}

// A reverse field that already exists is left as it is: the new reverse name is ignored, and
// `allowsMultiple` changes on the Orders side alone.
TEST_F(LinkFieldSetup, ReapplyingWithTheSameTargetKeepsTheReverseFieldAndTheLinks)
{
    openShop();
    apply(4);
    const QUuid field = table(QStringLiteral("Orders")).fieldIDs().at(3);
    const QUuid order = table(QStringLiteral("Orders")).recordIDs().first();
    const QUuid customer = table(QStringLiteral("Customers")).recordIDs().first();
    link(order, field, { customer });
    const SpreadsheetSheet peopleBefore = in(stored(), QStringLiteral("Customers"));

    apply(4, [](LinkedRecordFieldSetup& setup) {
        setup.allowsMultiple = false;
        setup.reverseFieldName = QStringLiteral("Not used");
    });
    const Workbook reopened = stored();
    EXPECT_FALSE(linkAt(in(reopened, QStringLiteral("Orders")), 4).allowsMultiple);
    EXPECT_EQ(in(reopened, QStringLiteral("Customers")).fieldName(3), peopleBefore.fieldName(3));
    EXPECT_EQ(linkAt(in(reopened, QStringLiteral("Customers")), 3), linkAt(peopleBefore, 3));
    EXPECT_EQ(links().targetIDs(customer, peopleBefore.fieldIDs().at(2)), QList<QUuid> { order });
}

// The result has three forms: an empty list when nothing changed, one dirty set for each changed
// table, or no value when saving table by table will not do. `savedTables` lists the expected
// tables as zero-based sheet indexes.
TEST(FieldSetupSaveChoice, EachChangedTableIsSavedAloneUnlessFieldsWentOrMoved)
{
    SpreadsheetSheet shop
        = LinkSetup::typedTable(QStringLiteral("Orders"), { { QStringLiteral("Order"), SheetColumnType::text } });
    SpreadsheetSheet people
        = LinkSetup::typedTable(QStringLiteral("Customers"), { { QStringLiteral("Who"), SheetColumnType::text } });
    const Workbook before(1, QStringLiteral("Shop"), { shop, people }, 0, {}, {});
    struct Case {
        const char* what;
        std::function<void(Workbook&)> change;
        std::optional<QList<qsizetype>> savedTables;
    };
    const QList<Case> cases {
        { "nothing", [](Workbook&) {}, QList<qsizetype> {} },
        { "a header", [](Workbook& w) { w.mutableSheets()[1].setFieldName(1, QStringLiteral("Name")); },
            QList<qsizetype> { 1 } },
        { "a field in each table",
            [](Workbook& w) {
                // The new field goes after the existing one in both tables. No field changes
                // place, so each table can still be saved by itself.
                for (SpreadsheetSheet& t : w.mutableSheets()) {
                    t.setColumnCountHint(2);
                    t.ensureStableIdentifiers();
                    t.mutableColumnTypes().insert(2, SheetColumnType::linkedRecord);
                }
            },
            QList<qsizetype> { 0, 1 } },
        { "a column opened before a field",
            [](Workbook& w) { FieldColumnBookkeeping::insertColumn(w.mutableSheets()[0], 1); }, std::nullopt },
        { "a type past the fields",
            [](Workbook& w) { w.mutableSheets()[0].mutableColumnTypes().insert(7, SheetColumnType::lookup); },
            std::nullopt },
        { "a table gone", [](Workbook& w) { w.mutableSheets().removeLast(); }, std::nullopt },
    };
    for (const Case& c : cases) {
        Workbook after = before;
        c.change(after);
        const std::optional<QList<ProjectDirtySet>> saves = FieldSetupSaves::tableSaves(before, after);
        // Both sides must agree on whether there is a list before either is read; cases without
        // one have nothing more to compare.
        ASSERT_EQ(saves.has_value(), c.savedTables.has_value()) << c.what;
        if (!saves)
            continue;
        ASSERT_EQ(saves->size(), c.savedTables->size()) << c.what;
        for (qsizetype i = 0; i < saves->size(); ++i) {
            const SpreadsheetSheet& table = after.sheets().at(c.savedTables->at(i));
            EXPECT_EQ(saves->at(i).tableID, table.id()) << c.what;
            EXPECT_FALSE(saves->at(i).requiresFullSave) << c.what;
            EXPECT_FALSE(saves->at(i).changedFields.isEmpty()) << c.what;
        }
    }
}

// --- lookup field setup ---

class LookupFieldSetup : public LinkFieldSetup { };

TEST_F(LookupFieldSetup, ATableWithoutLinksHasNoLookupSetup)
{
    openShop();
    EXPECT_FALSE(store->links().fields().lookupFieldSetup(4));
    EXPECT_TRUE(
        store->links().fields().lookupTargetFieldOptions(table(QStringLiteral("Orders")).fieldIDs().first()).isEmpty());
    EXPECT_TRUE(store->links().fields().lookupTargetFieldOptions(QUuid::createUuid()).isEmpty());
}

TEST_F(LookupFieldSetup, ANewLookupFollowsTheLinkAndShowsItsTargetsFirstField)
{
    openShop();
    apply(4);
    const SpreadsheetSheet& people = table(QStringLiteral("Customers"));
    const QUuid link = table(QStringLiteral("Orders")).fieldIDs().at(3);
    // The qualified name is needed because the test class of the same name in this namespace hides
    // the setup type.
    const std::optional<zavovoz::LookupFieldSetup> setup = store->links().fields().lookupFieldSetup(5);
    ASSERT_TRUE(setup);
    EXPECT_EQ(*setup, (zavovoz::LookupFieldSetup { 5, QStringLiteral("Lookup"), link, people.fieldIDs().first() }));

    // Every field of the target is offered, its reverse link field too.
    const QList<LinkedRecordFieldOption> choices = store->links().fields().lookupTargetFieldOptions(link);
    // Customer and City, plus the reverse field that `apply(4)` added as column 3.
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices.at(0).name, QStringLiteral("Customer"));
    EXPECT_EQ(choices.at(2),
        (LinkedRecordFieldOption { people.fieldIDs().at(2), QStringLiteral("Orders"), SheetColumnType::linkedRecord }));
}

// Column 3 already holds the text field Note, so this turns a field in use into a lookup. The
// blank name given replaces "Note" with "Lookup" and does not keep the old header.
TEST_F(LookupFieldSetup, AnAppliedLookupIsStoredAndItsSetupStartsFromIt)
{
    openShop();
    apply(4);
    const QUuid link = table(QStringLiteral("Orders")).fieldIDs().at(3);
    const QUuid city = table(QStringLiteral("Customers")).fieldIDs().at(1);
    const qsizetype undoSteps = store->undoStack().size();
    store->links().fields().applyLookupFieldSetup({ 3, QStringLiteral(" \t "), link, city });
    EXPECT_EQ(store->statusText(), QStringLiteral("Lookup field configured"));
    EXPECT_EQ(store->undoStack().size(), undoSteps);
    EXPECT_FALSE(store->isDirty());

    const SpreadsheetSheet shop = in(stored(), QStringLiteral("Orders"));
    EXPECT_EQ(shop.columnType(3), SheetColumnType::lookup);
    EXPECT_EQ(shop.fieldName(3), QStringLiteral("Lookup"));
    EXPECT_EQ(shop.fieldOptions().value(3), FieldOptions(std::nullopt, LookupFieldOptions(link, city), {}, {}, {}));
    const std::optional<zavovoz::LookupFieldSetup> again = store->links().fields().lookupFieldSetup(3);
    ASSERT_TRUE(again);
    // A fresh setup would propose the target's first field, Customer. Getting City back shows that
    // the setup was read from the stored options.
    EXPECT_EQ(again->targetFieldID, city);
    EXPECT_EQ(again->fieldName, QStringLiteral("Lookup"));
}

} // namespace
} // namespace zavovoz::testing
