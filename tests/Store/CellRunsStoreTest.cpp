// The store's URL-check and AI prompt runs on a real project file: the jobs of a selection,
// status texts from start to finish, per-cell states, results written, saved and undone one
// step at a time, answers dropped as stale after an edit, refusals and Cancel.
#include "CellRunFakes.h"
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Store/Editing/CellEditing.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Undo/UndoManager.h"
#include "Store/Views/StoreViews.h"

namespace zavovoz::testing {
namespace {

// Columns A to D, in the order of the fields that createProject passes to typedTable; the formulas
// in the tests name the site column as A.
enum RunColumn : qint64 { siteColumn = 1, checkColumn, promptColumn, noteColumn };

// Drives the runs through the store's own StoreCellRuns, with a checker the tests answer and a
// model that follows a script, so each test decides when and how a result comes in.
class CellRuns : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = runsStore({ checker, [model = model] { return model; } });
        // Lets the tests undo through the manager, as the user's Undo would, and not by calling
        // the store's history.
        store->setNativeUndoManager(&manager);
    }

    // The store owns the StoreCellRuns made here and runs is a plain pointer to it, so it follows
    // the store built last. Assigning a new store ends the previous object, and runs already
    // points to the new one by then.
    std::unique_ptr<SpreadsheetStore> runsStore(StoreCellRuns::Overrides overrides)
    {
        return builder()
            .autosave(StoreBuilder::Autosave::longWaits)
            .cellRuns([this, overrides](StoreContext& context) {
                auto made = std::make_unique<StoreCellRuns>(context, overrides);
                runs = made.get();
                return made;
            })
            .build();
    }

    // Sites, checks of them and prompts over them, rows 2 to `rows` + 1.
    QUuid createProject(const QList<QPair<QString, QString>>& siteAndCheck, const QStringList& prompts = {})
    {
        SpreadsheetSheet table = typedTable(QStringLiteral("Links"),
            { { QStringLiteral("Site"), SheetColumnType::text }, { QStringLiteral("Check"), SheetColumnType::text },
                { QStringLiteral("Prompt"), SheetColumnType::text },
                { QStringLiteral("Note"), SheetColumnType::text } });
        table.ensureStableIdentifiers();
        // Entry i goes to row i + 2, below the header; the first site is A2.
        for (qsizetype i = 0; i < siteAndCheck.size(); ++i) {
            table.mutableCells().insert(CellAddress(i + 2, siteColumn), Cell::fromRawValue(siteAndCheck.at(i).first));
            // An empty check leaves the cell out altogether instead of storing an empty text.
            if (!siteAndCheck.at(i).second.isEmpty())
                table.mutableCells().insert(
                    CellAddress(i + 2, checkColumn), Cell::fromRawValue(siteAndCheck.at(i).second));
        }
        for (qsizetype i = 0; i < prompts.size(); ++i)
            table.mutableCells().insert(CellAddress(i + 2, promptColumn), Cell::fromRawValue(prompts.at(i)));
        // The longer list decides, plus one for the header: four sites make five rows, and the 40
        // sites of the sorted test end at row 41.
        table.setRowCountHint(std::max(siteAndCheck.size(), prompts.size()) + 1);
        // Repeated once the row count is settled, because the state helpers look cells up by
        // record identifier and need one for each row.
        table.ensureStableIdentifiers();
        return repository->createProject(Workbook(1, QStringLiteral("Runs"), { table }, 0, {}, {}));
    }
    SpreadsheetSheet table() const { return store->workbook().activeSheet(); }
    QString shown(qint64 row, qint64 column) const { return table().displayValue(row, column); }
    // Translates a table row into the record and field identifiers that key the states. The row is
    // the table's, not the view's, and a cell without a state gives a default one.
    CheckURLCellRunState checkState(qint64 row) const
    {
        const SpreadsheetSheet sheet = table();
        return store->checkURLRun().checkURLCellRunStatesByCell().value(
            TableCellKey { *sheet.recordID(row), *sheet.fieldID(checkColumn) });
    }
    AICellRunState aiState(qint64 row) const
    {
        const SpreadsheetSheet sheet = table();
        return store->aiRun().aiCellRunStatesByCell().value(
            TableCellKey { *sheet.recordID(row), *sheet.fieldID(promptColumn) });
    }
    // Takes positions in the view, which differ from table rows as soon as a sort is active.
    void select(qint64 top, qint64 left, qint64 bottom, qint64 right)
    {
        store->selection().selectCell(ViewCell(top, left), ViewCell(bottom, right));
    }
    // Asks the runner and not the run model, since a cancelled run still counts as running here
    // until its outstanding checks have come back.
    bool checkURLDone() const { return !runs->isCheckURLRunning(); }
    bool aiDone() const { return !runs->isLocalAIRunning(); }

    std::shared_ptr<HeldCheckURLPerformer> checker = std::make_shared<HeldCheckURLPerformer>();
    std::shared_ptr<ScriptedLocalAIModel> model = std::make_shared<ScriptedLocalAIModel>();
    // Null until runsStore has built a store, which SetUp does first.
    StoreCellRuns* runs = nullptr;
    UndoManager manager;
};

TEST_F(CellRuns, CellsNamingOneURLShareOneCheckAndUndoRestoresThem)
{
    const QUuid projectID = createProject({ { "example.test", "=CHECKURL(A2)" }, { "x", "=CHECKURL(\"example.test\")" },
        { "x", "=checkurl(\"https://example.test\")" } });
    openLoaded(projectID);
    // The selection also covers the site column; the count of 3 shows that only the CHECKURL cells
    // become jobs.
    select(2, siteColumn, 4, checkColumn);
    runs->runCheckURLForSelection();
    EXPECT_EQ(store->statusText(), QStringLiteral("Checking URLs 0 of 3"));
    ASSERT_EQ(checker->checks.size(), 1);
    EXPECT_EQ(checker->checks.first().first, QStringLiteral("https://example.test"));
    // A cell whose address is already being checked for another cell is shown as running too, not
    // as waiting.
    EXPECT_EQ(checkState(3).phase, CellRunPhase::running);
    // A 404 is still an answer from the server, so it counts as reachable and the cell shows the
    // code.
    checker->answer(CheckURLOutcome::reachedWith(404));
    ASSERT_TRUE(waitUntil([&] { return checkURLDone(); }));
    EXPECT_EQ(store->statusText(), QStringLiteral("CHECKURL finished: 3 reachable, 0 offline"));
    for (qint64 row : { 2, 3, 4 }) {
        EXPECT_EQ(shown(row, checkColumn), QStringLiteral("404"));
        EXPECT_EQ(checkState(row).phase, CellRunPhase::done);
    }
    EXPECT_FALSE(store->checkURLRun().isCheckURLRunActive());
    // One answer wrote three cells, and they form one undo step.
    ASSERT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Run CHECKURL"));
    save();
    EXPECT_EQ(reopenedProject(projectID).activeSheet().displayValue(3, checkColumn), QStringLiteral("404"));

    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(shown(3, checkColumn), QStringLiteral("=CHECKURL(\"example.test\")"));
    // The raw value is compared as well, so the formula itself must be back and not merely its
    // text on display.
    EXPECT_EQ(table().rawValue(3, checkColumn), QStringLiteral("=CHECKURL(\"example.test\")"));
}

TEST_F(CellRuns, ASortedViewChecksTheURLsOfTheRecordsItShows)
{
    // More records than a table the grid orders from memory: the grid shows a page of the file.
    QList<QPair<QString, QString>> sites;
    // Numbers are padded to two digits so that sorting as text gives the numeric order. Site n is
    // in row n + 1: site01 is checked by =CHECKURL(A2), site40 by =CHECKURL(A41).
    for (int number = 1; number <= 40; ++number)
        sites.append({ QStringLiteral("site%1.test").arg(number, 2, 10, QLatin1Char('0')),
            QStringLiteral("=CHECKURL(A%1)").arg(number + 1) });
    const QUuid projectID = createProject(sites);
    openLoaded(projectID);
    store->views().sortByColumn(siteColumn, ViewSortDirection::descending);
    const QUuid last = *table().recordID(41);
    // The sorted page is read after the sort call returns. Selecting before it arrives would pick
    // a row of the old order, so the test waits for the last record to come first.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<TableDataWindow>& page = store->activeTableDataWindow();
        return page && !page->rows.isEmpty() && page->rows.first().id == last;
    }));

    // The first row shown is site40's, the table's last record.
    select(2, checkColumn, 2, checkColumn);
    runs->runCheckURLForSelection();
    ASSERT_EQ(checker->checks.size(), 1);
    EXPECT_EQ(checker->checks.first().first, QStringLiteral("https://site40.test"));
    EXPECT_EQ(checkState(41).phase, CellRunPhase::running);
    checker->answer(CheckURLOutcome::reachedWith(200));
    ASSERT_TRUE(waitUntil([&] { return checkURLDone(); }));
    EXPECT_EQ(shown(41, checkColumn), QStringLiteral("200"));
    // Row 2 of the table is where the result would have gone if the view position had been taken
    // for a table row.
    EXPECT_EQ(shown(2, checkColumn), QStringLiteral("=CHECKURL(A2)"));
}

TEST_F(CellRuns, OfflineAndStaleResultsAndTheFinalCount)
{
    const QUuid projectID = createProject({ { "a.test", "=CHECKURL(A2)" }, { "b.test", "=CHECKURL(A3)" },
        { "c.test", "=CHECKURL(A4)" }, { "d.test", "=CHECKURL(A5)" } });
    openLoaded(projectID);
    select(2, checkColumn, 5, checkColumn);
    runs->runCheckURLForSelection();
    // Four different addresses, so nothing is shared and each cell has its own check.
    ASSERT_EQ(checker->checks.size(), 4);
    // The referenced site changes while its check is out: its answer no longer fits.
    store->editing().setCellValue(QStringLiteral("e.test"), ViewCell(5, siteColumn));
    // Answers go to the oldest check first, so these four belong to rows 2, 3, 4 and 5 in turn.
    checker->answer(CheckURLOutcome::reachedWith(200));
    checker->answer(CheckURLOutcome::reachedWith(301));
    checker->answer(CheckURLOutcome::failedWith(QStringLiteral("Could not reach host")));
    checker->answer(CheckURLOutcome::reachedWith(200));
    ASSERT_TRUE(waitUntil([&] { return checkURLDone(); }));
    // The stale answer is in neither number, so the text accounts for three of the four cells.
    EXPECT_EQ(store->statusText(), QStringLiteral("CHECKURL finished: 2 reachable, 1 offline"));
    EXPECT_EQ(shown(4, checkColumn), QStringLiteral("#OFFLINE"));
    // The cell shows the fixed text #OFFLINE, while the reason is kept in the run state.
    EXPECT_EQ(checkState(4), (CheckURLCellRunState { CellRunPhase::failed, QStringLiteral("Could not reach host") }));
    EXPECT_EQ(checkState(5).phase, CellRunPhase::stale);
    EXPECT_EQ(shown(5, checkColumn), QStringLiteral("=CHECKURL(A5)"));
    // The counts after the total add up to it, 2 + 1 + 0 + 1 = 4: progress includes the stale cell
    // that the status text passes over.
    EXPECT_EQ(store->checkURLRun().checkURLRunProgress(), (CheckURLRunProgress { 4, 2, 1, 0, 1 }));
}

TEST_F(CellRuns, RefusalsCancelAndTheWindDown)
{
    // Without a document nothing happens, not even a status text.
    store->setStatusText(QStringLiteral("Before"));
    runs->startCheckURLRun({ TableCell(TableRow(2), checkColumn) }, QStringLiteral("Select CHECKURL cells first"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Before"));

    const QUuid projectID
        = createProject({ { "a.test", "=CHECKURL(A2)" }, { "b.test", "=CHECKURL(A3)" }, { "plain", "" } });
    openLoaded(projectID);
    // Row 4 has a site but no check, so the selection yields no job and the run is refused with
    // its own hint.
    select(4, siteColumn, 4, checkColumn);
    runs->runCheckURLForSelection();
    EXPECT_EQ(store->statusText(), QStringLiteral("Select CHECKURL cells first"));

    // The second argument is the status for a call that finds no job; these calls have jobs or are
    // refused earlier, so "unused" must not show up.
    runs->startCheckURLRun(
        { TableCell(TableRow(2), checkColumn), TableCell(TableRow(3), checkColumn) }, QStringLiteral("unused"));
    runs->startCheckURLRun({ TableCell(TableRow(2), checkColumn) }, QStringLiteral("unused"));
    EXPECT_EQ(store->statusText(), QStringLiteral("CHECKURL is already running"));
    // Cancel marks both cells at once, though neither check has been answered.
    runs->cancelCheckURLRun();
    EXPECT_EQ(store->statusText(), QStringLiteral("CHECKURL cancelled"));
    EXPECT_EQ(checkState(2).phase, CellRunPhase::cancelled);
    EXPECT_EQ(checkState(3).phase, CellRunPhase::cancelled);
    // Still winding down: a new run waits for the old one's end.
    runs->startCheckURLRun({ TableCell(TableRow(2), checkColumn) }, QStringLiteral("unused"));
    EXPECT_EQ(store->statusText(), QStringLiteral("CHECKURL is already running"));
    // The cancelled run ends when its outstanding checks have reported back, so they are answered
    // here, and these late answers must change nothing.
    while (!checker->checks.isEmpty())
        checker->answer(CheckURLOutcome::reachedWith(200));
    ASSERT_TRUE(waitUntil([&] { return checkURLDone(); }));
    // The end of the run must not replace the cancel text with a count of results.
    EXPECT_EQ(store->statusText(), QStringLiteral("CHECKURL cancelled"));
    EXPECT_EQ(shown(2, checkColumn), QStringLiteral("=CHECKURL(A2)"));
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_FALSE(store->checkURLRun().isCheckURLRunActive());
}

TEST_F(CellRuns, PromptsOfTheSelectionRunInOrderAndUndoOneAnswerAtATime)
{
    // Set before the run starts, because the model takes its answers from this list while the run
    // is going.
    model->script = { QStringLiteral("Pen summary"), QStringLiteral("Cup summary") };
    const QUuid projectID = createProject({ { "Pen", "" }, { "Cup", "" } },
        { QStringLiteral("=AI.PROMPT(\"Sum up\", A2)"), QStringLiteral("=AI.PROMPT(\"Sum up\", A3)") });
    openLoaded(projectID);
    select(2, siteColumn, 3, promptColumn);
    runs->runLocalAIForSelection();
    // Read before the event loop turns, so no answer has been counted yet.
    EXPECT_EQ(store->statusText(), QStringLiteral("Running Local AI 0 of 2"));
    EXPECT_TRUE(store->aiRun().isLocalAIRunActive());
    ASSERT_TRUE(waitUntil([&] { return aiDone(); }, 20000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Local AI finished: 2 completed, 0 failed"));
    const QStringList prompts = model->requests();
    ASSERT_EQ(prompts.size(), 2);
    // The prompt sent carries the address and the value of the cell it refers to, so each request
    // can be matched to its row; their sequence shows that the prompts ran from top to bottom.
    EXPECT_TRUE(prompts.at(0).contains(QStringLiteral("Input:\nA2: Pen\n")));
    EXPECT_TRUE(prompts.at(1).contains(QStringLiteral("Input:\nA3: Cup\n")));
    EXPECT_EQ(shown(2, promptColumn), QStringLiteral("Pen summary"));
    // Beside its text the cell keeps a result with the output and the model's name, here the one
    // ScriptedLocalAIModel reports.
    const std::optional<AICellResult> result = table().cells().value(CellAddress(2, promptColumn)).aiResult();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->output(), QStringLiteral("Pen summary"));
    EXPECT_EQ(result->modelID(), QStringLiteral("scripted"));
    EXPECT_EQ(aiState(3).phase, CellRunPhase::done);
    EXPECT_EQ(store->aiRun().aiRunProgress(), (AIRunProgress { 2, 2, 0, 0, 0 }));
    // Each answer is a step of its own, unlike the three cells that shared one URL check.
    ASSERT_EQ(store->undoStack().size(), 2);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Run Local AI"));
    save();
    EXPECT_EQ(reopenedProject(projectID).activeSheet().displayValue(3, promptColumn), QStringLiteral("Cup summary"));

    // Takes back the second answer alone: row 3 has its prompt again and no stored result, row 2
    // keeps its summary.
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(shown(3, promptColumn), QStringLiteral("=AI.PROMPT(\"Sum up\", A3)"));
    EXPECT_FALSE(table().cells().value(CellAddress(3, promptColumn)).aiResult().has_value());
    EXPECT_EQ(shown(2, promptColumn), QStringLiteral("Pen summary"));
}

TEST_F(CellRuns, AnAnswerAfterItsInputChangedIsDroppedAsStale)
{
    // The model takes its scripted text at once but holds it back, which leaves time to change the
    // input while the request is out.
    model->held = true;
    model->script = { QStringLiteral("old answer"), QStringLiteral("!The model stopped.") };
    const QUuid projectID = createProject({ { "Pen", "" }, { "Cup", "" } },
        { QStringLiteral("=AI.PROMPT(\"Sum up\", A2)"), QStringLiteral("=AI.PROMPT(\"Sum up\", A3)") });
    openLoaded(projectID);
    runs->startLocalAIRun(
        { TableCell(TableRow(2), promptColumn), TableCell(TableRow(3), promptColumn) }, QStringLiteral("unused"));
    // Waits until the first request is inside the model. The second prompt is still queued then,
    // since prompts run one after another.
    ASSERT_TRUE(waitUntil([&] { return model->requests().size() == 1; }, 20000));
    EXPECT_EQ(aiState(2).phase, CellRunPhase::running);
    EXPECT_EQ(aiState(3).phase, CellRunPhase::queued);
    runs->startLocalAIRun({ TableCell(TableRow(2), promptColumn) }, QStringLiteral("unused"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Local AI is already running"));
    // A2 is the input of the prompt now running, so the answer on its way was made for Pen and no
    // longer fits.
    store->editing().setCellValue(QStringLiteral("Pencil"), ViewCell(2, siteColumn));
    // One permit per request. The second may be given early: the semaphore keeps it until the
    // prompt of row 3 asks.
    model->release();
    model->release();
    ASSERT_TRUE(waitUntil([&] { return aiDone(); }, 20000));
    EXPECT_EQ(aiState(2).phase, CellRunPhase::stale);
    EXPECT_EQ(shown(2, promptColumn), QStringLiteral("=AI.PROMPT(\"Sum up\", A2)"));
    // The exclamation mark makes the scripted model fail, and the text after it ends up as the
    // cell's error. One dropped answer and one failure do not stop the run from finishing.
    EXPECT_EQ(aiState(3), (AICellRunState { CellRunPhase::failed, QStringLiteral("The model stopped.") }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Local AI finished: 0 completed, 1 failed"));
    // The stale cell is counted in the progress, though the status text names neither it nor a
    // total.
    EXPECT_EQ(store->aiRun().aiRunProgress(), (AIRunProgress { 2, 0, 1, 0, 1 }));
}

TEST_F(CellRuns, CancelStopsTheRunAndMarksItsCells)
{
    // No permit is released in this test, so the model's wait can end only through the
    // cancellation it polls for.
    model->held = true;
    const QUuid projectID = createProject({ { "Pen", "" }, { "Cup", "" }, { "Ink", "" } },
        { QStringLiteral("=AI.PROMPT(\"Sum up\", A2)"), QStringLiteral("=AI.PROMPT(\"Sum up\", A3)"),
            QStringLiteral("=AI.PROMPT(\"Sum up\", A4)") });
    openLoaded(projectID);
    select(2, promptColumn, 4, promptColumn);
    runs->runLocalAIForSelection();
    ASSERT_TRUE(waitUntil([&] { return model->requests().size() == 1; }, 20000));
    runs->cancelLocalAIRun();
    EXPECT_EQ(store->statusText(), QStringLiteral("Local AI cancelled"));
    // Holds at once for the running prompt and for the two that were still queued.
    for (qint64 row : { 2, 3, 4 })
        EXPECT_EQ(aiState(row).phase, CellRunPhase::cancelled);
    ASSERT_TRUE(waitUntil([&] { return aiDone(); }, 20000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Local AI cancelled"));
    // Checked after the run has ended: the queued prompts of rows 3 and 4 did not reach the model.
    EXPECT_EQ(model->requests().size(), 1);
    EXPECT_FALSE(store->aiRun().isLocalAIRunActive());
    EXPECT_TRUE(store->undoStack().isEmpty());
}

TEST_F(CellRuns, WithoutARunnableModelTheSetupIsAskedFor)
{
    // Replaces the store from SetUp by one without a checker or model override; runs now points to
    // the new store's runner.
    store = runsStore({});
    int asked = 0;
    runs->setRequestLocalAISetup([&](const QString&) { ++asked; });
    const QUuid projectID = createProject({ { "Pen", "" } });
    openLoaded(projectID);
    // Typing a complete prompt tries to run it by itself, so the request for the set-up comes
    // without a separate run call.
    store->editing().setCellValue(QStringLiteral("=AI.PROMPT(\"Sum up\", A2)"), ViewCell(2, promptColumn));
    EXPECT_EQ(store->statusText(), QStringLiteral("Set up Local AI to run this cell"));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(store->aiRun().isLocalAIRunActive());
    select(2, siteColumn, 2, siteColumn);
    runs->runLocalAIForSelection();
    // The selection has no prompt, and that is reported in place of the missing model.
    EXPECT_EQ(store->statusText(), QStringLiteral("Select AI.PROMPT cells first"));
}

} // namespace
} // namespace zavovoz::testing
