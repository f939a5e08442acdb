// Running the automations of one event on the open workbook and bringing the outcome into the
// store: the undo step, the dirty marks and the save, the run history and the jobs.

#include "Store/AutomationRuns/StoreAutomations.h"

#include "Automation/AutomationPass.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Store/Context/DiskFullText.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/LocalProjectSaveJob.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationRunHistoryWriter.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Support/Logging.h"

#include <QFutureWatcher>
#include <algorithm>

namespace zavovoz {

namespace {

SheetCommand::CellSnapshots runCellSnapshots(const AutomationCellChanges::TableCells& cells)
{
    SheetCommand::CellSnapshots snapshots;
    snapshots.reserve(cells.size());
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        snapshots.insert(it.key(), CellSnapshot { it.value() });
    return snapshots;
}

const SpreadsheetSheet* runTable(const Workbook& workbook, const QUuid& tableID)
{
    const std::optional<qsizetype> index = workbook.indexOfSheet(tableID);
    return index ? &workbook.sheets().at(*index) : nullptr;
}

qint64 resolvedStepCount(const QList<Automation>& automations)
{
    qint64 steps = 0;
    for (const Automation& automation : automations)
        steps += automation.resolvedActions().size();
    return steps;
}

const QString historyFailureAlert = QStringLiteral("The automation run history could not be saved.");
const QString historyFailureStatus = QStringLiteral("Automation run history could not be saved");

} // namespace

StoreAutomations::StoreAutomations(StoreContext& store, StoreAreas& areas, AutomationRuntimeModel& runtime,
    AutomationRunHistoryWriter* historyWriter, const QString& workerID)
    : m_store(store)
    , m_areas(areas)
    , m_runtime(runtime)
    , m_historyWriter(historyWriter)
    , m_jobLeases(store, store.projectRepository(), workerID)
    , m_jobEnding(store, areas)
{
}

bool StoreAutomations::hasSavedAppConnection(const AutomationAction& action) const
{
    return m_runtime.automationAppConnectionStatus().value(AutomationAppRegistry::connectionKey(action), false);
}

AutomationEngine StoreAutomations::engineForRuns(SavedConnections connections) const
{
    AutomationEngine engine;
    // Notification steps always reach outside the workbook, so the runs here never show one.
    engine.notificationHandler = [](const QString& text) {
        Logging::info("AutomationRuns", QStringLiteral("notification left to the job queue: ") + text);
    };
    if (const std::optional<QUuid> projectID = m_store.activeProjectID()) {
        ProjectRepository* repository = &m_store.projectRepository();
        engine.linkedRecordTargetResolver = [repository, id = *projectID](const QUuid& record, const QUuid& field) {
            try {
                return repository->linkedRecordIDs(record, field, id);
            } catch (const std::exception&) {
                return QList<QUuid>();
            }
        };
    }
    if (connections == SavedConnections::fromStatus)
        engine.hasSavedAppConnection = [this](const AutomationAction& action) { return hasSavedAppConnection(action); };
    else
        engine.hasSavedAppConnection = [](const AutomationAction&) { return false; };
    return engine;
}

// --- changed cells ---

ChangedCellAutomationTriggerIndex StoreAutomations::changedCellTriggerIndex()
{
    const QList<Automation>& automations = m_store.workbook().automations();
    if (!m_cachedIndex || !m_cachedIndexAutomations || *m_cachedIndexAutomations != automations) {
        m_cachedIndex = ChangedCellAutomationTriggerIndex::fromAutomations(automations);
        m_cachedIndexAutomations = automations;
    }
    return *m_cachedIndex;
}

QList<CellAddress> StoreAutomations::dataAddresses(
    const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed)
{
    const qint64 firstRecordRow = beforeSheet.usesHeaderRow() ? 2 : 1;
    QList<CellAddress> data;
    data.reserve(changed.size());
    for (const CellAddress& address : changed) {
        if (address.row >= firstRecordRow)
            data.append(address);
    }
    std::sort(data.begin(), data.end());
    return data;
}

bool StoreAutomations::isRelevantEdit(const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& dataAddresses)
{
    if (dataAddresses.isEmpty())
        return false;
    // The edited table, not the active one: a pass can arrive after the person switched tables.
    const Workbook workbook = m_store.workbook();
    const SpreadsheetSheet* current = runTable(workbook, beforeSheet.id());
    QSet<QUuid> fields;
    for (const CellAddress& address : dataAddresses) {
        std::optional<QUuid> field = beforeSheet.fieldID(address.column);
        if (!field && current)
            field = current->fieldID(address.column);
        if (field)
            fields.insert(*field);
    }
    return changedCellTriggerIndex().isRelevant(beforeSheet.id(), fields);
}

std::optional<AutomationRunSummary> StoreAutomations::triggerAutomationsForChangedCells(
    const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed)
{
    const QList<CellAddress> data = dataAddresses(beforeSheet, changed);
    if (!isRelevantEdit(beforeSheet, data))
        return std::nullopt;
    const Workbook workbook = m_store.workbook();
    const SpreadsheetSheet* after = runTable(workbook, beforeSheet.id());
    if (!after)
        return std::nullopt;
    const QList<AutomationRunTrigger> triggers
        = AutomationPass::changedCellTriggers(beforeSheet, *after, data, changedCellTriggerIndex());
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    AutomationWorkbookIndex index;
    AutomationRunSummary total;
    m_deferredWrites.emplace();
    for (const AutomationRunTrigger& trigger : triggers) {
        const std::optional<AutomationRunSummary> summary
            = runAutomations(trigger, startedAt, SaveBeforeRun::no, {}, index);
        if (!summary)
            continue;
        total.matchedCount += summary->matchedCount;
        total.appliedCount += summary->appliedCount;
        total.results += summary->results;
    }
    DeferredRunWrites owed = std::move(*m_deferredWrites);
    m_deferredWrites.reset();
    // The history of a run is written only once its changes are saved.
    if (owed.saveProjectID && !saveAutomationChanges(*owed.saveProjectID, LibraryListReload::reload))
        return std::nullopt;
    if (!owed.runs.isEmpty() && !recordAutomationRunHistory(owed.runs))
        return std::nullopt;
    if (total.matchedCount <= 0)
        return std::nullopt;
    return total;
}

// --- running automations for an event ---

std::optional<AutomationRunSummary> StoreAutomations::runAutomations(const AutomationRunTrigger& trigger,
    const QDateTime& startedAt, SaveBeforeRun save, const std::optional<AutomationButtonRunKey>& buttonRunKey,
    AutomationWorkbookIndex& workbookIndex)
{
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (save == SaveBeforeRun::yes && projectID && !ensureProjectSavedForAutomationRun(*projectID))
        return std::nullopt;

    Workbook workbook = m_store.workbook();
    const Workbook before = workbook;
    const QList<Automation> appRun = AutomationPass::appRunAutomations(trigger, workbook, workbookIndex);
    QSet<QUuid> appRunIDs;
    for (const Automation& automation : appRun)
        appRunIDs.insert(automation.id);
    const AutomationEngine engine = engineForRuns(SavedConnections::fromStatus);
    const AutomationRunSummary summary = engine.run(
        trigger, workbook, {},
        [&appRunIDs](const Automation& automation) { return !appRunIDs.contains(automation.id); },
        &AutomationPass::isAppRunAutomation, workbookIndex);
    // One assignment whether or not anything changed, so the revisions move once.
    m_store.setWorkbook(workbook);

    const QList<AutomationAppRunRequest> nested
        = AutomationPass::nestedAppRunRequests(summary.generatedTriggers, workbook, workbookIndex);
    qint64 queuedSteps = resolvedStepCount(appRun);
    for (const AutomationAppRunRequest& request : nested)
        queuedSteps += resolvedStepCount(request.automations);

    if (!finishWorkbookRun(projectID, trigger, before, workbook, summary, startedAt))
        return std::nullopt;
    if (!appRun.isEmpty())
        queueAutomationJobs(appRun, trigger, startedAt, buttonRunKey, DurableJobClaim::none);
    for (const AutomationAppRunRequest& request : nested)
        queueAutomationJobs(request.automations, request.trigger, startedAt, std::nullopt, DurableJobClaim::none);

    if (summary.matchedCount <= 0) {
        if (appRun.isEmpty() && nested.isEmpty())
            return std::nullopt;
    } else if (appRun.isEmpty()) {
        // Told after the text of the edit that ran them, which must not hide them again.
        if (summary.appliedCount <= 0) {
            m_store.reportStatus(summary.results.isEmpty() ? QStringLiteral("Automation needs setup")
                                                           : summary.results.constFirst().message,
                StatusReport::followingOutcome);
        } else {
            if (!projectID) {
                m_store.markFullSaveRequired();
                m_store.setIsDirty(true);
            }
            m_store.reportStatus(summary.appliedCount == 1
                    ? QStringLiteral("Ran automation")
                    : QStringLiteral("Ran %1 automations").arg(summary.appliedCount),
                StatusReport::followingOutcome);
        }
    }
    AutomationRunSummary result = summary;
    result.matchedCount += queuedSteps;
    return result;
}

bool StoreAutomations::finishWorkbookRun(const std::optional<QUuid>& projectID, const AutomationRunTrigger& trigger,
    const Workbook& before, const Workbook& after, const AutomationRunSummary& summary, const QDateTime& startedAt)
{
    const QDateTime finishedAt = QDateTime::currentDateTimeUtc();
    const std::optional<QSet<QUuid>> tables = AutomationPass::changedTableIDs(summary.results);
    const AutomationCellChanges changes = AutomationPass::changedCellSnapshots(before, after, tables);
    if (summary.appliedCount >= 1) {
        recordAutomationUndoStep(changes, automationRunSheetLayoutChanges(before, after, tables));
        refreshFormulaBarFromSelection();
    }
    if (summary.matchedCount < 1 || !projectID)
        return true;
    if (markAutomationChanges(changes, before, after) && !saveAutomationChanges(*projectID, LibraryListReload::reload))
        return false;
    return recordAutomationRunHistory({ { *projectID, trigger, before, after, summary, startedAt, finishedAt } });
}

bool StoreAutomations::ensureProjectSavedForAutomationRun(const QUuid& projectID)
{
    return saveProjectBeforeAutomationRun(projectID);
}

bool StoreAutomations::saveProjectBeforeAutomationRun(const QUuid& projectID)
{
    if (!m_store.isDirty() && m_store.projectDirtySet().isEmpty())
        return true;
    ProjectDirtySet dirtySet = m_store.projectDirtySet();
    if (dirtySet.isEmpty())
        dirtySet.requiresFullSave = true;
    try {
        m_store.projectRepository().saveWorkbook(m_store.workbook(), projectID, dirtySet);
    } catch (const std::exception& failure) {
        Logging::error(
            "AutomationRuns", QStringLiteral("save before run failed: ") + ProjectRepository::errorText(failure));
        m_store.setAlertMessage(DiskFullText::orElse(failure, QStringLiteral("The project could not be saved.")));
        m_store.setStatusText(QStringLiteral("Automation could not run because the project could not be saved"));
        return false;
    }
    m_store.setProjectDirtySet({});
    m_store.setIsDirty(false);
    m_store.noteProjectPersisted(dirtySet);
    m_store.loadLibraryList();
    return true;
}

// --- applying results ---

void StoreAutomations::recordAutomationUndoStep(
    const AutomationCellChanges& changes, const AutomationRunSheetLayoutChanges& layout)
{
    if (changes.isEmpty() && layout.isEmpty())
        return;
    SheetCommand command;
    command.actionName = QString::fromLatin1(undoActionName);
    for (auto it = changes.oldCells.cbegin(); it != changes.oldCells.cend(); ++it)
        command.oldSheetCells.insert(it.key(), runCellSnapshots(it.value()));
    for (auto it = changes.newCells.cbegin(); it != changes.newCells.cend(); ++it)
        command.newSheetCells.insert(it.key(), runCellSnapshots(it.value()));
    command.oldSheetRecordIDs = layout.oldRecordIDs;
    command.newSheetRecordIDs = layout.newRecordIDs;
    command.oldSheetRowCountHints = layout.oldRowCountHints;
    command.newSheetRowCountHints = layout.newRowCountHints;
    m_areas.undoHistory().recordUndoCommand(command);
}

void StoreAutomations::refreshFormulaBarFromSelection()
{
    m_store.gridSession().setFormulaText(m_areas.selection().selectedRawText());
}

bool StoreAutomations::markAutomationChanges(
    const AutomationCellChanges& changes, const Workbook& before, const Workbook& after)
{
    if (changes.isEmpty())
        return false;
    bool fullSave = false;
    for (auto it = changes.newCells.cbegin(); it != changes.newCells.cend(); ++it) {
        const SpreadsheetSheet* oldTable = runTable(before, it.key());
        const SpreadsheetSheet* newTable = runTable(after, it.key());
        if (!oldTable || !newTable || oldTable->recordIDs() != newTable->recordIDs()
            || oldTable->fieldIDs() != newTable->fieldIDs()) {
            fullSave = true;
            continue;
        }
        QHash<CellAddress, std::optional<Cell>> cells;
        QHash<TableCellKey, std::optional<Cell>> shown;
        cells.reserve(it.value().size());
        for (auto cell = it.value().cbegin(); cell != it.value().cend(); ++cell) {
            cells.insert(cell.key(), cell.value());
            const std::optional<QUuid> record = newTable->recordID(cell.key().row);
            const std::optional<QUuid> field = newTable->fieldID(cell.key().column);
            if (record && field)
                shown.insert(TableCellKey { *record, *field }, cell.value());
        }
        m_areas.dirtyMarks().markCellsDirty(cells, *newTable);
        m_store.applyOptimisticCells(it.key(), shown);
    }
    if (fullSave)
        m_store.markFullSaveRequired();
    return true;
}

bool StoreAutomations::saveAutomationChanges(const QUuid& projectID, LibraryListReload reload)
{
    if (m_deferredWrites) {
        m_deferredWrites->saveProjectID = projectID;
        return true;
    }
    if (m_store.projectAutosaveWriter()) {
        m_store.setIsDirty(true);
        m_store.requestLocalSave(LocalProjectSaveRequest {
            .reason = LocalProjectSaveReason::immediate, .updatesLibraryMetadata = false, .showsUserFailure = true });
        return true;
    }
    const ProjectDirtySet written = m_store.projectDirtySet();
    try {
        m_store.projectRepository().saveWorkbook(m_store.workbook(), projectID, written);
    } catch (const std::exception& failure) {
        Logging::error(
            "AutomationRuns", QStringLiteral("automation changes not saved: ") + ProjectRepository::errorText(failure));
        m_store.markFullSaveRequired();
        m_store.setIsDirty(true);
        m_store.setAlertMessage(QStringLiteral("The automation changes could not be saved."));
        m_store.setStatusText(QStringLiteral("Automation changes could not be saved"));
        return false;
    }
    m_store.setProjectDirtySet({});
    m_store.setIsDirty(false);
    m_store.noteProjectPersisted(written);
    if (reload == LibraryListReload::reload)
        m_store.loadLibraryList();
    return true;
}

bool StoreAutomations::recordAutomationRunHistory(const QList<AutomationRunHistorySnapshot>& runs)
{
    return recordAutomationRunHistory(QList<QList<AutomationRunHistorySnapshot>> { runs });
}

bool StoreAutomations::recordAutomationRunHistory(const QList<QList<AutomationRunHistorySnapshot>>& writes)
{
    QHash<QUuid, QDateTime> latest = m_runtime.latestAutomationRunDates();
    // The writer is handed the writes whole; only the other roads take the runs with results.
    const bool keepsRunsWithResults = m_deferredWrites || !m_historyWriter;
    QList<QList<AutomationRunHistorySnapshot>> written;
    for (const QList<AutomationRunHistorySnapshot>& runs : writes) {
        QList<AutomationRunHistorySnapshot> withResults;
        for (const AutomationRunHistorySnapshot& run : runs) {
            for (const AutomationRunResult& result : run.summary.results) {
                const auto known = latest.constFind(result.automationID);
                if (known == latest.cend() || *known < run.startedAt)
                    latest.insert(result.automationID, run.startedAt);
            }
            if (keepsRunsWithResults && !run.summary.results.isEmpty())
                withResults.append(run);
        }
        if (!withResults.isEmpty())
            written.append(withResults);
    }
    m_runtime.setLatestAutomationRunDates(latest);
    if (m_deferredWrites) {
        for (const QList<AutomationRunHistorySnapshot>& runs : std::as_const(written))
            m_deferredWrites->runs += runs;
        return true;
    }
    if (m_historyWriter) {
        // Handed off even without results: the writer also cuts the history back.
        for (const QList<AutomationRunHistorySnapshot>& runs : writes) {
            auto* watcher = new QFutureWatcher<void>(&m_context);
            // The runs are held until the write is answered, so that they are freed here, where
            // they were made: freeing thousands of them on the writer's thread costs more.
            QObject::connect(watcher, &QFutureWatcherBase::finished, &m_context, [this, watcher, runs] {
                watcher->deleteLater();
                try {
                    watcher->future().waitForFinished();
                } catch (const std::exception& failure) {
                    Logging::error("AutomationRuns",
                        QStringLiteral("run history not written: ") + ProjectRepository::errorText(failure));
                    m_store.setAlertMessage(historyFailureAlert);
                    m_store.setStatusText(historyFailureStatus);
                }
            });
            m_lastHistoryWrite = m_historyWriter->write(runs);
            watcher->setFuture(*m_lastHistoryWrite);
        }
        return true;
    }
    if (written.isEmpty())
        return true;
    try {
        AutomationRunHistoryWriter::record(m_store.projectRepository(), written);
    } catch (const std::exception& failure) {
        Logging::error(
            "AutomationRuns", QStringLiteral("run history not written: ") + ProjectRepository::errorText(failure));
        m_store.setAlertMessage(historyFailureAlert);
        m_store.setStatusText(historyFailureStatus);
        return false;
    }
    return true;
}

std::shared_ptr<void> StoreAutomations::holdRunHistoryWrites()
{
    return m_historyWriter ? m_historyWriter->holdWrites() : nullptr;
}

QFuture<void> StoreAutomations::runHistoryHandedOver() const
{
    return m_lastHistoryWrite ? *m_lastHistoryWrite : QtFuture::makeReadyFuture();
}

AutomationRunSheetLayoutChanges StoreAutomations::automationRunSheetLayoutChanges(
    const Workbook& before, const Workbook& after, const std::optional<QSet<QUuid>>& tableIDs)
{
    AutomationRunSheetLayoutChanges changes;
    QList<QUuid> ids;
    if (tableIDs) {
        ids = tableIDs->values();
    } else {
        for (const SpreadsheetSheet& sheet : before.sheets())
            ids.append(sheet.id());
        for (const SpreadsheetSheet& sheet : after.sheets())
            ids.append(sheet.id());
    }
    for (const QUuid& id : std::as_const(ids)) {
        const SpreadsheetSheet* oldTable = runTable(before, id);
        const SpreadsheetSheet* newTable = runTable(after, id);
        if (!oldTable || !newTable)
            continue;
        if (oldTable->recordIDs() != newTable->recordIDs()) {
            changes.oldRecordIDs.insert(id, oldTable->recordIDs());
            changes.newRecordIDs.insert(id, newTable->recordIDs());
        }
        if (oldTable->rowCountHint() != newTable->rowCountHint()) {
            changes.oldRowCountHints.insert(id, oldTable->rowCountHint());
            changes.newRowCountHints.insert(id, newTable->rowCountHint());
        }
    }
    return changes;
}

} // namespace zavovoz
