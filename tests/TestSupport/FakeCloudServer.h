#pragma once
// A fake of the hosted cloud service on 127.0.0.1, built on FakeHttpServer: answers in the
// service's envelope or error body, raw answers, delays, answers given in turn for one route
// (the last one then stays), the recorded request log with gzip bodies unpacked, and the
// test stand-ins of the client's session tokens, failure reports and wait clock. The server
// and the log are the main thread's; the stand-ins take calls from any thread.

#include "Cloud/CloudServices.h"
#include "TestSupport/FakeHttpServer.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QQueue>
#include <QStringList>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <optional>

namespace zavovoz::testing {

class FakeCloudServer : public FakeHttpServer {
public:
    using FakeHttpServer::FakeHttpServer;

    // {"data": <data>, "meta": {...}}.
    static QByteArray envelope(const QJsonValue& data);
    // {"error": {"code": <code>, "message": <message>}}.
    static QByteArray errorBody(const QString& code, const QString& message);
    static Answer json(int status, const QByteArray& body, int delayMilliseconds = 0);

    // A standing success with `data` in the envelope.
    void succeed(const QByteArray& method, const QString& path, const QJsonValue& data, int status = 200);
    // A standing failure with the service's error body.
    void refuse(const QByteArray& method, const QString& path, int status, const QString& code, const QString& message);
    // Answers given one per request, in order; the last stays for later requests.
    void answerInTurn(const QByteArray& method, const QString& path, const QList<Answer>& answers);
    // Drops the answers still waiting their turn on the route; the standing one stays.
    void forgetTurns(const QByteArray& method, const QString& path) { m_turns.remove({ method.toUpper(), path }); }

    // The body as sent, gunzipped when it came with "Content-Encoding: gzip".
    static QByteArray plainBody(const Request& request);
    static QJsonValue jsonBody(const Request& request);
    // The requests to `path`, in order.
    QList<Request> requestsTo(const QString& path) const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QHash<QPair<QByteArray, QString>, QQueue<Answer>> m_turns;
};

// Gunzip of one gzip member; none when the bytes are not one.
std::optional<QByteArray> gunzip(const QByteArray& bytes);

// Session tokens "token-1", "token-2", ... (a new one for every forced refresh), or the
// notConnected failure while signed out. Records each call's forceRefresh.
class FakeCloudSessionTokens final : public cloud::CloudSessionTokenProvider {
public:
    QString sessionToken(bool forceRefresh) override;
    void setSignedIn(bool signedIn);
    QList<bool> calls() const;

private:
    mutable QMutex m_mutex;
    bool m_signedIn = true;
    int m_issued = 1;
    QList<bool> m_calls;
};

class RecordingCloudFailureReporter final : public cloud::CloudFailureReporter {
public:
    void captureCloudFailure(const cloud::CloudFailureReport& report) override;
    QList<cloud::CloudFailureReport> reports() const;

private:
    mutable QMutex m_mutex;
    QList<cloud::CloudFailureReport> m_reports;
};

// A clock that moves only when the test moves it: a sleep returns once the clock has been moved
// past its end (or throws when the sleeper's work is cancelled). Records every sleep's length.
class ManualCloudWaitClock final : public cloud::CloudWaitClock {
public:
    qint64 wallMilliseconds() override;
    void sleep(int milliseconds) override;
    void advance(qint64 milliseconds);
    // The lengths of the sleeps asked for so far, in order.
    QList<int> sleeps() const;
    // How many sleeps wait now.
    int sleepers() const;
    // How often the time was read: a deadline taken from it is known to have been set.
    int readings() const;
    // Moves the clock on by `step` each time it has been read since it last moved, until `done`
    // holds or `limitMilliseconds` of real time pass, running the event loop meanwhile. A
    // request takes its deadline from the clock once its last byte has left, which on a loaded
    // machine may come after the server already holds the request: a single move made when the
    // server has it could come before the deadline was set.
    bool passDeadlinesUntil(qint64 step, const std::function<bool()>& done, int limitMilliseconds = 10'000);

private:
    mutable QMutex m_mutex;
    QWaitCondition m_moved;
    qint64 m_now = 1'700'000'000'000;
    int m_readings = 0;
    QList<int> m_sleeps;
    int m_sleepers = 0;
};

// A clock whose sleeps pass at once, moving its wall time on by their length.
class SteppingCloudWaitClock final : public cloud::CloudWaitClock {
public:
    qint64 wallMilliseconds() override { return m_now.load(); }
    void sleep(int milliseconds) override;
    int sleeps() const { return m_sleeps.load(); }

private:
    std::atomic<qint64> m_now { 1'700'000'000'000 };
    std::atomic<int> m_sleeps { 0 };
};

} // namespace zavovoz::testing
