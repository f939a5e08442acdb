// The automation pass after a table edit: the record events an edit raises, the automations
// they run on the pass's copy of the workbook, the cells that changed, what is left to the
// app, and a cancelled pass that gives nothing.
#include "Automation/AutomationPass.h"

#include "AutomationEngineFixture.h"
#include "Formula/FormulaEngineRegistry.h"
#include "Model/CellStyle.h"
#include "Model/SheetCells.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

// The tests that run a pass share this setup. The callback ignores its action and answers false
// each time, so the outcomes depend only on the automations in the request.
AutomationPass makePass()
{
    return AutomationPass({}, [](const AutomationAction&) { return false; });
}

TEST(AutomationPassEvents, EditsRaiseOneEventPerChangedRecordRow)
{
    // Header row, then Ada (row 2), an empty record row (3) and Cy (4).
    const SpreadsheetSheet before = makeTable(3, {},
        { { QStringLiteral("Ada"), QStringLiteral("1"), QString() }, {},
            { QStringLiteral("Cy"), QString(), QString() } },
        true, 6);
    // Field IDs are listed by column from zero, so index 1 belongs to column 2 and index 2 to
    // column 3 of the cell addresses below.
    const QUuid score = before.fieldIDs().at(1);
    const QUuid note = before.fieldIDs().at(2);
    // Starts from a fresh copy of the table for each case, so edits do not pile up. An empty text
    // removes the cell instead of storing an empty one, which is how a case empties a record.
    const auto write = [&](QList<std::pair<CellAddress, QString>> cells) {
        SpreadsheetSheet after = before;
        for (const auto& [address, text] : cells) {
            if (text.isEmpty())
                after.mutableCells().remove(address);
            else
                after.mutableCells().insert(address, Cell::fromRawValue(text));
        }
        return after;
    };
    // Three indexes that each listen for one thing: new records, a change to any field, or a
    // change to the note field only. A case can thus show that an event is raised, and also that
    // it is withheld when nobody listens for it.
    ChangedCellAutomationTriggerIndex created;
    created.recordCreatedTableIDs.insert(before.id());
    ChangedCellAutomationTriggerIndex anyUpdate;
    anyUpdate.recordUpdatedAllFieldTableIDs.insert(before.id());
    ChangedCellAutomationTriggerIndex watchesNote;
    watchesNote.recordUpdatedFieldIDsByTableID.insert(before.id(), { note });
    using Kind = AutomationRunEventKind;

    // Several cells of one row make one event, its fields in column order however the addresses
    // came. Row 3 starts empty, so typing there creates a record and raises no update. Row 4 holds
    // only "Cy", so removing it empties the record, which is no update either. Row 1 is the
    // header, and row 9 lies past the records.
    const struct {
        const char* name;
        ChangedCellAutomationTriggerIndex index;
        QList<std::pair<CellAddress, QString>> cells;
        QList<std::pair<Kind, QList<QUuid>>> events;
    } cases[] = {
        { "two cells of one record, given out of order", anyUpdate,
            { { CellAddress(2, 3), QStringLiteral("n") }, { CellAddress(2, 2), QStringLiteral("2") } },
            { { Kind::recordUpdated, { score, note } } } },
        { "rows come out in ascending order", anyUpdate,
            { { CellAddress(4, 2), QStringLiteral("9") }, { CellAddress(2, 2), QStringLiteral("2") } },
            { { Kind::recordUpdated, { score } }, { Kind::recordUpdated, { score } } } },
        { "the same text again", anyUpdate, { { CellAddress(2, 1), QStringLiteral("Ada") } }, {} },
        { "typing into an empty record row", created, { { CellAddress(3, 1), QStringLiteral("Bo") } },
            { { Kind::recordCreated, {} } } },
        { "a new record is not an update", anyUpdate, { { CellAddress(3, 1), QStringLiteral("Bo") } }, {} },
        { "emptying a row", anyUpdate, { { CellAddress(4, 1), QString() } }, {} },
        { "the header row and rows past the records", anyUpdate,
            { { CellAddress(1, 1), QStringLiteral("Title") }, { CellAddress(9, 1), QStringLiteral("x") } }, {} },
        { "an unwatched field", watchesNote, { { CellAddress(2, 2), QStringLiteral("2") } }, {} },
        { "a watched field", watchesNote, { { CellAddress(2, 3), QStringLiteral("n") } },
            { { Kind::recordUpdated, { note } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The addresses keep the order of the case, so the sorting seen in the events has to come
        // from changedCellTriggers().
        QList<CellAddress> addresses;
        for (const auto& cell : c.cells)
            addresses.append(cell.first);
        const QList<AutomationRunTrigger> events
            = AutomationPass::changedCellTriggers(before, write(c.cells), addresses, c.index);
        QList<std::pair<Kind, QList<QUuid>>> seen;
        for (const AutomationRunTrigger& event : events) {
            seen.append({ event.eventKind, event.changedFieldIDs });
            // Events raised directly by an edit start at depth 0.
            EXPECT_EQ(event.depth, 0);
            EXPECT_EQ(event.tableID, before.id());
        }
        // Compares the whole list, so a surplus event, a missing one or a wrong order fails as
        // well as a wrong field.
        EXPECT_EQ(seen, c.events);
    }
}

// The fixture supplies a table, an edit of it and the automations that listen. Each test puts a
// request together from these and runs it through makePass().
class PassRuns : public ::testing::Test {
protected:
    // Both records already hold something, Ada in the first field and "x" in the third. Typing
    // into the first field of either row is therefore an update and not the creation of a record.
    PassRuns()
        : table(makeTable(3, {},
            { { QStringLiteral("Ada"), QString(), QString() }, { QString(), QString(), QStringLiteral("x") } }, true,
            8))
    {
    }

    // An edit of the first field of Ada; the automations listening are given.
    AutomationPassRequest editRequest(const QList<Automation>& automations, QList<qint64> rows = { 2 }) const
    {
        // The request carries both states: beforeSheet is the table as it was, and the workbook
        // already contains the edit. The pass compares the two at changedAddresses, so each edited
        // cell must be written and listed together.
        AutomationPassRequest request;
        request.projectID = QUuid::createUuid();
        request.beforeSheet = table;
        // The copy keeps the ID of the table, which ties beforeSheet to the sheet inside the
        // workbook. A test below breaks this link on purpose.
        SpreadsheetSheet after = table;
        for (const qint64 row : rows) {
            after.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("edited")));
            request.changedAddresses.append(CellAddress(row, 1));
        }
        request.workbook = makeWorkbook({ after });
        request.workbook.setAutomations(automations);
        // Built from the same automations as the workbook, so those that listen are found.
        // Clearing it afterwards leaves them in the workbook but unheard.
        request.triggerIndex = ChangedCellAutomationTriggerIndex::fromAutomations(automations);
        // Any number would do here: a test only checks that it comes back unchanged in the result.
        request.expectedWorkbookRevision = 7;
        return request;
    }

    // An automation that writes the value into one field of the record whose update started it.
    // Columns count from one as in cell addresses, so column 2 becomes field index 1, and 0 is not
    // allowed.
    Automation writing(const QString& value, qint64 column = 2) const
    {
        AutomationAction step = makeStep(AutomationActionKind::updateField);
        step.targetFieldID = table.fieldIDs().at(column - 1);
        step.valueTemplate = value;
        return makeAutomation(makeTrigger(AutomationTriggerKind::recordUpdated, table.id()), { step });
    }

    // An automation whose only step shows a notification. It listens for the same update as
    // writing(), so the two differ only in what they do.
    Automation notifying() const
    {
        AutomationAction step = makeStep(AutomationActionKind::showNotification);
        step.valueTemplate = QStringLiteral("Edited");
        return makeAutomation(makeTrigger(AutomationTriggerKind::recordUpdated, table.id()), { step });
    }

    SpreadsheetSheet table;
};

TEST_F(PassRuns, AutomationsWriteTheCopyAndReportTheChangedCells)
{
    const AutomationPassRequest request = editRequest({ writing(QStringLiteral("done")) });
    const std::optional<AutomationPassResult> result = makePass().run(request);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->expectedWorkbookRevision, 7);
    // The pass works on its own copy: the value is in workbook, while beforeWorkbook still has an
    // empty cell in the same place. The request itself is passed as const.
    EXPECT_EQ(rawAt(result->workbook.sheets().at(0), 2, 2), QStringLiteral("done"));
    EXPECT_EQ(rawAt(result->beforeWorkbook.sheets().at(0), 2, 2), std::nullopt);
    // The automation's own write is an update of the table it listens to, yet only the event of
    // the edit has an outcome here.
    ASSERT_EQ(result->outcomes.size(), 1);
    EXPECT_EQ(result->outcomes.at(0).summary.appliedCount, 1);
    const AutomationCellChanges::TableCells& written = result->combinedChanges.newCells.value(table.id());
    // Only the cell the automation wrote is listed. The edit at row 2, column 1 was there before
    // the pass began and is not one of its changes.
    ASSERT_EQ(written.keys(), QList<CellAddress> { CellAddress(2, 2) });
    EXPECT_EQ(written.first()->rawValue, QStringLiteral("done"));
    // An old value of nullopt stands for a cell that was empty, so undoing the change would mean
    // removing the cell.
    EXPECT_EQ(result->combinedChanges.oldCells.value(table.id()).value(CellAddress(2, 2)), std::nullopt);
}

// The next chunk of a pass and its history start from the content a pass leaves: a table it
// found without formulas stays known so for that content past the notes of later writes,
// and one it wrote a formula into is not.
TEST_F(PassRuns, ATableLeftWithoutFormulasStaysKnownForTheContentThePassLeaves)
{
    // The registry is shared by the whole process, so what this test notes in it outlives the test
    // unless it is removed.
    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    for (const bool writesFormula : { false, true }) {
        SCOPED_TRACE(writesFormula);
        const std::optional<AutomationPassResult> result
            = makePass().run(editRequest({ writing(writesFormula ? QStringLiteral("=1+1") : QStringLiteral("done")) }));
        ASSERT_TRUE(result);
        const SpreadsheetSheet& left = result->workbook.sheets().at(0);
        // A separate copy with the same ID. Writing to it moves its own cells revision on, while
        // left keeps the one the pass ended with.
        SpreadsheetSheet later = left;
        // Fifty later revisions are noted under the same table ID. The note for the revision the
        // pass left must not be pushed out by them.
        for (int write = 0; write < 50; ++write) {
            later.mutableCells().insert(CellAddress(3, 2), Cell::fromRawValue(QString::number(write)));
            registry.noteFormulaFree(later.id(), later.cellsRevision());
        }
        // Knowledge is held per table and revision. After "done" the content is known to be free
        // of formulas; after "=1+1" it must not be, whatever was noted for the later revisions.
        EXPECT_EQ(registry.isKnownFormulaFree(left.id(), left.cellsRevision()), !writesFormula);
        if (writesFormula) {
            // The formula is already worked out when the pass returns, so the cell gives 2 without
            // another calculation.
            EXPECT_EQ(left.cells().cell(CellAddress(2, 2))->computedValue(), QStringLiteral("2"));
        }
        // Both rounds use the same table ID, so the entry is cleared here to keep the first round
        // from affecting the second.
        registry.removeGraphs({ left.id() });
    }
}

TEST_F(PassRuns, AutomationsThatRunInTheAppAreHandedBackNotRun)
{
    // Kept in a variable so that its ID can be compared with the automation that comes back.
    const Automation app = notifying();
    const std::optional<AutomationPassResult> result = makePass().run(editRequest({ app }));

    ASSERT_TRUE(result);
    ASSERT_EQ(result->outcomes.size(), 1);
    // The event still has an outcome, but nothing counts as matched there: the automation is
    // listed in appRunAutomations for the app to run. The pass itself shows no notification and
    // changes no cell, as the last two checks confirm.
    EXPECT_EQ(result->outcomes.at(0).summary.matchedCount, 0);
    ASSERT_EQ(result->outcomes.at(0).appRunAutomations.size(), 1);
    EXPECT_EQ(result->outcomes.at(0).appRunAutomations.at(0).id, app.id);
    EXPECT_TRUE(result->notifications.isEmpty());
    EXPECT_TRUE(result->combinedChanges.isEmpty());
}

TEST_F(PassRuns, LaterEventsSeeWhatEarlierOnesWrote)
{
    // Ada's row and the record below it are both edited. A record-creating automation, which
    // these edits do not start, makes the pass keep each event's workbooks.
    AutomationAction create = makeStep(AutomationActionKind::createRecord);
    // The step needs a target table: without one, a result of this kind leaves the changed tables
    // unknown, as a test below shows.
    create.targetTableID = table.id();
    const Automation creating
        = makeAutomation(makeTrigger(AutomationTriggerKind::recordCreated, table.id()), { create });
    for (const bool withCreating : { false, true }) {
        SCOPED_TRACE(withCreating);
        QList<Automation> automations { writing(QStringLiteral("done")) };
        if (withCreating)
            automations.append(creating);
        const std::optional<AutomationPassResult> result = makePass().run(editRequest(automations, { 2, 3 }));

        ASSERT_TRUE(result);
        ASSERT_EQ(result->outcomes.size(), 2);
        // One cell for each record, (2,2) and (3,2), so the changes of both events are joined
        // under the same table.
        EXPECT_EQ(result->combinedChanges.newCells.value(table.id()).size(), 2);
        EXPECT_EQ(result->keepsEventWorkbooks, withCreating);
        // The workbooks of the single events are kept only when a record-creating automation is
        // present, so there is nothing to compare without it.
        if (!withCreating)
            continue;
        // The states form a chain: the first event starts from the pass's beforeWorkbook, the
        // second from what the first left, and the last state is the resulting workbook. A break
        // in it would mean that an event worked on old content.
        EXPECT_EQ(result->outcomes.at(0).beforeWorkbook, result->beforeWorkbook);
        EXPECT_EQ(result->outcomes.at(1).beforeWorkbook, result->outcomes.at(0).afterWorkbook);
        EXPECT_EQ(result->outcomes.at(1).afterWorkbook, result->workbook);
    }
}

TEST_F(PassRuns, CancelledPassGivesNothing)
{
    const AutomationPassRequest request = editRequest({ writing(QStringLiteral("done")) }, { 2, 3 });
    // With two events the pass must ask at least three times. Allowing 0, 1 or 2 checks stops it
    // at the first, second or third question, so it is also cancelled after part of the work may
    // be done.
    for (const int allowedChecks : { 0, 1, 2 }) {
        SCOPED_TRACE(allowedChecks);
        int checks = 0;
        // The callback says no for the first allowedChecks calls and yes from then on. With 1
        // allowed, the first call compares 0 with 1 and goes on, and the second compares 1 with 1
        // and cancels.
        const std::optional<AutomationPassResult> result
            = makePass().run(request, [&checks, allowedChecks] { return checks++ >= allowedChecks; });
        // A cancelled pass returns nullopt and not a partial result, so nobody can apply half of
        // it.
        EXPECT_FALSE(result);
    }
}

TEST_F(PassRuns, EditedTableGoneOrNothingListeningLeavesTheWorkbookAlone)
{
    AutomationPassRequest gone = editRequest({ writing(QStringLiteral("done")) });
    // The new ID matches no sheet in the workbook, just as if the table had been deleted since the
    // edit.
    gone.beforeSheet.setId(QUuid::createUuid());
    AutomationPassRequest unheard = editRequest({ writing(QStringLiteral("done"), 2) });
    // The automation stays in the workbook, but the empty index says that nobody listens, and the
    // pass goes by the index.
    unheard.triggerIndex = {};
    for (const AutomationPassRequest& request : { gone, unheard }) {
        const std::optional<AutomationPassResult> result = makePass().run(request);
        // Having nothing to do is still a finished pass: there is a result, unlike after a
        // cancellation, and it hands the workbook back equal to the one given.
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->outcomes.isEmpty());
        EXPECT_TRUE(result->combinedChanges.isEmpty());
        EXPECT_EQ(result->workbook, request.workbook);
    }
}

TEST(AutomationPassTables, ChangedTablesAreUnknownWhenAResultCannotTellThem)
{
    const QUuid table = QUuid::createUuid();
    // The base for the other results: an update whose table is known from its trigger. Each copy
    // below changes one thing about the one it is made from.
    AutomationRunResult update;
    update.action = makeStep(AutomationActionKind::updateField);
    update.trigger.tableID = table;
    AutomationRunResult createWithout = update;
    // Creating a record may touch another table than the trigger's, and no target table is set
    // here, so the result cannot tell which one changed.
    createWithout.action = makeStep(AutomationActionKind::createRecord);
    AutomationRunResult withoutStep = update;
    withoutStep.action.reset();
    AutomationRunResult refused = withoutStep;
    // A refused run changed nothing, so it adds no table and does no harm even though its action
    // is missing.
    refused.status = AutomationRunStatus::skippedInvalid;

    EXPECT_EQ(AutomationPass::changedTableIDs({ update, refused }), QSet<QUuid> { table });
    // One result that cannot tell is enough to make the whole answer nullopt, even though the
    // table of the other is known. An empty set would wrongly mean that nothing changed.
    EXPECT_EQ(AutomationPass::changedTableIDs({ update, createWithout }), std::nullopt);
    EXPECT_EQ(AutomationPass::changedTableIDs({ withoutStep }), std::nullopt);
}

// Tables of more than one block of rows: every change is found, whichever block and column
// it lies in, and equal cells in blocks the tables no longer share are not reported.
TEST(AutomationPassTables, ChangedCellSnapshotsFindEveryChangeAcrossBlocks)
{
    // Enough rows to spread over several blocks. Rows 2 to 1200 are filled in two columns; the
    // third column and the rows above 1200 stay empty for the cell added below.
    SpreadsheetSheet table = makeTable(3, {}, {}, true, 1300);
    for (qint64 row = 2; row <= 1200; ++row) {
        table.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("a%1").arg(row)));
        table.mutableCells().insert(CellAddress(row, 2), Cell::fromRawValue(QStringLiteral("b%1").arg(row)));
    }
    const Workbook before = makeWorkbook({ table });
    // A copy of the workbook to edit, with the same table ID, so the two states can be compared
    // table by table.
    Workbook after = before;
    SheetCells& cells = after.mutableSheets()[0].mutableCells();
    // The edits cover each kind of change: new text, a removed cell, a cell added where there was
    // none, and a style alone. Their rows, 3, 700, 1100 and 1250, lie far apart and they use all
    // three columns.
    cells.insert(CellAddress(700, 2), Cell::fromRawValue(QStringLiteral("changed")));
    cells.remove(CellAddress(3, 1));
    cells.insert(CellAddress(1250, 3), Cell::fromRawValue(QStringLiteral("new")));
    Cell styled = cells.value(CellAddress(1100, 1));
    // The text stays the same and only a style is set, so comparing the raw values alone would
    // miss this change.
    styled.setStyle(CellStyle {});
    cells.insert(CellAddress(1100, 1), styled);
    // Written again with what it held: its block is copied, its cells are equal.
    cells.insert(CellAddress(10, 2), Cell::fromRawValue(QStringLiteral("b10")));

    // The last argument names no tables, which is also the answer changedTableIDs() gives when it
    // cannot tell. The changes must then be found by comparing the workbooks.
    const AutomationCellChanges changes = AutomationPass::changedCellSnapshots(before, after, std::nullopt);
    // Old and new list the same four addresses, with nullopt on the side where the cell does not
    // exist: old for the added (1250,3), new for the removed (3,1). The rewritten (10,2) is in
    // neither.
    const AutomationCellChanges::TableCells expectedOld { { CellAddress(3, 1),
                                                              before.sheets().at(0).cells().value(CellAddress(3, 1)) },
        { CellAddress(700, 2), before.sheets().at(0).cells().value(CellAddress(700, 2)) },
        { CellAddress(1100, 1), before.sheets().at(0).cells().value(CellAddress(1100, 1)) },
        { CellAddress(1250, 3), std::nullopt } };
    const AutomationCellChanges::TableCells expectedNew { { CellAddress(3, 1), std::nullopt },
        { CellAddress(700, 2), Cell::fromRawValue(QStringLiteral("changed")) }, { CellAddress(1100, 1), styled },
        { CellAddress(1250, 3), Cell::fromRawValue(QStringLiteral("new")) } };
    EXPECT_EQ(changes.oldCells.value(table.id()), expectedOld);
    EXPECT_EQ(changes.newCells.value(table.id()), expectedNew);
    // Comparing a workbook with itself must give an empty result, not a table entry without cells.
    EXPECT_TRUE(AutomationPass::changedCellSnapshots(before, before, std::nullopt).isEmpty());
}

} // namespace
