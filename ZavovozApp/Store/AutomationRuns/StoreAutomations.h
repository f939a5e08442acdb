#pragma once
// The store's automations area: running the automations an event starts (a changed record,
// a pressed button, a due schedule) on the open workbook with one undo step "Run Automation",
// a save and run history; turning the automations that reach outside the workbook into
// durable job rows and waiting run requests; recording each step of a job as skipped, failed
// or completed against the project it ran for; reading the run history; rendering step
// templates and HTTP requests; the step-output options and step checks; renaming. Reached as
// `store.automations()`; owned by its store; main thread only.

#include "Automation/AutomationCellChanges.h"
#include "Automation/AutomationEngine.h"
#include "Automation/AutomationHTTPRequest.h"
#include "Automation/AutomationWorkbookIndex.h"
#include "Automation/ChangedCellAutomationTriggerIndex.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationActionOutputOption.h"
#include "Model/Automation/AutomationJob.h"
#include "Model/Automation/AutomationRunContext.h"
#include "Model/Automation/AutomationRunSummary.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/AutomationRunLogItem.h"
#include "Store/AutomationRuns/AutomationJobEnding.h"
#include "Store/AutomationRuns/AutomationJobLeases.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Services/AutomationRunHistorySnapshot.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zavovoz {

class AutomationRunHistoryWriter;
class StoreAreas;
class StoreContext;

// Whether a save of automation changes reads the library list again afterwards.
enum class LibraryListReload { keep, reload };
// Whether queueing hands over a durable job row the run claims and finishes itself.
enum class DurableJobClaim { none, claimAndFinish };
// Whether a run first saves the open library project (a failed save then stops it).
enum class SaveBeforeRun { no, yes };

// One waiting run of automations that reach outside the workbook, oldest first in the queue.
struct AppAutomationRunRequest {
    std::optional<QUuid> projectID; // the project whose file holds the job row
    QList<Automation> automations; // as they were when queued
    AutomationRunTrigger trigger; // its jobID names the durable row when there is one
    QDateTime startedAt; // the start of the run that queued it
    std::optional<AutomationButtonRunKey> buttonRunKey;
    bool claimsDurableJob = false; // claim and finish the row before and after running

    friend bool operator==(const AppAutomationRunRequest&, const AppAutomationRunRequest&) = default;
};

// The tables whose record list or row count an automation run changed, before and after; a
// table is in the first two maps only when its records changed, in the last two only when its
// row count did.
struct AutomationRunSheetLayoutChanges {
    QHash<QUuid, QList<QUuid>> oldRecordIDs;
    QHash<QUuid, QList<QUuid>> newRecordIDs;
    QHash<QUuid, qint64> oldRowCountHints;
    QHash<QUuid, qint64> newRowCountHints;

    bool isEmpty() const
    {
        return oldRecordIDs.isEmpty() && newRecordIDs.isEmpty() && oldRowCountHints.isEmpty()
            && newRowCountHints.isEmpty();
    }
    friend bool operator==(const AutomationRunSheetLayoutChanges&, const AutomationRunSheetLayoutChanges&) = default;
};

class StoreAutomations {
public:
    // `historyWriter` may be absent: the history is then written at once on the main thread.
    // `workerID` names this store as the holder of the job leases it takes.
    StoreAutomations(StoreContext& store, StoreAreas& areas, AutomationRuntimeModel& runtime,
        AutomationRunHistoryWriter* historyWriter, const QString& workerID);

    static constexpr char undoActionName[] = "Run Automation";

    // --- app connections ---

    // From the runtime's status map alone: never the credentials, the environment or the network.
    bool hasSavedAppConnection(const AutomationAction& action) const;

    // --- changed cells ---

    // Rebuilt whenever the workbook's automations differ from those it was built from.
    ChangedCellAutomationTriggerIndex changedCellTriggerIndex();
    // The addresses in record rows of the table as it was before the edit, sorted by row, then
    // column.
    static QList<CellAddress> dataAddresses(const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed);
    // Whether anything listens to the edited table's changed fields. The table is the one the
    // edit changed (the before sheet's), whichever table is active now.
    bool isRelevantEdit(const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& dataAddresses);
    // The direct road: every record event of the edit run at once through runAutomations, their
    // changes saved once and their history written in one transaction at the end (a chunk of a
    // pass can hold 500 events). None when nothing matched.
    std::optional<AutomationRunSummary> triggerAutomationsForChangedCells(
        const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed);

    // --- running automations for an event ---

    // The matching automations that stay inside the workbook run on the open workbook (one
    // undo step, a save, run history); the others are queued whole as jobs. None when it
    // stopped early or nothing matched and nothing was queued; the matched count includes the
    // queued steps.
    std::optional<AutomationRunSummary> runAutomations(const AutomationRunTrigger& trigger, const QDateTime& startedAt,
        SaveBeforeRun save, const std::optional<AutomationButtonRunKey>& buttonRunKey,
        AutomationWorkbookIndex& workbookIndex);
    bool ensureProjectSavedForAutomationRun(const QUuid& projectID);
    // True when the project was clean or has been saved; false after the alert.
    bool saveProjectBeforeAutomationRun(const QUuid& projectID);

    // --- applying results ---

    // Nothing when the changes and the layout are empty.
    void recordAutomationUndoStep(const AutomationCellChanges& changes, const AutomationRunSheetLayoutChanges& layout);
    void refreshFormulaBarFromSelection();
    // The changed cells marked in the store's dirty set and shown over the table's rows; a
    // table whose record or field list changed asks for a full save. False when nothing changed.
    bool markAutomationChanges(const AutomationCellChanges& changes, const Workbook& before, const Workbook& after);
    // With the background writer the save is handed to it (success); without it the open
    // workbook is saved at once, failures shown. False when that save failed.
    bool saveAutomationChanges(const QUuid& projectID, LibraryListReload reload);
    // The latest run dates move on; the runs are handed to the writer, or written at once in
    // one transaction. False only when the immediate write failed (after the alert).
    bool recordAutomationRunHistory(const QList<AutomationRunHistorySnapshot>& runs);
    // Several such writes of one project, in order, as if one after another; written at once
    // they go in one transaction.
    bool recordAutomationRunHistory(const QList<QList<AutomationRunHistorySnapshot>>& writes);
    // While the token lives, the writer lets its writes wait for the next ones (see
    // AutomationRunHistoryWriter::holdWrites); none without a writer.
    std::shared_ptr<void> holdRunHistoryWrites();
    // Ends when the history handed to the writer so far is written (the writer keeps their
    // order), with its failure; at once without a writer, whose writes are done when recorded.
    QFuture<void> runHistoryHandedOver() const;
    // Only the given tables (every table of either workbook when none).
    static AutomationRunSheetLayoutChanges automationRunSheetLayoutChanges(
        const Workbook& before, const Workbook& after, const std::optional<QSet<QUuid>>& tableIDs);

    // --- queueing jobs ---

    // The runnable automations get a durable job row each ("interactive:" and its id) and a
    // request, or, without an open project or for a trigger that already names a job, one
    // request for all of them. Nothing is queued when none is runnable.
    void queueAutomationJobs(const QList<Automation>& automations, const AutomationRunTrigger& trigger,
        const QDateTime& startedAt, const std::optional<AutomationButtonRunKey>& buttonRunKey, DurableJobClaim claim);
    // The interactive jobs of the open project that a quit, a crash or a close interrupted go
    // back into the queue, oldest first, unless they have been tried three times or their
    // automation can no longer run: those are failed with the reason. Jobs under a lease that
    // has run out by `now`, or whose holder's process has ended on this machine, count as
    // interrupted; those this store runs or has waiting do not. Their rows are read in the
    // background; the resumption follows on the main thread.
    void resumeInterruptedAutomationRuns(const QDateTime& now);
    static constexpr qint64 maximumJobAttempts = 3;
    // The trigger a job was queued for, carrying the job's own id; none when the payload is
    // missing or does not read.
    static std::optional<AutomationRunTrigger> decodedAutomationTrigger(const AutomationJob& job);
    const QList<AppAutomationRunRequest>& appAutomationRunQueue() const { return m_appAutomationRunQueue; }
    // The drain takes the oldest request (the queue is not empty), or all of them when it was
    // cancelled.
    AppAutomationRunRequest takeFirstRunRequest() { return m_appAutomationRunQueue.takeFirst(); }
    QList<AppAutomationRunRequest> takeWaitingRunRequests() { return std::exchange(m_appAutomationRunQueue, {}); }
    // Called after every request queued: the store's queue starts its drain unless one runs.
    void setAppAutomationQueueStarter(std::function<void()> start) { m_queueStarter = std::move(start); }
    // The project closed: its waiting requests go (their job rows stay pending) and no button
    // waits any more.
    void dropWaitingRunRequests();
    // The claims and leases of the job rows this store runs.
    AutomationJobLeases& jobLeases() { return m_jobLeases; }
    // The ends of those rows, written after what their runs applied.
    AutomationJobEnding& jobEnding() { return m_jobEnding; }

    // --- run history and run state ---

    // Newest first, of the whole project or of one automation; empty without a project or
    // when the file cannot be read.
    QList<AutomationRunLogItem> automationRunLog(const std::optional<QUuid>& automationID, qint64 limit) const;
    void markAutomationRunHistorySeen(const QUuid& automationID);
    // Running, or waiting in a queued request.
    bool isAutomationRunning(const QUuid& automationID) const;
    // It ran since the person last looked at its history.
    bool hasUnseenAutomationRun(const QUuid& automationID) const;
    AutomationRuntimeModel& runtime() { return m_runtime; }
    // Only a store of the process's own repository has a history writer; its scheduler plans
    // off the main thread.
    bool isOnProcessRepository() const { return m_historyWriter != nullptr; }
    void beginAutomationRunCount(const QUuid& automationID);
    void endAutomationRunCount(const QUuid& automationID);

    // --- step outcomes of a job ---

    // The automation as the open workbook holds it now when it may still run for the trigger,
    // with "Ready"; else none and the reason.
    std::pair<std::optional<Automation>, QString> revalidateAutomationForJob(
        const QUuid& id, const AutomationRunTrigger& trigger) const;
    // `projectID` is the project of the job's request. An outcome for a project that is no
    // longer the open one is dropped; without a project only the status line changes.

    void recordSkippedAutomationStep(const std::optional<QUuid>& projectID, const AutomationAction& action,
        const Automation& automation, const AutomationRunTrigger& trigger, const QString& message,
        const QDateTime& startedAt);
    void recordFailedAutomationStep(const std::optional<QUuid>& projectID, const AutomationAction& action,
        const Automation& automation, const AutomationRunTrigger& trigger, const QString& message,
        const QDateTime& startedAt, const std::optional<QString>& renderedValue);
    // The trimmed output goes into the context. False when the history could not be written or
    // the project is no longer open.
    bool recordCompletedAutomationStep(const std::optional<QUuid>& projectID, const QString& output,
        const AutomationAction& action, const Automation& automation, const AutomationRunTrigger& trigger,
        const std::optional<QString>& renderedValue, AutomationRunContext& context, const QString& message,
        const QDateTime& startedAt);
    // An update-field or create-record step of a job on the open workbook; true when it applied
    // (and, with a project, was saved and recorded).
    bool runWorkbookAutomationStep(const std::optional<QUuid>& projectID, const AutomationAction& action,
        const Automation& automation, const AutomationRunTrigger& trigger, AutomationRunContext& context,
        const QDateTime& startedAt);

    // --- step rendering ---

    // The step's value template for the run, trimmed; none when empty. Throws the renderer's
    // errors (a field token without a trigger record among them).
    static std::optional<QString> renderAutomationTemplate(const AutomationAction& action,
        const AutomationRunTrigger& trigger, const QHash<AutomationRunContextKey, QString>& outputs,
        const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs, const Workbook& workbook);
    // None when the URL renders empty. Throws the renderer's errors and AutomationHTTPRequestError
    // invalidURL.
    static std::optional<AutomationHTTPRequest> renderAutomationHTTPRequest(const AutomationAction& action,
        const AutomationRunTrigger& trigger, const QHash<AutomationRunContextKey, QString>& outputs,
        const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs, const Workbook& workbook);
    // "App - Action"; none when the catalogue lacks either.
    static std::optional<QString> automationAppActionTitle(const AutomationAction& action);
    // The error's own sentence when it has one, else the fallback.
    static QString localizedErrorMessage(const std::exception_ptr& error, const QString& fallback);

    // --- step output options and step checks ---

    static QList<AutomationActionOutputOption> actionOutputOption(
        qint64 position, const AutomationAction& action, const Automation& automation);
    // The output options of the resolved steps before the given one (all without it or when no
    // step has it).
    static QList<AutomationActionOutputOption> configuredActions(
        const Automation& automation, const std::optional<QUuid>& actionID);
    static bool requestRequiresLocalAI(const AppAutomationRunRequest& request);
    // Update field, create record and browse web run in the engine.
    static bool isWorkbookActionKind(AutomationActionKind kind);

    // --- renaming ---

    // An empty name becomes "Untitled automation"; the order is renumbered and the project
    // marked for a full save. Nothing for an automation that is gone or a project that may not
    // be edited.
    void renameAutomation(const QUuid& id, const QString& name, const QString& statusText);

private:
    // The resumption of the job rows read for the project.
    void resumeAutomationJobs(const QUuid& projectID, QList<AutomationJob> jobs, const QDateTime& now);
    // Whether an app step's saved connection is taken from the runtime's status or taken as
    // missing.
    enum class SavedConnections { fromStatus, none };
    AutomationEngine engineForRuns(SavedConnections connections) const;
    // After the engine ran on the open workbook: the undo step and the formula bar when
    // something applied; with a project and a match the save and the run history. False when
    // either failed.
    bool finishWorkbookRun(const std::optional<QUuid>& projectID, const AutomationRunTrigger& trigger,
        const Workbook& before, const Workbook& after, const AutomationRunSummary& summary, const QDateTime& startedAt);
    // Whether an outcome of this request's project may be recorded in the open one.
    bool isOpenProject(const std::optional<QUuid>& projectID) const;
    void recordSingleStepResult(
        const QUuid& projectID, const AutomationRunResult& result, qint64 applied, const QDateTime& startedAt);

    // While the direct road runs its events: the project whose save is owed and the histories
    // still to write.
    struct DeferredRunWrites {
        std::optional<QUuid> saveProjectID;
        QList<AutomationRunHistorySnapshot> runs;
    };

    StoreContext& m_store;
    StoreAreas& m_areas;
    AutomationRuntimeModel& m_runtime;
    AutomationRunHistoryWriter* m_historyWriter;
    std::optional<ChangedCellAutomationTriggerIndex> m_cachedIndex;
    std::optional<QList<Automation>> m_cachedIndexAutomations;
    QList<AppAutomationRunRequest> m_appAutomationRunQueue;
    // Every job this store wrote a row for: a row read as pending at open may have been queued,
    // run and ended here by the time the read is in, and is then no interrupted run.
    QSet<QUuid> m_jobsQueuedHere;
    std::optional<DeferredRunWrites> m_deferredWrites;
    std::function<void()> m_queueStarter;
    AutomationJobLeases m_jobLeases;
    // After the leases, so that no end is written once they are gone.
    AutomationJobEnding m_jobEnding;
    std::optional<QFuture<void>> m_lastHistoryWrite;
    // Continuations of the writer's results run in its context and are dropped with it.
    QObject m_context;
    // The job rows read when a project opens; it goes first and waits for a read under way,
    // which uses the repository's file.
    QThreadPool m_jobReads;
};

} // namespace zavovoz
