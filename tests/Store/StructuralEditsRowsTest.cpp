// Moving and deleting rows on real project files: the layout after the edit, undo and redo
// giving each side back exactly, the compact undo step, the refusals, what the file holds
// after reopening it, the link upkeep that deletes start, and the links of deleted records
// given back by undo and taken again by redo.
#include "EventLoopWait.h"
#include "Links/RecordLinkLists.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinkUpkeep.h"
#include "StoreFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/LinkedTablesFixture.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

QList<TableRow> tableRows(const QList<qint64>& rows)
{
    QList<TableRow> typed;
    for (const qint64 row : rows)
        typed.append(TableRow(row));
    return typed;
}

enum class HeaderRow { used, notUsed };

class RowEditFixture : public StoreFixture {
protected:
    static constexpr qint64 namedRows = 10; // rows 2..10 hold "r<row>" in column 1
    static constexpr qint64 formulaRow = 20;

    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
    }

    // Column 1 names each row by its number, column 2 holds the number, and a formula far
    // below reads A5 and B6, inside the band every edit here changes.
    static SpreadsheetSheet namedTable(const QString& name, HeaderRow header)
    {
        SpreadsheetSheet table;
        table.setName(name);
        table.setUsesHeaderRow(header == HeaderRow::used);
        table.setColumnCountHint(3);
        table.setFieldName(1, QStringLiteral("Name"));
        table.setFieldName(2, QStringLiteral("Qty"));
        table.setFieldName(3, QStringLiteral("Sum"));
        table.mutableColumnTypes().insert(2, SheetColumnType::number);
        table.setRowCountHint(40);
        for (qint64 row = header == HeaderRow::used ? 2 : 1; row <= namedRows; ++row) {
            table.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("r%1").arg(row)));
            table.mutableCells().insert(CellAddress(row, 2), Cell::fromRawValue(QString::number(row)));
        }
        table.mutableCells().insert(CellAddress(formulaRow, 3), Cell::fromRawValue(QStringLiteral("=A5&\"-\"&B6")));
        table.ensureStableIdentifiers();
        return table;
    }

    void openTables(const QList<SpreadsheetSheet>& tables)
    {
        projectID = repository->createProject(Workbook(1, QStringLiteral("Rows"), tables, 0, {}, {}));
        openLoaded(projectID);
    }

    SpreadsheetSheet active() const { return store->workbook().activeSheet(); }

    // Column 1 of rows 2..10, joined by spaces.
    QString names() const
    {
        QStringList texts;
        for (qint64 row = 2; row <= namedRows; ++row)
            texts.append(active().rawValue(row, 1));
        return texts.join(QLatin1Char(' '));
    }

    Workbook reopened() const { return reopenedProject(projectID); }
    // The file holds exactly the table the store holds.
    void expectFileHoldsActiveTable() { expectFileHoldsTable(store->workbook().activeSheetIndex()); }
    void expectFileHoldsTable(qsizetype tableIndex)
    {
        if (!store->activeProjectID())
            return;
        save();
        const SpreadsheetSheet memory = store->workbook().sheets().at(tableIndex);
        const Workbook file = reopened();
        const std::optional<qsizetype> index = file.indexOfSheet(memory.id());
        ASSERT_TRUE(index.has_value());
        // A save stamps the views it writes; that time is the file's own.
        SpreadsheetSheet stored = file.sheets().at(*index);
        QList<SheetView> views = stored.views();
        for (qsizetype i = 0; i < views.size() && i < memory.views().size(); ++i)
            views[i].updatedAt = memory.views().at(i).updatedAt;
        stored.setViews(views);
        expectSameTable(stored, memory);
    }
    // Field by field, so that a failure says what differs.
    static void expectSameTable(const SpreadsheetSheet& actual, const SpreadsheetSheet& expected)
    {
        EXPECT_EQ(actual.rowCountHint(), expected.rowCountHint());
        EXPECT_EQ(actual.columnCountHint(), expected.columnCountHint());
        EXPECT_EQ(actual.recordIDs(), expected.recordIDs());
        EXPECT_EQ(actual.fieldIDs(), expected.fieldIDs());
        EXPECT_EQ(actual.cells().size(), expected.cells().size());
        for (auto it = expected.cells().cbegin(); it != expected.cells().cend(); ++it) {
            const Cell* cell = actual.cells().cell(it.key());
            EXPECT_TRUE(cell && *cell == *it)
                << "cell " << it.key().row << "," << it.key().column << " " << it->rawValue.toString().toStdString()
                << " / " << (cell ? cell->rawValue.toString().toStdString() : "none");
        }
        EXPECT_EQ(actual.views(), expected.views());
        EXPECT_EQ(actual.columnWidths(), expected.columnWidths());
        EXPECT_EQ(actual.columnTypes(), expected.columnTypes());
        EXPECT_EQ(actual.fieldNames(), expected.fieldNames());
        EXPECT_EQ(actual.activeViewID(), expected.activeViewID());
        EXPECT_TRUE(actual.fieldOptions() == expected.fieldOptions());
        EXPECT_TRUE(actual == expected);
    }

    void undo()
    {
        ASSERT_FALSE(store->undoStack().isEmpty());
        const SheetCommand last = store->undoStack().last(); // replaying takes it off the stack
        ASSERT_TRUE(storeAreas(*store).undoHistory().undo(last));
    }
    void redo()
    {
        ASSERT_FALSE(store->redoStack().isEmpty());
        const SheetCommand last = store->redoStack().last();
        ASSERT_TRUE(storeAreas(*store).undoHistory().redo(last));
    }

    // The edit just made is in the file; undo gives `before` back exactly, redo the edit, and
    // a final undo is in the file as well.
    void expectUndoAndRedoGiveEachSideBack(const SpreadsheetSheet& before)
    {
        const SpreadsheetSheet after = active();
        expectFileHoldsActiveTable();
        undo();
        expectSameTable(active(), before);
        redo();
        expectSameTable(active(), after);
        undo();
        expectFileHoldsActiveTable();
    }

    // Every record row shows the cells its record had before: the identifiers travel with
    // the content.
    static void expectRecordsKeepTheirCells(const SpreadsheetSheet& before, const SpreadsheetSheet& after)
    {
        for (qint64 row = after.firstRecordRow(); row <= namedRows; ++row) {
            const std::optional<QUuid> record = after.recordID(row);
            ASSERT_TRUE(record.has_value());
            const std::optional<qint64> was = before.rowForRecordID(*record);
            if (!was)
                continue; // a fresh record at the end
            EXPECT_EQ(after.rawValue(row, 1), before.rawValue(*was, 1)) << "row " << row;
        }
    }

    QUuid projectID;
};

class RowEdits : public RowEditFixture, public ::testing::WithParamInterface<HeaderRow> {
protected:
    void SetUp() override
    {
        RowEditFixture::SetUp();
        // A library project's tables always keep their field names in a header row, so a
        // table without one is an open document outside the library.
        if (GetParam() == HeaderRow::used) {
            openTables({ namedTable(QStringLiteral("Rows"), GetParam()) });
        } else {
            SpreadsheetSheet table = namedTable(QStringLiteral("Rows"), GetParam());
            storeAreas(*store).recalculation().recalculateSheetFormulas(table);
            storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Rows"), { table }, 0, {}, {}));
            storeContext(*store).setHasActiveDocument(true);
        }
    }
};

struct MoveCase {
    qint64 from;
    qint64 to;
    const char* names;
    const char* status;
    qint64 formulaAt; // where the formula stands after the move
    const char* formula; // the value of =A5&"-"&B6 there
};

TEST_P(RowEdits, MovingARowShiftsTheRowsBetweenAndUndoAndRedoGiveEachSideBack)
{
    const QList<MoveCase> cases = {
        { 2, 5, "r3 r4 r5 r2 r6 r7 r8 r9 r10", "Moved row 2 to 5", formulaRow, "r2-6" },
        { 6, 2, "r6 r2 r3 r4 r5 r7 r8 r9 r10", "Moved row 6 to 2", formulaRow, "r4-5" },
        // A drop past the last row puts the row last; the formula's row closes up with the rest.
        { 3, 500, "r2 r4 r5 r6 r7 r8 r9 r10 ", "Moved row 3 to 40", formulaRow - 1, "r6-7" },
    };
    for (const MoveCase& move : cases) {
        SCOPED_TRACE(move.status);
        const SpreadsheetSheet before = active();
        store->structure().moveRows(TableRow(move.from), TableRow(move.to));
        EXPECT_EQ(names(), QString::fromUtf8(move.names));
        EXPECT_EQ(store->statusText(), QString::fromUtf8(move.status));
        EXPECT_EQ(active().displayValue(move.formulaAt, 3), QString::fromUtf8(move.formula));
        expectRecordsKeepTheirCells(before, active());
        ASSERT_EQ(store->undoStack().last().actionName, QStringLiteral("Move Row"));
        // The step is the shift itself: no cell of the table is copied into it.
        EXPECT_TRUE(store->undoStack().last().oldCells.isEmpty());
        EXPECT_TRUE(store->undoStack().last().oldSheetRecordIDs.isEmpty());
        EXPECT_EQ(store->projectDirtySet().requiresFullSave, store->activeProjectID().has_value());
        expectUndoAndRedoGiveEachSideBack(before);
    }
}

TEST_P(RowEdits, AMoveThatChangesNothingOrIsBlockedLeavesNoStep)
{
    const bool header = GetParam() == HeaderRow::used;
    store->setStatusText(QStringLiteral("Ready"));
    store->structure().moveRows(TableRow(4), TableRow(4));
    store->structure().moveRows(TableRow(41), TableRow(2)); // no such row
    store->structure().moveRows(TableRow(0), TableRow(3));
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));

    store->structure().moveRows(TableRow(1), TableRow(3));
    store->structure().moveRows(TableRow(3), TableRow(-2));
    if (header) {
        EXPECT_EQ(store->statusText(), StructuralEdits::headerRowRefusal);
        EXPECT_EQ(active().rawValue(1, 1), QStringLiteral("Name"));
        EXPECT_TRUE(store->undoStack().isEmpty());
    } else {
        EXPECT_EQ(store->undoStack().size(), 2);
    }
}

TEST_P(RowEdits, FiltersAndSortsThatTakeEffectBlockAMove)
{
    auto setActiveView = [&](const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts) {
        Workbook workbook = store->workbook();
        SpreadsheetSheet table = workbook.activeSheet();
        for (SheetView& view : table.mutableViews()) {
            if (view.id == table.activeView().id) {
                view.filters = filters;
                view.sorts = sorts;
            }
        }
        workbook.setActiveSheet(table);
        storeContext(*store).setWorkbook(workbook);
        storeContext(*store).setHasActiveDocument(true);
    };
    setActiveView({ ViewFilterRule(QUuid::createUuid(), 2, ViewFilterOperation::contains, QStringLiteral("  ")) }, {});
    store->structure().moveRows(TableRow(2), TableRow(3));
    EXPECT_EQ(store->statusText(), QStringLiteral("Moved row 2 to 3")); // a blank value filters nothing

    const QList<QPair<QList<ViewFilterRule>, QList<ViewSortRule>>> blocking = {
        { { ViewFilterRule(QUuid::createUuid(), 2, ViewFilterOperation::isEmpty, QString()) }, {} },
        { {}, { ViewSortRule { QUuid::createUuid(), 1, ViewSortDirection::ascending } } },
    };
    for (const auto& [filters, sorts] : blocking) {
        setActiveView(filters, sorts);
        const SpreadsheetSheet before = active();
        store->structure().moveRows(TableRow(2), TableRow(3));
        EXPECT_EQ(store->statusText(), QStringLiteral("Clear filters and sorts before moving rows"));
        EXPECT_EQ(active(), before);
        EXPECT_EQ(store->undoStack().size(), 1);
    }
}

struct DeleteCase {
    QList<qint64> rows;
    const char* names;
    const char* status;
    const char* formula; // the value of =A5&"-"&B6 after the delete, now 2 rows higher or 1
    qint64 rowCount;
};

TEST_P(RowEdits, DeletingRowsClosesTheGapAndUndoAndRedoGiveEachSideBack)
{
    const QList<DeleteCase> cases = {
        { { 5, 3 }, "r2 r4 r6 r7 r8 r9 r10  ", "Deleted 2 rows from sheet", "r7-8", 38 },
        // Rows past the end or below 1 are dropped, never moved onto the last or first row.
        { { 7, 7, 500, 0, -3 }, "r2 r3 r4 r5 r6 r8 r9 r10 ", "Deleted row from sheet", "r5-6", 39 },
    };
    for (const DeleteCase& remove : cases) {
        SCOPED_TRACE(remove.status);
        const SpreadsheetSheet before = active();
        const qint64 firstRow = remove.rows.size() == 2 ? 3 : 7;
        const qint64 formulaAt = formulaRow - (before.rowCountHint() - remove.rowCount);
        storeContext(*store).setSelectedCell(CellAddress(30, 2));
        store->structure().deleteRows(tableRows(remove.rows));
        EXPECT_EQ(names(), QString::fromUtf8(remove.names));
        EXPECT_EQ(store->statusText(), QString::fromUtf8(remove.status));
        EXPECT_EQ(active().rowCountHint(), remove.rowCount);
        EXPECT_EQ(active().recordIDs().size(), remove.rowCount - active().firstRecordRow() + 1);
        EXPECT_EQ(active().displayValue(formulaAt, 3), QString::fromUtf8(remove.formula));
        EXPECT_EQ(store->selectedCell(), CellAddress(firstRow, 2));
        expectRecordsKeepTheirCells(before, active());
        // Without link fields the ordinary save writes the delete.
        EXPECT_FALSE(store->gridSession().bulkTableEditState().has_value());
        EXPECT_EQ(store->projectDirtySet().requiresFullSave, store->activeProjectID().has_value());
        const SheetCommand& step = store->undoStack().last();
        EXPECT_EQ(
            step.actionName, remove.rows.size() == 2 ? QStringLiteral("Delete Rows") : QStringLiteral("Delete Row"));
        // The step holds the deleted rows' cells and records, nothing of the rows that stay.
        ASSERT_TRUE(step.rowChange.has_value());
        EXPECT_TRUE(step.oldCells.isEmpty());
        EXPECT_EQ(step.rowChange->removedCells.size(), 2 * (before.rowCountHint() - remove.rowCount));
        EXPECT_EQ(step.rowChange->removedRecords.size(), before.rowCountHint() - remove.rowCount);
        expectUndoAndRedoGiveEachSideBack(before);
    }
}

TEST_P(RowEdits, TheHeaderRowIsNeverDeletedAndAShortTableKeepsItsMinimumRows)
{
    const bool header = GetParam() == HeaderRow::used;
    store->structure().deleteRows({ TableRow(1), TableRow(3) });
    if (header) {
        EXPECT_EQ(store->statusText(), StructuralEdits::headerRowRefusal);
        EXPECT_TRUE(store->undoStack().isEmpty());
        EXPECT_EQ(active().rawValue(3, 1), QStringLiteral("r3"));
    } else {
        EXPECT_EQ(names(), QStringLiteral("r4 r5 r6 r7 r8 r9 r10  "));
    }
    store->structure().deleteRows({ TableRow(41) });
    store->structure().deleteRows({});
    EXPECT_EQ(store->undoStack().size(), header ? 0 : 1);

    // Below 32 rows the table is refilled with fresh records, and redo gives the same ones.
    store->structure().deleteRows({ TableRow(4), TableRow(5), TableRow(6), TableRow(7), TableRow(8), TableRow(9),
        TableRow(10), TableRow(11), TableRow(12), TableRow(13) });
    ASSERT_EQ(active().rowCountHint(), 32);
    const SpreadsheetSheet after = active();
    undo();
    redo();
    EXPECT_EQ(active(), after);
    expectFileHoldsActiveTable();
}

INSTANTIATE_TEST_SUITE_P(, RowEdits, ::testing::Values(HeaderRow::used, HeaderRow::notUsed),
    [](const ::testing::TestParamInfo<HeaderRow>& info) {
        return info.param == HeaderRow::used ? std::string("WithHeaderRow") : std::string("WithoutHeaderRow");
    });

// Items (header row) is the target of People's Owner links: Ana links to Pen, Bo to Pen and Cup.
class LinkedRowDeletes : public RowEditFixture {
protected:
    void SetUp() override
    {
        RowEditFixture::SetUp();
        workbook = linkedWorkbook();
    }

    static Workbook linkedWorkbook()
    {
        SpreadsheetSheet items
            = typedTable(QStringLiteral("Items"), { { QStringLiteral("Name"), SheetColumnType::text } });
        const QStringList names = { QStringLiteral("Pen"), QStringLiteral("Cup"), QStringLiteral("Mug") };
        for (qsizetype i = 0; i < names.size(); ++i)
            items.mutableCells().insert(CellAddress(i + 2, 1), Cell::fromRawValue(names.at(i)));
        items.ensureStableIdentifiers();
        SpreadsheetSheet people = typedTable(QStringLiteral("People"),
            { { QStringLiteral("Name"), SheetColumnType::text },
                { QStringLiteral("Owns"), SheetColumnType::linkedRecord } });
        FieldOptions link;
        link.linkedRecord = LinkedRecordFieldOptions(items.id(), std::nullopt, true, items.fieldID(1));
        people.mutableFieldOptions().insert(2, link);
        people.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ana")));
        people.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Bo")));
        people.mutableCells().insert(CellAddress(2, 2), Cell::fromRawValue(QStringLiteral("Pen")));
        people.mutableCells().insert(CellAddress(3, 2), Cell::fromRawValue(QStringLiteral("Pen, Cup")));
        people.ensureStableIdentifiers();
        const QUuid owns = *people.fieldID(2);
        const QList<WorkbookRecordLink> links = {
            { *people.recordID(2), owns, { *items.recordID(2) } },
            { *people.recordID(3), owns, { *items.recordID(2), *items.recordID(3) } },
        };
        return Workbook(1, QStringLiteral("Linked"), { items, people }, 0, {}, links);
    }

    void open(qsizetype activeTable)
    {
        workbook.setActiveSheetIndex(activeTable);
        projectID = repository->createProject(workbook);
        openLoaded(projectID);
    }
    SpreadsheetSheet table(qsizetype index) const { return store->workbook().sheets().at(index); }
    // The link lists of the file, as target names per source record name.
    QStringList storedLinks() const
    {
        const Workbook file = reopened();
        QStringList lists;
        for (const WorkbookRecordLink& link : file.recordLinks()) {
            const SpreadsheetSheet& people = file.sheets().at(1);
            const SpreadsheetSheet& items = file.sheets().at(0);
            QStringList targets;
            for (const QUuid& target : link.targetRecordIDs)
                targets.append(items.rawValue(items.rowForRecordID(target).value_or(0), 1));
            lists.append(people.rawValue(*people.rowForRecordID(link.sourceRecordID), 1) + QStringLiteral(": ")
                + targets.join(QLatin1Char(',')));
        }
        lists.sort();
        return lists;
    }

    Workbook workbook;
};

TEST_F(LinkedRowDeletes, DeletingFromALinkTargetSavesAtOnceAndReadsTheProjectBack)
{
    open(0);
    store->structure().deleteRows({ TableRow(2) });
    // Written and read back before the call returns: nothing is left to save.
    EXPECT_FALSE(store->gridSession().bulkTableEditState().has_value());
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted row from sheet"));
    EXPECT_EQ(table(0).rawValue(2, 1), QStringLiteral("Cup"));
    EXPECT_EQ(storedLinks(), QStringList({ QStringLiteral("Bo: Cup") }));
    const Workbook file = reopened();
    EXPECT_EQ(file.sheets().at(0), table(0));
    EXPECT_EQ(file.recordLinks(), store->workbook().recordLinks());
    EXPECT_EQ(store->selectedCell(), CellAddress(2, 1));

    undo();
    EXPECT_EQ(table(0).rawValue(2, 1), QStringLiteral("Pen"));
    expectFileHoldsActiveTable();
}

TEST_F(LinkedRowDeletes, DeletingFromATableNoLinkTargetsGoesThroughTheEngine)
{
    open(1);
    store->structure().deleteRows({ TableRow(2) });
    EXPECT_TRUE(store->gridSession().bulkTableEditState().has_value());
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 30000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted row from sheet"));
    EXPECT_EQ(table(1).rawValue(2, 1), QStringLiteral("Bo"));
    EXPECT_EQ(storedLinks(), QStringList({ QStringLiteral("Bo: Pen,Cup") }));
    expectFileHoldsTable(1);

    // The engine's reload keeps the step: undo brings Ana's record back, and the file gets it.
    const QUuid ana = *workbook.sheets().at(1).recordID(2);
    undo();
    EXPECT_EQ(table(1).recordID(2), ana);
    EXPECT_EQ(table(1).rawValue(2, 1), QStringLiteral("Ana"));
    EXPECT_EQ(table(1).rawValue(3, 1), QStringLiteral("Bo"));
    save();
    EXPECT_EQ(reopened().sheets().at(1).recordID(2), ana);
    EXPECT_EQ(reopened().sheets().at(1).rawValue(2, 1), QStringLiteral("Ana"));
}

TEST_F(LinkedRowDeletes, LinkFieldsAreFoundInAnyTableAndATableLinkingToItselfIsATarget)
{
    open(0);
    EXPECT_TRUE(store->links().upkeep().workbookHasLinkedRecordFields());
    EXPECT_TRUE(store->links().upkeep().hasLinkedFields(table(0)));
    EXPECT_FALSE(store->links().upkeep().hasLinkedFields(table(1)));

    Workbook changed = store->workbook();
    SpreadsheetSheet people = changed.sheets().at(1);
    FieldOptions self;
    self.linkedRecord = LinkedRecordFieldOptions(people.id(), std::nullopt, true, people.fieldID(1));
    people.mutableFieldOptions().insert(2, self);
    changed.mutableSheets()[1] = people;
    storeContext(*store).setWorkbook(changed);
    storeContext(*store).setHasActiveDocument(true);
    EXPECT_TRUE(store->links().upkeep().hasLinkedFields(table(1)));

    changed.mutableSheets()[1].mutableColumnTypes().insert(2, SheetColumnType::text);
    storeContext(*store).setWorkbook(changed);
    storeContext(*store).setHasActiveDocument(true);
    EXPECT_FALSE(store->links().upkeep().workbookHasLinkedRecordFields());
}

TEST_F(LinkedRowDeletes, ACloudProjectDropsTheLinksToDeletedRecordsAndRefreshesTheLinkText)
{
    openCloudProject();
    const QUuid pen = *workbook.sheets().at(0).recordID(2);
    // As the row delete leaves it: Pen's record is gone from Items.
    SpreadsheetSheet items = workbook.sheets().at(0);
    QList<QUuid> ids = items.recordIDs();
    ids.removeFirst();
    items.setRecordIDs(ids);
    items.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Cup")));
    items.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Mug")));
    items.mutableCells().remove(CellAddress(4, 1));
    workbook.mutableSheets()[0] = items;
    storeContext(*store).setWorkbook(workbook);
    storeContext(*store).setHasActiveDocument(true);
    const QUuid cup = ids.first();
    const QUuid bo = *workbook.sheets().at(1).recordID(3);

    store->links().upkeep().removeLinksToDeletedRecords({ pen });
    QList<WorkbookRecordLink> remaining;
    for (const WorkbookRecordLink& link : store->workbook().recordLinks()) {
        if (!link.targetRecordIDs.isEmpty())
            remaining.append(link);
    }
    ASSERT_EQ(remaining.size(), 1);
    EXPECT_EQ(remaining.first().sourceRecordID, bo);
    EXPECT_EQ(remaining.first().targetRecordIDs, QList<QUuid>({ cup }));
    EXPECT_EQ(table(1).rawValue(3, 2), QStringLiteral("Cup"));
    EXPECT_TRUE(store->isDirty());
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
}

TEST(DeletedRecordLinkLists, ReturningRecordsComeBackAtTheirPlacesAndLaterChangesStay)
{
    const QUuid gone = QUuid::createUuid(), alsoGone = QUuid::createUuid(), a = QUuid::createUuid(),
                b = QUuid::createUuid(), c = QUuid::createUuid(), field = QUuid::createUuid();
    const QSet<QUuid> returning { gone, alsoGone };
    const QList<WorkbookRecordLink> before
        = { { a, field, { gone, b, alsoGone, c } }, { b, field, { c } }, { gone, field, { c, alsoGone, a } } };
    EXPECT_EQ(
        RecordLinkLists::linksOfRecords(before, returning), (QList<WorkbookRecordLink> { before.at(0), before.at(2) }));
    const struct Case {
        const char* what;
        QList<WorkbookRecordLink> current;
        QList<WorkbookRecordLink> restored;
    } cases[] = {
        { "as the delete left them", { { a, field, { b, c } }, { b, field, { c } } }, { before.at(0), before.at(2) } },
        // A returning record's own list is its list as it was; a list that lost its other
        // targets since keeps that loss and gets only the returning records back.
        { "after later edits", { { a, field, { c, a } } }, { { a, field, { gone, c, alsoGone, a } }, before.at(2) } },
        { "still there (nothing was pruned)", before, { before.at(0), before.at(2) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RecordLinkLists::linksWithRecordsBack(
                      c.current, RecordLinkLists::linksOfRecords(before, returning), returning),
            c.restored);
    }
}

// Projects, People and Teams linked with several links per list, out of record order: the
// two-way Owners/Projects pair stored from both ends, People's one-way single Team, Teams' Lead.
class DeletedRecordLinks : public RowEditFixture {
protected:
    using Tables = LinkedTablesFixture;
    using Graph = QHash<LinkedRecordTargetEndpoint, QList<QUuid>>;

    Workbook linkedWork(Tables::Mirroring mirroring) const
    {
        Workbook work = tables.workbook(mirroring);
        const Tables& t = tables;
        QList<WorkbookRecordLink> links = {
            { t.apollo, t.ownersField, { t.cy, t.ana, t.bo } },
            { t.zephyr, t.ownersField, { t.ana } },
            { t.bo, t.personProjectsField, { t.zephyr } },
            { t.ana, t.teamField, { t.red } },
            { t.bo, t.teamField, { t.blue } },
            { t.red, t.leadField, { t.bo } },
            { t.blue, t.leadField, { t.ana } },
        };
        if (mirroring == Tables::Mirroring::bothSides) {
            links.append({ t.cy, t.personProjectsField, { t.apollo } });
            links.append({ t.ana, t.personProjectsField, { t.apollo, t.zephyr } });
            links[2].targetRecordIDs.prepend(t.apollo); // Bo: Apollo, Zephyr
            links[1].targetRecordIDs.append(t.bo); // Zephyr: Ana, Bo
        }
        work.setRecordLinks(links);
        return work;
    }
    void openLibrary(qsizetype activeTable)
    {
        Workbook work = linkedWork(Tables::Mirroring::sourceOnly);
        work.setActiveSheetIndex(activeTable);
        projectID = repository->createProject(work);
        openLoaded(projectID);
    }
    // A cloud project holding the links with their mirrors and every text they give, the
    // table at `activeTable` shown.
    void openCloudWork(qsizetype activeTable)
    {
        openCloudProject();
        storeContext(*store).setWorkbook(linkedWork(Tables::Mirroring::bothSides));
        storeContext(*store).setHasActiveDocument(true);
        store->links().lists().refreshDerivedCells({ { tables.projects.id(), { tables.apollo, tables.zephyr } },
            { tables.people.id(), { tables.ana, tables.bo, tables.cy } },
            { tables.teams.id(), { tables.red, tables.blue } } });
        Workbook shown = store->workbook();
        shown.setActiveSheetIndex(activeTable);
        storeContext(*store).setWorkbook(shown);
        storeContext(*store).setHasActiveDocument(true);
    }
    // Every list as the other end reads it too, from the file.
    Graph storedGraph() const { return repository->loadRecordLinks(projectID).targetIDsByEndpoint; }
    Graph memoryGraph() const { return RecordLinkLists::linkTargetGraph(store->workbook().recordLinks()); }
    // The shown text of every record cell (link texts and lookups included), by table name,
    // record and column.
    static QStringList shownCells(const Workbook& work)
    {
        QStringList shown;
        for (const SpreadsheetSheet& table : work.sheets()) {
            for (const QUuid& record : table.recordIDs()) {
                const qint64 row = *table.rowForRecordID(record);
                for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
                    const QString text = table.displayValue(row, column);
                    if (!text.isEmpty())
                        shown.append(QStringLiteral("%1 %2 %3: %4")
                                         .arg(table.name(), record.toString(), QString::number(column), text));
                }
            }
        }
        shown.sort();
        return shown;
    }
    struct Side {
        Graph graph;
        QStringList shown;
    };
    Side fileSide()
    {
        save();
        return { storedGraph(), shownCells(reopened()) };
    }
    // The store and the file both hold `expected`; the store's lists are the file's.
    void expectSide(const Side& expected)
    {
        EXPECT_EQ(shownCells(store->workbook()), expected.shown);
        const Side file = fileSide();
        EXPECT_EQ(file.graph, expected.graph);
        EXPECT_EQ(file.shown, expected.shown);
        EXPECT_EQ(memoryGraph(), RecordLinkLists::linkTargetGraph(reopened().recordLinks()));
    }

    Tables tables;
};

TEST_F(DeletedRecordLinks, UndoGivesDeletedRecordsTheirLinksBothWaysAndRedoTakesThemAgain)
{
    const struct Case {
        const char* what;
        qsizetype table;
        QList<qint64> rows;
    } cases[] = {
        // Ana holds a Team and, through the inverse, Projects; Apollo, Zephyr and Blue name her.
        { "a person named by lists of both link kinds", 1, { 2 } },
        // Apollo's own two-way list of three is the mirror of three people's Projects.
        { "a project holding a two-way list", 0, { 2 } },
        { "two people, one of them in the middle of a list", 1, { 2, 4 } },
        { "a team named by a one-way single link", 2, { 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openLibrary(c.table);
        const Side before { storedGraph(), shownCells(store->workbook()) };
        ASSERT_EQ(before.shown, shownCells(reopened()));
        store->structure().deleteRows(tableRows(c.rows));
        ASSERT_TRUE(waitUntil([&] { return settled(); }, 30000));
        const Side deleted = fileSide();
        EXPECT_NE(deleted.graph, before.graph);
        EXPECT_EQ(shownCells(store->workbook()), deleted.shown);

        undo();
        expectSide(before);
        redo();
        expectSide(deleted);
        undo();
        expectSide(before);
    }
}

TEST_F(DeletedRecordLinks, AnUndoAfterALaterEditOfTheFileStillGivesTheLinksBack)
{
    openLibrary(1);
    const Side before { storedGraph(), shownCells(store->workbook()) };
    const QString leads = Tables::text(store->workbook(), tables.projects.id(), tables.apollo, Tables::ownerTeamLeads);
    ASSERT_FALSE(leads.isEmpty());
    store->structure().deleteRows({ TableRow(2) }); // Ana
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 30000));
    // Bo (now row 2) joins Red, a list that is written to the file and read back.
    ASSERT_TRUE(store->links().picker().setLinkedRecords({ tables.red }, TableCell(TableRow(2), Tables::team)));
    EXPECT_EQ(storedGraph().value({ tables.bo, tables.teamField }), QList<QUuid> { tables.red });
    undo();
    EXPECT_EQ(storedGraph().value({ tables.bo, tables.teamField }), QList<QUuid> { tables.blue });
    undo();
    expectSide(before);
    // The lookup of a lookup reads through the links given back: Apollo's owners' team leads.
    EXPECT_EQ(Tables::text(store->workbook(), tables.projects.id(), tables.apollo, Tables::ownerTeamLeads), leads);
}

TEST_F(DeletedRecordLinks, ACloudProjectGetsItsListsAndMirrorsBackInItsWorkbook)
{
    openCloudWork(1);
    const Graph before = memoryGraph();
    const QStringList shownBefore = shownCells(store->workbook());

    store->structure().deleteRows({ TableRow(2), TableRow(4) }); // Ana and Cy
    const Graph deleted = memoryGraph();
    const QStringList shownDeleted = shownCells(store->workbook());
    EXPECT_EQ(deleted.value({ tables.apollo, tables.ownersField }), QList<QUuid> { tables.bo });
    EXPECT_FALSE(deleted.contains({ tables.ana, tables.personProjectsField }));

    undo();
    EXPECT_EQ(memoryGraph(), before);
    EXPECT_EQ(shownCells(store->workbook()), shownBefore);
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
    redo();
    EXPECT_EQ(memoryGraph(), deleted);
    EXPECT_EQ(shownCells(store->workbook()), shownDeleted);
}

TEST_F(DeletedRecordLinks, ACloudDeleteRefreshesTheLookupsThatReadThroughTheChangedLinks)
{
    openCloudWork(2);
    const auto ownerTeamLeads = [&](const QUuid& project) {
        return Tables::text(store->workbook(), tables.projects.id(), project, Tables::ownerTeamLeads);
    };
    // Apollo's owners Cy, Ana and Bo: Ana's team Red is led by Bo, Bo's team Blue by Ana.
    ASSERT_EQ(ownerTeamLeads(tables.apollo), QStringLiteral("Bo, Ana"));

    store->structure().deleteRows({ TableRow(2) }); // Red
    // Ana has no team now; Apollo's lookup of her team's lead, two links away, follows.
    EXPECT_EQ(Tables::text(store->workbook(), tables.people.id(), tables.ana, Tables::teamLead), QString());
    EXPECT_EQ(ownerTeamLeads(tables.apollo), QStringLiteral("Ana"));
    EXPECT_EQ(ownerTeamLeads(tables.zephyr), QStringLiteral("Ana"));
}

} // namespace
} // namespace zavovoz::testing
