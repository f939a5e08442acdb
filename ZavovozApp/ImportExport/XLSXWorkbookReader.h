#pragma once
// Reads an Office Open XML spreadsheet file (.xlsx, .xlsm) into a Workbook: sheet list,
// worksheet relationships, shared strings, hyperlinks and cell texts of every worksheet,
// each worksheet turned into a table and its formulas computed. Styles, number formats,
// merges, widths, comments, charts and macros are ignored. The archive is read in place
// (no extraction to disk) and refused as a whole when an entry is unsafe or too large.
// Stateless and synchronous; any thread.

#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/ZipPackageReader.h"
#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/SheetCells.h"
#include "Model/Workbook.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace zavovoz {

struct WorkbookSheetReference {
    QString name;
    QString relationshipID;
};

struct ParsedWorksheet {
    QString name;
    SheetCells cells;
};

class XLSXWorkbookReader {
public:
    static constexpr qsizetype maximumHyperlinkCells = 10000;
    // Cells a worksheet's hyperlinks may name in all.
    static constexpr qsizetype maximumHyperlinkTotal = 1'000'000;
    // The worksheet grid of the format; cells beyond it are ignored.
    static constexpr qint64 maximumRows = 1048576;
    static constexpr qint64 maximumColumns = 16384;

    // Throws SpreadsheetFileError: fileReadNoSuchFile, fileReadCorruptFile,
    // fileReadUnknown, archiveEntryOutsideFolder, archiveTooLarge, tableTooLarge (a table
    // past ImportSizeLimits), cellTooLong, tooManySharedStrings, xmlTooComplex. A worksheet
    // part named by several sheets is read for the first.
    static Workbook read(const QString& filePath);

    // Missing parts read as empty; a present part that does not parse throws
    // fileReadCorruptFile, one nested too deep or with too many attributes on an element
    // xmlTooComplex, a text past ImportSizeLimits cellTooLong.
    static QList<WorkbookSheetReference> readWorkbookSheets(const ZipPackageReader& package);
    static QHash<QString, QString> readWorkbookRelationships(const ZipPackageReader& package);
    // More than maximumStrings entries throw tooManySharedStrings as soon as they are met.
    static QStringList readSharedStrings(
        const ZipPackageReader& package, qsizetype maximumStrings = ImportSizeLimits::maximumSharedStrings);
    static QList<ParsedWorksheet> parseWorksheets(const QList<WorkbookSheetReference>& sheets,
        const QHash<QString, QString>& relationships, const ZipPackageReader& package,
        const QStringList& sharedStrings);
    static QHash<CellAddress, QString> readHyperlinks(const ZipPackageReader& package, const QString& partPath);
    // Throws fileReadNoSuchFile for a missing part, fileReadCorruptFile for a broken one.
    static SheetCells readWorksheetCells(const ZipPackageReader& package, const QString& partPath,
        const QStringList& sharedStrings, const QHash<CellAddress, QString>& hyperlinks);

    // "A1" or "A1:B2" (rectangle row by row); nothing when unreadable or above 10000 cells.
    static QList<CellAddress> cellAddresses(const QString& reference);
    static bool isURLWithScheme(const QString& text);
    // The package path of a worksheet relationship target, or none outside the package.
    static std::optional<QString> worksheetPartPath(const QString& target);
};

} // namespace zavovoz
