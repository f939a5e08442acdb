#include "Automation/AutomationAppConnector.h"

#include "Automation/AutomationAppConnectorError.h"
#include "Support/TextServices.h"

#include <utility>

namespace zavovoz {

namespace {

using ConnectorKind = AutomationAppConnectorError::Kind;
using Registry = AutomationAppRegistry;

QString redditTrimmedInput(const AutomationAppConnector::InputValues& values, const QString& id)
{
    return TextServices::trimmed(values.value(id));
}

QJsonObject redditPostObject(const AutomationRedditPost& post)
{
    return { { QStringLiteral("author"), post.author }, { QStringLiteral("created_utc"), post.created_utc },
        { QStringLiteral("id"), post.id }, { QStringLiteral("num_comments"), post.num_comments },
        { QStringLiteral("permalink"), post.permalink }, { QStringLiteral("score"), post.score },
        { QStringLiteral("selftext"), post.selftext }, { QStringLiteral("subreddit"), post.subreddit },
        { QStringLiteral("title"), post.title }, { QStringLiteral("url"), post.url } };
}

} // namespace

AutomationRedditSearchError::AutomationRedditSearchError(Kind kind, QString code, std::optional<QString> message)
    : ZavovozError(message.value_or(QString()))
    , m_kind(kind)
    , m_code(std::move(code))
    , m_message(std::move(message))
{
}

AutomationRedditSearchError AutomationRedditSearchError::server(QString code, QString message)
{
    return AutomationRedditSearchError(Kind::server, std::move(code), std::move(message));
}

AutomationRedditSearchError AutomationRedditSearchError::notConnected(QString message)
{
    return AutomationRedditSearchError(Kind::notConnected, {}, std::move(message));
}

AutomationRedditSearchError AutomationRedditSearchError::other(std::optional<QString> message)
{
    return AutomationRedditSearchError(Kind::other, {}, std::move(message));
}

AutomationAppRenderedRedditSearch AutomationAppConnector::renderRedditSearch(const AutomationAction& action,
    const AutomationRunTrigger& trigger, const QHash<AutomationRunContextKey, QString>& stepOutputs,
    const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs, const Workbook& workbook)
{
    const QString appID = Registry::resolvedAppID(action.appID);
    const QString actionID = Registry::resolvedActionID(appID, action.appActionID);
    if (appID != Registry::redditAppID || actionID != Registry::redditSearchActionID)
        throw AutomationAppConnectorError(ConnectorKind::unknownAction);
    const std::optional<AutomationAppActionDefinition> definition = Registry::action(appID, actionID);
    if (!definition)
        throw AutomationAppConnectorError(ConnectorKind::unknownAction);
    const InputValues values
        = Registry::renderedInputValues(action, *definition, trigger, stepOutputs, triggerOutputs, workbook);

    AutomationRedditSearchRequest request;
    request.query = redditTrimmedInput(values, Registry::queryInputID);
    if (request.query.isEmpty())
        throw AutomationAppConnectorError(ConnectorKind::missingRequiredInput, QStringLiteral("Query"));
    request.subreddit = optionalTextInput(values.value(Registry::subredditInputID));
    request.sort = redditTrimmedInput(values, Registry::sortInputID);
    if (request.sort.isEmpty())
        request.sort = QStringLiteral("relevance");
    static const QStringList sorts { QStringLiteral("relevance"), QStringLiteral("hot"), QStringLiteral("top"),
        QStringLiteral("new"), QStringLiteral("comments") };
    if (!sorts.contains(request.sort))
        throw AutomationAppConnectorError(ConnectorKind::invalidInput, QStringLiteral("Sort"));
    request.time = redditTrimmedInput(values, Registry::timeInputID);
    if (request.time.isEmpty())
        request.time = QStringLiteral("month");
    static const QStringList times { QStringLiteral("hour"), QStringLiteral("day"), QStringLiteral("week"),
        QStringLiteral("month"), QStringLiteral("year"), QStringLiteral("all") };
    if (!times.contains(request.time))
        throw AutomationAppConnectorError(ConnectorKind::invalidInput, QStringLiteral("Time"));
    const auto limit = values.constFind(Registry::limitInputID);
    request.limit = redditLimitInput(limit == values.constEnd() ? std::nullopt : std::optional<QString>(*limit));
    return { request, redditFormattedInput(*definition, values) };
}

qint64 AutomationAppConnector::redditLimitInput(const std::optional<QString>& text)
{
    const QString trimmed = text ? TextServices::trimmed(*text) : QString();
    if (trimmed.isEmpty())
        return 10;
    // Out of range is refused, not clamped.
    const std::optional<qint64> value = decimalIntegerInput(trimmed);
    if (!value || *value < 1 || *value > 100)
        throw AutomationAppConnectorError(ConnectorKind::invalidInput, QStringLiteral("Limit"));
    return *value;
}

QString AutomationAppConnector::redditFormattedInput(
    const AutomationAppActionDefinition& action, const InputValues& inputValues)
{
    QStringList lines;
    for (const AutomationAppInputFieldDefinition& field : action.inputFields) {
        if (const std::optional<QString> line = previewLine(field, inputValues))
            lines.append(*line);
    }
    return QStringLiteral("Reddit\nRequest: ") + action.displayName + QLatin1Char('\n')
        + (lines.isEmpty() ? QStringLiteral("Inputs: none") : lines.join(QLatin1Char('\n')));
}

QString AutomationAppConnector::redditSearchOutput(const AutomationRedditSearchResponse& response)
{
    QJsonArray posts;
    for (const AutomationRedditPost& post : response.posts)
        posts.append(redditPostObject(post));
    return jsonText(QJsonObject { { QStringLiteral("posts"), posts } }, JSONLayout::pretty);
}

} // namespace zavovoz
