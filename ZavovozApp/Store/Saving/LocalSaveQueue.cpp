/*
 * Takes save requests and table edits into one queue and works it off from the event loop, one job
 * at a time: drainNext starts a job, the finished signal of its watcher applies the result and
 * calls drainNext again, and endDrain resumes whoever waits. After a queued save the dirty marks
 * are cleared only if the written revision is still the document's; an older result leaves them
 * and asks for another save. Cloud projects are turned over to the cloud bridge or the autosave
 * schedule. For a local project saveProjectNow bypasses the queue and writes on the calling
 * thread.
 */
#include "Store/Saving/LocalSaveQueue.h"

#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluator.h"
#include "Links/WorkbookLinkIntegrity.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Context/CloudState.h"
#include "Store/Context/DirtyState.h"
#include "Store/Context/DiskFullText.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/SaveTarget.h"
#include "Store/Context/SelectionState.h"
#include "Store/Context/StatusLine.h"
#include "Store/Context/StoreModels.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "Store/Saving/ProjectDirtySetOperations.h"
#include "Store/Saving/SaveLog.h"

#include <QDateTime>
#include <QTimer>

namespace zavovoz {

namespace {

const QString conflictStatus = QStringLiteral("Resolve the Cloud conflict before saving");

} // namespace

const QString LocalSaveQueue::saveFailedAlert
    = QStringLiteral("Zavovoz could not save this project. Your latest edits are still open.");
const QString LocalSaveQueue::saveFailedStatus = QStringLiteral("Project could not be saved");

LocalSaveQueue::LocalSaveQueue(DocumentState& document, DirtyState& dirty, SaveTarget& save, SelectionState& selection,
    StatusLine& status, StoreModels& models, CloudState& cloud, AutosaveScheduler& autosave)
    : m_document(document)
    , m_dirty(dirty)
    , m_save(save)
    , m_selection(selection)
    , m_status(status)
    , m_models(models)
    , m_cloud(cloud)
    , m_autosave(autosave)
{
}

// Callbacks still held in m_waiters and m_revisionWaiters are destroyed without being called.
LocalSaveQueue::~LocalSaveQueue()
{
    // A write in flight finishes on the writer; nobody is left to apply it.
    if (m_saveWatcher)
        m_saveWatcher->disconnect(this);
    if (m_tableEditWatcher)
        m_tableEditWatcher->disconnect(this);
}

// Either mark counts as unsaved work. A raised flag with an empty set means that something changed
// but not what, which captureAutosaveSnapshot turns into a full save.
bool LocalSaveQueue::hasChanges() const { return m_dirty.isDirty() || !m_dirty.projectDirtySet().isEmpty(); }

// --- asking ---

void LocalSaveQueue::requestLocalSave(const LocalProjectSaveRequest& request)
{
    // Only the last waiting job is ever replaced, so a save never moves ahead of a table edit:
    // with [save, edit] waiting, a request gives [save, edit, save], and the next request replaces
    // just that final save, flags included.
    if (m_cloud.cloudSession().activeZavovozCloudProject()) {
        m_save.scheduleAutosave();
        return;
    }
    // Without a writer there is nothing to run a queued save, so the project is saved before this
    // call returns and the queue stays as it was.
    if (!m_save.projectAutosaveWriter()) {
        saveProjectNow(SaveCompletion::inBackground);
        return;
    }
    // A waiting save captures at its start, so the newest request stands for all of them.
    if (!m_queue.isEmpty() && m_queue.last().isSave())
        m_queue.last().request = request;
    else
        m_queue.append(LocalProjectSaveJob { LocalProjectSaveJob::Kind::save, request, {}, {} });
    emit localProjectSaveQueueChanged();
    startLocalProjectSaveDrainIfNeeded();
}

void LocalSaveQueue::enqueueTableEditJob(const LocalProjectSaveJob& job)
{
    // The kind is forced on a copy, so a job left at its default kind of save still runs as an
    // edit. Edits are always appended, never merged, since each carries its own work.
    LocalProjectSaveJob edit = job;
    edit.kind = LocalProjectSaveJob::Kind::tableEdit;
    m_queue.append(edit);
    emit localProjectSaveQueueChanged();
    startLocalProjectSaveDrainIfNeeded();
}

void LocalSaveQueue::startLocalProjectSaveDrainIfNeeded()
{
    // A running drain picks up new jobs by itself when it comes back to the queue, which is why
    // jobs may be added from inside a result handler.
    if (m_draining)
        return;
    // The flag is raised before the timer fires, so further calls in the same burst return above
    // instead of starting a second drain.
    setDraining(true);
    m_drainCancelled = false;
    // The drain starts from the event loop, so requests made in one burst coalesce first.
    QTimer::singleShot(0, this, [this] { drainNext(); });
}

void LocalSaveQueue::cancelDrain()
{
    // The flag is read at the top of the drain loop and when a save finishes, and it stays up
    // until endDrain clears it. With no drain running it must not be set, and the call does
    // nothing.
    if (m_draining)
        m_drainCancelled = true;
}

bool LocalSaveQueue::removeTableEditJobs()
{
    // The running edit has already been taken out of the queue, so it is not affected.
    if (m_queue.removeIf([](const LocalProjectSaveJob& job) { return !job.isSave(); }) == 0)
        return false;
    emit localProjectSaveQueueChanged();
    return true;
}

void LocalSaveQueue::clearJobs()
{
    if (m_queue.isEmpty())
        return;
    m_queue.clear();
    emit localProjectSaveQueueChanged();
}

void LocalSaveQueue::setDraining(bool draining)
{
    if (m_draining == draining)
        return;
    m_draining = draining;
    emit localProjectSaveDrainTaskChanged();
}

// --- the drain ---

void LocalSaveQueue::drainNext()
{
    // The loop moves straight on past jobs that have nothing to do and returns as soon as one is
    // under way; the finished handler of that job enters this method again. Cancelling therefore
    // takes effect between jobs, and both an empty queue and a cancelled drain end in endDrain.
    while (!m_drainCancelled && !m_queue.isEmpty()) {
        const LocalProjectSaveJob job = m_queue.takeFirst();
        emit localProjectSaveQueueChanged();
        if (job.isSave()) {
            if (startSaveJob(job.request))
                return;
            continue;
        }
        // A job without a function to start is dropped, as calling an empty std::function would
        // throw.
        if (!job.runTableEdit)
            continue;
        // The member is empty here because the handler below releases it before calling drainNext.
        // Were it still set, this assignment would destroy the watcher whose signal is being
        // handled.
        m_tableEditWatcher = std::make_unique<QFutureWatcher<void>>();
        connect(m_tableEditWatcher.get(), &QFutureWatcherBase::finished, this, [this] {
            // Its own outcome is reported by the edit; the drain only waits for it.
            m_tableEditWatcher.release()->deleteLater();
            drainNext();
        });
        // The future is set after connecting, so that an edit which is already finished still
        // reports to the handler.
        m_tableEditWatcher->setFuture(job.runTableEdit());
        return;
    }
    endDrain();
}

void LocalSaveQueue::endDrain()
{
    // The drain counts as over before the waiters run, so they see isDraining() false and may
    // start a new drain themselves.
    setDraining(false);
    const bool cancelled = m_drainCancelled;
    m_drainCancelled = false;
    // The list is taken out first: a waiter that waits again lands in the fresh list and is kept
    // for the next drain instead of changing the list being walked.
    const QList<std::function<void()>> waiters = std::exchange(m_waiters, {});
    for (const std::function<void()>& waiter : waiters)
        waiter();
    // Jobs can be here again if a waiter queued them; if it also started a drain, the call returns
    // at once. After a cancelled drain the remaining jobs stay until something starts the drain
    // again.
    if (!cancelled && !m_queue.isEmpty())
        startLocalProjectSaveDrainIfNeeded();
}

bool LocalSaveQueue::startSaveJob(const LocalProjectSaveRequest& request)
{
    ProjectAutosaveWriter* writer = m_save.projectAutosaveWriter();
    // The state is checked now, not when the save was asked for, since the project may have been
    // closed, replaced or saved while the job waited. False drops the job and lets the drain go on
    // to the next one.
    if (!m_document.hasActiveDocument() || m_models.projectLibrary().isProjectOpening()
        || m_document.isFullWorkbookLoading() || m_cloud.cloudSession().activeZavovozCloudProject() || !hasChanges()
        || !writer)
        return false;
    const std::optional<ProjectAutosaveSnapshot> captured = captureAutosaveSnapshot();
    if (!captured)
        return false;
    // One shared copy serves the result handler and is then passed to the writer for release, so
    // the workbook is not kept alive by several owners here.
    auto snapshot = std::make_shared<const ProjectAutosaveSnapshot>(*captured);
    SaveLog::logLocalSaveCapture(
        snapshot->projectID, rawValue(request.reason), snapshot->workbookRevision, snapshot->dirtySet);

    m_saveWatcher = std::make_unique<QFutureWatcher<bool>>();
    connect(m_saveWatcher.get(), &QFutureWatcherBase::finished, this, [this, snapshot, request]() mutable {
        QFutureWatcher<bool>* watcher = m_saveWatcher.release();
        watcher->deleteLater();
        // After a cancel neither success nor failure is applied; the dirty marks stay as they are,
        // so the changes still count as unsaved.
        if (!m_drainCancelled) {
            QFuture<bool> future = watcher->future();
            try {
                // result() rethrows what the writer threw, which is how a failed write reaches the
                // handlers below.
                const bool fallback = future.result();
                finishLocalSave(*snapshot, request, fallback);
            } catch (const std::exception& failure) {
                recoverFromLocalSaveFailure(
                    ProjectRepository::errorText(failure), DatabaseError::isDiskFull(failure), *snapshot, request);
            } catch (...) {
                recoverFromLocalSaveFailure(QStringLiteral("unknown error"), false, *snapshot, request);
            }
        }
        // The writer is looked up again because the target may have none by now; the snapshot then
        // goes with this closure. Moving it out leaves the closure without a reference, so the
        // last one can be dropped on the writer's thread.
        if (ProjectAutosaveWriter* writer = m_save.projectAutosaveWriter())
            writer->release(std::move(snapshot));
        // Called after a cancel too, since this is the way to endDrain and to the waiters.
        drainNext();
    });
    m_saveWatcher->setFuture(writer->write(*snapshot, request.updatesLibraryMetadata));
    return true;
}

std::optional<ProjectAutosaveSnapshot> LocalSaveQueue::captureAutosaveSnapshot() const
{
    const std::optional<QUuid>& projectID = m_document.activeProjectID();
    // Nothing is captured while a project is opening or its workbook is still loading, as a save
    // then could write an incomplete workbook over the stored one.
    if (!projectID || m_models.projectLibrary().isProjectOpening() || m_document.isFullWorkbookLoading())
        return std::nullopt;
    const ProjectDirtySet& dirty = m_dirty.projectDirtySet();
    // An empty set is replaced by a full save, so a project marked dirty without details is
    // written whole.
    return ProjectAutosaveSnapshot { *projectID, m_document.workbook(), m_document.workbookRevision(),
        m_status.documentTitle(), dirty.isEmpty() ? ProjectDirtySetOperations::fullSave() : dirty };
}

// --- results ---

void LocalSaveQueue::finishLocalSave(
    const ProjectAutosaveSnapshot& snapshot, const LocalProjectSaveRequest& request, bool fallback)
{
    // Another project may have been opened during the write; its dirty marks and status must not
    // be touched by this result.
    if (m_document.activeProjectID() != snapshot.projectID)
        return;
    const QString reason = rawValue(request.reason);
    SaveLog::logLocalSaveSuccess(snapshot.projectID, reason, snapshot.workbookRevision, fallback);
    // Equal revisions mean that no edit came in during the write, so the file matches the open
    // workbook and all marks can go.
    if (snapshot.workbookRevision == m_document.workbookRevision()) {
        markSavedCurrentRevision(snapshot, LibraryBookkeeping::onWriter);
        return;
    }
    // The marks were already cleared by another route while this write ran, so nothing is left to
    // ask for.
    if (!hasChanges())
        return;
    // The set still holds what was just written as well as the newer edits: the next save
    // writes both.
    SaveLog::logLocalSaveStaleSuccess(
        snapshot.projectID, reason, snapshot.workbookRevision, m_document.workbookRevision());
    // If revision 7 was written while the document moved on to 9, callbacks waiting for 7 or
    // earlier run now, and one waiting for 9 stays. The request that follows joins the running
    // drain.
    noteRevisionSaved(snapshot.workbookRevision);
    requestLocalSave({ .reason = LocalProjectSaveReason::autosave });
}

void LocalSaveQueue::recoverFromLocalSaveFailure(const QString& error, bool diskFull,
    const ProjectAutosaveSnapshot& snapshot, const LocalProjectSaveRequest& request)
{
    if (m_document.activeProjectID() != snapshot.projectID)
        return;
    SaveLog::logLocalSaveFailure(
        snapshot.projectID, rawValue(request.reason), snapshot.workbookRevision, snapshot.dirtySet, error);
    // Nothing the failed save carried is forgotten, even when the set was emptied meanwhile.
    ProjectDirtySet dirty = m_dirty.projectDirtySet();
    // The merge goes into the current set, so edits made during the write stay marked beside those
    // of the snapshot.
    ProjectDirtySetOperations::merge(dirty, snapshot.dirtySet);
    m_dirty.setProjectDirtySet(dirty);
    if (!m_dirty.isDirty())
        m_dirty.setIsDirty(true);
    // A failure is never silent: the status says so whether or not an alert is shown; a full
    // disk is named with what to do, since nothing else will let the save through.
    m_status.reportStatus(diskFull ? DiskFullText::text() : saveFailedStatus, StatusReport::saveFailed);
    // With newer edits a save is queued at once and no alert appears, even if the request wanted
    // one: the coming save has different content and reports its own outcome.
    if (snapshot.workbookRevision != m_document.workbookRevision()) {
        requestLocalSave({ .reason = LocalProjectSaveReason::autosave });
        return;
    }
    if (request.showsUserFailure)
        m_status.setAlertMessage(diskFull ? DiskFullText::text() : saveFailedAlert);
    // The unchanged workbook is tried again after a short wait; an edit restarts the
    // ordinary autosave wait before that.
    m_autosave.scheduleRetry();
}

void LocalSaveQueue::markSavedCurrentRevision(const ProjectAutosaveSnapshot& snapshot, LibraryBookkeeping bookkeeping)
{
    // The marks are cleared before the library is refreshed, because a failing library row or list
    // does not make the project unsaved. From here on the snapshot's own dirty set is the only
    // record of what was written.
    m_dirty.setIsDirty(false);
    m_dirty.setProjectDirtySet({});
    ProjectAutosaveWriter* writer = m_save.projectAutosaveWriter();
    if (bookkeeping == LibraryBookkeeping::onWriter && writer) {
        // The library row and list are read and written on the writer, so a save never
        // holds the main thread on the library file.
        auto* watcher = new QFutureWatcher<QList<ProjectSummary>>(this);
        const QUuid projectID = snapshot.projectID;
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, projectID] {
            watcher->deleteLater();
            // The list arrives later, from the event loop, and is ignored if another project has
            // been opened since.
            if (m_document.activeProjectID() != projectID)
                return;
            try {
                m_models.projectLibrary().setLibraryProjects(watcher->future().result());
            } catch (const std::exception& failure) {
                m_models.projectLibrary().setLibraryProjects({});
                m_status.setAlertMessage(
                    DiskFullText::orElse(failure, QStringLiteral("The project library could not be loaded.")));
            }
        });
        watcher->setFuture(writer->refreshLibraryAfterSave(projectID, snapshot.workbook.name()));
    } else {
        try {
            // This branch runs on the store's own repository and finishes before the method
            // returns, as a synchronous save requires.
            m_save.projectRepository().refreshProjectAfterSave(
                snapshot.projectID, snapshot.workbook.name(), QDateTime::currentDateTimeUtc());
        } catch (const std::exception&) {
            // The library row is bookkeeping; the project itself is saved.
        }
        reloadLibraryList();
    }
    m_status.reportStatus(QStringLiteral("Saved ") + snapshot.title, StatusReport::saved);
    m_save.noteProjectPersisted(snapshot.dirtySet);
}

void LocalSaveQueue::reloadLibraryList()
{
    try {
        m_models.projectLibrary().setLibraryProjects(m_save.projectRepository().listProjects());
    } catch (const std::exception& failure) {
        // A list that cannot be read is shown empty together with an alert, not left standing with
        // old entries.
        m_models.projectLibrary().setLibraryProjects({});
        m_status.setAlertMessage(
            DiskFullText::orElse(failure, QStringLiteral("The project library could not be loaded.")));
    }
}

// --- saving now ---

void LocalSaveQueue::saveProjectNow(SaveCompletion completion)
{
    m_autosave.clearAutosaveHandle();
    // Only the dirty flag is asked here, unlike hasChanges(), so a filled dirty set alone does not
    // cause a save.
    if (!m_document.hasActiveDocument() || m_models.projectLibrary().isProjectOpening()
        || m_document.isFullWorkbookLoading() || !m_dirty.isDirty())
        return;
    CloudSessionModel& cloud = m_cloud.cloudSession();
    if (cloud.activeZavovozCloudProject()) {
        // A conflict blocks the cloud save and is reported in the status text only.
        if (cloud.zavovozCloudConflictState())
            m_status.setStatusText(conflictStatus);
        else
            m_cloud.cloudBridge().saveActiveZavovozCloudProject(completion, CloudSaveForm::asNeeded, {});
        return;
    }
    // An awaited save uses the writer's choice of writes but runs it here, on the store's
    // repository, so the outcome is known on return. Other local saves go on to saveDirectly,
    // which is synchronous as well.
    if (completion == SaveCompletion::awaited && m_save.projectAutosaveWriter()) {
        if (const std::optional<ProjectAutosaveSnapshot> snapshot = captureAutosaveSnapshot()) {
            try {
                ProjectAutosaveWriter::writeSnapshot(m_save.projectRepository(), *snapshot,
                    ProjectRepository::LibraryUpdate::refresh, ProjectAutosaveWriter::FallbackLog::skip);
                finishSnapshotSaveNow(*snapshot);
            } catch (const std::exception& failure) {
                if (m_document.activeProjectID() == snapshot->projectID) {
                    // The dirty marks have not been touched yet, so the scheduled retry finds the
                    // same changes to save.
                    m_status.setAlertMessage(DiskFullText::orElse(failure, saveFailedAlert));
                    m_autosave.scheduleRetry();
                }
            }
            return;
        }
    }
    saveDirectly();
}

void LocalSaveQueue::finishSnapshotSaveNow(const ProjectAutosaveSnapshot& snapshot)
{
    if (m_document.activeProjectID() != snapshot.projectID)
        return;
    markSavedCurrentRevision(snapshot, LibraryBookkeeping::here);
}

void LocalSaveQueue::saveDirectly()
{
    const std::optional<QUuid> projectID = m_document.activeProjectID();
    if (!projectID)
        return;
    Workbook workbook = m_document.workbook();
    // Links are repaired on a copy before writing, and the document gets that copy back, so the
    // open workbook and the file agree.
    const bool repaired = WorkbookLinkIntegrity::repair(workbook);
    m_document.setWorkbook(workbook);
    if (repaired) {
        SpreadsheetSheet active = workbook.activeSheet();
        QHash<QUuid, SpreadsheetSheet> sheets = FormulaEvaluationContext::sheetsKeyedByID(workbook.sheets());
        // A repair can change what formulas refer to, so the active sheet is calculated again
        // before it is stored.
        FormulaEvaluator::recalculateSheet(active, FormulaEvaluationContext(sheets, {}));
        workbook.setActiveSheet(active);
        m_document.setWorkbook(workbook);
        // The selected cell is the view's; its record's text is read from the table.
        m_models.gridSession().setFormulaText(m_selection.selectedRawText());
        ProjectDirtySet dirty = m_dirty.projectDirtySet();
        // The marked changes do not cover what the repair altered elsewhere in the workbook, so
        // only a full save is sure to include it.
        dirty.requiresFullSave = true;
        m_dirty.setProjectDirtySet(dirty);
    }
    const ProjectDirtySet& marked = m_dirty.projectDirtySet();
    // Held as a copy because the store's set is emptied below, while noteProjectPersisted still
    // needs to know what was saved.
    const ProjectDirtySet dirty = marked.isEmpty() ? ProjectDirtySetOperations::fullSave() : marked;
    ProjectRepository& repository = m_save.projectRepository();
    try {
        repository.saveWorkbook(workbook, *projectID, dirty);
    } catch (const std::exception&) {
        try {
            // Any failure of the save by dirty set leads to one full rewrite that names no
            // records; only when this fails too is the user told, with the marks kept for the
            // retry.
            repository.saveWorkbookFully(workbook, *projectID, {}, ProjectRepository::LibraryUpdate::refresh);
        } catch (const std::exception& failure) {
            m_status.setAlertMessage(DiskFullText::orElse(failure, saveFailedAlert));
            m_autosave.scheduleRetry();
            return;
        }
    }
    m_dirty.setProjectDirtySet({});
    m_dirty.setIsDirty(false);
    reloadLibraryList();
    m_status.reportStatus(QStringLiteral("Saved ") + m_status.documentTitle(), StatusReport::saved);
    m_save.noteProjectPersisted(dirty);
}

// --- saving on request and waiting ---

void LocalSaveQueue::saveProject(std::function<void()> done)
{
    // `done` runs once the attempt is over, whether or not it succeeded; finishPendingLocalSaves
    // is the one that tells the difference.
    auto finish = [done] {
        if (done)
            done();
    };
    m_autosave.cancelAutosave();
    CloudSessionModel& cloud = m_cloud.cloudSession();
    const bool canSave = m_document.hasActiveDocument() && !m_models.projectLibrary().isProjectOpening()
        && !m_document.isFullWorkbookLoading() && hasChanges();
    if (cloud.activeZavovozCloudProject()) {
        if (cloud.zavovozCloudConflictState()) {
            m_status.setStatusText(conflictStatus);
            finish();
        } else if (canSave) {
            m_cloud.cloudBridge().saveActiveZavovozCloudProject(
                SaveCompletion::awaited, CloudSaveForm::fullSnapshot, finish);
        } else {
            finish();
        }
        return;
    }
    // The snapshot is made only to see whether one can be; the job captures its own when it
    // starts.
    if (canSave && captureAutosaveSnapshot())
        requestLocalSave({ .reason = LocalProjectSaveReason::flush, .showsUserFailure = true });
    // Also waits when there was nothing to save, because work queued earlier may still be running.
    if (m_draining || !m_queue.isEmpty()) {
        waitForLocalProjectSaveQueueToDrain(finish);
        return;
    }
    // Reached with an idle queue, for instance when there is no writer and the request above has
    // already saved on this thread. If that save failed, a retry was scheduled and the changes are
    // still marked, so the save below tries them once more; if it succeeded, saveProjectNow finds
    // nothing dirty and returns.
    m_autosave.cancelAutosave();
    saveProjectNow(SaveCompletion::awaited);
    finish();
}

void LocalSaveQueue::waitForLocalProjectSaveQueueToDrain(std::function<void()> done)
{
    if (!m_draining && m_queue.isEmpty()) {
        if (done)
            done();
        return;
    }
    // An empty callback becomes one that does nothing, so endDrain can call every entry unchecked.
    // Waiting does not start a drain: with jobs in an idle queue the callback runs at the end of
    // the next one.
    m_waiters.append(done ? std::move(done) : [] {});
}

void LocalSaveQueue::whenRevisionSaved(const QUuid& projectID, qint64 revision, std::function<void()> done)
{
    // For a project that is not open the callback is dropped uncalled. It must hold a function, as
    // it is called without a check here and in noteRevisionSaved.
    if (m_document.activeProjectID() != projectID)
        return;
    if (!hasChanges()) {
        done();
        return;
    }
    m_revisionWaiters.append({ projectID, revision, std::move(done) });
}

void LocalSaveQueue::noteRevisionSaved(qint64 revision)
{
    const std::optional<QUuid>& projectID = m_document.activeProjectID();
    QList<std::function<void()>> saved;
    QList<RevisionWaiter> waiting;
    for (RevisionWaiter& waiter : m_revisionWaiters) {
        // Entries of other projects are dropped here, and with no project open that is all of
        // them.
        if (waiter.projectID != projectID)
            continue;
        if (waiter.revision <= revision)
            saved.append(std::move(waiter.done));
        else
            waiting.append(std::move(waiter));
    }
    // The list is settled before any callback runs, because a callback may call whenRevisionSaved
    // and add to it.
    m_revisionWaiters = std::move(waiting);
    for (const std::function<void()>& done : std::as_const(saved))
        done();
}

void LocalSaveQueue::finishPendingLocalSaves(std::function<void(bool)> done)
{
    if (m_cloud.cloudSession().activeZavovozCloudProject()) {
        done(true);
        return;
    }
    saveProject([this, done] {
        auto answer = [this, done] {
            // True needs a clean project and an idle queue, or no open project at all. A failed
            // save leaves its marks, so the answer is then false.
            const bool nothingLeft
                = !m_document.activeProjectID() || (!hasChanges() && !m_draining && m_queue.isEmpty());
            done(nothingLeft);
        };
        // An earlier waiter of the same drain may have asked for another save, so the queue is
        // checked again before answering.
        if (m_draining || !m_queue.isEmpty())
            waitForLocalProjectSaveQueueToDrain(answer);
        else
            answer();
    });
}

} // namespace zavovoz
