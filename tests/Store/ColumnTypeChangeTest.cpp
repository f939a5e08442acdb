#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Model/FieldOptions.h"
#include "Store/Views/StoreViews.h"
#include "TestSupport/StoreContextAccess.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// Orders with a header row: Item, Color, Customer (a link to Customers), Note.
SpreadsheetSheet ordersTable(const std::optional<QUuid>& customersID, const QStringList& colors)
{
    SpreadsheetSheet table;
    table.setName(QStringLiteral("Orders"));
    table.setUsesHeaderRow(true);
    table.setColumnCountHint(4);
    table.setRowCountHint(colors.size() + 1);
    const QStringList names { "Item", "Color", "Customer", "Note" };
    for (qsizetype i = 0; i < names.size(); ++i)
        table.mutableCells().insert(CellAddress(1, i + 1), Cell::fromRawValue(names[i]));
    for (qsizetype r = 0; r < colors.size(); ++r) {
        table.mutableCells().insert(CellAddress(r + 2, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(r)));
        table.mutableCells().insert(CellAddress(r + 2, 2), Cell::fromRawValue(colors[r]));
    }
    table.mutableColumnTypes().insert(2, SheetColumnType::text);
    table.ensureStableIdentifiers();
    if (customersID) {
        table.mutableColumnTypes().insert(3, SheetColumnType::linkedRecord);
        FieldOptions link;
        link.linkedRecord = LinkedRecordFieldOptions(*customersID, std::nullopt, true, std::nullopt);
        table.mutableFieldOptions().insert(3, link);
    }
    return table;
}

SpreadsheetSheet customersTable()
{
    SpreadsheetSheet table;
    table.setName(QStringLiteral("Customers"));
    table.setUsesHeaderRow(true);
    table.setColumnCountHint(2);
    table.ensureStableIdentifiers();
    return table;
}

QStringList labels(const std::optional<FieldOptions>& options)
{
    QStringList found;
    if (options && options->select)
        for (const SelectOption& option : options->select->options) {
            EXPECT_FALSE(option.colorID.has_value());
            found.append(option.label);
        }
    return found;
}

class ColumnTypeChange : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
    }

    void show(const QList<SpreadsheetSheet>& tables)
    {
        storeContext(*store).setWorkbook(Workbook(1, "Shop", tables, 0, {}, {}));
        storeContext(*store).setHasActiveDocument(true);
    }
    SpreadsheetSheet active() const { return store->workbook().activeSheet(); }

    const QStringList colors { "Red", "red ", "Blue, Green", "" };
};

} // namespace

TEST_F(ColumnTypeChange, SelectsGatherTheirOptionsFromTheValuesAndRewriteTheCells)
{
    show({ ordersTable(std::nullopt, colors) });
    struct Case {
        SheetColumnType type;
        QStringList options;
        QStringList cells;
    };
    const Case cases[] = {
        { SheetColumnType::singleSelect, { "Red", "Blue" }, { "Red", "Red", "Blue", "" } },
        { SheetColumnType::multiSelect, { "Red", "Blue", "Green" }, { "Red", "Red", "Blue, Green", "" } },
    };
    for (const Case& c : cases) {
        show({ ordersTable(std::nullopt, colors) });
        store->views().changeColumnType(c.type, 2);
        EXPECT_EQ(store->statusText(), QStringLiteral("Changed column type"));
        EXPECT_EQ(active().columnType(2), c.type);
        EXPECT_EQ(labels(active().fieldOptions().value(2)), c.options);
        QStringList cells;
        for (qint64 row = 2; row <= 5; ++row)
            cells.append(active().rawValue(row, 2));
        EXPECT_EQ(cells, c.cells);
        // The cell that held an empty text is gone; the header row is untouched.
        EXPECT_FALSE(active().cells().contains(CellAddress(5, 2)));
        EXPECT_EQ(active().rawValue(1, 2), QStringLiteral("Color"));
        EXPECT_TRUE(store->isDirty());
        EXPECT_TRUE(store->undoStack().isEmpty());
    }

    // Choosing the type again gathers new options.
    const QUuid firstID = active().fieldOptions().value(2).select->options.first().id;
    store->views().changeColumnType(SheetColumnType::multiSelect, 2);
    EXPECT_NE(active().fieldOptions().value(2).select->options.first().id, firstID);
    // Text removes the options and keeps the cells' texts.
    store->views().changeColumnType(SheetColumnType::text, 2);
    EXPECT_FALSE(active().fieldOptions().contains(2));
    EXPECT_EQ(active().rawValue(4, 2), QStringLiteral("Blue, Green"));
}

TEST_F(ColumnTypeChange, LinksLookupsAndButtonsTakeTheirDefaults)
{
    const SpreadsheetSheet customers = customersTable();
    show({ ordersTable(customers.id(), colors), customers });

    store->views().changeColumnType(SheetColumnType::linkedRecord, 4);
    const auto link = active().fieldOptions().value(4).linkedRecord;
    ASSERT_TRUE(link);
    EXPECT_EQ(link->targetTableID, customers.id());
    EXPECT_TRUE(link->allowsMultiple);
    EXPECT_EQ(link->displayFieldID, customers.fieldID(1));
    EXPECT_FALSE(link->inverseFieldID);

    // The first link column in column order is the lookup's link (column 3, not 4).
    store->views().changeColumnType(SheetColumnType::lookup, 2);
    const auto lookup = active().fieldOptions().value(2).lookup;
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->linkedFieldID, active().fieldID(3));
    EXPECT_EQ(lookup->targetFieldID, customers.fieldID(1));
    EXPECT_EQ(active().rawValue(2, 2), QStringLiteral("Red"));

    store->views().changeColumnType(SheetColumnType::button, 1);
    const auto button = active().fieldOptions().value(1).button;
    ASSERT_TRUE(button);
    EXPECT_EQ(button->label, QStringLiteral("Run"));
    EXPECT_EQ(button->action, ButtonFieldAction::sendSMS);
    EXPECT_FALSE(button->recipientFieldID);
    EXPECT_TRUE(button->smsBodyTemplate.isEmpty() && button->emailSubjectTemplate.isEmpty()
        && button->emailBodyTemplate.isEmpty());

    // A single table links to itself; without a link field a lookup has no options.
    const SpreadsheetSheet alone = ordersTable(std::nullopt, {});
    show({ alone });
    store->views().changeColumnType(SheetColumnType::linkedRecord, 4);
    EXPECT_EQ(active().fieldOptions().value(4).linkedRecord->targetTableID, alone.id());
    show({ alone });
    store->views().changeColumnType(SheetColumnType::lookup, 2);
    EXPECT_FALSE(active().fieldOptions().contains(2));
    // A table with only its header row changes no cell.
    store->views().changeColumnType(SheetColumnType::singleSelect, 2);
    EXPECT_EQ(active().cells(), alone.cells());
    EXPECT_TRUE(labels(active().fieldOptions().value(2)).isEmpty());
}

TEST_F(ColumnTypeChange, AReadOnlySharedProjectRefusesWithTheGatesText)
{
    openCloudProject(false);
    show({ ordersTable(std::nullopt, colors) });
    const Workbook before = store->workbook();
    store->views().changeColumnType(SheetColumnType::singleSelect, 2);
    EXPECT_EQ(store->statusText(), QStringLiteral("This cloud project is read only"));
    EXPECT_EQ(store->workbook(), before);
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
}

TEST_F(ColumnTypeChange, TheRewrittenColumnIsSavedAndReadBack)
{
    const QUuid projectID = repository->createProject(
        Workbook(1, QStringLiteral("Shop"), { ordersTable(std::nullopt, colors) }, 0, {}, {}));
    store->openProject(projectID, QStringLiteral("Opened"));
    ASSERT_TRUE(waitUntil(
        [&] {
            return store->activeProjectID() == projectID && !store->isFullWorkbookLoading() && active().recordsLoaded();
        },
        30000));
    store->views().changeColumnType(SheetColumnType::singleSelect, 2);
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
    bool saved = false;
    store->saveProject([&] { saved = true; });
    ASSERT_TRUE(waitUntil([&] { return saved; }, 30000));

    const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
    const SpreadsheetSheet stored = fresh.loadWorkbook(projectID).activeSheet();
    EXPECT_EQ(stored.columnType(2), SheetColumnType::singleSelect);
    EXPECT_EQ(labels(stored.fieldOptions().value(2)), (QStringList { "Red", "Blue" }));
    EXPECT_EQ(stored.rawValue(3, 2), QStringLiteral("Red"));
    EXPECT_EQ(stored.rawValue(4, 2), QStringLiteral("Blue"));
}
