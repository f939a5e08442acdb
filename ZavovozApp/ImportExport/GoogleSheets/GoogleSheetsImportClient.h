#pragma once
// The application's side of the hosted Google Sheets import: checks the link, sends it in one
// POST to the service's base address (the ZAVOVOZ_IMPORT_API_BASE_URL setting, else the
// product's site) and decodes the answer. Each stage writes a "[Zavovoz][GoogleSheetsImport]"
// console line, so a failed import can be traced to one request of the service.
// Keeps no state between calls; any number may exist. Call on the main thread: the request
// is read within a size limit and a total deadline, and the future ends there.

#include "ImportExport/GoogleSheets/GoogleSheetsImportResponse.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <functional>

namespace zavovoz {

class GoogleSheetsImportClient {
public:
    static constexpr char baseURLVariable[] = "ZAVOVOZ_IMPORT_API_BASE_URL";
    static constexpr int defaultTimeoutMilliseconds = 300'000;
    // A sheet's cells as the service writes them; a larger answer is not read.
    static constexpr qint64 maximumAnswerBytes = 128 * 1024 * 1024;
    // The request ends after this many of its time-outs, however its answer still moves.
    static constexpr int totalTimeouts = 2;
    // The base address when the setting is absent or blank.
    static QString builtInBaseAddress();

    // `timeoutMilliseconds`: how long the request may wait for more of the answer. `clock`: a
    // steady clock in milliseconds for the request's whole time (none: the system's).
    explicit GoogleSheetsImportClient(
        int timeoutMilliseconds = defaultTimeoutMilliseconds, std::function<qint64()> clock = {});

    // The service's answer, with apiRequestID taken from its request-id header ("missing"
    // without one). Fails with GoogleSheetsImportError (a link that is not a sheet link sends
    // nothing), or with TransportError when no answer came. Cancelling the future aborts the
    // request.
    QFuture<GoogleSheetsImportResponse> importSheet(const QString& sheetURL) const;
    // The base address plus "api/google-sheets/import"; throws serviceNotConfigured.
    static QUrl endpointURL();

    // The sheet's identity in console lines: "unknown" without a sheet link, long identities
    // shortened to their first 8 characters, "..." and their last 4.
    static QString sheetLogIdentifier(const QString& sheetURL);

private:
    int m_timeoutMilliseconds;
    std::function<qint64()> m_clock;
};

} // namespace zavovoz
