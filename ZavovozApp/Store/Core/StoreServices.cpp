/*
 * Completes a StoreServices value: a copy keeps what the caller set, and most members left empty
 * get a fallback. The sign-in, model and clipboard fallbacks are objects kept for the whole
 * process, while the cloud bridge, automation, cell run and writer fallbacks are factories that
 * build nothing until they are called. The client, the browser opener and the process repository
 * get no fallback and stay empty if the caller left them so.
 */
#include "Store/Core/StoreServices.h"

#include "Store/Context/StoreContext.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/AutomationRuns/EngineAutomationServices.h"
#include "Store/CellRuns/StoreCellRuns.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "Store/Services/CloudRedditSearching.h"
#include "Support/Logging.h"

namespace zavovoz {

StoreServices StoreServices::withDefaults() const
{
    // The defaults of the per-process services are shared too, so two stores built without
    // them still see one identity state and one installer.
    static const std::shared_ptr<CloudSignIn> signedOut = std::make_shared<SignedOutCloudSignIn>();
    static const std::shared_ptr<LocalModelServices> noModel = std::make_shared<NoLocalModelServices>();
    static const std::shared_ptr<Clipboard> processClipboard = std::make_shared<ProcessClipboard>();
    // The receiver stays as it was; the copy shares the services already set, so a second call on
    // the result changes nothing.
    StoreServices services = *this;
    if (!services.cloudSignIn)
        services.cloudSignIn = signedOut;
    if (!services.modelInstaller)
        services.modelInstaller = noModel;
    if (!services.clipboard)
        services.clipboard = processClipboard;
    // The factory's result is owned by its caller and works on the store passed in, so each call
    // makes a new bridge.
    if (!services.makeCloudBridge)
        services.makeCloudBridge = [](StoreContext& store) { return std::make_unique<LocalCloudBridge>(store); };
    if (!services.makeAutomationServices)
        // Reddit steps search through the hosted service's client; without one they answer as
        // not connected.
        services.makeAutomationServices = [client = services.cloudClient](StoreContext& store) {
            // The client was captured when the defaults were filled in: setting cloudClient on the
            // returned value later does not reach this factory.
            EngineAutomationOptions options;
            options.performers.reddit = std::make_shared<CloudRedditSearching>(client);
            return std::make_unique<EngineAutomationServices>(store, std::move(options));
        };
    if (!services.makeCellRunServices)
        services.makeCellRunServices = [](StoreContext& store) { return std::make_unique<StoreCellRuns>(store); };
    if (!services.makeProjectAutosaveWriter)
        services.makeProjectAutosaveWriter
            = [](const QString& libraryPath) { return std::make_unique<ProjectAutosaveWriter>(libraryPath); };
    if (!services.loadWorkbook)
        services.loadWorkbook = [](const QString& libraryPath, const QUuid& projectID) {
            // A repository of the loading thread: the main thread's connections stay free.
            const ProjectRepository repository(ProjectRepository::Location::libraryFile, libraryPath);
            return repository.loadWorkbook(projectID);
        };
    // Made anew by each call, unlike the three statics above, so separately completed values do
    // not share this object.
    if (!services.templates)
        services.templates = std::make_shared<NoProjectTemplates>();
    if (!services.filePanels)
        services.filePanels = std::make_shared<NoFilePanels>();
    if (!services.reportFailure)
        services.reportFailure = [](const QString& area, const QString& operation, const QString& severity,
                                     const std::exception_ptr& failure) {
            // Logged at error level whatever the severity says; a line starts like: exception
            // area=project_storage operation=project_file_import severity=warning.
            Logging::error("SpreadsheetStore",
                QStringLiteral("exception area=") + area + QStringLiteral(" operation=") + operation
                    + QStringLiteral(" severity=") + severity + QStringLiteral(" error=\"")
                    + ProjectRepository::errorText(failure) + QStringLiteral("\""));
        };
    return services;
}

} // namespace zavovoz
