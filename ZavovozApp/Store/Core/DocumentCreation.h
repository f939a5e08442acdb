#pragma once
// Creating projects and opening them in the window: blank projects, the built-in templates,
// projects from a workbook the caller holds and from CSV, TSV or XLSX files, in the local
// library or in the cloud by the destination rule; and adding a file's tables to the open
// project. A window creates one project at a time (the library model's in-flight flag) and
// none while a project opens. Files are read and projects written off the main thread.
// Owned by its store; main thread only.

#include "Model/Workbook.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Core/ProjectCreationDestination.h"
#include "Store/Services/ContentTypes.h"
#include "Store/Services/ProjectTemplateProducer.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace zavovoz {

class ProjectRepository;
class SpreadsheetStore;
struct ImportedSpreadsheet;

class DocumentCreation {
public:
    // Creates the project in the store's repository and returns its id; may throw.
    using LocalProducer = std::function<QUuid()>;
    // A complete workbook for the cloud, leaving the library alone; may throw.
    using WorkbookProducer = std::function<Workbook()>;
    // Runs on the main thread with the failure, or none (also when the request was ignored).
    using Completion = std::function<void(std::exception_ptr failure)>;

    explicit DocumentCreation(SpreadsheetStore& store)
        : m_store(store)
    {
    }

    // --- blank and template projects ---
    ProjectCreationDestination projectCreationDestination() const;
    // The outcome shows in the store's state: the opened project and its status, or an alert.
    void createProject(const QString& title, const QString& localStatus, const QString& cloudStatus,
        LocalProducer makeLocalProject, WorkbookProducer makeCloudWorkbook);
    // Creates a template's project in the given repository and returns its id; may throw.
    using TemplateBuilder = std::function<QUuid(const ProjectRepository& repository)>;

    void createBlankProject();
    void createSalesCRMProject();
    void createProjectTrackerProject();
    void createProjectFromTemplate(SeededProjectTemplate seededTemplate);
    // Version 1, "Untitled", one starter table, first table active, nothing else.
    static Workbook makeBlankWorkbook();
    // The template built in a scratch repository in the temporary folder and read back.
    static Workbook makeTemplateWorkbook(const TemplateBuilder& build);
    // The in-flight flag is cleared when it ends; on success the project list is refreshed.
    void createCloudProject(const QString& name, const Workbook& workbook, const QString& status, Completion done,
        const CloudProjectCreationOptions& options = {});
    // Opens a project a local producer has just created, through the road of every opening.
    void openNewLocalProject(const QUuid& id, const QString& status, std::function<void(bool opened)> done = {});

    // --- projects from files and workbooks ---
    void chooseFileForNewProject();
    // Reports everything itself, with the records read and written in the import progress;
    // `done`, when given, hears whether the project was created.
    void importFileAsNewProject(const QUrl& url, std::function<void(bool created)> done = {});
    // Stops the running file import of this window, as a new project or into the open project,
    // while its progress says it can be cancelled: nothing of it is kept (no library row, no
    // project folder, no table), the progress goes and the status reads "Cancelled import".
    // A project the writer has stored meanwhile is kept and opened. Otherwise does nothing.
    void cancelImport();
    // A refused destination fails with ProjectCreationError (destinationRefused).
    void createProjectFromWorkbook(const Workbook& workbook, const QString& status, Completion done);
    // Stores `workbook` as a new library project on the creation writer; `done` gets the new
    // id, or a null id and the failure. The share written reaches the import progress; a set
    // `cancel` flag ends the write with CancellationError.
    void createLibraryProject(const Workbook& workbook,
        std::function<void(const QUuid& id, std::exception_ptr failure)> done,
        std::shared_ptr<std::atomic<bool>> cancel = {});
    // Opens a just-stored project from its in-memory workbook; an open document is closed
    // first with its saves flushed, and one that stays open keeps the window (false).
    void openCreatedProject(
        const QUuid& id, const Workbook& workbook, const QString& status, std::function<void(bool opened)> done = {});

    // --- a file's tables added to the open project ---
    static QList<ContentType> importableContentTypes();
    void chooseFileToImport();
    // Read off the main thread, with the records read in the table import progress; the
    // project changes only once the whole file has been read, and not at all when the document
    // or its editability changed meanwhile or the import was cancelled. A library project is
    // then saved at once, its progress showing the records written (no longer cancellable).
    void importFile(const QUrl& url);

    // A failure worth counting, through the store's failure report (analytics in the application).
    void reportFailure(
        const char* area, const char* operation, const char* severity, const std::exception_ptr& failure) const;

private:
    // The failure, or none and whether the new project is the window's open one.
    using Outcome = std::function<void(std::exception_ptr failure, bool opened)>;

    bool isCreationRefused() const;
    bool mayImportTables();
    // Steps of a creation whose in-flight flag is already set; every way out clears it.
    void storeNewProject(
        const Workbook& workbook, const QString& status, Outcome done, std::shared_ptr<std::atomic<bool>> cancel = {});
    void activateCreatedProject(const QUuid& id, const Workbook& workbook, const QString& status);
    void createTemplateProject(const QString& title, const TemplateBuilder& build);
    void finishFileImport(const QString& fileName, const ImportedSpreadsheet& imported, std::function<void(bool)> done);
    void failFileImport(const std::exception_ptr& failure, const std::function<void(bool)>& done);
    void endCancelledImport(const std::function<void(bool)>& done);
    void settleImport(const std::shared_ptr<std::atomic<bool>>& cancel);
    // `records` is the count the read reported, shown while the tables are saved.
    void addImportedTables(const QString& fileName, QList<SpreadsheetSheet> tables, qint64 records);
    // Saves the project with the tables just added, showing the records written.
    void saveImportedTables(const QString& fileName, qint64 records);
    void endCreation();
    SpreadsheetStore& m_store;
    qint64 m_importGeneration = 0; // a newer import into the project drops an older one's result
    // The cancel flags of the running file imports (as a new project, into the open project),
    // shared with their work on the writer; none between imports.
    std::shared_ptr<std::atomic<bool>> m_importCancel;
    std::shared_ptr<std::atomic<bool>> m_tableImportCancel;
};

} // namespace zavovoz
