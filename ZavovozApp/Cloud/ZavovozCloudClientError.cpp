#include "Cloud/ZavovozCloudClientError.h"

#include "Support/TextServices.h"

#include <QHostAddress>
#include <QLocale>
#include <QSettings>

#include <cmath>

namespace zavovoz::cloud {

namespace {

QString textOf(ZavovozCloudClientError::Kind kind)
{
    using Kind = ZavovozCloudClientError::Kind;
    switch (kind) {
    case Kind::requestTooLarge:
        return QStringLiteral("This project is too large to upload to Zavovoz Cloud right now. Keep it local or "
                              "split it before moving it to Cloud.");
    case Kind::notConnected:
        return QStringLiteral("Sign in to Zavovoz Cloud first.");
    case Kind::missingSnapshot:
        return QStringLiteral("The cloud project did not include saved project data.");
    case Kind::invalidResponse:
        return QStringLiteral("Zavovoz Cloud returned an invalid response.");
    default:
        return QString();
    }
}

std::optional<QUrl> parsedBaseURL(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

ZavovozCloudClientError::ZavovozCloudClientError(Kind kind, QString text)
    : ZavovozError(std::move(text))
    , m_kind(kind)
{
}

ZavovozCloudClientError ZavovozCloudClientError::snapshotTooLarge(qint64 byteCount, qint64 limit)
{
    ZavovozCloudClientError error(Kind::snapshotTooLarge, snapshotTooLargeMessage(byteCount));
    error.m_byteCount = byteCount;
    error.m_limit = limit;
    return error;
}

ZavovozCloudClientError ZavovozCloudClientError::requestTooLarge(qint64 byteCount, qint64 limit)
{
    ZavovozCloudClientError error(Kind::requestTooLarge, textOf(Kind::requestTooLarge));
    error.m_byteCount = byteCount;
    error.m_limit = limit;
    return error;
}

ZavovozCloudClientError ZavovozCloudClientError::server(QString code, QString message, int statusCode)
{
    ZavovozCloudClientError error(Kind::server, std::move(message));
    error.m_code = std::move(code);
    error.m_statusCode = statusCode;
    return error;
}

ZavovozCloudClientError ZavovozCloudClientError::transport(QString message)
{
    return ZavovozCloudClientError(Kind::transport, std::move(message));
}

ZavovozCloudClientError ZavovozCloudClientError::notConnected()
{
    return ZavovozCloudClientError(Kind::notConnected, textOf(Kind::notConnected));
}

ZavovozCloudClientError ZavovozCloudClientError::missingSnapshot()
{
    return ZavovozCloudClientError(Kind::missingSnapshot, textOf(Kind::missingSnapshot));
}

ZavovozCloudClientError ZavovozCloudClientError::invalidResponse()
{
    return ZavovozCloudClientError(Kind::invalidResponse, textOf(Kind::invalidResponse));
}

CloudTaskCancelled::CloudTaskCancelled()
    : ZavovozError(QStringLiteral("The task was cancelled."))
{
}

QString cloudByteCountText(qint64 byteCount)
{
    // The file style of sizes: decimal units, whole kilobytes, then one and two decimals for
    // megabytes and gigabytes and beyond, without trailing zeros.
    if (byteCount == 0)
        return QStringLiteral("Zero KB");
    const qint64 magnitude = byteCount < 0 ? -byteCount : byteCount;
    if (magnitude < 1000)
        return QString::number(byteCount) + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    static const char* const units[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
    static const int decimals[] = { 0, 1, 2, 2, 2, 2 };
    int unit = 0;
    double scaled = double(byteCount) / 1000.0;
    const auto rounded = [](double value, int places) {
        const double factor = std::pow(10.0, places);
        return std::round(value * factor) / factor;
    };
    while (unit < 5 && std::abs(rounded(scaled, decimals[unit])) >= 1000.0) {
        scaled /= 1000.0;
        ++unit;
    }
    QString number = QLocale::c().toString(rounded(scaled, decimals[unit]), 'f', decimals[unit]);
    if (number.contains(u'.')) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u'.'))
            number.chop(1);
    }
    return number + u' ' + QLatin1String(units[unit]);
}

QString snapshotTooLargeMessage(std::optional<qint64> byteCount)
{
    QString text;
    if (byteCount)
        text = QStringLiteral("This project is about ") + cloudByteCountText(*byteCount) + QStringLiteral(". ");
    return text + QStringLiteral("Zavovoz Cloud projects can be up to ") + cloudByteCountText(cloudSnapshotByteLimit)
        + QStringLiteral(" of saved data. Keep it local or split it before moving it to Cloud.");
}

QUrl cloudAPIBaseURL()
{
    constexpr char variable[] = "ZAVOVOZ_CLOUD_API_BASE_URL";
    if (qEnvironmentVariableIsSet(variable)) {
        if (auto url = parsedBaseURL(TextServices::trimmed(qEnvironmentVariable(variable))))
            return *url;
    }
    const QVariant stored = QSettings().value(QStringLiteral("Zavovoz.cloud.apiBaseURL"));
    if (stored.typeId() == QMetaType::QString) {
        if (auto url = parsedBaseURL(stored.toString()))
            return *url;
    }
    return defaultCloudAPIBaseURL();
}

QUrl defaultCloudAPIBaseURL()
{
    static const QUrl origin(QStringLiteral(ZAVOVOZ_CLOUD_WEB_ORIGIN));
    return origin;
}

QString cloudDevelopmentLocalhostName() { return QStringLiteral("zavovoz.localhost"); }
QString cloudDevelopmentLocalName() { return QStringLiteral("zavovoz.local"); }

bool isLocalCloudBaseURL(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return false;
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
        || host == cloudDevelopmentLocalhostName() || host == cloudDevelopmentLocalName();
}

std::optional<QString> insecureCloudBaseURLRefusal(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return std::nullopt;
    const QString host = url.host().toLower();
    const QHostAddress address(host);
    const bool loopback = host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
    if (scheme == QLatin1String("http") && loopback)
        return std::nullopt;
    return QStringLiteral("Zavovoz Cloud needs a secure connection, but its address ")
        + url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        + QStringLiteral(" does not use HTTPS. Nothing was sent.");
}

} // namespace zavovoz::cloud
