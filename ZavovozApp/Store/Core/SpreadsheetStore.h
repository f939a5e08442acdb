#pragma once
// The per-window project store: the one object through which every view of a window reads
// and changes the open project. It owns the state and the document life-cycle; an area's
// operations are members of the area's class, reached through its accessor. Its context is
// private: a view reads the document and changes it only through an area's operation.
// Observed values notify only on a real change; the workbook, the dirty set and the undo
// stacks on every write. One per window (and the Settings window's); main thread only.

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

class AutomationRunHistoryWriter;
class AutomationRuntimeModel;
class DataDeletion;
class DocumentClosing;
class DocumentCreation;
class DocumentOpening;
class EntryOperations;
class FileExport;
class GoogleSheetImport;
class ProjectCreationWriter;
class StoreActionTests;
class StoreAppConnections;
class StoreAttachments;
class StoreAutomationEditing;
class StoreAutomationOptions;
class StoreButtonRuns;
class StoreCloudAccount;
class TableDataSource;

class SpreadsheetStore : public QObject, private StoreContext, private StoreAreas {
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

    // --- the open document and its revisions ---
    qint64 workbookRevision() const override;
    qint64 dataRevision() const override;
    qint64 navigationRevision() const override;
    qint64 viewConfigRevision() const override;
    bool suppressWorkbookMutationSideEffects() const;
    // A value (shared data): most operations replace the workbook; a reference would dangle.
    Workbook workbook() const override;
    bool isDirty() const override;
    const ProjectDirtySet& projectDirtySet() const override;
    const std::optional<QUrl>& fileURL() const override;
    bool hasActiveDocument() const override;
    const std::optional<QUuid>& activeProjectID() const override; // while it has a library entry
    // The active table's page of rows read from the database; a value, as the next read replaces it.
    std::optional<TableDataWindow> activeTableDataWindow() const override;
    // Reads rows [from, to) of the active table, as the grid scrolls to them.
    void loadActiveTableWindow(qint64 from, qint64 to) override;
    QString documentTitle() const override;
    bool ensureCanEdit() override; // false leaves the reason in the status text
    static constexpr qsizetype undoStackLimit = 100;
    const QList<SheetCommand>& undoStack() const override;
    const QList<SheetCommand>& redoStack() const override;
    UndoManager* nativeUndoManager() const override;
    void setNativeUndoManager(UndoManager* manager); // held weakly; the window attaches it
    ViewCell selectedCell() const override;
    CellRange selectedRange() const override;

    // --- what the window tells the user: the one-line status and the alert ---
    const QString& statusText() const;
    void setStatusText(const QString& value) override;
    const std::optional<QString>& alertMessage() const;
    void setAlertMessage(const std::optional<QString>& value) override;

    // --- sub-models and services ---
    ProjectLibraryModel& projectLibrary() override;
    CloudIdentityModel& cloudIdentity() override;
    CloudSessionModel& cloudSession() override;
    GridSessionModel& gridSession() override;
    AIRunModel& aiRun() override;
    CheckURLRunModel& checkURLRun() override;
    AutomationRuntimeModel& automationRuntime();
    StoreToasts& toasts() override; // the cloud toast and the export status, with their clearing
    LocalModelServices& modelInstaller() override;
    CloudSignIn& cloudSignIn() override;
    bool hasAuthenticatedSession() const override;
    CloudBridge& cloudBridge() override;
    AutomationServices& automationServices() override;
    CellRunServices& cellRunServices() override;
    Clipboard& clipboard() override;
    FilePanels& filePanels() override; // the window's open and save panels and file manager
    const QString& automationSchedulerWorkerID() const; // "zavovoz-local-" and an upper-case UUID

    // --- the areas: made with the store, living as long as it; each header says what its area does ---
    const StoreEditGate& editGate() const override;
    StoreCloudAccount& cloudAccount();
    CellEditing& editing() override;
    StoreSelection& selection() override;
    StoreViews& views() override;
    StoreVisibleGrid& visibleGrid() override;
    StoreGridData& gridData() override;
    StoreKanban& kanban() override;
    StoreGallery& gallery() override;
    StoreCalendar& calendar() override;
    StoreAttachments& fileAttachments();
    StoreColumnDefaults& columnDefaults() override;
    DocumentOpening& opening();
    DocumentClosing& closing();
    EntryOperations& entryOperations();
    DocumentCreation& creation();
    GoogleSheetImport& googleSheetImport();
    TableNaming& tables() override;
    StoreAutomations& automations() override;
    FileExport& fileExport();
    StructuralEdits& structure() override;
    StoreLinks& links() override;
    StoreRecords& records() override;
    StoreAutomationOptions& automationOptions();
    StoreAutomationEditing& automationEditing();
    StoreButtonRuns& buttonRuns();
    StoreAppConnections& appConnections();
    StoreActionTests& actionTests();

    // --- the document life-cycle (DocumentOpening, DocumentClosing and the others of Core) ---
    // A project already open is closed first, saves flushed; one that cannot close stays.
    void openProject(const QUuid& projectID, const QString& statusText);
    void openStartScreenItem(const StartScreenItem& item);
    void openLatestProject();
    void openExternalFile(const QUrl& url);
    bool isFullWorkbookLoading() const override;
    // Saves the open project; `done` runs on the main thread afterwards, whatever the outcome.
    void saveProject(std::function<void()> done) override;
    // The library's project list read again; a failure empties it and shows the alert.
    void loadLibraryList() override;
    // `done` gets true once the document is closed (or none was open), false when it stays.
    void closeActiveDocument(std::function<void(bool closed)> done = {}) override;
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
    // The document's life-cycle works on the store's own state; tests reach its context only
    // through StoreContextAccess (tests/TestSupport).
    friend class DataDeletion;
    friend class DocumentClosing;
    friend class DocumentCreation;
    friend class DocumentOpening;
    friend class EntryOperations;
    friend class GoogleSheetImport;
    friend class StoreContextAccess;
    // The cloud bridge holds the store's cloud project and its armed autosave.
    friend class ZavovozCloudBridge;

    // --- the plumbing the areas share: no view reaches the saves, the marks or the history ---
    StoreCloudAccess& cloudAccess() override;
    StoreDirtyMarks& dirtyMarks() override;
    StoreRecalculation& recalculation() override;
    BulkTableEdits& bulkEdits() override;
    StoreUndoHistory& undoHistory() override;
    LocalSaveQueue& localSaveQueue() override;
    AutosaveScheduler& autosaveScheduler() override;

    // --- the context the areas are given (contracts on the interfaces of Store/Context) ---
    StoreContext& context() { return *this; }
    StoreAreas& areas() override { return *this; }
    QObject* storeObject() override;
    void setWorkbook(const Workbook& workbook) override;
    void setSuppressWorkbookMutationSideEffects(bool suppress) override;
    void incrementNavigationRevision() override;
    // After every workbook change: workbookRevision steps, then the one-shot flag or dataRevision.
    void workbookDidMutate();
    void invalidateVisibleGrid() override;
    void refreshVisibleGridData() override;
    void setIsDirty(bool dirty) override;
    void setProjectDirtySet(const ProjectDirtySet& dirtySet) override;
    void markFullSaveRequired() override;
    void markViewDirty(
        const std::optional<QUuid>& viewID, const std::optional<SpreadsheetSheet>& table = std::nullopt) override;
    void setFileURL(const std::optional<QUrl>& value) override;
    void setHasActiveDocument(bool value) override;
    void setActiveProjectID(const std::optional<QUuid>& value) override;
    void setActiveTableDataWindow(const std::optional<TableDataWindow>& value) override;
    QString shownStatusText() const override { return statusText(); }
    void reportStatus(const QString& text, StatusReport kind) override;
    void setUndoStack(const QList<SheetCommand>& stack) override;
    void setRedoStack(const QList<SheetCommand>& stack) override;
    void clearUndoHistory() override;
    void setSelectedCell(const ViewCell& cell) override;
    QString selectedRawText() const override;
    void setSelectedRange(const CellRange& range) override;
    bool admitChange(std::function<void()> again) override;
    bool admitNavigation(std::function<void()> again) override;
    void activateCloudDocument(const Workbook& workbook) override;
    ProjectRepository& projectRepository() override;
    ProjectAutosaveWriter* projectAutosaveWriter() const override;
    ProjectCreationWriter* projectCreationWriter() const;
    AutomationRunHistoryWriter* automationRunHistoryWriter() const;
    TableEditEngine* tableEditEngine() const override;
    CellWrites& cellWrites() override;
    TableEditQueue& tableEditQueue() override;
    LinkLists& linkLists() override;
    void recalculateFormulasAfterReplacement(SpreadsheetSheet& sheet, const QSet<CellAddress>& changed) override;
    void recalculateSheetFormulas(
        SpreadsheetSheet& sheet, const std::optional<QSet<CellAddress>>& changed = std::nullopt) override;
    void applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements) override;
    void replayLinksOfDeletedRecords(const RowStructureChange& change, UndoDirection direction) override;
    void insertColumn(qsizetype tableIndex, qint64 column) override;
    void removeColumn(qsizetype tableIndex, qint64 column) override;
    std::optional<HeldTableRecordOrder> activeTableRecordOrder() const override;
    void cancelActiveTableWindowLoad() override;
    bool isLoadingActiveTableWindow() const override;
    void resetTableDataSources() override;
    void dropVisibleGridState() override;
    void overlayCommandCells(const SheetCommand& command) override;
    void noteProjectPersisted(const ProjectDirtySet& written) override;
    void applyOptimisticCells(const QUuid& tableID, const QHash<TableCellKey, std::optional<Cell>>& cells) override;
    void reloadActiveTableWindow() override;
    void scheduleAutosave() override;
    void cancelAutosave() override;
    void requestLocalSave(const LocalProjectSaveRequest& request) override;
    std::optional<ProjectAutosaveSnapshot> captureAutosaveSnapshot() const override;
    void saveProjectNow(SaveCompletion completion) override;

    // A table's data source of the open library project, made on first use; none otherwise.
    std::shared_ptr<TableDataSource> tableDataSource(const QUuid& tableID);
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
    StatusReport m_lastStatusReport = StatusReport::outcome;
    // While an outcome that followed the operation's own text stands in this turn: that text.
    std::optional<QString> m_textBeforeFollowingOutcome;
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
