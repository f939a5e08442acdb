/*
 * Applies typed values and clears to the active table of a workbook and reports every touched cell
 * before and after. Both steps edit a copy of the table and share one ending, which recalculates
 * the formulas reached, stores the copy back and then updates dependent tables. Until that ending
 * the workbook is unchanged, so a cancellation inside the loop leaves no half-applied table. A
 * separate prediction runs the same column rules without editing, for callers that want the stored
 * texts early; its conditions must stay in step with the real one. The evaluation context is built
 * from the workbook and, where rollups need them, the stored links.
 */
#include "Store/EditEngine/TableEditEngine.h"

#include "Formula/CrossTableFormulaPropagation.h"
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/SheetFormulaGraph.h"
#include "Model/FieldValueValidator.h"
#include "Model/SelectCellText.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Support/TextServices.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <optional>

namespace zavovoz {

const QString TableEditEngine::numberRefusal = QStringLiteral("Number fields only accept numbers");
const QString TableEditEngine::fileRefusal = QStringLiteral("Use the file picker to attach files");

namespace {

// A missing cell gives a snapshot without a value, which stays distinct from a cell that exists.
CellSnapshot snapshotAt(const SpreadsheetSheet& sheet, const CellAddress& address)
{
    const Cell* cell = sheet.cells().cell(address);
    return CellSnapshot { cell ? std::optional<Cell>(*cell) : std::nullopt };
}

// A cell listed twice keeps the snapshot from before its first change, so undo restores the
// content the edit found, not the edit's own intermediate value.
void recordOld(TableEditCellChanges& changes, const SpreadsheetSheet& sheet, const CellAddress& address)
{
    if (!changes.oldCells.contains(address))
        changes.oldCells.insert(address, snapshotAt(sheet, address));
}

// Rows count from 1. With a header row, row 1 is not data and row 2 is the first record; without
// one, row 1 is already data.
bool isDataRow(const SpreadsheetSheet& sheet, qint64 row) { return row > (sheet.usesHeaderRow() ? 1 : 0); }

// The text a descriptor stores after its column's rule, or why the rule refuses it; header
// rows and columns without a type take it as it is.
TableEditEngine::RuledValue applyColumnRule(const CellValueEditDescriptor& descriptor, SpreadsheetSheet& sheet)
{
    const CellAddress& address = descriptor.address;
    const auto type = sheet.columnTypes().constFind(address.column);
    if (!isDataRow(sheet, address.row) || type == sheet.columnTypes().cend())
        return { descriptor.rawValue, {} };
    return TableEditEngine::ruledValue(descriptor.rawValue, *type, address.column, sheet);
}

// Also false for a workbook without tables, as no index is below a size of zero.
bool activeSheetExists(const Workbook& workbook)
{
    return workbook.activeSheetIndex() >= 0 && workbook.activeSheetIndex() < workbook.sheets().size();
}

// The knowledge is looked up by table and cells revision, so the answer holds for exactly this
// content. False means not known, not that a formula exists.
bool isKnownFormulaFree(const SpreadsheetSheet& sheet)
{
    return FormulaEngineRegistry::shared().isKnownFormulaFree(sheet.id(), sheet.cellsRevision());
}

// Whether the edit started from content known to hold no formula and wrote none.
enum class StaysFormulaFree { no, yes };

// Recomputes what the changed cells reach in the edited table, stores the table back and
// carries the change on to the tables whose rollups read it.
void recalculateAndStore(Workbook& workbook, SpreadsheetSheet& sheet, const QSet<CellAddress>& changed,
    const FormulaEvaluationContext& context, StaysFormulaFree staysFormulaFree)
{
    // The table must already hold the new contents here, since the affected formulas are found and
    // evaluated from it. An edit that reaches no formula skips the evaluation but is still stored.
    const QSet<CellAddress> affected = SheetFormulaGraph::affectedFormulas(sheet, changed).first;
    if (!affected.isEmpty())
        FormulaEvaluator::applyValues(FormulaEvaluator::evaluateFormulas(sheet, affected, context), sheet);
    const QUuid sheetID = sheet.id();
    // Stored before the propagation, which works on the workbook and would otherwise read the
    // table as it was before the edit.
    workbook.setActiveSheet(sheet);
    CrossTableFormulaPropagation::recalculateDependentFormulas(
        workbook, sheetID, changed, context.linkedTargetRecordIDs);
    // Kept known: the automations' pass over the edit and that pass's history start from the
    // result, and would otherwise each look at every cell of the table to learn it again.
    if (staysFormulaFree == StaysFormulaFree::yes && activeSheetExists(workbook)
        && workbook.activeSheet().id() == sheetID) {
        // The revision is taken from the table as it now stands in the workbook, after the
        // propagation, because the note is only of use for that exact revision.
        const SpreadsheetSheet& stored = workbook.activeSheet();
        FormulaEngineRegistry::shared().noteFormulaFree(
            sheetID, stored.cellsRevision(), FormulaEngineRegistry::Kept::asStart);
    }
}

} // namespace

// Refused descriptors leave their cell untouched and do not stop the others. For a cell holding
// "x" that is listed with "1" and then "2", the old snapshot is "x", the new one is "2", and the
// stored list has both entries in order.
TableEditCellChanges TableEditEngine::applyCellValues(const QList<CellValueEditDescriptor>& descriptors,
    Workbook& workbook, const FormulaEvaluationContext& context, HeaderRowSwitch headerRowSwitch,
    const CancellationCheck& isCancelled)
{
    TableEditCellChanges changes;
    if (descriptors.isEmpty() || !activeSheetExists(workbook))
        return changes;
    SpreadsheetSheet sheet = workbook.activeSheet();
    // Asked before the loop writes anything, while the revision still belongs to the content the
    // edit found.
    bool staysFormulaFree = isKnownFormulaFree(sheet);
    QSet<CellAddress> changed;
    bool addressesFirstCell = false;
    bool addressesRecordRow = false;
    for (const CellValueEditDescriptor& descriptor : descriptors) {
        CancellationError::throwIf(isCancelled);
        const CellAddress& address = descriptor.address;
        // Both flags are set before the column rule runs, so a refused descriptor counts towards
        // the header switch too. The prediction in storedValuesBeforehand does the same.
        addressesFirstCell = addressesFirstCell || (address.row == 1 && address.column == 1);
        addressesRecordRow = addressesRecordRow || address.row >= 2;
        const TableEditEngine::RuledValue ruled = applyColumnRule(descriptor, sheet);
        if (!ruled.value) {
            changes.refused.append(TableEditCellChanges::Refusal { address, ruled.refusal });
            continue;
        }
        const QString& value = *ruled.value;
        // Judged on the text after the rule, as that is what the cell gets. One formula turns the
        // flag off for the rest of the edit.
        staysFormulaFree = staysFormulaFree && !FormulaEvaluator::isRecalculableFormula(value);
        recordOld(changes, sheet, address);
        // Empty text removes the cell instead of storing an empty one, and its new snapshot is
        // without a value. New snapshots are taken before the recalculation, so they hold the cell
        // as built from its text.
        if (value.isEmpty()) {
            changes.newCells.insert(address, CellSnapshot {});
            sheet.mutableCells().remove(address);
        } else {
            const Cell cell = Cell::fromRawValue(value);
            changes.newCells.insert(address, CellSnapshot { cell });
            sheet.mutableCells().insert(address, cell);
        }
        changes.stored.append(
            TableEditCellChanges::StoredValue { address, value, descriptor.recordID, descriptor.fieldID });
        // Rows keep 20 spare below the lowest edited one, columns get none: with a hint of 100, an
        // edit in row 95 raises it to 115, while one in row 60 leaves it at 100.
        sheet.setRowCountHint(std::max(sheet.rowCountHint(), address.row + 20));
        sheet.setColumnCountHint(std::max(sheet.columnCountHint(), address.column));
        changed.insert(address);
    }
    sheet.ensureStableIdentifiers();
    // After the identifiers, as the table was sized before the switch.
    if (headerRowSwitch == HeaderRowSwitch::allowed && addressesFirstCell && addressesRecordRow)
        sheet.setUsesHeaderRow(true);
    recalculateAndStore(
        workbook, sheet, changed, context, staysFormulaFree ? StaysFormulaFree::yes : StaysFormulaFree::no);
    return changes;
}

// No result means the texts cannot be settled beforehand and the cell step has to run first. An
// empty list is a real answer: every descriptor was refused, or there were none. Refused
// descriptors are left out, so the list may be shorter than the input.
std::optional<QList<TableEditCellChanges::StoredValue>> TableEditEngine::storedValuesBeforehand(
    const QList<CellValueEditDescriptor>& descriptors, const SpreadsheetSheet& sheet, HeaderRowSwitch headerRowSwitch)
{
    bool addressesFirstCell = false;
    bool addressesRecordRow = false;
    // The rules below never write to it: select columns, the only ones that would, are refused.
    SpreadsheetSheet unchanged = sheet;
    QList<TableEditCellChanges::StoredValue> stored;
    stored.reserve(descriptors.size());
    for (const CellValueEditDescriptor& descriptor : descriptors) {
        const CellAddress& address = descriptor.address;
        // Checked before the rule, so even a descriptor that would be refused ends the prediction
        // if it names no record or field.
        if (!descriptor.recordID || !descriptor.fieldID)
            return std::nullopt;
        // Header cells skip this test because applyColumnRule takes their text as it is, even
        // above a select column.
        if (isDataRow(sheet, address.row)) {
            const SheetColumnType type = sheet.columnType(address.column);
            if (type == SheetColumnType::singleSelect || type == SheetColumnType::multiSelect)
                return std::nullopt;
        }
        addressesFirstCell = addressesFirstCell || (address.row == 1 && address.column == 1);
        addressesRecordRow = addressesRecordRow || address.row >= 2;
        const TableEditEngine::RuledValue ruled = applyColumnRule(descriptor, unchanged);
        if (ruled.value)
            stored.append({ address, *ruled.value, descriptor.recordID, descriptor.fieldID });
    }
    // Turning on the header row changes the table beyond its cells, which a list of values cannot
    // express. A paste over rows 1 to 3 from column 1 ends here if the switch is allowed and the
    // table has no header row yet; if it has one, nothing would change and the list stands.
    if (headerRowSwitch == HeaderRowSwitch::allowed && addressesFirstCell && addressesRecordRow
        && !sheet.usesHeaderRow())
        return std::nullopt;
    return stored;
}

// No column rule applies, so nothing is refused and header cells are cleared like others. Each
// clear is reported as stored with an empty text, even where the cell was already missing.
TableEditCellChanges TableEditEngine::applyCellClears(const QList<CellClearDescriptor>& descriptors, Workbook& workbook,
    const FormulaEvaluationContext& context, const CancellationCheck& isCancelled)
{
    TableEditCellChanges changes;
    if (descriptors.isEmpty() || !activeSheetExists(workbook))
        return changes;
    SpreadsheetSheet sheet = workbook.activeSheet();
    // Constant, unlike in applyCellValues: removing cells cannot bring in a formula.
    const bool staysFormulaFree = isKnownFormulaFree(sheet);
    QSet<CellAddress> changed;
    for (const CellClearDescriptor& descriptor : descriptors)
        changed.insert(descriptor.address);
    for (const CellClearDescriptor& descriptor : descriptors) {
        CancellationError::throwIf(isCancelled);
        recordOld(changes, sheet, descriptor.address);
        changes.newCells.insert(descriptor.address, CellSnapshot {});
        changes.stored.append(TableEditCellChanges::StoredValue {
            descriptor.address, QString(), descriptor.recordID, descriptor.fieldID });
        sheet.mutableCells().remove(descriptor.address);
    }
    recalculateAndStore(
        workbook, sheet, changed, context, staysFormulaFree ? StaysFormulaFree::yes : StaysFormulaFree::no);
    return changes;
}

QString TableEditEngine::normalizedSelectValue(const QString& text, qint64 column, SpreadsheetSheet& sheet)
{
    // Text the normalizer gives no answer for is kept unchanged, so a select column never refuses.
    return SelectCellText::normalizedSelectText(text, column, sheet).value_or(text);
}

// Yields either a value or a refusal reason, never both. The paste test comes first, so a type
// that takes no pasted text is refused before its content is looked at.
TableEditEngine::RuledValue TableEditEngine::ruledValue(
    const QString& text, SheetColumnType type, qint64 column, SpreadsheetSheet& sheet)
{
    // Attachments come through the file picker, never through text.
    if (!capabilities(type).acceptsPaste)
        return { std::nullopt, fileRefusal };
    if (valueKind(type) == FieldValueKind::number) {
        if (const std::optional<QString> number = FieldValueValidator::normalizedNumberText(text))
            return { *number, {} };
        return { std::nullopt, numberRefusal };
    }
    if (fieldSetup(type) == FieldSetup::select)
        return { normalizedSelectValue(text, column, sheet), {} };
    return { text, {} };
}

FormulaEvaluationContext TableEditEngine::makeEvaluationContext(
    const Workbook& workbook, const QUuid& projectID, const ProjectRepository& repository)
{
    FormulaEvaluationContext::LinkedTargetRecordIDs lookup;
    for (const SpreadsheetSheet& sheet : workbook.sheets()) {
        // Links are loaded only if some table has a formula with a rollup, which spares other
        // projects the read.
        const SheetFormulaGraph graph = FormulaEngineRegistry::shared().graph(sheet);
        const bool readsRollups = std::any_of(graph.formulas.cbegin(), graph.formulas.cend(),
            [](const FormulaCellDependencies& dependencies) { return !dependencies.rollups.isEmpty(); });
        if (!readsRollups)
            continue;
        try {
            // The loaded links are moved into the lookup itself, so it stays usable after this
            // call and answers from the links as they were at loading; later link changes need a
            // new context.
            lookup = [links = repository.loadRecordLinks(projectID)](
                         const QUuid& recordID, const QUuid& fieldID) -> std::optional<QList<QUuid>> {
                return links.targetIDs(recordID, fieldID);
            };
        } catch (const std::exception&) {
            // Formulas that read through links then see none; the next edit tries again.
        }
        // One load serves the whole project, so the first table with a rollup ends the search,
        // also when the load failed.
        break;
    }
    return FormulaEvaluationContext(FormulaEvaluationContext::sheetsKeyedByID(workbook.sheets()), lookup);
}

} // namespace zavovoz
