#pragma once
// A model hub on 127.0.0.1 for the Local AI suites: serves one model file at its hub path,
// honouring byte ranges when asked to; can answer another status, and can stop after some
// bytes, by closing the connection or by holding it open. Records the Range headers asked.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zavovoz::testing {

class FakeModelHub : public QAbstractHttpServer {
public:
    QByteArray body;
    QString path;
    bool honourRange = true;
    int status = 200;
    std::optional<qsizetype> closeAfter;
    std::optional<qsizetype> holdAfter;
    QList<QByteArray> rangeHeaders;

    // Throws when no port is free.
    FakeModelHub();
    QString baseURL() const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    quint16 m_port = 0;
};

} // namespace zavovoz::testing
