#include "Workspace/MainWindowRoute.h"

namespace zavovoz {

MainWindowRoute selectMainWindowRoute(const MainWindowRouteInputs& inputs)
{
    if (inputs.isShowingSettingsPage)
        return MainWindowRoute::settingsPage;
    if (!inputs.hasCompletedOnboarding)
        return MainWindowRoute::onboarding;
    if (inputs.hasActiveDocument)
        return MainWindowRoute::workspace;
    if (inputs.isShowingZadStart)
        return MainWindowRoute::zadStartPage;
    return MainWindowRoute::startScreen;
}

} // namespace zavovoz
