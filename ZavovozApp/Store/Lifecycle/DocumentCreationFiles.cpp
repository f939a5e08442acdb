// Files that become projects, and files whose tables join the open project.
#include "Store/Lifecycle/DocumentCreation.h"

#include "Store/Core/SpreadsheetStore.h"

#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluator.h"
#include "ImportExport/SpreadsheetFileImport.h"
#include "Store/Lifecycle/DocumentOpening.h"
#include "Store/Lifecycle/ProjectCreationError.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/FilePanels.h"
#include "Store/Services/ProjectCreationWriter.h"
#include "Store/Structure/TableNaming.h"

#include <QFileInfo>
#include <QFuture>
#include <QPointer>

namespace zavovoz {

namespace {

// Shared by both ways of importing, as a new project and into the open one.
const QString importFailedAlert = QStringLiteral("The file could not be imported.");

// A URL that isn't a local file has no local path and gives an empty name.
QString fileNameOf(const QUrl& url) { return QFileInfo(url.toLocalFile()).fileName(); }

ProjectImportProgress importProgress(const QString& title, const QString& fileName, const QString& detail)
{
    return ProjectImportProgress { title, QStringLiteral("Importing ") + fileName, detail, std::nullopt };
}

// The alert of a failed import: a refused destination or a file refused for its size says
// why; any other failure is the plain import alert.
QString importFailureAlert(const std::exception_ptr& failure)
{
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr; it must not be null
        // here.
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        // The destination's refusal is asked for first. A standard exception that is neither kind
        // leaves the try block and reaches the plain alert at the end, as does anything else
        // thrown.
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

// Reads the file through the creation writer, then passes the result to finishFileImport or the
// error to failFileImport. done hears false for a refusal or failure, and nothing if the store is
// destroyed first.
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
    QPointer<SpreadsheetStore> self(&m_store);
    // The store as context brings the continuation to its thread. It takes the future rather than
    // the value so that it also runs when the read failed; result() then throws inside the try
    // block.
    m_store.projectCreationWriter()->importFile(url).then(
        &m_store, [self, this, fileName, done](QFuture<ImportedSpreadsheet> read) {
            if (!self)
                return;
            ImportedSpreadsheet imported;
            try {
                imported = read.result();
            } catch (...) {
                failFileImport(std::current_exception(), done);
                return;
            }
            finishFileImport(fileName, imported, done);
        });
}

// The second half of a new project import: stores the workbook that was read and reports how that
// went. The progress text changes here because reading is over and writing begins.
void DocumentCreation::finishFileImport(
    const QString& fileName, const ImportedSpreadsheet& imported, std::function<void(bool)> done)
{
    m_store.projectLibrary().setProjectImportProgress(importProgress(
        QStringLiteral("Creating project"), fileName, QStringLiteral("Creating a project from this file.")));
    QPointer<SpreadsheetStore> self(&m_store);
    // Copied out because the callback may run after the caller's imported object is gone.
    const std::optional<QString> notice = imported.notice;
    storeNewProject(imported.workbook, QStringLiteral("Imported ") + fileName,
        [self, this, notice, done](std::exception_ptr failure, bool opened) {
            if (!self)
                return;
            // A failed write ends the same way as a failed read, with the same alert rules.
            if (failure) {
                failFileImport(failure, done);
                return;
            }
            m_store.projectLibrary().setProjectImportProgress(std::nullopt);
            // The reader's notice is shown only when the new project really is the open document;
            // otherwise it would appear over something it doesn't concern.
            if (opened && m_store.hasActiveDocument() && notice)
                m_store.setAlertMessage(notice);
            // Answers whether the project was created, so it is true even when the project was not
            // opened.
            if (done)
                done(true);
        });
}

// The common end of a failed read and a failed write. The failure is reported in full, while the
// user sees only the text importFailureAlert picks.
void DocumentCreation::failFileImport(const std::exception_ptr& failure, const std::function<void(bool)>& done)
{
    reportFailure("project_storage", "project_file_import", "warning", failure);
    endCreation();
    // The status line keeps its last text ("Importing …" or "Creating Cloud project").
    m_store.projectLibrary().setProjectImportProgress(std::nullopt);
    m_store.setAlertMessage(importFailureAlert(failure));
    if (done)
        done(false);
}

// --- a file's tables added to the open project ---

void DocumentCreation::chooseFileToImport()
{
    // Hands itself over as the action to repeat, so a change not admitted now can be tried again
    // from the start, before the file panel has been shown.
    if (!m_store.opening().admitChange([this] { chooseFileToImport(); }) || !m_store.ensureCanEdit())
        return;
    const std::optional<QUrl> url = m_store.filePanels().chooseFileToOpen(importableContentTypes());
    if (url)
        importFile(*url);
}

void DocumentCreation::importFile(const QUrl& url)
{
    // Checked again although chooseFileToImport did so, since the state may have changed while the
    // panel was open and this method can also be called with a URL directly.
    if (!m_store.opening().admitChange([this, url] { importFile(url); }) || !m_store.ensureCanEdit())
        return;
    // Numbers the imports so that only the latest one counts: if a second starts while the first
    // is being read, the first finds 2 where it holds 1 and drops its result without an alert.
    const qint64 generation = ++m_importGeneration;
    // Kept beside the project ID because the ID alone can't tell an open document without a
    // project from no document at all: it is empty in both cases.
    const bool hadDocument = m_store.hasActiveDocument();
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    const QString fileName = fileNameOf(url);
    QPointer<SpreadsheetStore> self(&m_store);
    m_store.projectCreationWriter()->importFile(url).then(
        &m_store, [self, this, generation, hadDocument, projectID, fileName](QFuture<ImportedSpreadsheet> read) {
            // The guard must come first, as the generation is a member of an object that goes with
            // the store.
            if (!self || generation != m_importGeneration)
                return;
            ImportedSpreadsheet imported;
            try {
                imported = read.result();
            } catch (...) {
                m_store.setAlertMessage(importFailedAlert);
                return;
            }
            // The tables were meant for the document open when the import began.
            if (m_store.hasActiveDocument() != hadDocument || m_store.activeProjectID() != projectID
                || !m_store.ensureCanEdit())
                return;
            const QList<SpreadsheetSheet> tables = imported.workbook.sheets();
            // Adding the tables copies the workbook and sets it back whole, so it has to wait
            // until all of it is loaded.
            m_store.opening().performWhenWorkbookLoaded([self, this, fileName, tables] {
                if (self)
                    addImportedTables(fileName, tables);
            });
        });
}

// Takes its own copy of the tables, names and calculates them, then either appends them to the
// open workbook or makes a new one of them.
void DocumentCreation::addImportedTables(const QString& fileName, QList<SpreadsheetSheet> tables)
{
    const bool projectOpen = m_store.hasActiveDocument();
    for (SpreadsheetSheet& table : tables) {
        // Unique against the project's tables; the imported tables are not compared with
        // each other.
        if (projectOpen)
            table.setName(m_store.tables().uniqueTableName(table.name()));
        table.normalizeViews();
        // The formulas are given the imported tables only, not those of the project. The map is
        // built anew for each table, so a later table sees the results of those calculated before
        // it.
        FormulaEvaluator::recalculateSheet(
            table, FormulaEvaluationContext(FormulaEvaluationContext::sheetsKeyedByID(tables), {}));
    }
    if (projectOpen) {
        Workbook workbook = m_store.workbook();
        // Must be read before the append: with 3 tables in the project the first imported one gets
        // index 3, which then becomes the active one.
        const qsizetype firstImported = workbook.sheets().size();
        workbook.mutableSheets().append(tables);
        workbook.setActiveSheetIndex(firstImported);
        m_store.setWorkbook(workbook);
    } else {
        // Without a document the imported tables become a new, untitled one; the file URL is
        // cleared so that it isn't tied to any file.
        m_store.setWorkbook(Workbook(1, QStringLiteral("Untitled"), tables, 0, {}, {}));
        m_store.setFileURL(std::nullopt);
        m_store.setHasActiveDocument(true);
    }
    m_store.tables().startAtFirstCell();
    // Whole tables were added at once, not single cells, so the next save is marked as a full one.
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Imported ") + fileName);
}

} // namespace zavovoz
