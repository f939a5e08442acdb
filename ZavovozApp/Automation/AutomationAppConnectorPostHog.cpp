#include "Automation/AutomationAppConnector.h"

#include "Automation/AutomationAppConnectorError.h"
#include "Support/TextServices.h"

#include <QJsonDocument>
#include <QUrl>

namespace zavovoz {

namespace {

using ConnectorKind = AutomationAppConnectorError::Kind;
using Registry = AutomationAppRegistry;

std::optional<QString> postHogInput(const AutomationAppConnector::InputValues& values, const QString& id)
{
    const auto found = values.constFind(id);
    if (found == values.constEnd())
        return std::nullopt;
    return *found;
}

QString postHogTrimmedInput(const AutomationAppConnector::InputValues& values, const QString& id)
{
    return TextServices::trimmed(values.value(id));
}

// The setting when it is not blank, else the built-in origin; without a trailing "/".
QString postHogHost(const char* variable, const char* builtIn)
{
    QString host = TextServices::trimmed(qEnvironmentVariable(variable));
    if (host.isEmpty())
        host = QString::fromLatin1(builtIn);
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

bool postHogIsUS(QStringView region) { return TextServices::trimmed(region).toLower() == QLatin1String("us"); }

} // namespace

AutomationAppConnector::PostHogAction AutomationAppConnector::postHogAction(QStringView actionID)
{
    if (actionID == Registry::postHogFetchActionID)
        return PostHogAction::fetchUserEvents;
    if (actionID == Registry::postHogTrackActionID)
        return PostHogAction::trackEvent;
    if (actionID == Registry::postHogIdentifyActionID)
        return PostHogAction::identifyUser;
    throw AutomationAppConnectorError(ConnectorKind::unknownAction);
}

qint64 AutomationAppConnector::clampedIntegerInput(
    const std::optional<QString>& text, qint64 fallback, qint64 minimum, qint64 maximum)
{
    const std::optional<qint64> value = decimalIntegerInput(text ? TextServices::trimmed(*text) : QString());
    return value ? std::clamp(*value, minimum, maximum) : fallback;
}

QString AutomationAppConnector::postHogEventsQueryBody(const InputValues& inputValues)
{
    const QString distinctID = postHogTrimmedInput(inputValues, Registry::distinctIdInputID);
    if (distinctID.isEmpty())
        throw AutomationAppConnectorError(ConnectorKind::missingRequiredInput, QStringLiteral("User ID"));
    const QString event = postHogTrimmedInput(inputValues, Registry::eventInputID);
    const qint64 lookbackDays
        = clampedIntegerInput(postHogInput(inputValues, Registry::lookbackDaysInputID), 30, 1, 365);
    const qint64 limit = clampedIntegerInput(postHogInput(inputValues, Registry::limitInputID), 20, 1, 100);
    QStringList conditions { QStringLiteral("distinct_id = ") + hogQLStringLiteral(distinctID),
        QStringLiteral("timestamp >= now() - INTERVAL ") + QString::number(lookbackDays) + QStringLiteral(" DAY") };
    if (!event.isEmpty())
        conditions.append(QStringLiteral("event = ") + hogQLStringLiteral(event));
    const QString query = QStringLiteral("SELECT timestamp, event, distinct_id, properties\nFROM events\nWHERE ")
        + conditions.join(QStringLiteral(" AND ")) + QStringLiteral("\nORDER BY timestamp DESC\nLIMIT ")
        + QString::number(limit);
    const QJsonObject body { { QStringLiteral("query"),
                                 QJsonObject { { QStringLiteral("kind"), QStringLiteral("HogQLQuery") },
                                     { QStringLiteral("query"), query } } },
        { QStringLiteral("name"), QStringLiteral("zavovoz fetch user events") } };
    return jsonText(body);
}

QString AutomationAppConnector::postHogQueryURL(QStringView connectionID)
{
    const std::optional<QString> projectID = postHogProjectID(connectionID);
    const QString trimmed = projectID ? TextServices::trimmed(*projectID) : QString();
    if (trimmed.isEmpty())
        throw AutomationAppConnectorError(ConnectorKind::missingProjectID);
    // The project ID is the user's own setting; it keeps "/" as written.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(trimmed, "!$&'()*+,;=:@/"));
    const QString host = postHogIsUS(postHogRegion(connectionID))
        ? postHogHost(postHogUSAPIBaseURLVariable, "https://us.posthog.com")
        : postHogHost(postHogEUAPIBaseURLVariable, "https://eu.posthog.com");
    return host + QStringLiteral("/api/projects/") + (encoded.isEmpty() ? trimmed : encoded)
        + QStringLiteral("/query/");
}

QString AutomationAppConnector::postHogPersonalAPIKey(QStringView connectionID)
{
    const std::optional<QString> key = postHogCredential(personalAPIKeyName, connectionID);
    const QString trimmed = key ? TextServices::trimmed(*key) : QString();
    if (trimmed.isEmpty())
        throw AutomationAppConnectorError(ConnectorKind::missingAPIKey);
    return trimmed;
}

QJsonObject AutomationAppConnector::jsonObjectInput(const QString& text, const QString& label)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AutomationAppConnectorError(ConnectorKind::invalidJSON, label);
    return document.object();
}

QJsonObject AutomationAppConnector::postHogProperties(const std::optional<QString>& text)
{
    if (!text || TextServices::isBlank(*text))
        return {};
    return jsonObjectInput(*text, QStringLiteral("Properties"));
}

std::optional<QJsonObject> AutomationAppConnector::postHogGroups(const std::optional<QString>& text)
{
    if (!text || TextServices::isBlank(*text))
        return std::nullopt;
    return jsonObjectInput(*text, QStringLiteral("Groups"));
}

QString AutomationAppConnector::postHogCaptureBody(PostHogAction action, const InputValues& inputValues,
    const QJsonObject& properties, const std::optional<QJsonObject>& groups, QStringView connectionID)
{
    const std::optional<QString> token = postHogCredential(projectTokenName, connectionID);
    const QString trimmedToken = token ? TextServices::trimmed(*token) : QString();
    if (trimmedToken.isEmpty())
        throw AutomationAppConnectorError(ConnectorKind::missingAPIKey);
    if (action == PostHogAction::fetchUserEvents)
        throw AutomationAppConnectorError(ConnectorKind::unknownAction);
    QString event = QStringLiteral("$identify");
    if (action == PostHogAction::trackEvent) {
        event = postHogTrimmedInput(inputValues, Registry::eventInputID);
        if (event.isEmpty())
            throw AutomationAppConnectorError(ConnectorKind::missingRequiredInput, QStringLiteral("Event"));
    }
    const QString distinctID = postHogTrimmedInput(inputValues, Registry::distinctIdInputID);
    if (distinctID.isEmpty())
        throw AutomationAppConnectorError(ConnectorKind::missingRequiredInput, QStringLiteral("Distinct ID"));
    QJsonObject eventProperties
        = action == PostHogAction::trackEvent ? properties : QJsonObject { { QStringLiteral("$set"), properties } };
    if (groups)
        eventProperties.insert(QStringLiteral("$groups"), *groups);
    QJsonObject body { { QStringLiteral("api_key"), trimmedToken }, { QStringLiteral("event"), event },
        { QStringLiteral("distinct_id"), distinctID } };
    if (!eventProperties.isEmpty())
        body.insert(QStringLiteral("properties"), eventProperties);
    return jsonText(body);
}

QString AutomationAppConnector::postHogCaptureURL(QStringView region)
{
    const QString host = postHogIsUS(region) ? postHogHost(postHogUSCaptureBaseURLVariable, "https://us.i.posthog.com")
                                             : postHogHost(postHogEUCaptureBaseURLVariable, "https://eu.i.posthog.com");
    return host + QStringLiteral("/i/v0/e/");
}

QString AutomationAppConnector::postHogFormattedInput(
    const AutomationAppActionDefinition& action, const InputValues& inputValues)
{
    QStringList lines;
    for (const AutomationAppInputFieldDefinition& field : action.inputFields) {
        const QString value = postHogTrimmedInput(inputValues, field.id);
        lines.append(field.label + QStringLiteral(": ") + (value.isEmpty() ? QStringLiteral("(empty)") : value));
    }
    QString text = QStringLiteral("PostHog\nRequest: ") + action.displayName + QLatin1Char('\n');
    return text + lines.join(QLatin1Char('\n'));
}

} // namespace zavovoz
