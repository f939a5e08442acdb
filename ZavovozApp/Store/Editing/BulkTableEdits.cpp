/*
 * Takes bulk edits from submission through the save queue and the engine to their outcome in the
 * store. A submission cancels older work, shows a banner and queues a job; when the queue runs it,
 * the job waits for pasted cells if it has any, then goes to the engine, and finishRun publishes
 * the result or ends the edit as cancelled or failed. The operation ID ties banner, handles and
 * command together, so the late end of an older edit leaves a newer one's banner alone. The
 * cancelled and stored flags are shared atomics because the engine's side reads or sets them from
 * other threads.
 */
#include "Store/Editing/BulkTableEdits.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Store/Context/DiskFullText.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/EditEngine/TableEditEngine.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Saving/SaveLog.h"
#include "Store/Services/AutomationServices.h"
#include "Support/PoolTask.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <utility>

namespace zavovoz {

namespace {

const QString cancelledStatus = QStringLiteral("Cancelled bulk edit");

// Stands for a job with nothing to run: the engine can be gone by the time the queue reaches the
// job, and the caller still gets a future that has ended.
QFuture<void> finishedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// The pointer must not be null, since rethrowing a null one is undefined; finishRun asks only
// after its catch has filled it.
bool isCancellation(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

const QString BulkTableEdits::notAppliedAlert
    = QStringLiteral("Zavovoz could not apply this bulk edit, so it was not made. Your other edits are still open.");
const QString BulkTableEdits::stillOpenAlert
    = QStringLiteral("Zavovoz could not save this project. Your latest edits are still open.");

QString BulkTableEdits::selfCheckAlert(const QString& failure)
{
    return QStringLiteral("The bulk edit could not be completed: ") + failure;
}

BulkTableEdits::BulkTableEdits(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

BulkTableEdits::~BulkTableEdits()
{
    // The engine's destructor waits for its run; a cancelled one stops at its next check.
    if (m_currentApplyTask)
        m_currentApplyTask->cancelled->store(true);
    // The finished handler is bound to the store's object but captures this, so Qt would not cut
    // the connection by itself when this object goes.
    if (m_runWatcher)
        m_runWatcher->disconnect();
}

// Mixed edits and clears count only when they carry link work: a clear with no replacements
// answers false. Apart from plain cell values, the remaining kinds answer true without a look
// inside, TableEditSaveAndReload among them.
bool BulkTableEdits::changesLinks(const TableEditCommandKind& kind)
{
    if (const auto* mixed = std::get_if<TableEditMixedCellAndLinkedRecordValues>(&kind))
        return !mixed->linkedText.isEmpty() || !mixed->linkedReplacements.isEmpty();
    if (const auto* clear = std::get_if<TableEditClearCells>(&kind))
        return !clear->linkedReplacements.isEmpty();
    return !std::holds_alternative<TableEditCellValues>(kind);
}

// Picks the wording of a failure: for these three kinds the user reads that the edits are still
// open, for the others that the edit was not made. A new kind has to be listed here if the
// workbook holds its change before the run.
bool BulkTableEdits::isHeldInMemory(const TableEditCommandKind& kind)
{
    return std::holds_alternative<TableEditClearCells>(kind)
        || std::holds_alternative<TableEditClearLinkedRecords>(kind)
        || std::holds_alternative<TableEditSaveAndReload>(kind);
}

// --- submitting ---

TableEditCommand BulkTableEdits::newCommand() const
{
    // Needs an open project, as the project ID is dereferenced unchecked. Workbook, dirty set and
    // revision are read together so that they describe the same state; the kind and the changed
    // addresses are left to the caller.
    TableEditCommand command;
    command.operationID = QUuid::createUuid();
    command.projectID = *m_store.activeProjectID();
    command.workbook = m_store.workbook();
    command.dirtySet = m_store.projectDirtySet();
    command.expectedWorkbookRevision = m_store.workbookRevision();
    return command;
}

bool BulkTableEdits::applyCellEdits(
    const TableEditCommand& command, const QString& progressMessage, const TableEditPublishContext& context)
{
    return queueCellEdits(command, progressMessage, context, std::nullopt);
}

// False means nothing was touched, because the engine is checked before older work is cancelled.
// True means queued, not stored: the outcome arrives later through finishRun.
bool BulkTableEdits::queueCellEdits(const TableEditCommand& command, const QString& progressMessage,
    const TableEditPublishContext& context, const std::optional<QFuture<PastedCellValues::Built>>& pendingCells)
{
    if (!m_areas.tableEditEngine())
        return false;
    // Has to come before the enqueue below, since it removes the table edit jobs in the queue and
    // would take the new one with them.
    cancelStaleWork();
    m_store.gridSession().setBulkTableEditState(BulkTableEditState { command.operationID, progressMessage, {}, true });
    m_store.gridSession().setBulkEditMessage(progressMessage);

    // The selection is copied now, because the user may move it before the job gets its turn.
    const QueuedTableEditJob job { command, context, m_store.selectedCell(), m_store.selectedRange(), pendingCells };
    LocalProjectSaveJob queued;
    queued.kind = LocalProjectSaveJob::Kind::tableEdit;
    queued.tableEditOperationID = command.operationID;
    queued.runTableEdit = [this, job] { return runQueuedTableEditJob(job); };
    m_areas.localSaveQueue().enqueueTableEditJob(queued);
    return true;
}

void BulkTableEdits::cancelStaleWork()
{
    m_areas.autosaveScheduler().cancelAutosave();
    // The run keeps its handle until it ends; only its outcome tells what it did.
    if (m_currentApplyTask)
        m_currentApplyTask->cancelled->store(true);
    // A job dropped from the queue never reaches finishRun, so nothing else would correct the rows
    // already shown for it; the flag leaves that to endTableEditOperation.
    if (m_areas.localSaveQueue().removeTableEditJobs())
        m_rowsShowDroppedEdits = true;
    m_store.cancelActiveTableWindowLoad();
    // Destroying the guards also drops their timers, which would have counted down the work, so
    // the count is set to zero by hand.
    m_deferredBackgroundPublishTasks.clear();
    m_deferredBackgroundPublishWorkCount = 0;
    m_pastedCellsWatcher.reset();
}

// Unlike cancelStaleWork, this forgets the handles at once and leaves queued jobs and the banner
// as they are. A run in progress still ends in finishRun, which compares IDs before it clears a
// handle.
void BulkTableEdits::cancelTableEditWork()
{
    if (m_currentApplyTask)
        m_currentApplyTask->cancelled->store(true);
    m_currentApplyTask.reset();
    m_tableEditTask.reset();
    m_deferredBackgroundPublishTasks.clear();
    m_deferredBackgroundPublishWorkCount = 0;
}

// --- running one job ---

QFuture<void> BulkTableEdits::runQueuedTableEditJob(const QueuedTableEditJob& job)
{
    TableEditEngine* engine = m_areas.tableEditEngine();
    if (!engine)
        return finishedFuture();
    // Shared, because the handle can be reset or replaced while the engine's check still reads the
    // flag.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_currentApplyTask = ApplyTask { job.command.operationID, cancelled };
    m_tableEditTask = job.command.operationID;

    // Where a run took place or the pasted cells failed, this is finished after finishRun, so
    // whoever waits on the future finds the store already brought up to date.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> finished = done->future();
    if (!job.pendingCells) {
        startRun(job, cancelled, done);
        return finished;
    }
    // A cancel meanwhile is seen by the engine at its first check, so the run still ends as
    // cancelled, with the whole command for putting things back.
    QFuture<PastedCellValues::Built> pending = *job.pendingCells;
    // Runs on the thread of the store's object, as it touches members. It takes the future instead
    // of its value so that an exception from building the cells is rethrown by result() inside the
    // try.
    pending.then(m_store.storeObject(), [this, job, cancelled, done](const QFuture<PastedCellValues::Built>& cells) {
        QueuedTableEditJob complete = job;
        complete.pendingCells.reset();
        try {
            PastedCellValues::Built built = cells.result();
            // A command with pending cells must be of the cell values kind; with another kind
            // std::get throws and the edit ends as failed.
            auto& values = std::get<TableEditCellValues>(complete.command.kind);
            values.descriptors = std::move(built.descriptors);
            complete.command.changedAddresses = std::move(built.changed);
        } catch (...) {
            // The exception is wrapped as a finished run, so finishRun treats it like one from the
            // engine. The engine was not started, hence untouched storage.
            QPromise<TableEditResult> failed;
            failed.start();
            failed.setException(std::current_exception());
            failed.finish();
            finishRun(complete, failed.future(), RunStorage::untouched);
            done->finish();
            return;
        }
        startRun(complete, cancelled, done);
    });
    return finished;
}

void BulkTableEdits::startRun(const QueuedTableEditJob& job, const std::shared_ptr<std::atomic<bool>>& cancelled,
    const std::shared_ptr<QPromise<void>>& done)
{
    TableEditEngine* engine = m_areas.tableEditEngine();
    if (!engine) {
        done->finish();
        return;
    }
    // Reads the changed addresses, so for a paste it has to come after they were filled in from
    // the built cells.
    m_passCheckpointHold
        = m_store.automationServices().checkpointHoldForPass(job.context.beforeSheet, job.command.changedAddresses);
    auto stored = std::make_shared<std::atomic<bool>>(false);
    // The callbacks hold the flags themselves and not this, since the engine calls them from other
    // threads.
    const QFuture<TableEditResult> run = engine->run(
        job.command, [cancelled] { return cancelled->load(); }, [stored] { stored->store(true); });
    m_runWatcher = std::make_unique<QFutureWatcher<TableEditResult>>();
    QObject::connect(
        m_runWatcher.get(), &QFutureWatcherBase::finished, m_store.storeObject(), [this, job, run, done, stored] {
            // The watcher is still emitting its signal here, so it may not be deleted directly.
            m_runWatcher.release()->deleteLater();
            finishRun(job, run, stored->load() ? RunStorage::mayHoldWrite : RunStorage::untouched);
            done->finish();
        });
    // Set after connecting: a run that has already ended would otherwise finish without the
    // handler hearing of it.
    m_runWatcher->setFuture(run);
}

// The storage value counts for a lost run only: it tells reconcileAfterLostRun whether the file
// may already hold some of the edit.
void BulkTableEdits::finishRun(const QueuedTableEditJob& job, const QFuture<TableEditResult>& run, RunStorage storage)
{
    const TableEditCommand& command = job.command;
    std::exception_ptr failure;
    std::optional<TableEditResult> result;
    try {
        result = run.result();
    } catch (...) {
        failure = std::current_exception();
    }
    if (result) {
        // A drain cancelled meanwhile belongs to a project that is going away.
        if (!m_areas.localSaveQueue().isDrainCancelled())
            publishTableEditResult(*result, job);
    } else if (isCancellation(failure)) {
        endTableEditOperation(command.operationID, cancelledStatus);
        reconcileAfterLostRun(command, storage);
    } else {
        SaveLog::logLocalTableEditFailure(
            command.projectID, command.operationID, ProjectRepository::errorText(failure));
        handleTableEditFailure(job, failure);
        reconcileAfterLostRun(command, storage);
    }
    // cancelTableEditWork may have emptied the handles meanwhile, so they are cleared only if they
    // still name this edit.
    if (m_currentApplyTask && m_currentApplyTask->operationID == command.operationID)
        m_currentApplyTask.reset();
    if (m_tableEditTask == command.operationID)
        m_tableEditTask.reset();
    // Drops the hold if the deferred publish has not taken it over, as after a cancel or a
    // failure.
    m_passCheckpointHold.reset();
}

// --- ending ---

void BulkTableEdits::endTableEditOperation(const QUuid& operationID, const std::optional<QString>& statusText)
{
    GridSessionModel& grid = m_store.gridSession();
    // If edit B is submitted while A runs, the banner already names B: the end of A then leaves
    // banner, message and rows alone and sets just the status text.
    if (grid.bulkTableEditState() && grid.bulkTableEditState()->id == operationID) {
        m_tableEditTask.reset();
        grid.setBulkTableEditState(std::nullopt);
        grid.setBulkEditMessage(std::nullopt);
        // The last edit has ended: rows that still show a dropped one follow the workbook again.
        if (std::exchange(m_rowsShowDroppedEdits, false))
            m_store.resetTableDataSources();
    }
    if (statusText)
        m_store.setStatusText(*statusText);
}

void BulkTableEdits::handleTableEditFailure(const QueuedTableEditJob& job, const std::exception_ptr& failure)
{
    const TableEditCommand& command = job.command;
    // With another project open, or none, the failure stays in the log that finishRun has written
    // and no alert appears.
    if (m_store.activeProjectID() != command.projectID)
        return;
    const std::optional<BulkTableEditState>& banner = m_store.gridSession().bulkTableEditState();
    // A later submission has taken over; its own outcome speaks for the project.
    if (!banner || banner->id != command.operationID)
        return;
    // Under these two arguments the alert carries the raw error text instead of the wording meant
    // for users.
    const QStringList arguments = QCoreApplication::arguments();
    // Only an edit the workbook already holds is still open; any other one is gone.
    const QString alert = arguments.contains(QStringLiteral("--repository-smoke-test"))
            || arguments.contains(QStringLiteral("--batch-bottleneck-benchmark"))
        ? selfCheckAlert(ProjectRepository::errorText(failure))
        : DiskFullText::orElse(failure, isHeldInMemory(command.kind) ? stillOpenAlert : notAppliedAlert);
    // The edit's own report ("Pasted 20000 rows") told of what did not happen: its outcome
    // replaces it under the alert.
    endTableEditOperation(command.operationID, alert);
    m_store.setAlertMessage(alert);
}

// --- the deferred background publish ---

void BulkTableEdits::scheduleDeferredBackgroundPublish(
    const QUuid& projectID, const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changedAddresses)
{
    ++m_deferredBackgroundPublishWorkCount;
    const QUuid key = QUuid::createUuid();
    // The task lives as long as its guard: cancelling it, or the store going, drops the guard
    // and with it the turn still waiting.
    auto guard = std::make_unique<QObject>();
    // Taken before the guard moves into the map, which leaves the unique pointer empty.
    QObject* context = guard.get();
    m_deferredBackgroundPublishTasks.emplace(key, std::move(guard));
    // The table before the edit may be the last holder of the cells the edit replaced.
    auto before = std::make_shared<SpreadsheetSheet>(beforeSheet);
    // Moved out of the member, because finishRun resets that at its end, before this timer can
    // fire; the closure keeps the hold until the automation pass receives it.
    const std::shared_ptr<void> hold = std::exchange(m_passCheckpointHold, {});
    QTimer::singleShot(0, context, [this, key, projectID, before, changedAddresses, hold] {
        // The project may have been closed or switched before this turn; then only the clean-up
        // below is left to do.
        if (m_store.activeProjectID() == projectID) {
            try {
                m_store.projectLibrary().setLibraryProjects(m_store.projectRepository().listProjects());
            } catch (const std::exception& failure) {
                // A failed listing empties the library and shows an alert, but the automation pass
                // below is still scheduled.
                m_store.projectLibrary().setLibraryProjects({});
                m_store.setAlertMessage(
                    DiskFullText::orElse(failure, QStringLiteral("The project library could not be loaded.")));
            }
            m_store.automationServices().scheduleAutomationPass(*before, changedAddresses, hold);
        }
        // Must follow the automation pass, which reads the table that is moved from here. The pool
        // gets it so that freeing a large table does not hold up this thread.
        PoolTask::release(*QThreadPool::globalInstance(), std::move(*before));
        if (m_deferredBackgroundPublishWorkCount > 0)
            --m_deferredBackgroundPublishWorkCount;
        // Destroying the guard from its own slot would pull the object from under the call.
        const auto entry = m_deferredBackgroundPublishTasks.find(key);
        if (entry != m_deferredBackgroundPublishTasks.end()) {
            entry->second.release()->deleteLater();
            m_deferredBackgroundPublishTasks.erase(entry);
        }
    });
}

} // namespace zavovoz
