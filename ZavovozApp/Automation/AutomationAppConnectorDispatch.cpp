#include "Automation/AutomationAppConnector.h"

#include "Automation/AutomationAppConnectorError.h"
#include "Automation/AutomationHTTPRequestError.h"
#include "Support/TextServices.h"

#include <QJsonDocument>

namespace zavovoz {

namespace {

using ConnectorKind = AutomationAppConnectorError::Kind;
using Registry = AutomationAppRegistry;

constexpr qsizetype failureDetailLimit = 500;
constexpr qsizetype postHogSummaryRows = 20;

AutomationAppRenderedRequest dispatchPostHog(const AutomationAction& action,
    const AutomationAppActionDefinition& definition, const AutomationRunTrigger& trigger,
    const QHash<AutomationRunContextKey, QString>& stepOutputs,
    const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs, const Workbook& workbook)
{
    using Connector = AutomationAppConnector;
    const Connector::PostHogAction kind = Connector::postHogAction(definition.id);
    const Connector::InputValues values
        = Registry::renderedInputValues(action, definition, trigger, stepOutputs, triggerOutputs, workbook);
    const QString connection = Registry::resolvedConnectionID(definition.appID, action.appConnectionID);
    AutomationHTTPRequest request;
    request.method = AutomationHTTPMethod::post;
    const AutomationHTTPRenderedHeader json[]
        = { { QStringLiteral("Content-Type"), QStringLiteral("application/json") },
              { QStringLiteral("Accept"), QStringLiteral("application/json") } };
    if (kind == Connector::PostHogAction::fetchUserEvents) {
        request.body = Connector::postHogEventsQueryBody(values);
        request.url = Connector::postHogQueryURL(connection);
        const QString key = Connector::postHogPersonalAPIKey(connection);
        request.headers = { { QStringLiteral("Authorization"), QStringLiteral("Bearer ") + key }, json[0], json[1] };
    } else {
        const QJsonObject properties = Connector::postHogProperties(values.value(Registry::propertiesInputID));
        const auto groupsText = values.constFind(Registry::groupsInputID);
        const std::optional<QJsonObject> groups = Connector::postHogGroups(
            groupsText == values.constEnd() ? std::nullopt : std::optional<QString>(*groupsText));
        request.body = Connector::postHogCaptureBody(kind, values, properties, groups, connection);
        request.url = Connector::postHogCaptureURL(Connector::postHogRegion(connection));
        request.headers = { json[0], json[1] };
    }
    return { request, Connector::postHogFormattedInput(definition, values) };
}

// A decoded JSON value as one line of the events summary.
QString dispatchValueText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return {};
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return Registry::jsonScalarText(value);
}

std::optional<QString> postHogEventsSummary(const QString& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue columnsValue = document.object().value(QLatin1String("columns"));
    const QJsonValue resultsValue = document.object().value(QLatin1String("results"));
    if (!columnsValue.isArray() || !resultsValue.isArray())
        return std::nullopt;
    QStringList columns;
    for (const QJsonValue& column : columnsValue.toArray()) {
        if (!column.isString())
            return std::nullopt;
        columns.append(column.toString());
    }
    const QJsonArray results = resultsValue.toArray();
    for (const QJsonValue& row : results) {
        if (!row.isArray())
            return std::nullopt;
    }
    if (results.isEmpty())
        return QStringLiteral("PostHog returned no matching events.");
    QStringList rows;
    for (qsizetype r = 0; r < std::min(results.size(), postHogSummaryRows); ++r) {
        const QJsonArray row = results.at(r).toArray();
        QStringList lines;
        for (qsizetype c = 0; c < columns.size(); ++c)
            lines.append(
                columns.at(c) + QStringLiteral(": ") + (c < row.size() ? dispatchValueText(row.at(c)) : QString()));
        rows.append(lines.join(QLatin1Char('\n')));
    }
    return QStringLiteral("PostHog user events\n\n") + rows.join(QStringLiteral("\n\n"));
}

const AutomationAppConnectorError* dispatchConnectorError(const std::exception& error)
{
    return dynamic_cast<const AutomationAppConnectorError*>(&error);
}

const AutomationHTTPRequestError* dispatchHTTPError(const std::exception& error)
{
    return dynamic_cast<const AutomationHTTPRequestError*>(&error);
}

// The error's own sentence, else the app's last resort.
QString dispatchDescribedOr(const std::exception& error, const QString& fallback)
{
    if (const auto* described = dynamic_cast<const ZavovozError*>(&error);
        described && !described->description().isEmpty())
        return described->description();
    return fallback;
}

// What one app says about a step's own inputs; a kind the app has no sentence for falls through
// to the error's own description.
struct DispatchInputTexts {
    QString appName;
    std::optional<QString> missingAPIKey;
    std::optional<QString> missingProjectID;
    bool saysInvalidJSON = false;
    bool saysInvalidInput = false;
};

std::optional<QString> dispatchInputMessage(const std::exception& error, const DispatchInputTexts& texts)
{
    const AutomationAppConnectorError* connector = dispatchConnectorError(error);
    if (!connector)
        return std::nullopt;
    switch (connector->kind()) {
    case ConnectorKind::missingRequiredInput:
        return QStringLiteral("Enter ") + connector->label();
    case ConnectorKind::invalidJSON:
        if (texts.saysInvalidJSON)
            return QStringLiteral("Enter valid JSON in ") + connector->label();
        return std::nullopt;
    case ConnectorKind::invalidInput:
        if (texts.saysInvalidInput)
            return QStringLiteral("Enter valid ") + connector->label();
        return std::nullopt;
    case ConnectorKind::missingAPIKey:
        return texts.missingAPIKey;
    case ConnectorKind::missingProjectID:
        return texts.missingProjectID;
    case ConnectorKind::missingTriggerRecord:
        return QStringLiteral("Choose a record to test");
    case ConnectorKind::unknownAction:
        return QStringLiteral("Choose a ") + texts.appName + QStringLiteral(" request");
    }
    return std::nullopt;
}

} // namespace

AutomationAppRenderedRequest AutomationAppConnector::renderRequest(const AutomationAction& action,
    const AutomationRunTrigger& trigger, const QHash<AutomationRunContextKey, QString>& stepOutputs,
    const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs, const Workbook& workbook)
{
    const QString appID = Registry::resolvedAppID(action.appID);
    const QString actionID = Registry::resolvedActionID(appID, action.appActionID);
    const std::optional<AutomationAppDefinition> app = Registry::app(appID);
    if (!app)
        throw AutomationAppConnectorError(ConnectorKind::unknownAction);
    const std::optional<AutomationAppActionDefinition> definition = Registry::action(app->id, actionID);
    if (!definition)
        throw AutomationAppConnectorError(ConnectorKind::unknownAction);
    if (app->id == Registry::postHogAppID)
        return dispatchPostHog(action, *definition, trigger, stepOutputs, triggerOutputs, workbook);
    if (app->id != Registry::quorvaneAppID)
        throw AutomationAppConnectorError(ConnectorKind::unknownAction);
    const QuorvaneAction kind = quorvaneAction(definition->id);
    const QString connection = Registry::resolvedConnectionID(definition->appID, action.appConnectionID);
    const std::optional<QString> key = quorvaneAPIKey(connection);
    const QString trimmedKey = key ? TextServices::trimmed(*key) : QString();
    if (trimmedKey.isEmpty())
        throw AutomationAppConnectorError(ConnectorKind::missingAPIKey);
    const InputValues values
        = Registry::renderedInputValues(action, *definition, trigger, stepOutputs, triggerOutputs, workbook);
    return { quorvaneRequest(kind, values, trimmedKey), quorvaneFormattedInput(*definition, values) };
}

QString AutomationAppConnector::outputText(const AutomationHTTPResponse& response, QStringView appID)
{
    const QString app = Registry::resolvedAppID(appID);
    const QString body = TextServices::trimmed(response.body);
    if (app == Registry::postHogAppID) {
        if (body.isEmpty())
            return QStringLiteral("PostHog accepted the request.");
        return postHogEventsSummary(body).value_or(body);
    }
    if (app == Registry::quorvaneAppID)
        return body.isEmpty() ? QStringLiteral("Quorvane returned an empty result.") : body;
    return response.body;
}

QString AutomationAppConnector::errorMessage(const std::exception& error, QStringView appID)
{
    const QString app = Registry::resolvedAppID(appID);
    if (app == Registry::postHogAppID)
        return postHogErrorMessage(error);
    if (app == Registry::redditAppID)
        return redditErrorMessage(error);
    if (app == Registry::quorvaneAppID)
        return quorvaneErrorMessage(error);
    return dispatchDescribedOr(error, QStringLiteral("App action could not run"));
}

QString AutomationAppConnector::postHogErrorMessage(const std::exception& error)
{
    const DispatchInputTexts texts { QStringLiteral("PostHog"), QStringLiteral("Add a PostHog API key"),
        QStringLiteral("Enter PostHog project ID"), true, false };
    if (const std::optional<QString> text = dispatchInputMessage(error, texts))
        return *text;
    if (const AutomationHTTPRequestError* http = dispatchHTTPError(error)) {
        if (http->kind() == AutomationHTTPRequestError::Kind::unsuccessfulStatus)
            return QStringLiteral("PostHog rejected the request with status ") + QString::number(http->statusCode());
        if (http->kind() == AutomationHTTPRequestError::Kind::timeout)
            return QStringLiteral("PostHog did not respond in time");
    }
    return dispatchDescribedOr(error, QStringLiteral("PostHog could not run"));
}

QString AutomationAppConnector::redditErrorMessage(const std::exception& error)
{
    const DispatchInputTexts texts { QStringLiteral("Reddit"), {}, {}, false, true };
    if (const std::optional<QString> text = dispatchInputMessage(error, texts))
        return *text;
    if (const auto* cloud = dynamic_cast<const AutomationRedditSearchError*>(&error)) {
        switch (cloud->kind()) {
        case AutomationRedditSearchError::Kind::server:
            if (cloud->code() == QLatin1String("reddit_not_connected")
                || cloud->code() == QLatin1String("reddit_auth_expired"))
                return QStringLiteral("Connect a Reddit account");
            if (cloud->code() == QLatin1String("reddit_scope_required"))
                return QStringLiteral("Reconnect Reddit account");
            break;
        case AutomationRedditSearchError::Kind::notConnected:
            return QStringLiteral("Sign in to Zavovoz Cloud first");
        case AutomationRedditSearchError::Kind::other:
            break;
        }
        // The service may send an error without words; a failure is never shown as an empty line.
        const std::optional<QString>& message = cloud->message();
        return message && !message->trimmed().isEmpty() ? *message : QStringLiteral("Reddit could not run");
    }
    return dispatchDescribedOr(error, QStringLiteral("Reddit could not run"));
}

QString AutomationAppConnector::quorvaneErrorMessage(const std::exception& error)
{
    const DispatchInputTexts texts { QStringLiteral("Quorvane"), QStringLiteral("Add a Quorvane API key"), {}, false,
        true };
    if (const std::optional<QString> text = dispatchInputMessage(error, texts))
        return *text;
    if (const AutomationHTTPRequestError* http = dispatchHTTPError(error)) {
        if (http->kind() == AutomationHTTPRequestError::Kind::unsuccessfulStatus) {
            QString text
                = QStringLiteral("Quorvane rejected the request with status ") + QString::number(http->statusCode());
            if (const std::optional<QString> detail = failureDetail(http->body()))
                text += QStringLiteral(": ") + *detail;
            return text;
        }
        if (http->kind() == AutomationHTTPRequestError::Kind::timeout)
            return QStringLiteral("Quorvane did not respond in time");
    }
    return dispatchDescribedOr(error, QStringLiteral("Quorvane could not run"));
}

std::optional<QString> AutomationAppConnector::failureDetail(QStringView responseBody)
{
    const QString body = TextServices::trimmed(responseBody);
    if (body.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return AutomationHTTPResponse::prefix(body, failureDetailLimit);
    const QJsonObject object = document.object();
    QStringList lines;
    const std::pair<const char*, const char*> keys[]
        = { { "error", "" }, { "message", "" }, { "nextSteps", "Next steps: " }, { "next_steps", "Next steps: " } };
    for (const auto& [key, prefix] : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            continue;
        const QString text = TextServices::trimmed(value.toString());
        if (text.isEmpty())
            continue;
        const QString lower = text.toLower();
        const bool repeated = std::any_of(
            lines.cbegin(), lines.cend(), [&lower](const QString& line) { return line.toLower().contains(lower); });
        if (!repeated)
            lines.append(QString::fromLatin1(prefix) + text);
    }
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char(' '));
}

std::optional<QString> AutomationAppConnector::failedResponseBody(const std::exception& error)
{
    if (const AutomationHTTPRequestError* http = dispatchHTTPError(error))
        return http->responseBody();
    return std::nullopt;
}

} // namespace zavovoz
