#pragma once
// The subsystems a store calls that are built apart from it: the identity service, the cloud
// bridge, the automation runtime, the AI and URL-check runs, the local model installer, the
// background writer and the whole-workbook load. The application passes the real ones; every
// member left empty takes its default (signed out, no cloud, the automation pass after edits,
// the store's cell runs, no local model, the library file's own writer and load). A value; main thread.

#include "Model/Workbook.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Services/Clipboard.h"
#include "Store/Services/CloudSignIn.h"
#include "Store/Services/FilePanels.h"
#include "Store/Services/LocalModelServices.h"
#include "Store/Services/ProjectTemplateProducer.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>

namespace zavovoz {

namespace cloud {
class ZavovozCloudClient;
}

class ProjectAutosaveWriter;
class ProjectRepository;
class StoreContext;

struct StoreServices {
    std::shared_ptr<CloudSignIn> cloudSignIn; // one per process
    std::shared_ptr<LocalModelServices> modelInstaller; // one per process
    std::shared_ptr<Clipboard> clipboard; // one per process; the default keeps it in the process
    // The client of the hosted service that automation management calls (webhook stops, the
    // Reddit account); none: those calls fail as not connected.
    std::shared_ptr<const cloud::ZavovozCloudClient> cloudClient;
    // Shows a web page in the system browser (the Reddit account link); main thread. None:
    // pages cannot be shown.
    std::function<bool(const QUrl&)> openBrowser;
    std::function<std::unique_ptr<CloudBridge>(StoreContext&)> makeCloudBridge;
    std::function<std::unique_ptr<AutomationServices>(StoreContext&)> makeAutomationServices;
    std::function<std::unique_ptr<CellRunServices>(StoreContext&)> makeCellRunServices;
    // The background writer of local saves on the given library file; may throw, which leaves
    // the store without one.
    std::function<std::unique_ptr<ProjectAutosaveWriter>(const QString& libraryPath)> makeProjectAutosaveWriter;
    // Reads a library project's whole workbook; called off the main thread, once per opening,
    // and may throw. The default opens a repository of its own on the library file.
    std::function<Workbook(const QString& libraryPath, const QUuid& projectID)> loadWorkbook;
    // The process-wide repository (ProjectRepository::shared() in the application). Only a
    // store built on that very object writes automation run history. Named here rather than
    // looked up, so that building a store never creates the default library as a side effect.
    const ProjectRepository* processRepository = nullptr;
    // What builds the example projects and seeded templates; none builds nothing.
    std::shared_ptr<ProjectTemplateProducer> templates;
    // The open and save panels and the file manager; the default answers "cancelled".
    std::shared_ptr<FilePanels> filePanels;
    // A handled failure worth counting, named as analytics names it (area "project_storage",
    // operation "project_file_import", severity "warning"); main thread. The application
    // reports it as an exception event; the default writes it to the log.
    std::function<void(
        const QString& area, const QString& operation, const QString& severity, const std::exception_ptr& failure)>
        reportFailure;

    // This value with every empty member set to its default.
    StoreServices withDefaults() const;
};

} // namespace zavovoz
