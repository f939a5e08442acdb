#pragma once
// One HTTP exchange, read within limits (Support/BoundedHTTPExchange) and waited for in a
// local event loop: the answer's status and body, or why loading failed (its own time-out and
// the current CloudCancellation told apart from other aborts). Any thread but one that must
// keep answering events meanwhile. `timeoutMilliseconds` is the longest silence of the
// exchange; the deadline bounds the whole exchange (without one, twice the time-out), so an
// answer that trickles cannot hold it. An answer longer than cloudAnswerByteLimit is not read
// past the limit: it comes back as no HTTP answer.

#include "Cloud/ZavovozCloudClient.h"

#include <QByteArray>
#include <QList>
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
