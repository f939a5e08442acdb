#include "Support/SendOnceRequest.h"

#include <QByteArray>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cstring>

namespace zavovoz {

namespace {

// A body read front to back once: sequential, so the network layer cannot seek back to send it
// again, and unbuffered upload keeps it from holding a copy to resend.
class ReadOnceBody final : public QIODevice {
public:
    explicit ReadOnceBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maximum) override
    {
        const qint64 count = std::min<qint64>(maximum, m_bytes.size() - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

} // namespace

QNetworkReply* SendOnceRequest::post(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& body)
{
    useOwnConnection(request);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto* device = new ReadOnceBody(body);
    QNetworkReply* reply = network.post(request, device);
    device->setParent(reply);
    return reply;
}

void SendOnceRequest::useOwnConnection(QNetworkRequest& request)
{
    // Closed after the answer, the connection is never offered to a later request (nor to the
    // request a redirect makes, which keeps this header).
    request.setRawHeader("Connection", "close");
}

} // namespace zavovoz
