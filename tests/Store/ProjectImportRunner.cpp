// A process for the killed-import test: imports one file as a new project of a library, the
// way a window's store does, and says how it went.
//   ProjectImportRunner LIBRARY FILE
// Writes "started" once the import has begun and "created" or "failed" when it has ended,
// one line each; exits 0 after a created project, 1 otherwise.

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <cstdio>

using namespace zavovoz;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: ProjectImportRunner LIBRARY FILE\n");
        return 2;
    }
    ProjectRepository repository(ProjectRepository::Location::libraryFile, arguments[1]);
    CloudIdentityModel identity;
    identity.setHasLoadedInitialCloudData(true);
    SpreadsheetStore store(repository, false, identity);
    QTimer::singleShot(0, &store, [&] {
        store.creation().importFileAsNewProject(QUrl::fromLocalFile(arguments[2]), [](bool created) {
            std::printf("%s\n", created ? "created" : "failed");
            std::fflush(stdout);
            QCoreApplication::exit(created ? 0 : 1);
        });
        std::printf("started\n");
        std::fflush(stdout);
    });
    return application.exec();
}
