// Formulas of other tables that read an edited table through its links: recomputed after an
// edit and after undo and redo, marked for saving with their table, laid over that table's
// windows until the save lands, and stored by the save.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Model/FieldOptions.h"
#include "Persistence/Connections/ProjectDatabase.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Undo/UndoManager.h"
#include "Support/UuidText.h"

namespace zavovoz::testing {
namespace {

SpreadsheetSheet headedTable(const QString& name, const QList<QPair<const char*, QString>>& cells)
{
    SpreadsheetSheet table;
    table.setName(name);
    table.setUsesHeaderRow(true);
    qint64 columns = 1;
    for (const auto& [a1, text] : cells) {
        const CellAddress address = *CellAddress::fromA1Reference(QString::fromLatin1(a1));
        table.mutableCells().insert(address, Cell::fromRawValue(text));
        columns = std::max(columns, address.column);
    }
    table.setColumnCountHint(columns);
    table.ensureStableIdentifiers();
    return table;
}

void makeLink(SpreadsheetSheet& table, qint64 column, const SpreadsheetSheet& target, const QUuid& inverseField)
{
    table.mutableColumnTypes().insert(column, SheetColumnType::linkedRecord);
    FieldOptions options;
    options.linkedRecord = LinkedRecordFieldOptions(target.id(), inverseField, true, target.fieldID(1));
    table.mutableFieldOptions().insert(column, options);
}

// Items (Name, Price, Orders, Ordered) and Orders (Order, Items, Total, Qty, Double). Orders.Items and
// Items.Orders are the two ends of one link: o1 holds Pen and Ink, o2 holds Ink. Total sums
// the prices of an order's items, Ordered the quantities of the orders that hold an item.
class CrossTableRecalc : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store->autosaveScheduler().setDelays(
            std::chrono::seconds(60), std::chrono::seconds(60), std::chrono::seconds(60));
        store->setNativeUndoManager(&manager);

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
        projectID = repository->createProject(workbook);
        store->setWorkbook(repository->openProject(projectID));
        store->setActiveProjectID(projectID);
        store->setHasActiveDocument(true);
        itemsID = items.id();
        ordersID = orders.id();
    }

    const SpreadsheetSheet& table(const QUuid& id) const
    {
        for (const SpreadsheetSheet& sheet : store->workbook().sheets()) {
            if (sheet.id() == id)
                return sheet;
        }
        throw std::runtime_error("no such table");
    }
    QString shown(const QUuid& tableID, qint64 row, qint64 column) const
    {
        return table(tableID).displayValue(row, column);
    }

    // Writes a cell as an edit command leaves it: recalculated, stored, marked and undoable.
    void edit(const QUuid& tableID, const CellAddress& address, const QString& text)
    {
        SpreadsheetSheet sheet = table(tableID);
        SheetCommand command;
        command.oldCells.insert(address, CellSnapshot { sheet.cells().value(address) });
        const Cell cell = Cell::fromRawValue(text);
        sheet.mutableCells().insert(address, cell);
        command.newCells.insert(address, CellSnapshot { cell });
        command.actionName = QStringLiteral("Edit");
        store->recalculateFormulasAfterEdit(sheet, { address });
        Workbook workbook = store->workbook();
        for (SpreadsheetSheet& stored : workbook.mutableSheets()) {
            if (stored.id() == tableID)
                stored = sheet;
        }
        store->setWorkbook(workbook);
        store->dirtyMarks().markCellDirty(address.row, address.column, cell, sheet);
        store->setIsDirty(true);
        store->undoHistory().recordUndoCommand(command);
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

    void save()
    {
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved; }));
    }

    // The computed value the project database holds, read through a repository of its own.
    std::optional<QString> storedComputedValue(const QUuid& tableID, qint64 row, qint64 column)
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        ProjectDatabase database = fresh.openProjectDatabase(fresh.projectLocation(projectID).dbPath);
        std::optional<QString> value;
        database.connection().queryFirst(
            QStringLiteral("SELECT computed_value FROM cells WHERE record_id = ? AND field_id = ?"),
            { SqlValue(UuidText::format(*table(tableID).recordID(row))),
                SqlValue(UuidText::format(*table(tableID).fieldID(column))) },
            [&](const SqliteRow& row) { value = row.text(0); });
        return value;
    }

    UndoManager manager;
    QUuid projectID;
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
    store->recalculateFormulasAfterEdit(items, { CellAddress(2, 1) });
    EXPECT_EQ(store->workbookRevision(), revision);
    EXPECT_EQ(table(ordersID), ordersBefore);
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
    EXPECT_TRUE(store->tableDataSource(ordersID)->optimisticCells().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
