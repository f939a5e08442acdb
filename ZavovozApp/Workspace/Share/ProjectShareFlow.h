#pragma once
// The window's share flow: from the Share button to the invite view of a cloud project. A
// local project is first moved to the cloud after the user confirms; when a sign-in or the
// account setup is needed, the flow closes its sheet, asks for the sign-in sheet and resumes
// once it is done. The flow holds the state and the pending flags of its window, follows the
// store's cloud account by itself, and talks to the cloud only through the store's bridge.
//
// The window (MainWindowView) owns one flow and one ProjectShareSheet that shows it, and
// wires these entry points:
// - the Share button: shareActiveProject();
// - the "ZavovozResumeActiveProjectShare" notification: handleResumeNotification(object);
// - the sign-in panel's binding: cloudAuthPresentation() / setCloudAuthPresentation();
// - "ZavovozShowSettingsPage" while a sign-in sheet is up: setPendingShowSettingsAfterCloudAuth;
//   showSettingsPageRequested() then asks the window to show its settings page;
// - the settings page's fresh start: resetForFreshStart().
// The store outlives the flow. Main thread only.

#include "Workspace/Share/ProjectShareFlowState.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;
struct ZavovozCloudAuthPresentation;

class ProjectShareFlow : public QObject {
    Q_OBJECT
public:
    // A move that has not reported after this long ends in `failed`, so its sheet can close.
    static constexpr std::chrono::milliseconds defaultMoveReportTimeout { std::chrono::minutes(3) };
    static const QString& noProjectMessage(); // "Open a project to share it."
    static const QString& accountLoadFailedMessage();
    static const QString& moveNotReportedMessage();
    static const QString& projectClosedDuringMoveMessage();

    explicit ProjectShareFlow(SpreadsheetStore& store,
        std::chrono::milliseconds moveReportTimeout = defaultMoveReportTimeout, QObject* parent = nullptr);
    ~ProjectShareFlow() override;

    const ProjectShareFlowState& state() const { return m_state; }
    const std::optional<PendingShareCloudAuthRequest>& pendingShareCloudAuthRequest() const
    {
        return m_pendingShareCloudAuthRequest;
    }
    bool pendingShareRetryAfterCloudRefresh() const { return m_pendingShareRetryAfterCloudRefresh; }
    bool pendingShareResumeAfterCloudAuth() const { return m_pendingShareResumeAfterCloudAuth; }
    bool pendingShowSettingsAfterCloudAuth() const { return m_pendingShowSettingsAfterCloudAuth; }
    void setPendingShowSettingsAfterCloudAuth(bool pending) { m_pendingShowSettingsAfterCloudAuth = pending; }
    // True while this window's flow waits for a sign-in it asked for; only then does a resume
    // move the project without asking again.
    bool isShareLeftPending() const { return m_shareLeftPending; }

    // --- the operations of the flow ---
    void shareActiveProject();
    void confirmMoveToCloud();
    void startMoveToCloud();
    void resumeActiveProjectShare();
    void retryShareAfterCloudRefreshIfNeeded();
    void continueShareAfterSignIn();
    // After one yield: asks for the sign-in or setup sheet when the flow is still idle and no
    // sign-in sheet is up; else drops the request.
    void presentPendingShareCloudAuth(const PendingShareCloudAuthRequest& request);
    void runActionsAfterCloudAuth();
    void resetForFreshStart();
    // The cancel and dismiss buttons of the sheets: back to idle.
    void dismiss();

    // --- the window's bindings and handlers ---
    // True exactly while the state is not idle; false puts the flow back to idle.
    bool isProjectShareSheetPresented() const { return m_state.kind != ProjectShareFlowState::Kind::idle; }
    void setProjectShareSheetPresented(bool presented);
    // The share sheet has closed: a pending sign-in request goes to presentPendingShareCloudAuth.
    void shareSheetDismissed();
    // The sign-in panel's binding: the store's presentation; writing none after one ran the
    // actions that waited for the sheet to close.
    std::optional<ZavovozCloudAuthPresentation> cloudAuthPresentation() const;
    void setCloudAuthPresentation(const std::optional<ZavovozCloudAuthPresentation>& presentation);
    // "ZavovozResumeActiveProjectShare": another window's store is ignored; while a sign-in
    // sheet is up the resume waits for it to close.
    void handleResumeNotification(QObject* object);

signals:
    void stateChanged();
    // The settings page waited for the sign-in sheet; the window shows it now.
    void showSettingsPageRequested();

private:
    void setState(const ProjectShareFlowState& state);
    void showInviteView();
    void setShareLeftPending(bool pending);
    void finishMove(quint64 move, const std::optional<QString>& failure);
    void endUnreportedMove(const QString& message);

    SpreadsheetStore& m_store;
    ProjectShareFlowState m_state;
    std::optional<PendingShareCloudAuthRequest> m_pendingShareCloudAuthRequest;
    bool m_pendingShareRetryAfterCloudRefresh = false;
    bool m_pendingShareResumeAfterCloudAuth = false;
    bool m_pendingShowSettingsAfterCloudAuth = false;
    bool m_shareLeftPending = false;
    // Each move gets a number; a report for an older one finds the flow elsewhere and is dropped.
    quint64 m_move = 0;
    QTimer m_moveWatchdog;
};

} // namespace zavovoz
