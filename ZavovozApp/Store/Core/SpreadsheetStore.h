#pragma once
// The per-window project store: the one object through which every view of a window reads
// and changes the open project. It owns the state and the document life-cycle's entry
// points; an area's operations are members of the area's class, reached through its accessor,
// and each area sees the store through the small interfaces of Store/Context it takes.
// Observed values notify only on a real change; the workbook, the dirty set and the undo
// stacks on every write.
// One per window (and one for the Settings window); owned by its window; main thread only.

#include "Links/LinkedRecordTargetGraph.h"
#include "Persistence/Repository/ProjectDirtySet.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Context/SheetCommand.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Core/StartScreenItem.h"
#include "Store/Core/StoreServices.h"
#include "Store/Undo/UndoManager.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <exception>
#include <memory>
#include <optional>

namespace zavovoz {

class AutosaveScheduler;
class AutomationRunHistoryWriter;
class BulkTableEdits;
class TableEditEngine;
class CellEditing;
class AutomationRuntimeModel;
class CellRunServices;
class DataDeletion;
class DocumentClosing;
class DocumentCreation;
class FileExport;
class DocumentOpening;
class EntryOperations;
class GoogleSheetImport;
class LocalSaveQueue;
class ProjectCreationWriter;
class StoreActionTests;
class StoreAppConnections;
class StoreAutomationEditing;
class StoreAutomationOptions;
class StoreAutomations;
class StoreButtonRuns;
class StoreAttachments;
class StoreCalendar;
class StoreCloudAccess;
class StoreColumnDefaults;
class StoreDirtyMarks;
class StoreEditGate;
class StoreGallery;
class StoreGridData;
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
class TableDataSource;
class TableNaming;

class SpreadsheetStore : public QObject, public StoreContext, public StoreAreas {
    Q_OBJECT
public:
    // Reads the library list; never fails (an unreadable library leaves an empty list and the
    // alert). `repository` and `cloudIdentity` are shared by the process and outlive the store.
    SpreadsheetStore(ProjectRepository& repository, bool startScreenRecentsEnabled, CloudIdentityModel& cloudIdentity,
        const StoreServices& services = {}, QObject* parent = nullptr);
    ~SpreadsheetStore() override;

    // One table "Table": 32 rows, 4 columns, no header row, "All" view active, fresh ids.
    static QList<SpreadsheetSheet> defaultSheetList();
    // Version 1, "Untitled", defaultSheetList(), first table active, nothing else.
    static Workbook emptyWorkbook();

    // --- revisions ---
    qint64 workbookRevision() const override;
    qint64 dataRevision() const override;
    qint64 navigationRevision() const override;
    qint64 viewConfigRevision() const override;
    bool suppressWorkbookMutationSideEffects() const;
    void setSuppressWorkbookMutationSideEffects(bool suppress) override;
    void incrementNavigationRevision() override;
    // After every workbook change: workbookRevision steps, then the one-shot flag is consumed
    // or dataRevision steps.
    void workbookDidMutate();
    // A view's configuration changed: viewConfigRevision steps, the visible grid, the row
    // window and the record-view caches go, and the first row window is read again.
    void invalidateVisibleGrid() override;
    // A new row window of the active table arrived: dataRevision steps and the grid caches go.
    void refreshVisibleGridData() override;

    // --- the open document ---
    // A value (a cheap copy of shared data): most operations replace the workbook, and a
    // reference into the one they replaced would dangle.
    Workbook workbook() const override;
    void setWorkbook(const Workbook& workbook) override;
    bool isDirty() const override;
    void setIsDirty(bool dirty) override;
    const std::optional<QUrl>& fileURL() const override;
    void setFileURL(const std::optional<QUrl>& value) override;
    // The one-line status of the window.
    const QString& statusText() const;
    void setStatusText(const QString& value) override;
    QString shownStatusText() const override { return statusText(); }
    const std::optional<QString>& alertMessage() const;
    void setAlertMessage(const std::optional<QString>& value) override;
    bool hasActiveDocument() const override;
    void setHasActiveDocument(bool value) override;
    // Library id of the open project while it has a library entry.
    const std::optional<QUuid>& activeProjectID() const override;
    void setActiveProjectID(const std::optional<QUuid>& value) override;
    // The page of rows of the active table read from the database; a value (shared data), as
    // the next read replaces it.
    std::optional<TableDataWindow> activeTableDataWindow() const override;
    void setActiveTableDataWindow(const std::optional<TableDataWindow>& value) override;

    // --- sub-models, services and writers ---
    ProjectLibraryModel& projectLibrary() override;
    CloudIdentityModel& cloudIdentity() override;
    CloudSessionModel& cloudSession() override;
    GridSessionModel& gridSession() override;
    AIRunModel& aiRun() override;
    CheckURLRunModel& checkURLRun() override;
    AutomationRuntimeModel& automationRuntime();
    // The cloud toast and the export status that the window's toasts show, with their clearing.
    StoreToasts& toasts() override;
    QObject* storeObject() override;
    ProjectRepository& projectRepository() override;
    LocalModelServices& modelInstaller() override;
    CloudSignIn& cloudSignIn() override;
    bool hasAuthenticatedSession() const override;
    CloudBridge& cloudBridge() override;
    AutomationServices& automationServices() override;
    CellRunServices& cellRunServices() override;
    Clipboard& clipboard() override;
    ProjectAutosaveWriter* projectAutosaveWriter() const override;
    ProjectCreationWriter* projectCreationWriter() const;
    // The engine of bulk edits; absent only when the store could not make it.
    TableEditEngine* tableEditEngine() const override;
    // Present only for a store on the process-wide repository.
    AutomationRunHistoryWriter* automationRunHistoryWriter() const;
    // "zavovoz-local-" and a new upper-case UUID: this store's lease owner name.
    const QString& automationSchedulerWorkerID() const;

    // --- the areas ---
    // Whether the open project may be edited, its edit lock and the cloud badges.
    const StoreEditGate& editGate() const override;
    // The open cloud project's switch and the deferred first account refresh.
    StoreCloudAccess& cloudAccess() override;
    StoreDirtyMarks& dirtyMarks() override;
    // Formulas recomputed after edits, in this table and in the tables that read it.
    StoreRecalculation& recalculation() override;
    // Typed edits of single cells and the loaded rows that follow them.
    CellEditing& editing() override;
    // Bulk edits queued for the table edit engine, and their publishing.
    BulkTableEdits& bulkEdits() override;
    StoreUndoHistory& undoHistory() override;
    StoreSelection& selection() override;
    // The active table's views and their configuration edits.
    StoreViews& views() override;
    // The active view's visible grid and its positions.
    StoreVisibleGrid& visibleGrid() override;
    // What the grid reads to draw the active table, and the cells a view shows.
    StoreGridData& gridData() override;
    // The boards of the active view.
    StoreKanban& kanban() override;
    StoreGallery& gallery() override;
    StoreCalendar& calendar() override;
    // The files of file cells, uploaded to the cloud project's storage.
    StoreAttachments& fileAttachments();
    // What a new column starts with.
    StoreColumnDefaults& columnDefaults() override;
    LocalSaveQueue& localSaveQueue() override;
    AutosaveScheduler& autosaveScheduler() override;
    DocumentOpening& opening();
    DocumentClosing& closing();
    EntryOperations& entryOperations();
    // New projects (blank, templates, workbooks, files) and files imported as new tables.
    DocumentCreation& creation();
    // A new project from a Google Sheets link, through the hosted import service.
    GoogleSheetImport& googleSheetImport();
    // Project and table names and new tables.
    TableNaming& tables() override;
    // Running automations for events, their job rows and run history, step rendering, renaming.
    StoreAutomations& automations() override;
    // The active table written as a CSV or XLSX file, with the export toast's status.
    FileExport& fileExport();
    // The open and save panels and the file manager of the window.
    FilePanels& filePanels() override;
    // Moving rows, inserting and deleting rows and field columns of the active table.
    StructuralEdits& structure() override;
    // Links between tables: link lists, the picker, typed names, link and lookup setup.
    StoreLinks& links() override;
    // Select options and select edits, and the record form's fields, creating and updating records.
    StoreRecords& records() override;
    // Automation validations and the tables and fields the automation editors offer.
    StoreAutomationOptions& automationOptions();
    // Creating, changing, enabling, selecting and deleting automations.
    StoreAutomationEditing& automationEditing();
    // Button cells, pressing one button or a whole column.
    StoreButtonRuns& buttonRuns();
    // The saved app connections of automation steps and the Reddit account.
    StoreAppConnections& appConnections();
    // Testing one automation step against a sample record without saving anything.
    StoreActionTests& actionTests();
    // The editing area's and the links area's narrow doors for the areas below them: the
    // areas themselves (editing(), bulkEdits(), links()).
    CellWrites& cellWrites() override;
    TableEditQueue& tableEditQueue() override;
    LinkLists& linkLists() override;

    // --- dirty set, edit gate, undo stacks and selection ---
    const ProjectDirtySet& projectDirtySet() const override;
    void setProjectDirtySet(const ProjectDirtySet& dirtySet) override;
    void markFullSaveRequired() override;
    void markViewDirty(
        const std::optional<QUuid>& viewID, const std::optional<SpreadsheetSheet>& table = std::nullopt) override;
    QString documentTitle() const override;
    bool ensureCanEdit() override;
    static constexpr qsizetype undoStackLimit = 100;
    const QList<SheetCommand>& undoStack() const override;
    void setUndoStack(const QList<SheetCommand>& stack) override;
    const QList<SheetCommand>& redoStack() const override;
    void setRedoStack(const QList<SheetCommand>& stack) override;
    UndoManager* nativeUndoManager() const override;
    // Held weakly; the window attaches its manager.
    void setNativeUndoManager(UndoManager* manager);
    void clearUndoHistory() override;
    CellAddress selectedCell() const override;
    void setSelectedCell(const CellAddress& address) override;
    CellRange selectedRange() const override;
    void setSelectedRange(const CellRange& range) override;

    // --- recalculation, links and columns ---
    // Forwards to recalculation().
    void recalculateFormulasAfterReplacement(SpreadsheetSheet& sheet, const QSet<CellAddress>& changed) override;
    void recalculateSheetFormulas(
        SpreadsheetSheet& sheet, const std::optional<QSet<CellAddress>>& changed = std::nullopt) override;
    void applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements) override;
    void replayLinksOfDeletedRecords(const RowStructureChange& change, UndoDirection direction) override;
    // Opens or closes column `column` (1-based) of the table at the valid `tableIndex` with
    // all that counts columns, in one write; no undo step or dirty mark (the caller's part).
    void insertColumn(qsizetype tableIndex, qint64 column) override;
    void removeColumn(qsizetype tableIndex, qint64 column) override;

    // --- row windows and saving ---
    std::optional<TableRecordOrder> activeTableRecordOrder() const override;
    void loadActiveTableWindow(qint64 from, qint64 to) override;
    void cancelActiveTableWindowLoad() override;
    bool isLoadingActiveTableWindow() const override;
    void resetTableDataSources() override;
    void dropVisibleGridState() override;
    void overlayCommandCells(const SheetCommand& command) override;
    void noteProjectPersisted() override;
    // The data source of a table of the open local project, made on first use; none while a
    // cloud project or no library project is open.
    std::shared_ptr<TableDataSource> tableDataSource(const QUuid& tableID);
    // Cells the store changed (an edit, an undo, an automation, a background result) shown
    // over the table's windows until the database holds them.
    void applyOptimisticCells(const QUuid& tableID, const QHash<TableCellKey, std::optional<Cell>>& cells) override;
    void reloadActiveTableWindow() override;
    void scheduleAutosave() override;
    void cancelAutosave() override;
    void requestLocalSave(const LocalProjectSaveRequest& request) override;
    std::optional<ProjectAutosaveSnapshot> captureAutosaveSnapshot() const override;
    void saveProjectNow(SaveCompletion completion) override;
    void saveProject(std::function<void()> done) override;

    // --- the document life-cycle (DocumentOpening, DocumentClosing and the others of Core) ---
    // A project already open is closed first, saves flushed; one that cannot close stays.
    void openProject(const QUuid& projectID, const QString& statusText);
    void openStartScreenItem(const StartScreenItem& item);
    void openLatestProject();
    void openExternalFile(const QUrl& url);
    bool isFullWorkbookLoading() const override;
    // Forward to opening().
    bool admitChange(std::function<void()> again) override;
    bool admitNavigation(std::function<void()> again) override;
    // `done` gets true once the document is closed (or none was open), false when it stays.
    void closeActiveDocument(std::function<void(bool closed)> done = {}) override;
    void activateCloudDocument(const Workbook& workbook) override;
    void deleteProject(const StartScreenItem& item);
    // Stops and resets every live store of the process; `done` gets the failure, if any.
    void deleteAllData(std::function<void(std::exception_ptr failure)> done);
    // `done` gets true when the application may quit.
    void prepareForTermination(std::function<void(bool mayQuit)> done);

signals:
    void workbookRevisionChanged();
    void dataRevisionChanged();
    void navigationRevisionChanged();
    void viewConfigRevisionChanged();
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

private:
    friend class BulkTableEdits;
    friend class DataDeletion;
    friend class DocumentClosing;
    friend class DocumentCreation;
    friend class DocumentOpening;
    friend class EntryOperations;

    void loadLibraryList() override;
    // The row-window task, the row window and every table's data source go; nothing is read.
    void discardTableDataSources();
    // Edits, a dirty set, a running drain or queued saves that the project file does not hold.
    bool hasUnsavedWork() const;
    DataDeletion& dataDeletion();

    qint64 m_workbookRevision = 0;
    qint64 m_dataRevision = 0;
    qint64 m_navigationRevision = 0;
    qint64 m_viewConfigRevision = 0;
    bool m_suppressWorkbookMutationSideEffects = false;

    CloudIdentityModel& m_cloudIdentity;

    Workbook m_workbook;
    bool m_isDirty = false;
    std::optional<QUrl> m_fileURL;
    QString m_statusText = QStringLiteral("Ready");
    std::optional<QString> m_alertMessage;
    bool m_hasActiveDocument = false;
    std::optional<QUuid> m_activeProjectID;
    std::optional<TableDataWindow> m_activeTableDataWindow;
    QPointer<UndoManager> m_nativeUndoManager;
    QList<SheetCommand> m_undoStack;
    QList<SheetCommand> m_redoStack;
    ProjectDirtySet m_projectDirtySet;

    ProjectRepository& m_projectRepository;
    bool m_startScreenRecentsEnabled = false;
    StoreServices m_services;
    // The sub-models, writers, areas and row-window state (SpreadsheetStoreParts.h).
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace zavovoz
