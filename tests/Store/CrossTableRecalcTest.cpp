// Formulas of other tables that read an edited table through its links: recomputed after an
// edit and after undo and redo, marked for saving with their table, laid over that table's
// windows until the save lands, and stored by the save.
#include "RecalculationFixture.h"

#include "Store/Data/TableDataSource.h"

namespace zavovoz::testing {
namespace {

// Items (Name, Price, Orders, Ordered) and Orders (Order, Items, Total, Qty, Double). Orders.Items and
// Items.Orders are the two ends of one link: o1 holds Pen and Ink, o2 holds Ink. Total sums
// the prices of an order's items, Ordered the quantities of the orders that hold an item.
class CrossTableRecalc : public RecalculationFixture {
protected:
    void SetUp() override
    {
        RecalculationFixture::SetUp();

        SpreadsheetSheet items = headedTable(QStringLiteral("Items"),
            { { "A1", "Name" }, { "B1", "Price" }, { "C1", "Orders" }, { "D1", "Ordered" }, { "A2", "Pen" },
                { "B2", "2" }, { "D2", "=SUM({Orders}.{Qty})" }, { "A3", "Ink" }, { "B3", "5" },
                { "D3", "=SUM({Orders}.{Qty})" } });
        SpreadsheetSheet orders = headedTable(QStringLiteral("Orders"),
            { { "A1", "Order" }, { "B1", "Items" }, { "C1", "Total" }, { "D1", "Qty" }, { "A2", "o1" },
                { "C2", "=SUM({Items}.{Price})" }, { "D2", "3" }, { "E1", "Double" }, { "E2", "=D2*2" }, { "A3", "o2" },
                { "C3", "=SUM({Items}.{Price})" }, { "D3", "4" } });
        makeLink(items, 3, orders, *orders.fieldID(2));
        makeLink(orders, 2, items, *items.fieldID(3));
        const Workbook workbook(1, QStringLiteral("Shop"), { items, orders }, 0, {},
            { WorkbookRecordLink {
                  *orders.recordID(2), *orders.fieldID(2), { *items.recordID(2), *items.recordID(3) } },
                WorkbookRecordLink { *orders.recordID(3), *orders.fieldID(2), { *items.recordID(3) } } });
        openProject(workbook);
        itemsID = items.id();
        ordersID = orders.id();
    }

    // The overlay entry of a cell of the given table, as the grid would show it.
    std::optional<QString> overlaid(const QUuid& tableID, qint64 row, qint64 column)
    {
        // Held for the whole lookup: the reference below points into the data source.
        const auto source = store->tableDataSource(tableID);
        const auto& cells = source->optimisticCells();
        const auto found
            = cells.constFind(TableCellKey { *table(tableID).recordID(row), *table(tableID).fieldID(column) });
        if (found == cells.constEnd() || !*found)
            return std::nullopt;
        return found->value().computedValue();
    }

    QUuid itemsID;
    QUuid ordersID;
};

TEST_F(CrossTableRecalc, AnEditReachesTheReadersInOtherTablesAndTheirSaveStoresThem)
{
    ASSERT_EQ(shown(ordersID, 2, 3), "7");
    ASSERT_EQ(shown(itemsID, 3, 4), "7"); // read through the other end of the link

    edit(itemsID, CellAddress(2, 2), QStringLiteral("10"));
    EXPECT_EQ(shown(ordersID, 2, 3), "15");
    EXPECT_EQ(shown(ordersID, 3, 3), "5"); // o2 does not hold the pen
    const ProjectDirtySet dirty = store->projectDirtySet();
    EXPECT_TRUE(dirty.changedCells.contains(CellAddress(2, 3)));
    EXPECT_TRUE(dirty.containsCrossTableChanges);
    EXPECT_TRUE(dirty.requiresFullSave);
    EXPECT_EQ(overlaid(ordersID, 2, 3), "15");

    // The other direction, through the inverse end of the link.
    edit(ordersID, CellAddress(2, 4), QStringLiteral("10"));
    EXPECT_EQ(shown(itemsID, 2, 4), "10");
    EXPECT_EQ(shown(itemsID, 3, 4), "14");
    EXPECT_EQ(overlaid(itemsID, 3, 4), "14");
    EXPECT_EQ(overlaid(ordersID, 2, 5), "20"); // the edited table's own formula too

    save();
    EXPECT_TRUE(store->tableDataSource(ordersID)->optimisticCells().isEmpty());
    EXPECT_EQ(storedComputedValue(ordersID, 2, 3), "15");
    EXPECT_EQ(storedComputedValue(itemsID, 3, 4), "14");
    EXPECT_EQ(storedComputedValue(ordersID, 2, 5), "20");
}

TEST_F(CrossTableRecalc, UndoAndRedoRecomputeTheReadersAndTheSaveStoresThem)
{
    edit(itemsID, CellAddress(2, 2), QStringLiteral("10"));
    save();
    ASSERT_TRUE(store->projectDirtySet().isEmpty());

    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(shown(ordersID, 2, 3), "7");
    EXPECT_TRUE(store->projectDirtySet().changedCells.contains(CellAddress(2, 3)));
    EXPECT_EQ(store->projectDirtySet().tableID, ordersID);
    EXPECT_EQ(overlaid(ordersID, 2, 3), "7");
    save();
    EXPECT_EQ(storedComputedValue(ordersID, 2, 3), "7");

    ASSERT_TRUE(manager.redo());
    EXPECT_EQ(shown(ordersID, 2, 3), "15");
    EXPECT_EQ(overlaid(ordersID, 2, 3), "15");
    save();
    EXPECT_EQ(storedComputedValue(ordersID, 2, 3), "15");
}

TEST_F(CrossTableRecalc, AFieldNoOtherTableReadsRecomputesNothing)
{
    const SpreadsheetSheet ordersBefore = table(ordersID);
    SpreadsheetSheet items = table(itemsID);
    items.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Nib")));
    const qint64 revision = store->workbookRevision();
    store->recalculation().recalculateFormulasAfterEdit(items, { CellAddress(2, 1) });
    EXPECT_EQ(store->workbookRevision(), revision);
    EXPECT_EQ(table(ordersID), ordersBefore);
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
    EXPECT_TRUE(store->tableDataSource(ordersID)->optimisticCells().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
