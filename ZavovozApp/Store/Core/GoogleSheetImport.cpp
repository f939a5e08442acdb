#include "Store/Core/GoogleSheetImport.h"

#include "Store/Core/SpreadsheetStore.h"

#include "ImportExport/GoogleSheets/GoogleSheetsImportError.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Support/Logging.h"
#include "Support/PoolTask.h"

#include <QFuture>
#include <QPointer>

namespace zavovoz {

namespace {

constexpr char importLogComponent[] = "GoogleSheetsImport";
const QString importedStatus = QStringLiteral("Imported Google Sheet");

void logLine(const QString& line) { Logging::info(importLogComponent, line); }

std::exception_ptr refusal(const QString& message)
{
    return std::make_exception_ptr(GoogleSheetsImportError::requestFailed(message));
}

// The failure as a console line quotes it, and whether it is a sentence written for the user.
std::pair<QString, bool> failureDescription(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ZavovozError& error) {
        return { error.description(), true };
    } catch (const std::exception& error) {
        return { QString::fromUtf8(error.what()), false };
    } catch (...) {
        return { QStringLiteral("unknown error"), false };
    }
}

} // namespace

GoogleSheetImport::GoogleSheetImport(SpreadsheetStore& store, GoogleSheetsImportClient client)
    : m_store(store)
    , m_client(client)
{
    m_linkWriter.setMaxThreadCount(1);
}

GoogleSheetImport::~GoogleSheetImport() { m_linkWriter.waitForDone(); }

void GoogleSheetImport::importGoogleSheet(const QString& sheetURL, Completion done)
{
    ProjectLibraryModel& library = m_store.projectLibrary();
    if (library.isGoogleSheetImporting()) {
        // The running import goes on; this one says why nothing happens instead of passing
        // for a success.
        logLine(QStringLiteral("Desktop import ignored because another Google Sheets import is already running"));
        m_store.setStatusText(QStringLiteral("Google Sheets import already running"));
        if (done)
            done(refusal(QStringLiteral("A Google Sheets import is already running. Wait for it to finish.")));
        return;
    }
    library.setIsGoogleSheetImporting(true);
    m_started.start();
    const QString sheetID = GoogleSheetsImportClient::sheetLogIdentifier(sheetURL);
    logLine(QStringLiteral("Desktop import started sheet_id=") + sheetID);
    QPointer<SpreadsheetStore> self(&m_store);
    // The open project's pending changes are saved before anything else happens.
    m_store.saveProject([self, this, sheetURL, sheetID, done] {
        if (!self)
            return;
        m_client.importSheet(sheetURL).then(
            &m_store, [self, this, sheetID, done](QFuture<GoogleSheetsImportResponse> answered) {
                if (!self)
                    return;
                GoogleSheetsImportResponse response;
                try {
                    response = answered.result();
                } catch (...) {
                    const std::exception_ptr failure = std::current_exception();
                    logLine(QStringLiteral("Desktop import failed before project save sheet_id=") + sheetID
                        + QStringLiteral(" elapsed_ms=") + QString::number(elapsedMilliseconds())
                        + QStringLiteral(" error=\"") + failureDescription(failure).first + QLatin1Char('"'));
                    finishImport(done, failure);
                    return;
                }
                importAnswer(response, sheetID, done);
            });
    });
}

void GoogleSheetImport::importAnswer(
    const GoogleSheetsImportResponse& response, const QString& sheetID, Completion done)
{
    const GoogleSheetsImportResult result(response);
    const QString requestID = response.apiRequestID.value_or(QStringLiteral("missing"));
    const QString tags = QStringLiteral("sheet_id=") + sheetID + QStringLiteral(" api_request_id=") + requestID;
    if (!result.warnings.isEmpty())
        logLine(QStringLiteral("Desktop import produced warnings ") + tags + QStringLiteral(" warnings=")
            + QString::number(result.warnings.size()));
    logLine(QStringLiteral("Desktop project save starting ") + tags + QLatin1Char(' ')
        + GoogleSheetsImportResult::importLogSummary(result.workbook) + QStringLiteral(" links=")
        + QString::number(result.linkReplacements.size()));
    QPointer<SpreadsheetStore> self(&m_store);
    // Edits made while the service worked are saved before the new project replaces the open one.
    m_store.saveProject([self, this, result, tags, done] {
        if (!self)
            return;
        createProjectFromGoogleSheetsImport(
            result, importedStatus, [self, this, tags, done](std::exception_ptr failure) {
                if (!self)
                    return;
                if (!failure) {
                    logLine(QStringLiteral("Desktop project save succeeded ") + tags + QStringLiteral(" elapsed_ms=")
                        + QString::number(elapsedMilliseconds()));
                    finishImport(done, nullptr);
                    return;
                }
                self->creation().reportFailure("project_storage", "google_sheet_project_save", "error", failure);
                const auto [description, forTheUser] = failureDescription(failure);
                logLine(QStringLiteral("Desktop project save failed ") + tags + QStringLiteral(" elapsed_ms=")
                    + QString::number(elapsedMilliseconds()) + QStringLiteral(" error=\"") + description
                    + QLatin1Char('"'));
                finishImport(done,
                    refusal(forTheUser ? description
                                       : QStringLiteral("The Google Sheet could not be saved as a project.")));
            });
    });
}

void GoogleSheetImport::finishImport(const Completion& done, std::exception_ptr failure)
{
    m_store.projectLibrary().setIsGoogleSheetImporting(false);
    if (done)
        done(failure);
}

void GoogleSheetImport::createProjectFromGoogleSheetsImport(
    const GoogleSheetsImportResult& result, const QString& status, Completion done)
{
    ProjectLibraryModel& library = m_store.projectLibrary();
    // Returning quietly here would let the import report a project that was never made.
    if (library.isProjectCreationInFlight() || library.isProjectOpening()) {
        done(refusal(QStringLiteral("Another project is being created or opened. Try again in a moment.")));
        return;
    }
    const ProjectCreationDestination destination = m_store.creation().projectCreationDestination();
    switch (destination.kind) {
    case ProjectCreationDestination::Kind::blocked:
        done(refusal(destination.message));
        return;
    case ProjectCreationDestination::Kind::cloud: {
        library.setIsProjectCreationInFlight(true);
        m_store.setStatusText(QStringLiteral("Creating Cloud project"));
        // A cloud project keeps no link replacements: link and lookup fields arrive as the
        // text they showed.
        Workbook workbook = result.workbook;
        if (!result.linkReplacements.isEmpty()) {
            workbook = GoogleSheetsImportResult::convertingLinkFieldsToText(workbook);
            logLine(QStringLiteral("Desktop Cloud import used calculated-value fallback links=")
                + QString::number(result.linkReplacements.size()));
        }
        m_store.creation().createCloudProject(workbook.name(), workbook, status + QStringLiteral(" in Cloud"), done);
        return;
    }
    case ProjectCreationDestination::Kind::local:
        library.setIsProjectCreationInFlight(true);
        createLocalProject(result, status, done);
        return;
    }
}

void GoogleSheetImport::createLocalProject(
    const GoogleSheetsImportResult& result, const QString& status, Completion done)
{
    QPointer<SpreadsheetStore> self(&m_store);
    const auto fail = [self, done](std::exception_ptr failure) {
        self->projectLibrary().setIsProjectCreationInFlight(false);
        done(failure);
    };
    m_store.creation().createLibraryProject(
        result.workbook, [self, this, result, status, done, fail](const QUuid& id, std::exception_ptr failure) {
            if (!self)
                return;
            if (failure) {
                fail(failure);
                return;
            }
            const auto open = [self, this, id, status, done](const Workbook& workbook) {
                m_store.creation().openCreatedProject(id, workbook, status, [self, done](bool) {
                    if (!self)
                        return;
                    self->projectLibrary().setIsProjectCreationInFlight(false);
                    done(nullptr);
                });
            };
            if (result.linkReplacements.isEmpty()) {
                open(result.workbook);
                return;
            }
            // The links need the stored tables; the project is then read back whole with them.
            // A failure leaves the project in the library, unopened.
            const QString libraryPath = m_store.projectRepository().libraryPath();
            PoolTask::run(m_linkWriter, [libraryPath, id, links = result.linkReplacements] {
                const ProjectRepository repository(ProjectRepository::Location::libraryFile, libraryPath);
                repository.replaceLinkedRecords(links, id);
                return repository.openProject(id);
            }).then(&m_store, [self, open, fail](QFuture<Workbook> written) {
                if (!self)
                    return;
                Workbook workbook;
                try {
                    workbook = written.result();
                } catch (...) {
                    fail(std::current_exception());
                    return;
                }
                open(workbook);
            });
        });
}

} // namespace zavovoz
