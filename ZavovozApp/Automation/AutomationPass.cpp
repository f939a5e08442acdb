#include "Automation/AutomationPass.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Model/SheetCellBlock.h"

#include <QDateTime>
#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

bool passStepRunsInApp(AutomationActionKind kind)
{
    return kind == AutomationActionKind::app || kind == AutomationActionKind::httpRequest
        || kind == AutomationActionKind::useAI || kind == AutomationActionKind::showNotification;
}

void passCompareTables(const SpreadsheetSheet& before, const SpreadsheetSheet& after, AutomationCellChanges& changes)
{
    AutomationCellChanges::TableCells oldCells;
    AutomationCellChanges::TableCells newCells;
    // Blocks of rows that the two tables still share hold the same cells: only the others are
    // looked at, cell by cell.
    for (const auto& [firstRow, column] : after.cells().unsharedBlocks(before.cells())) {
        for (qint64 row = firstRow; row < firstRow + SheetCellBlock::rowCount; ++row) {
            const CellAddress address = CellAddress::unclamped(row, column);
            const Cell* was = before.cells().cell(address);
            const Cell* now = after.cells().cell(address);
            if (was == now || (was && now && *was == *now))
                continue;
            oldCells.insert(address, was ? std::optional<Cell>(*was) : std::nullopt);
            newCells.insert(address, now ? std::optional<Cell>(*now) : std::nullopt);
        }
    }
    if (oldCells.isEmpty())
        return;
    changes.oldCells.insert(before.id(), oldCells);
    changes.newCells.insert(before.id(), newCells);
}

// The candidates' automations, in their order, that the event starts: what appRunAutomations
// gives when the candidates are the enabled app-run automations in run order.
QList<Automation> passAppRunAmong(const AutomationRunTrigger& trigger, const QList<Automation>& candidates,
    const Workbook& workbook, AutomationWorkbookIndex& index)
{
    QList<Automation> found;
    if (candidates.isEmpty() || trigger.depth > AutomationEngine::maxTriggerDepth)
        return found;
    for (const Automation& automation : candidates) {
        if (AutomationEngine::matches(automation, trigger, workbook, &index))
            found.append(automation);
    }
    return found;
}

// Whether every automation the pass's engine may run (enabled, not left to the app) has only
// update-field steps.
bool passOnlyUpdatesFields(const Workbook& workbook)
{
    for (const Automation& automation : workbook.automations()) {
        if (!automation.isEnabled || AutomationPass::isAppRunAutomation(automation))
            continue;
        for (const AutomationAction& step : automation.resolvedActions()) {
            if (step.kind != AutomationActionKind::updateField)
                return false;
        }
    }
    return true;
}

// A pass's result before any event ran: what it was asked about.
AutomationPassResult emptyResult(const AutomationPassRequest& request)
{
    AutomationPassResult result;
    result.projectID = request.projectID;
    result.expectedWorkbookRevision = request.expectedWorkbookRevision;
    result.beforeWorkbook = request.workbook;
    result.beforeSheet = request.beforeSheet;
    result.changedAddresses = request.changedAddresses;
    result.startedAt = request.startedAt;
    return result;
}

QList<Automation> enabledAppRunAutomations(const Workbook& workbook)
{
    QList<Automation> automations;
    for (const Automation& automation : AutomationEngine::automationsInRunOrder(workbook)) {
        if (automation.isEnabled && AutomationPass::isAppRunAutomation(automation))
            automations.append(automation);
    }
    return automations;
}

// Adds the tables the applied results changed to `tables`; false when a result does not tell
// which (what was added is then of no use).
bool addChangedTableIDs(const QList<AutomationRunResult>& results, QSet<QUuid>& tables)
{
    for (const AutomationRunResult& result : results) {
        if (result.status != AutomationRunStatus::applied)
            continue;
        if (!result.action)
            return false;
        if (result.action->kind == AutomationActionKind::updateField) {
            if (result.action->targetTableID)
                tables.insert(*result.action->targetTableID);
            tables.insert(result.trigger.tableID);
        } else if (result.action->kind == AutomationActionKind::createRecord) {
            if (!result.action->targetTableID)
                return false;
            tables.insert(*result.action->targetTableID);
        }
    }
    return true;
}

} // namespace

AutomationPass::AutomationPass(AutomationEngine::LinkedRecordTargetResolver linkedRecords,
    AutomationEngine::AppConnectionPredicate hasSavedAppConnection)
    : m_linkedRecords(std::move(linkedRecords))
    , m_hasSavedAppConnection(std::move(hasSavedAppConnection))
{
}

bool AutomationPass::isAppRunAutomation(const Automation& automation)
{
    const QList<AutomationAction> steps = automation.resolvedActions();
    return std::any_of(
        steps.cbegin(), steps.cend(), [](const AutomationAction& step) { return passStepRunsInApp(step.kind); });
}

QList<Automation> AutomationPass::appRunAutomations(
    const AutomationRunTrigger& trigger, const Workbook& workbook, AutomationWorkbookIndex& index)
{
    QList<Automation> found;
    if (trigger.depth > AutomationEngine::maxTriggerDepth)
        return found;
    for (const Automation& automation : AutomationEngine::automationsInRunOrder(workbook)) {
        if (automation.isEnabled && isAppRunAutomation(automation)
            && AutomationEngine::matches(automation, trigger, workbook, &index))
            found.append(automation);
    }
    return found;
}

QList<AutomationAppRunRequest> AutomationPass::nestedAppRunRequests(
    const QList<AutomationRunTrigger>& triggers, const Workbook& workbook, AutomationWorkbookIndex& index)
{
    QList<AutomationAppRunRequest> requests;
    for (const AutomationRunTrigger& trigger : triggers) {
        QList<Automation> automations = appRunAutomations(trigger, workbook, index);
        if (!automations.isEmpty())
            requests.append({ trigger, std::move(automations) });
    }
    return requests;
}

std::optional<QSet<QUuid>> AutomationPass::changedTableIDs(const QList<AutomationRunResult>& results)
{
    QSet<QUuid> tables;
    if (!addChangedTableIDs(results, tables))
        return std::nullopt;
    return tables;
}

AutomationCellChanges AutomationPass::changedCellSnapshots(
    const Workbook& before, const Workbook& after, const std::optional<QSet<QUuid>>& tableIDs)
{
    AutomationCellChanges changes;
    for (const SpreadsheetSheet& table : before.sheets()) {
        if (tableIDs && !tableIDs->contains(table.id()))
            continue;
        const std::optional<qsizetype> position = after.indexOfSheet(table.id());
        if (!position)
            continue;
        const SpreadsheetSheet& afterTable = after.sheets().at(*position);
        // Copies that share their cells are equal without a look at each cell.
        if (afterTable.cellsRevision() == table.cellsRevision())
            continue;
        passCompareTables(table, afterTable, changes);
    }
    return changes;
}

std::optional<AutomationPassResult> AutomationPass::run(
    const AutomationPassRequest& request, const CancellationCheck& isCancelled) const
{
    const auto cancelled = [&isCancelled] { return isCancelled && isCancelled(); };
    if (cancelled())
        return std::nullopt;
    AutomationPassResult result = emptyResult(request);
    Workbook working = request.workbook;
    std::optional<QSet<QUuid>> changedTables = QSet<QUuid>();

    QList<AutomationRunTrigger> events;
    if (const std::optional<qsizetype> table = working.indexOfSheet(request.beforeSheet.id()))
        events = changedCellTriggers(
            request.beforeSheet, working.sheets().at(*table), request.changedAddresses, request.triggerIndex);

    QList<QString> notifications;
    AutomationEngine engine { {}, [&notifications](const QString& text) { notifications.append(text); },
        m_linkedRecords, m_hasSavedAppConnection };
    AutomationWorkbookIndex index;
    // Steps never change the automations: the app-run ones are picked out once for all events.
    const QList<Automation> appRunCandidates = enabledAppRunAutomations(working);
    // Only update-field steps run here: each event's changes are then told exactly by its
    // results, and no workbook is kept per event.
    result.keepsEventWorkbooks = !passOnlyUpdatesFields(working);
    const Workbook none; // shared by the outcomes that keep no workbook
    result.outcomes.reserve(events.size());
    for (const AutomationRunTrigger& event : std::as_const(events)) {
        if (cancelled())
            return std::nullopt;
        QList<Automation> appRun = passAppRunAmong(event, appRunCandidates, working, index);
        QSet<QUuid> appRunIDs;
        for (const Automation& automation : appRun)
            appRunIDs.insert(automation.id);
        const Workbook eventBefore = result.keepsEventWorkbooks ? working : none;
        const AutomationEngine::AutomationFilter appRunFilter
            = [&appRunIDs](const Automation& automation) { return !appRunIDs.contains(automation.id); };
        AutomationRunSummary summary
            = engine.run(event, working, {}, appRunFilter, &AutomationPass::isAppRunAutomation, index);
        QList<AutomationAppRunRequest> nested;
        for (const AutomationRunTrigger& created : summary.generatedTriggers) {
            QList<Automation> automations = passAppRunAmong(created, appRunCandidates, working, index);
            if (!automations.isEmpty())
                nested.append({ created, std::move(automations) });
        }
        if (summary.matchedCount <= 0 && appRun.isEmpty() && nested.isEmpty())
            continue;
        // Into the pass's set at once: a set of its own for each of thousands of events is
        // made and freed for the same one or two tables.
        if (changedTables && !addChangedTableIDs(summary.results, *changedTables))
            changedTables.reset();
        result.outcomes.append({ event, std::move(summary), eventBefore, result.keepsEventWorkbooks ? working : none,
            std::move(appRun), std::move(nested), QDateTime::currentDateTimeUtc() });
    }
    // The next chunk of a pass, and later the history of this one's successor, start from the
    // content this one leaves: what it learnt of a table's formulas is kept for that content
    // past the notes of the next chunk's writes.
    for (const SpreadsheetSheet& sheet : working.sheets()) {
        if (index.isKnownFormulaFree(sheet))
            FormulaEngineRegistry::shared().noteFormulaFree(
                sheet.id(), sheet.cellsRevision(), FormulaEngineRegistry::Kept::asStart);
    }
    result.combinedChanges = changedCellSnapshots(request.workbook, working, changedTables);
    result.changedTableIDs = std::move(changedTables);
    result.workbook = std::move(working);
    result.notifications = std::move(notifications);
    return result;
}

} // namespace zavovoz
