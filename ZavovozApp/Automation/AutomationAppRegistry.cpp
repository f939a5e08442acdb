#include "Automation/AutomationAppRegistry.h"

#include "Support/TextServices.h"

#include <QStringList>

namespace zavovoz {

const QStringList& AutomationAppRegistry::companySearchFilterInputIDs()
{
    static const QStringList ids { QStringLiteral("industries"), QStringLiteral("locations"),
        QStringLiteral("locationName"), QStringLiteral("minRevenue"), QStringLiteral("maxRevenue"),
        QStringLiteral("minEmployees"), QStringLiteral("maxEmployees") };
    return ids;
}

QList<AutomationAppDefinition> AutomationAppRegistry::selectableApps()
{
    QList<AutomationAppDefinition> offered = apps();
    offered.removeIf([](const AutomationAppDefinition& app) { return app.id == postHogAppID; });
    return offered;
}

std::optional<AutomationAppDefinition> AutomationAppRegistry::app(QStringView appID)
{
    for (const AutomationAppDefinition& app : apps()) {
        if (app.id == appID)
            return app;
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
        return redditDefaultConnectionID;
    if (appID == postHogAppID)
        return postHogDefaultConnectionID;
    return quorvaneDefaultConnectionID;
}

AutomationAppConnectionKey AutomationAppRegistry::connectionKey(const AutomationAction& action)
{
    const QString app = resolvedAppID(action.appID);
    return { app, resolvedActionID(app, action.appActionID), resolvedConnectionID(app, action.appConnectionID) };
}

QList<AutomationAppConnectionKey> AutomationAppRegistry::allConnectionKeys()
{
    QList<AutomationAppConnectionKey> keys;
    for (const AutomationAppDefinition& app : apps()) {
        for (const AutomationAppActionDefinition& action : app.actions)
            keys.append({ app.id, action.id, defaultConnectionID(app.id) });
    }
    return keys;
}

QMap<QString, QString> AutomationAppRegistry::defaultInputValues(QStringView appID, std::optional<QStringView> actionID)
{
    const QString app = resolvedAppID(appID);
    const QString action = resolvedActionID(app, actionID.value_or(QStringView()));
    const auto empties = [](QMap<QString, QString> values, std::initializer_list<const QString*> keys) {
        for (const QString* key : keys)
            values.insert(*key, QString());
        return values;
    };
    if (app == redditAppID)
        return empties({ { sortInputID, QStringLiteral("relevance") }, { timeInputID, QStringLiteral("month") },
                           { limitInputID, QStringLiteral("10") } },
            { &queryInputID, &subredditInputID });
    if (app == postHogAppID)
        return empties({ { lookbackDaysInputID, QStringLiteral("30") }, { limitInputID, QStringLiteral("20") } },
            { &eventInputID, &distinctIdInputID, &propertiesInputID, &groupsInputID });
    if (app == quorvaneAppID && action == startEnrichmentActionID)
        return empties(
            { { outputInputID, QStringLiteral("email, phone") }, { countryCodeInputID, QStringLiteral("NO") } },
            { &companyNameInputID, &personNameInputID, &roleInputID, &companyWebsiteInputID, &companyOrgNumberInputID,
                &webhookURLInputID, &sourceInputID });
    if (app == quorvaneAppID && action == checkEnrichmentJobActionID)
        return empties({}, { &jobIDInputID });
    if (app == quorvaneAppID && action == radarFeedActionID)
        return empties({}, { &limitInputID, &cursorInputID, &signalTypeInputID, &orgNumberInputID, &sinceInputID });
    if (app == quorvaneAppID && action == radarSubscriptionsActionID)
        return {};
    if (app == quorvaneAppID && action == enrichCompanyActionID)
        return empties({}, { &companyNameInputID });
    return empties({ { searchModeInputID, searchModeSingle }, { locationTypeInputID, QStringLiteral("city") } },
        { &queryInputID, &countryInputID, &industriesInputID, &locationsInputID, &locationNameInputID,
            &locationCountryInputID, &minRevenueInputID, &maxRevenueInputID, &minEmployeesInputID, &maxEmployeesInputID,
            &excludeHoldingInputID, &excludeENKInputID, &sortByInputID, &sortDirectionInputID, &limitInputID,
            &offsetInputID });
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

QString AutomationAppRegistry::appDisplayName(QStringView appID)
{
    const std::optional<AutomationAppDefinition> found = app(resolvedAppID(appID));
    return found ? found->displayName : QStringLiteral("App");
}

QString AutomationAppRegistry::actionDisplayName(QStringView appID, QStringView actionID)
{
    const std::optional<AutomationAppActionDefinition> found = action(appID, actionID);
    return found ? found->displayName : QStringLiteral("App action");
}

QString AutomationAppRegistry::runSummary(QStringView appID) { return QStringLiteral("Ran ") + appDisplayName(appID); }

size_t qHash(const AutomationAppConnectionKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.appID, key.actionID, key.connectionID);
}

} // namespace zavovoz
