// Bulk edits through the store's table edit road on real project files: a multi-row paste
// shown at once, run on the engine, stored and published with one undo step; the pastes the
// road refuses; results outdated by newer edits (merged, or dropped with the newer state
// saved); cancelled runs before and after their write committed; newer pastes taking over; a
// write failing in the middle. Afterwards the workbook, the file and the grid's rows agree.
#include "BulkEditFixture.h"

#include "Persistence/Sqlite/SqliteConnection.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

// Pastes go in through the store's bulk edits, and each test then compares up to three views of
// the same cells: the workbook in memory, the grid's rows and the project file. Tests about timing
// hold the write gate in an inner scope, so that a competing edit, a cancel or a newer paste
// arrives while the first run is still under way, and wait for everything to settle after that
// scope. The publishing tests at the end skip the engine: they build a result and a matching job
// and hand both to the publisher, so the job must be built while the store is still in the state
// the paste would have started from.
class BulkPaste : public BulkEditFixture {
protected:
    // Every status text shown, with the banner's message at that moment.
    void recordStatuses()
    {
        // The list is shared by the lambda and the fixture, so it exists as long as either of them
        // does. Each entry pairs the status with the banner at that instant, which lets a test
        // check the order of events and not just the final text. With no banner the message is a
        // null string.
        auto seen = std::make_shared<QList<QPair<QString, QString>>>();
        QObject::connect(store.get(), &SpreadsheetStore::statusTextChanged, [this, seen] {
            const std::optional<BulkTableEditState>& banner = store->gridSession().bulkTableEditState();
            seen->append({ store->statusText(), banner ? banner->message : QString() });
        });
        m_statuses = seen;
    }
    // Needs recordStatuses() first: the pointer is null until then.
    QList<QPair<QString, QString>> statuses() const { return *m_statuses; }

    // Both corners are included and the order is row by row, which matters where the list is
    // compared with the addresses a publish reports. Example: block(2, 1, 4, 2) gives (2,1),
    // (2,2), (3,1), (3,2), (4,1), (4,2). A bottom above the top gives an empty list.
    static QList<CellAddress> block(qint64 top, qint64 left, qint64 bottom, qint64 right)
    {
        QList<CellAddress> addresses;
        for (qint64 row = top; row <= bottom; ++row)
            for (qint64 column = left; column <= right; ++column)
                addresses.append(CellAddress(row, column));
        return addresses;
    }

private:
    std::shared_ptr<QList<QPair<QString, QString>>> m_statuses;
};

TEST_F(BulkPaste, IsShownAtOnceThenStoredAndPublishedWithOneUndoStep)
{
    // The revision and the undo count are taken before the paste, so the checks below measure only
    // what the paste adds.
    const qint64 revision = store->workbookRevision();
    const qsizetype undoSteps = store->undoStack().size();
    ASSERT_TRUE(storeAreas(*store).bulkEdits().pasteCellValuesThroughEngine(
        pasteAt(2, name, { { "Pen", "10" }, { "Ink", " 12 " }, { "Cap", "abc" } }, QStringLiteral("Pasted 6 cells"))));

    // Before the engine has run: the banner, the caller's status, the selection and the rows.
    ASSERT_TRUE(store->gridSession().bulkTableEditState());
    // The banner counts the pasted cells, 3 rows of 2, and so includes "abc", which the number
    // column will refuse.
    EXPECT_EQ(store->gridSession().bulkTableEditState()->message, QStringLiteral("Applying 6 cells..."));
    EXPECT_TRUE(store->gridSession().bulkTableEditState()->canCancel);
    EXPECT_EQ(store->gridSession().bulkEditMessage(), QStringLiteral("Applying 6 cells..."));
    EXPECT_EQ(store->statusText(), QStringLiteral("Pasted 6 cells"));
    EXPECT_EQ(store->selectedRange(), CellRange(CellAddress(2, name), CellAddress(4, amount)));
    EXPECT_EQ(shownRaw(2, name), QStringLiteral("Pen"));
    // The pasted " 12 " is already trimmed in the grid, before the engine has answered.
    EXPECT_EQ(shownRaw(3, amount), QStringLiteral("12"));
    EXPECT_EQ(shownRaw(4, amount), QStringLiteral("3")) << "a refused number is never shown";
    EXPECT_EQ(memoryRaw(2, name), QStringLiteral("Item 1")) << "the workbook waits for the engine";

    waitSettled();
    EXPECT_EQ(memoryRaw(2, name), QStringLiteral("Pen"));
    EXPECT_EQ(memoryRaw(2, amount), QStringLiteral("10"));
    EXPECT_EQ(memoryRaw(3, amount), QStringLiteral("12"));
    EXPECT_EQ(memoryRaw(4, amount), QStringLiteral("3"));
    // Six cells pasted, yet the revision rises by one: the result is published as a single change.
    EXPECT_EQ(store->workbookRevision(), revision + 1);
    EXPECT_FALSE(store->isDirty());
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Pasted 6 cells"));
    EXPECT_FALSE(store->gridSession().bulkEditMessage());
    EXPECT_EQ(store->alertMessage(), std::nullopt);
    ASSERT_EQ(store->undoStack().size(), undoSteps + 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Paste"));
    // The step is looked up by address, and its new value is the pasted text, which is what a redo
    // would need.
    EXPECT_EQ(store->undoStack().last().newCells.value(CellAddress(2, name)).value->rawValue, QStringLiteral("Pen"));
    const QList<CellAddress> pasted = block(2, name, 4, amount);
    expectAgreement(pasted);

    // The deferred publish ran once, with the table as it was and the pasted addresses.
    ASSERT_TRUE(waitUntil([&] { return storeAreas(*store).bulkEdits().deferredBackgroundPublishWorkCount() == 0; }));
    ASSERT_EQ(passes.size(), 1);
    // The lists are compared in order, so the publish must report the addresses row by row, as
    // block() builds them. The refused cell (4, amount) is among them.
    EXPECT_EQ(passes.first().changed, pasted);
    EXPECT_EQ(passes.first().before.rawValue(2, name), QStringLiteral("Item 1"));

    // The step is copied out of the stack, so the undo does not depend on the stack keeping that
    // entry in place while it works.
    const SheetCommand step = store->undoStack().last();
    ASSERT_TRUE(storeAreas(*store).undoHistory().undo(step));
    // The undo has to be saved before the file is read; otherwise storedRaw() could still find the
    // pasted values there.
    saveAll();
    EXPECT_EQ(storedRaw(2, name), QStringLiteral("Item 1"));
    EXPECT_EQ(storedRaw(3, amount), QStringLiteral("2"));
    expectAgreement(pasted);
}

TEST_F(BulkPaste, CellsBeyondTheLoadedRowsAreLaidOverLaterRowsAndStoredWithTheRest)
{
    // A table far longer than the rows the grid loads: the loaded rows show their share of the
    // paste at once, the rest is laid over the rows read later, before the engine has written.
    constexpr qint64 records = 400;
    SpreadsheetSheet table = typedTable(QStringLiteral("Long"), { { QStringLiteral("Name"), SheetColumnType::text } });
    // Row 1 is the header, so 400 records need 401 rows.
    table.setRowCountHint(records + 1);
    QList<QStringList> texts;
    for (qint64 record = 1; record <= records; ++record) {
        // Record n lies in row n + 1: "Row 1" is in row 2 and "Row 400" in row 401. The pasted
        // texts start at row 2 as well, so "P400" lands on "Row 400".
        table.mutableCells().insert(
            CellAddress(record + 1, 1), Cell::fromRawValue(QStringLiteral("Row %1").arg(record)));
        texts.append({ QStringLiteral("P%1").arg(record) });
    }
    // The records and fields need their identifiers before the project is created, because the
    // cells laid over later rows are looked up by them.
    table.ensureStableIdentifiers();
    projectID = repository->createProject(Workbook(1, QStringLiteral("Long"), { table }, 0, {}, {}));
    openLoaded(projectID);
    ASSERT_TRUE(waitUntil([&] { return shownRowsLoaded(); }, 30000));
    dbPath = repository->projectLocation(projectID).dbPath;
    const SpreadsheetSheet opened = store->workbook().activeSheet();
    // Guards the test itself: if the grid had loaded all 400 records, the checks on rows outside
    // the window would prove nothing.
    ASSERT_LT(store->activeTableDataWindow()->rows.size(), records) << "the last rows must lie beyond the loaded ones";
    // The key is made of the record's and the field's identifiers instead of row and column, so it
    // can name a cell whose row the grid has not loaded.
    const TableCellKey last { *opened.recordID(records + 1), *opened.fieldID(1) };
    const qsizetype undoSteps = store->undoStack().size();
    {
        // While the gate is held the run cannot finish its write, which gives the test time to
        // look at the state in between.
        auto gate = holdWriteGate();
        ASSERT_TRUE(storeAreas(*store).bulkEdits().pasteCellValuesThroughEngine(pasteAt(2, 1, texts)));
        EXPECT_EQ(shownRaw(2, 1), QStringLiteral("P1"));
        // The last record has no row in the grid yet, so the paste can be seen there only through
        // the data source's overlay.
        EXPECT_EQ(shownRaw(records + 1, 1), QStringLiteral("<no row>"));
        const std::shared_ptr<TableDataSource> source = StoreContextAccess::tableDataSource(*store, opened.id());
        ASSERT_TRUE(source);
        // Waited for instead of checked at once, since the overlay need not be complete when the
        // paste call returns.
        ASSERT_TRUE(waitUntil([&] { return source->optimisticCells().contains(last); }));
        EXPECT_EQ(source->optimisticCells().value(last), Cell::fromRawValue(QStringLiteral("P%1").arg(records)));
        // The overlay holds all 400 cells, those of the loaded rows included.
        EXPECT_EQ(source->optimisticCells().size(), records);
        EXPECT_EQ(memoryRaw(records + 1, 1), QStringLiteral("Row %1").arg(records));
    }
    waitSettled();
    EXPECT_EQ(store->alertMessage(), std::nullopt);
    EXPECT_EQ(memoryRaw(records + 1, 1), QStringLiteral("P%1").arg(records));
    EXPECT_EQ(storedRaw(records + 1, 1), QStringLiteral("P%1").arg(records));
    EXPECT_EQ(storedRaw(2, 1), QStringLiteral("P1"));
    ASSERT_EQ(store->undoStack().size(), undoSteps + 1);
    EXPECT_EQ(store->undoStack().last().newCells.size(), records);
    // Once the values are stored the overlay must be empty, or it would go on covering what is
    // read from the file.
    EXPECT_TRUE(StoreContextAccess::tableDataSource(*store, opened.id())->optimisticCells().isEmpty());
}

TEST_F(BulkPaste, RoadsRefuseWhatTheyCannotTakeAndChangeNothing)
{
    struct Case {
        const char* what;
        PasteInput input;
        // Chooses the road: true takes the one for mixed values, false the one for plain cell
        // values.
        bool mixed;
    };
    // In the cases with two rows, one unsuitable cell or row is enough to refuse the whole paste:
    // "=1+2" takes the harmless "x" below it along, and the header row does the same to the row
    // under it. The last case is plain text that the mixed road turns down because no
    // linked-record column is touched.
    const QList<Case> cases {
        { "one row", pasteAt(2, name, { { "a", "b", "c" } }), false },
        { "the header row", pasteAt(1, name, { { "Title" }, { "x" } }), false },
        { "a formula", pasteAt(2, note, { { "=1+2" }, { "x" } }), false },
        { "a linked-record column", pasteAt(2, owner, { { "Ana" }, { "Ben" } }), false },
        { "a column past the fields", pasteAt(2, owner + 1, { { "x" }, { "y" } }), false },
        { "no linked-record cell", pasteAt(2, name, { { "a" }, { "b" } }), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, so a case is compared with the state just before it.
        const qint64 revision = store->workbookRevision();
        const QString status = store->statusText();
        const bool taken = c.mixed ? storeAreas(*store).bulkEdits().pasteMixedValuesThroughEngine(c.input)
                                   : storeAreas(*store).bulkEdits().pasteCellValuesThroughEngine(c.input);
        EXPECT_FALSE(taken);
        EXPECT_EQ(store->workbookRevision(), revision);
        EXPECT_EQ(store->statusText(), status);
        EXPECT_FALSE(store->gridSession().bulkTableEditState());
        // A refused paste must not leave a job in the queue either, since that job would run later
        // without anyone having been told.
        EXPECT_TRUE(storeAreas(*store).localSaveQueue().localProjectSaveQueue().isEmpty());
        EXPECT_EQ(shownRaw(2, name), QStringLiteral("Item 1"));
    }
}

TEST_F(BulkPaste, AResultOutdatedByAnUnrelatedEditIsMergedAndSaved)
{
    recordStatuses();
    {
        auto gate = holdWriteGate();
        ASSERT_TRUE(
            storeAreas(*store).bulkEdits().pasteCellValuesThroughEngine(pasteAt(2, name, { { "X" }, { "Y" } })));
        // The edit must come after the run has started. Made earlier, it would simply be part of
        // the state the run begins with, and the result would not be outdated.
        waitUntilApplying();
        store->editing().setCellValue(QStringLiteral("Late"), ViewCell(5, note));
    }
    waitSettled();
    // The pair shows the order: the paste's status appears while its banner is still up, so the
    // result is published before the banner is taken down.
    EXPECT_TRUE(statuses().contains({ QStringLiteral("Pasted cells"), QStringLiteral("Applying 2 cells...") }))
        << "published over the newer edit's status";
    EXPECT_EQ(memoryRaw(2, name), QStringLiteral("X"));
    EXPECT_EQ(memoryRaw(3, name), QStringLiteral("Y"));
    EXPECT_EQ(memoryRaw(5, note), QStringLiteral("Late"));
    // The paste stored its own cells, but "Late" was typed during the run and needs a save before
    // the file can agree.
    saveAll();
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
    expectAgreement({ CellAddress(2, name), CellAddress(3, name), CellAddress(5, note) });
}

TEST_F(BulkPaste, AResultOutdatedByAnEditOfItsOwnCellKeepsTheNewerValueAndTakesTheRest)
{
    {
        auto gate = holdWriteGate();
        ASSERT_TRUE(
            storeAreas(*store).bulkEdits().pasteCellValuesThroughEngine(pasteAt(2, name, { { "X" }, { "Y" } })));
        waitUntilApplying();
        // This edit hits the first of the two pasted cells, so the result can be taken only in
        // part.
        store->editing().setCellValue(QStringLiteral("Mine"), ViewCell(2, name));
    }
    waitSettled();
    EXPECT_EQ(store->statusText(), QStringLiteral("Finished bulk edit; saving newer changes"));
    // The newer value stays and is saved; the pasted cell nobody touched is not taken back.
    EXPECT_EQ(memoryRaw(2, name), QStringLiteral("Mine"));
    EXPECT_EQ(memoryRaw(3, name), QStringLiteral("Y"));
    // "Mine" is newer than what the run wrote, so the project still has something to save.
    EXPECT_TRUE(store->isDirty());
    saveAll();
    EXPECT_EQ(storedRaw(2, name), QStringLiteral("Mine"));
    EXPECT_EQ(storedRaw(3, name), QStringLiteral("Y"));
    expectAgreement({ CellAddress(2, name), CellAddress(3, name) });
    ASSERT_FALSE(store->undoStack().isEmpty());
    // The paste's step lists only the cell it really changed. With (2, name) in it, undoing the
    // paste would overwrite "Mine".
    EXPECT_EQ(store->undoStack().last().newCells.keys(), QList<CellAddress> { CellAddress(3, name) });
}

TEST_F(BulkPaste, ACancelledRunLeavesWorkbookFileAndRowsAgreeing)
{
    const QList<CellAddress> pasted = block(2, name, 3, amount);
    {
        auto gate = holdWriteGate();
        ASSERT_TRUE(storeAreas(*store).bulkEdits().pasteCellValuesThroughEngine(
            pasteAt(2, name, { { "X", "7" }, { "Y", "8" } })));
        waitUntilApplying();
        // Cancelled while the gate is still held, so the run has no committed write at this
        // moment.
        store->closing().finishBulkTableEdit(QStringLiteral("Cancelled bulk edit"));
        EXPECT_FALSE(store->gridSession().bulkTableEditState()) << "the banner goes at once";
    }
    waitSettled();
    EXPECT_EQ(store->statusText(), QStringLiteral("Cancelled bulk edit"));
    EXPECT_EQ(store->alertMessage(), std::nullopt);
    EXPECT_EQ(memoryRaw(2, name), QStringLiteral("Item 1"));
    EXPECT_EQ(memoryRaw(3, amount), QStringLiteral("2"));
    EXPECT_TRUE(store->undoStack().isEmpty());
    // The comparison follows a full save, so it checks the file after later saving too and not
    // only right after the cancel.
    saveAll();
    expectAgreement(pasted);
    EXPECT_EQ(storedRaw(3, amount), QStringLiteral("2"));
}

TEST_F(BulkPaste, ANewerPasteCancelsTheRunningOneAndDropsTheWaitingOne)
{
    recordStatuses();
    {
        // The gate stays held across all three pastes: the first is running, the second waits
        // behind it, and the third meets both.
        auto gate = holdWriteGate();
        ASSERT_TRUE(
            storeAreas(*store).bulkEdits().pasteCellValuesThroughEngine(pasteAt(2, name, { { "one" }, { "one" } })));
        waitUntilApplying();
        ASSERT_TRUE(
            storeAreas(*store).bulkEdits().pasteCellValuesThroughEngine(pasteAt(2, amount, { { "7" }, { "8" } })));
        // The queue counts waiting jobs only. The running paste has already left it, so the size
        // is 1 and not 2.
        EXPECT_EQ(storeAreas(*store).localSaveQueue().localProjectSaveQueue().size(), 1);
        ASSERT_TRUE(storeAreas(*store).bulkEdits().pasteCellValuesThroughEngine(
            pasteAt(2, note, { { "three" }, { "three" } }, QStringLiteral("Pasted three"))));
        EXPECT_EQ(storeAreas(*store).localSaveQueue().localProjectSaveQueue().size(), 1)
            << "the waiting paste is dropped";
        EXPECT_EQ(shownRaw(2, amount), QStringLiteral("7")) << "shown until its run is known to be gone";
    }
    waitSettled();
    EXPECT_EQ(store->statusText(), QStringLiteral("Pasted three"));
    // The cancelled run reports late, when the banner belongs to the third paste. That paste also
    // has two cells, hence the same "Applying 2 cells..." text.
    EXPECT_TRUE(statuses().contains({ QStringLiteral("Cancelled bulk edit"), QStringLiteral("Applying 2 cells...") }))
        << "the cancelled run speaks while the banner shows the newest paste";
    EXPECT_EQ(memoryRaw(2, note), QStringLiteral("three"));
    EXPECT_EQ(memoryRaw(2, name), QStringLiteral("Item 1"));
    EXPECT_EQ(memoryRaw(2, amount), QStringLiteral("1"));
    saveAll();
    expectAgreement(block(2, name, 3, note));
}

TEST_F(BulkPaste, ARunFailingInTheMiddleLeavesEverythingAsItWasAndTheAlertSaysSo)
{
    // The failure is injected into the files themselves: a cell write that aborts, or the
    // library's row refreshed once the cells were committed (the write's own touch of that
    // row leaves its name alone).
    struct Case {
        const char* what;
        // Chooses the file that gets the triggers: the library when true, the project's own file
        // when false.
        bool inLibrary;
        // A template in which %1 becomes INSERT or UPDATE. The first trigger uses it in its name
        // and as its event; the second only in its name, so there both rounds create a trigger on
        // updates of the name.
        QString trigger;
    };
    const QList<Case> cases {
        { "inside the cell write", false,
            "CREATE TRIGGER fail_%1 BEFORE %1 ON cells WHEN NEW.raw_value = 'boom' "
            "BEGIN SELECT RAISE(ABORT, 'injected write failure'); END" },
        { "after the cells were committed", true,
            "CREATE TRIGGER fail_%1 BEFORE UPDATE OF name ON projects "
            "BEGIN SELECT RAISE(ABORT, 'injected library failure'); END" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp() once per test, so it is called by hand to give each case a
        // fresh project, untouched by the case before.
        SetUp();
        const QString file = c.inLibrary ? repository->libraryPath() : dbPath;
        {
            // The connection lives in its own scope, so it is gone before the paste starts writing
            // to the same file.
            SqliteConnection connection = SqliteConnection::open(file);
            // Both events are covered, so the failure occurs whether the write inserts the cell or
            // updates it.
            for (const char* event : { "INSERT", "UPDATE" })
                connection.execute(c.trigger.arg(QLatin1String(event)));
        }
        ASSERT_TRUE(storeAreas(*store).bulkEdits().pasteCellValuesThroughEngine(
            pasteAt(2, name, { { "fine" }, { "boom" }, { "fine too" } })));
        waitSettled();
        EXPECT_EQ(store->alertMessage(), BulkTableEdits::notAppliedAlert);
        EXPECT_EQ(memoryRaw(2, name), QStringLiteral("Item 1"));
        // In the first case the abort also takes back "fine", written in the same run, and the
        // file keeps "Item 1". In the second the cells were committed before the library failed,
        // so for now the file has "fine" while the workbook has "Item 1".
        EXPECT_EQ(fileRaw(2, name), c.inLibrary ? QStringLiteral("fine") : QStringLiteral("Item 1"));
        EXPECT_TRUE(store->undoStack().isEmpty());
        {
            // The triggers have to be dropped before the save below, which would otherwise run
            // into the same failure.
            SqliteConnection connection = SqliteConnection::open(file);
            for (const char* event : { "INSERT", "UPDATE" })
                connection.execute(QStringLiteral("DROP TRIGGER IF EXISTS fail_%1").arg(QLatin1String(event)));
        }
        // Cleared so that the check after the save sees only an alert raised by that save.
        store->setAlertMessage(std::nullopt);
        saveAll();
        EXPECT_EQ(store->alertMessage(), std::nullopt);
        expectAgreement(block(2, name, 4, name));
        // The save brings the file back to the workbook's value, even in the second case, where
        // "fine" had been committed.
        EXPECT_EQ(storedRaw(2, name), QStringLiteral("Item 1"));
    }
}

TEST_F(BulkPaste, AMixedPasteLinksRecordsAppliesTheFieldRulesAndReportsSkippedNumbers)
{
    const QString before = store->statusText();
    ASSERT_TRUE(storeAreas(*store).bulkEdits().pasteMixedValuesThroughEngine(pasteAt(
        2, amount, { { "abc", "Open", "n1", "Ana" }, { "7", "New", "n2", "" }, { "x1", "Done", "n3", "Ana, Ben" } })));
    // 3 rows of 4 columns are 12 cells. "abc" and "x1" are no numbers and are left out, which
    // makes 10; the empty owner cell still counts.
    EXPECT_EQ(store->gridSession().bulkTableEditState()->message, QStringLiteral("Applying 10 cells..."));
    EXPECT_EQ(store->statusText(), before) << "nothing changes before the engine's result";
    EXPECT_EQ(shownRaw(2, note), QString());
    waitSettled();
    EXPECT_EQ(store->alertMessage(), std::nullopt);
    EXPECT_EQ(store->statusText(), QStringLiteral("Skipped 2 invalid number values"));
    EXPECT_EQ(memoryRaw(2, amount), QStringLiteral("1")) << "a skipped number keeps its cell";
    EXPECT_EQ(memoryRaw(3, amount), QStringLiteral("7"));
    EXPECT_EQ(memoryRaw(3, status), QStringLiteral("New"));
    EXPECT_EQ(memoryRaw(4, note), QStringLiteral("n3"));
    // Checked through the display value, because a link cell is shown by the names of its records.
    EXPECT_EQ(store->workbook().activeSheet().displayValue(4, owner), QStringLiteral("Ana, Ben"));
    ASSERT_FALSE(store->undoStack().isEmpty());
    EXPECT_TRUE(store->undoStack().last().newLinkReplacements.has_value());
    ASSERT_TRUE(waitUntil([&] { return shownRowsLoaded(); }));
    // The block ends at the note column; the owner column is compared by its raw value on the next
    // line.
    expectAgreement(block(2, amount, 4, note));
    EXPECT_EQ(storedRaw(4, owner), memoryRaw(4, owner));
}

TEST_F(BulkPaste, ALinkedRecordRefreshSavesAndReloadsWithoutAnUndoStep)
{
    ASSERT_TRUE(storeAreas(*store).bulkEdits().refreshLinkedRecords(QStringLiteral("Deleted field"), {}));
    // No cells are pasted here, so the banner names the work instead of a number of cells.
    EXPECT_EQ(store->gridSession().bulkTableEditState()->message, QStringLiteral("Refreshing linked records..."));
    waitSettled();
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted field"));
    EXPECT_FALSE(store->isDirty());
    EXPECT_TRUE(store->undoStack().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return shownRowsLoaded(); }));
    expectAgreement(block(2, name, 3, amount));
}

// Results handed to the publisher directly, as the engine would answer them.
class BulkPublish : public BulkEditFixture {
protected:
    // The result carries the store's present revision, so the publisher does not treat it as
    // outdated, and a new operation identifier, so it cannot be mixed up with an earlier one. The
    // workbook is the open one unchanged; a test alters only the fields it is about.
    TableEditResult currentResult() const
    {
        TableEditResult result;
        result.operationID = QUuid::createUuid();
        result.projectID = projectID;
        result.workbook = store->workbook();
        result.expectedWorkbookRevision = store->workbookRevision();
        result.statusText = QStringLiteral("Pasted cells");
        return result;
    }
    // The identifiers, workbook and revision are taken from the result so that the two match. The
    // selection is read from the store at the moment of the call, so a test in which the user
    // moves must call this first.
    QueuedTableEditJob jobFor(const TableEditResult& result) const
    {
        QueuedTableEditJob job;
        job.command.operationID = result.operationID;
        job.command.projectID = result.projectID;
        job.command.workbook = result.workbook;
        job.command.dirtySet = store->projectDirtySet();
        job.command.expectedWorkbookRevision = result.expectedWorkbookRevision;
        job.command.kind = TableEditCellValues {};
        job.context.beforeSheet = store->workbook().activeSheet();
        job.dispatchSelectedCell = store->selectedCell();
        job.dispatchSelectedRange = store->selectedRange();
        return job;
    }
};

TEST_F(BulkPublish, TheSelectionFollowsTheResultClampedUnlessTheUserMovedIt)
{
    struct Case {
        const char* what;
        std::optional<CellAddress> start;
        std::optional<CellAddress> end;
        bool userMoves;
        CellAddress selected;
        CellRange range;
    };
    const SpreadsheetSheet table = store->workbook().activeSheet();
    const CellAddress last(table.rowCountHint(), table.columnCountHint());
    // Row and column 0 are raised to 1, and a missing end gives a range of one cell. An end at
    // (9000, 90) is pulled back to the table's last row and column, while the start (3, 2) stays.
    const QList<Case> cases {
        { "inside", CellAddress(2, 1), CellAddress(3, 2), false, CellAddress(2, 1),
            CellRange(CellAddress(2, 1), CellAddress(3, 2)) },
        { "row and column 0", CellAddress(0, 0), std::nullopt, false, CellAddress(1, 1),
            CellRange(CellAddress(1, 1), CellAddress(1, 1)) },
        { "beyond the table", CellAddress(3, 2), CellAddress(9000, 90), false, CellAddress(3, 2),
            CellRange(CellAddress(3, 2), last) },
        { "moved by the user", CellAddress(2, 1), CellAddress(3, 2), true, CellAddress(4, 3),
            CellRange(CellAddress(4, 3), CellAddress(4, 3)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts at (5, 4), which no case expects, so a selection that was never updated
        // would be noticed.
        storeContext(*store).setSelectedCell(CellAddress(5, 4));
        storeContext(*store).setSelectedRange(CellRange(CellAddress(5, 4), CellAddress(5, 4)));
        TableEditResult result = currentResult();
        result.selectionStart = c.start;
        result.selectionEnd = c.end;
        const QueuedTableEditJob job = jobFor(result);
        // The move comes after the job was built. The selection then differs from the one the job
        // recorded, and the result's own selection is ignored.
        if (c.userMoves) {
            storeContext(*store).setSelectedCell(CellAddress(4, 3));
            storeContext(*store).setSelectedRange(CellRange(CellAddress(4, 3), CellAddress(4, 3)));
        }
        storeAreas(*store).bulkEdits().publishTableEditResult(result, job);
        EXPECT_EQ(store->selectedCell(), c.selected);
        EXPECT_EQ(store->selectedRange(), c.range);
        // The formula text has to follow the selection, or it would show one cell's content while
        // another is selected.
        EXPECT_EQ(store->gridSession().formulaText(), memoryRaw(c.selected.row, c.selected.column));
    }
}

TEST_F(BulkPublish, AnUndoStepHoldsTheCellsWhenAskedAndTheLinksWhenThere)
{
    // Both replacements concern the same record and field: one linked record before, none after.
    const LinkedRecordReplacement before { QUuid::createUuid(), QUuid::createUuid(), { QUuid::createUuid() } };
    const LinkedRecordReplacement after { before.sourceRecordID, before.sourceFieldID, {} };
    const SheetCommand::CellSnapshots old { { CellAddress(2, 1), { Cell::fromRawValue(QStringLiteral("Item 1")) } } };
    struct Case {
        const char* what;
        RegisterUndo registerUndo;
        bool cells;
        bool links;
        bool recorded;
        bool recordsCells;
    };
    // The third case is the subtle one: links are recorded even though no undo was asked for, but
    // the step then holds no cells. The fourth shows that asking for undo without any change
    // records nothing.
    const QList<Case> cases {
        { "cells asked for", RegisterUndo::yes, true, false, true, true },
        { "cells not asked for", RegisterUndo::no, true, false, false, false },
        { "links without cells asked for", RegisterUndo::no, true, true, true, false },
        { "nothing", RegisterUndo::yes, false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so the stack's size is exactly 0 or 1 afterwards.
        storeContext(*store).clearUndoHistory();
        TableEditResult result = currentResult();
        // The step's action name follows from this status: "Cleared A2:B3" becomes "Clear".
        result.statusText = QStringLiteral("Cleared A2:B3");
        result.registerUndo = c.registerUndo;
        if (c.cells) {
            result.oldCells = old;
            result.newCells = { { CellAddress(2, 1), {} } };
        }
        if (c.links) {
            result.oldLinkReplacements = { before };
            result.newLinkReplacements = { after };
        }
        storeAreas(*store).bulkEdits().publishTableEditResult(result, jobFor(result));
        ASSERT_EQ(store->undoStack().size(), c.recorded ? 1 : 0);
        if (!c.recorded)
            continue;
        const SheetCommand& step = store->undoStack().first();
        EXPECT_EQ(step.actionName, QStringLiteral("Clear"));
        EXPECT_EQ(step.oldCells, c.recordsCells ? old : SheetCommand::CellSnapshots {});
        EXPECT_EQ(step.oldLinkReplacements.has_value(), c.links);
    }
}

TEST_F(BulkPublish, AResultForAProjectNoLongerOpenOnlyEndsItsBanner)
{
    TableEditResult result = currentResult();
    result.projectID = QUuid::createUuid();
    result.workbook = Workbook();
    // The banner carries the result's operation identifier, which ties the two together although
    // the project does not match.
    store->gridSession().setBulkTableEditState(
        BulkTableEditState { result.operationID, QStringLiteral("m"), {}, true });
    const qint64 revision = store->workbookRevision();
    storeAreas(*store).bulkEdits().publishTableEditResult(result, jobFor(result));
    EXPECT_FALSE(store->gridSession().bulkTableEditState());
    EXPECT_EQ(store->workbookRevision(), revision);
    // The status is still the one from opening the project, not the result's "Pasted cells".
    EXPECT_EQ(store->statusText(), QStringLiteral("Opened"));
    EXPECT_EQ(storeAreas(*store).bulkEdits().deferredBackgroundPublishWorkCount(), 0);
}

TEST_F(BulkPublish, DeferredPublishesEndOnceEachAndNotAfterTheyAreCancelledOrTheStoreIsGone)
{
    for (int i = 0; i < 3; ++i) {
        const TableEditResult result = currentResult();
        storeAreas(*store).bulkEdits().publishTableEditResult(result, jobFor(result));
    }
    // Counted before the event loop has run again, so all three publishes are still pending.
    EXPECT_EQ(storeAreas(*store).bulkEdits().deferredBackgroundPublishWorkCount(), 3);
    EXPECT_TRUE(passes.isEmpty()) << "the grid is drawn first";
    ASSERT_TRUE(waitUntil([&] { return storeAreas(*store).bulkEdits().deferredBackgroundPublishWorkCount() == 0; }));
    EXPECT_EQ(passes.size(), 3);

    const TableEditResult cancelled = currentResult();
    storeAreas(*store).bulkEdits().publishTableEditResult(cancelled, jobFor(cancelled));
    // Ending the bulk edit also drops the publish that was still waiting, so the count falls to 0
    // without a pass.
    store->closing().finishBulkTableEdit();
    EXPECT_EQ(storeAreas(*store).bulkEdits().deferredBackgroundPublishWorkCount(), 0);
    const TableEditResult gone = currentResult();
    storeAreas(*store).bulkEdits().publishTableEditResult(gone, jobFor(gone));
    // The store is destroyed with one publish still pending. The event loop then runs for a while,
    // so that a leftover callback would have its chance to fire.
    store.reset();
    runEventLoop(20);
    // Still the three passes from the beginning: neither the cancelled publish nor the one of the
    // destroyed store has run.
    EXPECT_EQ(passes.size(), 3);
}

} // namespace
} // namespace zavovoz::testing
