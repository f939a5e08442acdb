#pragma once
// What sends the rendered request of an HTTP step or an app action: the network performer,
// or the mock that answers without touching the network. Implementations keep no state
// between requests and may serve several at once.

#include "Automation/AutomationHTTPRequest.h"
#include "Automation/AutomationHTTPResponse.h"

#include <QFuture>
#include <QStringList>
#include <memory>

namespace zavovoz {

class AutomationHTTPPerforming {
public:
    static constexpr char mockVariable[] = "ZAVOVOZ_HTTP_REQUEST_USE_MOCK";
    static constexpr double defaultTimeoutSeconds = 20.0;

    virtual ~AutomationHTTPPerforming() = default;
    // The response of a 2xx answer. Fails with AutomationHTTPRequestError, or with
    // TransportError when no answer came. Call on a thread that runs an event loop; the
    // future ends there. Cancelling the future aborts the transfer.
    virtual QFuture<AutomationHTTPResponse> perform(const AutomationHTTPRequest& request) const = 0;

    // The mock when the mock setting is "1" or the arguments name a self-check that runs
    // without the network, else the network performer with the default timeout.
    static std::unique_ptr<AutomationHTTPPerforming> selected(const QStringList& arguments);
};

} // namespace zavovoz
