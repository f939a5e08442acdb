#include "Shell/AppDelegate.h"

#include "AppServices/Analytics/AnalyticsService.h"
#include "AppServices/LaunchKind.h"
#include "AppServices/Updates/UpdateController.h"
#include "Cloud/RedditAuthenticationSession.h"
#include "Cloud/ZavovozCloudDeepLinks.h"
#include "DesignSystem/Appearance.h"
#include "Persistence/Repository/AppDataDirectory.h"
#include "Persistence/Repository/ProjectCreationMarks.h"
#include "Persistence/Repository/ProjectLibraryRows.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "SelfChecks/SelfCheckLaunchModes.h"
#include "Shell/Commands/AppCommands.h"
#include "Shell/ProjectWindow.h"
#include "Shell/SettingsWindow.h"
#include "Store/AutomationManagement/StoreAppConnections.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/ApplicationTermination.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/LocalModelServices.h"
#include "Store/Services/ZavovozNotificationCenter.h"
#include "Support/Logging.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <initializer_list>

namespace zavovoz {

namespace {

// The account is asked again on activation only when its last refresh is this old.
constexpr qint64 accountRefreshIntervalMilliseconds = 15'000;

void writeStandardError(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// Projects whose creation ended with its process (an import killed midway) leave a marked
// folder that no library row names, and a deleted project whose process ended before its
// folder went leaves that folder; both go before any window lists the library.
void settleUnfinishedProjectFiles(const ProjectRepository& repository)
{
    try {
        ProjectCreationMarks::settleUnfinishedCreations(repository);
        repository.library().removeDeletedProjectFolders();
    } catch (const std::exception& failure) {
        Logging::warning(
            "Shell", QStringLiteral("unfinished project files not settled: ") + ProjectRepository::errorText(failure));
    }
}

template <class Value> std::optional<Value> wireValueOf(const QString& text, std::initializer_list<Value> values)
{
    for (const Value value : values) {
        if (analyticsWireValue(value) == text)
            return value;
    }
    return std::nullopt;
}

// The store's failures worth counting become exception events (nothing is sent unless
// analytics has started, which it never does in automated launches); the log keeps its line.
void reportFailureToAnalytics(
    const QString& area, const QString& operation, const QString& severity, const std::exception_ptr& failure)
{
    static const auto logged = StoreServices().withDefaults().reportFailure;
    logged(area, operation, severity, failure);
    using Area = AnalyticsErrorArea;
    using Severity = AnalyticsErrorSeverity;
    const std::optional<Area> knownArea = wireValueOf(area,
        { Area::appRuntime, Area::auth, Area::automation, Area::cloud, Area::localAI, Area::projectStorage,
            Area::zad });
    const std::optional<Severity> knownSeverity
        = wireValueOf(severity, { Severity::warning, Severity::error, Severity::fatal });
    if (!knownArea || !knownSeverity || !failure)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        AnalyticsService::shared().captureError(*knownArea, operation, *knownSeverity, error);
    } catch (...) {
        AnalyticsService::shared().captureError(*knownArea, operation, *knownSeverity,
            AnalyticsErrorFacts { QStringLiteral("unknown"), QStringLiteral("unknown_0"), std::nullopt, false });
    }
}

} // namespace

AppDelegate::AppDelegate(const QStringList& arguments, const StoreServices& services, QObject* parent)
    : QObject(parent)
    , m_arguments(arguments)
    , m_updateController(std::make_unique<UpdateController>(arguments, UpdateController::feedUpdaterFactory()))
    , m_cloudIdentity(std::make_unique<CloudIdentityModel>())
    , m_verificationConfiguration(VerificationLaunchConfiguration::parse(arguments))
    , m_isAutomatedLaunch(LaunchKind::isAutomatedLaunch(arguments))
    , m_termination(std::make_unique<ApplicationTermination>())
{
    // The repository comes before any store: when the data folder or the library cannot be
    // had, this throws and no project is ever created in a stand-in folder.
    if (m_verificationConfiguration.libraryURL) {
        const QString libraryPath = m_verificationConfiguration.libraryURL->toLocalFile();
        // The root ("Library/library.db" below it) is a data folder like the default one:
        // private when made, and refused when it is a link or another user's.
        AppDataDirectory::privateFolder(QFileInfo(QFileInfo(libraryPath).absolutePath()).absolutePath());
        m_ownRepository = std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, libraryPath);
        m_projectRepository = m_ownRepository.get();
    } else {
        m_projectRepository = &ProjectRepository::shared();
    }
    settleUnfinishedProjectFiles(*m_projectRepository);
    // The person's choice of light or dark, before any window shows; automated launches draw
    // as the system does, whatever was chosen.
    if (!m_isAutomatedLaunch)
        Appearance::instance().restoreFromSettings(QSettings());
    m_startScreenRecentsEnabled = !m_verificationConfiguration.disableRecents;
    StoreServices reporting = services;
    if (!reporting.reportFailure)
        reporting.reportFailure = reportFailureToAnalytics;
    m_services = reporting.withDefaults();
    m_services.processRepository = m_ownRepository ? nullptr : m_projectRepository;
    m_settingsStore = makeWindowStore();
    // The settings store's window is the Settings window: a link that reached that store and
    // asks for the settings page opens it.
    ZavovozNotificationCenter::defaultCenter().addObserver(
        ZavovozNotificationCenter::showSettingsPageNotification(), this, [this](QObject* object) {
            if (object == m_settingsStore.get())
                showSettingsWindow();
        });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationDidBecomeActive();
        });
    }
}

AppDelegate::~AppDelegate()
{
    // Window stores use the repository and the identity model, and the Settings window shows
    // the settings store: the windows go first. They are gathered before any goes, since a
    // window takes its menus (top-level widgets too) with it.
    QList<QPointer<QMainWindow>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ProjectWindow*>(widget) || qobject_cast<SettingsWindow*>(widget))
            windows.append(qobject_cast<QMainWindow*>(widget));
    }
    for (const QPointer<QMainWindow>& window : windows)
        delete window.data();
    // The analytics this delegate started ends with it, while the application object runs.
    AnalyticsService::shared().stop();
}

std::unique_ptr<SpreadsheetStore> AppDelegate::makeWindowStore() const
{
    return std::make_unique<SpreadsheetStore>(
        *m_projectRepository, m_startScreenRecentsEnabled, *m_cloudIdentity, m_services);
}

void AppDelegate::applicationDidFinishLaunching()
{
    // A self-check runs instead of the rest of the launch and ends the application itself.
    if (SelfCheckLaunchModes::takeLaunch(m_arguments))
        return;
    // Both stay off by themselves in automated launches.
    QSettings defaults;
    const AnalyticsBundle bundle = AnalyticsBundle::main();
    AnalyticsService::shared().start(m_arguments, QProcessEnvironment::systemEnvironment(), bundle, defaults);
    AnalyticsService::shared().trackInstallIfNeeded(defaults, bundle);
    m_updateController->probeForAvailableUpdate();
    // Files of the command line arrive before any window: the first window takes the first.
    routeArguments(m_arguments);
    seedVerificationProject();
    openProjectWindow(std::nullopt, InitialProject::latest);
}

void AppDelegate::seedVerificationProject()
{
    const std::optional<VerificationLaunchConfiguration::SeedProject> seed = m_verificationConfiguration.seedProject;
    if (!seed)
        return;
    try {
        QUuid projectID;
        switch (*seed) {
        case VerificationLaunchConfiguration::SeedProject::blank:
            projectID = m_projectRepository->createBlankProject();
            break;
        case VerificationLaunchConfiguration::SeedProject::salesCRM:
            projectID = m_services.templates->createSalesCRMProject(*m_projectRepository);
            break;
        case VerificationLaunchConfiguration::SeedProject::projectTracker:
            projectID = m_services.templates->createProjectTrackerProject(*m_projectRepository);
            break;
        }
        // Opening records the last-opened time, so the first window reopens this project.
        m_projectRepository->openProject(projectID);
    } catch (const std::exception& error) {
        const auto* typed = dynamic_cast<const ZavovozError*>(&error);
        writeStandardError(QStringLiteral("Verification project seed failed: ")
            + (typed ? typed->description() : QString::fromLocal8Bit(error.what())));
    }
}

void AppDelegate::applicationDidBecomeActive()
{
    m_services.modelInstaller->refreshAppleIntelligenceAvailability();
    const bool signedIn = m_services.cloudSignIn->isConfigured() && m_services.cloudSignIn->hasAuthenticatedSession();
    for (SpreadsheetStore* store : allStores()) {
        if (signedIn) {
            const ZavovozCloudAccessPolicy policy = store->editGate().cloudAccessPolicy();
            const std::optional<QDateTime>& last = m_cloudIdentity->lastCloudAccountRefreshAt;
            if (policy.hasAuthenticatedSession && !policy.account && !policy.hasLoadedAccountState) {
                store->cloudBridge().refreshCloudAccount();
            } else if (!last || last->msecsTo(QDateTime::currentDateTimeUtc()) >= accountRefreshIntervalMilliseconds) {
                // A last refresh in the future gives a negative age: under the interval.
                store->cloudBridge().refreshCloudAccount();
            }
        }
        store->cloudBridge().refreshActiveCloudProject(CloudProjectRefresh::automatic);
    }
}

void AppDelegate::handleForwardedArguments(const QStringList& arguments)
{
    routeArguments(arguments);
    bool anyVisible = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        anyVisible = anyVisible || (qobject_cast<ProjectWindow*>(widget) && widget->isVisible());
    // A later launch is the user asking for the application: with no window left, a new one
    // takes any file that came with it.
    if (!anyVisible)
        openProjectWindow(std::nullopt, InitialProject::latest);
    else
        activateLastWindow();
}

void AppDelegate::routeArguments(const QStringList& arguments)
{
    QStringList paths;
    QList<QUrl> links;
    for (const QString& argument : VerificationLaunchConfiguration::documentArguments(arguments)) {
        const QUrl url(argument);
        if (cloud::isZavovozURL(url))
            links.append(url);
        else if (url.isLocalFile())
            paths.append(url.toLocalFile());
        else
            paths.append(argument);
    }
    if (!paths.isEmpty())
        openFiles(paths);
    if (!links.isEmpty())
        openURLs(links);
}

bool AppDelegate::openFile(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
    if (!m_verificationConfiguration.ignoresDocumentOpenEvents)
        openIncomingFile(url);
    return true;
}

bool AppDelegate::openFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    openIncomingFile(QUrl::fromLocalFile(QDir::current().absoluteFilePath(paths.first())));
    return true;
}

void AppDelegate::openIncomingFile(const QUrl& url)
{
    if (m_verificationConfiguration.ignoresDocumentOpenEvents)
        return;
    const QList<SpreadsheetStore*> stores = registeredWindowStores();
    if (!stores.isEmpty())
        stores.last()->openExternalFile(url);
    else
        m_pendingOpenURL = url;
}

bool AppDelegate::leftShareResumePending(SpreadsheetStore& store)
{
    return store.cloudSession().isShareResumePending();
}

SpreadsheetStore* AppDelegate::cloudLinkTargetStore(const QUrl& url) const
{
    const QList<SpreadsheetStore*> stores = registeredWindowStores();
    if (cloud::cloudLinkNextIntent(url) == CloudBridge::shareActiveProjectIntent) {
        for (auto it = stores.crbegin(); it != stores.crend(); ++it) {
            if ((*it)->hasActiveDocument())
                return *it;
        }
    }
    return stores.isEmpty() ? m_settingsStore.get() : stores.last();
}

void AppDelegate::openURLs(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    const QUrl& url = urls.first();
    if (cloud::isCloudRefreshURL(url)) {
        SpreadsheetStore* target = cloudLinkTargetStore(url);
        routeLinkToStore(url, *target);
        for (SpreadsheetStore* store : allStores()) {
            if (store != target)
                store->cloudBridge().refreshCloudAccount();
        }
        activateLastWindow();
    } else if (cloud::isCloudAuthURL(url)) {
        handleCloudAuthLink(url);
    } else if (cloud::isRedditAuthCallbackURL(url)) {
        // The linking attempt that waits for this callback takes it first.
        cloud::RedditAuthenticationSession::deliverCallback(url);
        QTimer::singleShot(0, this, [this] {
            for (SpreadsheetStore* store : allStores())
                store->appConnections().refreshAutomationAppConnections();
            activateLastWindow();
        });
    } else {
        QTimer::singleShot(0, this, [this, url] { handleOtherURL(url); });
    }
}

void AppDelegate::handleCloudAuthLink(const QUrl& url)
{
    const QList<SpreadsheetStore*> stores = registeredWindowStores();
    SpreadsheetStore* target = stores.isEmpty() ? m_settingsStore.get() : stores.last();
    if (cloud::deepLinkAction(url) == CloudBridge::shareActiveProjectIntent) {
        for (auto it = stores.crbegin(); it != stores.crend(); ++it) {
            if ((*it)->hasActiveDocument()) {
                target = *it;
                break;
            }
        }
    }
    routeLinkToStore(url, *target);
    activateLastWindow();
}

void AppDelegate::routeLinkToStore(const QUrl& url, SpreadsheetStore& store)
{
    // A link from outside never starts moving a project to the cloud: the share intent
    // passes on only to a store whose own share flow is waiting for it.
    const bool sharing = cloud::cloudLinkNextIntent(url) == CloudBridge::shareActiveProjectIntent;
    const QUrl delivered = sharing && !leftShareResumePending(store) ? cloud::withoutNextIntent(url) : url;
    if (cloud::isCloudRefreshURL(delivered))
        store.cloudBridge().handleCloudRefreshLink(delivered);
    else if (cloud::isCloudAuthURL(delivered))
        store.cloudBridge().presentCloudAuth(
            ZavovozCloudAuthPresentationMode::signIn, cloud::deepLinkAction(delivered));
}

void AppDelegate::handleOtherURL(const QUrl& url)
{
    if (!m_services.cloudSignIn->isConfigured()) {
        openIncomingFile(url);
        return;
    }
    m_services.cloudSignIn->completeSignInRedirect(url, this, [this, url](bool handled) {
        if (!handled) {
            openIncomingFile(url);
            return;
        }
        refreshAllCloudAccounts();
        activateLastWindow();
    });
}

void AppDelegate::refreshAllCloudAccounts()
{
    for (SpreadsheetStore* store : allStores())
        store->cloudBridge().refreshCloudAccount();
}

void AppDelegate::activateLastWindow()
{
    // Window managers may refuse to raise a window; nothing depends on it.
    QWidget* last = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ProjectWindow*>(widget) && widget->isVisible())
            last = widget;
    }
    if (last) {
        last->raise();
        last->activateWindow();
    }
}

void AppDelegate::requestQuit(std::function<void(bool)> done)
{
    // Queued analytics goes out before the stores are asked, within its own bound.
    if (AnalyticsService::shared().hasStarted())
        AnalyticsService::shared().flushQueuedEvents();
    // After a successful sequence every further request ends at once.
    if (m_terminationApproved) {
        if (done)
            done(true);
        return;
    }
    m_isTerminating = true;
    QPointer<AppDelegate> self(this);
    m_termination->requestTermination(
        registeredWindowStores(), m_settingsStore.get(), [self, done = std::move(done)](bool mayEnd) {
            if (self) {
                if (mayEnd && !self->m_terminationApproved) {
                    self->m_terminationApproved = true;
                    emit self->terminationApproved();
                } else if (!mayEnd) {
                    self->m_isTerminating = false;
                    self->activateLastWindow();
                }
            }
            if (done)
                done(mayEnd);
        });
}

ProjectWindow* AppDelegate::openProjectWindow(const std::optional<QUuid>& projectID, InitialProject initialProject)
{
    // A project has one window: the one that holds it already comes forward.
    if (projectID) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* holder = qobject_cast<ProjectWindow*>(widget);
            if (holder && holder->store().hasActiveDocument() && holder->store().activeProjectID() == projectID) {
                holder->comeForward();
                return holder;
            }
        }
    }
    auto* window = new ProjectWindow(*this, projectID, initialProject);
    window->show();
    return window;
}

SettingsWindow* AppDelegate::showSettingsWindow()
{
    if (!m_settingsWindow)
        m_settingsWindow = new SettingsWindow(*this);
    m_settingsWindow->show();
    // Window managers may refuse to raise a window; nothing depends on it.
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
    return m_settingsWindow;
}

SettingsWindow* AppDelegate::settingsWindow() const { return m_settingsWindow; }

AppCommands* AppDelegate::addMenuBar(QMainWindow& window)
{
    AppCommands::Actions actions;
    actions.openWindow = [this](const ProjectWindowValue& value) {
        openProjectWindow(
            value.projectID, value.opensLatestProject ? InitialProject::latest : InitialProject::startScreen);
    };
    actions.quit = [this] { requestQuit(); };
    UpdateController* updates = LaunchKind::isSelfCheckLaunch(m_arguments) ? nullptr : m_updateController.get();
    return new AppCommands(window, std::move(actions), updates);
}

void AppDelegate::registerWindowStore(SpreadsheetStore* store)
{
    if (!store || store == m_settingsStore.get())
        return;
    m_windowStores.removeIf([](const QPointer<SpreadsheetStore>& member) { return member.isNull(); });
    for (const QPointer<SpreadsheetStore>& member : m_windowStores) {
        if (member == store)
            return;
    }
    m_windowStores.append(store);
}

QList<SpreadsheetStore*> AppDelegate::registeredWindowStores() const
{
    QList<SpreadsheetStore*> stores;
    for (const QPointer<SpreadsheetStore>& member : m_windowStores) {
        if (member)
            stores.append(member);
    }
    return stores;
}

QList<SpreadsheetStore*> AppDelegate::allStores() const
{
    QList<SpreadsheetStore*> stores = registeredWindowStores();
    stores.append(m_settingsStore.get());
    return stores;
}

} // namespace zavovoz
