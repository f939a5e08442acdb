#include "Workspace/Toolbar/WorkspaceToolbarRules.h"

#include <gtest/gtest.h>

namespace zavovoz {
namespace {

WorkspaceToolbarFacts cloudProject(bool canManage = true)
{
    WorkspaceToolbarFacts facts;
    facts.hasActiveCloudProject = true;
    facts.canManageCloudProject = canManage;
    return facts;
}

TEST(WorkspaceToolbarRulesTest, TheRefreshButtonSaysWhyItIsDisabledFirstReasonFirst)
{
    struct Case {
        const char* name;
        WorkspaceToolbarFacts facts;
        bool disabled;
        QString help;
    };
    auto with = [](std::function<void(WorkspaceToolbarFacts&)> change) {
        WorkspaceToolbarFacts facts = cloudProject();
        change(facts);
        return facts;
    };
    const Case cases[] = {
        { "idle cloud project", cloudProject(), false, QStringLiteral("Refresh from Cloud") },
        { "local project", WorkspaceToolbarFacts {}, true, QStringLiteral("Refresh from Cloud") },
        { "conflict and local changes", with([](auto& f) { f.hasCloudConflict = f.hasLocalChanges = true; }), true,
            QStringLiteral("Use the conflict banner to refresh this project.") },
        { "local changes while syncing", with([](auto& f) { f.hasLocalChanges = f.isCloudSyncing = true; }), true,
            QStringLiteral("Save local changes before refreshing from Cloud.") },
        { "refreshing while syncing", with([](auto& f) { f.isCloudRefreshing = f.isCloudSyncing = true; }), true,
            QStringLiteral("Refreshing from Cloud...") },
        { "syncing", with([](auto& f) { f.isCloudSyncing = true; }), true,
            QStringLiteral("Wait for Cloud sync to finish.") },
        { "opening", with([](auto& f) { f.isProjectOpening = true; }), true, QStringLiteral("Refresh from Cloud") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorkspaceToolbarRules::isCloudRefreshDisabled(c.facts), c.disabled) << c.name;
        EXPECT_EQ(WorkspaceToolbarRules::cloudRefreshHelp(c.facts), c.help) << c.name;
    }
}

TEST(WorkspaceToolbarRulesTest, ShareIsOpenToLocalProjectsAndToManagersOfCloudOnes)
{
    struct Case {
        const char* name;
        WorkspaceToolbarFacts facts;
        bool disabled;
        QString help;
    };
    WorkspaceToolbarFacts syncing = cloudProject();
    syncing.isCloudSyncing = true;
    const Case cases[] = {
        { "local", WorkspaceToolbarFacts {}, false, QStringLiteral("Share project") },
        { "managed cloud", cloudProject(true), false, QStringLiteral("Share project") },
        { "unmanaged cloud", cloudProject(false), true,
            QStringLiteral("Only project owners and organization admins can share this project.") },
        { "syncing", syncing, true, QStringLiteral("Moving project to Cloud...") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorkspaceToolbarRules::isShareDisabled(c.facts), c.disabled) << c.name;
        EXPECT_EQ(WorkspaceToolbarRules::shareHelp(c.facts), c.help) << c.name;
    }
}

TEST(WorkspaceToolbarRulesTest, LocalAITitleFollowsTheInstallAndItsHelpWhatCanRun)
{
    struct Case {
        bool installing;
        bool canRun;
        QString title;
        QString help;
    };
    const Case cases[] = {
        { false, false, QStringLiteral("Local AI"), QStringLiteral("Set Up Local AI") },
        { true, false, QStringLiteral("Local AI Installing"), QStringLiteral("Local AI Installing...") },
        { true, true, QStringLiteral("Local AI Installing"), QStringLiteral("Local AI") },
        { false, true, QStringLiteral("Local AI"), QStringLiteral("Local AI") },
    };
    for (const Case& c : cases) {
        WorkspaceToolbarFacts facts;
        facts.isLocalAIInstalling = c.installing;
        facts.canRunActiveLocalModel = c.canRun;
        EXPECT_EQ(WorkspaceToolbarRules::localAIButtonTitle(facts), c.title);
        EXPECT_EQ(WorkspaceToolbarRules::localAIHelp(facts), c.help);
    }
}

} // namespace
} // namespace zavovoz
