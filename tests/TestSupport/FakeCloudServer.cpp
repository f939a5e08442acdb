#include "TestSupport/FakeCloudServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QThread>
#include <zlib.h>

namespace zavovoz::testing {

QByteArray FakeCloudServer::envelope(const QJsonValue& data)
{
    const QJsonObject meta { { QStringLiteral("apiVersion"), QStringLiteral("v1") },
        { QStringLiteral("requestId"), QStringLiteral("fake-request") } };
    return QJsonDocument(QJsonObject { { QStringLiteral("data"), data }, { QStringLiteral("meta"), meta } })
        .toJson(QJsonDocument::Compact);
}

QByteArray FakeCloudServer::errorBody(const QString& code, const QString& message)
{
    const QJsonObject error { { QStringLiteral("code"), code }, { QStringLiteral("message"), message } };
    return QJsonDocument(QJsonObject { { QStringLiteral("error"), error } }).toJson(QJsonDocument::Compact);
}

FakeHttpServer::Answer FakeCloudServer::json(int status, const QByteArray& body, int delayMilliseconds)
{
    return Answer { status, { { "Content-Type", "application/json" } }, body, delayMilliseconds };
}

void FakeCloudServer::succeed(const QByteArray& method, const QString& path, const QJsonValue& data, int status)
{
    answer(method, path, json(status, envelope(data)));
}

void FakeCloudServer::refuse(
    const QByteArray& method, const QString& path, int status, const QString& code, const QString& message)
{
    answer(method, path, json(status, errorBody(code, message)));
}

void FakeCloudServer::answerInTurn(const QByteArray& method, const QString& path, const QList<Answer>& answers)
{
    QQueue<Answer>& queue = m_turns[{ method.toUpper(), path }];
    for (const Answer& item : answers)
        queue.enqueue(item);
}

bool FakeCloudServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The next answer in turn becomes the standing one before the base class answers.
    const QByteArray method
        = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
    const QPair<QByteArray, QString> route { method, request.url().path() };
    auto turn = m_turns.find(route);
    if (turn != m_turns.end() && !turn->isEmpty())
        answer(route.first, route.second, turn->dequeue());
    return FakeHttpServer::handleRequest(request, socket);
}

QByteArray FakeCloudServer::plainBody(const Request& request)
{
    if (request.header("Content-Encoding") == QByteArray("gzip"))
        return gunzip(request.body).value_or(QByteArray());
    return request.body;
}

QJsonValue FakeCloudServer::jsonBody(const Request& request)
{
    const QJsonDocument document = QJsonDocument::fromJson(plainBody(request));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QList<FakeHttpServer::Request> FakeCloudServer::requestsTo(const QString& path) const
{
    QList<Request> matching;
    for (const Request& request : requests()) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

std::optional<QByteArray> gunzip(const QByteArray& bytes)
{
    z_stream stream {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray output;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    char chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        output.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!whole)
        return std::nullopt;
    return output;
}

QString FakeCloudSessionTokens::sessionToken(bool forceRefresh)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(forceRefresh);
    if (!m_signedIn)
        throw cloud::ZavovozCloudClientError::notConnected();
    if (forceRefresh)
        ++m_issued;
    return QStringLiteral("token-") + QString::number(m_issued);
}

void FakeCloudSessionTokens::setSignedIn(bool signedIn)
{
    QMutexLocker lock(&m_mutex);
    m_signedIn = signedIn;
}

QList<bool> FakeCloudSessionTokens::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void RecordingCloudFailureReporter::captureCloudFailure(const cloud::CloudFailureReport& report)
{
    QMutexLocker lock(&m_mutex);
    m_reports.append(report);
}

QList<cloud::CloudFailureReport> RecordingCloudFailureReporter::reports() const
{
    QMutexLocker lock(&m_mutex);
    return m_reports;
}

qint64 ManualCloudWaitClock::wallMilliseconds()
{
    QMutexLocker lock(&m_mutex);
    ++m_readings;
    return m_now;
}

int ManualCloudWaitClock::readings() const
{
    QMutexLocker lock(&m_mutex);
    return m_readings;
}

bool ManualCloudWaitClock::passDeadlinesUntil(qint64 step, const std::function<bool()>& done, int limitMilliseconds)
{
    const QDeadlineTimer limit(limitMilliseconds);
    int seen = -1;
    while (!done()) {
        if (limit.hasExpired())
            return false;
        if (const int now = readings(); now != seen) {
            seen = now;
            advance(step);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void ManualCloudWaitClock::sleep(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_sleeps.append(milliseconds);
    const qint64 end = m_now + milliseconds;
    ++m_sleepers;
    while (m_now < end) {
        // Woken when the clock moves; looks at its work's cancellation now and then meanwhile.
        m_moved.wait(&m_mutex, 20);
        if (cloud::CloudCancellation::current() && cloud::CloudCancellation::current()->isCancelled()) {
            --m_sleepers;
            throw cloud::CloudTaskCancelled();
        }
    }
    --m_sleepers;
}

void ManualCloudWaitClock::advance(qint64 milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_now += milliseconds;
    m_moved.wakeAll();
}

QList<int> ManualCloudWaitClock::sleeps() const
{
    QMutexLocker lock(&m_mutex);
    return m_sleeps;
}

int ManualCloudWaitClock::sleepers() const
{
    QMutexLocker lock(&m_mutex);
    return m_sleepers;
}

void SteppingCloudWaitClock::sleep(int milliseconds)
{
    cloud::CloudCancellation::throwIfCancelled();
    m_sleeps.fetch_add(1);
    m_now.fetch_add(milliseconds);
}

} // namespace zavovoz::testing
