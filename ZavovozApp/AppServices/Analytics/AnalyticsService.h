#pragma once
// The application's only road to product analytics: the screen event (sent once per distinct
// screen signature in a row), the install event (once per installation) and reports of
// handled failures, each through the sanitiser and the before-send allow-list. Off until
// start() succeeds, and start() refuses in automated launches and without a project token,
// so every operation is then a no-op. One shared instance for the process (tests make their
// own); main thread.

#include "AppServices/Analytics/AnalyticsConfiguration.h"
#include "AppServices/Analytics/AnalyticsErrorFacts.h"
#include "AppServices/Analytics/AnalyticsEvent.h"
#include "AppServices/Analytics/AnalyticsScreen.h"

#include <QJsonObject>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

class QSettings;

namespace zavovoz {

class AnalyticsClient;

// The optional arguments of captureError, at their defaults unless a caller knows better.
struct AnalyticsErrorOptions {
    bool expected = false;
    std::optional<QString> errorCode;
    std::optional<int> httpStatus;
    QMap<QString, QString> properties;
};

class AnalyticsService {
public:
    static constexpr const char* didTrackInstallKey = "ZavovozAnalyticsDidTrackInstall";
    static constexpr const char* installIDKey = "ZavovozAnalyticsInstallID";

    AnalyticsService();
    ~AnalyticsService();
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    static AnalyticsService& shared();

    // Starts the client once, unless the launch is automated or no token resolves. `defaults`
    // names the settings file that holds the install identifier (read again on every use) and
    // the ingestion host; the client lives until `stop` or the service's end.
    void start(const QStringList& arguments, const QProcessEnvironment& environment, const AnalyticsBundle& bundle,
        const QSettings& defaults);
    // Ends the client, with its network manager and the thread that manager runs its
    // connections on; nothing is sent after. The application's end calls it while the
    // application object still runs: the shared service itself lasts until the process goes.
    void stop();
    void trackInstallIfNeeded(QSettings& defaults, const AnalyticsBundle& bundle);
    void trackScreen(AnalyticsScreen screen, const QMap<QString, QString>& properties = {});
    void captureError(AnalyticsErrorArea area, const QString& operation, AnalyticsErrorSeverity severity,
        const std::exception& error, const AnalyticsErrorOptions& options = {});
    void captureError(AnalyticsErrorArea area, const QString& operation, AnalyticsErrorSeverity severity,
        const AnalyticsErrorFacts& error, const AnalyticsErrorOptions& options = {});
    // Uploads the queued events, waiting at most the bound; true when nothing is left. Does
    // nothing before start.
    bool flushQueuedEvents(int boundMilliseconds = 2000);

    // The before-send hook of the client.
    std::optional<AnalyticsEvent> filterOutgoingEvent(const AnalyticsEvent& event) const;
    static QString sanitizedValue(QStringView text);

    bool hasStarted() const { return m_hasStarted; }
    bool capturesErrors() const { return m_capturesErrors; }
    const std::optional<QString>& lastScreenSignature() const { return m_lastScreenSignature; }

    // The installation's identifier from `defaults`, made and stored when missing or unusable.
    static QString installID(QSettings& defaults);
    // app_name, app_version, app_build and platform.
    static QJsonObject superProperties(const AnalyticsBundle& bundle);
    // Display name, "|", then key=value pairs sorted by key and joined with "&".
    static QString screenSignature(const QString& displayName, const QJsonObject& properties);

private:
    QString currentInstallID() const;

    bool m_hasStarted = false;
    bool m_capturesErrors = false;
    std::optional<QString> m_lastScreenSignature;
    AnalyticsBundle m_bundle;
    std::unique_ptr<QSettings> m_defaults;
    std::unique_ptr<AnalyticsClient> m_client;
};

} // namespace zavovoz
