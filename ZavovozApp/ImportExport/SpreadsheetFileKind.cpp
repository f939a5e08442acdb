#include "ImportExport/SpreadsheetFileKind.h"

#include <QFileInfo>

namespace zavovoz {

SpreadsheetFileKind spreadsheetFileKind(const QUrl& url)
{
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (extension == QLatin1String("csv") || extension == QLatin1String("tsv"))
        return SpreadsheetFileKind::delimitedText;
    if (extension == QLatin1String("xlsx") || extension == QLatin1String("xlsm"))
        return SpreadsheetFileKind::excelWorkbook;
    if (extension == QLatin1String("brisoljson"))
        return SpreadsheetFileKind::projectDocument;
    return SpreadsheetFileKind::unsupported;
}

bool isImportableSpreadsheetFile(const QUrl& url)
{
    const SpreadsheetFileKind kind = spreadsheetFileKind(url);
    return kind == SpreadsheetFileKind::delimitedText || kind == SpreadsheetFileKind::excelWorkbook;
}

} // namespace zavovoz
