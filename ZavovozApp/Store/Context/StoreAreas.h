#pragma once
// The store's areas as another area reaches them: each accessor gives an area the store owns
// (all made in its constructor). An area calls through it only the areas of a lower
// sub-folder (the level table holds that, as each call includes the callee's header); a call
// upward goes through a narrow interface of this folder instead. Implemented by
// SpreadsheetStore; main thread only.

namespace zavovoz {

class AutosaveScheduler;
class BulkTableEdits;
class CellEditing;
class CellWrites;
class LinkLists;
class LocalSaveQueue;
class StoreAutomations;
class StoreCalendar;
class StoreCloudAccess;
class StoreColumnDefaults;
class StoreDirtyMarks;
class StoreEditGate;
class StoreGridData;
class StoreGallery;
class StoreKanban;
class StoreLinks;
class StoreRecalculation;
class StoreRecords;
class StoreSelection;
class StoreToasts;
class StoreUndoHistory;
class StoreViews;
class StoreVisibleGrid;
class StructuralEdits;
class TableEditEngine;
class TableEditQueue;
class TableNaming;

class StoreAreas {
public:
    virtual ~StoreAreas() = default;

    virtual const StoreEditGate& editGate() const = 0;
    virtual StoreCloudAccess& cloudAccess() = 0;
    virtual StoreToasts& toasts() = 0;
    virtual StoreDirtyMarks& dirtyMarks() = 0;
    virtual LocalSaveQueue& localSaveQueue() = 0;
    virtual AutosaveScheduler& autosaveScheduler() = 0;
    virtual StoreSelection& selection() = 0;
    virtual StoreUndoHistory& undoHistory() = 0;
    virtual StoreRecalculation& recalculation() = 0;
    virtual StoreViews& views() = 0;
    virtual StoreVisibleGrid& visibleGrid() = 0;
    // The grid's reads and the cells a view shows.
    virtual StoreGridData& gridData() = 0;
    virtual StoreKanban& kanban() = 0;
    virtual StoreGallery& gallery() = 0;
    virtual StoreCalendar& calendar() = 0;
    virtual StoreRecords& records() = 0;
    virtual StoreLinks& links() = 0;
    virtual CellEditing& editing() = 0;
    virtual BulkTableEdits& bulkEdits() = 0;
    // Absent only when the store could not make it.
    virtual TableEditEngine* tableEditEngine() const = 0;
    virtual StoreColumnDefaults& columnDefaults() = 0;
    virtual StructuralEdits& structure() = 0;
    virtual TableNaming& tables() = 0;
    // Running automations, their jobs and run history.
    virtual StoreAutomations& automations() = 0;
    // The narrow doors of the editing and links areas for the areas below them.
    virtual CellWrites& cellWrites() = 0;
    virtual TableEditQueue& tableEditQueue() = 0;
    virtual LinkLists& linkLists() = 0;
};

} // namespace zavovoz
