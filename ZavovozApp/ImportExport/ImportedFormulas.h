#pragma once
// The formula engine services an import needs, in one place: moving the references of a
// formula with its packed data block, and computing the formulas of imported tables.
// Pure apart from the formula registry that recalculation updates; any thread.

#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <QString>

namespace zavovoz {

class ImportedFormulas {
public:
    // The formula text after a block has been packed: source row sourceRows[i] became
    // row i + 1 and every column moved by columnOffset. References move with the cells
    // they name, absolute ones included; a range corner on a dropped row moves to the
    // nearest kept row inside the range; rows past the block keep their distance to it.
    // Text that is not a formula comes back unchanged.
    static QString movedFormula(const QString& formula, const QList<qint64>& sourceRows, qint64 columnOffset);
    // Recalculates each table in order; later tables see values computed for earlier ones.
    static void recalculate(QList<SpreadsheetSheet>& tables);
};

} // namespace zavovoz
