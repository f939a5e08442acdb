// Files that become projects, and files whose tables join the open project.
#include "Store/Core/DocumentCreation.h"

#include "Store/Core/SpreadsheetStore.h"

#include "ImportExport/SpreadsheetFileImport.h"
#include "Store/Context/DiskFullText.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "Store/Services/FilePanels.h"
#include "Store/Services/ProjectCreationError.h"
#include "Store/Services/ProjectCreationWriter.h"
#include "Store/Structure/TableNaming.h"

#include <QFileInfo>
#include <QFuture>
#include <QPointer>

namespace zavovoz {

namespace {

const QString importFailedAlert = QStringLiteral("The file could not be imported.");
const QString cancelledImportStatus = QStringLiteral("Cancelled import");
const QString savingTablesTitle = QStringLiteral("Saving tables");

QString fileNameOf(const QUrl& url) { return QFileInfo(url.toLocalFile()).fileName(); }

ProjectImportProgress importProgress(const QString& title, const QString& fileName, const QString& detail)
{
    ProjectImportProgress progress { title, QStringLiteral("Importing ") + fileName, detail, 0.0 };
    progress.canCancel = true;
    return progress;
}

// The alert of a failed import: a refused destination or a file refused for its size says
// why; any other failure is the plain import alert.
QString importFailureAlert(const std::exception_ptr& failure)
{
    if (DatabaseError::isDiskFull(failure))
        return DiskFullText::text();
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        if (const ProjectCreationError* refusal = ProjectCreationError::destinationRefusal(error))
            return refusal->description();
        if (SpreadsheetFileImport::isSizeRefusal(error))
            return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return importFailedAlert;
}

} // namespace

QList<ContentType> DocumentCreation::importableContentTypes() { return ContentTypes::importable(); }

// --- a file as a new project ---

void DocumentCreation::chooseFileForNewProject()
{
    const std::optional<QUrl> url = m_store.filePanels().chooseFileToOpen(importableContentTypes());
    if (url)
        importFileAsNewProject(*url);
}

void DocumentCreation::importFileAsNewProject(const QUrl& url, std::function<void(bool created)> done)
{
    if (isCreationRefused()) {
        if (done)
            done(false);
        return;
    }
    const QString fileName = fileNameOf(url);
    // The file is read off the main thread, so the window refuses another creation from the
    // start of the read, not only from the start of the write.
    m_store.projectLibrary().setIsProjectCreationInFlight(true);
    m_store.projectLibrary().setProjectImportProgress(importProgress(QStringLiteral("Importing file"), fileName,
        QStringLiteral("Reading the spreadsheet and preparing a project.")));
    m_store.setStatusText(QStringLiteral("Importing ") + fileName);
    m_importCancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_importCancel;
    QPointer<SpreadsheetStore> self(&m_store);
    const auto onRead = [self, this, cancel](qint64 records, double share) {
        if (!self || cancel != m_importCancel || cancel->load() || !m_store.projectLibrary().projectImportProgress())
            return;
        ProjectImportProgress step = *m_store.projectLibrary().projectImportProgress();
        step.recordsRead = records;
        step.progress = share;
        m_store.projectLibrary().setProjectImportProgress(step);
    };
    m_store.projectCreationWriter()
        ->importFile(url, ProjectCreationWriter::RecordIndexes::afterWrite, &m_store, onRead, cancel)
        .then(&m_store, [self, this, fileName, done, cancel](QFuture<ImportedSpreadsheet> read) {
            if (!self)
                return;
            ImportedSpreadsheet imported;
            try {
                imported = read.result();
            } catch (...) {
                if (cancel->load())
                    endCancelledImport(done);
                else
                    failFileImport(std::current_exception(), done);
                return;
            }
            if (cancel->load()) {
                endCancelledImport(done);
                return;
            }
            finishFileImport(fileName, imported, done);
        });
}

void DocumentCreation::cancelImport()
{
    // The work stops at its next report and rolls back; until it has, the progress stays up
    // without its Cancel, so that the window starts nothing else meanwhile.
    ProjectLibraryModel& library = m_store.projectLibrary();
    const auto cancelling = [](const std::optional<ProjectImportProgress>& shown) {
        ProjectImportProgress step = *shown;
        step.title = QStringLiteral("Cancelling import");
        step.canCancel = false;
        return step;
    };
    const std::optional<ProjectImportProgress>& shown = library.projectImportProgress();
    if (m_importCancel && !m_importCancel->load() && shown && shown->canCancel) {
        m_importCancel->store(true);
        library.setProjectImportProgress(cancelling(shown));
    }
    if (m_tableImportCancel && !m_tableImportCancel->load()) {
        m_tableImportCancel->store(true);
        if (library.tableImportProgress())
            library.setTableImportProgress(cancelling(library.tableImportProgress()));
    }
}

void DocumentCreation::settleImport(const std::shared_ptr<std::atomic<bool>>& cancel)
{
    // From here on the import can no longer be taken back, whatever a late cancel asked.
    if (cancel != m_importCancel)
        return;
    m_importCancel.reset();
    if (const std::optional<ProjectImportProgress>& shown = m_store.projectLibrary().projectImportProgress()) {
        ProjectImportProgress step = *shown;
        step.canCancel = false;
        m_store.projectLibrary().setProjectImportProgress(step);
    }
}

void DocumentCreation::endCancelledImport(const std::function<void(bool)>& done)
{
    m_importCancel.reset();
    endCreation();
    m_store.projectLibrary().setProjectImportProgress(std::nullopt);
    m_store.setStatusText(cancelledImportStatus);
    if (done)
        done(false);
}

void DocumentCreation::finishFileImport(
    const QString& fileName, const ImportedSpreadsheet& imported, std::function<void(bool)> done)
{
    ProjectImportProgress step = importProgress(
        QStringLiteral("Creating project"), fileName, QStringLiteral("Creating a project from this file."));
    // The records the read counted in the file; the tables' own lists also hold the empty
    // rows a new table is given below them.
    qint64 records = 0;
    if (const std::optional<ProjectImportProgress>& read = m_store.projectLibrary().projectImportProgress())
        records = read->recordsRead;
    if (records <= 0) {
        for (const SpreadsheetSheet& table : imported.workbook.sheets())
            records += table.recordIDs().size();
    }
    step.recordsRead = records;
    step.recordCount = records;
    m_store.projectLibrary().setProjectImportProgress(step);
    QPointer<SpreadsheetStore> self(&m_store);
    const std::optional<QString> notice = imported.notice;
    const std::shared_ptr<std::atomic<bool>> cancel = m_importCancel;
    storeNewProject(
        imported.workbook, QStringLiteral("Imported ") + fileName,
        [self, this, notice, done, cancel](std::exception_ptr failure, bool opened) {
            if (!self)
                return;
            if (failure && cancel && cancel->load()) {
                endCancelledImport(done);
                return;
            }
            m_importCancel.reset();
            if (failure) {
                failFileImport(failure, done);
                return;
            }
            m_store.projectLibrary().setProjectImportProgress(std::nullopt);
            if (opened && m_store.hasActiveDocument() && notice)
                m_store.setAlertMessage(notice);
            if (done)
                done(true);
        },
        cancel);
}

void DocumentCreation::failFileImport(const std::exception_ptr& failure, const std::function<void(bool)>& done)
{
    m_importCancel.reset();
    reportFailure("project_storage", "project_file_import", "warning", failure);
    endCreation();
    // The status line keeps its last text ("Importing …" or "Creating Cloud project").
    m_store.projectLibrary().setProjectImportProgress(std::nullopt);
    m_store.setAlertMessage(importFailureAlert(failure));
    if (done)
        done(false);
}

// --- a file's tables added to the open project ---

// With nothing open an import makes a new project; the edit gate is the open project's.
bool DocumentCreation::mayImportTables() { return !m_store.hasActiveDocument() || m_store.ensureCanEdit(); }

void DocumentCreation::chooseFileToImport()
{
    if (!m_store.opening().admitChange([this] { chooseFileToImport(); }) || !mayImportTables())
        return;
    const std::optional<QUrl> url = m_store.filePanels().chooseFileToOpen(importableContentTypes());
    if (url)
        importFile(*url);
}

void DocumentCreation::importFile(const QUrl& url)
{
    if (!m_store.opening().admitChange([this, url] { importFile(url); }) || !mayImportTables())
        return;
    // A newer import replaces an older one that still reads.
    if (m_tableImportCancel)
        m_tableImportCancel->store(true);
    const qint64 generation = ++m_importGeneration;
    const bool hadDocument = m_store.hasActiveDocument();
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    const QString fileName = fileNameOf(url);
    m_tableImportCancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_tableImportCancel;
    m_store.projectLibrary().setTableImportProgress(importProgress(
        QStringLiteral("Importing file"), fileName, QStringLiteral("Reading the spreadsheet and adding its tables.")));
    QPointer<SpreadsheetStore> self(&m_store);
    const auto onRead = [self, this, cancel](qint64 records, double share) {
        if (!self || cancel != m_tableImportCancel || cancel->load() || !m_store.projectLibrary().tableImportProgress())
            return;
        ProjectImportProgress step = *m_store.projectLibrary().tableImportProgress();
        step.recordsRead = records;
        step.progress = share;
        m_store.projectLibrary().setTableImportProgress(step);
    };
    m_store.projectCreationWriter()
        ->importFile(url, ProjectCreationWriter::RecordIndexes::withRead, &m_store, onRead, cancel)
        .then(&m_store,
            [self, this, generation, hadDocument, projectID, fileName, cancel](QFuture<ImportedSpreadsheet> read) {
                if (!self || generation != m_importGeneration)
                    return;
                m_tableImportCancel.reset();
                const std::optional<ProjectImportProgress>& shown = m_store.projectLibrary().tableImportProgress();
                const qint64 recordsRead = shown ? shown->recordsRead : 0;
                m_store.projectLibrary().setTableImportProgress(std::nullopt);
                if (cancel->load()) {
                    m_store.setStatusText(cancelledImportStatus);
                    return;
                }
                ImportedSpreadsheet imported;
                try {
                    imported = read.result();
                } catch (...) {
                    m_store.setAlertMessage(importFailureAlert(std::current_exception()));
                    return;
                }
                // The tables were meant for the document open when the import began.
                if (m_store.hasActiveDocument() != hadDocument || m_store.activeProjectID() != projectID
                    || !mayImportTables())
                    return;
                const QList<SpreadsheetSheet> tables = imported.workbook.sheets();
                m_store.opening().performWhenWorkbookLoaded([self, this, fileName, tables, recordsRead] {
                    if (self)
                        addImportedTables(fileName, tables, recordsRead);
                });
            });
}

void DocumentCreation::addImportedTables(const QString& fileName, QList<SpreadsheetSheet> tables, qint64 records)
{
    const bool projectOpen = m_store.hasActiveDocument();
    // The read has computed the formulas already, off the main thread and in this same context:
    // each table with the imported tables as they stood before it (names and views play no part
    // in a formula's value). A second pass here held the window for as long.
    for (SpreadsheetSheet& table : tables) {
        // Unique against the project's tables; the imported tables are not compared with
        // each other.
        if (projectOpen)
            table.setName(m_store.tables().uniqueTableName(table.name()));
        table.normalizeViews();
    }
    if (projectOpen) {
        Workbook workbook = m_store.workbook();
        const qsizetype firstImported = workbook.sheets().size();
        workbook.mutableSheets().append(tables);
        workbook.setActiveSheetIndex(firstImported);
        m_store.setWorkbook(workbook);
    } else {
        m_store.setWorkbook(Workbook(1, QStringLiteral("Untitled"), tables, 0, {}, {}));
        m_store.setFileURL(std::nullopt);
        m_store.setHasActiveDocument(true);
    }
    m_store.tables().startAtFirstCell();
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Imported ") + fileName);
    saveImportedTables(fileName, records);
}

void DocumentCreation::saveImportedTables(const QString& fileName, qint64 records)
{
    // Only a library project is written by this window's own saves; an unsaved or cloud
    // document keeps the tables as its other changes, without a progress of their own.
    ProjectAutosaveWriter* writer = m_store.projectAutosaveWriter();
    if (!writer || !m_store.activeProjectID() || m_store.cloudSession().activeZavovozCloudProject())
        return;
    // The tables are in the project now: the write is shown, but no longer cancelled.
    ProjectImportProgress step
        = importProgress(savingTablesTitle, fileName, QStringLiteral("Writing the imported tables into the project."));
    step.canCancel = false;
    step.progress = 0.0;
    step.recordsRead = records;
    step.recordCount = records;
    m_store.projectLibrary().setTableImportProgress(step);
    const qint64 generation = m_importGeneration;
    SpreadsheetStore* store = &m_store;
    // The writer belongs to the store, so the store outlives every report it queues.
    writer->setProgressListener([store, this, generation](qint64 written, qint64 total) {
        QMetaObject::invokeMethod(
            store,
            [store, this, generation, written, total] {
                const std::optional<ProjectImportProgress>& shown = store->projectLibrary().tableImportProgress();
                if (generation != m_importGeneration || !shown || shown->title != savingTablesTitle)
                    return;
                ProjectImportProgress next = *shown;
                // The save counts the cell rows of the whole project; the records follow them.
                next.setShareWritten(written, total);
                store->projectLibrary().setTableImportProgress(next);
            },
            Qt::QueuedConnection);
    });
    QPointer<SpreadsheetStore> self(&m_store);
    m_store.saveProject([self, this, generation] {
        if (!self || generation != m_importGeneration)
            return;
        if (ProjectAutosaveWriter* current = m_store.projectAutosaveWriter())
            current->setProgressListener({});
        const std::optional<ProjectImportProgress>& shown = m_store.projectLibrary().tableImportProgress();
        if (shown && shown->title == savingTablesTitle)
            m_store.projectLibrary().setTableImportProgress(std::nullopt);
    });
}

} // namespace zavovoz
