// The replay of a run's steps for its history. The running workbook is a value whose tables
// are shared until one changes, so each before-copy duplicates at most the table a step writes.

#include "Persistence/Repository/AutomationRunReplay.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluator.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"

namespace zavovoz {

namespace {

// Rebuilds the run-history details of automation steps by applying their results, one after
// another, to a running workbook. resultRunDetails picks the path by status and action kind: field
// updates and record creations change the running workbook, so the next result finds the cells as
// the previous step left them, while the other kinds read without writing. Results therefore have
// to be passed in the order the steps ran, with the same running workbook. runDetails is the
// shared end of these paths and fills in whatever can still be located. The member map of
// formula-free table revisions carries over between calls and spares recalculations.
const AutomationTemplateRenderer renderer;

// An index rather than a pointer, because a caller that goes on to write needs it to reach the
// same table through mutableSheets(). An absent id gives no value, as an unknown one does.
std::optional<qsizetype> tableIndex(const Workbook& workbook, const std::optional<QUuid>& tableID)
{
    if (!tableID)
        return std::nullopt;
    const QList<SpreadsheetSheet>& tables = workbook.sheets();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (tables[i].id() == *tableID)
            return i;
    }
    return std::nullopt;
}

// The pointer leads into the workbook's own table list, so look the table up again after anything
// has changed that list.
const SpreadsheetSheet* findTable(const Workbook& workbook, const std::optional<QUuid>& tableID)
{
    const std::optional<qsizetype> index = tableIndex(workbook, tableID);
    return index ? &workbook.sheets()[*index] : nullptr;
}

// Through the table's record index: a workbook may hold many records.
std::optional<qint64> recordPosition(const SpreadsheetSheet& table, const QUuid& recordID)
{
    // Sheet rows become zero-based positions among the records: with a first record row of 2, a
    // record in row 5 has position 3. TriggerPlace::row() adds the same offset back.
    const std::optional<qint64> row = table.rowForRecordID(recordID);
    return row ? std::optional<qint64>(*row - table.firstRecordRow()) : std::nullopt;
}

bool holdsRecord(const SpreadsheetSheet& table, const QUuid& recordID)
{
    return recordPosition(table, recordID).has_value();
}

// The trigger's table and the trigger record's row in it.
struct TriggerPlace {
    // Points into the workbook it was found in and is not owned. triggerPlace gives out a place
    // just when both table and record were found, so row() may use the pointer unchecked.
    const SpreadsheetSheet* table = nullptr;
    qint64 position = 0;
    qint64 row() const { return position + table->firstRecordRow(); }
};

// No value when the trigger has no table here or its record is no longer in that table. Callers
// then have no row to render templates against and write nothing.
std::optional<TriggerPlace> triggerPlace(const Workbook& workbook, const AutomationRunTrigger& trigger)
{
    const SpreadsheetSheet* table = findTable(workbook, trigger.tableID);
    const std::optional<qint64> position = table ? recordPosition(*table, trigger.recordID) : std::nullopt;
    if (!position)
        return std::nullopt;
    return TriggerPlace { table, *position };
}

std::optional<QUuid> stepTargetTableID(const Automation& automation, const AutomationAction& action)
{
    // An action without a target table of its own works on the trigger's table. Creating a record
    // does not use this fallback: it needs the action's own target table.
    return action.targetTableID ? action.targetTableID : automation.trigger.tableID;
}

// A plain cell for the text, or no cell for the empty text.
void putPlainCell(SpreadsheetSheet& table, qint64 row, qint64 column, const QString& text)
{
    if (text.isEmpty())
        table.mutableCells().remove(CellAddress(row, column));
    else
        table.mutableCells().insert(CellAddress(row, column), Cell::fromRawValue(text));
}

// Recalculates the one table at `index`, with all the workbook's tables in the context for its
// formulas to refer to. The count returned tells updateReplay whether the table holds formulas:
// zero is taken as none.
qint64 recalculateTable(Workbook& workbook, qsizetype index)
{
    const FormulaEvaluationContext context(FormulaEvaluationContext::sheetsKeyedByID(workbook.sheets()), {});
    return FormulaEvaluator::recalculateSheet(workbook.mutableSheets()[index], context).affectedFormulaCount;
}

// The target cell's values after the step, read where the details found the cell before it.
void readNewValues(AutomationRunDetails& details, const Workbook& after)
{
    // Details without a target record and field were never tied to a cell, so they stay as they
    // are.
    if (!details.targetRecordID || !details.targetFieldID)
        return;
    const SpreadsheetSheet* table = findTable(after, details.targetTableID);
    const std::optional<qint64> position = table ? recordPosition(*table, *details.targetRecordID) : std::nullopt;
    const qsizetype field = table ? table->fieldIDs().indexOf(*details.targetFieldID) : -1;
    // The details were first filled with the running workbook on both sides, so the new values
    // still repeat the old ones. Clearing them first leaves them absent when the step emptied the
    // cell.
    details.newRawValue.reset();
    details.newComputedValue.reset();
    if (!position || field < 0)
        return;
    // Rows and columns of a cell address count from 1 while field indexes count from 0, so the
    // field at index 2 is column 3.
    const CellAddress address(std::max<qint64>(1, *position + table->firstRecordRow()), field + 1);
    if (const Cell* now = table->cells().cell(address)) {
        details.newRawValue = now->rawValue;
        details.newComputedValue = now->computedValue();
    }
}

AutomationTriggerKind triggerKindOfEvent(AutomationRunEventKind kind)
{
    using E = AutomationRunEventKind;
    using T = AutomationTriggerKind;
    // Several events share one trigger kind: a record created by an automation counts as
    // recordCreated, and a manual run as recordUpdated. The return after the switch covers a value
    // outside the listed ones.
    switch (kind) {
    case E::buttonClick:
        return T::buttonClick;
    case E::createdByAutomation:
    case E::recordCreated:
        return T::recordCreated;
    case E::recordUpdated:
    case E::manualRun:
        return T::recordUpdated;
    case E::fieldChanged:
        return T::fieldChanged;
    case E::scheduledTime:
        return T::scheduledTime;
    case E::webhookReceived:
        return T::webhookReceived;
    }
    return T::recordUpdated;
}

} // namespace

// Looks in the workbook as it was before the run. An automation not found there is rebuilt from
// what the result itself recorded, disabled, so that its history row still has a name, trigger and
// action.
Automation AutomationRunReplay::automationForRunResult(const AutomationRunResult& result, const Workbook& before)
{
    for (const Automation& automation : before.automations()) {
        if (automation.id == result.automationID)
            return automation;
    }
    Automation made;
    made.id = result.automationID;
    made.name = result.automationName;
    made.isEnabled = false;
    made.trigger.kind = triggerKindOfEvent(result.trigger.eventKind);
    made.trigger.tableID = result.trigger.tableID;
    // Just these two events are tied to a field, and each keeps it in a different member of the
    // trigger. For the others the trigger's field stays unset.
    if (result.trigger.eventKind == AutomationRunEventKind::buttonClick)
        made.trigger.fieldID = result.trigger.buttonFieldID;
    else if (result.trigger.eventKind == AutomationRunEventKind::fieldChanged)
        made.trigger.fieldID = result.trigger.fieldID;
    made.trigger.isSelected = true;
    // An action that is neither selected nor configured stays out of the action list, so a result
    // without an action does not appear as a configured step.
    made.action = result.action ? *result.action : AutomationAction::make();
    if (made.action.isSelected || made.action.hasConfiguration())
        made.actions = { made.action };
    made.createdAt = made.updatedAt = TimeStamps::now();
    made.order = 0;
    return made;
}

AutomationAction AutomationRunReplay::actionForRunResult(
    const AutomationRunResult& result, const Automation& automation)
{
    // The action recorded with the result wins, since it names the step that ran; the automation's
    // primary action is the fallback.
    return result.action ? *result.action : automation.primaryAction();
}

AutomationRunReplay::ResultDetails AutomationRunReplay::resultRunDetails(const AutomationRunResult& result,
    const Automation& automation, const AutomationAction& action, const AutomationRunContext& context,
    Workbook& running, const Workbook& after) const
{
    // A step that was not applied changed nothing, so the running workbook serves as both before
    // and after: old and new values come out equal, and the result's message goes along as the
    // error text.
    if (result.status != AutomationRunStatus::applied) {
        return { runDetails(automation, action, result.trigger, running, running, context, result.targetRecordID,
                     result.createdRecordID, result.renderedValue),
            statusText(result.status), result.message };
    }
    // A copy narrowed to this one step. updateFieldTarget and createdRecordRunDetails read
    // automation.action, which for a later step of a longer automation would otherwise be a
    // different action.
    Automation step = automation;
    step.action = action;
    step.actions = { action };
    const QString succeeded = statusText(result.status);
    switch (action.kind) {
    case AutomationActionKind::updateField:
        return { updateReplay(result, step, action, context, running), succeeded, std::nullopt };
    case AutomationActionKind::createRecord:
        return { createdRecordRunDetails(step, result.trigger, running, context, result.createdRecordID), succeeded,
            std::nullopt };
    // A notification writes no cell, so both sides are the running workbook. The result's target
    // record is not passed on as a hint.
    case AutomationActionKind::showNotification:
        return { runDetails(step, action, result.trigger, running, running, context, std::nullopt, std::nullopt,
                     result.renderedValue),
            succeeded, std::nullopt };
    case AutomationActionKind::app:
    case AutomationActionKind::httpRequest:
    case AutomationActionKind::browseWeb:
    case AutomationActionKind::useAI:
        break;
    }
    // These kinds are not replayed: the running workbook stays unchanged, and the new values are
    // read from the `after` workbook the caller passed in.
    return { runDetails(step, action, result.trigger, running, after, context, result.targetRecordID, std::nullopt,
                 result.renderedValue),
        succeeded, std::nullopt };
}

AutomationRunDetails AutomationRunReplay::updateReplay(const AutomationRunResult& result, const Automation& automation,
    const AutomationAction& action, const AutomationRunContext& context, Workbook& running) const
{
    // The place points into the running workbook, so it is used for rendering before the write
    // below and not after it.
    const std::optional<TriggerPlace> place = triggerPlace(running, result.trigger);
    const std::optional<UpdateFieldTarget> target
        = place ? updateFieldTarget(automation, result.trigger, result.targetRecordID, running) : std::nullopt;
    // Without a trigger row or a target cell there is nothing to write. The details still keep the
    // parts that can be found, and the running workbook is left alone.
    if (!target) {
        return runDetails(automation, action, result.trigger, running, running, context, result.targetRecordID,
            std::nullopt, result.renderedValue);
    }
    const QString rendered = result.renderedValue
        ? *result.renderedValue
        : renderer.renderOrEmpty(action.valueTemplate, *place->table, place->row(), context);
    // The old values from the running workbook before the write, the new ones after it: no
    // copy of the workbook, whose written block of cells would be copied at each write.
    AutomationRunDetails details = runDetails(automation, action, result.trigger, running, running, context,
        result.targetRecordID ? result.targetRecordID : std::optional<QUuid>(target->recordID), std::nullopt, rendered);
    const QUuid tableID = running.sheets().at(target->tableIndex).id();
    // Has to be settled before the write, since what is known belongs to the table's present
    // revision. The rendered text is checked too: a formula written into a table without formulas
    // still needs a recalculation.
    const bool formulaFree = isKnownFormulaFree(running.sheets().at(target->tableIndex))
        && !FormulaEvaluator::isRecalculableFormula(rendered);
    putPlainCell(running.mutableSheets()[target->tableIndex], target->row, target->column, rendered);
    // A table known to be free of formulas skips the recalculation altogether. Otherwise it is
    // recalculated, and a count of zero marks the new revision as formula-free, so that the next
    // update of the same table can skip it. Any other count drops the table's entry.
    if (formulaFree || recalculateTable(running, target->tableIndex) == 0)
        noteFormulaFree(running.sheets().at(target->tableIndex));
    else
        m_formulaFreeRevisions.remove(tableID);
    readNewValues(details, running);
    return details;
}

// False means not known rather than that formulas exist, and costs the caller one recalculation.
// An entry counts only while its revision equals the table's, so a change that moves the revision
// makes it lapse without being removed.
bool AutomationRunReplay::isKnownFormulaFree(const SpreadsheetSheet& table) const
{
    const quint64 revision = table.cellsRevision();
    const auto found = m_formulaFreeRevisions.constFind(table.id());
    if (found != m_formulaFreeRevisions.cend() && *found == revision)
        return true;
    // A run's workbook before is the content the edit that started it left, known there.
    return FormulaEngineRegistry::shared().isKnownFormulaFree(table.id(), revision);
}

void AutomationRunReplay::noteFormulaFree(const SpreadsheetSheet& table) const
{
    m_formulaFreeRevisions.insert(table.id(), table.cellsRevision());
}

// Finds the record a step aimed at, in falling order of certainty: the hinted record, the trigger
// record when the table is the trigger's own, then a record linked from the trigger record.
// Whatever it returns is held by `table`, so callers may dereference recordPosition for it.
std::optional<QUuid> AutomationRunReplay::targetRecord(const SpreadsheetSheet& table,
    const std::optional<QUuid>& hintRecordID, const AutomationRunTrigger& trigger, const AutomationAction& action) const
{
    if (hintRecordID && holdsRecord(table, *hintRecordID))
        return hintRecordID;
    // Within the trigger's own table the search ends here, and the link field is not consulted
    // even when the trigger record is gone.
    if (table.id() == trigger.tableID)
        return holdsRecord(table, trigger.recordID) ? std::optional<QUuid>(trigger.recordID) : std::nullopt;
    if (!action.targetRecordLinkFieldID)
        return std::nullopt;
    QList<QUuid> linked;
    try {
        linked = m_repository.linkedRecordIDs(trigger.recordID, *action.targetRecordLinkFieldID, m_projectID);
    } catch (const std::exception&) {
        return std::nullopt; // a failed lookup finds no record, and the history is still written
    }
    // Just one linked record may remain. If the links lead to A, B and C and the table holds only
    // B, the target is B; if it holds A and B, the choice is open and no record is given.
    linked.removeIf([&](const QUuid& id) { return !holdsRecord(table, id); });
    return linked.size() == 1 ? std::optional<QUuid>(linked.constFirst()) : std::nullopt;
}

// Fills the details from the top and returns at the first thing that cannot be found, so what was
// set up to there is kept. Old values come from `before` and new ones from `after`, at the same
// cell address. Passing one workbook for both gives equal values.
AutomationRunDetails AutomationRunReplay::runDetails(const Automation& automation, const AutomationAction& action,
    const AutomationRunTrigger& trigger, const Workbook& before, const Workbook& after,
    const AutomationRunContext& context, const std::optional<QUuid>& hintRecordID,
    const std::optional<QUuid>& createdRecordID, const std::optional<QString>& renderedValue) const
{
    AutomationRunDetails details;
    const std::optional<TriggerPlace> place = triggerPlace(before, trigger);
    // A created record has no earlier cell to compare, so its details stop at the trigger
    // position, the target table and the new record's id. The table and id are given even when the
    // trigger record is missing.
    if (action.kind == AutomationActionKind::createRecord) {
        if (place)
            details.rowOffset = place->position;
        details.targetTableID = action.targetTableID;
        details.targetRecordID = createdRecordID;
        return details;
    }
    if (!place)
        return details;
    details.rowOffset = place->position;
    details.renderedValue = renderedValue
        ? *renderedValue
        : renderer.renderOrEmpty(action.valueTemplate, *place->table, place->row(), context);
    details.targetFieldID = action.targetFieldID;
    details.targetTableID = stepTargetTableID(automation, action);
    if (!details.targetTableID)
        return details;
    const SpreadsheetSheet* table = findTable(before, details.targetTableID);
    const SpreadsheetSheet* tableAfter = findTable(after, details.targetTableID);
    if (!table || !tableAfter)
        return details;
    const std::optional<QUuid> record = targetRecord(*table, hintRecordID, trigger, action);
    const qsizetype field = action.targetFieldID ? table->fieldIDs().indexOf(*action.targetFieldID) : -1;
    // The record must exist on both sides, but its row is taken from `before` alone and used for
    // both reads.
    if (!record || !holdsRecord(*tableAfter, *record) || field < 0)
        return details;
    const qint64 row = std::max<qint64>(1, *recordPosition(*table, *record) + table->firstRecordRow());
    const CellAddress address(row, field + 1);
    details.targetRecordID = record;
    if (const Cell* old = table->cells().cell(address)) {
        details.oldRawValue = old->rawValue;
        details.oldComputedValue = old->computedValue();
    }
    if (const Cell* now = tableAfter->cells().cell(address)) {
        details.newRawValue = now->rawValue;
        details.newComputedValue = now->computedValue();
    }
    return details;
}

// The cell an update writes, or no value when the table, field or record cannot be found. It uses
// the same targetRecord search as runDetails, so the written cell and the reported one agree.
std::optional<AutomationRunReplay::UpdateFieldTarget> AutomationRunReplay::updateFieldTarget(
    const Automation& automation, const AutomationRunTrigger& trigger, const std::optional<QUuid>& hintRecordID,
    const Workbook& workbook) const
{
    const AutomationAction& action = automation.action;
    const std::optional<qsizetype> index = tableIndex(workbook, stepTargetTableID(automation, action));
    if (!index)
        return std::nullopt;
    const SpreadsheetSheet& table = workbook.sheets()[*index];
    const qsizetype field = action.targetFieldID ? table.fieldIDs().indexOf(*action.targetFieldID) : -1;
    if (field < 0)
        return std::nullopt;
    const std::optional<QUuid> record = targetRecord(table, hintRecordID, trigger, action);
    if (!record)
        return std::nullopt;
    return UpdateFieldTarget { *index, *recordPosition(table, *record) + table.firstRecordRow(), field + 1, *record };
}

AutomationRunDetails AutomationRunReplay::createdRecordRunDetails(const Automation& automation,
    const AutomationRunTrigger& trigger, Workbook& running, const AutomationRunContext& context,
    const std::optional<QUuid>& createdRecordID) const
{
    const AutomationAction& action = automation.action;
    // Keeps the state before the step, so the trigger's position in the details is the one it had
    // before the new row was filled.
    const Workbook before = running;
    const std::optional<qsizetype> targetIndex = tableIndex(running, action.targetTableID);
    const std::optional<TriggerPlace> place = triggerPlace(running, trigger);
    // Without a trigger row or target table no record is added to the running workbook. The
    // details still name the table and the created id, if there is one.
    if (!place || !targetIndex)
        return runDetails(
            automation, action, trigger, running, running, context, std::nullopt, createdRecordID, std::nullopt);
    // Read before the tables are changed below, while the place's pointer still describes the
    // current table.
    const qint64 triggerRow = place->row();
    SpreadsheetSheet& target = running.mutableSheets()[*targetIndex];
    const qint64 newRow = firstEmptyDataRow(target);
    // The table is extended to cover the new row before its identifiers are settled, because the
    // position check below depends on how many record ids there are.
    if (target.rowCountHint() < newRow)
        target.setRowCountHint(newRow);
    target.ensureStableIdentifiers();
    const qint64 position = newRow - target.firstRecordRow();
    // With a first record row of 2 and a new row 12 the position is 10, so at least 11 record ids
    // are needed for it to be used.
    const bool hasPosition = position >= 0 && position < target.recordIDs().size();
    // The row takes on the id the run gave the record. Later steps look records up by id and would
    // not find this one under a different id.
    if (createdRecordID && hasPosition) {
        QList<QUuid> recordIDs = target.recordIDs();
        recordIDs[position] = *createdRecordID;
        target.setRecordIDs(recordIDs);
    }
    for (const AutomationCreateRecordFieldMapping& mapping : action.createRecordMappings) {
        // A mapping whose field is missing from the target table is left out, and the others are
        // still written.
        const qsizetype field = mapping.targetFieldID ? target.fieldIDs().indexOf(*mapping.targetFieldID) : -1;
        if (field < 0)
            continue;
        // The trigger's table as it stands now: it may be the target table itself.
        const SpreadsheetSheet& triggerTable = *findTable(running, trigger.tableID);
        const QString text = renderer.renderOrEmpty(mapping.valueTemplate, triggerTable, triggerRow, context);
        putPlainCell(running.mutableSheets()[*targetIndex], newRow, field + 1, text);
    }
    // Once, after all mappings are written, so that the next step reads computed values that take
    // the whole new record into account.
    recalculateTable(running, *targetIndex);
    const SpreadsheetSheet& written = running.sheets()[*targetIndex];
    // The run's own id comes first, then the one the table holds at that position. If neither
    // exists, the details carry no record.
    const std::optional<QUuid> recordID = createdRecordID ? createdRecordID
        : hasPosition                                     ? std::optional<QUuid>(written.recordIDs()[position])
                                                          : std::nullopt;
    return runDetails(automation, action, trigger, before, running, context, std::nullopt, recordID, std::nullopt);
}

// The first blank row is used even when filled rows follow: with rows 2 to 4 and 6 filled and row
// 5 blank, the result is 5. When the scanned rows are all filled, it is the row after the row
// count, so 10 filled rows give 11.
qint64 AutomationRunReplay::firstEmptyDataRow(const SpreadsheetSheet& table)
{
    const qint64 first = table.firstRecordRow();
    // At least the first record row is examined, even when the row count lies below it.
    const qint64 last = std::max(table.rowCountHint(), first);
    const qint64 columns = std::max<qint64>(table.columnCountHint(), 1);
    const auto blank = [](const Cell* cell) {
        // Both values must be blank. A formula that yields empty text still has raw text, so its
        // row counts as taken.
        return !cell || (cell->rawValue.isBlank() && TextServices::isBlank(cell->computedValue().value_or(QString())));
    };
    for (qint64 row = first; row <= last; ++row) {
        bool empty = true;
        for (qint64 column = 1; column <= columns && empty; ++column)
            empty = blank(table.cells().cell(CellAddress(row, column)));
        if (empty)
            return row;
    }
    return std::max<qint64>(table.rowCountHint() + 1, (table.usesHeaderRow() ? 1 : 0) + 1);
}

// The words used for the history's status. An applied step reads "succeeded", and a value outside
// the listed ones falls through to "failed".
QString AutomationRunReplay::statusText(AutomationRunStatus status)
{
    switch (status) {
    case AutomationRunStatus::applied:
        return QStringLiteral("succeeded");
    case AutomationRunStatus::skippedInvalid:
        return QStringLiteral("skipped");
    case AutomationRunStatus::failed:
        break;
    }
    return QStringLiteral("failed");
}

} // namespace zavovoz
