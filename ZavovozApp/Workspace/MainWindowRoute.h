#pragma once
// Which of the five screens fills a project window; the first matching condition wins, so
// the settings page wins even over onboarding and an open project hides the Zad start page.

namespace zavovoz {

enum class MainWindowRoute { settingsPage, onboarding, workspace, zadStartPage, startScreen };

struct MainWindowRouteInputs {
    bool isShowingSettingsPage = false;
    bool hasCompletedOnboarding = false;
    bool hasActiveDocument = false;
    bool isShowingZadStart = false;
};

MainWindowRoute selectMainWindowRoute(const MainWindowRouteInputs& inputs);

} // namespace zavovoz
