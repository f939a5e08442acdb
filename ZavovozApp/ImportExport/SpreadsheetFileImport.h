#pragma once
// Reads a CSV, TSV, XLSX or XLSM file into a workbook named after the file, with the notice
// shown for Excel files, its formulas computed and its tables held within ImportSizeLimits.
// Touches no store state; stateless and synchronous, any thread.

#include "Model/Workbook.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace zavovoz {

struct ImportedSpreadsheet {
    Workbook workbook;
    std::optional<QString> notice;
};

class SpreadsheetFileImport {
public:
    // Hears how far a read is: the records read so far and the share of the read done, 0 to 1
    // (a CSV or TSV file every few thousand records, an Excel file when it is read whole). It
    // runs on the reading thread and may throw to stop the read; the exception passes out of
    // the read unchanged.
    using ReadListener = std::function<void(qint64 recordsRead, double share)>;

    // Throws SpreadsheetFileError: fileReadUnknown for any other kind of file and for a file
    // that cannot be read, fileReadNoSuchFile, fileReadCorruptFile (not UTF-8 text, a broken
    // workbook), the archive kinds of XLSXWorkbookReader, and tableTooLarge.
    static ImportedSpreadsheet importSpreadsheetFile(const QUrl& url, const ReadListener& onRead = {});
    // Whether the failure is one whose own description should reach the user: a file
    // refused for its size says so, where any other failure is the plain import alert.
    static bool isSizeRefusal(const std::exception& failure);
};

} // namespace zavovoz
