/*
 * Holds the state of one open document (workbook, dirty marks, undo stacks, revision counters,
 * status line) and builds the collaborators that work on it. Construction runs in stages: models,
 * an empty workbook, completed services, writers, areas, and then the first reads of account and
 * library. Changes enter through setters that store the value first and signal afterwards, so a
 * listener reads the new state. A workbook write also drops the formula graphs, recalculation
 * state and sort indexes of tables that left, and moves the revisions that views follow. The
 * accessors further down dereference parts unchecked, so they may be used only once the part
 * behind them has been made.
 */
#include "Store/Core/SpreadsheetStore.h"

#include "Store/Core/SpreadsheetStoreParts.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Store/AutomationManagement/StoreActionTests.h"
#include "Store/AutomationManagement/StoreAppConnections.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/AutomationManagement/StoreAutomationOptions.h"
#include "Store/AutomationManagement/StoreButtonRuns.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Context/DiskFullText.h"
#include "Store/Core/DataDeletion.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Core/FileExport.h"
#include "Store/Core/GoogleSheetImport.h"
#include "Store/Data/TableDataSource.h"
#include "Store/EditEngine/TableEditEngine.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Editing/StoreAttachments.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationRunHistoryWriter.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Services/ProjectCreationWriter.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Structure/TableNaming.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Views/StoreCalendar.h"
#include "Store/Views/StoreColumnDefaults.h"
#include "Store/Views/StoreGallery.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreKanban.h"
#include "Store/Views/StoreRecords.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/Logging.h"
#include "Support/PoolTask.h"
#include "Support/UuidText.h"

#include <QThreadPool>
#include <QTimer>

#include <utility>

namespace zavovoz {

namespace {

// A replaced workbook of at least this many records is let go of off the main thread.
constexpr qsizetype largeWorkbookRecords = 4096;

// Tables of the old workbook that the new tables no longer include.
QList<QUuid> tablesLeaving(const Workbook& before, const QList<SpreadsheetSheet>& after)
{
    // Identity decides here, not content: a table whose id is in both lists stays, however much
    // its cells differ. Old tables 1, 2, 3 against new tables 3, 4 give 1, 2, in the old order. An
    // empty `after` gives every old table, which the destructor relies on.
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

// New steps sit at the end, so the surplus is cut from the front and the oldest steps are lost. A
// stack three over the limit loses its first three; one exactly at the limit is left alone.
void keepNewestSteps(QList<SheetCommand>& stack)
{
    if (stack.size() > SpreadsheetStore::undoStackLimit)
        stack.remove(0, stack.size() - SpreadsheetStore::undoStackLimit);
}

} // namespace

// The models are created as children of this object, so Qt deletes them in the QObject base
// destructor, after the members of this class. The collaborators that `m_parts` owns therefore go
// first and can still reach the models while they are being destroyed.
SpreadsheetStore::SpreadsheetStore(ProjectRepository& repository, bool startScreenRecentsEnabled,
    CloudIdentityModel& cloudIdentity, const StoreServices& services, QObject* parent)
    : QObject(parent)
    , m_cloudIdentity(cloudIdentity)
    , m_projectRepository(repository)
    , m_parts(std::make_unique<Parts>())
{
    // The order is fixed: nothing observes the store before the constructor returns, but the
    // collaborators read the models and the workbook as soon as they are made.
    Parts& parts = *m_parts;
    parts.projectLibrary = new ProjectLibraryModel(this);
    parts.cloudSession = new CloudSessionModel(this);
    parts.gridSession = new GridSessionModel(this);
    parts.aiRun = new AIRunModel(this);
    parts.checkURLRun = new CheckURLRunModel(this);
    parts.automationRuntime = new AutomationRuntimeModel(this);
    // Takes the cloud session by dereferencing it, so the session model has to exist by now.
    parts.toasts = new StoreToasts(*parts.cloudSession, {}, this);
    // Assigned directly instead of through setWorkbook, which would count a revision and signal a
    // change while the areas are still null.
    m_workbook = emptyWorkbook();

    // Must precede makeWriters and makeAreas: both call factories from `m_services`, and makeAreas
    // dereferences its sign-in service.
    m_services = services.withDefaults();
    // A fresh UUID gives every store its own worker ID, even when several run in one process. It
    // has to be set before makeAreas, which passes it to the automations.
    parts.automationSchedulerWorkerID = QStringLiteral("zavovoz-local-") + UuidText::format(QUuid::createUuid());
    m_startScreenRecentsEnabled = startScreenRecentsEnabled;

    // Writers come before areas because the automations are given the run history writer's pointer
    // when they are made; in the other order they would be handed null.
    parts.makeWriters(*this);
    parts.makeAreas(*this);
    // Signing out, or a refresh that finds no signed-in account, leaves Reddit unreachable.
    connect(&this->cloudIdentity(), &CloudIdentityModel::cloudAccountChanged, this, [this] {
        // The signal also fires when an account appears or is replaced; the connection statuses
        // are reset only when none is left.
        if (!this->cloudIdentity().cloudAccount())
            appConnections().resetAutomationAppConnectionStatuses(RedditConnection::disconnected);
    });

    // From here on the work runs through finished areas. A library that cannot be read ends in an
    // alert, not in a failed construction.
    parts.cloudBridge->refreshCloudAccount();
    loadLibraryList();
    parts.entry->refreshRecentFiles();
    parts.appConnections->refreshAutomationAppConnections();
    // Registered last, so the list of live stores does not hold one whose areas are still being
    // made. The destructor mirrors this by unregistering before anything else.
    DataDeletion::registerLiveStore(this);
}

// Runs once, from the constructor, after the services have their defaults. Two of the writers may
// be missing afterwards: the autosave writer when its library cannot be opened, and the run
// history writer for a store on another repository. Their accessors then return null.
void SpreadsheetStore::Parts::makeWriters(SpreadsheetStore& owner)
{
    const QString libraryPath = owner.m_projectRepository.libraryPath();
    // The writer opens its own repository on the library file; a library that cannot be
    // opened leaves the store without it (saves then run at once) instead of failing the store.
    try {
        // On an exception the assignment does not happen and the pointer stays null; the error
        // goes to the log, with no alert to the user.
        projectAutosaveWriter = owner.m_services.makeProjectAutosaveWriter(libraryPath);
    } catch (const std::exception& failure) {
        Logging::error("SpreadsheetStore",
            QStringLiteral("autosave writer unavailable: ") + ProjectRepository::errorText(failure));
    }
    // Outside the try block on purpose of scope: an exception from this writer or the edit engine
    // is not caught here and would end the store's construction.
    projectCreationWriter = std::make_unique<ProjectCreationWriter>(libraryPath);
    tableEditEngine = std::make_unique<TableEditEngine>(libraryPath);
    // Run history is written only by stores of the application's own repository; stores of
    // verification or scratch repositories leave it alone.
    if (owner.m_services.processRepository == &owner.m_projectRepository)
        automationRunHistoryWriter = std::make_unique<AutomationRunHistoryWriter>(libraryPath);
}

// The order of these lines is a dependency order. Where an argument dereferences another part,
// that part must already be made: dirty marks before recalculation, the autosave scheduler before
// the save queue, the automations before their options, and the options before automation editing.
void SpreadsheetStore::Parts::makeAreas(SpreadsheetStore& owner)
{
    // The areas get the store's context through its interfaces; nothing else is handed it.
    StoreContext& store = owner.context();
    // Gives an area access to its siblings through the store. Several of them are still null at
    // this point, so an area's constructor may keep this reference but must not call a sibling
    // that is made further down.
    StoreAreas& areas = owner.areas();
    cloudBridge = owner.m_services.makeCloudBridge(store);
    // Before the automation services, which run through it.
    automations = std::make_unique<StoreAutomations>(
        store, areas, *automationRuntime, automationRunHistoryWriter.get(), automationSchedulerWorkerID);
    // The factories for the bridge, these services and the cell runs come from `m_services`, so
    // whoever creates the store can supply its own implementations.
    automationServices = owner.m_services.makeAutomationServices(store);
    cellRuns = owner.m_services.makeCellRunServices(store);
    // Each collaborator is handed only the parts of the store it works through.
    editGate = std::make_unique<StoreEditGate>(store, store, store);
    // Dereferences the sign-in service, which therefore has to be present once withDefaults has
    // run.
    cloudAccess = std::make_unique<StoreCloudAccess>(store, *owner.m_services.cloudSignIn);
    cloudAccount = std::make_unique<StoreCloudAccount>(store);
    undoHistory = std::make_unique<StoreUndoHistory>(store, store, store, store, store, store, store, store);
    selection = std::make_unique<StoreSelection>(store, store, store, store, store, store);
    columnDefaults = std::make_unique<StoreColumnDefaults>(store, store, store, store, owner.m_projectRepository);
    dirtyMarks = std::make_unique<StoreDirtyMarks>(store, store, store);
    // Works on the same dirty marks object that the store hands out through dirtyMarks(), so both
    // sides see one set of marks.
    recalculation = std::make_unique<StoreRecalculation>(store, *dirtyMarks);
    autosaveScheduler = std::make_unique<AutosaveScheduler>(store, store, store, store, store);
    // The repeated `store` arguments are one object seen through several interfaces. The scheduler
    // is passed by reference and is the one the destructor cancels.
    localSaveQueue
        = std::make_unique<LocalSaveQueue>(store, store, store, store, store, store, store, *autosaveScheduler);
    opening = std::make_unique<DocumentOpening>(owner);
    closing = std::make_unique<DocumentClosing>(owner);
    dataDeletion = std::make_unique<DataDeletion>(owner);
    entry = std::make_unique<EntryOperations>(owner);
    googleSheetImport = std::make_unique<GoogleSheetImport>(owner);
    editing = std::make_unique<CellEditing>(store, areas);
    bulkEdits = std::make_unique<BulkTableEdits>(store, areas);
    fileAttachments = std::make_unique<StoreAttachments>(store, areas);
    gridData = std::make_unique<StoreGridData>(owner.m_workbook, store, areas);
    views = std::make_unique<StoreViews>(store, areas);
    visibleGrid = std::make_unique<StoreVisibleGrid>(store, areas);
    kanban = std::make_unique<StoreKanban>(store, areas);
    gallery = std::make_unique<StoreGallery>(store, areas);
    // Made after kanban and gallery, and workbookDidMutate depends on that: it tests only the
    // calendar before calling all three. Moving this line above the other two would break that
    // test.
    calendar = std::make_unique<StoreCalendar>(store, areas);
    creation = std::make_unique<DocumentCreation>(owner);
    tables = std::make_unique<TableNaming>(store, areas);
    fileExport = std::make_unique<FileExport>(owner);
    structure = std::make_unique<StructuralEdits>(store, areas);
    links = std::make_unique<StoreLinks>(store, areas);
    records = std::make_unique<StoreRecords>(store, areas);
    // Takes the automations and the runtime model themselves instead of `areas`, so it depends on
    // exactly these two.
    automationOptions = std::make_unique<StoreAutomationOptions>(store, *automations, *automationRuntime);
    automationEditing
        = std::make_unique<StoreAutomationEditing>(store, *automationOptions, owner.m_services.cloudClient);
    buttonRuns = std::make_unique<StoreButtonRuns>(store, areas, *automationRuntime);
    appConnections = std::make_unique<StoreAppConnections>(
        store, *automationRuntime, *toasts, owner.m_services.cloudClient, owner.m_services.openBrowser);

    actionTests = std::make_unique<StoreActionTests>(store, areas, owner.m_services.cloudClient);
}

SpreadsheetStore::~SpreadsheetStore()
{
    // The teardown saves nothing: flushing belongs to closing and quitting. It stops the
    // store's tasks in a fixed order so none of them wakes into a half-destroyed store;
    // timers and continuations bound to this object end with it anyway, and the writer
    // waits for a write already handed to it.
    DataDeletion::unregisterLiveStore(this);
    // Pending work is cancelled while every collaborator is still alive, since these calls go
    // through `m_parts`, which is destroyed only after this body ends.
    m_parts->cloudAccess->cancelDeferredInitialCloudAccountRefresh();
    m_parts->autosaveScheduler->cancelAutosave();
    m_parts->localSaveQueue->cancelDrain();
    cancelActiveTableWindowLoad();
    m_parts->automationServices->stopAutomationScheduler();
    // Comparing with an empty list makes every open table count as leaving. The graph cache
    // belongs to the process, not to the store, so without this call the graphs would outlive the
    // window.
    FormulaEngineRegistry::shared().removeGraphs(tablesLeaving(m_workbook, {}));
}

// Every call creates a new table id, so two default lists never share a table and can be open in
// different stores at once.
QList<SpreadsheetSheet> SpreadsheetStore::defaultSheetList()
{
    SheetView view = SheetView::makeDefault();
    // Read from the view before it goes into the list, so the id in the last argument is the id of
    // the one view the table has.
    const QUuid viewID = view.id;
    SpreadsheetSheet sheet(
        QUuid::createUuid(), QStringLiteral("Table"), {}, 32, 4, {}, {}, {}, {}, {}, false, { view }, viewID);
    // Runs before the table is copied into the returned list, so the copy carries the identifiers
    // too.
    sheet.ensureStableIdentifiers();
    return { sheet };
}

// The table id is new each time. Replacing one empty workbook with another through setWorkbook
// therefore still reports the old table as leaving and clears what was cached for it.
Workbook SpreadsheetStore::emptyWorkbook()
{
    return Workbook(1, QStringLiteral("Untitled"), defaultSheetList(), 0, {}, {});
}

void SpreadsheetStore::loadLibraryList()
{
    // The read blocks the main thread while the library is busy; any failure leaves the
    // store usable on the empty workbook and says so once.
    try {
        // Read into a local first: if the read throws, the model has not been touched yet and the
        // handler decides what it shows.
        const QList<ProjectSummary> projects = m_projectRepository.listProjects();
        m_parts->projectLibrary->setLibraryProjects(projects);
    } catch (const std::exception& failure) {
        // Clears the list so that projects from an earlier successful read do not stay on show
        // beside the alert.
        m_parts->projectLibrary->setLibraryProjects({});
        setAlertMessage(DiskFullText::orElse(failure, QStringLiteral("The project library could not be loaded.")));
    }
}

// --- revisions ---

qint64 SpreadsheetStore::workbookRevision() const { return m_workbookRevision; }
// Differs from the workbook revision in both directions: a suppressed workbook write does not move
// it, and refreshVisibleGridData moves it without a workbook write.
qint64 SpreadsheetStore::dataRevision() const { return m_dataRevision; }
qint64 SpreadsheetStore::navigationRevision() const { return m_navigationRevision; }
qint64 SpreadsheetStore::viewConfigRevision() const { return m_viewConfigRevision; }
bool SpreadsheetStore::suppressWorkbookMutationSideEffects() const { return m_suppressWorkbookMutationSideEffects; }

// The flag covers one write, not a period: the next workbookDidMutate clears it again. Code that
// wants two quiet writes has to set it before each of them.
void SpreadsheetStore::setSuppressWorkbookMutationSideEffects(bool suppress)
{
    if (assignIfChanged(m_suppressWorkbookMutationSideEffects, suppress))
        emit suppressWorkbookMutationSideEffectsChanged();
}

// Not tied to a compared value: every call counts and signals, even if the place navigated to is
// the same.
void SpreadsheetStore::incrementNavigationRevision()
{
    ++m_navigationRevision;
    emit navigationRevisionChanged();
}

// Called at the end of setWorkbook. With workbook and data revisions at 5 and 5, a suppressed
// write gives 6 and 5, and the ordinary write after it gives 7 and 6.
void SpreadsheetStore::workbookDidMutate()
{
    ++m_workbookRevision;
    emit workbookRevisionChanged();
    if (m_suppressWorkbookMutationSideEffects) {
        // Cleared through the setter so that its signal goes out as well. The return leaves the
        // data revision and the kanban, gallery and calendar state as they were.
        setSuppressWorkbookMutationSideEffects(false);
        return;
    }
    ++m_dataRevision;
    emit dataRevisionChanged();
    // Absent while the store is being made.
    if (m_parts->calendar) {
        m_parts->kanban->invalidateState();
        m_parts->gallery->invalidateState();
        m_parts->calendar->invalidateState();
    }
}

// For a change in how the table is shown, not in its data: the view configuration revision moves,
// the data and workbook revisions are not touched here. It has no null checks, so it needs a fully
// made store.
void SpreadsheetStore::invalidateVisibleGrid()
{
    ++m_viewConfigRevision;
    emit viewConfigRevisionChanged();
    dropVisibleGridState();
    m_parts->kanban->invalidateState();
    m_parts->gallery->invalidateState();
    m_parts->calendar->invalidateState();
    // Last, because the state built for the old configuration has to be gone before the new window
    // is loaded.
    loadFirstTableWindow();
}

// For data that changed without a workbook write. The workbook revision stays, and no window is
// loaded here; only the caches built from the data are dropped.
void SpreadsheetStore::refreshVisibleGridData()
{
    ++m_dataRevision;
    emit dataRevisionChanged();
    m_parts->visibleGrid->dropVisibleGridCache();
    m_parts->kanban->invalidateState();
    m_parts->gallery->invalidateState();
    m_parts->calendar->invalidateState();
}

// --- the open document ---

Workbook SpreadsheetStore::workbook() const { return m_workbook; }
bool SpreadsheetStore::isDirty() const { return m_isDirty; }
const std::optional<QUrl>& SpreadsheetStore::fileURL() const { return m_fileURL; }
const QString& SpreadsheetStore::statusText() const { return m_statusText; }
const std::optional<QString>& SpreadsheetStore::alertMessage() const { return m_alertMessage; }
bool SpreadsheetStore::hasActiveDocument() const { return m_hasActiveDocument; }
const std::optional<QUuid>& SpreadsheetStore::activeProjectID() const { return m_activeProjectID; }

std::optional<TableDataWindow> SpreadsheetStore::activeTableDataWindow() const { return m_activeTableDataWindow; }

// Like the other compared setters below, it signals only on a real change, so setting the same
// value again wakes no listener. An empty optional is a value of its own and clears the field.
void SpreadsheetStore::setFileURL(const std::optional<QUrl>& value)
{
    if (assignIfChanged(m_fileURL, value))
        emit fileURLChanged();
}

void SpreadsheetStore::setStatusText(const QString& value) { reportStatus(value, StatusReport::outcome); }

// Say the status is "A" and automations report "B" as a following outcome: "A" is remembered and
// "B" is shown. If the operation then reports "A" again in the same turn, the report is dropped
// and "B" stays. If it reports "C", the memory is cleared and "C" is shown.
void SpreadsheetStore::reportStatus(const QString& text, StatusReport kind)
{
    // Every report meets here, so here a later one of the same action is weighed against the
    // one it follows. An operation that ran automations within itself and then says its own
    // text again would hide what the automations did.
    if (kind == StatusReport::outcome && m_textBeforeFollowingOutcome && text == *m_textBeforeFollowingOutcome)
        return;
    if (kind == StatusReport::followingOutcome) {
        // Has to be read before the next line, which fills the optional and would make the answer
        // true every time. It keeps a second following report from starting another timer while a
        // text is already remembered.
        const bool turnWatched = m_textBeforeFollowingOutcome.has_value();
        m_textBeforeFollowingOutcome = m_statusText;
        // The operation's call ends with the turn; a later edit of the same text is its own.
        if (!turnWatched)
            QTimer::singleShot(0, this, [this] { m_textBeforeFollowingOutcome.reset(); });
    } else {
        m_textBeforeFollowingOutcome.reset();
    }
    // Compares with the previous report, so it must come before `m_lastStatusReport` is
    // overwritten. A save right after a failed save gives true; a save after an ordinary outcome
    // gives false.
    const bool endsFailedSave = kind == StatusReport::saved && m_lastStatusReport == StatusReport::saveFailed;
    m_lastStatusReport = kind;
    if (assignIfChanged(m_statusText, text))
        emit statusTextChanged();
    // Null until the constructor has made the toasts; the text itself is stored either way.
    if (!m_parts->toasts)
        return;
    // Independent of whether the text changed: the same message reported twice signals once but
    // reaches the toasts twice. A successful save is passed on only if it ends a failed one.
    if (kind != StatusReport::saved)
        m_parts->toasts->noteStatusReported();
    else if (endsFailedSave)
        m_parts->toasts->noteStatusReportEnded();
}

void SpreadsheetStore::setAlertMessage(const std::optional<QString>& value)
{
    if (assignIfChanged(m_alertMessage, value))
        emit alertMessageChanged();
}

void SpreadsheetStore::setHasActiveDocument(bool value)
{
    if (assignIfChanged(m_hasActiveDocument, value))
        emit hasActiveDocumentChanged();
}

void SpreadsheetStore::setActiveProjectID(const std::optional<QUuid>& value)
{
    if (assignIfChanged(m_activeProjectID, value))
        emit activeProjectIDChanged();
}

void SpreadsheetStore::setActiveTableDataWindow(const std::optional<TableDataWindow>& value)
{
    if (assignIfChanged(m_activeTableDataWindow, value))
        emit activeTableDataWindowChanged();
}

// The single way to replace the document once the store is made. Tables that stay keep their
// graphs, recalculation state and sort indexes, even if their content is new; only tables that
// left are cleaned up here.
void SpreadsheetStore::setWorkbook(const Workbook& workbook)
{
    // Workbooks are not compared: every write counts as a change of the document.
    const QList<QUuid> leaving = tablesLeaving(m_workbook, workbook.sheets());
    // The leaving tables were worked out above because the old workbook is no longer in
    // `m_workbook` after this line. Holding it in a local also lets its release be moved to
    // another thread.
    Workbook replaced = std::exchange(m_workbook, workbook);
    // The last hold of a large workbook (a project closed, a table left behind) takes a third
    // of a second at a million records to let go; the pool does it.
    qsizetype replacedRecords = 0;
    // Counts over all tables together: two tables of 3000 records make 6000 and go to the pool,
    // while one of 4000 stays below 4096 and is let go of when this method returns.
    for (const SpreadsheetSheet& table : replaced.sheets())
        replacedRecords += table.recordIDs().size();
    if (replacedRecords >= largeWorkbookRecords)
        PoolTask::release(*QThreadPool::globalInstance(), std::move(replaced));
    // The process-wide graph cache would otherwise keep every table ever opened.
    FormulaEngineRegistry::shared().removeGraphs(leaving);
    if (!leaving.isEmpty()) {
        m_parts->recalculation->tablesRemoved(leaving);
        SheetSortIndexes::shared().remove(leaving);
    }
    // Sent after the cleanup, so listeners do not meet cached state of removed tables, but before
    // the revisions move: a listener of this signal still reads the old revision numbers.
    emit workbookChanged();
    workbookDidMutate();
}

// Autosave is scheduled on every call that leaves the store dirty, not only on the change. Two
// calls with true give one signal and two schedulings, so later edits are covered too. Setting
// false does not cancel a scheduled autosave here.
void SpreadsheetStore::setIsDirty(bool dirty)
{
    if (assignIfChanged(m_isDirty, dirty))
        emit isDirtyChanged();
    if (m_isDirty)
        scheduleAutosave();
}

const ProjectDirtySet& SpreadsheetStore::projectDirtySet() const { return m_projectDirtySet; }

// Not compared with the old set, so every call signals, even with equal content.
void SpreadsheetStore::setProjectDirtySet(const ProjectDirtySet& dirtySet)
{
    m_projectDirtySet = dirtySet;
    emit projectDirtySetChanged();
}

// --- sub-models, services and writers ---

ProjectLibraryModel& SpreadsheetStore::projectLibrary() { return *m_parts->projectLibrary; }
// Handed in by the creator and not made by this store, unlike the models around it.
CloudIdentityModel& SpreadsheetStore::cloudIdentity() { return m_cloudIdentity; }
CloudSessionModel& SpreadsheetStore::cloudSession() { return *m_parts->cloudSession; }
GridSessionModel& SpreadsheetStore::gridSession() { return *m_parts->gridSession; }
AIRunModel& SpreadsheetStore::aiRun() { return *m_parts->aiRun; }
CheckURLRunModel& SpreadsheetStore::checkURLRun() { return *m_parts->checkURLRun; }
AutomationRuntimeModel& SpreadsheetStore::automationRuntime() { return *m_parts->automationRuntime; }
StoreToasts& SpreadsheetStore::toasts() { return *m_parts->toasts; }
QObject* SpreadsheetStore::storeObject() { return this; }
ProjectRepository& SpreadsheetStore::projectRepository() { return m_projectRepository; }
LocalModelServices& SpreadsheetStore::modelInstaller() { return *m_services.modelInstaller; }
CloudSignIn& SpreadsheetStore::cloudSignIn() { return *m_services.cloudSignIn; }
bool SpreadsheetStore::hasAuthenticatedSession() const { return m_services.cloudSignIn->hasAuthenticatedSession(); }
CloudBridge& SpreadsheetStore::cloudBridge() { return *m_parts->cloudBridge; }
AutomationServices& SpreadsheetStore::automationServices() { return *m_parts->automationServices; }
CellRunServices& SpreadsheetStore::cellRunServices() { return *m_parts->cellRuns; }
Clipboard& SpreadsheetStore::clipboard() { return *m_services.clipboard; }
// Null when the library could not be opened for the writer at construction, so callers must check
// it before use.
ProjectAutosaveWriter* SpreadsheetStore::projectAutosaveWriter() const { return m_parts->projectAutosaveWriter.get(); }
ProjectCreationWriter* SpreadsheetStore::projectCreationWriter() const { return m_parts->projectCreationWriter.get(); }
TableEditEngine* SpreadsheetStore::tableEditEngine() const { return m_parts->tableEditEngine.get(); }

// Null for a store that does not work on the application's own repository; callers must check, and
// then no run history is written.
AutomationRunHistoryWriter* SpreadsheetStore::automationRunHistoryWriter() const
{
    return m_parts->automationRunHistoryWriter.get();
}

const QString& SpreadsheetStore::automationSchedulerWorkerID() const { return m_parts->automationSchedulerWorkerID; }

// --- the areas ---

const StoreEditGate& SpreadsheetStore::editGate() const { return *m_parts->editGate; }
StoreCloudAccess& SpreadsheetStore::cloudAccess() { return *m_parts->cloudAccess; }
StoreCloudAccount& SpreadsheetStore::cloudAccount() { return *m_parts->cloudAccount; }
StoreDirtyMarks& SpreadsheetStore::dirtyMarks() { return *m_parts->dirtyMarks; }
StoreRecalculation& SpreadsheetStore::recalculation() { return *m_parts->recalculation; }
CellEditing& SpreadsheetStore::editing() { return *m_parts->editing; }
StoreAttachments& SpreadsheetStore::fileAttachments() { return *m_parts->fileAttachments; }
BulkTableEdits& SpreadsheetStore::bulkEdits() { return *m_parts->bulkEdits; }
StoreUndoHistory& SpreadsheetStore::undoHistory() { return *m_parts->undoHistory; }
StoreSelection& SpreadsheetStore::selection() { return *m_parts->selection; }
StoreViews& SpreadsheetStore::views() { return *m_parts->views; }
StoreVisibleGrid& SpreadsheetStore::visibleGrid() { return *m_parts->visibleGrid; }
StoreGridData& SpreadsheetStore::gridData() { return *m_parts->gridData; }
StoreKanban& SpreadsheetStore::kanban() { return *m_parts->kanban; }
StoreGallery& SpreadsheetStore::gallery() { return *m_parts->gallery; }
StoreCalendar& SpreadsheetStore::calendar() { return *m_parts->calendar; }
StoreColumnDefaults& SpreadsheetStore::columnDefaults() { return *m_parts->columnDefaults; }
LocalSaveQueue& SpreadsheetStore::localSaveQueue() { return *m_parts->localSaveQueue; }
AutosaveScheduler& SpreadsheetStore::autosaveScheduler() { return *m_parts->autosaveScheduler; }
DocumentOpening& SpreadsheetStore::opening() { return *m_parts->opening; }
DocumentClosing& SpreadsheetStore::closing() { return *m_parts->closing; }
EntryOperations& SpreadsheetStore::entryOperations() { return *m_parts->entry; }
GoogleSheetImport& SpreadsheetStore::googleSheetImport() { return *m_parts->googleSheetImport; }
DocumentCreation& SpreadsheetStore::creation() { return *m_parts->creation; }
TableNaming& SpreadsheetStore::tables() { return *m_parts->tables; }
StoreAutomations& SpreadsheetStore::automations() { return *m_parts->automations; }
StoreAutomationOptions& SpreadsheetStore::automationOptions() { return *m_parts->automationOptions; }
StoreAutomationEditing& SpreadsheetStore::automationEditing() { return *m_parts->automationEditing; }
StoreButtonRuns& SpreadsheetStore::buttonRuns() { return *m_parts->buttonRuns; }
StoreAppConnections& SpreadsheetStore::appConnections() { return *m_parts->appConnections; }
StoreActionTests& SpreadsheetStore::actionTests() { return *m_parts->actionTests; }
FileExport& SpreadsheetStore::fileExport() { return *m_parts->fileExport; }
FilePanels& SpreadsheetStore::filePanels() { return *m_services.filePanels; }

// The answer comes from DocumentOpening; the store adds no condition of its own. `again` is moved
// on, so it belongs to the opening afterwards.
bool SpreadsheetStore::admitChange(std::function<void()> again)
{
    return m_parts->opening->admitChange(std::move(again));
}

bool SpreadsheetStore::admitNavigation(std::function<void()> again)
{
    return m_parts->opening->admitNavigation(std::move(again));
}

// Repeats the load with the bounds kept in the parts, so the same stretch of the table is read
// again and the caller need not know it.
void SpreadsheetStore::reloadActiveTableWindow()
{
    loadActiveTableWindow(m_parts->activeWindowFrom, m_parts->activeWindowTo);
}
StructuralEdits& SpreadsheetStore::structure() { return *m_parts->structure; }
StoreLinks& SpreadsheetStore::links() { return *m_parts->links; }
// The same object that editing() returns, seen through a narrower interface; likewise the edit
// queue below is the object behind bulkEdits(). Changes made through either accessor act on one
// shared state.
CellWrites& SpreadsheetStore::cellWrites() { return *m_parts->editing; }
TableEditQueue& SpreadsheetStore::tableEditQueue() { return *m_parts->bulkEdits; }
// Lives inside the links area, so the reference is valid only as long as that area is.
LinkLists& SpreadsheetStore::linkLists() { return m_parts->links->lists(); }
StoreRecords& SpreadsheetStore::records() { return *m_parts->records; }
DataDeletion& SpreadsheetStore::dataDeletion() { return *m_parts->dataDeletion; }

// --- undo stacks ---

const QList<SheetCommand>& SpreadsheetStore::undoStack() const { return m_undoStack; }
const QList<SheetCommand>& SpreadsheetStore::redoStack() const { return m_redoStack; }
UndoManager* SpreadsheetStore::nativeUndoManager() const { return m_nativeUndoManager.data(); }

// Trimmed before the signal, so listeners do not see a stack above the limit. The caller's own
// list is not altered, and the signal goes out even if the stack is unchanged.
void SpreadsheetStore::setUndoStack(const QList<SheetCommand>& stack)
{
    m_undoStack = stack;
    keepNewestSteps(m_undoStack);
    emit undoStackChanged();
}

// Follows the same rule and the same limit as the undo stack, but on its own: setting one stack
// does not clear or shorten the other.
void SpreadsheetStore::setRedoStack(const QList<SheetCommand>& stack)
{
    m_redoStack = stack;
    keepNewestSteps(m_redoStack);
    emit redoStackChanged();
}

// Compares the pointers, not what they point to. Setting the manager already in place does
// nothing, and null is accepted and leaves the store without one.
void SpreadsheetStore::setNativeUndoManager(UndoManager* manager)
{
    if (m_nativeUndoManager.data() == manager)
        return;
    m_nativeUndoManager = manager;
    emit nativeUndoManagerChanged();
}

} // namespace zavovoz
