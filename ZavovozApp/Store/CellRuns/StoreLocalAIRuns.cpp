// The store's AI prompt runs: jobs from the cells, the backend of the run, one job at a time
// on the queue's thread, every answer one undo step unless its cell changed meanwhile.
#include "Store/CellRuns/StoreCellRuns.h"

#include "AI/ActiveLocalAIModel.h"
#include "AI/MockLocalAIModel.h"
#include "CellRuns/AIPromptParser.h"
#include "CellRuns/CellRunSources.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Services/LocalAIMockSwitch.h"
#include "Store/Services/LocalModelServices.h"
#include "Store/Undo/StoreUndoHistory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>

namespace zavovoz {

namespace {

using AIRuns = CellRunKind<LocalAIRunTraits>;

} // namespace

bool StoreCellRuns::usesMockLocalAI() { return usesMockLocalAIBackend(); }

// Makes one job per distinct cell, in the order given. Unlike URL checks, two cells with the same
// prompt are not merged, so each gets its own answer.
QList<AIJob> StoreCellRuns::makeLocalAIJobs(const QList<TableCell>& cells) const
{
    const SpreadsheetSheet table = m_store.workbook().activeSheet();
    QSet<CellAddress> seen;
    QList<AIJob> jobs;
    for (const TableCell& cell : cells) {
        const CellAddress address = cell.address();
        if (seen.contains(address))
            continue;
        seen.insert(address);
        const QString raw = table.rawValue(address.row, address.column);
        const std::optional<AIPromptExpression> expression = AIPromptParser::parse(raw);
        if (!expression)
            continue;
        // The input is the text of the referenced cells as they stand now. It is hashed with the
        // raw prompt, so commitLocalAIResult can tell whether either changed before the answer
        // came.
        const QString input = CellRunSources::inputText(expression->references, table);
        jobs.append(AIJob { QUuid::createUuid(), table.id(), table.recordID(address.row), table.fieldID(address.column),
            address, input, expression->instruction, QString(), AIOutputMode::plainText,
            CellRunSources::sourceHash(raw, input) });
    }
    return jobs;
}

// The cells a run wrote into `table`: what reads them is recalculated, they are marked for
// saving and shown, and the run is one undo step.
void StoreCellRuns::commitRunCells(SpreadsheetSheet& table, const QSet<CellAddress>& changed,
    const SheetCommand::CellSnapshots& before, const QString& actionName)
{
    // Comes before the snapshots below because it works on `table` itself, and `after` has to hold
    // the cells as they will be stored.
    m_areas.recalculation().recalculateFormulasAfterEdit(table, changed);
    SheetCommand::CellSnapshots after;
    for (const CellAddress& address : changed) {
        const Cell* stored = table.cells().cell(address);
        after.insert(address, CellSnapshot { stored ? std::optional<Cell>(*stored) : std::nullopt });
    }
    m_areas.dirtyMarks().markChangedCellsDirty(before, after, table);
    // Taken after the recalculation, which may have stored other tables that read this one.
    Workbook workbook = m_store.workbook();
    // Puts the edited copy in place of the active sheet. publishCells looks up record and field
    // ids in the store's workbook, so it has to follow setWorkbook.
    workbook.setActiveSheet(table);
    m_store.setWorkbook(workbook);
    publishCells(after);
    refreshFormulaBar();
    // The command holds the cells the run wrote; formulas recalculated because of them are not
    // listed in it.
    SheetCommand command;
    command.oldCells = before;
    command.newCells = after;
    command.actionName = actionName;
    m_areas.undoHistory().recordUndoCommand(command);
    m_store.setIsDirty(true);
}

// A run needs an open project the user may edit, and one of each kind runs at a time; the status
// line says which of these stopped it.
bool StoreCellRuns::admitsRun(bool sameKindRunning, const QString& runningText)
{
    // Without an open document the refusal leaves the status line alone.
    if (!m_store.hasActiveDocument())
        return false;
    // Tested before the running check, so a read-only project gets that message even while a run
    // is going.
    if (!m_areas.editGate().canEditActiveProject()) {
        m_store.setStatusText(QStringLiteral("This sheet is read only"));
        return false;
    }
    if (sameKindRunning) {
        m_store.setStatusText(runningText);
        return false;
    }
    return true;
}

void StoreCellRuns::runLocalAIForSelection()
{
    startLocalAIRun(selectedTableCells(), QStringLiteral("Select AI.PROMPT cells first"));
}

void StoreCellRuns::startLocalAIRun(const QList<TableCell>& cells, const QString& noJobText)
{
    if (!admitsRun(m_aiRuns.isRunning(), QStringLiteral("Local AI is already running")))
        return;
    const QList<AIJob> jobs = makeLocalAIJobs(cells);
    // As with URL checks, nothing has begun yet, so the last run's states and counters survive.
    if (jobs.isEmpty()) {
        m_store.setStatusText(noJobText);
        return;
    }
    // The backend is chosen in order: the override, the mock, then the active model if it can run.
    // The override comes first so that it works whatever is installed.
    std::shared_ptr<LocalAIModel> model;
    if (m_overrides.localAIModel) {
        model = m_overrides.localAIModel();
    } else if (usesMockLocalAI()) {
        model = std::make_shared<MockLocalAIModel>();
    } else if (!m_store.modelInstaller().canRunActiveModel()) {
        const QString reason = QStringLiteral("Set up Local AI to run this cell");
        m_store.setStatusText(reason);
        // Returns before begin, so no cell is left queued for a run that never starts. If no setup
        // callback is set, the status text is all the user gets.
        requestLocalAISetup(reason);
        return;
    } else {
        model = makeActiveLocalAIModel();
    }
    auto extraction = std::make_shared<AIExtractionService>(std::make_shared<LocalAIService>(std::move(model)));
    QList<CellAddress> queued;
    for (const AIJob& job : jobs)
        queued.append(job.address);
    // Each job has one address, so the number of jobs is also the number of cells. begin comes
    // before run so that the first report finds its states and counters.
    AIJobQueue* queue = m_aiRuns.begin(std::make_unique<AIJobQueue>(1, std::move(extraction)), jobs.size(), queued);
    // The queue dies with this object (and so with the store): nothing it reports outlives them.
    queue->run(
        jobs, [this](const AIJobResult& result) { applyAIJobResult(result); },
        [this, queue](bool cancelled) {
            // A queue that has been let go no longer matches, so its late end cannot finish a
            // newer run.
            if (m_aiRuns.isCurrent(queue))
                finishLocalAIRun(cancelled);
        });
}

void StoreCellRuns::applyAIJobResult(const AIJobResult& result)
{
    // A success is handled apart because it writes to the table and may still turn out stale. The
    // other kinds change just the cell's state and the counters.
    if (result.kind == AIJobResult::Kind::success) {
        commitLocalAIResult(result);
        return;
    }
    AIRuns::States states = m_aiRuns.states();
    std::optional<AIRunProgress> progress = m_aiRuns.progress();
    switch (result.kind) {
    case AIJobResult::Kind::started:
        AIRuns::note(states, progress, result.address, CellRunPhase::running);
        break;
    // The message is kept in the cell's run state; the cell itself is not written.
    case AIJobResult::Kind::failure:
        AIRuns::note(states, progress, result.address, CellRunPhase::failed, &AIRunProgress::failed, result.message);
        break;
    case AIJobResult::Kind::cancelled:
        AIRuns::note(states, progress, result.address, CellRunPhase::cancelled, &AIRunProgress::cancelled);
        break;
    case AIJobResult::Kind::stale:
        AIRuns::note(states, progress, result.address, CellRunPhase::stale, &AIRunProgress::stale);
        break;
    // Handled above; the case is here to keep the switch complete.
    case AIJobResult::Kind::success:
        break;
    }
    m_aiRuns.publish(states, progress);
}

void StoreCellRuns::commitLocalAIResult(const AIJobResult& result)
{
    const CellAddress& address = result.address;
    // Read afresh for each answer, since the user can edit the table while the model works.
    SpreadsheetSheet table = m_store.workbook().activeSheet();
    const QString raw = table.rawValue(address.row, address.column);
    const std::optional<AIPromptExpression> expression = AIPromptParser::parse(raw);
    AIRuns::States states = m_aiRuns.states();
    std::optional<AIRunProgress> progress = m_aiRuns.progress();
    // Repeats the calculation of makeLocalAIJobs. If a referenced cell showed 12 then and shows 13
    // now, the hashes differ, and the answer is counted as stale and not written. The test for a
    // missing expression must come first, because the hash reads its references.
    if (!expression
        || CellRunSources::sourceHash(raw, CellRunSources::inputText(expression->references, table))
            != result.sourceHash) {
        AIRuns::note(states, progress, address, CellRunPhase::stale, &AIRunProgress::stale);
        m_aiRuns.publish(states, progress);
        return;
    }
    // `current` points into the table, so the snapshot and the working cell are copied from it
    // before the insert below.
    const Cell* current = table.cells().cell(address);
    const CellSnapshot before { current ? std::optional<Cell>(*current) : std::nullopt };
    Cell cell = current ? *current : Cell::fromRawValue(raw);
    cell.setComputedValue(result.output);
    // The source hash, model, runtime and UTC time are stored with the answer, as a record of what
    // it was made from.
    cell.setAiResult(AICellResult(
        result.sourceHash, result.output, result.modelID, result.runtime, QDateTime::currentDateTimeUtc()));
    table.mutableCells().insert(address, cell);
    // Commits a single cell, so five answers give five undo steps, where a batch of URL results
    // gives one.
    commitRunCells(table, { address }, { { address, before } }, QStringLiteral("Run Local AI"));
    AIRuns::note(states, progress, address, CellRunPhase::done, &AIRunProgress::completed);
    m_aiRuns.publish(states, progress);
}

void StoreCellRuns::updateLocalAIProgress() { m_aiRuns.showProgress(); }

// With 4 completed and 1 failed the line reads "Local AI finished: 4 completed, 1 failed".
void StoreCellRuns::finishLocalAIRun(bool cancelled) { m_aiRuns.finish(cancelled); }

void StoreCellRuns::cancelLocalAIRun()
{
    AutomationServices& automations = m_store.automationServices();
    // Read before anything is cancelled, because the status text at the end depends on it. An
    // automation run can be cancelled here even when no AI queue is running.
    const bool appRun = automations.hasAppAutomationRun();
    if (!m_aiRuns.isRunning() && !appRun)
        return;
    m_aiRuns.cancelQueue();
    if (appRun)
        automations.cancelAppAutomationRun();
    // Works from the active table's run states and not from the queue, so it applies in both
    // cases. The counters are left alone; cancelled results add to them.
    m_aiRuns.markUnfinishedCancelled();
    m_store.setStatusText(appRun ? QStringLiteral("Automation queue cancelled") : QStringLiteral("Local AI cancelled"));
}

} // namespace zavovoz
