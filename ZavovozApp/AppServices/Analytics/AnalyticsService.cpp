#include "AppServices/Analytics/AnalyticsService.h"

#include "AppServices/Analytics/AnalyticsClient.h"
#include "AppServices/Analytics/AnalyticsEventFilter.h"
#include "Support/UuidText.h"

#include <QSettings>
#include <QStringList>
#include <QUuid>
#include <algorithm>

namespace zavovoz {

AnalyticsService::AnalyticsService() = default;
AnalyticsService::~AnalyticsService() = default;

AnalyticsService& AnalyticsService::shared()
{
    static AnalyticsService service;
    return service;
}

void AnalyticsService::start(const QStringList& arguments, const QProcessEnvironment& environment,
    const AnalyticsBundle& bundle, const QSettings& defaults)
{
    if (m_hasStarted || AnalyticsConfiguration::isDisabledForLaunch(arguments))
        return;
    const std::optional<QString> token = AnalyticsConfiguration::resolvedProjectToken(environment, bundle);
    if (!token)
        return;
    m_bundle = bundle;
    m_defaults = std::make_unique<QSettings>(defaults.fileName(), defaults.format());
    AnalyticsClientConfiguration configuration;
    configuration.projectToken = *token;
    configuration.host = AnalyticsConfiguration::ingestionHost(environment, defaults);
    configuration.beforeSend = [this](const AnalyticsEvent& event) { return filterOutgoingEvent(event); };
    configuration.distinctID = [this] { return currentInstallID(); };
    m_client = std::make_unique<AnalyticsClient>(std::move(configuration));
    m_hasStarted = true;
    m_capturesErrors = true;
}

void AnalyticsService::stop()
{
    m_client.reset();
    m_hasStarted = false;
    m_capturesErrors = false;
}

void AnalyticsService::trackInstallIfNeeded(QSettings& defaults, const AnalyticsBundle& bundle)
{
    if (!m_hasStarted || defaults.value(QLatin1String(didTrackInstallKey)).toBool())
        return;
    QJsonObject properties = superProperties(bundle);
    properties.insert(QLatin1String("install_id"), installID(defaults));
    properties.insert(QLatin1String("install_event_source"), QStringLiteral("mac_app_first_launch"));
    m_client->capture(QStringLiteral("Application Installed"), properties);
    defaults.setValue(QLatin1String(didTrackInstallKey), true);
    defaults.sync();
}

void AnalyticsService::trackScreen(AnalyticsScreen screen, const QMap<QString, QString>& extra)
{
    if (!m_hasStarted)
        return;
    const QString displayName = analyticsDisplayName(screen);
    QJsonObject properties = superProperties(m_bundle);
    properties.insert(QLatin1String("screen_name"), displayName);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        properties.insert(it.key(), it.value());
    const QString signature = screenSignature(displayName, properties);
    if (m_lastScreenSignature == signature)
        return;
    m_lastScreenSignature = signature;
    m_client->screen(displayName, properties);
}

void AnalyticsService::captureError(AnalyticsErrorArea area, const QString& operation, AnalyticsErrorSeverity severity,
    const std::exception& error, const AnalyticsErrorOptions& options)
{
    captureError(area, operation, severity, AnalyticsErrorFacts::of(error), options);
}

void AnalyticsService::captureError(AnalyticsErrorArea area, const QString& operation, AnalyticsErrorSeverity severity,
    const AnalyticsErrorFacts& error, const AnalyticsErrorOptions& options)
{
    if (!m_hasStarted || !m_capturesErrors || error.isCancellation)
        return;
    QJsonObject properties = superProperties(m_bundle);
    properties.insert(QLatin1String("source"), QStringLiteral("mac_app"));
    properties.insert(QLatin1String("area"), analyticsWireValue(area));
    properties.insert(QLatin1String("operation"), sanitizedValue(operation));
    properties.insert(QLatin1String("severity"), analyticsWireValue(severity));
    properties.insert(QLatin1String("expected"), options.expected);
    properties.insert(QLatin1String("handled"), true);
    const QString kind = sanitizedValue(error.kind);
    properties.insert(QLatin1String("error_kind"), kind);
    properties.insert(QLatin1String("install_id"), currentInstallID());
    properties.insert(QLatin1String("error_code"), sanitizedValue(options.errorCode.value_or(error.derivedCode)));
    if (const std::optional<int> status = options.httpStatus ? options.httpStatus : error.httpStatus)
        properties.insert(QLatin1String("http_status"), *status);
    for (auto it = options.properties.begin(); it != options.properties.end(); ++it) {
        const QString key = sanitizedValue(it.key()).replace(u'-', u'_').toLower();
        properties.insert(key, sanitizedValue(it.value()));
    }
    m_client->captureException(kind, analyticsWireValue(severity), properties);
}

bool AnalyticsService::flushQueuedEvents(int boundMilliseconds)
{
    return m_client ? m_client->flush(boundMilliseconds) : true;
}

std::optional<AnalyticsEvent> AnalyticsService::filterOutgoingEvent(const AnalyticsEvent& event) const
{
    return AnalyticsEventFilter::filter(event, superProperties(m_bundle), [this] { return currentInstallID(); });
}

QString AnalyticsService::sanitizedValue(QStringView text) { return AnalyticsEventFilter::sanitizedValue(text); }

QString AnalyticsService::installID(QSettings& defaults)
{
    if (const auto stored
        = AnalyticsConfiguration::usableCandidate(defaults.value(QLatin1String(installIDKey)).toString()))
        return *stored;
    const QString created = UuidText::format(QUuid::createUuid());
    defaults.setValue(QLatin1String(installIDKey), created);
    return created;
}

QString AnalyticsService::currentInstallID() const
{
    return m_defaults ? installID(*m_defaults) : QStringLiteral("unknown");
}

QJsonObject AnalyticsService::superProperties(const AnalyticsBundle& bundle)
{
    QJsonObject properties;
    properties.insert(QLatin1String("app_name"), QStringLiteral("Zavovoz"));
    properties.insert(QLatin1String("app_version"), bundle.shortVersion.value_or(QStringLiteral("unknown")));
    properties.insert(QLatin1String("app_build"), bundle.buildVersion.value_or(QStringLiteral("unknown")));
    // The platform names the machine it runs on.
    properties.insert(QLatin1String("platform"), QStringLiteral("Linux"));
    return properties;
}

QString AnalyticsService::screenSignature(const QString& displayName, const QJsonObject& properties)
{
    // QJsonObject keeps its keys in ascending order already; the sort states the rule.
    QStringList keys = properties.keys();
    std::sort(keys.begin(), keys.end());
    QStringList pairs;
    for (const QString& key : std::as_const(keys))
        pairs.append(key + u'=' + properties.value(key).toString());
    return displayName + u'|' + pairs.join(u'&');
}

} // namespace zavovoz
