#pragma once
// The automations workspace's navigation on the window's coordinator: the highlight is the
// coordinator's automation, a selection goes through the coordinator to the store, and opening
// an automation brings the automations workspace to the front first. Owned by its Qt parent;
// the coordinator outlives it; main thread.

#include "AutomationsWorkspace/AutomationsNavigation.h"

namespace zavovoz {

class ZavovozNavigationCoordinator;

class CoordinatorAutomationsNavigation final : public AutomationsNavigation {
    Q_OBJECT
public:
    CoordinatorAutomationsNavigation(ZavovozNavigationCoordinator& coordinator, QObject* parent = nullptr);

    std::optional<QUuid> highlightedAutomationID() const override;
    void selectAutomation(const std::optional<QUuid>& automationID) override;
    void openAutomation(const QUuid& automationID) override;

private:
    ZavovozNavigationCoordinator& m_coordinator;
};

} // namespace zavovoz
