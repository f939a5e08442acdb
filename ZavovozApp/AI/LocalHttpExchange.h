#pragma once
// One JSON POST of a local backend, run to its end on the calling thread (with an event loop of
// its own), for the backends' blocking generate. Refuses to send over plain http:// to any
// host but this machine's loopback address: prompts hold the user's cell contents.

#include "AI/CancellationToken.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <functional>

namespace zavovoz {

struct LocalHttpAnswer {
    int statusCode = 0;
    QByteArray body;
};

class LocalHttpExchange {
public:
    // `tooLarge`: the answer grew past `maximumAnswerBytes`; what came of it is not kept.
    enum class Failure { refusedAddress, transport, timedOut, cancelled, tooLarge };

    // A chat's answer is a few kilobytes; a server sending more is not read further.
    static constexpr qint64 maximumAnswerBytes = 16 * 1024 * 1024;

    struct Error {
        Failure failure;
        QString description;
    };

    // http:// to a loopback host, or https:// to any host.
    static bool isAllowedEndpoint(const QUrl& url);

    // The answer of a finished exchange, whatever its status; throws Error otherwise. The answer
    // is read as it comes, within the size limit, and the whole exchange ends after `timeout`
    // on `clock` (a steady clock in milliseconds; none: the system's).
    static LocalHttpAnswer postJSON(const QUrl& url, const QByteArray& body, std::chrono::milliseconds timeout,
        const CancellationToken& cancellation, std::function<qint64()> clock = {});
};

} // namespace zavovoz
