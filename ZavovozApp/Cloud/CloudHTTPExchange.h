#pragma once
// One HTTP exchange on a network manager of its own, waited for in a local event
// loop: the answer's status and body, or why loading failed (its own time-out and the
// current CloudCancellation told apart from other aborts). Any thread but one that must keep
// answering events meanwhile. `timeoutMilliseconds` is the longest silence of the exchange; a
// deadline, when given, bounds the whole exchange, so an answer that trickles cannot hold it.
// An answer longer than cloudAnswerByteLimit is not read: it comes back as no HTTP answer.

#include "Cloud/ZavovozCloudClient.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <functional>
#include <optional>

namespace zavovoz::cloud {

struct CloudHTTPAnswer {
    std::optional<int> status; // none: no HTTP answer
    QByteArray body;
    std::optional<CloudLoadingFailure> failure; // loading failed before an answer
};

// The end of a whole exchange, on a clock that only moves on (milliseconds).
struct CloudHTTPDeadline {
    std::function<qint64()> steadyMilliseconds;
    qint64 totalMilliseconds = 0;
};

CloudHTTPAnswer exchangeCloudHTTP(const QUrl& url, const QByteArray& method,
    const QList<QPair<QByteArray, QByteArray>>& headers, const std::optional<QByteArray>& body, int timeoutMilliseconds,
    const std::optional<CloudHTTPDeadline>& deadline = std::nullopt);

} // namespace zavovoz::cloud
