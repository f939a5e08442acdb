#pragma once
// The store's bulk edits of a project kept in the project database: the one entry that queues
// a described edit for the table edit engine, the batch roads of a multi-row paste, the full
// refresh after linked-record fields changed, and running, publishing, merging, cancelling and
// failing the queued jobs. Reached through SpreadsheetStore::bulkEdits().
// Owned by its store; main thread only (only the engine's run works elsewhere).

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Context/TableEditQueue.h"
#include "Store/EditEngine/PasteInput.h"
#include "Store/EditEngine/TableEditCommand.h"
#include "Store/EditEngine/TableEditCommandKind.h"
#include "Store/EditEngine/TableEditPublishContext.h"
#include "Store/EditEngine/TableEditResult.h"
#include "Store/Editing/PastedCellValues.h"
#include "Store/Editing/QueuedTableEditJob.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <optional>

class QObject;
template <typename T> class QFutureWatcher;
template <typename T> class QPromise;

namespace zavovoz {

class StoreAreas;
class StoreContext;

class BulkTableEdits : public TableEditQueue {
public:
    BulkTableEdits(StoreContext& store, StoreAreas& areas);
    // A run still on the engine is cancelled; its outcome is not awaited.
    ~BulkTableEdits() override;
    BulkTableEdits(const BulkTableEdits&) = delete;
    BulkTableEdits& operator=(const BulkTableEdits&) = delete;

    // Queues the command for the engine behind the saves queued before it, after cancelling
    // the work it makes stale, with the progress banner showing `progressMessage`. False, and
    // nothing happens, when the store has no table edit engine.
    bool applyCellEdits(const TableEditCommand& command, const QString& progressMessage,
        const TableEditPublishContext& context) override;
    // A command with a new operation id for the open project (which must be stored), made
    // against the store's current workbook, dirty set and workbook revision; the caller sets
    // its kind, changed addresses and status text.
    TableEditCommand newCommand() const override;
    // The batch roads of a multi-row paste: plain values, or values that touch linked-record
    // cells. True when the road took the paste; false leaves everything as it was and the
    // caller applies the paste in memory.
    bool pasteCellValuesThroughEngine(const PasteInput& input);
    bool pasteMixedValuesThroughEngine(const PasteInput& input);
    // A full save and reload after linked-record fields changed; true when it was queued.
    bool refreshLinkedRecords(const QString& statusText, const QList<CellAddress>& changedAddresses) override;

    // --- the jobs (the local save queue's drain runs them one at a time) ---
    // Runs the job's command on the engine and publishes, ends or fails it; the future
    // finishes when all of that is done.
    QFuture<void> runQueuedTableEditJob(const QueuedTableEditJob& job);
    // Installs the result, or merges it into a workbook that moved on, or drops it; then the
    // selection, the formula bar, the rows, the undo step, the status and the deferred publish.
    void publishTableEditResult(const TableEditResult& result, const QueuedTableEditJob& job);
    // Same active table, and none of the cells the result replaced has changed since.
    bool canMergeTableEditResult(const TableEditResult& result) const;
    // The result's cells of the active table laid into the current one, formulas recomputed.
    void mergeTableEditResult(const TableEditResult& result);
    // Forgets the operation's banner and shows `statusText` when given.
    void endTableEditOperation(const QUuid& operationID, const std::optional<QString>& statusText);
    // The alert of a failed run, for an operation of the open project still in the banner.
    void handleTableEditFailure(const QueuedTableEditJob& job, const std::exception_ptr& failure);
    // One event-loop turn later: the library list read again and the automation pass run for
    // the changed cells, unless the project changed or the work was cancelled meanwhile.
    void scheduleDeferredBackgroundPublish(
        const QUuid& projectID, const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changedAddresses);
    // Cancels the run on the engine and every deferred publish (the count goes to 0); the
    // waiting jobs are the queue's.
    void cancelTableEditWork();

    // A run of this store is on the engine.
    bool isApplying() const { return m_currentApplyTask.has_value(); }
    qsizetype deferredBackgroundPublishWorkCount() const { return m_deferredBackgroundPublishWorkCount; }

    // Whether publishing reads the rows again because the kind changed link lists.
    static bool changesLinks(const TableEditCommandKind& kind);
    // Whether the open workbook already holds the kind's edit before the engine runs (the
    // store emptied the cells, or made the structural change, itself).
    static bool isHeldInMemory(const TableEditCommandKind& kind);

    // The alerts of a failed run: the edit is lost, or it stays open and is saved later; and
    // the wording of the self-check modes.
    static const QString notAppliedAlert;
    static const QString stillOpenAlert;
    static QString selfCheckAlert(const QString& failure);

private:
    struct ApplyTask {
        QUuid operationID;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    // Whether a run that ended without a result may have left some of its write in the file.
    enum class RunStorage { untouched, mayHoldWrite };

    // applyCellEdits, for a command whose cell list `pendingCells` is still building.
    bool queueCellEdits(const TableEditCommand& command, const QString& progressMessage,
        const TableEditPublishContext& context, const std::optional<QFuture<PastedCellValues::Built>>& pendingCells);
    // Lays the built cells over the rows the data sources read while the paste is on its way.
    void overlayPastedCells(
        const QUuid& operationID, const QUuid& tableID, const QFuture<PastedCellValues::CellUpdates>& cells);
    void startRun(const QueuedTableEditJob& job, const std::shared_ptr<std::atomic<bool>>& cancelled,
        const std::shared_ptr<QPromise<void>>& done);
    void cancelStaleWork();
    void finishRun(const QueuedTableEditJob& job, const QFuture<TableEditResult>& run, RunStorage storage);
    // After a run that ended without installing its result: nothing shows or keeps a value
    // that the file and the workbook do not both hold.
    void reconcileAfterLostRun(const TableEditCommand& command, RunStorage storage);
    void reconcileAfterDroppedResult(const TableEditResult& result);
    // The result's cells laid into the table at `index`, but where the table changed since the
    // command; answers those newer cells by address.
    QHash<CellAddress, std::optional<Cell>> mergeCells(const TableEditResult& result, qsizetype index);
    void moveSelection(const TableEditResult& result, const QueuedTableEditJob& job);
    void recordUndoStep(const TableEditResult& result);

    StoreContext& m_store;
    StoreAreas& m_areas;
    std::optional<ApplyTask> m_currentApplyTask;
    // The banner's wait on the run; only the operation it belongs to is kept.
    std::optional<QUuid> m_tableEditTask;
    std::unique_ptr<QFutureWatcher<TableEditResult>> m_runWatcher;
    std::unique_ptr<QFutureWatcher<PastedCellValues::CellUpdates>> m_pastedCellsWatcher;
    // A waiting edit was dropped after the rows showed it: they are read again once the edits
    // under way have ended.
    bool m_rowsShowDroppedEdits = false;
    // The running edit's hold on the file's checkpoint, for the pass it will start; handed to
    // that pass as the edit is published, let go when it is not.
    std::shared_ptr<void> m_passCheckpointHold;
    std::map<QUuid, std::unique_ptr<QObject>> m_deferredBackgroundPublishTasks;
    qsizetype m_deferredBackgroundPublishWorkCount = 0;
};

} // namespace zavovoz
