#pragma once
// The error of every cloud operation, with its user text as description, and the constants
// and settings around the client: the size limits, the service's base URL and the local
// development hosts. Any thread.

#include "Support/ZavovozError.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace zavovoz::cloud {

class ZavovozCloudClientError : public ZavovozError {
public:
    enum class Kind {
        snapshotTooLarge,
        requestTooLarge,
        server,
        transport,
        notConnected,
        missingSnapshot,
        invalidResponse
    };

    static ZavovozCloudClientError snapshotTooLarge(qint64 byteCount, qint64 limit);
    static ZavovozCloudClientError requestTooLarge(qint64 byteCount, qint64 limit);
    static ZavovozCloudClientError server(QString code, QString message, int statusCode);
    static ZavovozCloudClientError transport(QString message);
    static ZavovozCloudClientError notConnected();
    static ZavovozCloudClientError missingSnapshot();
    static ZavovozCloudClientError invalidResponse();

    Kind kind() const noexcept { return m_kind; }
    qint64 byteCount() const noexcept { return m_byteCount; }
    qint64 limit() const noexcept { return m_limit; }
    const QString& code() const noexcept { return m_code; }
    int statusCode() const noexcept { return m_statusCode; }
    // The user text: the description.
    const QString& message() const noexcept { return description(); }

private:
    ZavovozCloudClientError(Kind kind, QString text);
    Kind m_kind;
    qint64 m_byteCount = 0;
    qint64 m_limit = 0;
    QString m_code;
    int m_statusCode = 0;
};

// The failure of work whose caller cancelled it; passes every layer unchanged.
class CloudTaskCancelled : public ZavovozError {
public:
    CloudTaskCancelled();
};

inline constexpr qint64 cloudSnapshotByteLimit = 26'214'400;
inline constexpr qint64 cloudRequestByteLimit = 4'194'304;
// The largest answer read from the service: a project at the snapshot limit with many change
// batches after it fits several times over. A larger one is not read to its end.
inline constexpr qint64 cloudAnswerByteLimit = 134'217'728;

// Bytes in the file style of sizes (decimal units): 0 reads "Zero KB", 12 "12 bytes", 2,000
// "2 KB", 26,214,400 "26.2 MB".
QString cloudByteCountText(qint64 byteCount);
// "This project is about <size>. " when a count is given, then the sentence about the limit.
QString snapshotTooLargeMessage(std::optional<qint64> byteCount);

// The environment's ZAVOVOZ_CLOUD_API_BASE_URL (trimmed), else the "Zavovoz.cloud.apiBaseURL"
// setting (unchanged), else defaultCloudAPIBaseURL; read afresh on every call.
QUrl cloudAPIBaseURL();
// The product's web origin, a build setting.
QUrl defaultCloudAPIBaseURL();
// The host is "localhost", "127.0.0.1" or one of the product's two development host names.
bool isLocalCloudBaseURL(const QUrl& url);
// The two development host names (under ".localhost" and ".local").
QString cloudDevelopmentLocalhostName();
QString cloudDevelopmentLocalName();
// A session token goes only over HTTPS, or over HTTP to a loopback address: the refusal's
// text for any other base URL, none for an acceptable one.
std::optional<QString> insecureCloudBaseURLRefusal(const QUrl& url);

} // namespace zavovoz::cloud
