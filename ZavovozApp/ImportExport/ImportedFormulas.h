#pragma once
// The formula engine services an import needs, in one place: moving the references of a
// formula with its data block, and computing the formulas of freshly imported tables.
// Pure apart from the formula registry that recalculation updates; any thread.

#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <QString>

namespace zavovoz {

class ImportedFormulas {
public:
    // The formula text with its relative references moved by the offsets.
    static QString shiftedFormula(const QString& formula, qint64 rowOffset, qint64 columnOffset);
    // Recalculates each table in order; later tables see values computed for earlier ones.
    static void recalculate(QList<SpreadsheetSheet>& tables);
};

} // namespace zavovoz
