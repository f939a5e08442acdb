#include "ImportExport/ImportedFormulas.h"

#if __has_include("Formula/FormulaReferenceAdjuster.h")
#include "Formula/FormulaReferenceAdjuster.h"
#define ZAVOVOZ_IMPORT_HAS_REFERENCE_ADJUSTER 1
#endif
#if __has_include("Formula/FormulaEvaluator.h")
#include "Formula/FormulaEvaluator.h"
#define ZAVOVOZ_IMPORT_HAS_EVALUATOR 1
#endif

namespace zavovoz {

QString ImportedFormulas::shiftedFormula(const QString& formula, qint64 rowOffset, qint64 columnOffset)
{
#ifdef ZAVOVOZ_IMPORT_HAS_REFERENCE_ADJUSTER
    return FormulaReferenceAdjuster::shiftReferences(formula, rowOffset, columnOffset);
#else
    return formula;
#endif
}

void ImportedFormulas::recalculate(QList<SpreadsheetSheet>& tables)
{
#ifdef ZAVOVOZ_IMPORT_HAS_EVALUATOR
    for (qsizetype i = 0; i < tables.size(); ++i) {
        // Rebuilt before each table so later tables see what earlier ones computed.
        const auto byID = sheetsByID(tables);
        FormulaEvaluator::recalculateSheet(tables[i], byID);
    }
#else
    Q_UNUSED(tables);
#endif
}

} // namespace zavovoz
