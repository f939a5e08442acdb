// The app step's choices: which apps and requests are offered, switching between them, and the
// connection setup's transitions.
#include "AutomationEditor/ActionFormModel.h"

#include "Automation/AutomationAppRegistry.h"

#include <algorithm>

namespace zavovoz {

namespace {

using Registry = AutomationAppRegistry;

void clearConnectionMessages(ActionFormState& s)
{
    s.quorvaneConnectionMessage.reset();
    s.postHogConnectionMessage.reset();
    s.redditConnectionMessage.reset();
}

} // namespace

QList<AutomationAppDefinition> ActionFormModel::availableApps() const
{
    QList<AutomationAppDefinition> apps = Registry::selectableApps();
    const std::optional<AutomationAppDefinition> current = Registry::app(m_state.appID);
    if (current && std::none_of(apps.begin(), apps.end(), [&](const auto& app) { return app.id == current->id; }))
        apps.prepend(*current);
    return apps;
}

QList<AutomationAppActionDefinition> ActionFormModel::appActionOptions() const
{
    const std::optional<AutomationAppDefinition> app = Registry::app(m_state.appID);
    if (!app)
        return {};
    QList<AutomationAppActionDefinition> actions = app->actions;
    const std::optional<AutomationAppActionDefinition> current = Registry::action(m_state.appID, m_state.appActionID);
    if (current
        && std::none_of(actions.begin(), actions.end(), [&](const auto& action) { return action.id == current->id; }))
        actions.prepend(*current);
    return actions;
}

void ActionFormModel::selectApp(const QString& appID)
{
    const QString resolved = Registry::resolvedAppID(appID);
    if (resolved == m_state.appID)
        return;
    ActionFormState& s = m_state;
    s.appID = resolved;
    if (resolved == Registry::redditAppID) {
        s.appActionID = Registry::redditSearchActionID;
        s.appConnectionID = Registry::redditDefaultConnectionID;
    } else if (resolved == Registry::postHogAppID) {
        s.appActionID = Registry::postHogFetchActionID;
        s.appConnectionID = Registry::postHogDefaultConnectionID;
    } else {
        s.appActionID = Registry::companySearchActionID;
        s.appConnectionID = Registry::quorvaneDefaultConnectionID;
    }
    s.appInputValues = Registry::defaultInputValues(s.appID, QStringView(s.appActionID));
    refreshAppConnectionStatus();
    s.isEditingAppConnection = false;
    clearConnectionMessages(s);
    if (resolved == Registry::postHogAppID)
        s.postHogRegion = Registry::postHogRegionEU;
    if (resolved != Registry::redditAppID) {
        s.redditUsername.reset();
        s.redditNeedsReconnect = false;
    }
    stateDidChange();
}

void ActionFormModel::selectAppAction(const QString& actionID)
{
    if (actionID == m_state.appActionID)
        return;
    ActionFormState& s = m_state;
    s.appActionID = actionID;
    s.appInputValues
        = mergedInputValues(Registry::defaultInputValues(s.appID, QStringView(actionID)), s.appInputValues);
    refreshAppConnectionStatus();
    s.isEditingAppConnection = false;
    clearConnectionMessages(s);
    stateDidChange();
}

void ActionFormModel::beginEditingAppConnection()
{
    update([](ActionFormState& s) {
        clearConnectionMessages(s);
        s.isEditingAppConnection = true;
    });
}

void ActionFormModel::appConnectionSaved()
{
    update([this](ActionFormState& s) {
        clearConnectionMessages(s);
        s.appConnectionStatusKey = currentAppConnectionStatusKey();
        s.appConnectionIsConnected = true;
        s.isEditingAppConnection = false;
    });
}

} // namespace zavovoz
