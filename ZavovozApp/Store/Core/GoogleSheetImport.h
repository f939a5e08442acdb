#pragma once
// A new project from a Google Sheets link: one import at a time per window, the open project
// saved first, the hosted service asked through its client, the answer converted and stored
// as a project (locally with its record links, or in the cloud with link fields as text) and
// opened, with a "[Zavovoz][GoogleSheetsImport]" console line for every stage.
// Owned by its store; main thread only.

#include "ImportExport/GoogleSheets/GoogleSheetsImportClient.h"
#include "ImportExport/GoogleSheets/GoogleSheetsImportResult.h"

#include <QElapsedTimer>
#include <QString>
#include <QThreadPool>
#include <exception>
#include <functional>

namespace zavovoz {

class SpreadsheetStore;

class GoogleSheetImport {
public:
    // Runs on the main thread with the failure, or none once the project is stored and opened.
    using Completion = std::function<void(std::exception_ptr failure)>;

    explicit GoogleSheetImport(SpreadsheetStore& store, GoogleSheetsImportClient client = GoogleSheetsImportClient());
    ~GoogleSheetImport();

    // The whole import of `sheetURL`. The client's errors reach `done` unchanged; a failed
    // creation as GoogleSheetsImportError requestFailed with its message. A second import while
    // one runs is refused with a message (status line and requestFailed), never as a success.
    void importGoogleSheet(const QString& sheetURL, Completion done);
    // Stores the import as a new project by the destination rule and opens it with `status`. A
    // refused destination, or a window already creating or opening a project, fails with
    // requestFailed and the reason.
    void createProjectFromGoogleSheetsImport(
        const GoogleSheetsImportResult& result, const QString& status, Completion done);

private:
    void importAnswer(const GoogleSheetsImportResponse& response, const QString& sheetID, Completion done);
    void createLocalProject(const GoogleSheetsImportResult& result, const QString& status, Completion done);
    void finishImport(const Completion& done, std::exception_ptr failure);
    qint64 elapsedMilliseconds() const { return m_started.elapsed(); }

    SpreadsheetStore& m_store;
    GoogleSheetsImportClient m_client;
    QElapsedTimer m_started;
    // Writes the links of a local import and reads the project back, off the main thread.
    QThreadPool m_linkWriter;
};

} // namespace zavovoz
