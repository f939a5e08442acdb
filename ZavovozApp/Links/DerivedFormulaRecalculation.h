#pragma once
// The formula work that follows rewritten derived cells: the formulas of the rewritten table
// that depend on them, then the dependent formulas of other tables, all through the formula
// engine with link look-ups answered from a link graph. Functions on values the caller owns;
// any thread (the engine's registry locks itself).

#include "Links/LinkedRecordTargetGraph.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QSet>
#include <QUuid>

namespace zavovoz {

class DerivedFormulaRecalculation {
public:
    DerivedFormulaRecalculation() = delete;

    // Recomputes the formula cells of table (an updated copy of a workbook table, not yet
    // stored back) that depend on the changed addresses; the other tables are read from workbook.
    static void recalculateTable(const Workbook& workbook, SpreadsheetSheet& table, const QSet<CellAddress>& changed,
        const LinkedRecordTargetGraph& linkGraph);

    // Recomputes the formula, lookup and rollup cells of every table that depend on the changed
    // addresses of the table with tableID, which workbook already holds in its new state.
    static void recalculateDependents(Workbook& workbook, const QUuid& tableID, const QSet<CellAddress>& changed,
        const LinkedRecordTargetGraph& linkGraph);
};

} // namespace zavovoz
