#pragma once
// The view of a store that its collaborators (edit gate, undo history, selection, column
// defaults, dirty marks, cloud bridge) work through: the open document, the status line, the
// sub-models, the revisions' one-shot flag, the undo stacks and the store operations other
// areas provide. SpreadsheetStore implements it; collaborators hold a reference for the
// store's lifetime. Main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/LinkedRecordReplacement.h"
#include "Persistence/ProjectDirtySet.h"
#include "Store/Undo/SheetCommand.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class CloudBridge;
class CloudIdentityModel;
class ProjectAutosaveWriter;
class ProjectLibraryModel;
struct LocalProjectSaveRequest;
struct ProjectAutosaveSnapshot;
class CloudSessionModel;
class GridSessionModel;
class ProjectRepository;
class UndoManager;

class StoreContext {
public:
    virtual ~StoreContext() = default;

    // The object tasks and undo actions bind to; they end with it.
    virtual QObject* storeObject() = 0;

    // --- the open document ---
    virtual const Workbook& workbook() const = 0;
    // Every write notifies and runs workbookDidMutate(), even an equal workbook.
    virtual void setWorkbook(const Workbook& workbook) = 0;
    virtual void setSuppressWorkbookMutationSideEffects(bool suppress) = 0;
    virtual void incrementNavigationRevision() = 0;
    virtual const std::optional<QUuid>& activeProjectID() const = 0;
    virtual const std::optional<QUrl>& fileURL() const = 0;
    virtual void setIsDirty(bool dirty) = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual const ProjectDirtySet& projectDirtySet() const = 0;
    virtual void setProjectDirtySet(const ProjectDirtySet& dirtySet) = 0;
    virtual void dropVisibleGridState() = 0; // visible-grid cache and row window absent

    // --- sub-models and services ---
    virtual GridSessionModel& gridSession() = 0;
    virtual CloudSessionModel& cloudSession() = 0;
    virtual CloudIdentityModel& cloudIdentity() = 0;
    virtual bool hasAuthenticatedSession() const = 0;
    virtual CloudBridge& cloudBridge() = 0;
    virtual ProjectRepository& projectRepository() = 0;

    // --- undo ---
    virtual const QList<SheetCommand>& undoStack() const = 0;
    virtual void setUndoStack(const QList<SheetCommand>& stack) = 0;
    virtual const QList<SheetCommand>& redoStack() const = 0;
    virtual void setRedoStack(const QList<SheetCommand>& stack) = 0;
    virtual UndoManager* nativeUndoManager() const = 0;
    virtual void clearUndoHistory() = 0;
    virtual bool ensureCanEdit() = 0;

    // --- selection ---
    virtual CellAddress selectedCell() const = 0;
    virtual void setSelectedCell(const CellAddress& address) = 0;
    virtual CellRange selectedRange() const = 0;
    virtual void setSelectedRange(const CellRange& range) = 0;

    // --- operations of the editing, formula, link, view and saving areas ---
    virtual void recalculateFormulasAfterEdit(SpreadsheetSheet& sheet, const QSet<CellAddress>& changed) = 0;
    virtual void applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements) = 0;
    virtual void markFullSaveRequired() = 0;
    virtual void markViewDirty(const std::optional<QUuid>& viewID, const std::optional<SpreadsheetSheet>& table) = 0;
    virtual void loadActiveTableWindow(qint64 from, qint64 to) = 0;
    // Saves the open project; `done` runs on the main thread afterwards, whatever the outcome.
    virtual void saveProject(std::function<void()> done) = 0;
    virtual void resetTableDataSources() = 0;

    // --- saving ---
    virtual bool isDirty() const = 0;
    virtual qint64 workbookRevision() const = 0;
    virtual bool hasActiveDocument() const = 0;
    // A library project shown from its shell whose whole workbook has not arrived yet: nothing
    // may save it.
    virtual bool isFullWorkbookLoading() const = 0;
    virtual ProjectLibraryModel& projectLibrary() = 0;
    virtual void setAlertMessage(const std::optional<QString>& message) = 0;
    virtual QString documentTitle() const = 0;
    virtual ProjectAutosaveWriter* projectAutosaveWriter() const = 0;
    virtual void scheduleAutosave() = 0;
    virtual void requestLocalSave(const LocalProjectSaveRequest& request) = 0;
    virtual std::optional<ProjectAutosaveSnapshot> captureAutosaveSnapshot() const = 0;
    virtual void saveProjectNow(bool waitForCompletion) = 0;
    // Every cell of the open project now equals what its database holds: overlays of
    // just-edited cells go and the row window is read again.
    virtual void noteProjectPersisted() = 0;
};

} // namespace zavovoz
