/*
 * Gathers events in memory and posts them in batches, one upload at a time. The capturing methods
 * all pass through enqueue(), which starts an upload when enough events wait and otherwise leaves
 * it to the timer. upload() moves the queue into m_inFlight, and finishUpload() either lets that
 * batch go or puts it back in front of the queue. A non-null m_reply marks an upload under way and
 * guards m_inFlight from being overwritten. Nothing is stored on disk, so events still waiting end
 * with the object.
 */
#include "AppServices/Analytics/AnalyticsClient.h"

#include "Support/LoggableURL.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

namespace zavovoz {

namespace {

constexpr int uploadTimeoutMilliseconds = 15000;

// Called only for a failed reply. Statuses 429 and 500 upwards may succeed later; another one,
// such as 400, would meet the same batch again, so that batch is given up.
bool isRetryable(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return true; // no answer at all: offline, refused, timed out
    return status == 429 || status >= 500;
}

} // namespace

AnalyticsClient::AnalyticsClient(AnalyticsClientConfiguration configuration, QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_network(new QNetworkAccessManager(this))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(m_configuration.flushIntervalMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &AnalyticsClient::upload);
}

// The reply is aborted while the members still exist, because its finished signal leads to
// finishUpload(), which uses them.
AnalyticsClient::~AnalyticsClient()
{
    if (m_reply)
        m_reply->abort();
}

void AnalyticsClient::capture(const QString& event, const QJsonObject& properties)
{
    enqueue(AnalyticsEvent { event, properties });
}

void AnalyticsClient::screen(const QString& title, const QJsonObject& properties)
{
    QJsonObject withTitle = properties;
    withTitle.insert(QLatin1String("$screen_name"), title);
    enqueue(AnalyticsEvent { QStringLiteral("$screen"), withTitle });
}

// The added keys replace properties of the same name given by the caller.
void AnalyticsClient::captureException(const QString& errorKind, const QString& level, const QJsonObject& properties)
{
    QJsonObject withException = properties;
    QJsonObject mechanism;
    mechanism.insert(QLatin1String("type"), QStringLiteral("generic"));
    mechanism.insert(QLatin1String("handled"), true);
    mechanism.insert(QLatin1String("synthetic"), false);
    QJsonObject exception;
    exception.insert(QLatin1String("type"), errorKind);
    exception.insert(QLatin1String("mechanism"), mechanism);
    withException.insert(QLatin1String("$exception_list"), QJsonArray { exception });
    withException.insert(QLatin1String("$exception_level"), level);
    enqueue(AnalyticsEvent { QStringLiteral("$exception"), withException });
}

void AnalyticsClient::enqueue(const AnalyticsEvent& event)
{
    // Without a hook the event is kept as it is. The hook may also change the event, so the entry
    // below is built from its result.
    const std::optional<AnalyticsEvent> kept
        = m_configuration.beforeSend ? m_configuration.beforeSend(event) : std::optional<AnalyticsEvent>(event);
    if (!kept)
        return;
    QJsonObject entry;
    entry.insert(QLatin1String("event"), kept->name);
    entry.insert(QLatin1String("properties"), kept->properties);
    entry.insert(QLatin1String("distinct_id"), m_configuration.distinctID ? m_configuration.distinctID() : QString());
    // Time and identifier are fixed when the event is queued, so an event sent again after a
    // failure keeps both.
    entry.insert(QLatin1String("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    entry.insert(QLatin1String("uuid"), UuidText::format(QUuid::createUuid()));
    m_queue.append(entry);
    while (m_queue.size() > m_configuration.maximumQueued)
        m_queue.removeFirst();
    // With flushAt at 20, the twentieth waiting event starts the upload. A running timer isn't
    // restarted, so a steady trickle of events can't keep putting the upload off. While another
    // upload runs, upload() returns at once and finishUpload() starts the timer for what is left.
    if (m_queue.size() >= m_configuration.flushAt)
        upload();
    else if (!m_timer->isActive())
        m_timer->start();
}

void AnalyticsClient::upload()
{
    if (m_reply || m_queue.isEmpty())
        return;
    m_timer->stop();
    m_inFlight = m_queue;
    m_queue.clear();
    QJsonArray batch;
    for (const QJsonObject& entry : std::as_const(m_inFlight))
        batch.append(entry);
    QJsonObject body;
    body.insert(QLatin1String("api_key"), m_configuration.projectToken);
    body.insert(QLatin1String("batch"), batch);

    QUrl url = m_configuration.host;
    // One trailing slash is removed first, so that a host path of "/ingest/" gives
    // "/ingest/batch/" and an empty one gives "/batch/".
    url.setPath(url.path().chopped(url.path().endsWith(u'/') ? 1 : 0) + QStringLiteral("/batch/"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(uploadTimeoutMilliseconds);
    m_reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishUpload(reply); });
}

void AnalyticsClient::finishUpload(QNetworkReply* reply)
{
    reply->deleteLater();
    // Cleared before anything else can look at it, since upload() and flush() take a null m_reply
    // to mean that no upload is running.
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        if (isRetryable(reply)) {
            // Older events go first again, ahead of what arrived meanwhile.
            m_queue = m_inFlight + m_queue;
            // The bound holds for both parts together: 20 events put back before 990 newer ones
            // make 1010, and the 10 oldest are dropped at a bound of 1000.
            while (m_queue.size() > m_configuration.maximumQueued)
                m_queue.removeFirst();
        }
        // The network layer's message quotes the whole URL.
        Logging::warning(
            "Analytics", QStringLiteral("Upload failed: ") + LoggableURL::throughout(reply->errorString()));
    }
    m_inFlight.clear();
    if (!m_queue.isEmpty() && !m_timer->isActive())
        m_timer->start();
    // Emitted last, so that a waiting flush() finds the queue and m_reply settled.
    emit uploadFinished();
}

// Waits for one upload only. If one was already running, events queued behind it are not sent here
// and the result is false. When the bound passes first, the upload carries on and the result is
// false too. Other events of the application are handled during the wait.
bool AnalyticsClient::flush(int boundMilliseconds)
{
    if (!m_reply)
        upload();
    if (!m_reply)
        return m_queue.isEmpty();
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &AnalyticsClient::uploadFinished, &loop, &QEventLoop::quit);
    bound.start(boundMilliseconds);
    loop.exec();
    return !m_reply && m_queue.isEmpty();
}

} // namespace zavovoz
