#pragma once
// The store's undo and redo: recording a step after an edit, mirroring it into the window's
// undo manager, writing one side of a step back into the workbook, and clearing the history.
// The history belongs to the active table. Owned by its store; main thread only.

#include "Store/Undo/SheetCommand.h"

namespace zavovoz {

class StoreContext;

class StoreUndoHistory {
public:
    explicit StoreUndoHistory(StoreContext& store)
        : m_store(store)
    {
    }

    void recordUndoCommand(const SheetCommand& command);
    void clearUndoHistory();
    bool undo(const SheetCommand& command);
    bool redo(const SheetCommand& command);
    void applySheetCommand(const SheetCommand& command, bool redo);

private:
    void registerUndoAction(const SheetCommand& command);
    void registerRedoAction(const SheetCommand& command);

    StoreContext& m_store;
};

} // namespace zavovoz
