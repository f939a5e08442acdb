#pragma once
// The root view of a project window. It chooses which of five screens fills the window (the
// settings page, first-run onboarding, the open project's workspace, the assistant's start
// page, the start screen; the first that applies wins), presents the window's record dialog,
// Local AI sheet, "Notice" alert and toasts, links the navigation coordinator and the undo
// manager to the store, follows the sign-in follow-up notifications meant for its own store,
// and makes the window's menu commands and the actions it hands to its screens.
// The onboarding flag lives in the settings and is shared by every window of the process.
// Made by the project window, which owns it; the store and the update controller outlive it;
// main thread only.

#include "AppServices/ZavovozFocusedCommands.h"
#include "StartScreen/EmptyStateActions.h"
#include "Workspace/MainWindowRoute.h"
#include "Workspace/WorkspaceRecordDialog.h"
#include "Workspace/ZavovozNavigationCoordinator.h"
#include "Zad/ZadFlowValues.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

class QMessageBox;
class QDialog;
class QSettings;
class QStackedLayout;

namespace zavovoz {

class ProjectShareFlow;
class ProjectShareSheet;
class SheetClickAwayDialog;
class SheetToastStack;
class SpreadsheetStore;
class StartScreenImportProgressOverlay;
class TitlebarDoubleClickBridge;
class UndoManager;
class UpdateController;
class WorkspaceSplitView;
class ZadProjectFlow;
class ZoomWindowOnProjectOpen;
struct StartScreenItem;

class MainWindowView : public QWidget {
    Q_OBJECT
public:
    // `settingsFile` names the settings that hold the onboarding flag; the application's own
    // settings when empty.
    MainWindowView(SpreadsheetStore& store, UpdateController& updateController, QWidget* parent = nullptr,
        const QString& settingsFile = {});
    ~MainWindowView() override;

    SpreadsheetStore& store() const { return m_store; }
    ZavovozNavigationCoordinator& navigation() { return m_navigation; }
    UndoManager& undoManager() const { return *m_undoManager; }

    // --- the screen ---
    MainWindowRoute route() const { return m_route; }
    // The widget of the current screen; the workspace while the route is workspace.
    QWidget* screen() const { return m_screen; }
    WorkspaceSplitView* workspace() const;

    // --- window state ---
    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }
    // Written to the settings; every window of the process follows.
    void setHasCompletedOnboarding(bool completed);
    // An automated launch: the screens past onboarding (assumed done for this window only,
    // nothing written) and no zoom when a project opens, so the harness's window size holds.
    void prepareForAutomatedLaunch();
    bool isShowingSettingsPage() const { return m_isShowingSettingsPage; }
    void setShowingSettingsPage(bool showing);
    bool isShowingLocalAISetup() const { return m_showingLocalAISetup; }
    void setShowingLocalAISetup(bool showing);
    bool isShowingZadStart() const { return m_isShowingZadStart; }
    const ZadFlowPhase& zadPhase() const;
    ZadProjectFlow& zadFlow() const { return *m_zadFlow; }
    bool isPendingShowSettingsAfterCloudAuth() const;
    bool isPendingShareResumeAfterCloudAuth() const;
    ProjectShareFlow& shareFlow() const { return *m_shareFlow; }
    ProjectShareSheet* shareSheet() const { return m_shareSheet; }

    // --- the record dialog ---
    const std::optional<WorkspaceRecordDialog>& recordDialog() const { return m_recordDialog; }
    // The one way a board opens a record: the record form for a RecordEditorMode, the kanban
    // sheet for a KanbanRecordSheet (both convert). A dialog of another id replaces the one
    // shown; the same id keeps it.
    void openRecordDialog(const WorkspaceRecordDialog& dialog);
    void dismissRecordDialog();
    SheetClickAwayDialog* recordDialogPresenter() const { return m_recordDialogPresenter; }
    // Null while no alert is up.
    QMessageBox* alert() const;
    QDialog* localAISetupSheet() const;
    SheetToastStack* toasts() const { return m_toasts; }
    // The progress of a file import over any screen but the start screen (which shows its own);
    // null while none runs.
    StartScreenImportProgressOverlay* importProgressOverlay() const;

    // --- commands and actions (MainWindowViewCommands.cpp) ---
    // The menu's record; its closures do nothing once this view is gone. Find is in it only
    // while the view bar answers it.
    ZavovozFocusedCommands focusedCommands();
    // The start screen's thirteen actions, in the same way.
    EmptyStateActions emptyStateActions();
    // Only while a project is open.
    void showWorkspaceSection(WorkspaceRoute route);
    void createBlankProjectCommand();
    void createSalesCRMProjectCommand();
    void createProjectTrackerProjectCommand();
    // Onboarding: both mark it done; the cloud start then asks for the sign-in.
    void continueFree();
    void startCloud();
    // The settings page: close, and close then start afresh.
    void closeSettingsPage();
    void resetForFreshStartAfterDataRemoval();
    // The onboarding flag, the settings page, the sheets, the sign-in follow-ups and the
    // record dialog back to their first state; the assistant's fields and the coordinator stay.
    void resetForFreshStart();
    // The start screen's actions for saved projects.
    void openSavedProject(const StartScreenItem& item);
    void deleteSavedProject(const StartScreenItem& item);
    void retrySavedProject(const StartScreenItem& item);
    void dropImport(const QUrl& url);
    // Leads the user on to the cloud: account refresh, sign-in or setup, as the account needs.
    void openCloudStatus();
    // With a ready account the assistant's page from its first phase; else the cloud status
    // (the sign-in for a signed-out person).
    void startWithZad();
    // The account is there, onboarded, and belongs to an organisation.
    bool isCloudAccountReady() const;

    // The share flow's resume: a share this window left waiting for a sign-in goes on; any
    // other resume asks the user first.
    void resumeActiveProjectShare();

signals:
    void routeChanged();
    // What focusedCommands() holds changed: the menus take a new record.
    void focusedCommandsChanged();
    // The share flow that this window left waiting goes on with the open project.
    void activeProjectShareResumed();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshRoute();
    QWidget* makeScreen(MainWindowRoute route);
    QWidget* makeWorkspace();
    QWidget* makeStartScreen();
    QWidget* makeOnboarding();
    QWidget* makeSettingsPage();
    QWidget* makeZadStartPage();
    void linkNavigation();
    void syncNavigationIfWorkspace();
    void observeStore();
    void observeNotifications();
    bool concernsThisWindow(QObject* object) const;
    void showSettingsPageAfterSignIn();
    void cloudAuthPresentationChanged();
    void runActionsAfterCloudAuth();
    void cloudAccessPolicyChanged();
    void showAlert();
    void presentRecordDialog();
    void presentLocalAISetup();
    void readOnboardingFlag();
    // The start screen's lists and cloud state, read again on the next turn after a change.
    void scheduleStartScreenInputs();
    // Shows, updates or removes the import progress over the screen.
    void refreshImportProgress();

    SpreadsheetStore& m_store;
    UpdateController& m_updateController;
    QString m_settingsFile;
    ZavovozNavigationCoordinator m_navigation;
    std::unique_ptr<UndoManager> m_undoManager;

    bool m_hasCompletedOnboarding = false;
    bool m_showingLocalAISetup = false;
    // The sentence of the run that asked for the Local AI sheet; empty when the person opened it.
    QString m_localAISetupReason;
    bool m_isShowingSettingsPage = false;
    bool m_isShowingZadStart = false;
    ZadProjectFlow* m_zadFlow = nullptr;
    std::optional<WorkspaceRecordDialog> m_recordDialog;
    bool m_hadCloudAuthPresentation = false;
    bool m_startScreenInputsScheduled = false;

    QStackedLayout* m_layout = nullptr;
    MainWindowRoute m_route = MainWindowRoute::startScreen;
    QPointer<QWidget> m_screen;
    SheetToastStack* m_toasts = nullptr;
    ProjectShareFlow* m_shareFlow = nullptr;
    ProjectShareSheet* m_shareSheet = nullptr;
    ZoomWindowOnProjectOpen* m_zoom = nullptr;
    TitlebarDoubleClickBridge* m_titlebarBridge = nullptr;
    bool m_zoomsOnProjectOpen = true;
    SheetClickAwayDialog* m_recordDialogPresenter = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<QDialog> m_localAISheet;
    QPointer<StartScreenImportProgressOverlay> m_importProgressOverlay;
};

} // namespace zavovoz
