#pragma once
// What one formula cell reads: its source text, the field columns it names (resolved
// through the header row), the names that did not resolve, single cells, aggregate ranges
// (corners as written) and rollups. A value; copy freely, any thread.

#include "Formula/CompactSet.h"
#include "Formula/FormulaAST.h"
#include "Formula/SheetFieldNameIndex.h"
#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct FormulaCellDependencies {
    struct RollupDependency {
        std::optional<qint64> linkColumn; // none when the link name does not resolve
        std::optional<QUuid> targetSheetID; // none without a usable link
        std::optional<QString> targetFieldFolded; // none without a target field
        friend bool operator==(const RollupDependency&, const RollupDependency&) = default;
    };

    QString source;
    CompactSet<qint64> fieldColumns;
    QSet<QString> unresolvedFieldNames;
    CompactSet<CellAddress> cells;
    QList<CellRange> ranges;
    QList<RollupDependency> rollups;

    // Adds what the tree reads, depth first; its cell references and ranges moved down by
    // rowShift rows (a tree shared by a column's formulas, see FormulaTrees).
    static void collect(const FormulaAST& tree, const SpreadsheetSheet& sheet,
        const SheetFieldNameIndex::Index& fieldNameIndex, FormulaCellDependencies& dependencies, qint64 rowShift = 0);

    friend bool operator==(const FormulaCellDependencies&, const FormulaCellDependencies&) = default;
};

} // namespace zavovoz
