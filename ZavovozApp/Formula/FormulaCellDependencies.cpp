#include "Formula/FormulaCellDependencies.h"

namespace zavovoz {

void FormulaCellDependencies::collect(const FormulaAST& tree, const SpreadsheetSheet& sheet,
    const SheetFieldNameIndex::Index& fieldNameIndex, FormulaCellDependencies& dependencies)
{
    switch (tree.kind()) {
    case FormulaAST::Kind::cell:
        dependencies.cells.insert(tree.address());
        break;
    case FormulaAST::Kind::field: {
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
            dependencies.ranges.append(source.range);
            break;
        }
        RollupDependency rollup;
        if (source.targetField)
            rollup.targetFieldFolded = SheetFieldNameIndex::foldedName(*source.targetField);
        const QString folded = SheetFieldNameIndex::foldedName(source.linkField);
        const auto column = fieldNameIndex.constFind(folded);
        if (column != fieldNameIndex.constEnd()) {
            rollup.linkColumn = column.value();
            dependencies.fieldColumns.insert(column.value());
            const auto options = sheet.fieldOptions().constFind(column.value());
            if (options != sheet.fieldOptions().constEnd() && options->linkedRecord)
                rollup.targetSheetID = options->linkedRecord->targetTableID;
        } else {
            dependencies.unresolvedFieldNames.insert(folded);
        }
        dependencies.rollups.append(rollup);
        break;
    }
    case FormulaAST::Kind::binary: {
        // A long chain loops along its left spine; the parser bounds the rest of the depth.
        const FormulaAST::Spine spine = FormulaAST::leftSpine(tree);
        collect(*spine.first, sheet, fieldNameIndex, dependencies);
        for (const FormulaAST* link : spine.innermostFirst)
            collect(link->right(), sheet, fieldNameIndex, dependencies);
        break;
    }
    case FormulaAST::Kind::call:
        for (const FormulaAST& child : tree.children())
            collect(child, sheet, fieldNameIndex, dependencies);
        break;
    case FormulaAST::Kind::number:
    case FormulaAST::Kind::text:
    case FormulaAST::Kind::boolean:
        break;
    }
}

} // namespace zavovoz
