/*
 * Records what a formula reads: cells, ranges, field columns, field names that match no column,
 * and rollups through link fields. collect walks the tree and passes each node to collectNode,
 * which adds to the caller's dependencies without clearing what is already there. The row shift
 * moves cell addresses and ranges, while fields resolve to columns and ignore it.
 */
#include "Formula/FormulaCellDependencies.h"

#include "Formula/FormulaTrees.h"

#include <QVarLengthArray>

namespace zavovoz {

namespace {

void collectNode(const FormulaAST& tree, const SpreadsheetSheet& sheet,
    const SheetFieldNameIndex::Index& fieldNameIndex, FormulaCellDependencies& dependencies, qint64 rowShift)
{
    switch (tree.kind()) {
    case FormulaAST::Kind::cell:
        dependencies.cells.insert(FormulaTrees::shifted(tree.address(), rowShift));
        break;
    case FormulaAST::Kind::field: {
        // The folded form serves both as the lookup key and as the name kept when no column
        // matches.
        const QString folded = SheetFieldNameIndex::foldedName(tree.text());
        const auto column = fieldNameIndex.constFind(folded);
        if (column != fieldNameIndex.constEnd())
            dependencies.fieldColumns.insert(column.value());
        else
            dependencies.unresolvedFieldNames.insert(folded);
        break;
    }
    case FormulaAST::Kind::function: {
        const FormulaAggregateSource& source = tree.source();
        if (source.kind == FormulaAggregateSource::Kind::range) {
            dependencies.ranges.append(FormulaTrees::shifted(source.range, rowShift));
            break;
        }
        FormulaCellDependencies::RollupDependency rollup;
        if (source.targetField)
            rollup.targetFieldFolded = SheetFieldNameIndex::foldedName(*source.targetField);
        const QString folded = SheetFieldNameIndex::foldedName(source.linkField);
        const auto column = fieldNameIndex.constFind(folded);
        if (column != fieldNameIndex.constEnd()) {
            rollup.linkColumn = column.value();
            // The link column is itself read by the formula, so it counts as a field column
            // besides being part of the rollup.
            dependencies.fieldColumns.insert(column.value());
            const auto options = sheet.fieldOptions().constFind(column.value());
            if (options != sheet.fieldOptions().constEnd() && options->linkedRecord)
                rollup.targetSheetID = options->linkedRecord->targetTableID;
        } else {
            dependencies.unresolvedFieldNames.insert(folded);
        }
        // Appended even when the link field matched no column or the column has no linked-record
        // options; linkColumn or targetSheetID then keeps its initial value.
        dependencies.rollups.append(rollup);
        break;
    }
    case FormulaAST::Kind::binary:
    case FormulaAST::Kind::call:
    case FormulaAST::Kind::number:
    case FormulaAST::Kind::text:
    case FormulaAST::Kind::boolean:
        break;
    }
}

} // namespace

// Depth first and left to right, as a recursion would go, but over a stack of its own: a
// walk costs the thread's stack nothing however the tree is shaped.
void FormulaCellDependencies::collect(const FormulaAST& root, const SpreadsheetSheet& sheet,
    const SheetFieldNameIndex::Index& fieldNameIndex, FormulaCellDependencies& dependencies, qint64 rowShift)
{
    QVarLengthArray<const FormulaAST*, 32> pending { &root };
    while (!pending.isEmpty()) {
        // Refers to the node in the tree, not to the stack slot, so it outlives the removal below.
        const FormulaAST& tree = *pending.back();
        pending.removeLast();
        // Pushed last to first so that the first child is popped next: A1+B2*C3 records A1, then
        // B2, then C3, and ranges and rollups are appended in written order.
        for (auto child = tree.children().rbegin(); child != tree.children().rend(); ++child)
            pending.push_back(&*child);
        collectNode(tree, sheet, fieldNameIndex, dependencies, rowShift);
    }
}

} // namespace zavovoz
