// Opening library projects from their shell, installing their whole workbook, activating
// complete documents and the deferred start-screen refresh.
#include "Store/Core/DocumentOpening.h"

#include "Store/Core/DataDeletion.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Core/EntryOperations.h"

#include "Store/Core/SpreadsheetStore.h"

#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluator.h"
#include "ImportExport/SpreadsheetFileKind.h"
#include "Links/WorkbookLinkIntegrity.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Schema/ProjectFileCheck.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Context/DiskFullText.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Data/WindowFormulaValues.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Saving/StoreTextHelpers.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/Logging.h"
#include "Support/PoolTask.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

const QString projectOpenFailedAlert = QStringLiteral("The project could not be opened.");
const QString projectBusyNotice = QStringLiteral("Waiting for another program to let go of the project");
constexpr int deferredStartScreenRefreshMilliseconds = 30;

// What kept a project from opening, in words; the log keeps the file and the engine's error.
QString openFailureAlert(const std::exception_ptr& failure)
{
    switch (ProjectFileCheck::failureOf(failure)) {
    case ProjectFileCheck::Failure::busy:
        return QStringLiteral("Another program is using this project, so it could not be opened. Try again once "
                              "that program has let go of it.");
    case ProjectFileCheck::Failure::damaged:
        return QStringLiteral("This project's file is damaged, so it could not be opened.");
    case ProjectFileCheck::Failure::notPermitted:
        return QStringLiteral("Zavovoz is not permitted to open this project's file.");
    case ProjectFileCheck::Failure::newerVersion:
        return QStringLiteral("This project needs a newer version of Zavovoz.");
    case ProjectFileCheck::Failure::diskFull:
        return DiskFullText::text();
    case ProjectFileCheck::Failure::other:
        break;
    }
    return projectOpenFailedAlert;
}

// Shown over the window while the shell waits for another program's hold on the file.
ProjectImportProgress busyFileProgress()
{
    ProjectImportProgress progress;
    progress.title = QStringLiteral("Opening project");
    progress.message = QStringLiteral("Another program is using this project. It opens as soon as that program lets "
                                      "go of it.");
    progress.canCancel = true;
    progress.waitsForHeldFile = true;
    return progress;
}

bool hasOptionParts(const std::optional<FieldOptions>& options)
{
    return options && (options->linkedRecord || options->lookup || options->button || options->select || options->file);
}

// Documents of the earlier product keep the name stored inside them.
bool isEarlierProjectDocument(const QUrl& url)
{
    return spreadsheetFileKind(url) == SpreadsheetFileKind::projectDocument;
}

QString settledDocumentName(const QString& name, const std::optional<QUrl>& fileURL)
{
    if (!fileURL)
        return name;
    const std::optional<QString> title = StoreTextHelpers::recentFileDisplayName(*fileURL);
    if (title && !isEarlierProjectDocument(*fileURL))
        return *title;
    const QString trimmed = TextServices::trimmed(name);
    if (!trimmed.isEmpty() && trimmed != QStringLiteral("Untitled"))
        return name;
    return QFileInfo(fileURL->path()).completeBaseName();
}

} // namespace

// --- shell builders ---

SpreadsheetSheet DocumentOpening::shellSheet(const ProjectTableSummary& summary)
{
    QList<TableDataField> fields = summary.fields;
    if (fields.isEmpty())
        fields.append(TableDataField {
            QUuid::createUuid(), QStringLiteral("Field 1"), SheetColumnType::text, std::nullopt, std::nullopt });

    SpreadsheetSheet::CellMap cells;
    QMap<qint64, double> widths;
    QMap<qint64, SheetColumnType> types;
    QMap<qint64, FieldOptions> options;
    QList<QUuid> fieldIDs;
    fieldIDs.reserve(fields.size());
    for (qsizetype index = 0; index < fields.size(); ++index) {
        const TableDataField& field = fields.at(index);
        const qint64 column = index + 1;
        cells.insert(CellAddress(1, column), Cell::fromRawValue(field.name));
        if (field.width)
            widths.insert(column, *field.width);
        types.insert(column, field.type);
        if (hasOptionParts(field.options))
            options.insert(column, *field.options);
        fieldIDs.append(field.id);
    }

    std::optional<QUuid> activeViewID = summary.activeViewID;
    if (!activeViewID && !summary.views.isEmpty()) {
        const auto flagged = std::find_if(
            summary.views.cbegin(), summary.views.cend(), [](const SheetView& view) { return view.isDefault; });
        activeViewID = flagged != summary.views.cend() ? flagged->id : summary.views.first().id;
    }
    QList<SheetView> views = summary.views;
    if (views.isEmpty()) {
        views.append(SheetView::makeDefault());
        activeViewID = views.first().id;
    }

    SpreadsheetSheet sheet(summary.id, summary.name, cells, 32, std::max<qint64>(fields.size(), 1), widths, types,
        fieldIDs, {}, options, true, views, activeViewID);
    // The records stay in the file until the whole workbook arrives; no identifiers may stand
    // in for them.
    sheet.setRecordsLoaded(false);
    sheet.setRecordIDs({});
    sheet.ensureStableIdentifiers();
    sheet.normalizeViews();
    return sheet;
}

Workbook DocumentOpening::shellWorkbook(const ProjectOpenShell& shell)
{
    QList<ProjectTableSummary> summaries = shell.tables;
    if (summaries.isEmpty())
        summaries.append(
            ProjectTableSummary { QUuid::createUuid(), QStringLiteral("Loading"), std::nullopt, {}, {}, 0 });
    QList<SpreadsheetSheet> sheets;
    sheets.reserve(summaries.size());
    qint64 activeIndex = 0;
    bool activeFound = false;
    for (const ProjectTableSummary& summary : std::as_const(summaries)) {
        if (!activeFound && shell.activeTableID && summary.id == *shell.activeTableID) {
            activeIndex = sheets.size();
            activeFound = true;
        }
        sheets.append(shellSheet(summary));
    }
    Workbook workbook(1, shell.name, sheets, activeIndex, shell.automations, {});
    for (SpreadsheetSheet& sheet : workbook.mutableSheets())
        sheet.setRecordIDs({});
    return workbook;
}

// --- opening a library project ---

void DocumentOpening::openProject(
    const QUuid& projectID, const QString& statusText, std::function<void(bool opened)> done)
{
    const auto answer = [done = std::move(done)](bool opened) {
        if (done)
            done(opened);
    };
    // The person chose this project while another one waits for a program's hold on its file:
    // that wait ends, and this one opens.
    if (isWaitingForHeldFile() && !m_store.projectLibrary().isProjectOpening()
        && m_store.projectLibrary().openingProjectID() != projectID)
        cancelHeldFileWait();
    if (m_store.projectLibrary().isProjectOpening() || m_isOpeningProject) {
        answer(false);
        return;
    }
    // A second store on the file would write it from a copy that drifts from the other's.
    if (SpreadsheetStore* holder = windowHoldingProject(projectID)) {
        emit holder->projectLibrary().windowForwardRequested();
        answer(false);
        return;
    }
    // The shell is read off the main thread before anything changes, so a project that cannot
    // be opened leaves the open document as it was; meanwhile the project counts as opening
    // in this window, which no other window then opens.
    m_isOpeningProject = true;
    m_store.projectLibrary().setOpeningProjectID(projectID);
    readOpenShell(projectID, [this, projectID, statusText, answer](std::optional<ProjectOpenShell> shell) {
        if (!shell) {
            endShellRead();
            answer(false);
            return;
        }
        if (!m_store.m_hasActiveDocument) {
            endShellRead();
            proceedProjectOpen(*shell, statusText);
            answer(true);
            return;
        }
        // The open document is closed first with its saves flushed: its workbook must never be
        // paired with the new project's id.
        QPointer<SpreadsheetStore> self(&m_store);
        m_store.closeActiveDocument([self, this, projectID, statusText, answer](bool closed) {
            if (!self)
                return;
            if (!closed) {
                endShellRead();
                answer(false);
                return;
            }
            // Saving the old document may have changed the library; the shell is read again.
            m_store.projectLibrary().setOpeningProjectID(projectID);
            readOpenShell(projectID, [this, statusText, answer](std::optional<ProjectOpenShell> fresh) {
                endShellRead();
                if (!fresh) {
                    answer(false);
                    return;
                }
                proceedProjectOpen(*fresh, statusText);
                answer(true);
            });
        });
    });
}

void DocumentOpening::endShellRead()
{
    m_isOpeningProject = false;
    if (!m_store.projectLibrary().isProjectOpening())
        m_store.projectLibrary().setOpeningProjectID(std::nullopt);
}

SpreadsheetStore* DocumentOpening::windowHoldingProject(const QUuid& projectID) const
{
    for (SpreadsheetStore* store : DataDeletion::liveStores()) {
        if (store == &m_store || store->m_projectRepository.libraryPath() != m_store.m_projectRepository.libraryPath())
            continue;
        const bool holds = store->m_hasActiveDocument && store->m_activeProjectID == projectID;
        if (holds || store->projectLibrary().openingProjectID() == projectID)
            return store;
    }
    return nullptr;
}

SpreadsheetStore* DocumentOpening::windowHoldingCloudProject(const QUuid& cloudProjectID) const
{
    for (SpreadsheetStore* store : DataDeletion::liveStores()) {
        if (store == &m_store)
            continue;
        const std::optional<ZavovozCloudActiveProject>& held = store->cloudSession().activeZavovozCloudProject();
        if (held && held->id == cloudProjectID)
            return store;
    }
    return nullptr;
}

DocumentOpening::~DocumentOpening()
{
    // The pool, a child of the store, joins its threads after this: a wait must end first.
    if (m_shellRead)
        m_shellRead->cancelled->store(true);
}

void DocumentOpening::readOpenShell(const QUuid& projectID, std::function<void(std::optional<ProjectOpenShell>)> then)
{
    if (!m_fullLoadPool)
        m_fullLoadPool = new QThreadPool(&m_store);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_shellRead = ShellRead { cancelled, std::move(then) };
    // A watcher of the store's: a closed window drops the answer. Nothing of the opening reads
    // the tables' record counts, and at a million records counting them would take a tenth of
    // a second: the active table's rows come with their own count.
    auto* watcher = new QFutureWatcher<ProjectOpenShell>(&m_store);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher, cancelled] {
        watcher->deleteLater();
        // A read whose wait was cancelled has been answered already.
        if (cancelled->load() || !m_shellRead || m_shellRead->cancelled != cancelled)
            return;
        const std::function<void(std::optional<ProjectOpenShell>)> handOver = std::move(m_shellRead->then);
        m_shellRead.reset();
        clearBusyFileNotice();
        std::optional<ProjectOpenShell> shell;
        try {
            shell = watcher->future().result();
        } catch (...) {
            m_store.setAlertMessage(openFailureAlert(std::current_exception()));
        }
        handOver(std::move(shell));
    });
    const ProjectRepository* repository = &m_store.m_projectRepository;
    // The watcher outlives the task: the pool, made before it, is joined first when the store goes.
    QObject* context = watcher;
    auto told = std::make_shared<std::atomic<bool>>(false);
    const auto whileBusy = [this, context, told, cancelled] {
        told->store(true);
        QMetaObject::invokeMethod(
            context,
            [this, cancelled] {
                // A wait ended meanwhile shows no card.
                if (m_shellRead && m_shellRead->cancelled == cancelled && !cancelled->load())
                    showBusyFileNotice();
            },
            Qt::QueuedConnection);
    };
    watcher->setFuture(PoolTask::run(*m_fullLoadPool, [repository, projectID, whileBusy, told, cancelled] {
        for (;;) {
            try {
                return repository->loadOpenShell(projectID, ShellRecordCounts::leftOut, whileBusy);
            } catch (const std::exception& failure) {
                // Once the window has said the project opens as soon as the other program lets
                // go, it keeps its word for as long as its card is up: the busy rule's limit
                // ends one attempt, not the wait.
                if (!told->load() || cancelled->load()
                    || ProjectFileCheck::failureOf(failure) != ProjectFileCheck::Failure::busy)
                    throw;
            }
            const QString path = repository->projectLocation(projectID).dbPath;
            while (!cancelled->load() && ProjectFileCheck::isWriteHeldElsewhere(path)) { }
            CancellationError::throwIf([&cancelled] { return cancelled->load(); });
        }
    }));
}

bool DocumentOpening::isWaitingForHeldFile() const
{
    return m_shellRead && m_store.projectLibrary().projectImportProgress() == busyFileProgress();
}

void DocumentOpening::cancelHeldFileWait()
{
    if (!isWaitingForHeldFile())
        return;
    // The reading thread sees it at its next look; its answer is dropped.
    m_shellRead->cancelled->store(true);
    const std::function<void(std::optional<ProjectOpenShell>)> handOver = std::move(m_shellRead->then);
    m_shellRead.reset();
    clearBusyFileNotice();
    Logging::info("SpreadsheetStore", QStringLiteral("the wait for a project another program holds was ended"));
    handOver(std::nullopt);
}

void DocumentOpening::showBusyFileNotice()
{
    if (m_store.statusText() != projectBusyNotice)
        m_statusBeforeBusyNotice = m_store.statusText();
    m_store.setStatusText(projectBusyNotice);
    if (!m_store.projectLibrary().projectImportProgress())
        m_store.projectLibrary().setProjectImportProgress(busyFileProgress());
}

void DocumentOpening::clearBusyFileNotice()
{
    if (m_store.projectLibrary().projectImportProgress() == busyFileProgress())
        m_store.projectLibrary().setProjectImportProgress(std::nullopt);
    if (m_store.statusText() == projectBusyNotice)
        m_store.setStatusText(m_statusBeforeBusyNotice);
}

void DocumentOpening::proceedProjectOpen(const ProjectOpenShell& shell, const QString& statusText)
{
    beginProjectOpen(shell);
    stampRecentlyOpened(shell.id);
    m_store.projectLibrary().setIsProjectOpening(false);
    m_store.projectLibrary().setOpeningProjectID(std::nullopt);
    m_store.setStatusText(statusText);
    finishProjectOpen();
}

void DocumentOpening::stampRecentlyOpened(const QUuid& projectID)
{
    // The list that follows orders by the stamp.
    readLibraryList(projectID);
}

void DocumentOpening::readLibraryList(const std::optional<QUuid>& openedProjectID)
{
    // Off the main thread, as the shell is read: on a busy disk the library's pages alone hold
    // the read for tens of milliseconds. The list of the last read asked for is the one shown.
    if (!m_fullLoadPool)
        m_fullLoadPool = new QThreadPool(&m_store);
    const qint64 generation = ++m_libraryReadGeneration;
    auto* watcher = new QFutureWatcher<QList<ProjectSummary>>(&m_store);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_libraryReadGeneration)
            return;
        try {
            m_store.projectLibrary().setLibraryProjects(watcher->future().result());
        } catch (const std::exception& failure) {
            m_store.projectLibrary().setLibraryProjects({});
            m_store.setAlertMessage(
                DiskFullText::orElse(failure, QStringLiteral("The project library could not be loaded.")));
        }
    });
    const ProjectRepository* repository = &m_store.m_projectRepository;
    watcher->setFuture(PoolTask::run(*m_fullLoadPool, [repository, openedProjectID] {
        if (openedProjectID)
            repository->markProjectOpened(*openedProjectID);
        return repository->listProjects();
    }));
}

void DocumentOpening::beginProjectOpen(const ProjectOpenShell& shell)
{
    ++m_openGeneration;
    abandonFullWorkbookLoad();

    m_store.cloudAccess().setActiveCloudProject(std::nullopt);
    m_store.cloudBridge().clearCloudSharingState();
    m_store.cloudSession().setActiveCloudBadge(std::nullopt);
    m_store.cloudSession().setIsCloudSheetReadOnly(false);
    m_store.setActiveProjectID(shell.id);
    m_store.setWorkbook(shellWorkbook(shell));
    m_store.setFileURL(std::nullopt);
    const CellAddress first(1, 1);
    m_store.setSelectedCell(ViewCell(first));
    m_store.setSelectedRange(CellRange(first, first));
    m_store.gridSession().setFormulaText(QString());
    m_store.setIsDirty(false);
    m_store.setProjectDirtySet(ProjectDirtySet {});
    m_store.discardTableDataSources();
    m_store.setHasActiveDocument(true);
    m_store.gridSession().setWorkspaceSection(SpreadsheetWorkspaceSection::data);
    m_store.gridSession().setSelectedAutomationID(std::nullopt);
    m_store.clearUndoHistory();
    m_store.projectLibrary().setIsProjectOpening(true);
    m_store.projectLibrary().setOpeningProjectID(shell.id);
    m_store.setStatusText(QStringLiteral("Opening project"));

    startFullWorkbookLoad(shell.id);
}

void DocumentOpening::finishProjectOpen()
{
    startDocumentAutomations();
    m_store.loadFirstTableWindow();
}

void DocumentOpening::startDocumentAutomations()
{
    const QList<Automation>& automations = m_store.m_workbook.automations();
    m_store.gridSession().setSelectedAutomationID(
        automations.isEmpty() ? std::nullopt : std::optional<QUuid>(automations.first().id));
    m_store.automationServices().resumeInterruptedAutomationRuns(TimeStamps::now());
    m_store.automationServices().startAutomationScheduler();
}

// --- the whole workbook behind a shell ---

bool DocumentOpening::isFullWorkbookLoading() const { return m_fullLoadProjectID.has_value(); }

bool DocumentOpening::holdsOperations() const
{
    // Until the last waiting operation has run, a new one joins the line behind it.
    return !m_runsWaitingOperation && (isFullWorkbookLoading() || !m_editsAwaitingWorkbook.isEmpty());
}

bool DocumentOpening::admitChange(std::function<void()> again)
{
    if (!m_store.closing().admitsChanges())
        return false;
    if (!holdsOperations())
        return true;
    if (again)
        m_editsAwaitingWorkbook.append(std::move(again));
    else
        m_store.setStatusText(QStringLiteral("Wait until the project has opened"));
    return false;
}

bool DocumentOpening::admitNavigation(std::function<void()> again)
{
    if (!holdsOperations() || m_editsAwaitingWorkbook.isEmpty() || !again)
        return true;
    m_editsAwaitingWorkbook.append(std::move(again));
    return false;
}

void DocumentOpening::performWhenWorkbookLoaded(std::function<void()> edit)
{
    if (edit && admitChange(edit))
        edit();
}

void DocumentOpening::startFullWorkbookLoad(const QUuid& projectID)
{
    if (!m_fullLoadPool)
        m_fullLoadPool = new QThreadPool(&m_store);
    const qint64 generation = m_openGeneration;
    m_fullLoadProjectID = projectID;
    m_fullLoadContext = new QObject(&m_store);

    // Any way the document goes (a close, a reset, another document) ends the wait.
    auto documentWent = [this, generation] {
        if (generation == m_openGeneration && m_fullLoadProjectID
            && (!m_store.m_hasActiveDocument || m_store.m_activeProjectID != m_fullLoadProjectID)) {
            ++m_openGeneration;
            abandonFullWorkbookLoad();
        }
    };
    QObject::connect(&m_store, &SpreadsheetStore::hasActiveDocumentChanged, m_fullLoadContext, documentWent);
    QObject::connect(&m_store, &SpreadsheetStore::activeProjectIDChanged, m_fullLoadContext, documentWent);

    auto* watcher = new QFutureWatcher<Workbook>(m_fullLoadContext);
    QObject::connect(watcher, &QFutureWatcherBase::finished, m_fullLoadContext, [this, watcher, generation, projectID] {
        const QFuture<Workbook> future = watcher->future();
        try {
            const Workbook loaded = future.result();
            installFullWorkbook(generation, projectID, loaded);
        } catch (...) {
            failFullWorkbookLoad(generation, projectID, std::current_exception());
        }
    });
    // The task owns copies only, so it may finish after the store is gone (the pool, a
    // child of the store, waits for it).
    const std::function<Workbook(const QString&, const QUuid&)> load = m_store.m_services.loadWorkbook;
    const QString libraryPath = m_store.m_projectRepository.libraryPath();
    watcher->setFuture(PoolTask::run(*m_fullLoadPool, [load, libraryPath, projectID] {
        Workbook loaded = load(libraryPath, projectID);
        // The first look-up of a record by its id (the window shown, the selection) would build
        // the index of a million records on the main thread.
        for (const SpreadsheetSheet& table : loaded.sheets())
            table.buildRecordIndex();
        return loaded;
    }));
}

void DocumentOpening::installFullWorkbook(qint64 generation, const QUuid& projectID, const Workbook& loaded)
{
    // A late result of an earlier opening never lands.
    if (generation != m_openGeneration || m_fullLoadProjectID != projectID || m_store.m_activeProjectID != projectID
        || !m_store.m_hasActiveDocument)
        return;

    // The user's place: the table shown (by id), its view and the selection.
    Workbook workbook = loaded;
    const SpreadsheetSheet& shown = m_store.m_workbook.activeSheet();
    if (const std::optional<qsizetype> index = workbook.indexOfSheet(shown.id())) {
        workbook.setActiveSheetIndex(*index);
        const SpreadsheetSheet& table = workbook.sheets().at(*index);
        const QList<SheetView>& views = table.views();
        const bool viewExists = shown.activeViewID()
            && std::any_of(
                views.cbegin(), views.cend(), [&](const SheetView& view) { return view.id == *shown.activeViewID(); });
        if (viewExists && table.activeViewID() != shown.activeViewID()) {
            SpreadsheetSheet changed = table;
            changed.setActiveViewID(shown.activeViewID());
            workbook.setActiveSheet(changed);
        }
    }
    const CellAddress cell = m_store.selectedCell().address();
    const CellRange range = m_store.selectedRange();

    m_fullLoadProjectID.reset();
    if (m_fullLoadContext) {
        m_fullLoadContext->deleteLater();
        m_fullLoadContext = nullptr;
    }

    // The whole workbook replaces the shell: nothing computed from the shell may land on it.
    m_store.recalculation().workbookReplaced();
    m_store.setWorkbook(workbook);
    // The window shown was read from the file; what the load's recalculation computed is
    // laid over it.
    if (m_store.activeTableDataWindow())
        m_store.setActiveTableDataWindow(
            WindowFormulaValues::laidOver(*m_store.activeTableDataWindow(), m_store.workbook().activeSheet()));
    // Set again so that the selection binds to the records that now stand behind its rows.
    m_store.setSelectedCell(ViewCell(cell));
    m_store.setSelectedRange(range);
    m_store.gridSession().setFormulaText(m_store.selection().selectedRawText());
    m_store.clearUndoHistory();
    prepareSortIndexes();

    runWaitingOperations(generation, projectID);
    // The scheduler's first tick, put off until now, runs now, not a tick interval later.
    m_store.automationServices().workbookLoaded();
}

void DocumentOpening::prepareSortIndexes()
{
    // A local project's large table is ordered from memory by its data source: the orders of
    // its columns are worked out now, before a view asks for one.
    if (!m_store.m_activeProjectID || m_store.cloudSession().activeZavovozCloudProject()
        || m_store.m_workbook.sheets().isEmpty())
        return;
    const SpreadsheetSheet& table = m_store.m_workbook.activeSheet();
    if (table.recordsLoaded() && qint64(table.recordIDs().size()) >= StoreVisibleGrid::backgroundOrderRecords)
        SheetSortIndexes::shared().prepare(table);
}

void DocumentOpening::runWaitingOperations(qint64 generation, const QUuid& projectID)
{
    while (!m_editsAwaitingWorkbook.isEmpty()) {
        // An operation may end the document; the rest then have nothing to act on.
        if (generation != m_openGeneration || m_store.m_activeProjectID != projectID) {
            m_editsAwaitingWorkbook.clear();
            return;
        }
        // A bulk edit submitted while another one is still being written supersedes it, so
        // the next operation waits until the queue has written what the last one handed it.
        LocalSaveQueue& queue = m_store.localSaveQueue();
        if (queue.isDraining() || !queue.localProjectSaveQueue().isEmpty()) {
            QPointer<SpreadsheetStore> self(&m_store);
            queue.waitForLocalProjectSaveQueueToDrain([self, this, generation, projectID] {
                if (self)
                    QTimer::singleShot(
                        0, self, [this, generation, projectID] { runWaitingOperations(generation, projectID); });
            });
            return;
        }
        const std::function<void()> operation = m_editsAwaitingWorkbook.takeFirst();
        m_runsWaitingOperation = true;
        operation();
        m_runsWaitingOperation = false;
    }
}

void DocumentOpening::failFullWorkbookLoad(qint64 generation, const QUuid& projectID, const std::exception_ptr& failure)
{
    if (generation != m_openGeneration || m_fullLoadProjectID != projectID)
        return;
    Logging::error("SpreadsheetStore",
        QStringLiteral("Project full load failed project_id=") + UuidText::format(projectID)
            + QStringLiteral(" error=\"") + ProjectRepository::errorText(failure) + QStringLiteral("\""));
    ++m_openGeneration;
    abandonFullWorkbookLoad();
    // Nothing was written: the shell holds no records and edits waited.
    m_store.setAlertMessage(openFailureAlert(failure));
    m_store.closing().resetDocumentState();
}

void DocumentOpening::abandonFullWorkbookLoad()
{
    m_editsAwaitingWorkbook.clear();
    m_fullLoadProjectID.reset();
    if (m_fullLoadContext) {
        // Its watcher's result, if it still comes, is dropped with it.
        m_fullLoadContext->deleteLater();
        m_fullLoadContext = nullptr;
    }
}

// --- start-screen rows ---

void DocumentOpening::openStartScreenItem(const StartScreenItem& item)
{
    switch (item.source.kind) {
    case StartScreenItem::Source::Kind::zavovozCloud:
        if (SpreadsheetStore* holder = windowHoldingCloudProject(item.source.id)) {
            emit holder->projectLibrary().windowForwardRequested();
            return;
        }
        m_store.cloudBridge().openCloudProject(item.source.id);
        return;
    case StartScreenItem::Source::Kind::project:
        openProject(item.source.id, QStringLiteral("Opened project"));
        return;
    case StartScreenItem::Source::Kind::file:
        if (QFileInfo::exists(item.source.url.toLocalFile())) {
            m_store.openExternalFile(item.source.url);
        } else {
            m_store.entryOperations().refreshRecentFiles();
            m_store.setAlertMessage(QStringLiteral("The file could not be found."));
        }
        return;
    }
}

// --- activating a complete document ---

void DocumentOpening::activateLibraryProject(const QUuid& projectID, const Workbook& workbook)
{
    m_store.setActiveProjectID(projectID);
    activateDocument(workbook, std::nullopt, IntegrityRepair::run);
}

void DocumentOpening::activateDocument(
    const Workbook& document, const std::optional<QUrl>& fileURL, IntegrityRepair repair)
{
    ++m_openGeneration;
    abandonFullWorkbookLoad();
    // The project the window was leaving is no longer shown: its closes are done.
    m_store.closing().finishLeaving();

    Workbook workbook = document;
    workbook.setName(settledDocumentName(workbook.name(), fileURL));
    for (SpreadsheetSheet& sheet : workbook.mutableSheets())
        sheet.normalizeViews();
    bool initiallyDirty = false;
    if (repair == IntegrityRepair::run) {
        initiallyDirty = WorkbookLinkIntegrity::repair(workbook);
        // Only the table shown is recomputed; the others keep their stored values.
        SpreadsheetSheet active = workbook.activeSheet();
        FormulaEvaluator::recalculateSheet(
            active, FormulaEvaluationContext(FormulaEvaluationContext::sheetsKeyedByID(workbook.sheets()), {}));
        workbook.setActiveSheet(active);
    }

    m_store.recalculation().workbookReplaced();
    m_store.setWorkbook(workbook);
    m_store.setFileURL(fileURL);
    m_store.setSelectedCell(ViewCell(CellAddress(1, 1)));
    m_store.gridSession().setFormulaText(m_store.m_workbook.activeSheet().rawValue(1, 1));
    m_store.setIsDirty(initiallyDirty);
    ProjectDirtySet dirtySet;
    dirtySet.requiresFullSave = initiallyDirty;
    m_store.setProjectDirtySet(dirtySet);
    m_store.discardTableDataSources();
    m_store.loadFirstTableWindow();
    m_store.setHasActiveDocument(true);
    m_store.projectLibrary().setIsProjectOpening(false);
    m_store.projectLibrary().setOpeningProjectID(std::nullopt);
    m_store.gridSession().setWorkspaceSection(SpreadsheetWorkspaceSection::data);
    m_store.clearUndoHistory();
    startDocumentAutomations();
    prepareSortIndexes();
}

// --- the deferred start-screen refresh ---

void DocumentOpening::scheduleDeferredStartScreenRefresh()
{
    // One timer of the store: restarting it cancels the pending refresh, and it ends with
    // the store.
    if (!m_deferredStartScreenRefreshTimer) {
        m_deferredStartScreenRefreshTimer = new QTimer(&m_store);
        m_deferredStartScreenRefreshTimer->setSingleShot(true);
        m_deferredStartScreenRefreshTimer->setTimerType(Qt::PreciseTimer);
        m_deferredStartScreenRefreshTimer->setInterval(deferredStartScreenRefreshMilliseconds);
        QObject::connect(
            m_deferredStartScreenRefreshTimer, &QTimer::timeout, &m_store, [this] { runDeferredStartScreenRefresh(); });
    }
    m_deferredStartScreenRefreshTimer->start();
}

void DocumentOpening::cancelDeferredStartScreenRefresh()
{
    if (m_deferredStartScreenRefreshTimer)
        m_deferredStartScreenRefreshTimer->stop();
}

void DocumentOpening::runDeferredStartScreenRefresh()
{
    if (m_store.m_hasActiveDocument)
        return;
    readLibraryList(std::nullopt);
    m_store.cloudBridge().refreshCloudProjects(CloudListRefresh::joinRunning);
    m_store.entryOperations().refreshRecentFiles();
}

} // namespace zavovoz
