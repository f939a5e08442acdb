#pragma once
// Opens or closes exactly one column of a table for field setup and field cleanup, keeping
// every reference by column number in step: cells, widths, types, options, field ids and the
// column references of every view. Records no undo step and marks nothing dirty; the calling
// operation does that. Pure functions on values the caller owns; any thread.

#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QtGlobal>

namespace zavovoz {

class FieldColumnBookkeeping {
public:
    FieldColumnBookkeeping() = delete;

    // Inserts one empty column at the 1-based column (>= 1; a column past the end appends):
    // the new column gets a fresh field id, no width, type text and no options.
    static void insertColumn(SpreadsheetSheet& table, qint64 column);
    // Removes the 1-based column with its cells, width, type, options, field id and the view
    // rules on it; the table keeps at least one column. Cells move by whole blocks (shared
    // with the table's other copies). Gives back the removed cells at their old addresses.
    static SheetCells removeColumn(SpreadsheetSheet& table, qint64 column);

    // The same on the table at sheetIndex, which must be a valid index of workbook.sheets;
    // the table is replaced once.
    static void insertColumn(Workbook& workbook, qsizetype sheetIndex, qint64 column);
    static void removeColumn(Workbook& workbook, qsizetype sheetIndex, qint64 column);

    // The view adjusted for a column inserted at / removed from the 1-based column;
    // updatedAt becomes now.
    static SheetView insertingColumn(const SheetView& view, qint64 column);
    static SheetView removingColumn(const SheetView& view, qint64 column);
};

} // namespace zavovoz
