#pragma once
// The small product-analytics client: events pass the before-send hook (a dropped event is
// never queued), wait in a queue, and go out in batches as one JSON POST to
// <host>/batch/ when enough have gathered or the flush interval passes. A failed upload keeps
// its events for the next attempt (up to a bound). Owned by AnalyticsService; main thread.

#include "AppServices/Analytics/AnalyticsEvent.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace zavovoz {

struct AnalyticsClientConfiguration {
    QString projectToken;
    QUrl host; // the ingestion origin, e.g. "https://eu.i.posthog.com"
    std::function<std::optional<AnalyticsEvent>(const AnalyticsEvent&)> beforeSend;
    std::function<QString()> distinctID; // the installation's identifier
    int flushAt = 20; // queued events that start an upload at once
    int flushIntervalMilliseconds = 30000;
    int maximumQueued = 1000; // the oldest events are dropped beyond this
};

class AnalyticsClient : public QObject {
    Q_OBJECT
public:
    explicit AnalyticsClient(AnalyticsClientConfiguration configuration, QObject* parent = nullptr);
    ~AnalyticsClient() override;

    void capture(const QString& event, const QJsonObject& properties);
    // Sent as "$screen" with the title added as "$screen_name".
    void screen(const QString& title, const QJsonObject& properties);
    // Sent as "$exception" with "$exception_list" (one entry of the error's kind) and
    // "$exception_level" added.
    void captureException(const QString& errorKind, const QString& level, const QJsonObject& properties);

    // Uploads what is queued and waits, running the event loop, until the upload has finished
    // or the bound has passed. True when nothing is left queued or in flight.
    bool flush(int boundMilliseconds);
    qsizetype queuedCount() const { return m_queue.size(); }

signals:
    void uploadFinished();

private:
    void enqueue(const AnalyticsEvent& event);
    void upload();
    void finishUpload(QNetworkReply* reply);

    AnalyticsClientConfiguration m_configuration;
    QNetworkAccessManager* m_network;
    QTimer* m_timer;
    QList<QJsonObject> m_queue;
    QList<QJsonObject> m_inFlight;
    QNetworkReply* m_reply = nullptr;
};

} // namespace zavovoz
