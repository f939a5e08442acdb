// The closures a project window hands to its menus and screens, and the two texts of the
// assistant's project flow.
#include "Workspace/MainWindowView.h"

#include "Store/Services/CellRunServices.h"

#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/FileExport.h"
#include "Store/Core/GoogleSheetImport.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Workspace/Share/ProjectShareFlow.h"
#include "Zad/ZadProjectFlow.h"

namespace zavovoz {

// The record is built from the state at the moment of the call, so a menu that keeps an older one
// keeps its set of commands too, with or without Find. Emitting focusedCommandsChanged() is what
// tells the menus to ask again.
ZavovozFocusedCommands MainWindowView::focusedCommands()
{
    // A menu may outlive its window's view by an event.
    QPointer<MainWindowView> self(this);
    // Wraps an action on the view as a closure without parameters. The pointer is tested when the
    // command runs, not when the record is made: QPointer turns null once the widget is destroyed,
    // where a captured `this` would dangle.
    auto onView = [self](std::function<void(MainWindowView&)> act) {
        return [self, act = std::move(act)] {
            if (self)
                act(*self);
        };
    };
    ZavovozFocusedCommands commands;
    commands.newProject = onView([](MainWindowView& view) { view.createBlankProjectCommand(); });
    commands.openDocument = onView([](MainWindowView& view) { view.store().creation().chooseFileForNewProject(); });
    commands.exportCSV = onView([](MainWindowView& view) { view.store().fileExport().exportActiveTable(); });
    commands.exportXLSX = onView([](MainWindowView& view) { view.store().fileExport().exportActiveTableAsXLSX(); });
    commands.showSettings = onView([](MainWindowView& view) { view.setShowingSettingsPage(true); });
    commands.showLocalAISetup = onView([](MainWindowView& view) { view.setShowingLocalAISetup(true); });
    commands.runLocalAI = onView([](MainWindowView& view) { view.store().cellRunServices().runLocalAIForSelection(); });
    commands.cancelLocalAI = onView([](MainWindowView& view) { view.store().cellRunServices().cancelLocalAIRun(); });
    commands.showTablesWorkspace
        = onView([](MainWindowView& view) { view.showWorkspaceSection(WorkspaceRoute::tables); });
    commands.showAutomationsWorkspace
        = onView([](MainWindowView& view) { view.showWorkspaceSection(WorkspaceRoute::automations); });
    // Find reaches the view bar's search, so it is offered only while a bar is on screen.
    if (m_navigation.requestSearchFocus()) {
        // The search function is looked up again at the time of the command instead of being
        // captured here, because the bar that set it may have gone since. The inner test then
        // turns the command into a no-op; calling an empty std::function would throw.
        commands.focusSearch = onView([](MainWindowView& view) {
            if (const std::function<void()>& focus = view.navigation().requestSearchFocus())
                focus();
        });
    }
    return commands;
}

EmptyStateActions MainWindowView::emptyStateActions()
{
    QPointer<MainWindowView> self(this);
    auto onView = [self](std::function<void(MainWindowView&)> act) {
        return [self, act = std::move(act)] {
            if (self)
                act(*self);
        };
    };
    EmptyStateActions actions;
    actions.newAction = onView([](MainWindowView& view) { view.createBlankProjectCommand(); });
    actions.salesCRMAction = onView([](MainWindowView& view) { view.createSalesCRMProjectCommand(); });
    actions.projectManagementAction = onView([](MainWindowView& view) { view.createProjectTrackerProjectCommand(); });
    // Actions that take an argument can't go through onView, whose closures have no parameters, so
    // each of them tests the pointer itself.
    actions.seededTemplateAction = [self](SeededProjectTemplate seeded) {
        if (self)
            self->store().creation().createProjectFromTemplate(seeded);
    };
    actions.openAction = onView([](MainWindowView& view) { view.store().creation().chooseFileForNewProject(); });
    actions.googleSheetsImportAction = [self](const QString& link, EmptyStateActions::Completion done) {
        // Unlike the other actions this one owes its caller an answer, so with the view gone it
        // still calls the completion, with null. The completion may itself be empty, hence the
        // second test.
        if (!self) {
            if (done)
                done(nullptr);
            return;
        }
        // The sheet shows the failure itself.
        self->store().googleSheetImport().importGoogleSheet(link, std::move(done));
    };
    actions.openSavedAction = [self](const StartScreenItem& item) {
        if (self)
            self->openSavedProject(item);
    };
    actions.deleteSavedAction = [self](const StartScreenItem& item) {
        if (self)
            self->deleteSavedProject(item);
    };
    actions.retrySavedAction = [self](const StartScreenItem& item) {
        if (self)
            self->retrySavedProject(item);
    };
    actions.cloudSetupAction = onView([](MainWindowView& view) { view.openCloudStatus(); });
    actions.settingsAction = onView([](MainWindowView& view) { view.setShowingSettingsPage(true); });
    actions.startWithZadAction = onView([](MainWindowView& view) { view.startWithZad(); });
    actions.dropImportAction = [self](const QUrl& url) {
        if (self)
            self->dropImport(url);
    };
    return actions;
}

void MainWindowView::showWorkspaceSection(WorkspaceRoute route)
{
    // With no project open the request is dropped, not kept for the next project.
    if (!m_store.hasActiveDocument())
        return;
    m_navigation.selectWorkspace(route);
}

// The store names, opens and reports each project, and ignores a command while a project
// opens or another is being created.
void MainWindowView::createBlankProjectCommand() { m_store.creation().createBlankProject(); }
void MainWindowView::createSalesCRMProjectCommand() { m_store.creation().createSalesCRMProject(); }
void MainWindowView::createProjectTrackerProjectCommand() { m_store.creation().createProjectTrackerProject(); }

void MainWindowView::continueFree() { setHasCompletedOnboarding(true); }

void MainWindowView::startCloud()
{
    // Onboarding is marked done before the sign-in is asked for and whatever comes of it: a person
    // who closes the sign-in doesn't return to onboarding.
    setHasCompletedOnboarding(true);
    m_store.cloudBridge().presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
}

void MainWindowView::closeSettingsPage() { setShowingSettingsPage(false); }

void MainWindowView::resetForFreshStartAfterDataRemoval()
{
    setShowingSettingsPage(false);
    resetForFreshStart();
}

// The onboarding flag is shared, so clearing it reaches every window of the process, while the
// sheets, the share flow and the record dialog are reset for this window only.
void MainWindowView::resetForFreshStart()
{
    // Set directly, without the setter; the refreshRoute() at the end takes it into account.
    m_isShowingSettingsPage = false;
    setShowingLocalAISetup(false);
    m_shareFlow->resetForFreshStart();
    dismissRecordDialog();
    // Last, so that the one new evaluation shows onboarding.
    setHasCompletedOnboarding(false);
    refreshRoute();
}

void MainWindowView::openSavedProject(const StartScreenItem& item) { m_store.openStartScreenItem(item); }

void MainWindowView::deleteSavedProject(const StartScreenItem& item) { m_store.deleteProject(item); }

// An item of another kind is passed over silently.
void MainWindowView::retrySavedProject(const StartScreenItem& item)
{
    // Only a cloud project has a background save to retry.
    if (item.source.kind == StartScreenItem::Source::Kind::zavovozCloud)
        m_store.cloudAccount().retryFailedCloudSave(item.source.id);
}

void MainWindowView::dropImport(const QUrl& url) { m_store.creation().importFileAsNewProject(url); }

// Works from one copy of the policy. With a session but no account yet loaded, it refreshes; with
// neither session nor account, it asks for the sign-in; with an account that isn't ready, it opens
// the setup; with a ready one, it only refreshes.
void MainWindowView::openCloudStatus()
{
    const ZavovozCloudAccessPolicy policy = m_store.editGate().cloudAccessPolicy();
    CloudBridge& bridge = m_store.cloudBridge();
    // Both states require that there is no account. An account that is present alongside an error
    // message therefore counts as neither, and goes on to the readiness test below.
    const bool pending = !policy.account && !policy.hasLoadedAccountState;
    const bool failed = !policy.account && (policy.accountLoadErrorMessage || policy.cloudConnectivityUnavailable);
    // A refresh is tried only for a signed-in session; without one, even a pending or failed load
    // leads to the sign-in.
    if (policy.hasAuthenticatedSession && (pending || failed)) {
        bridge.refreshCloudAccount();
        return;
    }
    // Also reached with a session, when the account state has loaded without error, connectivity
    // is there, and no account was found.
    if (!policy.account) {
        bridge.presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
        return;
    }
    // An account exists by now, so what can be lacking is its onboarding or its organisation,
    // which the setup mode is for.
    if (!isCloudAccountReady()) {
        bridge.presentCloudAuth(ZavovozCloudAuthPresentationMode::setup, std::nullopt);
        return;
    }
    bridge.refreshCloudAccount();
}

void MainWindowView::startWithZad()
{
    // The wish to start the assistant isn't remembered here: this call ends with the cloud status.
    if (!isCloudAccountReady()) {
        openCloudStatus();
        return;
    }
    // The flow goes back to its prompt before the route is evaluated, so the page doesn't open on
    // the phase of an earlier run.
    m_zadFlow->backToPrompt();
    m_isShowingZadStart = true;
    // The flag alone doesn't bring up the page: the settings page, onboarding and an open project
    // come before it in the choice of screen.
    refreshRoute();
}

// The flow's exited() hides the page.
} // namespace zavovoz
