#pragma once
// The store's formula recalculation: after an edit (at once for up to 256 affected formula
// cells, in a background job above that), after a whole-table change, and on to the rollups
// of other tables that read a changed table. Recomputed cells are stored in the workbook,
// marked for the save and laid over the tables' windows.
// A result computed from inputs that a later recalculation or a replacement of the table (or
// of the workbook) has overtaken is never published.
// Owned by its store; main thread only (a background job evaluates value copies and hands
// its result back to the main thread, holding the store weakly).

#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/FormulaRecalcStats.h"
#include "Links/LinkedRecordTargetGraph.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <memory>
#include <optional>

namespace zavovoz {

class StoreContext;
class StoreDirtyMarks;
class WorkbookLinkGraphCache;

class StoreRecalculation {
public:
    // More affected formula cells than this are evaluated in the background.
    static constexpr qsizetype synchronousFormulaLimit = 256;

    StoreRecalculation(StoreContext& store, StoreDirtyMarks& dirtyMarks);

    // `table` is the edited table, not yet stored back; it comes back with its recomputed
    // values (synchronous), or with only the values of the formulas written by the edit
    // (background: the rest published later with the status "Recalculated N formulas"). Other tables whose rollups read
    // the change are stored, so the caller stores `table` into the workbook as it stands after the call.
    FormulaRecalcStats recalculateFormulasAfterEdit(SpreadsheetSheet& table, const QSet<CellAddress>& changed);
    // For a table whose cells were put back or replaced wholesale (undo and redo): every
    // recalculation still running for it is overtaken, then as recalculateFormulasAfterEdit.
    FormulaRecalcStats recalculateFormulasAfterReplacement(SpreadsheetSheet& table, const QSet<CellAddress>& changed);
    // Rebuilds the table's graph and recomputes every formula of it; results of recalculations
    // still running for it are dropped. `changed`, when given, is carried to other tables.
    FormulaRecalcStats recalculateSheetFormulas(
        SpreadsheetSheet& table, const std::optional<QSet<CellAddress>>& changed = std::nullopt);
    // The workbook's current tables, `table` in place of its stored version; the links of
    // `index` when given, else the open project's, read on first use.
    FormulaEvaluationContext makeFormulaEvaluationContext(
        const std::optional<LinkedRecordTargetGraph>& index, const std::optional<SpreadsheetSheet>& table) const;
    // One step: recomputes and stores the tables whose rollups read `changed` of `table`
    // (which may not be stored yet).
    void applyRecalculatedValues(const SpreadsheetSheet& table, const QSet<CellAddress>& changed,
        const std::optional<LinkedRecordTargetGraph>& index = std::nullopt);

    // The whole workbook was installed or replaced: every running recalculation is overtaken.
    void workbookReplaced();
    // Tables that left the workbook: their running recalculations are overtaken.
    void tablesRemoved(const QList<QUuid>& tableIDs);

    // 0 for a table that never had formulas recomputed after an edit.
    qint64 formulaRecalcGeneration(const QUuid& tableID) const;
    // Background jobs started by this store whose result has not come back yet.
    qsizetype runningRecalculationCount() const;

private:
    struct BackgroundJob;

    void startBackgroundJob(const SpreadsheetSheet& table, const QSet<CellAddress>& affected,
        const QSet<CellAddress>& changed, qint64 generation);
    void publishBackgroundResult(const BackgroundJob& job, const FormulaEvaluator::Results& results);
    // Moves the table on, so that no result computed before this call is published.
    qint64 advanceGeneration(const QUuid& tableID);
    // Marks the recomputed cells for the save and lays them over the table's windows; true
    // when anything was laid over.
    bool markRecomputed(const SpreadsheetSheet& table, const FormulaEvaluator::Results& results);
    void storeTable(const SpreadsheetSheet& table);
    void reloadActiveWindowIfShown(const QUuid& tableID);

    StoreContext& m_store;
    StoreDirtyMarks& m_dirtyMarks;
    // Per table: advanced by every recalculation after an edit and every replacement; a
    // background result is published only under the generation it was started with.
    QHash<QUuid, qint64> m_formulaRecalcGenerations;
    // Per table: the changed cells of the newest background job not yet published. A
    // recalculation that overtakes the job takes them on, so no change goes unrecomputed.
    QHash<QUuid, QSet<CellAddress>> m_unpublishedChanges;
    qsizetype m_runningJobs = 0;
    // The links rollups follow, kept between recalculations while the workbook's are unchanged.
    std::shared_ptr<WorkbookLinkGraphCache> m_linkGraphs;
};

} // namespace zavovoz
