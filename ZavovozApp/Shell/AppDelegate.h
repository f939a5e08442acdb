#pragma once
// The owner of what exists once per process: the launch configuration, the repository every
// store uses, the cloud identity, the settings store and the weak registry of window stores.
// It finishes launching (the verification seed, the first project window), refreshes cloud
// state when the application becomes active, routes files and "zavovoz:" links to the right
// store, and runs the quit sequence that lets every store finish its saves.
// One per process, made by main(); main thread only. Window stores are held weakly.

#include "Shell/VerificationLaunchConfiguration.h"
#include "Store/Core/StoreServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QMainWindow;

namespace zavovoz {

class AppCommands;
class ApplicationTermination;
class UpdateController;
class CloudIdentityModel;
class ProjectRepository;
class ProjectWindow;
class SettingsWindow;
class SpreadsheetStore;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Whether a new project window reopens the latest project or starts on the start screen.
    enum class InitialProject { latest, startScreen };

    // `arguments` without the program name. Throws the repository's ZavovozError when the
    // library (or the application data folder under it) cannot be had.
    AppDelegate(const QStringList& arguments, const StoreServices& services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch steps: a self-check named on the command line instead of all the others;
    // else files and links of the command line, the verification seed, then the first project
    // window.
    void applicationDidFinishLaunching();
    // Cloud account and active cloud project refreshes of every store.
    void applicationDidBecomeActive();
    // The files and links of a later launch; opens a window when none is visible.
    void handleForwardedArguments(const QStringList& arguments);

    // Paths and links of a command line: the first "zavovoz:" link goes to openURLs, the first
    // file to openFile. Flags are skipped.
    void routeArguments(const QStringList& arguments);
    // One path; ignored in verification mode. Always true.
    bool openFile(const QString& path);
    // The first path only; false for an empty list.
    bool openFiles(const QStringList& paths);
    // The first URL only, by its kind.
    void openURLs(const QList<QUrl>& urls);
    void openIncomingFile(const QUrl& url);
    SpreadsheetStore* cloudLinkTargetStore(const QUrl& url) const;
    // A cloud-refresh or cloud-auth link handed to `store`, without a share intent that the
    // store's own share flow did not leave pending.
    static void routeLinkToStore(const QUrl& url, SpreadsheetStore& store);

    // The quit sequence. `done` hears true when the application ends, false when a store
    // refused. A request while one runs waits for it; after a successful one it ends at once.
    void requestQuit(std::function<void(bool terminating)> done = {});
    bool isTerminatingAfterLocalAIShutdown() const { return m_isTerminating; }
    // The sequence ended with every store ready: the application is about to end.
    bool isTerminationApproved() const { return m_terminationApproved; }

    // A new, shown project window, deleted when it closes; for a project that a window holds
    // already, that window, brought forward.
    ProjectWindow* openProjectWindow(const std::optional<QUuid>& projectID, InitialProject initialProject);
    // The one Settings window: made and shown on the first call, raised on later ones.
    SettingsWindow* showSettingsWindow();
    // The open Settings window, or null.
    SettingsWindow* settingsWindow() const;
    // The menu bar of one of the application's windows (owned by it): New Project Window and
    // Quit act through the delegate; a self-check launch has no update item.
    AppCommands* addMenuBar(QMainWindow& window);
    // Adds a window's store once; it leaves by itself when freed.
    void registerWindowStore(SpreadsheetStore* store);
    // Live window stores in registration order.
    QList<SpreadsheetStore*> registeredWindowStores() const;
    // registeredWindowStores() and then the settings store.
    QList<SpreadsheetStore*> allStores() const;

    // A new store for a window, on the delegate's repository and identity.
    std::unique_ptr<SpreadsheetStore> makeWindowStore() const;
    ProjectRepository& projectRepository() const { return *m_projectRepository; }
    bool startScreenRecentsEnabled() const { return m_startScreenRecentsEnabled; }
    CloudIdentityModel& cloudIdentity() const { return *m_cloudIdentity; }
    SpreadsheetStore& settingsStore() const { return *m_settingsStore; }
    const VerificationLaunchConfiguration& verificationConfiguration() const { return m_verificationConfiguration; }
    // Started by a harness or a self-check: analytics and updates stay off.
    bool isAutomatedLaunch() const { return m_isAutomatedLaunch; }
    // The process arguments, without the program name.
    const QStringList& arguments() const { return m_arguments; }
    // The one update control of the process, made first.
    UpdateController& updateController() const { return *m_updateController; }
    const StoreServices& services() const { return m_services; }
    const std::optional<QUrl>& pendingOpenURL() const { return m_pendingOpenURL; }
    std::optional<QUrl> takePendingOpenURL() { return std::exchange(m_pendingOpenURL, std::nullopt); }

signals:
    // The quit sequence ended with every store ready; the process should end now.
    void terminationApproved();

private:
    void seedVerificationProject();
    void handleCloudAuthLink(const QUrl& url);
    void handleOtherURL(const QUrl& url);
    void refreshAllCloudAccounts();
    void activateLastWindow();
    // A "share-active-project" intent counts only for a store whose share flow waits for it.
    static bool leftShareResumePending(SpreadsheetStore& store);

    const QStringList m_arguments;
    std::unique_ptr<UpdateController> m_updateController;
    std::unique_ptr<CloudIdentityModel> m_cloudIdentity;
    VerificationLaunchConfiguration m_verificationConfiguration;
    bool m_isAutomatedLaunch = false;
    std::unique_ptr<ProjectRepository> m_ownRepository; // the verification root's
    ProjectRepository* m_projectRepository = nullptr;
    bool m_startScreenRecentsEnabled = true;
    StoreServices m_services;
    std::unique_ptr<SpreadsheetStore> m_settingsStore;
    QList<QPointer<SpreadsheetStore>> m_windowStores;
    QPointer<SettingsWindow> m_settingsWindow;
    std::optional<QUrl> m_pendingOpenURL;
    bool m_isTerminating = false;
    bool m_terminationApproved = false;
    std::unique_ptr<ApplicationTermination> m_termination;
};

} // namespace zavovoz
