/*
 * Turns a decoded answer of the import service into a workbook, with record links kept apart so
 * they can be written after the tables are stored. The constructor lets each table build its own
 * sheet and copies links and warnings in their order. The two static helpers take a workbook from
 * anywhere: one flattens derived columns to text in a copy, the other counts its contents for the
 * log.
 */
#include "ImportExport/GoogleSheets/GoogleSheetsImportResult.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Support/TextServices.h"

namespace zavovoz {

GoogleSheetsImportResult::GoogleSheetsImportResult(const GoogleSheetsImportResponse& response)
{
    QList<SpreadsheetSheet> sheets;
    for (const GoogleSheetsImportResponse::Table& table : response.project.tables)
        sheets.append(table.makeSheet());
    // An absent list counts as empty. The loop keeps the temporary from value_or() alive until it
    // ends.
    for (const GoogleSheetsImportResponse::Link& link :
        response.project.links.value_or(QList<GoogleSheetsImportResponse::Link>()))
        linkReplacements.append({ link.sourceRecordId, link.sourceFieldId, link.targetRecordIds });
    workbook = Workbook(1, response.project.name, sheets, 0, {}, {});
    warnings = response.project.warnings.value_or(QList<GoogleSheetsImportResponse::Warning>());
}

Workbook GoogleSheetsImportResult::convertingLinkFieldsToText(const Workbook& workbook)
{
    Workbook converted = workbook;
    for (SpreadsheetSheet& sheet : converted.mutableSheets()) {
        QMap<qint64, SheetColumnType>& types = sheet.mutableColumnTypes();
        for (auto it = types.begin(); it != types.end(); ++it) {
            if (!capabilities(it.value()).derived)
                continue;
            // Changing the value in place keeps the iterator valid; the column's key stays as it
            // was.
            it.value() = SheetColumnType::text;
            sheet.mutableFieldOptions().remove(it.key());
        }
    }
    return converted;
}

QString GoogleSheetsImportResult::importLogSummary(const Workbook& workbook)
{
    qsizetype fields = 0;
    qsizetype records = 0;
    qsizetype cells = 0;
    for (const SpreadsheetSheet& sheet : workbook.sheets()) {
        fields += sheet.fieldIDs().size();
        records += sheet.recordIDs().size();
        // Rows count from 1, so with a header row the records start at row 2.
        const qint64 firstRow = sheet.usesHeaderRow() ? 2 : 1;
        for (auto it = sheet.cells().begin(); it != sheet.cells().end(); ++it) {
            if (it.key().row >= firstRow && !it.value().rawValue.isBlank())
                ++cells;
        }
    }
    return QStringLiteral("project=\"") + workbook.name() + QStringLiteral("\" tables=")
        + QString::number(workbook.sheets().size()) + QStringLiteral(" fields=") + QString::number(fields)
        + QStringLiteral(" records=") + QString::number(records) + QStringLiteral(" non_empty_cells=")
        + QString::number(cells);
}

} // namespace zavovoz
