#include "FakeModelHub.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>

#include <stdexcept>

namespace zavovoz::testing {

FakeModelHub::FakeModelHub()
{
    m_port = listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw std::runtime_error("the fake model hub could not listen on 127.0.0.1");
}

QString FakeModelHub::baseURL() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

bool FakeModelHub::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QByteArray range = request.value("Range");
    rangeHeaders.append(range);
    if (request.url().path() != path || status != 200) {
        socket->write("HTTP/1.1 " + QByteArray::number(request.url().path() != path ? 404 : status)
            + " Fake\r\nContent-Length: 0\r\n\r\n");
        return true;
    }
    qsizetype start = 0;
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    if (honourRange && range.startsWith("bytes=")) {
        start = range.mid(6, range.indexOf('-') - 6).toLongLong();
        head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(start) + '-'
            + QByteArray::number(body.size() - 1) + '/' + QByteArray::number(body.size()) + "\r\n";
    }
    const QByteArray rest = body.mid(start);
    socket->write(head + "Content-Length: " + QByteArray::number(rest.size()) + "\r\n\r\n");
    if (closeAfter) {
        socket->write(rest.left(*closeAfter));
        QPointer<QTcpSocket> connection(socket);
        socket->flush();
        QMetaObject::invokeMethod(
            this,
            [connection] {
                if (connection)
                    connection->disconnectFromHost();
            },
            Qt::QueuedConnection);
    } else if (holdAfter) {
        socket->write(rest.left(*holdAfter));
    } else {
        socket->write(rest);
    }
    return true;
}

void FakeModelHub::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    socket->write("HTTP/1.1 404 Fake\r\nContent-Length: 0\r\n\r\n");
}

} // namespace zavovoz::testing
