#pragma once
// The store's undo and redo: recording a step after an edit, mirroring it into the window's
// undo manager, writing one side of a step back into the workbook, and clearing the history.
// The history belongs to the active table. Owned by its store; main thread only.

#include "Store/Context/SheetCommand.h"

#include <QHash>
#include <QList>
#include <QUuid>

namespace zavovoz {

class DirtyState;
class DocumentState;
class EditOperations;
class RowWindows;
class SelectionState;
class StatusLine;
class StoreModels;
class UndoStacks;
class Workbook;

class StoreUndoHistory {
public:
    StoreUndoHistory(DocumentState& document, DirtyState& dirty, UndoStacks& undo, SelectionState& selection,
        StatusLine& status, StoreModels& models, EditOperations& edits, RowWindows& windows)
        : m_document(document)
        , m_dirty(dirty)
        , m_undo(undo)
        , m_selection(selection)
        , m_status(status)
        , m_models(models)
        , m_edits(edits)
        , m_windows(windows)
    {
    }

    void recordUndoCommand(const SheetCommand& command);
    void clearUndoHistory();
    // After fields or tables were removed from `before` without a step of their own: the undo
    // steps that stay valid are kept with their columns renumbered, the rest and the redo
    // steps go. Another active table than before's ends the history.
    void keepStepsAfterRemovals(const Workbook& before);
    bool undo(const SheetCommand& command);
    bool redo(const SheetCommand& command);
    void applySheetCommand(const SheetCommand& command, UndoDirection direction);

private:
    // Registers with the window's undo manager the action that replays `command` in
    // `direction`.
    void registerAction(const SheetCommand& command, UndoDirection direction);
    bool replay(const SheetCommand& command, UndoDirection direction);
    // The step's field column changes, each table's formulas recomputed after its change.
    void replayColumnChanges(const SheetCommand& command, UndoDirection direction);
    // Shifts the rows of the change's table to the side of `direction`, with its row count
    // from `rowCounts`, and recomputes every formula of it.
    void applyRowChange(
        const RowStructureChange& change, UndoDirection direction, const QHash<QUuid, qint64>& rowCounts);
    // The cells, record order and row count a step holds for each table by id, each table's
    // formulas recomputed after; a table that is gone is passed over.
    void applyTableSnapshots(const QHash<QUuid, SheetCommand::CellSnapshots>& sheetCells,
        const QHash<QUuid, QList<QUuid>>& recordIDs, const QHash<QUuid, qint64>& rowCounts);

    DocumentState& m_document;
    DirtyState& m_dirty;
    UndoStacks& m_undo;
    SelectionState& m_selection;
    StatusLine& m_status;
    StoreModels& m_models;
    EditOperations& m_edits;
    RowWindows& m_windows;
};

} // namespace zavovoz
