#pragma once
// Saves the active table of a Workbook as a minimal Office Open XML spreadsheet: one
// worksheet of formulas, numbers and inline strings, no styles or shared strings. The
// package is built in memory and replaces the destination only once complete.
// Stateless and synchronous; any thread.

#include "ImportExport/ZipPackageWriter.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QSet>
#include <QString>

namespace zavovoz {

class XLSXWorkbookWriter {
public:
    static constexpr double defaultColumnWidth = 172;
    static constexpr int maximumSheetNameLength = 31;

    // Throws SpreadsheetFileError (fileWriteUnknown); an earlier file at the destination
    // stays as it was when the write fails.
    static void write(const Workbook& workbook, const QString& destinationPath);
    // The five package parts of the table, in order.
    static void writeParts(ZipPackageWriter& package, const SpreadsheetSheet& table);

    static QString contentTypesXML();
    static QString packageRelationshipsXML();
    static QString workbookXML(const QString& sheetName);
    static QString workbookRelationshipsXML();
    static QString worksheetXML(const SpreadsheetSheet& table);
    // 1-based row and column, non-empty text.
    static QString cellXML(qint64 row, qint64 column, const QString& text);
    static QString columnXML(qint64 column, const SpreadsheetSheet& table);

    // A name spreadsheet programs accept: forbidden characters ([ ] : * ? / \ and
    // controls) replaced, no apostrophe at either end, at most 31 characters, not empty,
    // and unlike every name in `taken` (compared without letter case).
    static QString validSheetName(const QString& name, const QSet<QString>& taken = {});
};

} // namespace zavovoz
