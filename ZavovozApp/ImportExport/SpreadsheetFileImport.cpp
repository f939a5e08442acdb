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

const QString excelNotice = QStringLiteral("This app supports lightweight Excel editing. Some advanced Excel "
                                           "features, including macros, may not be preserved.");

} // namespace

ImportedSpreadsheet SpreadsheetFileImport::importSpreadsheetFile(const QUrl& url)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    const QString extension = info.suffix().toLower();
    if (extension == QLatin1String("xlsx") || extension == QLatin1String("xlsm"))
        return { XLSXWorkbookReader::read(path), excelNotice };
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
    Workbook workbook = DelimitedTextParser::makeTable(
        DelimitedTextParser::parse(text, std::nullopt, DelimitedTextParser::Limits::import), info.completeBaseName());
    // Computed here, as the workbook reader does for its tables, so that the new project
    // stores its formulas with their values and its first row windows show them.
    ImportedFormulas::recalculate(workbook.mutableSheets());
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
