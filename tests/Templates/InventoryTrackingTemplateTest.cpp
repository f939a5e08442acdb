// The inventory tracker created in a real library: its tables, views, links and automations as
// the project file holds them, the same through a second repository on that library, and no
// identifier shared between two creations.

#include "TemplateChecks.h"
#include "TemplateContentChecks.h"
#include "TemplateExpectations.h"

#include "Automation/AutomationTemplateRenderer.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

// The helpers of this template's tests alone: every template has tables of the same names.
namespace inventoryTrackingTemplate {
namespace {

using InventoryTrackingTemplateTest = SeededTemplateTest<SeededProjectTemplate::inventoryTracking>;

using Type = SheetColumnType;

// Select options are keyed by column number counted from 1, so in Items 3 is Category and 6 is
// Status. Suppliers has no select field and so an empty list. Placing a new field before a select
// field means changing its key here and the column numbers used in the tests below.
TEST_P(InventoryTrackingTemplateTest, HoldsItsFourTablesWithTheirFieldsRecordsAndOptions)
{
    EXPECT_EQ(workbook.name(), "Inventory Tracking");
    EXPECT_EQ(tableNames(), QStringList({ "Items", "Suppliers", "Locations", "Purchase Orders" }));
    EXPECT_EQ(workbook.activeSheetIndex(), 0);

    const QList<ExpectedTable> tables {
        { "Items",
            { { "SKU", Type::text }, { "Item", Type::text }, { "Category", Type::singleSelect },
                { "Stock", Type::number }, { "Reorder point", Type::number }, { "Status", Type::singleSelect },
                { "Supplier", Type::linkedRecord }, { "Location", Type::linkedRecord }, { "Unit cost", Type::number },
                { "Last counted", Type::date }, { "Reorder needed", Type::boolean }, { "Lead time days", Type::lookup },
                { "Notes", Type::text }, { "Purchase orders", Type::linkedRecord }, { "Create PO", Type::button } },
            10,
            { { 3, { "Packaging", "Ingredient", "Hardware", "Merch", "Office" } },
                { 6, { "OK", "Low", "Reorder", "Backordered" } } } },
        { "Suppliers",
            { { "Supplier", Type::text }, { "Contact", Type::text }, { "Email", Type::email },
                { "Lead time days", Type::number }, { "Items", Type::linkedRecord },
                { "Purchase orders", Type::linkedRecord }, { "Phone", Type::text }, { "Terms", Type::text } },
            4, {} },
        { "Locations",
            { { "Location", Type::text }, { "Type", Type::singleSelect }, { "Capacity", Type::number },
                { "Items", Type::linkedRecord }, { "Notes", Type::text } },
            4, { { 2, { "Warehouse", "Shelf", "Office", "Event kit" } } } },
        { "Purchase Orders",
            { { "PO", Type::text }, { "Status", Type::singleSelect }, { "Supplier", Type::linkedRecord },
                { "Item", Type::linkedRecord }, { "Quantity", Type::number }, { "Ordered", Type::date },
                { "Expected", Type::date }, { "Unit cost", Type::number }, { "Total", Type::number },
                { "Notes", Type::text }, { "Supplier email draft", Type::text }, { "Draft email", Type::button } },
            5, { { 2, { "Draft", "Ordered", "Received", "Delayed" } } } },
    };
    for (const ExpectedTable& expected : tables)
        expectTableShape(tableNamed(workbook, expected.name), expected);

    // Lead time days is a lookup that names two things: the link it follows, Supplier, and the
    // field it shows in that table. It depends on the Supplier link above it, so a changed link
    // target would also change what the lookup can show.
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Items")),
        QStringList({ "Supplier: link to Suppliers, one, back through Items, shows Supplier",
            "Location: link to Locations, one, back through Items, shows Location",
            "Lead time days: lookup Supplier, shows Suppliers.Lead time days",
            "Purchase orders: link to Purchase Orders, several, back through Item, shows PO",
            "Create PO: button sendSMS Create PO" }));
    // Suppliers is the inverse side of two relations, one from Items and one from Purchase Orders,
    // and each must name the field that leads back to it.
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Suppliers")),
        QStringList({ "Items: link to Items, several, back through Supplier, shows Item",
            "Purchase orders: link to Purchase Orders, several, back through Supplier, shows PO" }));
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Locations")),
        QStringList { "Items: link to Items, several, back through Location, shows Item" });
    // Both links of an order hold one record, so an order covers a single item from a single
    // supplier, while the inverse fields hold several.
    EXPECT_EQ(describeFieldSettings(workbook, tableNamed(workbook, "Purchase Orders")),
        QStringList({ "Supplier: link to Suppliers, one, back through Purchase orders, shows Supplier",
            "Item: link to Items, one, back through Purchase orders, shows Item",
            "Draft email: button sendSMS Draft Email" }));

    // "Office" of Items and of Locations are options of their own; costs are number cells.
    const SpreadsheetSheet& items = tableNamed(workbook, "Items");
    // Columns count from 1 but options from 0. Column 3 of Items is Category, whose last option is
    // Office, and column 2 of Locations is Type, where index 2 is Office. The same name must not
    // mean a shared identifier, or a change to one field's option could be taken for the other's.
    EXPECT_NE(items.fieldOptions().value(3).select->options.last().id,
        tableNamed(workbook, "Locations").fieldOptions().value(2).select->options.at(2).id);
    EXPECT_EQ(items.cells().value(CellAddress(3, 9)).type, CellType::number);
    // Column 11 is Reorder needed, a boolean column whose cells are text. The filter and the rule
    // condition checked below therefore compare with the word "true".
    EXPECT_EQ(items.cells().value(CellAddress(3, 11)).type, CellType::text);
}

TEST_P(InventoryTrackingTemplateTest, OpensItemsOnTheReorderListAndTheOtherTablesOnAll)
{
    const SpreadsheetSheet& items = tableNamed(workbook, "Items");
    EXPECT_EQ(describeViews(workbook, items),
        QStringList({ "All items | grid | default | sort Item ascending",
            "Reorder list | grid | filter Reorder needed equals \"true\" | sort Stock ascending",
            "Stock status board | kanban | group Status | cards SKU, Category, Stock, Reorder point, Supplier, "
            "Location, Reorder needed" }));
    // The table opens on a filtered view, so half of its ten items are out of sight until All
    // items is chosen.
    EXPECT_EQ(activeViewName(items), "Reorder list");
    // Five items pass the filter and are ordered by Stock, lowest first, while the names shown are
    // SKUs from the first column. PKG-TAPE-CL comes last with its stock of 44, so the four before
    // it have no more than that.
    EXPECT_EQ(viewRecordNames(items, "Reorder list"),
        QStringList({ "MERCH-STICKER", "PKG-FILL-KRA", "MERCH-TOTE", "ING-COF-ESP", "PKG-TAPE-CL" }));
    // The extra argument names the records by column 2, Item, instead of the first column. The
    // view sorts by that field, so the list reads alphabetically and the order can be checked by
    // eye.
    EXPECT_EQ(viewRecordNames(items, "All items", 2),
        QStringList({ "Barcode scanner", "Canvas tote bags", "Clear packing tape", "Espresso beans", "Kraft paper fill",
            "Logo sticker sheets", "Mailer boxes 12x9", "Oat milk cartons", "Shipping labels 4x6",
            "Tablet counter stand" }));
    expectOnlyTheDefaultView({ "Suppliers", "Locations", "Purchase Orders" });
}

TEST_P(InventoryTrackingTemplateTest, LinksItemsAndOrdersToSuppliersLocationsAndEachOther)
{
    // Column 7 is Supplier and column 8 is Location. Entries start with the SKU and follow the
    // stored order of the items, which differs from the order in either sorted view.
    EXPECT_EQ(links("Items", 7),
        QStringList({ "PKG-BOX-12: PackRight Supply", "PKG-TAPE-CL: PackRight Supply", "ING-COF-ESP: Nordic Roasters",
            "ING-OAT-01: Nordic Roasters", "HW-SCAN-02: Warehouse Tools Co", "MERCH-TOTE: Brand Goods Studio",
            "OFF-LABEL-4X6: PackRight Supply", "PKG-FILL-KRA: PackRight Supply", "HW-TABLET-BASE: Warehouse Tools Co",
            "MERCH-STICKER: Brand Goods Studio" }));
    EXPECT_EQ(links("Items", 8),
        QStringList({ "PKG-BOX-12: Warehouse A", "PKG-TAPE-CL: Warehouse A", "ING-COF-ESP: Cafe back room",
            "ING-OAT-01: Cafe back room", "HW-SCAN-02: Ops office", "MERCH-TOTE: Event kit",
            "OFF-LABEL-4X6: Ops office", "PKG-FILL-KRA: Warehouse A", "HW-TABLET-BASE: Ops office",
            "MERCH-STICKER: Event kit" }));
    EXPECT_EQ(links("Purchase Orders", 3),
        QStringList({ "PO-1001: PackRight Supply", "PO-1002: Brand Goods Studio", "PO-1003: Brand Goods Studio",
            "PO-1004: Nordic Roasters", "PO-1005: Warehouse Tools Co" }));
    // Column 4 is Item. Five orders cover five different items, which is why the inverse lists at
    // the end of this test have a single order each.
    EXPECT_EQ(links("Purchase Orders", 4),
        QStringList({ "PO-1001: PKG-TAPE-CL", "PO-1002: MERCH-TOTE", "PO-1003: MERCH-STICKER", "PO-1004: ING-COF-ESP",
            "PO-1005: HW-SCAN-02" }));

    // The inverse fields, filled by the repository as the forward lists were written.
    EXPECT_EQ(links("Suppliers", 5),
        QStringList({ "PackRight Supply: PKG-BOX-12, PKG-TAPE-CL, OFF-LABEL-4X6, PKG-FILL-KRA",
            "Nordic Roasters: ING-COF-ESP, ING-OAT-01", "Warehouse Tools Co: HW-SCAN-02, HW-TABLET-BASE",
            "Brand Goods Studio: MERCH-TOTE, MERCH-STICKER" }));
    // Column 6 is the second inverse field. Brand Goods Studio gathers two orders, in the order of
    // the Purchase Orders records.
    EXPECT_EQ(links("Suppliers", 6),
        QStringList({ "PackRight Supply: PO-1001", "Nordic Roasters: PO-1004", "Warehouse Tools Co: PO-1005",
            "Brand Goods Studio: PO-1002, PO-1003" }));
    EXPECT_EQ(links("Locations", 4),
        QStringList({ "Warehouse A: PKG-BOX-12, PKG-TAPE-CL, PKG-FILL-KRA", "Cafe back room: ING-COF-ESP, ING-OAT-01",
            "Ops office: HW-SCAN-02, OFF-LABEL-4X6, HW-TABLET-BASE", "Event kit: MERCH-TOTE, MERCH-STICKER" }));
    // Column 14 is Purchase orders, the inverse of Item. Items without an order are left out, so
    // five of the ten appear. They keep the order of the items and not of the orders: HW-SCAN-02
    // with PO-1005 precedes MERCH-TOTE with PO-1002.
    EXPECT_EQ(links("Items", 14),
        QStringList({ "PKG-TAPE-CL: PO-1001", "ING-COF-ESP: PO-1004", "HW-SCAN-02: PO-1005", "MERCH-TOTE: PO-1002",
            "MERCH-STICKER: PO-1003" }));
}

TEST_P(InventoryTrackingTemplateTest, ShowsEachItemsSupplierLeadTimeThroughItsSupplierLink)
{
    const SpreadsheetSheet& items = tableNamed(workbook, "Items");
    QStringList shown;
    // Rows 2 to 11 are the ten items, with their records beginning in row 2. The SKU is read as a
    // raw value, but the supplier and the lead time are read as displayed, because both come from
    // a linked record.
    for (qint64 row = 2; row <= 11; ++row)
        shown.append(items.rawValue(row, 1) + ": " + items.displayValue(row, 7) + ", " + items.displayValue(row, 12));
    // One supplier's lead time repeats on its items: PackRight Supply has 6 days and four items,
    // so 6 appears four times. A lookup that followed the wrong link would show a number that does
    // not belong to the supplier named beside it.
    EXPECT_EQ(shown,
        QStringList({ "PKG-BOX-12: PackRight Supply, 6", "PKG-TAPE-CL: PackRight Supply, 6",
            "ING-COF-ESP: Nordic Roasters, 4", "ING-OAT-01: Nordic Roasters, 4", "HW-SCAN-02: Warehouse Tools Co, 9",
            "MERCH-TOTE: Brand Goods Studio, 14", "OFF-LABEL-4X6: PackRight Supply, 6",
            "PKG-FILL-KRA: PackRight Supply, 6", "HW-TABLET-BASE: Warehouse Tools Co, 9",
            "MERCH-STICKER: Brand Goods Studio, 14" }));
}

TEST_P(InventoryTrackingTemplateTest, CarriesTheReorderAndEmailButtonsAndASwitchedOffFlag)
{
    // The order of the rules is part of the check, and the next test relies on it by taking the
    // first rule as the one that creates an order. The mappings keep their tokens unfilled here,
    // such as {{today+7}}; their values are worked out in that test.
    EXPECT_EQ(describeAutomations(workbook),
        QStringList({ "Create reorder PO | enabled | buttonClick on Items button Create PO",
            "  1 createRecord Purchase Orders: "
            "\n    PO = Reorder {{field:SKU}}\n    Status = Draft\n    Quantity = {{field:Reorder point}}"
            "\n    Ordered = {{today}}\n    Expected = {{today+7}}\n    Unit cost = {{field:Unit cost}}"
            "\n    Notes = Reorder {{field:Item}} from {{field:Supplier}}. Current stock: {{field:Stock}}; "
            "reorder point: {{field:Reorder point}}.",
            "Flag low stock | disabled | recordMatchesConditions on Items", "  if Reorder needed equals \"true\"",
            "  1 showNotification: Inventory needs reorder: {{field:Item}} has {{field:Stock}} on hand.",
            "Draft supplier email | enabled | buttonClick on Purchase Orders button Draft email",
            "  1 useAI: Draft a short supplier reorder email.\n\nSupplier: {{field:Supplier}}\nItem: {{field:Item}}"
            "\nQuantity: {{field:Quantity}}\nExpected date: {{field:Expected}}\nNotes: {{field:Notes}}",
            "  2 updateField Purchase Orders.Supplier email draft: {{action:step 1:response}}" }));
    expectCommonAutomationSettings(workbook);
}

TEST_P(InventoryTrackingTemplateTest, TheReorderButtonFillsTheDraftOrderFromThePressedItem)
{
    const SpreadsheetSheet& items = tableNamed(workbook, "Items");
    // The row is found through the record's identifier, so the test does not depend on where the
    // item stands in the table.
    const std::optional<qint64> row = items.rowForRecordID(recordNamed(items, "PKG-TAPE-CL"));
    // Stops the test when the item is missing, since the row is dereferenced in the loop below.
    ASSERT_TRUE(row);
    const AutomationTemplateRenderer renderer;
    // A fixed day in place of the current one makes the rendered dates the same on any run:
    // {{today}} gives 2026-06-01 and {{today+7}} gives 2026-06-08.
    const QDateTime runDay(QDate(2026, 6, 1), QTime(12, 0));
    QStringList values;
    // Follows the mappings of the first rule's first action in their stored order. For each one
    // the field tokens are filled from the item's row, and the date tokens are then filled in the
    // result.
    for (const AutomationCreateRecordFieldMapping& mapping :
        workbook.automations().first().actions.first().createRecordMappings)
        values.append(renderer.renderToday(renderer.renderFields(mapping.valueTemplate, items, *row), runDay));
    // The quantity of 60 is the item's reorder point, not the shortfall against its stock of 44.
    // The unit cost keeps both decimals as 3.80, and the supplier's name comes through the link.
    EXPECT_EQ(values,
        QStringList({ "Reorder PKG-TAPE-CL", "Draft", "60", "2026-06-01", "2026-06-08", "3.80",
            "Reorder Clear packing tape from PackRight Supply. Current stock: 44; reorder point: 60." }));
}

TEST_P(InventoryTrackingTemplateTest, GivesEverySupplierContactAnAddressFromTheirOwnFirstName)
{
    // The address is compared with the Contact person and not with the Supplier column, which
    // holds the firm's name.
    const QStringList domains = expectAddressesFromFirstNames(tableNamed(workbook, "Suppliers"), "Contact", "Email");
    ASSERT_EQ(domains.size(), 4);
    // A set drops duplicates, so four remaining domains out of four means that no two suppliers
    // share one.
    EXPECT_EQ(QSet<QString>(domains.cbegin(), domains.cend()).size(), 4) << "a domain of each supplier's own";
}

// Runs the seven parameterised tests for both ways of opening the project, fourteen runs in total.
// A value that is right in memory but lost in storage would fail for the second repository.
INSTANTIATE_TEST_SUITE_P(Projects, InventoryTrackingTemplateTest,
    ::testing::Values(OpenedBy::creatingRepository, OpenedBy::secondRepository), openedByName);

TEST(InventoryTrackingTemplateCreations, ShareNoIdentifier)
{
    // Creates its own projects from the template and needs nothing from the fixture, so one run
    // without a parameter is enough.
    expectCreationsShareNoIdentifier(SeededProjectTemplate::inventoryTracking);
}

} // namespace
} // namespace inventoryTrackingTemplate
