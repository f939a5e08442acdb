#pragma once
// Turns the loose grid of an imported worksheet into a table: finds the header row of
// its data block, keeps that block packed to row 1, column 1 (formula references moved
// with it) and infers its column types; or keeps every cell where it stands.
// Pure, any thread.

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/SheetCells.h"
#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace zavovoz {

struct HeaderRowDetection {
    qint64 headerRow = 0;
    qint64 firstColumn = 0;
    qint64 lastColumn = 0;
    bool operator==(const HeaderRowDetection&) const = default;
};

class WorksheetTableBuilder {
public:
    static constexpr int candidateRowLimit = 30;
    static constexpr double densityThreshold = 0.6;
    static constexpr int confirmationCells = 3;
    static constexpr qint64 rowCountFloor = 32;
    static constexpr qint64 rowSlack = 20;

    static std::optional<HeaderRowDetection> detectHeaderRow(const SheetCells& cells);
    // Rows below the header with a non-blank cell in one of the columns, ascending.
    static QList<qint64> dataRows(qint64 headerRow, const QList<qint64>& columns, const SheetCells& cells);
    // Both throw SpreadsheetFileError tableTooLarge for a table past ImportSizeLimits.
    static std::optional<SpreadsheetSheet> detectedTable(const QString& name, const SheetCells& cells);
    static SpreadsheetSheet plainTable(const QString& name, const SheetCells& cells);
};

} // namespace zavovoz
