#pragma once
// What the Settings window hands the page it shows: the settings store, the update control
// and the window's actions. A value; the closures run on the main thread.

#include <functional>

namespace zavovoz {

class SpreadsheetStore;
class UpdateController;

struct SettingsPageInputs {
    SpreadsheetStore* store = nullptr;
    UpdateController* updateController = nullptr;
    // Closes the application's key window.
    std::function<void()> closeAction;
    // Lets the next start show the first-run onboarding again.
    std::function<void()> resetForFreshStartAction;
    bool presentsCloudAuthSheet = true;
};

} // namespace zavovoz
