#include "ImportExport/SpreadsheetFileError.h"

#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/XmlByteReader.h"

#include <QLocale>

namespace zavovoz {

SpreadsheetFileError::SpreadsheetFileError(Kind kind, QString path)
    : ZavovozError(describe(kind))
    , m_kind(kind)
    , m_path(std::move(path))
{
}

QString SpreadsheetFileError::describe(Kind kind)
{
    switch (kind) {
    case Kind::fileReadNoSuchFile:
        return QStringLiteral("The file doesn't exist.");
    case Kind::fileReadCorruptFile:
        return QStringLiteral("The file couldn't be opened because it isn't in the correct format.");
    case Kind::fileReadUnknown:
        return QStringLiteral("The file couldn't be opened.");
    case Kind::fileReadUnsupportedScheme:
        return QStringLiteral("The file couldn't be opened because the specified URL type isn't supported.");
    case Kind::fileWriteUnknown:
        return QStringLiteral("The file couldn't be saved.");
    case Kind::archiveEntryOutsideFolder:
        return QStringLiteral("The file couldn't be opened because it holds an entry whose path leaves its folder.");
    case Kind::archiveTooLarge:
        return QStringLiteral("The file couldn't be opened because its contents are larger than allowed.");
    case Kind::tableTooLarge: {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        return QStringLiteral("The file couldn't be imported because a table in it would have more than %1 "
                              "records, %2 fields or %3 cells.")
            .arg(english.toString(ImportSizeLimits::maximumRecords), english.toString(ImportSizeLimits::maximumFields),
                english.toString(ImportSizeLimits::maximumCells));
    }
    case Kind::cellTooLong: {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        return QStringLiteral("The file couldn't be imported because a cell in it would hold more than %1 characters.")
            .arg(english.toString(qint64(ImportSizeLimits::maximumCellTextLength)));
    }
    case Kind::tooManySharedStrings: {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        return QStringLiteral("The file couldn't be imported because it holds more than %1 different texts.")
            .arg(english.toString(qint64(ImportSizeLimits::maximumSharedStrings)));
    }
    case Kind::xmlTooComplex:
        return QStringLiteral("The file couldn't be opened because a part of it nests elements more than %1 deep "
                              "or gives one element more than %2 attributes.")
            .arg(XmlByteReader::maximumDepth)
            .arg(XmlByteReader::maximumAttributes);
    }
    return QStringLiteral("The file couldn't be opened.");
}

} // namespace zavovoz
