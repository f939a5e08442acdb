// A process for the killed-save test: opens a cloud project of the fake service in a window's
// store, edits one cell and closes the project, which hands the edit to a background save, and
// then keeps running until it is killed.
//   CloudFlushRunner LIBRARY APPDATA PROJECT TEXT [left]
// The service's address comes from ZAVOVOZ_CLOUD_API_BASE_URL. Writes "closed" once the close
// has answered that the project is closed; with "left", as the toolbar's Back button does not
// wait for that answer, once the window no longer shows the project.

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudProjectSync.h"
#include "Store/CloudSync/ZavovozCloudBridge.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Services/CloudSignIn.h"
#include "Support/UuidText.h"
#include "TestSupport/FakeCloudServer.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <chrono>
#include <cstdio>

using namespace zavovoz;

namespace {

class SignedInCloudSignIn final : public CloudSignIn {
public:
    bool hasAuthenticatedSession() const override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: CloudFlushRunner LIBRARY APPDATA PROJECT TEXT\n");
        return 2;
    }
    const QString appData = arguments[2];
    const QUuid projectID = *UuidText::parse(arguments[3]);
    const QString text = arguments[4];
    const bool reportsLeaving = arguments.size() > 5 && arguments[5] == QLatin1String("left");
    ProjectRepository repository(ProjectRepository::Location::libraryFile, arguments[1]);
    CloudIdentityModel identity;
    identity.setHasLoadedInitialCloudData(true);
    StoreServices services;
    services.cloudSignIn = std::make_shared<SignedInCloudSignIn>();
    services.makeCloudBridge = [appData](StoreContext& context) -> std::unique_ptr<CloudBridge> {
        cloud::ZavovozCloudClient::Services client;
        client.tokens = std::make_shared<testing::FakeCloudSessionTokens>();
        CloudProjectSync::Services sync;
        sync.cache = std::make_shared<const cloud::ZavovozCloudProjectCache>(appData);
        sync.keptFlushFolder = QDir(appData).filePath(QStringLiteral("Cloud/PendingFlushes"));
        return std::make_unique<ZavovozCloudBridge>(context, client, sync);
    };
    SpreadsheetStore store(repository, false, identity, services);
    storeAreas(store).autosaveScheduler().setDelays(
        std::chrono::seconds(600), std::chrono::seconds(600), std::chrono::seconds(600));

    // Open, edit once the project is in, close once the edit's lock has come.
    int step = 0;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, &store, [&] {
        const auto& open = store.cloudSession().activeZavovozCloudProject();
        if (step == 0) {
            store.cloudBridge().openCloudProject(projectID);
            step = 1;
        } else if (step == 1 && open && open->id == projectID && !store.projectLibrary().isProjectOpening()) {
            store.editing().setCellValue(text, ViewCell(2, 2));
            step = 2;
        } else if (step == 2 && !store.cloudSession().isCloudEditLockAcquiring()) {
            if (reportsLeaving) {
                QObject::connect(&store, &SpreadsheetStore::hasActiveDocumentChanged, &store, [&store] {
                    if (store.hasActiveDocument())
                        return;
                    std::printf("closed\n");
                    std::fflush(stdout);
                });
                store.closeActiveDocument();
            } else {
                store.closeActiveDocument([](bool closed) {
                    std::printf("%s\n", closed ? "closed" : "refused");
                    std::fflush(stdout);
                });
            }
            step = 3;
            steps.stop();
        }
    });
    steps.start(20);
    return application.exec();
}
