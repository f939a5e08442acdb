#include "TestSupport/FakeHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

namespace zavovoz::testing {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

// The answer as bytes on the wire; every answer states its length so the client never waits
// for the connection to close.
QByteArray wireHead(const FakeHttpServer::Answer& answer, bool closes)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(answer.status) + " Fake\r\n";
    for (const auto& [name, value] : answer.headers)
        bytes += name + ": " + value + "\r\n";
    if (closes)
        bytes += "Connection: close\r\n";
    return bytes + "Content-Length: " + QByteArray::number(answer.announcedLength.value_or(answer.body.size()))
        + "\r\n\r\n";
}

QByteArray wireForm(const FakeHttpServer::Answer& answer, bool closes = false)
{
    return wireHead(answer, closes) + answer.body;
}

// The head at once, then the body a byte at a time while the connection lasts.
void trickle(QTcpSocket* socket, const FakeHttpServer::Answer& answer)
{
    socket->write(wireHead(answer, false));
    auto* timer = new QTimer(socket);
    QObject::connect(
        timer, &QTimer::timeout, socket, [socket, timer, body = answer.body, sent = qsizetype(0)]() mutable {
            if (sent == body.size() || socket->state() != QAbstractSocket::ConnectedState) {
                timer->deleteLater();
                return;
            }
            socket->write(body.mid(sent++, 1));
        });
    timer->start(answer.trickleMilliseconds);
}

} // namespace

std::optional<QByteArray> FakeHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QAbstractHttpServer(parent)
{
    m_port = listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw std::runtime_error("the fake HTTP server could not listen on 127.0.0.1");
}

FakeHttpServer::FakeHttpServer(quint16 port, QObject* parent)
    : QAbstractHttpServer(parent)
{
    m_port = listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        throw std::runtime_error("the fake HTTP server could not listen on its 127.0.0.1 port");
}

quint16 FakeHttpServer::freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port on 127.0.0.1");
    return probe.serverPort();
}

QUrl FakeHttpServer::baseURL() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

void FakeHttpServer::answer(const QByteArray& method, const QString& path, const Answer& answer)
{
    m_answers.insert({ method.toUpper(), path }, answer);
}

bool FakeHttpServer::waitForRequests(qsizetype count, int limitMilliseconds) const
{
    return waitForCondition([this, count] { return m_requests.size() >= count; }, limitMilliseconds);
}

void FakeHttpServer::answerLater(
    const QHttpServerRequest& request, QTcpSocket* socket, int delayMilliseconds, std::function<Answer()> make)
{
    m_requests.append(Request { methodName(request.method()), request.url().path(), request.headers(), request.body(),
        request.url().query(QUrl::FullyEncoded) });
    QPointer<QTcpSocket> connection(socket);
    QTimer::singleShot(delayMilliseconds, this, [connection, make = std::move(make)] {
        if (connection && connection->state() == QAbstractSocket::ConnectedState)
            connection->write(wireForm(make()));
    });
}

bool FakeHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QByteArray method = methodName(request.method());
    const QString path = request.url().path();
    m_requests.append(
        Request { method, path, request.headers(), request.body(), request.url().query(QUrl::FullyEncoded) });
    const int onConnection = socket->property("fakeRequests").toInt() + 1;
    socket->setProperty("fakeRequests", onConnection);
    const Answer answer = m_answers.value({ method, path }, Answer { 404, {}, {}, 0 });
    if (answer.dropsConnection || (m_dropsLaterRequests && onConnection > 1)) {
        socket->abort();
        return true;
    }
    const bool closes = m_requests.constLast().header("Connection").value_or(QByteArray()).toLower() == "close";
    // The socket goes when the client gives up; a delayed answer is then dropped.
    QPointer<QTcpSocket> connection(socket);
    const auto send = [connection, closes, answer, bytes = wireForm(answer, closes)] {
        if (!connection)
            return;
        if (answer.trickleMilliseconds > 0) {
            trickle(connection, answer);
            return;
        }
        connection->write(bytes);
        if (closes)
            connection->disconnectFromHost();
    };
    if (answer.delayMilliseconds > 0)
        QTimer::singleShot(answer.delayMilliseconds, this, send);
    else
        send();
    return true;
}

void FakeHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    socket->write(wireForm(Answer { 404, {}, {}, 0 }));
}

bool waitForCondition(const std::function<bool()>& finished, int limitMilliseconds)
{
    QDeadlineTimer deadline(limitMilliseconds);
    while (!finished()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

int threadsNamed(const QByteArray& prefix)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith(prefix))
            ++count;
    }
    return count;
}

} // namespace zavovoz::testing
