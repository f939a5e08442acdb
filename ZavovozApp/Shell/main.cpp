// Entry point of the Zavovoz application: one running instance per user, the delegate that
// owns the process-wide objects, and the quit sequence on the termination signals.
#include "AI/LocalAIPlatform.h"
#include "AI/LocalAIWorkerClient.h"
#include "AppServices/Analytics/AnalyticsCloudFailureReporter.h"
#include "AppServices/Analytics/AnalyticsService.h"
#include "AppServices/LaunchKind.h"
#include "AppServices/LocalAI/LocalAIModelServices.h"
#include "Cloud/ZavovozCloudClerkAuth.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Persistence/Repository/AppDataDirectory.h"
#include "Persistence/Repository/ProjectLibraryLoadError.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Shell/AppDelegate.h"
#include "Shell/LibraryWaitWindow.h"
#include "Shell/Platform/DialogFilePanels.h"
#include "Shell/Platform/SystemClipboard.h"
#include "Shell/SingleInstance.h"
#include "Shell/TerminationSignals.h"
#include "Shell/VerificationCloudSession.h"
#include "Shell/VerificationLaunchConfiguration.h"
#include "Store/CloudSync/ZavovozCloudBridge.h"
#include "Store/Services/ClerkCloudSignIn.h"
#include "Support/CredentialStore.h"
#include "Support/Logging.h"
#include "Support/ZavovozError.h"
#include "Templates/BuiltInProjectTemplates.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace zavovoz;

namespace {

// A verification launch reaches a cloud service only when it opens a cloud project of a
// harness on this machine.
bool allowsCloudVerification(const QStringList& arguments)
{
    if (!VerificationLaunchConfiguration::parse(arguments).cloudProjectID)
        return false;
    const std::optional<QString> refusal = VerificationCloudSession::refusal(QProcessEnvironment::systemEnvironment());
    if (refusal)
        std::fputs(
            qPrintable(QStringLiteral("Verification cloud project refused: ") + *refusal + QLatin1Char('\n')), stderr);
    return !refusal;
}

void configureCloud(StoreServices& services, bool cloudVerification, const std::optional<QString>& verificationToken)
{
    const QString bundleIdentifier = QStringLiteral("app.zavovoz.Zavovoz");
    cloud::ZavovozCloudClerkAuth::Options signInOptions;
    // The harness's session lives in memory only, never in the desktop's keyring.
    signInOptions.credentials = CredentialStore::shared(cloudVerification);
    if (cloudVerification && verificationToken)
        VerificationCloudSession::storeClientToken(*signInOptions.credentials, bundleIdentifier, *verificationToken);
    auto clerk = std::make_shared<cloud::ZavovozCloudClerkAuth>(signInOptions);
    clerk->configure(cloud::ClerkProcessInfo::current(), cloud::ClerkBundle { {}, bundleIdentifier });
    services.cloudSignIn = std::make_shared<ClerkCloudSignIn>(clerk);
    // Every cloud client of the application reports its failures to analytics.
    const auto reporter = std::make_shared<AnalyticsCloudFailureReporter>(AnalyticsService::shared());
    services.cloudClient
        = std::make_shared<cloud::ZavovozCloudClient>(cloud::ZavovozCloudClient::Services { clerk, reporter, nullptr });
    // With an identity service every store talks to the hosted service through a client
    // of its own on the session's tokens; without one the stand-in keeps the cloud away.
    if (clerk->isConfigured()) {
        ZavovozCloudBridge::Options cloud;
        cloud.client.tokens = clerk;
        cloud.client.reporter = reporter;
        services.makeCloudBridge = ZavovozCloudBridge::factory(cloud);
        // Edit locks are renewed only while the application is in front.
        CloudProjectSync::setApplicationActivity(
            [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; });
    }
}

StoreServices makeServices(const QStringList& arguments, bool automated)
{
    // Local AI finds its models and the worker's home in the application's data folder.
    LocalAIPlatform::setDataFolderProvider([] { return AppDataDirectory::url(); });
    StoreServices services;
    services.modelInstaller = std::make_shared<LocalAIModelServices>(LocalAIWorkerClient::shared());
    services.templates = std::make_shared<BuiltInProjectTemplates>();
    services.clipboard = std::make_shared<SystemClipboard>();
    services.filePanels = std::make_shared<DialogFilePanels>();
    // The session token of a harness never stays in the environment, used or not.
    const std::optional<QString> verificationToken = VerificationCloudSession::takeClientToken();
    const bool cloudVerification = allowsCloudVerification(arguments);
    // The identity service is off in other automated launches; otherwise it is configured
    // once, when a publishable key is found.
    if (!automated || cloudVerification)
        configureCloud(services, cloudVerification, verificationToken);
    services.openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return services;
}

// The library the delegate will open: the verification one, else the default.
QString launchLibraryPath(const QStringList& arguments)
{
    const VerificationLaunchConfiguration configuration = VerificationLaunchConfiguration::parse(arguments);
    return configuration.libraryURL ? configuration.libraryURL->toLocalFile() : ProjectRepository::defaultLibraryPath();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Logging::installLineHandler();
    QApplication::setApplicationName(QStringLiteral("Zavovoz"));
    QApplication::setOrganizationName(QStringLiteral("Zavovoz"));
    QApplication::setDesktopFileName(QStringLiteral("zavovoz"));
    // The quit sequence decides when the application ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList arguments = QApplication::arguments().mid(1);
    // A verification launch has a library of its own: it neither hands over to a running
    // instance nor takes the launches of others.
    const bool automated = LaunchKind::isAutomatedLaunch(arguments);
    SingleInstance instance;
    if (!automated && instance.forwardToRunningInstance(arguments))
        return 0;

    // While another program holds the library, a window says so until it lets go.
    if (!automated) {
        try {
            if (!LibraryWaitWindow::waitForLibrary(launchLibraryPath(arguments)))
                return 0;
        } catch (const std::exception&) {
            // The data folder cannot be had: the delegate's creation below says why.
        }
    }
    const StoreServices services = makeServices(arguments, automated);
    std::unique_ptr<AppDelegate> delegate;
    try {
        delegate = std::make_unique<AppDelegate>(arguments, services);
    } catch (const ZavovozError& error) {
        // Without its data folder and library the application cannot keep anything; it says
        // why before any project exists, instead of working in a folder that is not kept. The
        // library's failure is told in words; standard error keeps its file and error.
        std::fputs(
            qPrintable(QStringLiteral("Zavovoz could not start: ") + error.description() + QLatin1Char('\n')), stderr);
        std::fflush(stderr);
        const auto* library = dynamic_cast<const ProjectLibraryLoadError*>(&error);
        if (!automated)
            QMessageBox::critical(nullptr, QStringLiteral("Zavovoz"),
                library ? LibraryWaitWindow::failureMessage(*library) : error.description());
        return 1;
    }
    if (!automated) {
        instance.listen();
        QObject::connect(
            &instance, &SingleInstance::argumentsReceived, delegate.get(), &AppDelegate::handleForwardedArguments);
    }
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::quitRequested, delegate.get(),
        [&delegate] { delegate->requestQuit(); });
    QObject::connect(delegate.get(), &AppDelegate::terminationApproved, &app, &QApplication::quit);
    QTimer::singleShot(0, delegate.get(), [&delegate] { delegate->applicationDidFinishLaunching(); });
    const int status = app.exec();
    delegate.reset();
    LocalAIWorkerClient::shared().stop();
    return status;
}
