#include "ImportExport/SpreadsheetFileImport.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/ImportedFormulas.h"
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/XLSXWorkbookReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace zavovoz {

namespace {

constexpr double parseShare = 0.5;

const QString excelNotice = QStringLiteral("This app supports lightweight Excel editing. Some advanced Excel "
                                           "features, including macros, may not be preserved.");

} // namespace

ImportedSpreadsheet SpreadsheetFileImport::importSpreadsheetFile(const QUrl& url, const ReadListener& onRead)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    const QString extension = info.suffix().toLower();
    const auto report = [&](qint64 records, double share) {
        if (onRead)
            onRead(records, share);
    };
    if (extension == QLatin1String("xlsx") || extension == QLatin1String("xlsm")) {
        report(0, 0);
        Workbook workbook = XLSXWorkbookReader::read(path);
        qint64 records = 0;
        for (const SpreadsheetSheet& table : workbook.sheets())
            records += table.recordIDs().size();
        report(records, 1);
        return { std::move(workbook), excelNotice };
    }
    if (extension != QLatin1String("csv") && extension != QLatin1String("tsv"))
        throw SpreadsheetFileError(SpreadsheetFileError::Kind::fileReadUnknown, path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SpreadsheetFileError(file.exists() ? SpreadsheetFileError::Kind::fileReadUnknown
                                                 : SpreadsheetFileError::Kind::fileReadNoSuchFile,
            path);
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Text that is not UTF-8 would import with replacement characters in it.
    if (decoder.hasError())
        throw SpreadsheetFileError(SpreadsheetFileError::Kind::fileReadCorruptFile, path);
    // The parse and the building of the table each take about half of the read; the first row
    // is the header.
    const auto records = [](qint64 rows) { return std::max<qint64>(0, rows - 1); };
    const DelimitedRows rows = DelimitedTextParser::parse(
        text, std::nullopt, DelimitedTextParser::Limits::import, [&](qint64 rowsDone, qint64 done, qint64 total) {
            report(records(rowsDone), parseShare * double(done) / double(std::max<qint64>(1, total)));
        });
    report(records(rows.size()), parseShare);
    Workbook workbook
        = DelimitedTextParser::makeTable(rows, info.completeBaseName(), [&](qint64, qint64 done, qint64 total) {
              report(records(rows.size()),
                  parseShare + (1 - parseShare) * double(done) / double(std::max<qint64>(1, total)) * 0.95);
          });
    // Computed here, as the workbook reader does for its tables, so that the new project
    // stores its formulas with their values and its first row windows show them.
    ImportedFormulas::recalculate(workbook.mutableSheets());
    report(records(rows.size()), 1);
    return { std::move(workbook), std::nullopt };
}

bool SpreadsheetFileImport::isSizeRefusal(const std::exception& failure)
{
    const auto* error = dynamic_cast<const SpreadsheetFileError*>(&failure);
    if (!error)
        return false;
    switch (error->kind()) {
    case SpreadsheetFileError::Kind::tableTooLarge:
    case SpreadsheetFileError::Kind::archiveTooLarge:
    case SpreadsheetFileError::Kind::cellTooLong:
    case SpreadsheetFileError::Kind::tooManySharedStrings:
    case SpreadsheetFileError::Kind::xmlTooComplex:
        return true;
    default:
        return false;
    }
}

} // namespace zavovoz
