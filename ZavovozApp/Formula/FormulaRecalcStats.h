#pragma once
// Counts of one recalculation: formulas affected, formulas evaluated, and whether the
// table's dependency graph was rebuilt. A plain value; any thread.

#include <QtGlobal>

namespace zavovoz {

struct FormulaRecalcStats {
    qint64 affectedFormulaCount = 0;
    qint64 evaluatedFormulaCount = 0;
    bool rebuiltGraph = false;

    friend bool operator==(const FormulaRecalcStats&, const FormulaRecalcStats&) = default;
};

} // namespace zavovoz
