// Clearing the selection on real project files: the in-memory road and the table edit road,
// with the undo step, the status text and what the file holds after reopening it.
#include "CellBatchFixture.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using ClearCells = CellBatchFixture;

TEST_F(ClearCells, OneCellIsClearedInMemoryAndSavedByTheNextSave)
{
    openProject();
    select(CellAddress(2, qty), CellAddress(2, qty));
    store->editing().clearSelection();

    EXPECT_FALSE(store->gridSession().bulkTableEditState().has_value());
    EXPECT_FALSE(items().cells().contains(CellAddress(2, qty)));
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared B2"));
    ASSERT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Clear"));
    EXPECT_TRUE(store->isDirty());
    save();
    EXPECT_EQ(stored().rawValue(2, qty), QString());

    undo();
    EXPECT_EQ(items().rawValue(2, qty), QStringLiteral("3"));
    save();
    EXPECT_EQ(stored().rawValue(2, qty), QStringLiteral("3"));
}

TEST_F(ClearCells, TheLoadedRowsShowAClearOrAPasteInMemoryAtOnce)
{
    openProject();
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }, 30000));
    const TableCellKey quantity { *items().recordID(2), *items().fieldID(qty) };
    const TableCellKey label { *items().recordID(3), *items().fieldID(notes) };
    auto shown = [&](const TableCellKey& key) -> std::optional<QString> {
        const std::optional<TableDataWindow> window = store->activeTableDataWindow();
        for (const TableDataRow& row : window->rows) {
            if (row.id == key.recordID && row.cellsByFieldID.contains(key.fieldID))
                return row.cellsByFieldID.value(key.fieldID)
                    .computedValue()
                    .value_or(row.cellsByFieldID.value(key.fieldID).rawValue);
        }
        return std::nullopt;
    };
    ASSERT_EQ(shown(quantity), QStringLiteral("3"));
    select(CellAddress(2, qty), CellAddress(2, qty));
    store->editing().clearSelection();
    EXPECT_EQ(shown(quantity), std::nullopt);
    store->editing().paste({ { "=2*4" } }, ViewCell(3, notes));
    EXPECT_EQ(shown(label), QStringLiteral("8"));
}

TEST_F(ClearCells, SeveralRecordCellsTakeTheTableEditRoadAsOneStep)
{
    openProject();
    select(CellAddress(2, name), CellAddress(3, qty));
    store->editing().clearSelection();

    // The grid shows the clear at once; the engine writes it.
    for (const CellAddress address : { CellAddress(2, name), CellAddress(2, qty), CellAddress(3, name) })
        EXPECT_FALSE(items().cells().contains(address));
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared A2:B3"));
    ASSERT_TRUE(waitForBulkEdits());
    ASSERT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Clear"));
    save();
    const SpreadsheetSheet file = stored();
    EXPECT_EQ(file.rawValue(2, name), QString());
    EXPECT_EQ(file.rawValue(3, qty), QString());
    EXPECT_EQ(file.rawValue(4, name), QStringLiteral("Mug"));

    undo();
    save();
    EXPECT_EQ(stored().rawValue(2, name), QStringLiteral("Pen"));
    EXPECT_EQ(stored().rawValue(3, qty), QStringLiteral("5"));
}

TEST_F(ClearCells, TheEngineRoadRefusesWhatItCannotWriteAndChangesNothing)
{
    openProject();
    const qint64 last = items().rowCountHint();
    const struct Case {
        const char* what;
        QList<CellAddress> addresses;
    } cases[] = {
        { "one cell", { CellAddress(2, name) } },
        { "a header cell", { CellAddress(1, name), CellAddress(2, name) } },
        { "a cell past the last record", { CellAddress(last, notes), CellAddress(last + 1, notes) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 revision = store->workbookRevision();
        EXPECT_FALSE(store->editing().clearCellsThroughTableEdit(c.addresses));
        EXPECT_EQ(store->workbookRevision(), revision);
        EXPECT_TRUE(store->undoStack().isEmpty());
    }
}

TEST_F(ClearCells, CellsPastTheLastRecordAreClearedInMemory)
{
    openProject();
    const qint64 last = items().rowCountHint();
    Workbook workbook = store->workbook();
    SpreadsheetSheet table = workbook.activeSheet();
    table.mutableCells().insert(CellAddress(last, notes), Cell::fromRawValue(QStringLiteral("near")));
    table.mutableCells().insert(CellAddress(last + 1, notes), Cell::fromRawValue(QStringLiteral("far")));
    workbook.setActiveSheet(table);
    storeContext(*store).setWorkbook(workbook);
    storeContext(*store).setHasActiveDocument(true);
    select(CellAddress(last, notes), CellAddress(last + 1, notes));

    store->editing().clearSelection();

    EXPECT_FALSE(store->gridSession().bulkTableEditState().has_value());
    EXPECT_FALSE(items().cells().contains(CellAddress(last, notes)));
    EXPECT_FALSE(items().cells().contains(CellAddress(last + 1, notes)));
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared F%1:F%2").arg(last).arg(last + 1));
    ASSERT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Clear"));
}

TEST_F(ClearCells, ClearingALinkCellEmptiesItsLinksAndUndoGivesThemBack)
{
    openProject();
    store->editing().setCellValue(QStringLiteral("Ana, Bo"), ViewCell(2, owner));
    ASSERT_EQ(items().displayValue(2, owner), QStringLiteral("Ana, Bo"));
    const qsizetype steps = store->undoStack().size();
    select(CellAddress(2, owner), CellAddress(2, owner));

    store->editing().clearSelection();

    EXPECT_EQ(items().displayValue(2, owner), QString());
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Clear"));
    save();
    EXPECT_EQ(stored().displayValue(2, owner), QString());

    undo();
    EXPECT_EQ(items().displayValue(2, owner), QStringLiteral("Ana, Bo"));
    save();
    EXPECT_EQ(stored().displayValue(2, owner), QStringLiteral("Ana, Bo"));
}

TEST_F(ClearCells, OneClearIsOneStepThatUndoesAndRedoesCellsAndLinksTogether)
{
    // Qty of records 1 and 2, Status of record 1, then the Owner links of records 1 and 2.
    const QStringList before { "3", "5", "Open", "Ana, Bo", "Bo" };
    const QList<qsizetype> linksBefore { 2, 1 };
    const struct Road {
        const char* what;
        CellAddress from;
        CellAddress to;
        bool cut;
        QStringList cleared;
        QList<qsizetype> linksCleared;
    } roads[] = {
        { "one link cell, in memory", CellAddress(2, owner), CellAddress(2, owner), false,
            { "3", "5", "Open", "", "Bo" }, { 0, 1 } },
        { "two link cells, by the engine", CellAddress(2, owner), CellAddress(3, owner), false,
            { "3", "5", "Open", "", "" }, { 0, 0 } },
        { "a range with links, by the engine", CellAddress(2, qty), CellAddress(3, owner), false,
            { "", "", "", "", "" }, { 0, 0 } },
        { "a cut of that range", CellAddress(2, qty), CellAddress(3, owner), true, { "", "", "", "", "" }, { 0, 0 } },
    };
    auto texts = [&](const SpreadsheetSheet& table) {
        return QStringList { table.rawValue(2, qty), table.rawValue(3, qty), table.rawValue(2, status),
            table.displayValue(2, owner), table.displayValue(3, owner) };
    };
    // How many records each Owner list holds in the project file.
    auto storedLinks = [&] {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        QList<qsizetype> counts;
        for (const qint64 row : { 2, 3 })
            counts.append(fresh.linkedRecordIDs(*items().recordID(row), *items().fieldID(owner), projectID).size());
        return counts;
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        openProject();
        store->editing().setCellValue(QStringLiteral("Ana, Bo"), ViewCell(2, owner));
        store->editing().setCellValue(QStringLiteral("Bo"), ViewCell(3, owner));
        ASSERT_EQ(texts(items()), before);
        const qsizetype steps = store->undoStack().size();
        select(road.from, road.to);

        if (road.cut)
            store->editing().cutSelection();
        else
            store->editing().clearSelection();
        ASSERT_TRUE(waitForBulkEdits());

        ASSERT_EQ(store->undoStack().size(), steps + 1);
        EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Clear"));
        EXPECT_EQ(texts(items()), road.cleared);
        save();
        EXPECT_EQ(texts(stored()), road.cleared);
        EXPECT_EQ(storedLinks(), road.linksCleared);

        undo();
        ASSERT_TRUE(waitForBulkEdits());
        EXPECT_EQ(store->undoStack().size(), steps);
        EXPECT_EQ(texts(items()), before);
        save();
        EXPECT_EQ(texts(stored()), before);
        EXPECT_EQ(storedLinks(), linksBefore);

        ASSERT_EQ(store->redoStack().size(), 1);
        const SheetCommand step = store->redoStack().last();
        ASSERT_TRUE(storeAreas(*store).undoHistory().redo(step));
        ASSERT_TRUE(waitForBulkEdits());
        EXPECT_EQ(texts(items()), road.cleared);
        save();
        EXPECT_EQ(texts(stored()), road.cleared);
        EXPECT_EQ(storedLinks(), road.linksCleared);
    }
}

TEST_F(ClearCells, ADocumentOutsideTheLibraryClearsInMemoryWhateverTheSize)
{
    SpreadsheetSheet table = itemsTable(peopleTable());
    storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Loose"), { table }, 0, {}, {}));
    storeContext(*store).setHasActiveDocument(true);
    select(CellAddress(2, name), CellAddress(4, owner));
    store->editing().clearSelection();
    EXPECT_FALSE(store->gridSession().bulkTableEditState().has_value());
    EXPECT_FALSE(items().cells().contains(CellAddress(2, name)));
    EXPECT_FALSE(items().cells().contains(CellAddress(3, status)));
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared A2:E4"));
    undo();
    EXPECT_EQ(items().rawValue(3, status), QStringLiteral("Done"));
}

TEST_F(ClearCells, ASelectionReachingIntoTheHeaderRowKeepsTheFieldNames)
{
    // The header row holds the field names and is no row of the grid's order: a clear from it
    // starts at the first record, on either road.
    for (const bool library : { true, false }) {
        SCOPED_TRACE(library ? "a saved project" : "a document outside the library");
        if (library) {
            openProject();
        } else {
            store = builder().autosave(StoreBuilder::Autosave::longWaits).clipboard(clipboard).build();
            storeContext(*store).setWorkbook(
                Workbook(1, QStringLiteral("Loose"), { itemsTable(peopleTable()) }, 0, {}, {}));
            storeContext(*store).setHasActiveDocument(true);
        }
        select(CellAddress(1, name), CellAddress(3, qty));
        store->editing().clearSelection();

        EXPECT_EQ(store->statusText(), QStringLiteral("Cleared A1:B3"));
        EXPECT_EQ(items().rawValue(1, name), QStringLiteral("Name"));
        EXPECT_EQ(items().rawValue(1, qty), QStringLiteral("Qty"));
        EXPECT_FALSE(items().cells().contains(CellAddress(2, name)));
        EXPECT_FALSE(items().cells().contains(CellAddress(3, qty)));
        EXPECT_EQ(items().rawValue(4, name), QStringLiteral("Mug"));
        if (library) {
            ASSERT_TRUE(waitForBulkEdits());
            save();
            EXPECT_EQ(stored().rawValue(1, name), QStringLiteral("Name"));
            EXPECT_EQ(stored().rawValue(2, name), QString());
        }
    }
}

} // namespace
} // namespace zavovoz::testing
