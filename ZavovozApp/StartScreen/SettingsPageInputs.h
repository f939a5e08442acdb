#pragma once
// What a host hands the settings page: the store it reads and acts on, the update control,
// the host's actions and whether the page shows the cloud sign-in panel itself. A value; the
// closures run on the main thread.

#include <functional>

namespace zavovoz {

class SpreadsheetStore;
class UpdateController;

struct SettingsPageInputs {
    // Outlives the page.
    SpreadsheetStore* store = nullptr;
    // Shared by the process; may be null (the update check then does nothing).
    UpdateController* updateController = nullptr;
    // Leaves the page.
    std::function<void()> closeAction;
    // The host's fresh start after all local data was deleted.
    std::function<void()> resetForFreshStartAction;
    // True where the page's host has no sign-in panel of its own (the Settings window).
    bool presentsCloudAuthSheet = true;
};

} // namespace zavovoz
