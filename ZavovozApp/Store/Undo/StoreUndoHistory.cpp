#include "Store/Undo/StoreUndoHistory.h"

#include "Model/Workbook.h"

#include "Store/Context/DirtyState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/EditOperations.h"
#include "Store/Context/RowWindows.h"
#include "Store/Context/SelectionState.h"
#include "Store/Context/StatusLine.h"
#include "Store/Context/StoreModels.h"
#include "Store/Context/UndoStacks.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Undo/ColumnReshaping.h"
#include "Store/Undo/UndoManager.h"
#include "Store/Undo/UndoStepRemapping.h"
#include "Store/Undo/WholeLineCells.h"

#include <QPointer>

namespace zavovoz {

namespace {

void applySnapshots(SpreadsheetSheet& sheet, const SheetCommand::CellSnapshots& snapshots)
{
    if (snapshots.isEmpty())
        return;
    SpreadsheetSheet::CellMap& cells = sheet.mutableCells();
    for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it) {
        if (it->value)
            cells.insert(it.key(), *it->value);
        else
            cells.remove(it.key());
    }
}

void applyFieldSetup(SpreadsheetSheet& sheet, const SheetCommand::FieldSetup& field)
{
    if (field.type)
        sheet.mutableColumnTypes().insert(field.column, *field.type);
    else
        sheet.mutableColumnTypes().remove(field.column);
    if (field.options)
        sheet.mutableFieldOptions().insert(field.column, *field.options);
    else
        sheet.mutableFieldOptions().remove(field.column);
    if (field.name)
        sheet.setFieldName(field.column, *field.name);
}

QSet<CellAddress> addressesOf(const SheetCommand::CellSnapshots& snapshots)
{
    QSet<CellAddress> addresses;
    addresses.reserve(snapshots.size());
    for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it)
        addresses.insert(it.key());
    return addresses;
}

} // namespace

void StoreUndoHistory::recordUndoCommand(const SheetCommand& command)
{
    QList<SheetCommand> undoStack = m_undo.undoStack();
    undoStack.append(command);
    m_undo.setUndoStack(undoStack);
    m_undo.setRedoStack({});
    registerAction(command, UndoDirection::undo);
}

void StoreUndoHistory::registerAction(const SheetCommand& command, UndoDirection direction)
{
    UndoManager* manager = m_undo.nativeUndoManager();
    if (!manager)
        return;
    // The action holds the store weakly: a closed window's steps do nothing.
    QPointer<QObject> store = m_document.storeObject();
    StoreUndoHistory* self = this;
    manager->registerUndo(
        store, [store, self, command, direction] { return store && self->replay(command, direction); });
    manager->setActionName(command.actionName);
}

bool StoreUndoHistory::undo(const SheetCommand& command) { return replay(command, UndoDirection::undo); }
bool StoreUndoHistory::redo(const SheetCommand& command) { return replay(command, UndoDirection::redo); }

bool StoreUndoHistory::replay(const SheetCommand& command, UndoDirection direction)
{
    // A refusal changes nothing here; the undo manager keeps the step, so the menu and the
    // stacks still agree and the step can be undone once editing is allowed again.
    if (!m_edits.ensureCanEdit())
        return false;
    const bool undoing = direction == UndoDirection::undo;
    const UndoDirection back = undoing ? UndoDirection::redo : UndoDirection::undo;
    // A step is taken from the list of its direction and put on the other one, whose action
    // in the undo manager replays it the other way.
    auto stack
        = [this](UndoDirection of) { return of == UndoDirection::undo ? m_undo.undoStack() : m_undo.redoStack(); };
    auto setStack = [this](UndoDirection of, const QList<SheetCommand>& steps) {
        if (of == UndoDirection::undo)
            m_undo.setUndoStack(steps);
        else
            m_undo.setRedoStack(steps);
    };
    if (QList<SheetCommand> from = stack(direction); !from.isEmpty()) {
        from.removeLast();
        setStack(direction, from);
    }
    applySheetCommand(command, direction);
    QList<SheetCommand> to = stack(back);
    to.append(command);
    setStack(back, to);
    registerAction(command, back);
    m_status.setStatusText((undoing ? QStringLiteral("Undid ") : QStringLiteral("Redid ")) + command.actionName);
    return true;
}

void StoreUndoHistory::applySheetCommand(const SheetCommand& command, UndoDirection direction)
{
    const bool redo = direction == UndoDirection::redo;
    const auto& cells = redo ? command.newCells : command.oldCells;
    const auto& widths = redo ? command.newColumnWidths : command.oldColumnWidths;
    const auto& columnCount = redo ? command.newColumnCountHint : command.oldColumnCountHint;
    const auto& sheetCells = redo ? command.newSheetCells : command.oldSheetCells;
    const auto& recordIDs = redo ? command.newSheetRecordIDs : command.oldSheetRecordIDs;
    const auto& rowCounts = redo ? command.newSheetRowCountHints : command.oldSheetRowCountHints;
    const auto& links = redo ? command.newLinkReplacements : command.oldLinkReplacements;
    const auto& field = redo ? command.newFieldSetup : command.oldFieldSetup;
    // A step of link lists only is saved by putting the lists back: a library project's go
    // to its database at once, a cloud project marks its own full save.
    const bool linksOnly = cells.isEmpty() && !widths && !columnCount && sheetCells.isEmpty() && recordIDs.isEmpty()
        && rowCounts.isEmpty() && !command.rowChange && command.columnChanges.isEmpty() && !field && links
        && !links->isEmpty();

    replayColumnChanges(command, direction);
    if (command.rowChange)
        applyRowChange(*command.rowChange, direction, rowCounts);

    SpreadsheetSheet active = m_document.workbook().activeSheet();
    if (field)
        applyFieldSetup(active, *field);
    applySnapshots(active, cells);
    if (widths)
        active.setColumnWidths(*widths);
    if (columnCount)
        active.setColumnCountHint(*columnCount);
    m_edits.recalculateFormulasAfterReplacement(active, addressesOf(cells));
    // Taken after the recalculation, which may have stored other tables that read this one.
    Workbook workbook = m_document.workbook();
    workbook.setActiveSheet(active);
    m_document.setWorkbook(workbook);

    applyTableSnapshots(sheetCells, recordIDs, rowCounts);

    if (links && !links->isEmpty())
        m_edits.applyLinkedRecordReplacements(*links);

    // The selected cell is the view's; its record's text is read from the table.
    m_models.gridSession().setFormulaText(m_selection.selectedRawText());
    if (!linksOnly) {
        m_dirty.markFullSaveRequired();
        m_dirty.setIsDirty(true);
    }
    // Marked first: a library project stores the returning records before their links.
    if (command.rowChange && !command.rowChange->removedLinks.isEmpty())
        m_edits.replayLinksOfDeletedRecords(*command.rowChange, direction);
    // Rows or columns that moved stand elsewhere in the file until the next save: the grid shows the
    // workbook until then instead of the file's rows.
    if (command.rowChange || !command.columnChanges.isEmpty())
        m_windows.dropVisibleGridState();
    else
        m_windows.overlayCommandCells(command);
}

void StoreUndoHistory::applyTableSnapshots(const QHash<QUuid, SheetCommand::CellSnapshots>& sheetCells,
    const QHash<QUuid, QList<QUuid>>& recordIDs, const QHash<QUuid, qint64>& rowCounts)
{
    QSet<QUuid> tableIDs;
    for (auto it = sheetCells.cbegin(); it != sheetCells.cend(); ++it)
        tableIDs.insert(it.key());
    for (auto it = recordIDs.cbegin(); it != recordIDs.cend(); ++it)
        tableIDs.insert(it.key());
    for (auto it = rowCounts.cbegin(); it != rowCounts.cend(); ++it)
        tableIDs.insert(it.key());
    for (const QUuid& tableID : tableIDs) {
        const std::optional<qsizetype> index = m_document.workbook().indexOfSheet(tableID);
        if (!index)
            continue; // the table is gone; the rest of the step still applies
        SpreadsheetSheet sheet = m_document.workbook().sheets().at(*index);
        const SheetCommand::CellSnapshots tableCells = sheetCells.value(tableID);
        applySnapshots(sheet, tableCells);
        if (recordIDs.contains(tableID))
            sheet.setRecordIDs(recordIDs.value(tableID));
        if (rowCounts.contains(tableID))
            sheet.setRowCountHint(rowCounts.value(tableID));
        m_edits.recalculateFormulasAfterReplacement(sheet, addressesOf(tableCells));
        Workbook current = m_document.workbook();
        current.mutableSheets()[*index] = sheet;
        m_document.setWorkbook(current);
    }
}

void StoreUndoHistory::applyRowChange(
    const RowStructureChange& change, UndoDirection direction, const QHash<QUuid, qint64>& rowCounts)
{
    const std::optional<qsizetype> index = m_document.workbook().indexOfSheet(change.tableID);
    if (!index)
        return;
    SpreadsheetSheet sheet = m_document.workbook().sheets().at(*index);
    change.apply(sheet, direction);
    if (rowCounts.contains(change.tableID))
        sheet.setRowCountHint(rowCounts.value(change.tableID));
    m_edits.recalculateSheetFormulas(sheet, WholeLineCells::everyFieldAddress(sheet));
    Workbook workbook = m_document.workbook();
    workbook.mutableSheets()[*index] = sheet;
    m_document.setWorkbook(workbook);
}

void StoreUndoHistory::replayColumnChanges(const SheetCommand& command, UndoDirection direction)
{
    const qsizetype count = command.columnChanges.size();
    for (qsizetype step = 0; step < count; ++step) {
        const ColumnStructureChange& change
            = command.columnChanges.at(direction == UndoDirection::redo ? step : count - 1 - step);
        Workbook workbook = m_document.workbook();
        const std::optional<qsizetype> index = ColumnReshaping::replay(change, workbook, direction);
        if (!index)
            continue; // the table is gone; the rest of the step still applies
        m_document.setWorkbook(workbook);
        SpreadsheetSheet table = workbook.sheets().at(*index);
        // Every column from the changed one on may hold another field now.
        m_edits.recalculateSheetFormulas(table,
            ColumnReshaping::renamedColumns(
                change.column, std::max(change.before.columnCountHint, change.after.columnCountHint)));
        Workbook current = m_document.workbook();
        current.mutableSheets()[*index] = table;
        m_document.setWorkbook(current);
    }
}

void StoreUndoHistory::clearUndoHistory()
{
    m_undo.setUndoStack({});
    m_undo.setRedoStack({});
    if (UndoManager* manager = m_undo.nativeUndoManager())
        manager->removeAllActions(m_document.storeObject());
}

void StoreUndoHistory::keepStepsAfterRemovals(const Workbook& before)
{
    const Workbook& after = m_document.workbook();
    const UndoStepRemapping::Removals removals = UndoStepRemapping::removals(before, after);
    const bool sameTable = !before.sheets().isEmpty() && before.activeSheet().id() == removals.activeTableID;
    const QList<SheetCommand> kept
        = sameTable ? UndoStepRemapping::keptSteps(m_undo.undoStack(), removals) : QList<SheetCommand>();
    // The undo manager's actions hold the steps as they were recorded: they are registered
    // anew, oldest first, which also ends the redo steps there.
    clearUndoHistory();
    m_undo.setUndoStack(kept);
    for (const SheetCommand& step : kept)
        registerAction(step, UndoDirection::undo);
}

} // namespace zavovoz
