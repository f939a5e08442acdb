#include "Support/SendOnceRequest.h"

#include <QByteArray>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QPointer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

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
    // The network layer asks to go back when a connection drops under the request; the answer
    // is no, without the warning a sequential device prints for it.
    bool seek(qint64) override { return false; }
    bool reset() override { return false; }
    // Runs on the main thread when the network layer first takes bytes of the body.
    void setBeforeFirstRead(std::function<void()> action) { m_beforeFirstRead = std::move(action); }

protected:
    qint64 readData(char* data, qint64 maximum) override
    {
        if (m_beforeFirstRead)
            std::exchange(m_beforeFirstRead, nullptr)();
        const qint64 count = std::min<qint64>(maximum, m_bytes.size() - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
    std::function<void()> m_beforeFirstRead;
};

} // namespace

QNetworkReply* SendOnceRequest::post(
    QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& body, qint64 readBufferBytes)
{
    useOwnConnection(request);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto* device = new ReadOnceBody(body);
    QNetworkReply* reply = network.post(request, device);
    device->setParent(reply);
    if (readBufferBytes > 0) {
        // A cap set on a reply whose request has not started is lost by the network thread, which
        // then passes on all it receives (a gigabyte of chunked answer was seen held whole). Once
        // that thread asks for the body it has the request under way, and the cap, sent from
        // here before the body, reaches it first; the server answers only after the body.
        reply->setReadBufferSize(readBufferBytes);
        device->setBeforeFirstRead([reply = QPointer<QNetworkReply>(reply), readBufferBytes] {
            if (reply)
                reply->setReadBufferSize(readBufferBytes);
        });
    }
    return reply;
}

bool SendOnceRequest::readWithin(QNetworkReply& reply, QByteArray& body, qint64 limitBytes)
{
    body += reply.read(limitBytes + 1 - body.size());
    if (body.size() <= limitBytes)
        return true;
    body.clear();
    body.squeeze();
    return false;
}

void SendOnceRequest::useOwnConnection(QNetworkRequest& request)
{
    // Closed after the answer, the connection is never offered to a later request (nor to the
    // request a redirect makes, which keeps this header).
    request.setRawHeader("Connection", "close");
}

} // namespace zavovoz
