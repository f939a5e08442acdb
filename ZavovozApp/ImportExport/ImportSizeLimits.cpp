#include "ImportExport/ImportSizeLimits.h"

#include "ImportExport/SpreadsheetFileError.h"

namespace zavovoz {

bool ImportSizeLimits::exceeds(qint64 records, qint64 fields)
{
    // Each side is tested before they are multiplied, so the product cannot overflow.
    if (records > maximumRecords || fields > maximumFields)
        return true;
    return records * fields > maximumCells;
}

void ImportSizeLimits::checkTable(qint64 records, qint64 fields)
{
    if (exceeds(records, fields))
        throw SpreadsheetFileError(SpreadsheetFileError::Kind::tableTooLarge);
}

void ImportSizeLimits::checkCellText(qsizetype length)
{
    if (length > maximumCellTextLength)
        throw SpreadsheetFileError(SpreadsheetFileError::Kind::cellTooLong);
}

} // namespace zavovoz
