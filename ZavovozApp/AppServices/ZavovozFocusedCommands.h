#pragma once
// The menu actions of one project window, published by the window while its main view
// exists: every field is set, and each acts on that window and its store. A value; the
// closures run on the main thread.

#include <functional>

namespace zavovoz {

struct ZavovozFocusedCommands {
    std::function<void()> newProject;
    std::function<void()> openDocument;
    std::function<void()> exportCSV;
    std::function<void()> exportXLSX;
    std::function<void()> showSettings;
    std::function<void()> showLocalAISetup;
    std::function<void()> runLocalAI;
    std::function<void()> cancelLocalAI;
    std::function<void()> showTablesWorkspace;
    std::function<void()> showAutomationsWorkspace;
    std::function<void()> focusSearch;
};

} // namespace zavovoz
