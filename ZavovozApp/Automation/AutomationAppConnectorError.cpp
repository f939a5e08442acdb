#include "Automation/AutomationAppConnectorError.h"

#include <utility>

namespace zavovoz {

namespace {

QString connectorErrorDescription(AutomationAppConnectorError::Kind kind, const QString& label)
{
    using Kind = AutomationAppConnectorError::Kind;
    switch (kind) {
    case Kind::missingRequiredInput:
        return QStringLiteral("Enter ") + label;
    case Kind::invalidJSON:
        return QStringLiteral("Enter valid JSON for ") + label;
    case Kind::invalidInput:
        return QStringLiteral("Enter valid ") + label;
    case Kind::missingAPIKey:
        return QStringLiteral("Add a Quorvane API key");
    case Kind::missingProjectID:
        return QStringLiteral("Enter PostHog project ID");
    case Kind::missingTriggerRecord:
        return QStringLiteral("Choose a record to test");
    case Kind::unknownAction:
        return QStringLiteral("Choose a Quorvane request");
    }
    return {};
}

} // namespace

AutomationAppConnectorError::AutomationAppConnectorError(Kind kind, QString label)
    : ZavovozError(connectorErrorDescription(kind, label))
    , m_kind(kind)
    , m_label(std::move(label))
{
}

} // namespace zavovoz
