#pragma once
// The per-window project store: the one object through which every view of a window reads
// and changes the open project. It owns the state (workbook, dirty set, revision counters,
// undo stacks, sub-models, writers) and hands each area's work to a collaborator that sees
// it through the few small context interfaces it takes (Store/Context). Observed values
// emit their signal only on a real change; the workbook, the dirty set and the undo stacks
// notify on every write.
// One per window (and one for the Settings window); owned by its window; main thread only.

#include "Links/LinkedRecordTargetGraph.h"
#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"
#include "Persistence/Repository/ProjectDirtySet.h"
#include "Persistence/Repository/ProjectOpenShell.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Cloud/StartScreenCloudStatus.h"
#include "Store/Cloud/ZavovozCloudAccessPolicy.h"
#include "Store/Cloud/ZavovozCloudEditLockMetadata.h"
#include "Store/Core/StartScreenItem.h"
#include "Store/Core/StoreContext.h"
#include "Store/Models/AutomationRuntimeValues.h"
#include "Store/Models/GridSessionValues.h"
#include "Store/Saving/LocalProjectSaveJob.h"
#include "Store/Saving/ProjectAutosaveSnapshot.h"
#include "Store/Services/StoreServices.h"
#include "Store/Undo/SheetCommand.h"
#include "Store/Undo/UndoManager.h"
#include "Support/ObservableValue.h"

#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <exception>
#include <memory>
#include <optional>

class QThreadPool;
class QTimer;

namespace zavovoz {

class AIRunModel;
class DataDeletion;
class DocumentClosing;
class DocumentOpening;
class EntryOperations;
class AutosaveScheduler;
class LocalSaveQueue;
class TableDataSource;
class AutomationRunHistoryWriter;
class AutomationRuntimeModel;
class CloudIdentityModel;
class CloudSessionModel;
class GridSessionModel;
class ProjectAutosaveWriter;
class ProjectCreationWriter;
class ProjectLibraryModel;
class ProjectRepository;
class StoreColumnDefaults;
class StoreDirtyMarks;
class StoreEditGate;
class StoreSelection;
class StoreUndoHistory;
class TableEditEngine;

class SpreadsheetStore : public QObject, public StoreContext {
    Q_OBJECT
public:
    // Builds the store in its fixed order and reads the library list; never fails (a library
    // that cannot be read leaves an empty list and the alert). `repository` and
    // `cloudIdentity` are shared by the process and must outlive the store.
    SpreadsheetStore(ProjectRepository& repository, bool startScreenRecentsEnabled, CloudIdentityModel& cloudIdentity,
        const StoreServices& services = {}, QObject* parent = nullptr);
    ~SpreadsheetStore() override;

    // The one-table list of the empty workbook: "Table", 32 rows, 4 columns, no header row,
    // the "All" view active, fresh field and record identifiers.
    static QList<SpreadsheetSheet> defaultSheetList();
    // Version 1, "Untitled", defaultSheetList(), first table active, nothing else.
    static Workbook emptyWorkbook();

    // --- revisions ---
    qint64 workbookRevision() const override { return m_workbookRevision; }
    qint64 dataRevision() const { return m_dataRevision; }
    qint64 viewConfigRevision() const { return m_viewConfigRevision; }
    qint64 navigationRevision() const { return m_navigationRevision; }
    bool suppressWorkbookMutationSideEffects() const { return m_suppressWorkbookMutationSideEffects; }
    void setSuppressWorkbookMutationSideEffects(bool suppress) override;
    void incrementNavigationRevision() override;
    void incrementViewConfigRevision();
    // The bookkeeping after every change of the workbook: workbookRevision steps; then either
    // the one-shot flag is consumed, or dataRevision steps and the record-view caches go.
    void workbookDidMutate();
    // The table data window of the active table arrived: a new key for the grid caches.
    void noteTableDataWindowArrived();

    // --- sub-models ---
    ProjectLibraryModel& projectLibrary() override { return *m_projectLibrary; }
    CloudIdentityModel& cloudIdentity() override { return m_cloudIdentity; }
    CloudSessionModel& cloudSession() override { return *m_cloudSession; }
    AIRunModel& aiRun() { return *m_aiRun; }
    AutomationRuntimeModel& automationRuntime() { return *m_automationRuntime; }
    GridSessionModel& gridSession() override { return *m_gridSession; }
    // The connection status of every automation app, stored in automationRuntime (which
    // notifies only on a change); validations that depend on it are recomputed on next use.
    void setAutomationAppConnectionStatus(const QHash<AutomationAppConnectionKey, bool>& status);

    // --- the open document ---
    const Workbook& workbook() const override { return m_workbook; }
    void setWorkbook(const Workbook& workbook) override;
    bool isDirty() const override { return m_isDirty; }
    // Every write that leaves it true (also true over true) schedules the autosave.
    void setIsDirty(bool dirty) override;
    // File the document came from, when it came from a file.
    const std::optional<QUrl>& fileURL() const override { return m_fileURL; }
    void setFileURL(const std::optional<QUrl>& value)
    {
        if (assignIfChanged(m_fileURL, value))
            emit fileURLChanged();
    }
    // The one-line status of the window.
    const QString& statusText() const { return m_statusText; }
    void setStatusText(const QString& value) override
    {
        if (assignIfChanged(m_statusText, value))
            emit statusTextChanged();
    }
    // When present, the window shows an alert with this message.
    const std::optional<QString>& alertMessage() const { return m_alertMessage; }
    void setAlertMessage(const std::optional<QString>& value) override
    {
        if (assignIfChanged(m_alertMessage, value))
            emit alertMessageChanged();
    }
    // A project is open in the workspace.
    bool hasActiveDocument() const override { return m_hasActiveDocument; }
    void setHasActiveDocument(const bool& value)
    {
        if (assignIfChanged(m_hasActiveDocument, value))
            emit hasActiveDocumentChanged();
    }
    // Library id of the open project while it has a library entry.
    const std::optional<QUuid>& activeProjectID() const override { return m_activeProjectID; }
    void setActiveProjectID(const std::optional<QUuid>& value)
    {
        if (assignIfChanged(m_activeProjectID, value))
            emit activeProjectIDChanged();
    }
    // The page of rows of the active table read from the database.
    const std::optional<TableDataWindow>& activeTableDataWindow() const { return m_activeTableDataWindow; }
    void setActiveTableDataWindow(const std::optional<TableDataWindow>& value)
    {
        if (assignIfChanged(m_activeTableDataWindow, value))
            emit activeTableDataWindowChanged();
    }
    // The workbookRevision the automation option caches were built for; -1 matches none.
    const qint64& automationOptionCacheRevision() const { return m_automationOptionCacheRevision; }
    void setAutomationOptionCacheRevision(const qint64& value)
    {
        if (assignIfChanged(m_automationOptionCacheRevision, value))
            emit automationOptionCacheRevisionChanged();
    }

    // The grid session's banner message and workspace half, written only on a change.
    std::optional<QString> bulkEditMessage() const;
    void setBulkEditMessage(const std::optional<QString>& message);
    void setWorkspaceSection(SpreadsheetWorkspaceSection section);

    // --- services and writers ---
    QObject* storeObject() override { return this; }
    ProjectRepository& projectRepository() override { return m_projectRepository; }
    bool startScreenRecentsEnabled() const { return m_startScreenRecentsEnabled; }
    LocalModelServices& modelInstaller() { return *m_services.modelInstaller; }
    CloudSignIn& cloudSignIn() { return *m_services.cloudSignIn; }
    bool hasAuthenticatedSession() const override { return m_services.cloudSignIn->hasAuthenticatedSession(); }
    CloudBridge& cloudBridge() override { return *m_cloudBridge; }
    AutomationServices& automationServices() { return *m_automationServices; }
    ProjectAutosaveWriter* projectAutosaveWriter() const override { return m_projectAutosaveWriter.get(); }
    ProjectCreationWriter* projectCreationWriter() const { return m_projectCreationWriter.get(); }
    TableEditEngine* tableEditEngine() const { return m_tableEditEngine.get(); }
    // Present only for a store on the process-wide repository.
    AutomationRunHistoryWriter* automationRunHistoryWriter() const { return m_automationRunHistoryWriter.get(); }
    // "zavovoz-local-" and a new upper-case UUID: this store's lease owner name.
    const QString& automationSchedulerWorkerID() const { return m_automationSchedulerWorkerID; }

    // --- dirty set ---
    const ProjectDirtySet& projectDirtySet() const override { return m_projectDirtySet; }
    void setProjectDirtySet(const ProjectDirtySet& dirtySet) override;
    // The marks edits leave; nothing is marked while neither a library project nor a cloud
    // project is open. `table` defaults to the active table.
    void markCellDirty(qint64 row, qint64 column, const std::optional<Cell>& cell,
        const std::optional<SpreadsheetSheet>& table = std::nullopt);
    void markChangedCellsDirty(const SheetCommand::CellSnapshots& oldCells, const SheetCommand::CellSnapshots& newCells,
        const std::optional<SpreadsheetSheet>& table = std::nullopt);
    void markFieldDirty(qint64 column, const std::optional<SpreadsheetSheet>& table = std::nullopt);
    void markFullSaveRequired() override;
    void markViewDirty(
        const std::optional<QUuid>& viewID, const std::optional<SpreadsheetSheet>& table = std::nullopt) override;

    // --- edit permission and cloud status ---
    // Whether the open project may be edited, its edit lock and the cloud badges.
    const StoreEditGate& editGate() const { return *m_editGate; }
    QString documentTitle() const override;
    // The edit gate: false leaves the reason in statusText.
    bool ensureCanEdit() override;

    // --- undo and redo ---
    const QList<SheetCommand>& undoStack() const override { return m_undoStack; }
    void setUndoStack(const QList<SheetCommand>& stack) override;
    const QList<SheetCommand>& redoStack() const override { return m_redoStack; }
    void setRedoStack(const QList<SheetCommand>& stack) override;
    static constexpr qsizetype undoStackLimit = 100;
    UndoManager* nativeUndoManager() const override { return m_nativeUndoManager.data(); }
    // Held weakly; the window attaches its manager.
    void setNativeUndoManager(UndoManager* manager);
    void recordUndoCommand(const SheetCommand& command);
    void clearUndoHistory() override;
    // Run from the undo manager's actions with the command each captured; false when the
    // edit gate refused (nothing changed).
    bool undo(const SheetCommand& command);
    bool redo(const SheetCommand& command);
    void applySheetCommand(const SheetCommand& command, UndoDirection direction);

    // --- selection and table switching ---
    CellAddress selectedCell() const override;
    void setSelectedCell(const CellAddress& address) override;
    CellRange selectedRange() const override;
    void setSelectedRange(const CellRange& range) override;
    QString selectionReferenceText() const;
    void selectCell(const CellAddress& anchor, const CellAddress& extent);
    void selectSheet(qint64 index);

    // What a new column starts with.
    StoreColumnDefaults& columnDefaults() { return *m_columnDefaults; }

    // --- recalculation, links and row windows ---
    // Also stores the other tables whose rollups read the edit (applyRecalculatedValues), so
    // the caller stores `sheet` into the workbook as it stands after the call, not a copy taken
    // before it.
    void recalculateFormulasAfterEdit(SpreadsheetSheet& sheet, const QSet<CellAddress>& changed) override;
    // Recomputes the formula cells of other tables that read the changed cells of `table`,
    // writes them into the workbook and marks them for saving (SpreadsheetStoreRecalculation.cpp).
    void applyRecalculatedValues(const SpreadsheetSheet& table, const QSet<CellAddress>& changed,
        const std::optional<LinkedRecordTargetGraph>& graph = std::nullopt);
    // Puts link lists back (undo and redo). A library project's lists are replaced in its
    // database, after a synchronous save, and the workbook then holds what the database holds;
    // a failure leaves both as they were and shows "The linked records could not be updated.".
    // Other documents keep their lists in the workbook only.
    void applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements) override;
    // Opens or closes one column of the table at `tableIndex` (a valid index of the workbook's
    // tables; column 1-based) with everything that refers to columns by number, replacing the
    // table once. No undo step, nothing marked dirty: the calling operation does that.
    void insertColumn(qsizetype tableIndex, qint64 column);
    void removeColumn(qsizetype tableIndex, qint64 column);
    void invalidateRecordViewCaches();
    void loadActiveTableWindow(qint64 from, qint64 to) override;
    void resetTableDataSources() override;
    // The data source of a table of the open local project, made on first use; none while a
    // cloud project or no library project is open.
    std::shared_ptr<TableDataSource> tableDataSource(const QUuid& tableID);
    // Cells the store changed (an edit, an undo, an automation, a background result) shown
    // over the table's windows until the database holds them.
    void applyOptimisticCells(const QUuid& tableID, const QHash<TableCellKey, std::optional<Cell>>& cells);
    void noteProjectPersisted() override;

    // --- saving: the local save queue, autosave and saving on request ---
    LocalSaveQueue& localSaveQueue() { return *m_localSaveQueue; }
    AutosaveScheduler& autosaveScheduler() { return *m_autosaveScheduler; }
    void scheduleAutosave() override;
    void requestLocalSave(const LocalProjectSaveRequest& request) override;
    std::optional<ProjectAutosaveSnapshot> captureAutosaveSnapshot() const override;
    void saveProjectNow(SaveCompletion completion) override;
    // Saves now and runs `done` on the main thread when the save has finished (or was not
    // needed or not possible); failures are reported by the save paths.
    void saveProject(std::function<void()> done) override;
    void startProjectSave();
    void waitForLocalProjectSaveQueueToDrain(std::function<void()> done);
    // Saves and waits; `done` gets true when nothing is left unsaved.
    void finishPendingLocalSaves(std::function<void(bool)> done);
    void dropVisibleGridState() override;

    // --- the document life-cycle (Store/Lifecycle) ---
    // Opens a library project from its shell; a project already open is closed first with its
    // saves flushed, and a close that cannot save keeps it open and opens nothing.
    void openProject(const QUuid& projectID, const QString& statusText);
    static Workbook shellWorkbook(const ProjectOpenShell& shell);
    static SpreadsheetSheet shellSheet(const ProjectTableSummary& summary);
    void openStartScreenItem(const StartScreenItem& item);
    void activateDocument(const Workbook& workbook, const std::optional<QUrl>& fileURL, bool skipIntegrityRepair);
    void scheduleDeferredStartScreenRefresh();
    // True from a shell open until the project's whole workbook is in the store.
    bool isFullWorkbookLoading() const override;
    // Runs `edit` at once when the open document is whole, else once its workbook has been
    // installed; dropped when the document goes first.
    void performWhenWorkbookLoaded(std::function<void()> edit);

    // `done` gets true once the document is closed (or none was open), false when it stays.
    void closeActiveDocument(std::function<void(bool closed)> done = {});
    void resetDocumentState();
    void discardActiveCloudProject(const QUuid& id);
    void deleteProject(const StartScreenItem& item);
    void finishBulkTableEdit(const std::optional<QString>& statusText = std::nullopt);
    // Stops and resets every live store of the process; `done` gets the failure, if any.
    void deleteAllData(std::function<void(std::exception_ptr failure)> done);
    // The stores alive in this process, in the order they were made.
    static QList<SpreadsheetStore*> liveStores();

    QList<StartScreenItem> libraryStartScreenItems() const;
    QList<StartScreenItem> cloudStartScreenItems() const;
    void openLatestProject();
    void openExternalFile(const QUrl& url);
    void navigateWorkspace(const std::optional<SpreadsheetWorkspaceSection>& section,
        const std::optional<QUuid>& automationID, bool selectAutomation);
    // `done` gets true when the application may quit.
    void prepareForTermination(std::function<void(bool mayQuit)> done);
    static QList<QPair<CellAddress, std::optional<Cell>>> cellSnapshots(
        const QSet<CellAddress>& addresses, const SpreadsheetSheet& table);
    void refreshRecentFiles();

signals:
    void workbookRevisionChanged();
    void dataRevisionChanged();
    void viewConfigRevisionChanged();
    void navigationRevisionChanged();
    void suppressWorkbookMutationSideEffectsChanged();
    void workbookChanged();
    void isDirtyChanged();
    void projectDirtySetChanged();
    void undoStackChanged();
    void redoStackChanged();
    void nativeUndoManagerChanged();
    void fileURLChanged();
    void statusTextChanged();
    void alertMessageChanged();
    void hasActiveDocumentChanged();
    void activeProjectIDChanged();
    void activeTableDataWindowChanged();
    void automationOptionCacheRevisionChanged();

private:
    friend class DataDeletion;
    friend class DocumentClosing;
    friend class DocumentOpening;
    friend class EntryOperations;

    void loadLibraryList();
    void cancelActiveTableWindowLoad();
    // The row-window task, the row window, the visible-grid state and every table's data
    // source go; nothing is read again.
    void discardTableDataSources();
    // Edits, a dirty set, a running drain or queued saves that the project file does not hold.
    bool hasUnsavedWork() const;
    // The cells an undo or redo step rewrote are shown as the workbook now has them until
    // the database holds them, and the row window is read again.
    void overlayCommandCells(const SheetCommand& command);
    static void limitStack(QList<SheetCommand>& stack);

    qint64 m_workbookRevision = 0;
    qint64 m_dataRevision = 0;
    qint64 m_viewConfigRevision = 0;
    qint64 m_navigationRevision = 0;
    bool m_suppressWorkbookMutationSideEffects = false;

    ProjectLibraryModel* m_projectLibrary = nullptr;
    CloudIdentityModel& m_cloudIdentity;
    CloudSessionModel* m_cloudSession = nullptr;
    AIRunModel* m_aiRun = nullptr;
    AutomationRuntimeModel* m_automationRuntime = nullptr;
    GridSessionModel* m_gridSession = nullptr;

    Workbook m_workbook;
    bool m_isDirty = false;
    std::optional<QUrl> m_fileURL;
    QString m_statusText = QStringLiteral("Ready");
    std::optional<QString> m_alertMessage;
    bool m_hasActiveDocument = false;
    std::optional<QUuid> m_activeProjectID;
    std::optional<TableDataWindow> m_activeTableDataWindow;
    qint64 m_automationOptionCacheRevision = -1;
    QPointer<UndoManager> m_nativeUndoManager;
    QList<SheetCommand> m_undoStack;
    QList<SheetCommand> m_redoStack;
    ProjectDirtySet m_projectDirtySet;

    QString m_automationSchedulerWorkerID;
    ProjectRepository& m_projectRepository;
    bool m_startScreenRecentsEnabled = false;
    StoreServices m_services;
    std::unique_ptr<ProjectAutosaveWriter> m_projectAutosaveWriter;
    std::unique_ptr<ProjectCreationWriter> m_projectCreationWriter;
    std::unique_ptr<TableEditEngine> m_tableEditEngine;
    std::unique_ptr<AutomationRunHistoryWriter> m_automationRunHistoryWriter;
    std::unique_ptr<CloudBridge> m_cloudBridge;
    std::unique_ptr<AutomationServices> m_automationServices;

    std::unique_ptr<StoreEditGate> m_editGate;
    std::unique_ptr<StoreUndoHistory> m_undoHistory;
    std::unique_ptr<StoreSelection> m_selection;
    std::unique_ptr<StoreColumnDefaults> m_columnDefaults;
    std::unique_ptr<StoreDirtyMarks> m_dirtyMarks;
    std::unique_ptr<AutosaveScheduler> m_autosaveScheduler;
    std::unique_ptr<LocalSaveQueue> m_localSaveQueue;
    std::unique_ptr<DocumentOpening> m_opening;
    std::unique_ptr<DocumentClosing> m_closing;
    std::unique_ptr<DataDeletion> m_dataDeletion;
    std::unique_ptr<EntryOperations> m_entry;
    QHash<QUuid, std::shared_ptr<TableDataSource>> m_tableDataSources;
    std::unique_ptr<QFutureWatcher<TableDataWindow>> m_activeTableWindowLoad;
    qint64 m_activeWindowFrom = firstWindowFrom; // the rows the grid last asked for
    qint64 m_activeWindowTo = firstWindowTo;
};

} // namespace zavovoz
