/*
 * Builds the starter inventory project: items, suppliers, locations and purchase orders, with
 * views for reordering and automations that draft orders and supplier emails. makeTemplateModel
 * puts the four table declarations into a TemplateBlueprint and makes the views, automations and
 * links from it. Fields are addressed by column numbers counted from 1, written out where they are
 * used, so a field that moves changes its number in the link declarations, the lookup,
 * inventoryLinks, itemViews and the automations. Links find records by their first column, which
 * for items is the SKU and not the item name.
 */
#include "Templates/InventoryTrackingTemplate.h"

#include "Templates/TemplateAISteps.h"
#include "Templates/TemplateAutomationParts.h"
#include "Templates/TemplateBlueprint.h"

namespace zavovoz {

namespace {
// The names of this template alone: every template builds tables of the same names.
namespace inventoryTracking {

using Type = SheetColumnType;
using Link = TemplateLinkDeclaration;
// An item has one supplier and one location, and an order has one supplier and one item; the
// fields at the other ends of those links use "several".
constexpr TemplateLinkCount one = TemplateLinkCount::one;
constexpr TemplateLinkCount several = TemplateLinkCount::several;

// "Lead time days" is a lookup: it follows the link in column 7, Supplier, and reads column 4 of
// Suppliers, so "Mailer boxes 12x9" gets 6 through PackRight Supply. Its value in the rows is
// empty for that reason. Status and "Reorder needed" are typed in, not worked out from Stock, so
// changing a sample stock means checking both: 44 tapes against a reorder point of 60 go with
// "Reorder" and "true", 96 oat milk cartons against 80 with "OK" and "false".
TemplateTableDeclaration itemsTable()
{
    return { "Items",
        {
            { "SKU" },
            { "Item" },
            { "Category", Type::singleSelect, { "Packaging", "Ingredient", "Hardware", "Merch", "Office" } },
            { "Stock", Type::number },
            { "Reorder point", Type::number },
            { "Status", Type::singleSelect, { "OK", "Low", "Reorder", "Backordered" } },
            { "Supplier", Link { "Suppliers", 5, one, 1 } },
            { "Location", Link { "Locations", 4, one, 1 } },
            { "Unit cost", Type::number },
            { "Last counted", Type::date },
            { "Reorder needed", Type::boolean },
            { "Lead time days", TemplateLookupDeclaration { 7, 4 } },
            { "Notes" },
            { "Purchase orders", Link { "Purchase Orders", 4, several, 1 } },
            { "Create PO", TemplateButtonDeclaration { "Create PO" } },
        },
        {
            { "PKG-BOX-12", "Mailer boxes 12x9", "Packaging", "420", "250", "OK", "", "", "1.15", "2026-05-29", "false",
                "", "Main ecommerce box." },
            { "PKG-TAPE-CL", "Clear packing tape", "Packaging", "44", "60", "Reorder", "", "", "3.80", "2026-05-30",
                "true", "", "Order before next fulfillment push." },
            { "ING-COF-ESP", "Espresso beans", "Ingredient", "28", "35", "Low", "", "", "18.50", "2026-06-01", "true",
                "", "Used for demo cafe inventory." },
            { "ING-OAT-01", "Oat milk cartons", "Ingredient", "96", "80", "OK", "", "", "2.40", "2026-06-01", "false",
                "", "Shelf-stable cases." },
            { "HW-SCAN-02", "Barcode scanner", "Hardware", "3", "2", "OK", "", "", "89.00", "2026-05-28", "false", "",
                "Keep one spare in warehouse." },
            { "MERCH-TOTE", "Canvas tote bags", "Merch", "19", "40", "Reorder", "", "", "4.25", "2026-05-27", "true",
                "", "Needed for June event booth." },
            { "OFF-LABEL-4X6", "Shipping labels 4x6", "Office", "310", "200", "OK", "", "", "0.06", "2026-05-31",
                "false", "", "Printer-compatible roll." },
            { "PKG-FILL-KRA", "Kraft paper fill", "Packaging", "8", "12", "Low", "", "", "22.00", "2026-05-30", "true",
                "", "Bulky, takes two storage bays." },
            { "HW-TABLET-BASE", "Tablet counter stand", "Hardware", "5", "3", "OK", "", "", "42.00", "2026-05-26",
                "false", "", "Used for checkout tests." },
            { "MERCH-STICKER", "Logo sticker sheets", "Merch", "0", "75", "Backordered", "", "", "0.32", "2026-05-25",
                "true", "", "Supplier confirmed delay." },
        } };
}

// Lead time must stay column 4, since the lookup in itemsTable reads it by that number. The two
// link fields stand in the middle, so the rows carry two empty strings to keep Phone and Terms in
// their places. Links to Items end in 2, the column of the item name, while links to the other
// tables end in 1, the column of their own names.
TemplateTableDeclaration suppliersTable()
{
    // Each address is made from the contact's own first name, at a sample domain of the
    // supplier's own under a suffix reserved for examples.
    return { "Suppliers",
        {
            { "Supplier" },
            { "Contact" },
            { "Email", Type::email },
            { "Lead time days", Type::number },
            { "Items", Link { "Items", 7, several, 2 } },
            { "Purchase orders", Link { "Purchase Orders", 3, several, 1 } },
            { "Phone" },
            { "Terms" },
        },
        {
            { "PackRight Supply", "Nora Ellis", "nora@packright.example", "6", "", "", "(503) 555-0110", "Net 30" },
            { "Nordic Roasters", "Lukas Orm", "lukas@nordicroasters.example", "4", "", "", "(47) 555-0111", "Prepay" },
            { "Warehouse Tools Co", "Otto Rainer", "otto@warehousetools.example", "9", "", "", "(619) 555-0112",
                "Net 15" },
            { "Brand Goods Studio", "Anika Dahl", "anika@brandgoods.example", "14", "", "", "(512) 555-0113",
                "50% deposit" },
        } };
}

// Items is column 4, the other end of the Location link in itemsTable. Capacity is a plain number
// that nothing here compares with the stock kept at the location.
TemplateTableDeclaration locationsTable()
{
    return { "Locations",
        {
            { "Location" },
            { "Type", Type::singleSelect, { "Warehouse", "Shelf", "Office", "Event kit" } },
            { "Capacity", Type::number },
            { "Items", Link { "Items", 8, several, 2 } },
            { "Notes" },
        },
        {
            { "Warehouse A", "Warehouse", "1200", "", "Primary fulfillment storage." },
            { "Cafe back room", "Shelf", "240", "", "Demo inventory for food service workflow." },
            { "Ops office", "Office", "160", "", "Admin and hardware storage." },
            { "Event kit", "Event kit", "90", "", "Portable booth materials." },
        } };
}

// Supplier and Item are two separate links, and nothing here makes an order's supplier agree with
// the supplier of its item. The sample data keeps them in line by hand: PO-1001 goes to PackRight
// Supply, which is also the supplier of PKG-TAPE-CL. The rows stop after Notes, leaving the email
// draft and its button without a value.
TemplateTableDeclaration purchaseOrdersTable()
{
    // Total is a fixed text equal to Quantity times Unit cost; nothing computes it.
    return { "Purchase Orders",
        {
            { "PO" },
            { "Status", Type::singleSelect, { "Draft", "Ordered", "Received", "Delayed" } },
            { "Supplier", Link { "Suppliers", 6, one, 1 } },
            { "Item", Link { "Items", 14, one, 2 } },
            { "Quantity", Type::number },
            { "Ordered", Type::date },
            { "Expected", Type::date },
            { "Unit cost", Type::number },
            { "Total", Type::number },
            { "Notes" },
            { "Supplier email draft" },
            { "Draft email", TemplateButtonDeclaration { "Draft Email" } },
        },
        {
            { "PO-1001", "Ordered", "", "", "96", "2026-06-01", "2026-06-07", "3.80", "364.80", "Rush packing tape." },
            { "PO-1002", "Draft", "", "", "60", "2026-06-03", "2026-06-17", "4.25", "255.00",
                "Approve before event campaign." },
            { "PO-1003", "Delayed", "", "", "200", "2026-05-22", "2026-06-09", "0.32", "64.00",
                "Supplier delay confirmed." },
            { "PO-1004", "Ordered", "", "", "20", "2026-06-02", "2026-06-06", "18.50", "370.00",
                "Top up demo cafe stock." },
            { "PO-1005", "Received", "", "", "4", "2026-05-20", "2026-05-29", "89.00", "356.00",
                "Checked into Ops office." },
        } };
}

// Items by SKU: supplier, then location; then purchase orders: supplier, then item.
QList<TemplateLinkGroup> inventoryLinks()
{
    // Records on both sides are named by their first column, so orders point to items by SKU
    // although the Item link itself is declared with column 2. A changed SKU has to be changed in
    // itemsTable and in three of these groups. The "Items" and "Purchase orders" fields at the
    // other ends get no groups of their own.
    return {
        { "Items", 7,
            {
                { "PKG-BOX-12", { "PackRight Supply" } },
                { "PKG-TAPE-CL", { "PackRight Supply" } },
                { "ING-COF-ESP", { "Nordic Roasters" } },
                { "ING-OAT-01", { "Nordic Roasters" } },
                { "HW-SCAN-02", { "Warehouse Tools Co" } },
                { "MERCH-TOTE", { "Brand Goods Studio" } },
                { "OFF-LABEL-4X6", { "PackRight Supply" } },
                { "PKG-FILL-KRA", { "PackRight Supply" } },
                { "HW-TABLET-BASE", { "Warehouse Tools Co" } },
                { "MERCH-STICKER", { "Brand Goods Studio" } },
            } },
        { "Items", 8,
            {
                { "PKG-BOX-12", { "Warehouse A" } },
                { "PKG-TAPE-CL", { "Warehouse A" } },
                { "ING-COF-ESP", { "Cafe back room" } },
                { "ING-OAT-01", { "Cafe back room" } },
                { "HW-SCAN-02", { "Ops office" } },
                { "MERCH-TOTE", { "Event kit" } },
                { "OFF-LABEL-4X6", { "Ops office" } },
                { "PKG-FILL-KRA", { "Warehouse A" } },
                { "HW-TABLET-BASE", { "Ops office" } },
                { "MERCH-STICKER", { "Event kit" } },
            } },
        { "Purchase Orders", 3,
            {
                { "PO-1001", { "PackRight Supply" } },
                { "PO-1002", { "Brand Goods Studio" } },
                { "PO-1003", { "Brand Goods Studio" } },
                { "PO-1004", { "Nordic Roasters" } },
                { "PO-1005", { "Warehouse Tools Co" } },
            } },
        { "Purchase Orders", 4,
            {
                { "PO-1001", { "PKG-TAPE-CL" } },
                { "PO-1002", { "MERCH-TOTE" } },
                { "PO-1003", { "MERCH-STICKER" } },
                { "PO-1004", { "ING-COF-ESP" } },
                { "PO-1005", { "HW-SCAN-02" } },
            } },
    };
}

// All items by name, the reorder list (items to reorder, least stock first) and the board.
QList<SheetView> itemViews(const TemplateBlueprint& blueprint)
{
    // Column 2 is the item name, so the grid is ordered by name even though the SKU comes first.
    SheetView all = makeTemplateView(
        "All items", SheetViewType::grid, TemplateViewDefault::yes, {}, { { 2, ViewSortDirection::ascending } });
    // Filter and sort take column numbers here, whereas trigger conditions are given identifiers.
    // The filter reads the "Reorder needed" box and does not compare stock with the reorder point.
    // With the sample data it lists sticker sheets (0), paper fill (8), tote bags (19), espresso
    // beans (28) and packing tape (44).
    SheetView reorder = makeTemplateView("Reorder list", SheetViewType::grid, TemplateViewDefault::no,
        { { 11, ViewFilterOperation::equals, "true" } }, { { 4, ViewSortDirection::ascending } });
    SheetView board = makeTemplateView("Stock status board", SheetViewType::kanban, TemplateViewDefault::no);
    board.kanban.groupFieldID = blueprint.fieldID(u"Items", 6);
    // Column 6 is absent because Status already forms the groups.
    board.kanban.visibleFieldIDs = blueprint.fieldIDs(u"Items", { 1, 3, 4, 5, 7, 8, 11 });
    // The reorder list must stay second: makeTemplateModel opens the Items sheet on index 1.
    return { all, reorder, board };
}

// Started by the button in column 15 of Items, it adds one record to Purchase Orders.
Automation createReorderPO(const TemplateBlueprint& blueprint)
{
    // The mappings name Purchase Orders fields; their tokens read the pressed item. Supplier,
    // Item and Total stay empty: the draft order is linked to neither.
    const auto order = [&](qint64 column) { return blueprint.fieldID(u"Purchase Orders", column); };
    const auto item = [&](qint64 column) { return blueprint.fieldToken(u"Items", column); };
    // Quantity takes the item's reorder point, not the gap between stock and reorder point. For
    // ING-COF-ESP the order is named "Reorder ING-COF-ESP", with quantity 35 and unit cost 18.50,
    // and its notes give stock 28 and reorder point 35. Expected is set seven days after Ordered
    // whatever the supplier's lead time. "Draft" must stay an option of the order's Status.
    const QList<TemplateMapping> mappings {
        { order(1), "Reorder " + item(1) },
        { order(2), "Draft" },
        { order(5), item(5) },
        { order(6), "{{today}}" },
        { order(7), "{{today+7}}" },
        { order(8), item(9) },
        { order(10),
            "Reorder " + item(2) + " from " + item(7) + ". Current stock: " + item(4) + "; reorder point: " + item(5)
                + "." },
    };
    return makeTemplateAutomation("Create reorder PO", TemplateAutomationState::enabled,
        makeTemplateTrigger(
            AutomationTriggerKind::buttonClick, blueprint.tableID(u"Items"), blueprint.fieldID(u"Items", 15)),
        { makeTemplateStep(
            AutomationActionKind::createRecord, blueprint.tableID(u"Purchase Orders"), std::nullopt, {}, mappings) },
        0);
}

// Tests the same "Reorder needed" box as the reorder list, so the two agree on which items count
// as low. It is created disabled, and five of the ten sample items would match it. For the tote
// bags the text reads "Inventory needs reorder: Canvas tote bags has 19 on hand."
Automation flagLowStock(const TemplateBlueprint& blueprint)
{
    const auto item = [&](qint64 column) { return blueprint.fieldToken(u"Items", column); };
    return makeTemplateAutomation("Flag low stock", TemplateAutomationState::disabled,
        makeTemplateTrigger(AutomationTriggerKind::recordMatchesConditions, blueprint.tableID(u"Items"), std::nullopt,
            { { blueprint.fieldID(u"Items", 11), ViewFilterOperation::equals, "true" } }),
        { makeTemplateStep(AutomationActionKind::showNotification, std::nullopt, std::nullopt,
            "Inventory needs reorder: " + item(2) + " has " + item(4) + " on hand.") },
        1);
}

// Trigger, prompt and result all belong to the same purchase order: the button is column 12 and
// the AI steps are given column 11, "Supplier email draft".
Automation draftSupplierEmail(const TemplateBlueprint& blueprint)
{
    const QUuid orders = blueprint.tableID(u"Purchase Orders");
    const auto field = [&](qint64 column) { return blueprint.fieldToken(u"Purchase Orders", column); };
    // Supplier and Item are read from the order's own links. An order made by createReorderPO has
    // neither yet, so both should be linked before the button is pressed; until then the item and
    // supplier appear only in its Notes, which the prompt includes.
    const QString prompt = "Draft a short supplier reorder email.\n\nSupplier: " + field(3) + "\nItem: " + field(4)
        + "\nQuantity: " + field(5) + "\nExpected date: " + field(7) + "\nNotes: " + field(10);
    return makeTemplateAutomation("Draft supplier email", TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, orders, blueprint.fieldID(u"Purchase Orders", 12)),
        makeTemplateAISteps(prompt, orders, blueprint.fieldID(u"Purchase Orders", 11)), 2);
}

} // namespace inventoryTracking
} // namespace

TemplateModel InventoryTrackingTemplate::makeTemplateModel()
{
    using namespace inventoryTracking;
    const TemplateBlueprint blueprint({ itemsTable(), suppliersTable(), locationsTable(), purchaseOrdersTable() });
    // Held in a variable so that the list handed to the sheet and the id of its opening view come
    // from the same views.
    const QList<SheetView> views = itemViews(blueprint);
    // The project opens on the reorder list, although "All items" is the default view. The
    // automations stand in the order of the 0, 1 and 2 they were given.
    return assembleTemplateModel("Inventory Tracking",
        { blueprint.makeSheet(u"Items", views, views[1].id), blueprint.makeSheet(u"Suppliers"),
            blueprint.makeSheet(u"Locations"), blueprint.makeSheet(u"Purchase Orders") },
        0, { createReorderPO(blueprint), flagLowStock(blueprint), draftSupplierEmail(blueprint) },
        blueprint.makeLinks(inventoryLinks()));
}

} // namespace zavovoz
