#pragma once
// The undo and redo stacks of the active table and the window's undo manager.
// Implemented by SpreadsheetStore; main thread only.

#include "Store/Context/SheetCommand.h"

#include <QList>

namespace zavovoz {

class UndoManager;

class UndoStacks {
public:
    virtual ~UndoStacks() = default;

    virtual const QList<SheetCommand>& undoStack() const = 0;
    // Both setters keep at most the newest undoStackLimit steps.
    virtual void setUndoStack(const QList<SheetCommand>& stack) = 0;
    virtual const QList<SheetCommand>& redoStack() const = 0;
    virtual void setRedoStack(const QList<SheetCommand>& stack) = 0;
    // Held weakly; absent while no window attached one.
    virtual UndoManager* nativeUndoManager() const = 0;
    virtual void clearUndoHistory() = 0;
};

} // namespace zavovoz
