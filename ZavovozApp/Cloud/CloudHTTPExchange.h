#pragma once
// One HTTP exchange on a network manager of its own, waited for in a local event
// loop: the answer's status and body, or why loading failed (its own time-out and the
// current CloudCancellation told apart from other aborts). Any thread but one that must keep
// answering events meanwhile. `timeoutMilliseconds` is the longest silence of the exchange.

#include "Cloud/ZavovozCloudClient.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <optional>

namespace zavovoz::cloud {

struct CloudHTTPAnswer {
    std::optional<int> status; // none: no HTTP answer
    QByteArray body;
    std::optional<CloudLoadingFailure> failure; // loading failed before an answer
};

CloudHTTPAnswer exchangeCloudHTTP(const QUrl& url, const QByteArray& method,
    const QList<QPair<QByteArray, QByteArray>>& headers, const std::optional<QByteArray>& body,
    int timeoutMilliseconds);

} // namespace zavovoz::cloud
