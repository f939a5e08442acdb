#include "AutomationsWorkspace/AutomationsNavigation.h"

#include "Store/Core/SpreadsheetStore.h"

namespace zavovoz {

void AutomationsNavigation::createAndOpenAutomation(SpreadsheetStore& store, AutomationsNavigation& navigation)
{
    if (const std::optional<QUuid> id = store.automationEditing().createAutomation())
        navigation.openAutomation(*id);
}

void AutomationsNavigation::createAndOpenAutomation(
    SpreadsheetStore& store, AutomationsNavigation& navigation, AutomationStarterTemplate starter)
{
    if (const std::optional<QUuid> id = store.automationEditing().createAutomationFromTemplate(starter))
        navigation.openAutomation(*id);
}

} // namespace zavovoz
