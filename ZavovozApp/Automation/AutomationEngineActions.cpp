/*
 * Carries out the steps that update a field, create a record or show a notification, and answers
 * the other kinds with a refusal. The two writing steps share one path: find the trigger record
 * through the index, settle the target, render, fit the text to its column, and only then write.
 * What goes wrong on the way is returned as a refused result with a sentence. After a write the
 * shared index is refreshed before the table is recalculated, so that later steps look records up
 * in the current state.
 */
#include "Automation/AutomationEngine.h"

#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluator.h"
#include "Model/FieldValueValidator.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"
#include "Support/ZavovozError.h"

namespace zavovoz {

namespace {

// The common refusal for a table, field, record or row that cannot be found, and for a
// notification with blank text.
const QString kNeedsSetup = QStringLiteral("Needs setup");

// The event's table and the record's row in it, when the index knows both.
struct TriggerRecord {
    // Points into the workbook's own list of sheets, so it must not be used after that list is
    // changed. The writing steps finish rendering before they ask for the mutable sheets.
    const SpreadsheetSheet* table = nullptr;
    qint64 row = 0;
};

std::optional<TriggerRecord> findTriggerRecord(
    const AutomationRunTrigger& trigger, const Workbook& workbook, AutomationWorkbookIndex& index)
{
    const std::optional<AutomationWorkbookIndex::TableIndex> entry = index.tableIndex(trigger.tableID, workbook);
    // An index entry past the end of the sheet list counts as not found, because reading the list
    // at that position would be out of range.
    if (!entry || entry->sheetIndex >= workbook.sheets().size())
        return std::nullopt;
    const std::optional<qint64> row = entry->rowOf(trigger.recordID);
    if (!row)
        return std::nullopt;
    return TriggerRecord { &workbook.sheets().at(entry->sheetIndex), *row };
}

// A webhook run has no trigger record: its steps name their own targets and render without
// record fields.
bool hasNoTriggerRecord(const Automation& automation)
{
    return automation.trigger.kind == AutomationTriggerKind::webhookReceived;
}

// Either the text is set, or it is absent and the failure sentence tells why. An empty but present
// text is a success: it is how a template clears a cell.
struct Rendered {
    std::optional<QString> text;
    QString failure;
};

Rendered render(const AutomationTemplateRenderer& renderer, const QString& valueTemplate,
    const std::optional<TriggerRecord>& record, const AutomationRunContext& context, AutomationWorkbookIndex& index)
{
    // Errors from rendering stop here and become a failure sentence. A ZavovozError gives its own
    // description unless that is empty; other standard exceptions give the general sentence.
    try {
        if (record)
            return { renderer.render(index.fieldTemplate(valueTemplate), *record->table, record->row, context), {} };
        return { renderer.renderWithoutRecord(valueTemplate, context), {} };
    } catch (const ZavovozError& error) {
        return { std::nullopt,
            error.description().isEmpty() ? QStringLiteral("Action value could not be rendered")
                                          : error.description() };
    } catch (const std::exception&) {
        return { std::nullopt, QStringLiteral("Action value could not be rendered") };
    }
}

void writeCell(SpreadsheetSheet& table, qint64 row, qint64 column, const QString& text)
{
    const CellAddress address(row, column);
    // A blank text removes the entry and stores no empty cell, so a cleared address looks like one
    // that was never filled.
    if (text.isEmpty())
        table.mutableCells().remove(address);
    else
        table.mutableCells().insert(address, Cell::fromRawValue(text));
}

// Recalculates the written table with every table of the workbook readable. A table that
// had no formula before the step and got only plain text from it has nothing to recompute,
// and the whole-table scan is skipped: a pass writes thousands of cells one at a time.
void recalculate(Workbook& workbook, qsizetype tableIndex, AutomationWorkbookIndex& index, bool stillFormulaFree)
{
    SpreadsheetSheet& table = workbook.mutableSheets()[tableIndex];
    if (!stillFormulaFree) {
        const FormulaEvaluationContext context(FormulaEvaluationContext::sheetsKeyedByID(workbook.sheets()), {});
        // A count above zero drops the formula-free mark. Zero falls through to the line that sets
        // the mark, which lets the next plain text write skip the scan.
        if (FormulaEvaluator::recalculateSheet(table, context).affectedFormulaCount > 0) {
            index.forgetFormulaFree(table.id());
            return;
        }
    }
    index.noteFormulaFree(table);
}

bool writesFormula(const QString& text) { return FormulaEvaluator::isRecalculableFormula(text); }

AutomationStepOutput outputOf(const AutomationAction& action, const QString& value)
{
    return AutomationStepOutput { action.id, AutomationStepOutputKey::response, value };
}

// Each mapping's value rendered and fitted to its column of `table`, into `values` (a file
// column's is rendered only); the refusal sentence when one cannot be.
std::optional<QString> fitMappedValues(const AutomationTemplateRenderer& renderer, const AutomationAction& action,
    const std::optional<TriggerRecord>& record, const AutomationRunContext& context, const Workbook& workbook,
    AutomationWorkbookIndex& index, SpreadsheetSheet& table, QList<std::pair<qint64, QString>>& values)
{
    // The caller must have checked that the step names a target table, since it is dereferenced
    // here. The first refusal ends the loop and can leave earlier values in the list; createRecord
    // then drops them with its copy of the table.
    for (const AutomationCreateRecordFieldMapping& mapping : action.createRecordMappings) {
        const std::optional<qint64> column = mapping.targetFieldID
            ? index.fieldColumn(*mapping.targetFieldID, *action.targetTableID, workbook)
            : std::nullopt;
        if (!column)
            return kNeedsSetup;
        const Rendered rendered = render(renderer, mapping.valueTemplate, record, context, index);
        if (!rendered.text)
            return rendered.failure;
        // The file check comes after rendering, so a broken template still refuses the step. A
        // file column that renders is skipped here, because fitValue would refuse it and with it
        // the whole record.
        if (table.columnType(*column) == SheetColumnType::file)
            continue;
        const AutomationEngine::FittedValue fitted = AutomationEngine::fitValue(*rendered.text, *column, table);
        if (!fitted.text)
            return fitted.refusal;
        // Values keep the order of the mappings and are written in that order, so when two
        // mappings name the same column the later one stands.
        values.append({ *column, *fitted.text });
    }
    return std::nullopt;
}

} // namespace

const QSet<SheetColumnType>& AutomationEngine::nonEditableTargetFieldTypes()
{
    // File columns are not in this set; fitValue turns them away with a sentence of their own.
    static const QSet<SheetColumnType> types { SheetColumnType::linkedRecord, SheetColumnType::lookup,
        SheetColumnType::button, SheetColumnType::createdAt, SheetColumnType::updatedAt };
    return types;
}

bool AutomationEngine::isEditableTargetFieldType(SheetColumnType type)
{
    return !nonEditableTargetFieldTypes().contains(type);
}

AutomationEngine::FittedValue AutomationEngine::fitValue(
    const QString& rendered, qint64 column, SpreadsheetSheet& table)
{
    // Only the column's type decides the outcome, and nothing is written here, so a refusal leaves
    // the cell as it was.
    const SheetColumnType type = table.columnType(column);
    if (type == SheetColumnType::file)
        return { std::nullopt,
            QStringLiteral("File fields can't be set by an automation. Use the file picker to attach files.") };
    if (type == SheetColumnType::number) {
        // As typed into the grid: a blank text clears the cell, a number is kept as written.
        std::optional<QString> number = FieldValueValidator::normalizedNumberText(rendered);
        if (!number)
            return { std::nullopt, QStringLiteral("Number fields only accept numbers") };
        return { std::move(number), {} };
    }
    // A date, truth value or select option is written as the text the template produced: a
    // step adds no select option the person did not make.
    return { rendered, {} };
}

AutomationActionExecutionResult AutomationEngine::performAction(const Automation& automation,
    const AutomationRunTrigger& trigger, Workbook& workbook, const AutomationRunContext& context,
    AutomationWorkbookIndex& index) const
{
    switch (automation.action.kind) {
    case AutomationActionKind::updateField:
        return updateField(automation, trigger, workbook, context, index);
    case AutomationActionKind::createRecord:
        return createRecord(automation, trigger, workbook, context, index);
    case AutomationActionKind::app:
        return AutomationActionExecutionResult::refused(QStringLiteral("App action runs in the app"));
    case AutomationActionKind::httpRequest:
        return AutomationActionExecutionResult::refused(QStringLiteral("HTTP request runs in the app"));
    case AutomationActionKind::browseWeb:
        return AutomationActionExecutionResult::refused(QStringLiteral("Browse web is no longer available"));
    case AutomationActionKind::useAI:
        return AutomationActionExecutionResult::refused(QStringLiteral("Use AI runs in the app"));
    case AutomationActionKind::showNotification:
        return showNotification(automation, trigger, workbook, context, index);
    }
    // Reached only when the kind holds a value outside the cases above, since each of them
    // returns.
    return AutomationActionExecutionResult::refused(kNeedsSetup);
}

// Settles the table first, then the column, then the record, and looks up the record's row last. A
// gap at any point gives no target, which updateField answers with its setup refusal. The workbook
// is only read.
std::optional<AutomationUpdateFieldTarget> AutomationEngine::resolveUpdateFieldTarget(const Automation& automation,
    const AutomationRunTrigger& trigger, const Workbook& workbook, AutomationWorkbookIndex& index) const
{
    const AutomationAction& action = automation.action;
    const bool webhook = hasNoTriggerRecord(automation);
    // After a webhook the step names its table itself; the trigger's table is never used.
    const std::optional<QUuid> tableID
        = webhook ? action.targetTableID : (action.targetTableID ? action.targetTableID : automation.trigger.tableID);
    if (!tableID)
        return std::nullopt;
    const std::optional<AutomationWorkbookIndex::TableIndex> entry = index.tableIndex(*tableID, workbook);
    if (!entry || !action.targetFieldID)
        return std::nullopt;
    const auto column = entry->columnByFieldID.constFind(*action.targetFieldID);
    if (column == entry->columnByFieldID.cend())
        return std::nullopt;

    std::optional<QUuid> recordID;
    if (webhook) {
        // No record started the run: the event's record when the table has it, else the
        // table's first record.
        if (entry->hasRecord(trigger.recordID)) {
            recordID = trigger.recordID;
        } else {
            const QList<QUuid>& records = workbook.sheets().at(entry->sheetIndex).recordIDs();
            if (!records.isEmpty())
                recordID = records.first();
        }
    } else if (*tableID == trigger.tableID) {
        recordID = trigger.recordID;
    } else {
        // A record in another table can only be reached through a link field. The resolver is
        // checked as well, because calling an empty std::function throws.
        if (!action.targetRecordLinkFieldID || !linkedRecordTargetResolver)
            return std::nullopt;
        QList<QUuid> known;
        for (const QUuid& linked : linkedRecordTargetResolver(trigger.recordID, *action.targetRecordLinkFieldID)) {
            if (entry->hasRecord(linked))
                known.append(linked);
        }
        // Links to records outside the target table are dropped before counting. Three links with
        // one record in the table give that record; two in the table give no target, since nothing
        // here tells which one is meant.
        if (known.size() != 1)
            return std::nullopt;
        recordID = known.first();
    }
    // Unset only after a webhook on a table without records; the other branches have set it or
    // returned.
    if (!recordID)
        return std::nullopt;
    const std::optional<qint64> row = entry->rowOf(*recordID);
    if (!row)
        return std::nullopt;
    return AutomationUpdateFieldTarget { *tableID, entry->sheetIndex, *row, *column, *recordID };
}

AutomationActionExecutionResult AutomationEngine::updateField(const Automation& automation,
    const AutomationRunTrigger& trigger, Workbook& workbook, const AutomationRunContext& context,
    AutomationWorkbookIndex& index) const
{
    // Stays unset for a webhook run, which makes render take its path without record fields. For
    // other triggers a record that cannot be found refuses the step before anything is rendered.
    std::optional<TriggerRecord> record;
    if (!hasNoTriggerRecord(automation)) {
        record = findTriggerRecord(trigger, workbook, index);
        if (!record)
            return AutomationActionExecutionResult::refused(kNeedsSetup);
    }
    const std::optional<AutomationUpdateFieldTarget> target
        = resolveUpdateFieldTarget(automation, trigger, workbook, index);
    if (!target)
        return AutomationActionExecutionResult::refused(kNeedsSetup);
    const Rendered rendered = render(renderer, automation.action.valueTemplate, record, context, index);
    if (!rendered.text)
        return AutomationActionExecutionResult::refused(rendered.failure);

    // Written in place: a copy of the table would copy the written block of cells each time.
    SpreadsheetSheet& table = workbook.mutableSheets()[target->tableIndex];
    const FittedValue fitted = fitValue(*rendered.text, target->column, table);
    if (!fitted.text)
        return AutomationActionExecutionResult::refused(fitted.refusal);
    // Worked out before the write, because it is about the table as it stood. Both halves are
    // needed: one formula, old or new, calls for a recalculation.
    const bool formulaFree = index.isKnownFormulaFree(table) && !writesFormula(*fitted.text);
    writeCell(table, target->row, target->column, *fitted.text);
    // One row is enough here: the step changes a cell's content but adds no record and no column.
    index.refreshRow(target->row, target->tableID, workbook);
    recalculate(workbook, target->tableIndex, index, formulaFree);

    AutomationActionExecutionResult result;
    result.applied = true;
    result.message = QStringLiteral("Updated field");
    result.targetRecordID = target->recordID;
    // The fitted text is reported, not the raw rendering, so the result and the step's output
    // match what was written to the cell.
    result.renderedValue = *fitted.text;
    result.actionOutput = outputOf(automation.action, *fitted.text);
    return result;
}

AutomationActionExecutionResult AutomationEngine::createRecord(const Automation& automation,
    const AutomationRunTrigger& trigger, Workbook& workbook, const AutomationRunContext& context,
    AutomationWorkbookIndex& index) const
{
    const AutomationAction& action = automation.action;
    std::optional<TriggerRecord> record;
    if (!hasNoTriggerRecord(automation)) {
        record = findTriggerRecord(trigger, workbook, index);
        if (!record)
            return AutomationActionExecutionResult::refused(kNeedsSetup);
    }
    if (!action.targetTableID)
        return AutomationActionExecutionResult::refused(kNeedsSetup);
    const QUuid tableID = *action.targetTableID;
    const std::optional<qsizetype> tableIndex = index.sheetIndex(tableID, workbook);
    if (!tableIndex)
        return AutomationActionExecutionResult::refused(kNeedsSetup);
    const std::optional<qint64> newRow = index.nextRecordRow(tableID, workbook);
    if (!newRow)
        return AutomationActionExecutionResult::refused(kNeedsSetup);

    // Every mapping is rendered and fitted on a copy before anything reaches the workbook.
    SpreadsheetSheet table = workbook.sheets().at(*tableIndex);
    QList<std::pair<qint64, QString>> values;
    if (const std::optional<QString> refusal
        = fitMappedValues(renderer, action, record, context, workbook, index, table, values))
        return AutomationActionExecutionResult::refused(*refusal);

    // The row count has to cover the new row before the identifiers are completed, because the new
    // record's identifier is read from that list just below.
    if (table.rowCountHint() < *newRow)
        table.setRowCountHint(*newRow);
    table.ensureStableIdentifiers();
    // Turns a sheet row into a place in the record list: with the first record on row 2, a new row
    // 5 is position 3.
    const qsizetype position = *newRow - table.firstRecordRow();
    // Leaving here still changes nothing in the workbook, as all edits so far are on the copy.
    if (position < 0 || position >= table.recordIDs().size())
        return AutomationActionExecutionResult::refused(kNeedsSetup);
    const QUuid createdID = table.recordIDs().at(position);
    // Starts from what the index knows and turns false at the first value that is a formula; later
    // plain values cannot turn it back.
    bool formulaFree = index.isKnownFormulaFree(table);
    for (const auto& [column, text] : values) {
        formulaFree = formulaFree && !writesFormula(text);
        writeCell(table, *newRow, column, text);
    }
    // The step takes effect here in one move. The local table is moved from and must not be read
    // afterwards, so the calls below go through the workbook.
    workbook.mutableSheets()[*tableIndex] = std::move(table);
    // Unlike a field update, this step changes the record list, so the index needs the new list as
    // well as the new row.
    index.refreshRecords(tableID, workbook);
    index.refreshRow(*newRow, tableID, workbook);
    recalculate(workbook, *tableIndex, index, formulaFree);

    AutomationActionExecutionResult result;
    result.applied = true;
    result.message = QStringLiteral("Created record");
    result.createdRecordID = createdID;
    result.actionOutput = outputOf(action, UuidText::format(createdID));
    // The event is only returned, not run here. Its depth is one more than the trigger's, which
    // ends chains of automations that create records: a trigger at depth 3 gives an event at depth
    // 4, above maxTriggerDepth.
    result.triggeredEvents.append(AutomationRunTrigger::make(AutomationRunEventKind::recordCreated, tableID,
        std::nullopt, std::nullopt, QList<QUuid> {}, createdID, trigger.depth + 1, automation.id));
    return result;
}

AutomationActionExecutionResult AutomationEngine::showNotification(const Automation& automation,
    const AutomationRunTrigger& trigger, const Workbook& workbook, const AutomationRunContext& context,
    AutomationWorkbookIndex& index) const
{
    // A record that is not found is no refusal here, unlike in the writing steps: the text is then
    // rendered without record fields.
    const std::optional<TriggerRecord> record = findTriggerRecord(trigger, workbook, index);
    const Rendered rendered = render(renderer, automation.action.valueTemplate, record, context, index);
    if (!rendered.text)
        return AutomationActionExecutionResult::refused(rendered.failure);
    const QString text = TextServices::trimmed(*rendered.text);
    // Checked after trimming and before the handler is called, so a template that renders to
    // spaces alone shows nothing and is refused.
    if (text.isEmpty())
        return AutomationActionExecutionResult::refused(kNeedsSetup);
    // The handler may be empty; the step then still counts as applied and passes its text on as
    // output.
    if (notificationHandler)
        notificationHandler(text);
    AutomationActionExecutionResult result;
    result.applied = true;
    result.message = QStringLiteral("Showed notification");
    result.renderedValue = text;
    result.actionOutput = outputOf(automation.action, text);
    return result;
}

} // namespace zavovoz
