#pragma once
// A Google Sheets import turned into the application's own document: the workbook, the record
// links to write once its tables are stored (they are not in the workbook), and the service's
// warnings as they came. Also the two workbook helpers used around an import.
// A value; copy freely, any thread.

#include "ImportExport/GoogleSheets/GoogleSheetsImportResponse.h"
#include "Model/LinkedRecordReplacement.h"
#include "Model/Workbook.h"

#include <QList>
#include <QString>

namespace zavovoz {

struct GoogleSheetsImportResult {
    Workbook workbook;
    QList<LinkedRecordReplacement> linkReplacements; // one per response link, in its order
    QList<GoogleSheetsImportResponse::Warning> warnings;

    GoogleSheetsImportResult() = default;
    // Never fails; identifiers the service left out are fresh on every conversion.
    explicit GoogleSheetsImportResult(const GoogleSheetsImportResponse& response);

    // A copy in which every linked-record and lookup column is a text column without field
    // options, keeping the texts its cells hold: for storage that cannot keep record links.
    static Workbook convertingLinkFieldsToText(const Workbook& workbook);
    // "project=\"…\" tables=N fields=N records=N non_empty_cells=N" for the console trail:
    // identifier counts (padding rows included) and the non-blank cells below the header row.
    static QString importLogSummary(const Workbook& workbook);
};

} // namespace zavovoz
