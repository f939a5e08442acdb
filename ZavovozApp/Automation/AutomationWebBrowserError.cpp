/*
 * Turns the reason a page read failed into one fixed sentence and hands it to the base error,
 * while the kind itself is kept for callers that branch on it.
 */
#include "Automation/AutomationWebBrowserError.h"

namespace zavovoz {

namespace {

QString browserErrorDescription(AutomationWebBrowserError::Kind kind)
{
    using Kind = AutomationWebBrowserError::Kind;
    switch (kind) {
    case Kind::emptyRequest:
        return QStringLiteral("Browser request is empty");
    case Kind::requestFailed:
        return QStringLiteral("Browser request failed");
    case Kind::timeout:
        return QStringLiteral("Browser request timed out");
    case Kind::extractionFailed:
        return QStringLiteral("Browser response could not be extracted");
    case Kind::unsupportedURLScheme:
        return QStringLiteral("Browser can only read http and https pages");
    }
    return {};
}

} // namespace

// The sentence comes from the parameter because the base is initialised before m_kind has a value.
AutomationWebBrowserError::AutomationWebBrowserError(Kind kind)
    : ZavovozError(browserErrorDescription(kind))
    , m_kind(kind)
{
}

} // namespace zavovoz
