#include "Support/BoundedHTTPExchange.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

// What the socket takes from the system before the exchange has counted it.
constexpr qint64 socketBufferBytes = 64 * 1024;
// A head or a chunk's size line longer than this is no answer of a peer of ours.
constexpr qint64 headBytes = 64 * 1024;
constexpr qint64 lineBytes = 4 * 1024;
// How often the clocks and the cancellation are looked at between bytes.
constexpr int watchMilliseconds = 50;

bool sameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isFramingHeader(const QByteArray& name)
{
    return sameName(name, "Content-Length") || sameName(name, "Transfer-Encoding") || sameName(name, "Connection");
}

} // namespace

qint64 BoundedHTTPExchange::steadyMilliseconds()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

std::optional<QByteArray> BoundedHTTPAnswer::header(const QByteArray& name) const
{
    for (const auto& [field, value] : headers) {
        if (sameName(field, name))
            return value;
    }
    return std::nullopt;
}

std::optional<QUrl> BoundedHTTPAnswer::redirectTarget(const QUrl& from) const
{
    if (end != End::answered || (status != 301 && status != 302 && status != 303 && status != 307 && status != 308))
        return std::nullopt;
    const QByteArray location = header("Location").value_or(QByteArray()).trimmed();
    if (location.isEmpty())
        return std::nullopt;
    const QUrl target = from.resolved(QUrl::fromEncoded(location));
    const QString scheme = target.scheme().toLower();
    const bool lessSafe = from.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https");
    if (!target.isValid() || target.host().isEmpty() || lessSafe
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return target;
}

struct BoundedHTTPExchange::State {
    enum class Stage { head, lengthBody, chunkSize, chunkData, chunkEnd, trailers, untilClose, done };

    BoundedHTTPRequest request;
    BoundedHTTPLimits limits;
    Finished finished;
    QAbstractSocket* socket = nullptr;
    QTimer watch;
    // When the request's last byte went out (the answer's time starts), none before.
    std::optional<qint64> sentAt;
    // When a byte last moved either way, on the system's clock.
    qint64 lastMovedAt = 0;
    bool ended = false;
    Stage stage = Stage::head;
    QByteArray pending; // bytes of a line not yet ended
    QByteArray head; // the lines of the head so far
    qint64 remaining = 0; // of a length or of a chunk
    BoundedHTTPAnswer answer;
};

BoundedHTTPExchange::BoundedHTTPExchange(BoundedHTTPRequest request, BoundedHTTPLimits limits, QObject* parent)
    : QObject(parent)
    , m_state(std::make_unique<State>())
{
    m_state->request = std::move(request);
    m_state->limits = std::move(limits);
    if (!m_state->limits.clock)
        m_state->limits.clock = steadyMilliseconds;
}

BoundedHTTPExchange::~BoundedHTTPExchange()
{
    if (m_state->socket) {
        m_state->socket->disconnect(this);
        m_state->socket->abort();
    }
}

bool BoundedHTTPExchange::hasEnded() const { return m_state->ended; }

namespace {

QByteArray requestHead(const BoundedHTTPRequest& request)
{
    const QUrl& url = request.url;
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty() || target.front() != '/')
        target.prepend('/');
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (QHostAddress(url.host()).protocol() == QAbstractSocket::IPv6Protocol)
        host = '[' + host + ']';
    const int port = url.port(-1);
    if (port != -1 && port != (secure ? 443 : 80))
        host += ':' + QByteArray::number(port);

    HTTPHeaders headers { { QByteArrayLiteral("Host"), host } };
    for (const auto& [name, value] : request.headers) {
        if (isFramingHeader(name))
            continue;
        bool replaced = false;
        for (auto& [kept, keptValue] : headers) {
            if (sameName(kept, name)) {
                keptValue = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            headers.append({ name, value });
    }
    headers.append({ QByteArrayLiteral("Connection"), QByteArrayLiteral("close") });
    if (request.body)
        headers.append({ QByteArrayLiteral("Content-Length"), QByteArray::number(request.body->size()) });

    QByteArray head = request.method + ' ' + target + " HTTP/1.1\r\n";
    for (const auto& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    return head;
}

} // namespace

void BoundedHTTPExchange::finish(
    BoundedHTTPAnswer::End why, QAbstractSocket::SocketError error, const QString& description)
{
    State& state = *m_state;
    if (state.ended)
        return;
    state.ended = true;
    state.watch.stop();
    if (why != BoundedHTTPAnswer::End::answered) {
        state.answer.body.clear();
        state.answer.body.squeeze();
    }
    state.answer.end = why;
    state.answer.socketError = error;
    state.answer.errorString = description;
    state.pending.clear();
    state.pending.squeeze();
    if (state.socket) {
        state.socket->disconnect(this);
        state.socket->abort();
        state.socket->deleteLater();
        state.socket = nullptr;
    }
    if (state.finished)
        std::exchange(state.finished, nullptr)(state.answer);
}

void BoundedHTTPExchange::start(Finished finished)
{
    State& state = *m_state;
    state.finished = std::move(finished);
    state.lastMovedAt = steadyMilliseconds();

    const auto end = [this](BoundedHTTPAnswer::End why, QAbstractSocket::SocketError error = {},
                         const QString& description = {}) { finish(why, error, description); };

    const QString scheme = state.request.url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https");
    if ((!secure && scheme != QLatin1String("http")) || state.request.url.host().isEmpty()) {
        // Reported after the caller has its exchange in hand, as any other end.
        QTimer::singleShot(0, this, [end] {
            end(BoundedHTTPAnswer::End::failed, QAbstractSocket::UnsupportedSocketOperationError,
                QStringLiteral("The address is not an http or https address."));
        });
        return;
    }

    QAbstractSocket* socket = secure ? static_cast<QAbstractSocket*>(new QSslSocket(this)) : new QTcpSocket(this);
    state.socket = socket;
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(socketBufferBytes);

    const auto moved = [this] { m_state->lastMovedAt = steadyMilliseconds(); };
    const auto send = [this, moved] {
        State& state = *m_state;
        moved();
        state.socket->write(requestHead(state.request));
        if (state.request.body)
            state.socket->write(*state.request.body);
    };
    if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
        connect(ssl, &QSslSocket::encrypted, this, send);
        connect(ssl, &QSslSocket::sslErrors, this, [end](const QList<QSslError>& errors) {
            end(BoundedHTTPAnswer::End::failed, QAbstractSocket::SslHandshakeFailedError,
                errors.isEmpty() ? QStringLiteral("The secure connection failed.") : errors.first().errorString());
        });
    } else {
        connect(socket, &QAbstractSocket::connected, this, send);
    }
    connect(socket, &QAbstractSocket::bytesWritten, this, [this, moved] {
        moved();
        State& state = *m_state;
        if (!state.sentAt && state.socket && state.socket->bytesToWrite() == 0)
            state.sentAt = state.limits.clock();
    });
    connect(socket, &QIODevice::readyRead, this, [this] { readAvailable(); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, end](QAbstractSocket::SocketError error) {
        State& state = *m_state;
        if (state.ended)
            return;
        // What came before the close is read first: it may end the answer.
        readAvailable();
        if (state.ended)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError && state.stage == State::Stage::untilClose) {
            end(BoundedHTTPAnswer::End::answered);
            return;
        }
        end(BoundedHTTPAnswer::End::failed, error,
            error == QAbstractSocket::RemoteHostClosedError
                ? QStringLiteral("The connection closed before the answer ended.")
                : state.socket->errorString());
    });
    connect(socket, &QAbstractSocket::disconnected, this, [this, end] {
        State& state = *m_state;
        if (state.ended)
            return;
        readAvailable();
        if (state.ended)
            return;
        if (state.stage == State::Stage::untilClose)
            end(BoundedHTTPAnswer::End::answered);
        else
            end(BoundedHTTPAnswer::End::failed, QAbstractSocket::RemoteHostClosedError,
                QStringLiteral("The connection closed before the answer ended."));
    });

    state.watch.setInterval(watchMilliseconds);
    connect(&state.watch, &QTimer::timeout, this, [this] { checkClocks(); });
    state.watch.start();

    const QString host = state.request.url.host();
    const quint16 port = quint16(state.request.url.port(secure ? 443 : 80));
    if (auto* ssl = qobject_cast<QSslSocket*>(socket))
        ssl->connectToHostEncrypted(host, port);
    else
        socket->connectToHost(host, port);
}

void BoundedHTTPExchange::cancel() { finish(BoundedHTTPAnswer::End::cancelled, {}, {}); }

void BoundedHTTPExchange::checkClocks()
{
    State& state = *m_state;
    if (state.ended)
        return;
    if (state.limits.cancelled && state.limits.cancelled()) {
        finish(BoundedHTTPAnswer::End::cancelled, {}, {});
        return;
    }
    if (state.sentAt && state.limits.clock() - *state.sentAt >= state.limits.totalMilliseconds)
        finish(BoundedHTTPAnswer::End::pastDeadline, {}, {});
    else if (steadyMilliseconds() - state.lastMovedAt >= state.limits.silenceMilliseconds)
        finish(BoundedHTTPAnswer::End::silent, {}, {});
}

void BoundedHTTPExchange::readAvailable()
{
    State& state = *m_state;
    while (!state.ended && state.socket && state.socket->bytesAvailable() > 0) {
        const QByteArray bytes = state.socket->read(socketBufferBytes);
        if (bytes.isEmpty())
            break;
        state.lastMovedAt = steadyMilliseconds();
        if (!state.sentAt)
            state.sentAt = state.lastMovedAt; // an answer that does not wait for the request
        take(bytes);
        // A peer that keeps sending is ended at the deadline, not only between its bytes.
        checkClocks();
    }
}

namespace {

// The body's framing from a parsed head; false when the head says nothing that can be read.
bool parseHead(const QByteArray& head, BoundedHTTPAnswer& answer)
{
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.value(0).trimmed();
    if (!statusLine.startsWith("HTTP/1."))
        return false;
    const QList<QByteArray> parts = statusLine.split(' ');
    bool ok = false;
    const int status = parts.value(1).toInt(&ok);
    if (!ok || status < 100 || status > 999)
        return false;
    answer.status = status;
    answer.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        answer.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    return true;
}

} // namespace

void BoundedHTTPExchange::take(const QByteArray& bytes)
{
    State& state = *m_state;
    using Stage = State::Stage;
    const auto tooLarge = [this] { finish(BoundedHTTPAnswer::End::tooLarge, {}, {}); };
    const auto unreadable = [this] {
        finish(BoundedHTTPAnswer::End::notHTTP, QAbstractSocket::UnknownSocketError,
            QStringLiteral("The server's answer was not HTTP."));
    };
    const bool keepsFirst = state.limits.past == BoundedHTTPLimits::Past::keepFirst;
    const auto keep = [&](QByteArrayView data) {
        QByteArray& body = state.answer.body;
        const bool past = body.size() + data.size() > state.limits.answerBytes;
        if (past && !keepsFirst) {
            tooLarge();
            return false;
        }
        // Room for all the answer may hold, taken once: a byte array that grows copies itself,
        // and the copy and the old one were both resident at the limit. Pages not yet written
        // are not resident.
        if (body.capacity() == 0 && !data.isEmpty())
            body.reserve(qsizetype(state.stage == Stage::lengthBody
                    ? std::min<qint64>(body.size() + state.remaining, state.limits.answerBytes)
                    : state.limits.answerBytes));
        if (past) {
            body += data.first(qsizetype(state.limits.answerBytes - body.size()));
            state.answer.cut = true;
            finish(BoundedHTTPAnswer::End::answered, {}, {});
            return false;
        }
        body += data;
        return true;
    };
    qsizetype at = 0;
    // A stretch of body whose length the framing gave (the answer's or a chunk's), then the
    // stage that follows it.
    const auto keepCounted = [&](Stage next) {
        const qsizetype count = qsizetype(std::min<qint64>(state.remaining, bytes.size() - at));
        if (!keep(QByteArrayView(bytes).sliced(at, count)))
            return;
        at += count;
        state.remaining -= count;
        if (state.remaining == 0)
            state.stage = next;
    };
    // A line of the head or of the chunked framing, taken from `bytes` and what came before.
    const auto line = [&](qint64 limit) -> std::optional<QByteArray> {
        const qsizetype newline = bytes.indexOf('\n', at);
        if (newline < 0) {
            state.pending += bytes.mid(at);
            at = bytes.size();
            if (state.pending.size() > limit)
                unreadable();
            return std::nullopt;
        }
        QByteArray whole = state.pending + bytes.mid(at, newline - at);
        state.pending.clear();
        at = newline + 1;
        if (whole.size() > limit) {
            unreadable();
            return std::nullopt;
        }
        return whole.trimmed();
    };

    while (!state.ended && at < bytes.size()) {
        switch (state.stage) {
        case Stage::head: {
            std::optional<QByteArray> text = line(headBytes);
            if (!text)
                break;
            if (!text->isEmpty()) {
                state.head += *text + '\n';
                if (state.head.size() > headBytes)
                    unreadable();
                break;
            }
            if (state.head.isEmpty())
                break; // blank lines before a head
            const QByteArray head = std::exchange(state.head, {});
            if (!parseHead(head, state.answer)) {
                unreadable();
                break;
            }
            const int status = state.answer.status;
            if (status >= 100 && status < 200)
                break; // an interim answer; the real one follows
            const bool chunked
                = state.answer.header("Transfer-Encoding").value_or(QByteArray()).toLower().contains("chunked");
            const std::optional<QByteArray> length = state.answer.header("Content-Length");
            if (state.request.method == "HEAD" || status == 204 || status == 304) {
                state.stage = Stage::done;
            } else if (chunked) {
                state.stage = Stage::chunkSize;
            } else if (length) {
                bool ok = false;
                state.remaining = length->toLongLong(&ok);
                if (!ok || state.remaining < 0) {
                    unreadable();
                    break;
                }
                // One that says it is longer than the limit is not waited for.
                if (state.remaining > state.limits.answerBytes && !keepsFirst) {
                    tooLarge();
                    break;
                }
                state.stage = state.remaining == 0 ? Stage::done : Stage::lengthBody;
            } else {
                state.stage = Stage::untilClose;
            }
            break;
        }
        case Stage::lengthBody:
            keepCounted(Stage::done);
            break;
        case Stage::chunkSize: {
            std::optional<QByteArray> text = line(lineBytes);
            if (!text)
                break;
            if (text->isEmpty())
                break;
            const qsizetype extension = text->indexOf(';');
            const QByteArray size = (extension < 0 ? *text : text->left(extension)).trimmed();
            bool ok = false;
            state.remaining = size.toLongLong(&ok, 16);
            if (!ok || state.remaining < 0) {
                unreadable();
                break;
            }
            if (state.answer.body.size() + state.remaining > state.limits.answerBytes && !keepsFirst) {
                tooLarge();
                break;
            }
            state.stage = state.remaining == 0 ? Stage::trailers : Stage::chunkData;
            break;
        }
        case Stage::chunkData:
            keepCounted(Stage::chunkEnd);
            break;
        case Stage::chunkEnd: {
            std::optional<QByteArray> text = line(lineBytes);
            if (!text)
                break;
            if (!text->isEmpty())
                unreadable();
            else
                state.stage = Stage::chunkSize;
            break;
        }
        case Stage::trailers: {
            std::optional<QByteArray> text = line(headBytes);
            if (text && text->isEmpty())
                state.stage = Stage::done;
            break;
        }
        case Stage::untilClose: {
            if (!keep(QByteArrayView(bytes).sliced(at)))
                break;
            at = bytes.size();
            break;
        }
        case Stage::done:
            at = bytes.size(); // what follows the answer is no part of it
            break;
        }
        if (state.stage == Stage::done && !state.ended) {
            finish(BoundedHTTPAnswer::End::answered, {}, {});
            return;
        }
    }
    if (state.stage == Stage::done && !state.ended)
        finish(BoundedHTTPAnswer::End::answered, {}, {});
}

BoundedHTTPAnswer BoundedHTTPExchange::run(BoundedHTTPRequest request, BoundedHTTPLimits limits)
{
    QEventLoop loop;
    BoundedHTTPAnswer answer;
    BoundedHTTPExchange exchange(std::move(request), std::move(limits));
    exchange.start([&](const BoundedHTTPAnswer& ended) {
        answer = ended;
        loop.quit();
    });
    if (!exchange.hasEnded())
        loop.exec();
    return answer;
}

} // namespace zavovoz
