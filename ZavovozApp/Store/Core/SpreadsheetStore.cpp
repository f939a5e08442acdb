#include "Store/Core/SpreadsheetStore.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Lifecycle/DataDeletion.h"
#include "Store/Lifecycle/DocumentClosing.h"
#include "Store/Lifecycle/DocumentOpening.h"
#include "Store/Lifecycle/EntryOperations.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationRunHistoryWriter.h"
#include "Store/Services/ProjectCreationWriter.h"
#include "Store/Services/TableEditEngine.h"
#include "Store/Structure/StoreColumnDefaults.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

namespace zavovoz {

namespace {

// Tables of the old workbook that the new tables no longer include.
QList<QUuid> tablesLeaving(const Workbook& before, const QList<SpreadsheetSheet>& after)
{
    QSet<QUuid> staying;
    for (const SpreadsheetSheet& sheet : after)
        staying.insert(sheet.id());
    QList<QUuid> leaving;
    for (const SpreadsheetSheet& sheet : before.sheets()) {
        if (!staying.contains(sheet.id()))
            leaving.append(sheet.id());
    }
    return leaving;
}

} // namespace

SpreadsheetStore::SpreadsheetStore(ProjectRepository& repository, bool startScreenRecentsEnabled,
    CloudIdentityModel& cloudIdentity, const StoreServices& services, QObject* parent)
    : QObject(parent)
    , m_cloudIdentity(cloudIdentity)
    , m_projectRepository(repository)
{
    // The order is fixed: nothing observes the store before the constructor returns, but the
    // collaborators read the models and the workbook as soon as they are made.
    m_projectLibrary = new ProjectLibraryModel(this);
    m_cloudSession = new CloudSessionModel(this);
    m_aiRun = new AIRunModel(this);
    m_automationRuntime = new AutomationRuntimeModel(this);
    m_gridSession = new GridSessionModel(this);
    m_workbook = emptyWorkbook();

    m_services = services.withDefaults();
    m_automationSchedulerWorkerID = QStringLiteral("zavovoz-local-") + UuidText::format(QUuid::createUuid());
    m_startScreenRecentsEnabled = startScreenRecentsEnabled;

    const QString libraryPath = repository.libraryPath();
    // The writer opens its own repository on the library file; a library that cannot be
    // opened leaves the store without it (saves then run at once) instead of failing the store.
    try {
        m_projectAutosaveWriter = m_services.makeProjectAutosaveWriter(libraryPath);
    } catch (const std::exception& failure) {
        Logging::error("SpreadsheetStore",
            QStringLiteral("autosave writer unavailable: ") + ProjectRepository::errorText(failure));
    }
    m_projectCreationWriter = std::make_unique<ProjectCreationWriter>(libraryPath);
    m_tableEditEngine = std::make_unique<TableEditEngine>(libraryPath);
    // Run history is written only by stores of the application's own repository; stores of
    // verification or scratch repositories leave it alone.
    if (m_services.processRepository == &repository)
        m_automationRunHistoryWriter = std::make_unique<AutomationRunHistoryWriter>(libraryPath);

    m_cloudBridge = m_services.makeCloudBridge(*this);
    m_automationServices = m_services.makeAutomationServices(*this);
    // Each collaborator is handed only the parts of the store it works through.
    m_editGate = std::make_unique<StoreEditGate>(*this, *this, *this);
    m_undoHistory = std::make_unique<StoreUndoHistory>(*this, *this, *this, *this, *this, *this, *this);
    m_selection = std::make_unique<StoreSelection>(*this, *this, *this, *this, *this, *this);
    m_columnDefaults = std::make_unique<StoreColumnDefaults>(*this, *this, *this, *this);
    m_dirtyMarks = std::make_unique<StoreDirtyMarks>(*this, *this, *this);
    m_autosaveScheduler = std::make_unique<AutosaveScheduler>(*this, *this, *this, *this, *this);
    m_localSaveQueue
        = std::make_unique<LocalSaveQueue>(*this, *this, *this, *this, *this, *this, *this, *m_autosaveScheduler);
    m_opening = std::make_unique<DocumentOpening>(*this);
    m_closing = std::make_unique<DocumentClosing>(*this);
    m_dataDeletion = std::make_unique<DataDeletion>(*this);
    m_entry = std::make_unique<EntryOperations>(*this);

    m_cloudBridge->refreshCloudAccount();
    loadLibraryList();
    refreshRecentFiles();
    m_automationServices->refreshAutomationAppConnections();
    DataDeletion::registerLiveStore(this);
}

SpreadsheetStore::~SpreadsheetStore()
{
    // The teardown saves nothing: flushing belongs to closing and quitting. It stops the
    // store's tasks in a fixed order so none of them wakes into a half-destroyed store;
    // timers and continuations bound to this object end with it anyway, and the writer
    // waits for a write already handed to it.
    DataDeletion::unregisterLiveStore(this);
    m_autosaveScheduler->cancelAutosave();
    m_localSaveQueue->cancelDrain();
    cancelActiveTableWindowLoad();
    m_automationServices->stopAutomationScheduler();
    FormulaEngineRegistry::shared().removeGraphs(tablesLeaving(m_workbook, {}));
}

QList<SpreadsheetSheet> SpreadsheetStore::defaultSheetList()
{
    SheetView view = SheetView::makeDefault();
    const QUuid viewID = view.id;
    SpreadsheetSheet sheet(
        QUuid::createUuid(), QStringLiteral("Table"), {}, 32, 4, {}, {}, {}, {}, {}, false, { view }, viewID);
    sheet.ensureStableIdentifiers();
    return { sheet };
}

Workbook SpreadsheetStore::emptyWorkbook()
{
    return Workbook(1, QStringLiteral("Untitled"), defaultSheetList(), 0, {}, {});
}

void SpreadsheetStore::loadLibraryList()
{
    // The read blocks the main thread while the library is busy; any failure leaves the
    // store usable on the empty workbook and says so once.
    try {
        const QList<ProjectSummary> projects = m_projectRepository.listProjects();
        m_projectLibrary->setLibraryProjects(projects);
    } catch (const std::exception&) {
        m_projectLibrary->setLibraryProjects({});
        setAlertMessage(QStringLiteral("The project library could not be loaded."));
    }
}

// --- revisions ---

void SpreadsheetStore::setSuppressWorkbookMutationSideEffects(bool suppress)
{
    if (assignIfChanged(m_suppressWorkbookMutationSideEffects, suppress))
        emit suppressWorkbookMutationSideEffectsChanged();
}

void SpreadsheetStore::incrementNavigationRevision()
{
    ++m_navigationRevision;
    emit navigationRevisionChanged();
}

void SpreadsheetStore::incrementViewConfigRevision()
{
    ++m_viewConfigRevision;
    emit viewConfigRevisionChanged();
}

void SpreadsheetStore::workbookDidMutate()
{
    ++m_workbookRevision;
    emit workbookRevisionChanged();
    if (m_suppressWorkbookMutationSideEffects) {
        setSuppressWorkbookMutationSideEffects(false);
        return;
    }
    ++m_dataRevision;
    emit dataRevisionChanged();
    invalidateRecordViewCaches();
}

void SpreadsheetStore::noteTableDataWindowArrived()
{
    ++m_dataRevision;
    emit dataRevisionChanged();
}

// --- the open document ---

void SpreadsheetStore::setWorkbook(const Workbook& workbook)
{
    // Workbooks are not compared: every write counts as a change of the document.
    const QList<QUuid> leaving = tablesLeaving(m_workbook, workbook.sheets());
    m_workbook = workbook;
    // The process-wide graph cache would otherwise keep every table ever opened.
    FormulaEngineRegistry::shared().removeGraphs(leaving);
    emit workbookChanged();
    workbookDidMutate();
}

void SpreadsheetStore::setIsDirty(bool dirty)
{
    if (assignIfChanged(m_isDirty, dirty))
        emit isDirtyChanged();
    if (m_isDirty)
        scheduleAutosave();
}

void SpreadsheetStore::setProjectDirtySet(const ProjectDirtySet& dirtySet)
{
    m_projectDirtySet = dirtySet;
    emit projectDirtySetChanged();
}

// --- undo stacks ---

void SpreadsheetStore::limitStack(QList<SheetCommand>& stack)
{
    if (stack.size() > undoStackLimit)
        stack.remove(0, stack.size() - undoStackLimit);
}

void SpreadsheetStore::setUndoStack(const QList<SheetCommand>& stack)
{
    m_undoStack = stack;
    limitStack(m_undoStack);
    emit undoStackChanged();
}

void SpreadsheetStore::setRedoStack(const QList<SheetCommand>& stack)
{
    m_redoStack = stack;
    limitStack(m_redoStack);
    emit redoStackChanged();
}

void SpreadsheetStore::setNativeUndoManager(UndoManager* manager)
{
    if (m_nativeUndoManager.data() == manager)
        return;
    m_nativeUndoManager = manager;
    emit nativeUndoManagerChanged();
}

} // namespace zavovoz
