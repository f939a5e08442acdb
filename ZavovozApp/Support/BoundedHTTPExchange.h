#pragma once
// One HTTP/1.1 exchange with a peer whose answer is read within limits: the body is counted as
// its bytes come off the socket and refused once it would pass the limit, the whole exchange
// ends at its deadline and after a silence, however the answer is framed (a length, chunks of
// any size, or up to the close). The platform's network manager reads a chunk of an answer
// whole into memory before its reader sees a byte of it, so a peer sending one chunk of a
// gigabyte was held at hundreds of megabytes whatever its reader's cap; here the socket holds
// at most a small buffer, and nothing is taken from the system before it is counted.
//
// The request goes out once, on a connection of its own that closes after the answer: a
// dropped connection fails it, it is never sent again. No redirect is followed (the caller
// reads the status and "Location"). No proxy is used. Main thread or any thread with an event
// loop; the exchange lives on the thread that starts it.

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

using HTTPHeaders = QList<QPair<QByteArray, QByteArray>>;

struct BoundedHTTPRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    // Sent in order; a later header of the same name (compared without regard to case)
    // replaces an earlier one. The framing headers are the exchange's own.
    HTTPHeaders headers;
    std::optional<QByteArray> body;
};

struct BoundedHTTPLimits {
    // What a body longer than `answerBytes` ends as: refused (tooLarge), or answered with its
    // first `answerBytes` kept and the rest never read (a page shown in part).
    enum class Past { refuse, keepFirst };
    // The most bytes of the answer's body held.
    qint64 answerBytes = 0;
    Past past = Past::refuse;
    // The whole answer, from the request's last byte sent to the answer's last byte. (A request
    // body on its way is timed by the silence alone: a large upload on a slow line is no fault.)
    qint64 totalMilliseconds = 0;
    // The longest wait for a byte to move either way, from the start, on the system's clock (as
    // a transfer time-out is).
    qint64 silenceMilliseconds = 0;
    // The clock of the whole answer's time, one that only moves on, in milliseconds; none: the
    // system's steady clock.
    std::function<qint64()> clock;
    // Looked at a few times a second; true ends the exchange as cancelled.
    std::function<bool()> cancelled;
};

struct BoundedHTTPAnswer {
    // notHTTP: what came is not an HTTP answer; failed: the connection failed or closed first.
    enum class End { answered, tooLarge, pastDeadline, silent, cancelled, notHTTP, failed };
    End end = End::failed;
    int status = 0;
    HTTPHeaders headers;
    QByteArray body; // empty unless answered
    // Answered with only the first bytes of a longer body (Past::keepFirst).
    bool cut = false;
    // For `failed`: what the socket reported, and why in words.
    QAbstractSocket::SocketError socketError = QAbstractSocket::UnknownSocketError;
    QString errorString;
    // The first value of a header, its name compared without regard to case.
    std::optional<QByteArray> header(const QByteArray& name) const;
    // Where a redirect answer to a request for `from` leads, when it is to be followed: a
    // 301, 302, 303, 307 or 308 whose "Location" names an http or https address with a host,
    // never from https to http. None for any other answer.
    std::optional<QUrl> redirectTarget(const QUrl& from) const;
};

class BoundedHTTPExchange : public QObject {
public:
    using Finished = std::function<void(const BoundedHTTPAnswer&)>;

    BoundedHTTPExchange(BoundedHTTPRequest request, BoundedHTTPLimits limits, QObject* parent = nullptr);
    ~BoundedHTTPExchange() override;

    // `finished` runs once, on this thread, when the exchange has ended; it may deleteLater the
    // exchange, not delete it.
    void start(Finished finished);
    // Ends the exchange as cancelled (its `finished` runs now) unless it has ended.
    void cancel();
    bool hasEnded() const;

    // Runs one exchange to its end in an event loop of its own.
    static BoundedHTTPAnswer run(BoundedHTTPRequest request, BoundedHTTPLimits limits);
    // The system's steady clock in milliseconds, the clock an exchange takes when given none.
    static qint64 steadyMilliseconds();

private:
    void finish(BoundedHTTPAnswer::End why, QAbstractSocket::SocketError error, const QString& description);
    void readAvailable();
    void checkClocks();
    void take(const QByteArray& bytes);

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace zavovoz
