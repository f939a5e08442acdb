// Undo and redo through the window's undo manager: cell steps, tables named by id, column
// widths and counts, link lists, the edit gate's refusal and the table switch.
#include "StoreFixture.h"

#include <functional>

#include "Persistence/ProjectContentFixture.h"

#include "Store/Editing/CellEditing.h"
#include "Store/Links/StoreLinkFields.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Structure/ColumnShifts.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Undo/UndoManager.h"
#include "Store/Undo/WholeLineCells.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

class Undo : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store->setNativeUndoManager(&manager);
    }

    // Writes `text` into the active table at `address` and records the step.
    void editCell(const CellAddress& address, const QString& text, const QString& action = QStringLiteral("Edit"))
    {
        Workbook workbook = store->workbook();
        SpreadsheetSheet sheet = workbook.activeSheet();
        SheetCommand command;
        command.oldCells.insert(address,
            CellSnapshot {
                sheet.cells().contains(address) ? std::optional<Cell>(sheet.cells().value(address)) : std::nullopt });
        sheet.mutableCells().insert(address, Cell::fromRawValue(text));
        command.newCells.insert(address, CellSnapshot { sheet.cells().value(address) });
        command.actionName = action;
        workbook.setActiveSheet(sheet);
        storeContext(*store).setWorkbook(workbook);
        storeContext(*store).setHasActiveDocument(true);
        storeAreas(*store).undoHistory().recordUndoCommand(command);
    }

    QString rawAt(const CellAddress& address) const
    {
        return store->workbook().activeSheet().rawValue(address.row, address.column);
    }
    bool hasCell(const CellAddress& address) const { return store->workbook().activeSheet().cells().contains(address); }

    UndoManager manager;
};

TEST_F(Undo, UndoRedoUndoOfOneCell)
{
    const CellAddress b2(2, 2);
    editCell(b2, QStringLiteral("first"));
    editCell(b2, QStringLiteral("second"));
    EXPECT_EQ(manager.undoActionName(), "Edit");

    const qint64 workbookRevision = store->workbookRevision();
    const qint64 dataRevision = store->dataRevision();
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(rawAt(b2), "first");
    EXPECT_EQ(store->statusText(), "Undid Edit");
    EXPECT_EQ(store->workbookRevision(), workbookRevision + 1);
    EXPECT_EQ(store->dataRevision(), dataRevision + 1);
    EXPECT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->redoStack().size(), 1);
    EXPECT_TRUE(store->isDirty());

    ASSERT_TRUE(manager.redo());
    EXPECT_EQ(rawAt(b2), "second");
    EXPECT_EQ(store->statusText(), "Redid Edit");
    EXPECT_TRUE(store->redoStack().isEmpty());

    ASSERT_TRUE(manager.undo());
    ASSERT_TRUE(manager.undo());
    EXPECT_FALSE(hasCell(b2)); // empty before: removed, not stored empty
    EXPECT_FALSE(manager.canUndo());
    ASSERT_TRUE(manager.redo());
    EXPECT_EQ(rawAt(b2), "first");
    EXPECT_EQ(store->redoStack().size(), 1); // a redo takes only its own step
    EXPECT_EQ(manager.redoActionName(), "Edit");
}

TEST_F(Undo, NewEditAfterUndoEmptiesRedo)
{
    editCell(CellAddress(1, 1), QStringLiteral("a"));
    ASSERT_TRUE(manager.undo());
    EXPECT_TRUE(manager.canRedo());
    editCell(CellAddress(1, 2), QStringLiteral("b"));
    EXPECT_TRUE(store->redoStack().isEmpty());
    EXPECT_FALSE(manager.canRedo());
}

TEST_F(Undo, FormulaBarAndFormulasFollow)
{
    editCell(CellAddress(1, 1), QStringLiteral("2"));
    editCell(CellAddress(1, 2), QStringLiteral("=A1*10"));
    editCell(CellAddress(1, 1), QStringLiteral("5"));
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(store->gridSession().formulaText(), "2"); // A1 is the selected cell
    EXPECT_EQ(store->workbook().activeSheet().displayValue(1, 2), "20");
}

TEST_F(Undo, ProjectIsSavedInFullAfterUndo)
{
    storeContext(*store).setActiveProjectID(QUuid::createUuid());
    editCell(CellAddress(2, 1), QStringLiteral("x"));
    ASSERT_TRUE(manager.undo());
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
}

TEST_F(Undo, WidthsCountsAndOtherTables)
{
    Workbook workbook = store->workbook();
    SpreadsheetSheet other;
    other.setName(QStringLiteral("Tasks"));
    workbook.mutableSheets().append(other);
    SpreadsheetSheet active = workbook.activeSheet();
    active.setColumnWidths({ { 1, 80.0 }, { 2, 120.0 } });
    workbook.setActiveSheet(active);
    storeContext(*store).setWorkbook(workbook);
    storeContext(*store).setHasActiveDocument(true);

    const QList<QUuid> oldOrder = other.recordIDs();
    QList<QUuid> newOrder = oldOrder;
    newOrder.swapItemsAt(0, 1);
    SheetCommand command;
    command.oldColumnWidths = QMap<qint64, double> { { 1, 80.0 }, { 2, 120.0 } };
    command.newColumnWidths = QMap<qint64, double> { { 2, 200.0 } };
    command.oldColumnCountHint = 4;
    command.newColumnCountHint = 5;
    command.oldSheetRecordIDs.insert(other.id(), oldOrder);
    command.newSheetRecordIDs.insert(other.id(), newOrder);
    command.oldSheetRowCountHints.insert(other.id(), 32);
    command.newSheetRowCountHints.insert(other.id(), 33);
    command.oldSheetCells[other.id()].insert(CellAddress(1, 1), CellSnapshot {});
    command.newSheetCells[other.id()].insert(CellAddress(1, 1), CellSnapshot { Cell::fromRawValue("moved") });
    command.newSheetCells[QUuid::createUuid()].insert(CellAddress(1, 1), CellSnapshot {}); // a table that is gone
    command.actionName = QStringLiteral("Move");

    const qint64 revision = store->workbookRevision();
    storeAreas(*store).undoHistory().applySheetCommand(command, UndoDirection::redo);
    // The active table, then the one named table that exists.
    EXPECT_EQ(store->workbookRevision(), revision + 2);
    const SpreadsheetSheet after = store->workbook().sheets().at(1);
    EXPECT_EQ(store->workbook().activeSheet().columnWidths(), (QMap<qint64, double> { { 2, 200.0 } }));
    EXPECT_EQ(store->workbook().activeSheet().columnCountHint(), 5);
    EXPECT_EQ(after.recordIDs(), newOrder);
    EXPECT_EQ(after.rowCountHint(), 33);
    EXPECT_EQ(after.rawValue(1, 1), "moved");

    storeAreas(*store).undoHistory().applySheetCommand(command, UndoDirection::undo);
    EXPECT_EQ(store->workbook().activeSheet().columnWidths(), (QMap<qint64, double> { { 1, 80.0 }, { 2, 120.0 } }));
    EXPECT_EQ(store->workbook().activeSheet().columnCountHint(), 4);
    EXPECT_EQ(store->workbook().sheets().at(1).recordIDs(), oldOrder);
    EXPECT_FALSE(store->workbook().sheets().at(1).cells().contains(CellAddress(1, 1)));
}

TEST_F(Undo, RowMoveBuiltFromWholeLineSnapshots)
{
    editCell(CellAddress(2, 1), QStringLiteral("first"));
    editCell(CellAddress(3, 1), QStringLiteral("second"));
    storeContext(*store).clearUndoHistory();

    // Row 2 moves below row 3: the cells of both whole rows and the record order change.
    Workbook workbook = store->workbook();
    SpreadsheetSheet sheet = workbook.activeSheet();
    const QList<CellAddress> lines = WholeLineCells::wholeLineCellAddresses(sheet, 2, 3, WholeLineCells::Lines::rows);
    SheetCommand command;
    for (const CellAddress& address : lines)
        command.oldCells.insert(WholeLineCells::cellSnapshotEntry(sheet, address).first,
            WholeLineCells::cellSnapshotEntry(sheet, address).second);
    const Cell moved = sheet.cells().value(CellAddress(2, 1));
    sheet.mutableCells().insert(CellAddress(2, 1), sheet.cells().value(CellAddress(3, 1)));
    sheet.mutableCells().insert(CellAddress(3, 1), moved);
    QList<QUuid> order = sheet.recordIDs();
    command.oldSheetRecordIDs.insert(sheet.id(), order);
    ColumnShifts::movingElement(order, 1, 2);
    sheet.setRecordIDs(order);
    command.newSheetRecordIDs.insert(sheet.id(), order);
    for (const CellAddress& address : lines)
        command.newCells.insert(address, WholeLineCells::cellSnapshotEntry(sheet, address).second);
    command.actionName = QStringLiteral("Move");
    workbook.setActiveSheet(sheet);
    storeContext(*store).setWorkbook(workbook);
    storeContext(*store).setHasActiveDocument(true);
    storeAreas(*store).undoHistory().recordUndoCommand(command);

    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(rawAt(CellAddress(2, 1)), "first");
    EXPECT_EQ(rawAt(CellAddress(3, 1)), "second");
    EXPECT_EQ(store->workbook().activeSheet().recordIDs(), command.oldSheetRecordIDs.value(sheet.id()));
    EXPECT_EQ(store->statusText(), "Undid Move");
    ASSERT_TRUE(manager.redo());
    EXPECT_EQ(rawAt(CellAddress(2, 1)), "second");
    EXPECT_EQ(store->workbook().activeSheet().recordIDs(), order);
}

TEST_F(Undo, LinkListsAreRestored)
{
    // A cloud project keeps its lists in the workbook.
    openCloudProject();
    const QUuid record = QUuid::createUuid(), field = QUuid::createUuid(), target = QUuid::createUuid();
    SheetCommand command;
    command.oldLinkReplacements = QList<LinkedRecordReplacement> { { record, field, {} } };
    command.newLinkReplacements = QList<LinkedRecordReplacement> { { record, field, { target } } };
    command.actionName = QStringLiteral("Link Records");
    storeAreas(*store).undoHistory().applySheetCommand(command, UndoDirection::redo);
    ASSERT_EQ(store->workbook().recordLinks().size(), 1);
    EXPECT_EQ(store->workbook().recordLinks().first().targetRecordIDs, QList<QUuid> { target });
    storeAreas(*store).undoHistory().applySheetCommand(command, UndoDirection::undo);
    EXPECT_TRUE(store->workbook().recordLinks().isEmpty());
}

TEST_F(Undo, RestoredLinkListsOfALibraryProjectReachItsDatabase)
{
    using Content = ProjectContentFixture;
    const QUuid project = repository->createProject(Content::richWorkbook());
    storeContext(*store).setWorkbook(repository->openProject(project));
    storeContext(*store).setHasActiveDocument(true);
    storeContext(*store).setActiveProjectID(project);
    storeContext(*store).setHasActiveDocument(true);
    const QUuid apollo = Content::projectRecord(0), owner = Content::projectsField(2);
    const QList<QUuid> before { Content::personRecord(0), Content::personRecord(1) };
    const QList<QUuid> after { Content::personRecord(2) };
    SheetCommand command;
    command.oldLinkReplacements = QList<LinkedRecordReplacement> { { apollo, owner, before } };
    command.newLinkReplacements = QList<LinkedRecordReplacement> { { apollo, owner, after } };
    command.actionName = QStringLiteral("Link Records");
    auto stored = [&] { return repository->linkedRecordIDs(apollo, owner, project); };
    auto inMemory = [&] {
        for (const WorkbookRecordLink& link : store->workbook().recordLinks()) {
            if (link.sourceRecordID == apollo && link.sourceFieldID == owner)
                return link.targetRecordIDs;
        }
        return QList<QUuid>();
    };
    ASSERT_EQ(stored(), before);

    storeAreas(*store).undoHistory().applySheetCommand(command, UndoDirection::redo);
    EXPECT_EQ(stored(), after);
    EXPECT_EQ(repository->linkedRecordIDs(Content::personRecord(2), Content::peopleField(11), project),
        QList<QUuid> { apollo }); // the inverse side too
    EXPECT_EQ(inMemory(), after);
    storeAreas(*store).undoHistory().applySheetCommand(command, UndoDirection::undo);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(inMemory(), before);

    // A list the database refuses (its target is gone) changes neither side.
    command.newLinkReplacements = QList<LinkedRecordReplacement> { { apollo, owner, { QUuid::createUuid() } } };
    storeAreas(*store).undoHistory().applySheetCommand(command, UndoDirection::redo);
    EXPECT_EQ(store->alertMessage(), "The linked records could not be updated.");
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(inMemory(), before);
}

TEST_F(Undo, RefusedUndoKeepsStacksAndMenuInStep)
{
    editCell(CellAddress(1, 1), QStringLiteral("a"));
    editCell(CellAddress(1, 1), QStringLiteral("b"));
    openCloudProject();
    setEditLock(lockOfAnotherMember(60000));

    EXPECT_FALSE(manager.undo());
    EXPECT_EQ(store->statusText(), "Ana is editing this project");
    EXPECT_EQ(rawAt(CellAddress(1, 1)), "b");
    EXPECT_EQ(store->undoStack().size(), 2);
    EXPECT_EQ(manager.undoCount(), 2);
    EXPECT_FALSE(manager.canRedo());

    // Once the lock has gone, the same step undoes, then the one before it.
    setEditLock(std::nullopt);
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(rawAt(CellAddress(1, 1)), "a");
    ASSERT_TRUE(manager.undo());
    EXPECT_FALSE(hasCell(CellAddress(1, 1)));
    EXPECT_TRUE(store->undoStack().isEmpty());
}

TEST_F(Undo, ClearingKeepsTheStepsOfOtherTargets)
{
    QObject otherTarget;
    int otherRuns = 0;
    manager.registerUndo(&otherTarget, [&] { return ++otherRuns > 0; });
    editCell(CellAddress(1, 1), QStringLiteral("a"));
    storeContext(*store).clearUndoHistory();
    EXPECT_EQ(manager.undoCount(), 1);
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(otherRuns, 1);
    EXPECT_EQ(rawAt(CellAddress(1, 1)), "a");
}

TEST_F(Undo, HistoryIsCappedAndClearedWithTheTableSwitch)
{
    for (int i = 0; i < 101; ++i)
        editCell(CellAddress(1, 1), QString::number(i));
    EXPECT_EQ(store->undoStack().size(), 100);
    EXPECT_EQ(manager.undoCount(), 100);

    Workbook workbook = store->workbook();
    workbook.mutableSheets().append(SpreadsheetSheet());
    storeContext(*store).setWorkbook(workbook);
    storeContext(*store).setHasActiveDocument(true);
    store->selection().selectSheet(1);
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.undo());
}

// Tasks (Name, Owner linking to People, Note) is active; People and Extra follow.
class UndoAcrossLinkDeletes : public Undo {
protected:
    void SetUp() override
    {
        Undo::SetUp();
        QList<SpreadsheetSheet> tables;
        for (const char* name : { "Tasks", "People", "Extra" }) {
            SpreadsheetSheet table = typedTable(QString::fromLatin1(name),
                { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("B"), SheetColumnType::text },
                    { QStringLiteral("C"), SheetColumnType::text } });
            table.ensureStableIdentifiers();
            tables.append(table);
        }
        SpreadsheetSheet& tasks = tables[0];
        tasks.mutableColumnTypes().insert(2, SheetColumnType::linkedRecord);
        FieldOptions link;
        link.linkedRecord = LinkedRecordFieldOptions(tables.at(1).id(), std::nullopt, true, std::nullopt);
        tasks.mutableFieldOptions().insert(2, link);
        initial = Workbook(1, QStringLiteral("Plan"), tables, 0, {}, {});
        begin();
    }
    // The three tables as they were, with no history.
    void begin()
    {
        storeContext(*store).setWorkbook(initial);
        storeContext(*store).setHasActiveDocument(true);
        storeContext(*store).clearUndoHistory();
    }

    Workbook initial;
};

TEST_F(UndoAcrossLinkDeletes, TheStepsThatStayValidAreKeptWithTheirColumnsRenumbered)
{
    const struct Case {
        const char* what;
        std::function<void(SpreadsheetStore&)> remove;
        qint64 noteColumnAfter; // where column 3 of Tasks stands afterwards
    } cases[] = {
        { "the link field", [](SpreadsheetStore& s) { s.structure().deleteColumn(2); }, 2 },
        { "the table the link points at", [](SpreadsheetStore& s) { s.links().fields().deleteTable(1); }, 2 },
        { "a table nothing points at", [](SpreadsheetStore& s) { s.links().fields().deleteTable(2); }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        editCell(CellAddress(2, 1), QStringLiteral("older"));
        store->editing().setCellValue(QStringLiteral("typed"), ViewCell(3, 3));
        ASSERT_EQ(rawAt(CellAddress(3, 3)), QStringLiteral("typed"));
        const QString action = manager.undoActionName();

        c.remove(*store);
        ASSERT_EQ(store->undoStack().size(), 2);
        EXPECT_EQ(manager.undoActionName(), action);
        const CellAddress note(3, c.noteColumnAfter);
        EXPECT_EQ(rawAt(note), QStringLiteral("typed"));
        ASSERT_TRUE(manager.undo());
        EXPECT_FALSE(hasCell(note));
        EXPECT_EQ(rawAt(CellAddress(2, 1)), QStringLiteral("older"));
        ASSERT_TRUE(manager.undo());
        EXPECT_FALSE(hasCell(CellAddress(2, 1)));
        EXPECT_FALSE(manager.canUndo());
        ASSERT_TRUE(manager.redo());
        ASSERT_TRUE(manager.redo());
        EXPECT_EQ(rawAt(note), QStringLiteral("typed"));
    }
}

TEST_F(UndoAcrossLinkDeletes, AStepOfTheDeletedFieldGoesWithTheOlderOnesAndAnotherActiveTableEndsTheHistory)
{
    editCell(CellAddress(2, 1), QStringLiteral("oldest"));
    editCell(CellAddress(2, 2), QStringLiteral("in the link column"));
    editCell(CellAddress(2, 3), QStringLiteral("newest"), QStringLiteral("Paste"));
    editCell(CellAddress(4, 1), QStringLiteral("undone"), QStringLiteral("Fill"));
    ASSERT_TRUE(manager.undo());
    EXPECT_TRUE(manager.canRedo());

    store->structure().deleteColumn(2);
    ASSERT_EQ(store->undoStack().size(), 1);
    EXPECT_TRUE(store->redoStack().isEmpty());
    EXPECT_FALSE(manager.canRedo());
    EXPECT_EQ(manager.undoCount(), 1);
    EXPECT_EQ(manager.undoActionName(), QStringLiteral("Paste"));
    EXPECT_EQ(store->undoStack().first().newCells.keys(), QList<CellAddress> { CellAddress(2, 2) });

    // Deleting the active table makes People active: its history starts empty.
    editCell(CellAddress(3, 1), QStringLiteral("more"));
    store->links().fields().deleteTable(0);
    EXPECT_EQ(store->workbook().activeSheet().name(), QStringLiteral("People"));
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_FALSE(manager.canUndo());
}

} // namespace
} // namespace zavovoz::testing
