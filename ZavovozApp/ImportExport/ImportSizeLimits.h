#pragma once
// The largest table an import may make, checked before anything is allocated for it, so
// that a small hostile file cannot make the importer build an enormous table. Values only;
// any thread.

#include <QtGlobal>

namespace zavovoz {

class ImportSizeLimits {
public:
    static constexpr qint64 maximumRecords = 1'000'000;
    static constexpr qint64 maximumFields = 10'000;
    // Records times fields: the grid the table would span, filled or not.
    static constexpr qint64 maximumCells = 20'000'000;
    // One cell's text, in UTF-16 code units: far past what spreadsheet programs let a cell
    // hold (tens of thousands of characters), so only a file made to exhaust memory meets it.
    static constexpr qsizetype maximumCellTextLength = 1'000'000;
    // Shared strings of a workbook: a table holds no more cells, and a file holding more
    // different texts than that is not one a person made.
    static constexpr qsizetype maximumSharedStrings = maximumCells;

    // Throws SpreadsheetFileError tableTooLarge when a table of that many records and
    // fields would pass a limit.
    static void checkTable(qint64 records, qint64 fields);
    static bool exceeds(qint64 records, qint64 fields);
    // Throws SpreadsheetFileError cellTooLong for a text past maximumCellTextLength.
    static void checkCellText(qsizetype length);
};

} // namespace zavovoz
