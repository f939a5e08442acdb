#include "Store/Undo/StoreUndoHistory.h"

#include "Store/Core/StoreContext.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Undo/UndoManager.h"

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
    QList<SheetCommand> undoStack = m_store.undoStack();
    undoStack.append(command);
    m_store.setUndoStack(undoStack);
    m_store.setRedoStack({});
    registerUndoAction(command);
}

void StoreUndoHistory::registerUndoAction(const SheetCommand& command)
{
    UndoManager* manager = m_store.nativeUndoManager();
    if (!manager)
        return;
    // The action holds the store weakly: a closed window's steps do nothing.
    QPointer<QObject> store = m_store.storeObject();
    StoreUndoHistory* self = this;
    manager->registerUndo(store, [store, self, command] { return store && self->undo(command); });
    manager->setActionName(command.actionName);
}

void StoreUndoHistory::registerRedoAction(const SheetCommand& command)
{
    UndoManager* manager = m_store.nativeUndoManager();
    if (!manager)
        return;
    QPointer<QObject> store = m_store.storeObject();
    StoreUndoHistory* self = this;
    manager->registerUndo(store, [store, self, command] { return store && self->redo(command); });
    manager->setActionName(command.actionName);
}

bool StoreUndoHistory::undo(const SheetCommand& command)
{
    // A refusal changes nothing here; the undo manager keeps the step, so the menu and the
    // stacks still agree and the step can be undone once editing is allowed again.
    if (!m_store.ensureCanEdit())
        return false;
    if (!m_store.undoStack().isEmpty()) {
        QList<SheetCommand> undoStack = m_store.undoStack();
        undoStack.removeLast();
        m_store.setUndoStack(undoStack);
    }
    applySheetCommand(command, false);
    QList<SheetCommand> redoStack = m_store.redoStack();
    redoStack.append(command);
    m_store.setRedoStack(redoStack);
    registerRedoAction(command);
    m_store.setStatusText(QStringLiteral("Undid ") + command.actionName);
    return true;
}

bool StoreUndoHistory::redo(const SheetCommand& command)
{
    if (!m_store.ensureCanEdit())
        return false;
    if (!m_store.redoStack().isEmpty()) {
        QList<SheetCommand> redoStack = m_store.redoStack();
        redoStack.removeLast();
        m_store.setRedoStack(redoStack);
    }
    applySheetCommand(command, true);
    QList<SheetCommand> undoStack = m_store.undoStack();
    undoStack.append(command);
    m_store.setUndoStack(undoStack);
    registerUndoAction(command);
    m_store.setStatusText(QStringLiteral("Redid ") + command.actionName);
    return true;
}

void StoreUndoHistory::applySheetCommand(const SheetCommand& command, bool redo)
{
    const auto& cells = redo ? command.newCells : command.oldCells;
    const auto& widths = redo ? command.newColumnWidths : command.oldColumnWidths;
    const auto& columnCount = redo ? command.newColumnCountHint : command.oldColumnCountHint;
    const auto& sheetCells = redo ? command.newSheetCells : command.oldSheetCells;
    const auto& recordIDs = redo ? command.newSheetRecordIDs : command.oldSheetRecordIDs;
    const auto& rowCounts = redo ? command.newSheetRowCountHints : command.oldSheetRowCountHints;
    const auto& links = redo ? command.newLinkReplacements : command.oldLinkReplacements;

    SpreadsheetSheet active = m_store.workbook().activeSheet();
    applySnapshots(active, cells);
    if (widths)
        active.setColumnWidths(*widths);
    if (columnCount)
        active.setColumnCountHint(*columnCount);
    m_store.recalculateFormulasAfterEdit(active, addressesOf(cells));
    // Taken after the recalculation, which may have stored other tables that read this one.
    Workbook workbook = m_store.workbook();
    workbook.setActiveSheet(active);
    m_store.setWorkbook(workbook);

    QSet<QUuid> tableIDs;
    for (auto it = sheetCells.cbegin(); it != sheetCells.cend(); ++it)
        tableIDs.insert(it.key());
    for (auto it = recordIDs.cbegin(); it != recordIDs.cend(); ++it)
        tableIDs.insert(it.key());
    for (auto it = rowCounts.cbegin(); it != rowCounts.cend(); ++it)
        tableIDs.insert(it.key());
    for (const QUuid& tableID : tableIDs) {
        const std::optional<qsizetype> index = m_store.workbook().indexOfSheet(tableID);
        if (!index)
            continue; // the table is gone; the rest of the step still applies
        SpreadsheetSheet sheet = m_store.workbook().sheets().at(*index);
        const SheetCommand::CellSnapshots tableCells = sheetCells.value(tableID);
        applySnapshots(sheet, tableCells);
        if (recordIDs.contains(tableID))
            sheet.setRecordIDs(recordIDs.value(tableID));
        if (rowCounts.contains(tableID))
            sheet.setRowCountHint(rowCounts.value(tableID));
        m_store.recalculateFormulasAfterEdit(sheet, addressesOf(tableCells));
        Workbook current = m_store.workbook();
        current.mutableSheets()[*index] = sheet;
        m_store.setWorkbook(current);
    }

    if (links && !links->isEmpty())
        m_store.applyLinkedRecordReplacements(*links);

    const CellAddress selected = m_store.selectedCell();
    const SpreadsheetSheet& shown = m_store.workbook().activeSheet();
    const auto found = shown.cells().constFind(selected);
    m_store.gridSession().setFormulaText(found == shown.cells().cend() ? QString() : found->rawValue);
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
}

void StoreUndoHistory::clearUndoHistory()
{
    m_store.setUndoStack({});
    m_store.setRedoStack({});
    if (UndoManager* manager = m_store.nativeUndoManager())
        manager->removeAllActions(m_store.storeObject());
}

} // namespace zavovoz
