#pragma once
// Carries a change of one table on to the rollup formulas of other tables that read it, and
// from those tables on to their readers, on a workbook value the caller owns. Stateless
// functions; any thread (the graph registry locks itself; no lock is held while evaluating).

#include "Formula/FormulaEvaluationContext.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

namespace zavovoz {

class CrossTableFormulaPropagation {
public:
    using DependentCells = QHash<QUuid, QSet<CellAddress>>;

    CrossTableFormulaPropagation() = delete;

    // Folded header names of the changed cells' columns; empty for a table without a header
    // row, so that every rollup targeting the table is reached.
    static QSet<QString> changedFieldNames(const SpreadsheetSheet& sheet, const QSet<CellAddress>& changedCells);

    // Recomputes, table by table and each other table at most once, the rollup formulas that
    // read the changed cells of the table with startSheetID (already holding its new values
    // in workbook) and the formulas they reach in their own tables, writing them into
    // workbook. Only tables whose graph is cached in the registry are found. Returns, per
    // recomputed table, the rollup formula cells the registry named for it.
    static DependentCells recalculateDependentFormulas(Workbook& workbook, const QUuid& startSheetID,
        const QSet<CellAddress>& changedCells,
        const FormulaEvaluationContext::LinkedTargetRecordIDs& linkedTargetRecordIDs = {});
};

} // namespace zavovoz
