#pragma once
// The record a project window publishes while it hosts no main window yet: the store's own
// operations where they exist (a new blank project, a file chosen in an open panel as a new
// project, the CSV and XLSX exports, the two workspace sections while a project is open), the
// Settings window, and nothing yet for what only the main window can show (local AI, the
// search field).
// Pure construction; the closures run on the main thread and hold the store weakly.

#include "AppServices/ZavovozFocusedCommands.h"

namespace zavovoz {

class SpreadsheetStore;

class StoreWindowCommands {
public:
    // `showSettings` opens the Settings window (the delegate's).
    static ZavovozFocusedCommands make(SpreadsheetStore& store, std::function<void()> showSettings);
};

} // namespace zavovoz
