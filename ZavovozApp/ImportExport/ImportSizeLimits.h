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

    // Throws SpreadsheetFileError tableTooLarge when a table of that many records and
    // fields would pass a limit.
    static void checkTable(qint64 records, qint64 fields);
    static bool exceeds(qint64 records, qint64 fields);
};

} // namespace zavovoz
