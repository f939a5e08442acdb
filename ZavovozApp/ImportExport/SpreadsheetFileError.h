#pragma once
// Failures of reading and writing spreadsheet files (CSV, TSV, XLSX). The description is
// a fixed sentence; the path, when known, rides along for logs and alerts.

#include "Support/ZavovozError.h"

#include <QString>

namespace zavovoz {

class SpreadsheetFileError : public ZavovozError {
public:
    enum class Kind {
        fileReadNoSuchFile,
        fileReadCorruptFile,
        fileReadUnknown,
        fileReadUnsupportedScheme,
        fileWriteUnknown,
        archiveEntryOutsideFolder,
        archiveTooLarge,
        tableTooLarge,
        cellTooLong,
        tooManySharedStrings,
        xmlTooComplex,
    };

    explicit SpreadsheetFileError(Kind kind, QString path = {});

    Kind kind() const noexcept { return m_kind; }
    const QString& path() const noexcept { return m_path; }

    static QString describe(Kind kind);

private:
    Kind m_kind;
    QString m_path;
};

} // namespace zavovoz
