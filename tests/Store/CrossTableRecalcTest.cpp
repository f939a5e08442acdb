// Formulas of other tables that read an edited table through its links: recomputed after an
// edit and after undo and redo, marked for saving with their table, laid over that table's
// windows until the save lands, and stored by the save.
#include "RecalculationFixture.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Editing/CellEditing.h"
#include "TestSupport/StoreContextAccess.h"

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
        const auto source = StoreContextAccess::tableDataSource(*store, tableID);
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
    EXPECT_TRUE(StoreContextAccess::tableDataSource(*store, ordersID)->optimisticCells().isEmpty());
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
    storeAreas(*store).recalculation().recalculateFormulasAfterEdit(items, { CellAddress(2, 1) });
    EXPECT_EQ(store->workbookRevision(), revision);
    EXPECT_EQ(table(ordersID), ordersBefore);
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
    EXPECT_TRUE(StoreContextAccess::tableDataSource(*store, ordersID)->optimisticCells().isEmpty());
}

// Orders linking overlapping sets of items: after a typed price, only the rollups linking to
// the edited item are recomputed, and every formula of Orders must equal what a whole-table
// recalculation of Orders gives.
class RollupsOfOverlappingLinks : public RecalculationFixture {
protected:
    void SetUp() override
    {
        RecalculationFixture::SetUp();
        SpreadsheetSheet items = headedTable(QStringLiteral("Items"),
            { { "A1", "Name" }, { "B1", "Price" }, { "C1", "Orders" }, { "A2", "Pen" }, { "B2", "2" }, { "A3", "Ink" },
                { "B3", "5" }, { "A4", "Nib" }, { "B4", "7" }, { "A5", "Pad" }, { "B5", "11" } });
        QList<QPair<QString, QString>> cells { { "A1", "Order" }, { "B1", "Items" }, { "C1", "Total" }, { "D1", "Top" },
            { "E1", "Twice" } };
        for (int row = 2; row <= 6; ++row) {
            const QString n = QString::number(row);
            cells.append({ { "A" + n, "o" + QString::number(row - 1) }, { "C" + n, "=SUM({Items}.{Price})" },
                { "D" + n, "=MAX({Items}.{Price})" }, { "E" + n, "=C" + n + "*2" } });
        }
        SpreadsheetSheet orders = headedTable(QStringLiteral("Orders"), cells);
        makeLink(items, 3, orders, *orders.fieldID(2));
        makeLink(orders, 2, items, *items.fieldID(3));
        // o1 Pen Ink, o2 Ink Nib, o3 Nib Pad Pen, o4 Pad, o5 nothing.
        const QList<QList<qint64>> linked { { 2, 3 }, { 3, 4 }, { 4, 5, 2 }, { 5 }, {} };
        QList<WorkbookRecordLink> links;
        for (qsizetype order = 0; order < linked.size(); ++order) {
            QList<QUuid> targets;
            for (const qint64 row : linked.at(order))
                targets.append(*items.recordID(row));
            links.append(WorkbookRecordLink { *orders.recordID(order + 2), *orders.fieldID(2), targets });
        }
        openProject(Workbook(1, QStringLiteral("Shop"), { items, orders }, 0, {}, links));
        itemsID = items.id();
        ordersID = orders.id();
        FormulaEngineRegistry::shared().graph(table(ordersID));
    }

    // Orders with every formula recomputed from the workbook as it stands.
    SpreadsheetSheet recalculatedWhole()
    {
        SpreadsheetSheet whole = table(ordersID);
        FormulaEvaluator::recalculateSheet(
            whole, storeAreas(*store).recalculation().makeFormulaEvaluationContext(std::nullopt, std::nullopt));
        return whole;
    }

    QUuid itemsID;
    QUuid ordersID;
};

TEST_F(RollupsOfOverlappingLinks, EveryRollupEqualsAWholeTableRecalculationAfterATypedPrice)
{
    struct Case {
        qint64 itemRow;
        QString price;
    };
    const QList<Case> cases { { 2, "20" }, { 3, "1" }, { 4, "70" }, { 5, "0" }, { 2, "-3" }, { 4, "" } };
    for (const Case& edit : cases) {
        SCOPED_TRACE(QStringLiteral("row %1 price '%2'").arg(edit.itemRow).arg(edit.price).toStdString());
        store->editing().setCellValue(edit.price, ViewCell(edit.itemRow, 2));
        ASSERT_EQ(shown(itemsID, edit.itemRow, 2), edit.price);
        const SpreadsheetSheet whole = recalculatedWhole();
        for (qint64 row = 2; row <= 6; ++row) {
            for (qint64 column = 3; column <= 5; ++column)
                EXPECT_EQ(shown(ordersID, row, column), whole.displayValue(row, column)) << row << "," << column;
        }
    }
    EXPECT_EQ(shown(ordersID, 2, 3), "-2"); // o1: Pen -3 + Ink 1
    EXPECT_EQ(shown(ordersID, 4, 3), "-3"); // o3: Nib cleared + Pad 0 + Pen -3
    save();
    EXPECT_EQ(storedComputedValue(ordersID, 2, 3), "-2");
    EXPECT_EQ(storedComputedValue(ordersID, 4, 3), "-3");
}

} // namespace
} // namespace zavovoz::testing
