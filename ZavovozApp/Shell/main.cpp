// Entry point of the Zavovoz application: the process-wide library and cloud identity, the
// window's store, and the files named on the command line.
#include "Persistence/Repository/ProjectRepository.h"
#include "Shell/StartWindow.h"
#include "Store/Core/ApplicationTermination.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Lifecycle/EntryOperations.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Support/Logging.h"
#include "Support/ZavovozError.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

using namespace zavovoz;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Logging::installLineHandler();
    QApplication::setApplicationName(QStringLiteral("Zavovoz"));
    QApplication::setOrganizationName(QStringLiteral("Zavovoz"));
    // The quit sequence decides when the application ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    bool recentsEnabled = true;
    QList<QUrl> files;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--zavovoz-verification-disable-recents"))
            recentsEnabled = false;
        else if (!argument.startsWith(QLatin1String("--")))
            files.append(QUrl::fromLocalFile(QDir::current().absoluteFilePath(argument)));
    }

    ProjectRepository* repository = nullptr;
    try {
        repository = &ProjectRepository::shared();
    } catch (const ZavovozError& error) {
        // Without a library there is nothing to show; say why instead of opening an empty window.
        Logging::error("Shell", error.description());
        QMessageBox::critical(nullptr, QStringLiteral("Zavovoz"), error.description());
        return 1;
    }

    CloudIdentityModel cloudIdentity;
    StoreServices services;
    services.processRepository = repository;
    SpreadsheetStore store(*repository, recentsEnabled, cloudIdentity, services);
    ApplicationTermination termination;
    StartWindow window(store, termination);
    window.show();

    QTimer::singleShot(0, &store, [&store, files] {
        if (files.isEmpty()) {
            store.openLatestProject();
            return;
        }
        store.entryOperations().openExternalFiles(files);
    });
    return app.exec();
}
