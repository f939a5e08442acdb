#include "Automation/AutomationAppRegistry.h"

#include "Support/TextServices.h"

#include <QStringList>

namespace zavovoz {

namespace {

AutomationAppInputFieldDefinition optional(const char* id, const char* label)
{
    return { QString::fromUtf8(id), QString::fromUtf8(label), false };
}

AutomationAppInputFieldDefinition required(const char* id, const char* label)
{
    return { QString::fromUtf8(id), QString::fromUtf8(label), true };
}

AutomationAppActionDefinition makeAction(
    const char* id, const char* appID, const char* displayName, QList<AutomationAppInputFieldDefinition> inputs)
{
    return { QString::fromUtf8(id), QString::fromUtf8(appID), QString::fromUtf8(displayName), std::move(inputs) };
}

QList<AutomationAppDefinition> makeApps()
{
    const AutomationAppDefinition quorvane { QStringLiteral("quorvane"), QStringLiteral("Quorvane"),
        {
            makeAction("quorvane.companySearch", "quorvane", "Company search",
                {
                    optional("searchMode", "Search mode"),
                    optional("query", "Name or org number"),
                    optional("country", "Country"),
                    optional("industries", "Industry codes"),
                    optional("locationType", "Location type"),
                    optional("locationName", "Location name"),
                    optional("locationCountry", "Location country"),
                    optional("minRevenue", "Minimum revenue"),
                    optional("maxRevenue", "Maximum revenue"),
                    optional("minEmployees", "Minimum employees"),
                    optional("maxEmployees", "Maximum employees"),
                    optional("excludeHolding", "Exclude holding"),
                    optional("excludeENK", "Exclude ENK"),
                    optional("sortBy", "Sort by"),
                    optional("sortDirection", "Sort direction"),
                    optional("limit", "Limit"),
                    optional("offset", "Offset"),
                }),
            makeAction("quorvane.startEnrichment", "quorvane", "Start enrichment job",
                {
                    required("output", "Output"),
                    required("companyName", "Company name"),
                    required("countryCode", "Country code"),
                    required("personName", "Person name"),
                    optional("role", "Role"),
                    optional("companyWebsite", "Company website"),
                    optional("companyOrgNumber", "Company org number"),
                    optional("webhookURL", "Webhook URL"),
                    optional("source", "Source"),
                }),
            makeAction(
                "quorvane.checkEnrichmentJob", "quorvane", "Check enrichment job", { required("jobID", "Job ID") }),
            makeAction("quorvane.radarFeed", "quorvane", "Radar feed",
                {
                    optional("limit", "Limit"),
                    optional("cursor", "Cursor"),
                    optional("signalType", "Signal type"),
                    optional("orgNumber", "Org number"),
                    optional("since", "Since"),
                }),
            makeAction("quorvane.radarSubscriptions", "quorvane", "Radar subscriptions", {}),
        } };
    const AutomationAppDefinition reddit { QStringLiteral("reddit"), QStringLiteral("Reddit"),
        {
            makeAction("reddit.search_posts", "reddit", "Search posts",
                {
                    required("query", "Query"),
                    optional("subreddit", "Subreddit"),
                    optional("sort", "Sort"),
                    optional("time", "Time"),
                    optional("limit", "Limit"),
                }),
        } };
    const AutomationAppDefinition postHog { QStringLiteral("posthog"), QStringLiteral("PostHog"),
        {
            makeAction("posthog.fetch_user_events", "posthog", "Fetch user events",
                {
                    required("distinctId", "User ID"),
                    optional("event", "Event name"),
                    optional("lookbackDays", "Last days"),
                    optional("limit", "Max events"),
                }),
            makeAction("posthog.track_event", "posthog", "Send event (advanced)",
                {
                    required("event", "Event"),
                    required("distinctId", "Distinct ID"),
                    optional("properties", "Properties (JSON)"),
                    optional("groups", "Groups (JSON)"),
                }),
            makeAction("posthog.identify_user", "posthog", "Identify user (advanced)",
                {
                    required("distinctId", "Distinct ID"),
                    optional("properties", "Properties (JSON)"),
                    optional("groups", "Groups (JSON)"),
                }),
        } };
    return { quorvane, reddit, postHog };
}

} // namespace

const QStringList& AutomationAppRegistry::companySearchFilterInputIDs()
{
    static const QStringList ids { QStringLiteral("industries"), QStringLiteral("locations"),
        QStringLiteral("locationName"), QStringLiteral("minRevenue"), QStringLiteral("maxRevenue"),
        QStringLiteral("minEmployees"), QStringLiteral("maxEmployees") };
    return ids;
}

const QList<AutomationAppDefinition>& AutomationAppRegistry::apps()
{
    static const QList<AutomationAppDefinition> catalogue = makeApps();
    return catalogue;
}

std::optional<AutomationAppDefinition> AutomationAppRegistry::app(QStringView appID)
{
    for (const AutomationAppDefinition& app : apps()) {
        if (app.id == appID)
            return app;
    }
    return std::nullopt;
}

std::optional<AutomationAppActionDefinition> AutomationAppRegistry::action(QStringView appID, QStringView actionID)
{
    const QString app = resolvedAppID(appID);
    const QString resolved = resolvedActionID(app, actionID);
    if (app == quorvaneAppID && resolved == enrichCompanyActionID)
        return makeAction("quorvane.enrichCompany", "quorvane", "Enrich company (legacy)",
            { required("companyName", "Company name") });
    const std::optional<AutomationAppDefinition> definition = AutomationAppRegistry::app(app);
    if (!definition)
        return std::nullopt;
    for (const AutomationAppActionDefinition& candidate : definition->actions) {
        if (candidate.id == resolved)
            return candidate;
    }
    return std::nullopt;
}

QString AutomationAppRegistry::resolvedAppID(QStringView appID)
{
    const QString trimmed = TextServices::trimmed(appID);
    return trimmed.isEmpty() ? quorvaneAppID : trimmed;
}

QString AutomationAppRegistry::resolvedActionID(QStringView appID, QStringView actionID)
{
    const QString trimmed = TextServices::trimmed(actionID);
    return trimmed.isEmpty() ? defaultActionID(resolvedAppID(appID)) : trimmed;
}

QString AutomationAppRegistry::resolvedConnectionID(QStringView appID, QStringView connectionID)
{
    return connectionID.isEmpty() ? defaultConnectionID(resolvedAppID(appID)) : connectionID.toString();
}

QString AutomationAppRegistry::defaultActionID(QStringView appID)
{
    if (appID == redditAppID)
        return redditSearchActionID;
    if (appID == postHogAppID)
        return postHogFetchActionID;
    return companySearchActionID;
}

QString AutomationAppRegistry::defaultConnectionID(QStringView appID)
{
    if (appID == redditAppID)
        return QStringLiteral("reddit.default");
    if (appID == postHogAppID)
        return QStringLiteral("posthog.default");
    return QStringLiteral("quorvane.default");
}

QString AutomationAppRegistry::missingConnectionMessage(QStringView appID)
{
    const QString app = resolvedAppID(appID);
    if (app == postHogAppID)
        return QStringLiteral("Connect PostHog");
    if (app == redditAppID)
        return QStringLiteral("Connect a Reddit account");
    if (app == quorvaneAppID)
        return QStringLiteral("Add a Quorvane API key");
    return QStringLiteral("Add app connection");
}

} // namespace zavovoz
