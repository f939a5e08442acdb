#include "Store/AutomationRuns/EngineAutomationServices.h"

#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationPass.h"
#include "Persistence/Connections/ProjectConnectionActor.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/EditEngine/TableEditEngine.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Services/DesktopNotifier.h"
#include "Support/Logging.h"
#include "Support/PoolTask.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace zavovoz {

struct EngineAutomationServices::PendingPass {
    SpreadsheetSheet beforeSheet;
    QList<QList<CellAddress>> chunks;
    qsizetype next = 0;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    // The last chunk applied asked for a save that writes only its table's cells.
    bool savingChunkCells = false;
    // Held until the last chunk's history is handed over (or the pass is dropped): a chunk's
    // rows are mostly cut again by the next chunk's.
    // Let go wherever a pass is dropped, as well: a continuation may still hold the pass.
    std::shared_ptr<void> historyHold;
    // The project file's checkpoint waits for the pass's save: let go once it is written.
    std::shared_ptr<void> checkpointHold;
    // The save and immediate history of the chunks applied since the last settling.
    AutomationPassApplier::OwedWrites owed;
    qsizetype chunksOwing = 0;
};

namespace {

// The records a link field of a record points to, read from the project file on the engine's
// thread; a repository is opened only when a step asks, and a failed read gives none.
AutomationEngine::LinkedRecordTargetResolver engineLinkedRecords(const QString& storePath, const QUuid& projectID)
{
    auto repository = std::make_shared<std::unique_ptr<ProjectRepository>>();
    return [storePath, projectID, repository](const QUuid& recordID, const QUuid& fieldID) -> QList<QUuid> {
        try {
            if (!*repository)
                *repository = std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, storePath);
            return (*repository)->linkedRecordIDs(recordID, fieldID, projectID);
        } catch (const std::exception& failure) {
            Logging::error("AutomationPass", QStringLiteral("linked records unavailable: ") + failure.what());
            return {};
        }
    };
}

} // namespace

namespace {

AutomationStepPerformers withDefaultNotifier(AutomationStepPerformers performers, StoreAreas& areas)
{
    if (!performers.notifier)
        performers.notifier = makeAutomationNotifier(areas.toasts());
    return performers;
}

} // namespace

EngineAutomationServices::EngineAutomationServices(StoreContext& store, EngineAutomationOptions options)
    : m_store(store)
    , m_areas(store.areas())
    , m_applier(store, m_areas.automations())
    , m_steps(store, m_areas.automations(), withDefaultNotifier(std::move(options.performers), m_areas))
    , m_queue(store, m_areas.automations(), m_steps, options.localAIWait, options.clock)
    , m_scheduler(store, m_areas.automations(), std::move(options.clock), options.schedulerInterval)
{
    m_areas.automations().setAppAutomationQueueStarter([this] { m_queue.startAppAutomationQueue(); });
}

EngineAutomationServices::~EngineAutomationServices()
{
    m_areas.automations().setAppAutomationQueueStarter({});
    // The store's areas may be gone already: nothing is settled here (closing the project did).
    for (const std::shared_ptr<PendingPass>& pass : std::as_const(m_running)) {
        pass->cancelled->store(true);
        pass->historyHold.reset();
        pass->checkpointHold.reset();
    }
}

void EngineAutomationServices::cancelPasses()
{
    const QList<std::shared_ptr<PendingPass>> running = std::exchange(m_running, {});
    for (const std::shared_ptr<PendingPass>& pass : running) {
        pass->cancelled->store(true);
        // The applied chunks' cells stay in the dirty set for the closing save; their history
        // is written now.
        pass->owed.saveProjectID.reset();
        endPass(pass);
    }
}

void EngineAutomationServices::endPass(const std::shared_ptr<PendingPass>& pass)
{
    if (!pass->owed.isEmpty())
        m_applier.settle(pass->owed);
    pass->historyHold.reset();
    releaseCheckpointHold(pass);
    m_running.removeOne(pass);
}

void EngineAutomationServices::releaseCheckpointHold(const std::shared_ptr<PendingPass>& pass)
{
    if (std::shared_ptr<void> hold = std::exchange(pass->checkpointHold, {}))
        m_areas.localSaveQueue().waitForLocalProjectSaveQueueToDrain([hold] {});
}

void EngineAutomationServices::resumeInterruptedAutomationRuns(const QDateTime& now)
{
    if (m_store.isFullWorkbookLoading()) {
        m_resumeWaiting = now;
        return;
    }
    m_resumeWaiting.reset();
    m_areas.automations().resumeInterruptedAutomationRuns(now);
}

void EngineAutomationServices::workbookLoaded()
{
    if (const std::optional<QDateTime> waiting = std::exchange(m_resumeWaiting, std::nullopt))
        resumeInterruptedAutomationRuns(*waiting);
    m_scheduler.workbookLoaded();
}

void EngineAutomationServices::stopAutomationScheduler()
{
    m_resumeWaiting.reset();
    m_scheduler.stopAutomationScheduler();
    // A job whose effects the closed project never saved stays running; its lease runs out.
    m_areas.automations().jobEnding().abandonUnsavedEnds();
    cancelPasses();
    // The closed project's waiting job rows stay pending, to be resumed when it opens again;
    // a drain still winding down leaves the next one alone.
    m_queue.abandonForClose();
    m_areas.automations().dropWaitingRunRequests();
}

QList<QList<CellAddress>> EngineAutomationServices::chunks(const QList<CellAddress>& dataAddresses)
{
    QList<QList<CellAddress>> result;
    QList<CellAddress> chunk;
    qsizetype rows = 0;
    for (const CellAddress& address : dataAddresses) {
        const bool newRow = chunk.isEmpty() || chunk.constLast().row != address.row;
        if (newRow && rows >= rowsPerChunk) {
            result.append(std::move(chunk));
            chunk = {};
            rows = 0;
        }
        if (newRow)
            ++rows;
        chunk.append(address);
    }
    if (!chunk.isEmpty())
        result.append(std::move(chunk));
    return result;
}

std::shared_ptr<void> EngineAutomationServices::checkpointHoldForPass(
    const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed)
{
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (!projectID)
        return {};
    // By the edited fields alone: a hold taken for an edit that then starts nothing is let go
    // as soon as that is known.
    QSet<qint64> columns;
    for (const CellAddress& address : changed)
        columns.insert(address.column);
    QSet<QUuid> fields;
    for (const qint64 column : std::as_const(columns)) {
        if (const std::optional<QUuid> field = beforeSheet.fieldID(column))
            fields.insert(*field);
    }
    if (!m_areas.automations().changedCellTriggerIndex().isRelevant(beforeSheet.id(), fields))
        return {};
    try {
        ProjectRepository& repository = m_store.projectRepository();
        return ProjectConnectionActor::holdCheckpoints(
            ProjectConnectionRegistry::actor(repository.projectLocation(*projectID).dbPath, repository));
    } catch (const std::exception&) {
        // The edit's own write meets the same failure and reports it.
        return {};
    }
}

void EngineAutomationServices::scheduleAutomationPass(
    const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed, std::shared_ptr<void> checkpointHold)
{
    StoreAutomations& automations = m_areas.automations();
    const QList<CellAddress> data = StoreAutomations::dataAddresses(beforeSheet, changed);
    if (!automations.isRelevantEdit(beforeSheet, data))
        return;
    auto pass = std::make_shared<PendingPass>();
    pass->beforeSheet = beforeSheet;
    pass->chunks = chunks(data);
    pass->checkpointHold = std::move(checkpointHold);
    if (pass->chunks.size() > 1)
        pass->historyHold = automations.holdRunHistoryWrites();
    m_running.append(pass);
    runNextChunk(pass);
}

AutomationPassRequest EngineAutomationServices::makeRequest(
    const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& chunk)
{
    return AutomationPassRequest { m_store.activeProjectID().value_or(QUuid()), m_store.workbook(), beforeSheet, chunk,
        m_areas.automations().changedCellTriggerIndex(), m_store.workbookRevision(), QDateTime::currentDateTimeUtc() };
}

void EngineAutomationServices::runNextChunk(const std::shared_ptr<PendingPass>& pass)
{
    if (pass->cancelled->load() || pass->next >= pass->chunks.size()) {
        endPass(pass);
        return;
    }
    const QList<CellAddress> chunk = pass->chunks.at(pass->next++);
    TableEditEngine* engine = m_areas.tableEditEngine();
    if (!engine || !m_store.activeProjectID() || !m_store.hasActiveDocument()) {
        m_applier.settle(pass->owed);
        runNow(pass->beforeSheet, chunk);
        QTimer::singleShot(0, &m_context, [this, pass] { runNextChunk(pass); });
        return;
    }
    const AutomationPassRequest request = makeRequest(pass->beforeSheet, chunk);
    const QString storePath = engine->storePath();
    const std::shared_ptr<std::atomic<bool>> cancelled = pass->cancelled;
    QFuture<AutomationPassResult> future = engine->runOperation([request, storePath, cancelled] {
        const AutomationPass automationPass(
            engineLinkedRecords(storePath, request.projectID), &AutomationAppConnector::hasSavedConnectionForAction);
        std::optional<AutomationPassResult> result
            = automationPass.run(request, [&cancelled] { return cancelled->load(); });
        if (!result)
            throw CancellationError();
        return std::move(*result);
    });
    auto* watcher = new QFutureWatcher<AutomationPassResult>(&m_context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &m_context, [this, watcher, pass] {
        watcher->deleteLater();
        std::optional<AutomationPassResult> result;
        try {
            result = watcher->future().takeResult();
        } catch (const CancellationError&) {
        } catch (const std::exception& failure) {
            Logging::error("AutomationPass", QStringLiteral("pass failed: ") + failure.what());
        }
        if (!result || pass->cancelled->load()) {
            endPass(pass);
            return;
        }
        applyAfterChunkSave(pass, std::make_shared<AutomationPassResult>(std::move(*result)));
    });
    watcher->setFuture(future);
}

void EngineAutomationServices::applyAfterChunkSave(
    const std::shared_ptr<PendingPass>& pass, const std::shared_ptr<AutomationPassResult>& result)
{
    // A save that is still writing the previous chunk's cells when this chunk is applied ends
    // behind the workbook and writes them all again with the next save: the chunk waits for
    // it (the next chunk was computed meanwhile). A save of more than cells is not waited for.
    LocalSaveQueue& saves = m_areas.localSaveQueue();
    if (pass->savingChunkCells && (saves.isDraining() || !saves.localProjectSaveQueue().isEmpty())) {
        pass->savingChunkCells = false;
        const QPointer<QObject> alive(&m_context);
        saves.waitForLocalProjectSaveQueueToDrain([this, alive, pass, result] {
            if (!alive)
                return;
            // Out of the queue's own call, which resumes its waiters as it ends.
            QTimer::singleShot(0, &m_context, [this, pass, result] { applyAfterChunkSave(pass, result); });
        });
        return;
    }
    if (pass->cancelled->load()) {
        endPass(pass);
        return;
    }
    handleResult(pass, *result);
    if (pass->next >= pass->chunks.size()) {
        m_applier.settle(pass->owed);
        pass->historyHold.reset();
        releaseCheckpointHold(pass);
    }
    const ProjectDirtySet& dirty = m_store.projectDirtySet();
    pass->savingChunkCells = (saves.isDraining() || !saves.localProjectSaveQueue().isEmpty()) && dirty.tableID
        && !dirty.requiresFullSave && dirty.changedRecords.isEmpty();
    // The outcomes hold a version of the written blocks per event; freeing them here would
    // hold the main thread between chunks.
    PoolTask::release(*QThreadPool::globalInstance(), std::move(*result));
    // The next chunk only after a turn of the event loop, so that a long pass never holds it.
    QTimer::singleShot(0, &m_context, [this, pass] { runNextChunk(pass); });
}

void EngineAutomationServices::handleResult(
    const std::shared_ptr<PendingPass>& pass, const AutomationPassResult& result)
{
    if (!m_store.activeProjectID() || *m_store.activeProjectID() != result.projectID || !m_store.hasActiveDocument())
        return;
    if (m_store.workbookRevision() != result.expectedWorkbookRevision) {
        // The earlier chunks' writes go first, as their runs came first.
        m_applier.settle(pass->owed);
        runNow(result.beforeSheet, result.changedAddresses);
        return;
    }
    if (result.outcomes.isEmpty())
        return;
    // The last chunk settles what the pass owes, and so does every chunksPerSettle-th: a long
    // pass does not leave its early chunks unsaved until its end.
    const bool last = pass->next >= pass->chunks.size();
    const bool settles = last || ++pass->chunksOwing >= chunksPerSettle;
    if (settles)
        pass->chunksOwing = 0;
    m_applier.apply(
        result, &pass->owed, settles ? AutomationPassApplier::Settle::now : AutomationPassApplier::Settle::later);
}

void EngineAutomationServices::runNow(const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& chunk)
{
    m_areas.automations().triggerAutomationsForChangedCells(beforeSheet, chunk);
}

} // namespace zavovoz
