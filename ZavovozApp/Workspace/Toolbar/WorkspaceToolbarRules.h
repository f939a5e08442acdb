#pragma once
// When the top bar's buttons are enabled and what their help texts say: the cloud refresh,
// Share and Local AI buttons, from the facts of the window's store they depend on. Pure; any
// thread (read() reads the store: main thread).

#include <QString>

namespace zavovoz {

class SpreadsheetStore;

struct WorkspaceToolbarFacts {
    bool hasActiveCloudProject = false;
    bool canManageCloudProject = false;
    bool hasCloudConflict = false;
    // The store is dirty or its dirty set is not empty.
    bool hasLocalChanges = false;
    bool isCloudSyncing = false;
    bool isCloudRefreshing = false;
    bool isProjectOpening = false;
    bool isLocalAIInstalling = false;
    bool canRunActiveLocalModel = false;

    static WorkspaceToolbarFacts read(SpreadsheetStore& store);
};

class WorkspaceToolbarRules {
public:
    static bool isCloudRefreshDisabled(const WorkspaceToolbarFacts& facts);
    static QString cloudRefreshHelp(const WorkspaceToolbarFacts& facts);
    static bool isShareDisabled(const WorkspaceToolbarFacts& facts);
    static QString shareHelp(const WorkspaceToolbarFacts& facts);
    static QString localAIButtonTitle(const WorkspaceToolbarFacts& facts);
    static QString localAIHelp(const WorkspaceToolbarFacts& facts);
};

} // namespace zavovoz
