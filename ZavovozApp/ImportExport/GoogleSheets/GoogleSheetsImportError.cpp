/*
 * Chooses the text that each kind of import failure carries and hands it to the base class, so
 * that kind and description are fixed together at construction.
 */
#include "ImportExport/GoogleSheets/GoogleSheetsImportError.h"

namespace zavovoz {

namespace {

QString describe(GoogleSheetsImportError::Kind kind, const QString& message)
{
    using Kind = GoogleSheetsImportError::Kind;
    switch (kind) {
    case Kind::requestFailed:
        return message;
    case Kind::invalidURL:
        return QStringLiteral("This does not look like a Google Sheets link.");
    case Kind::serviceNotConfigured:
        return QStringLiteral("Google Sheets import is not configured.");
    // The text after the switch belongs to this kind and gives every path a return value.
    case Kind::invalidResponse:
        break;
    }
    return QStringLiteral("Zavovoz could not read the import response.");
}

} // namespace

GoogleSheetsImportError::GoogleSheetsImportError(Kind kind, QString message)
    : ZavovozError(describe(kind, message))
    , m_kind(kind)
{
}

} // namespace zavovoz
