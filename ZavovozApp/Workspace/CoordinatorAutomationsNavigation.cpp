#include "Workspace/CoordinatorAutomationsNavigation.h"

#include "Workspace/ZavovozNavigationCoordinator.h"

namespace zavovoz {

CoordinatorAutomationsNavigation::CoordinatorAutomationsNavigation(
    ZavovozNavigationCoordinator& coordinator, QObject* parent)
    : AutomationsNavigation(parent)
    , m_coordinator(coordinator)
{
    connect(&coordinator, &ZavovozNavigationCoordinator::automationIDChanged, this,
        &AutomationsNavigation::highlightedAutomationChanged);
}

std::optional<QUuid> CoordinatorAutomationsNavigation::highlightedAutomationID() const
{
    return m_coordinator.automationID();
}

void CoordinatorAutomationsNavigation::selectAutomation(const std::optional<QUuid>& automationID)
{
    m_coordinator.selectAutomation(automationID);
}

void CoordinatorAutomationsNavigation::openAutomation(const QUuid& automationID)
{
    if (m_coordinator.workspace() != WorkspaceRoute::automations)
        m_coordinator.setWorkspace(WorkspaceRoute::automations);
    m_coordinator.setAutomationID(automationID);
    m_coordinator.pushToStore(ZavovozNavigationCoordinator::AutomationPush::includingAutomation);
}

} // namespace zavovoz
