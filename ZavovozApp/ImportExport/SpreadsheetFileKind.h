#pragma once
// The kind of a spreadsheet file by its path extension, compared after lower-casing: the one
// rule that the import, the recent files, the start screen's drops and the naming of an
// activated document read. Pure, any thread.

#include <QUrl>

namespace zavovoz {

enum class SpreadsheetFileKind {
    delimitedText, // csv, tsv
    excelWorkbook, // xlsx, xlsm
    projectDocument, // brisoljson: a project document, never imported
    unsupported, // any other extension, and none
};

SpreadsheetFileKind spreadsheetFileKind(const QUrl& url);

// A delimited text file or an Excel workbook: what an import reads.
bool isImportableSpreadsheetFile(const QUrl& url);

} // namespace zavovoz
