#pragma once
// A fake HTTP service for the clients' tests: listens on 127.0.0.1 on a free port, records
// every request, and answers each (method, path) with the status, headers, body and delay a
// test sets (404 with an empty body where none is set). Connections stay open between requests
// unless a request asks to close its own. Main thread; owned by its test.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace zavovoz::testing {

class FakeHttpServer : public QAbstractHttpServer {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Answer {
        int status = 200;
        Headers headers;
        QByteArray body;
        int delayMilliseconds = 0;
        // The request is recorded and its connection dropped without an answer.
        bool dropsConnection = false;
        // The body goes out one byte at a time, this many milliseconds apart (0: all at once).
        int trickleMilliseconds = 0;
        // The length the headers announce, where it is not the body's: a body far larger than
        // what is sent.
        std::optional<qint64> announcedLength = std::nullopt;
    };

    struct Request {
        QByteArray method;
        QString path;
        Headers headers;
        QByteArray body;
        QString query; // as sent, without the "?"; empty without one
        // The first value of a header, its name compared without regard to case; none when absent.
        std::optional<QByteArray> header(const QByteArray& name) const;
    };

    explicit FakeHttpServer(QObject* parent = nullptr);
    // On a port the test chose (a service that comes up where its clients already look).
    explicit FakeHttpServer(quint16 port, QObject* parent = nullptr);
    // A port of 127.0.0.1 that was free a moment ago, for a service that is not up yet.
    static quint16 freePort();

    // "http://127.0.0.1:<port>", without a trailing "/".
    QUrl baseURL() const;
    void answer(const QByteArray& method, const QString& path, const Answer& answer);
    const QList<Request>& requests() const { return m_requests; }
    // From now on a request that comes on a connection which already carried one is recorded
    // and the connection dropped without an answer, as by a server that closes an idle
    // kept-alive connection while the request is on its way.
    void dropLaterRequestsOfAConnection() { m_dropsLaterRequests = true; }
    // Runs the event loop until `count` requests have arrived; false after the bound.
    bool waitForRequests(qsizetype count, int limitMilliseconds = 5000) const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    // Records `request` and answers it after `delayMilliseconds` with what `make` then gives;
    // `make` runs only while the client still waits, so a request whose client is gone by
    // then changes nothing.
    void answerLater(
        const QHttpServerRequest& request, QTcpSocket* socket, int delayMilliseconds, std::function<Answer()> make);
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    quint16 m_port = 0;
    QHash<QPair<QByteArray, QString>, Answer> m_answers;
    QList<Request> m_requests;
    bool m_dropsLaterRequests = false;
};

// Runs the event loop until `finished` holds; false after the bound.
bool waitForCondition(const std::function<bool()>& finished, int limitMilliseconds = 5000);

// The threads of this process whose name (as the system shows it) starts with `prefix`.
int threadsNamed(const QByteArray& prefix);

} // namespace zavovoz::testing
