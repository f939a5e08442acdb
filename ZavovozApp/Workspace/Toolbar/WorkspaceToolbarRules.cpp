/*
 * Reads the store once into a plain set of facts, from which the other functions work out the
 * toolbar's enabled states and texts. Those functions look at nothing but the facts, so results
 * drawn from one snapshot agree with each other.
 */
#include "Workspace/Toolbar/WorkspaceToolbarRules.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/LocalModelServices.h"

namespace zavovoz {

WorkspaceToolbarFacts WorkspaceToolbarFacts::read(SpreadsheetStore& store)
{
    const CloudSessionModel& session = store.cloudSession();
    const auto& project = session.activeZavovozCloudProject();
    WorkspaceToolbarFacts facts;
    facts.hasActiveCloudProject = project.has_value();
    // Without a cloud project this is false too, so it means "may not manage" only together with
    // hasActiveCloudProject.
    facts.canManageCloudProject = project && project->canManage;
    facts.hasCloudConflict = session.zavovozCloudConflictState().has_value();
    facts.hasLocalChanges = store.isDirty() || !store.projectDirtySet().isEmpty();
    facts.isCloudSyncing = session.isZavovozCloudSyncing();
    facts.isCloudRefreshing = session.isZavovozCloudRefreshing();
    facts.isProjectOpening = store.projectLibrary().isProjectOpening();
    facts.isLocalAIInstalling = store.modelInstaller().isInstalling();
    facts.canRunActiveLocalModel = store.modelInstaller().canRunActiveModel();
    return facts;
}

bool WorkspaceToolbarRules::isCloudRefreshDisabled(const WorkspaceToolbarFacts& facts)
{
    return !facts.hasActiveCloudProject || facts.hasLocalChanges || facts.isCloudSyncing || facts.isCloudRefreshing
        || facts.isProjectOpening || facts.hasCloudConflict;
}

QString WorkspaceToolbarRules::cloudRefreshHelp(const WorkspaceToolbarFacts& facts)
{
    // The first match wins, so a conflict with unsaved changes points to the banner. A missing
    // cloud project or one still opening has no text of its own and gets the plain label, although
    // refresh is disabled.
    if (facts.hasCloudConflict)
        return QStringLiteral("Use the conflict banner to refresh this project.");
    if (facts.hasLocalChanges)
        return QStringLiteral("Save local changes before refreshing from Cloud.");
    if (facts.isCloudRefreshing)
        return QStringLiteral("Refreshing from Cloud...");
    if (facts.isCloudSyncing)
        return QStringLiteral("Wait for Cloud sync to finish.");
    return QStringLiteral("Refresh from Cloud");
}

bool WorkspaceToolbarRules::isShareDisabled(const WorkspaceToolbarFacts& facts)
{
    // A project outside the cloud can be shared despite canManageCloudProject being false; the
    // right to manage matters only once a cloud project is active.
    return facts.isCloudSyncing || (facts.hasActiveCloudProject && !facts.canManageCloudProject);
}

QString WorkspaceToolbarRules::shareHelp(const WorkspaceToolbarFacts& facts)
{
    if (facts.isCloudSyncing)
        return QStringLiteral("Moving project to Cloud...");
    if (facts.hasActiveCloudProject && !facts.canManageCloudProject)
        return QStringLiteral("Only project owners and organization admins can share this project.");
    return QStringLiteral("Share project");
}

QString WorkspaceToolbarRules::localAIButtonTitle(const WorkspaceToolbarFacts& facts)
{
    return facts.isLocalAIInstalling ? QStringLiteral("Local AI Installing") : QStringLiteral("Local AI");
}

QString WorkspaceToolbarRules::localAIHelp(const WorkspaceToolbarFacts& facts)
{
    // A runnable model comes before an install in progress: with both true the help reads "Local
    // AI" while the button title reads "Local AI Installing".
    if (facts.canRunActiveLocalModel)
        return QStringLiteral("Local AI");
    if (facts.isLocalAIInstalling)
        return QStringLiteral("Local AI Installing...");
    return QStringLiteral("Set Up Local AI");
}

} // namespace zavovoz
