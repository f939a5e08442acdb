#pragma once
// Reads a CSV, TSV, XLSX or XLSM file into a workbook named after the file, with the notice
// shown for Excel files, its formulas computed and its tables held within ImportSizeLimits.
// Touches no store state; stateless and synchronous, any thread.

#include "Model/Workbook.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace zavovoz {

struct ImportedSpreadsheet {
    Workbook workbook;
    std::optional<QString> notice;
};

class SpreadsheetFileImport {
public:
    // Throws SpreadsheetFileError: fileReadUnknown for any other kind of file and for a file
    // that cannot be read, fileReadNoSuchFile, fileReadCorruptFile (not UTF-8 text, a broken
    // workbook), the archive kinds of XLSXWorkbookReader, and tableTooLarge.
    static ImportedSpreadsheet importSpreadsheetFile(const QUrl& url);
    // Whether the failure is one whose own description should reach the user: a file
    // refused for its size says so, where any other failure is the plain import alert.
    static bool isSizeRefusal(const std::exception& failure);
};

} // namespace zavovoz
