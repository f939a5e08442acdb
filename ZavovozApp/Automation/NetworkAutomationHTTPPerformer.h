#pragma once
// Sends an HTTP step's request over the network: checks the URL and headers before anything
// is sent, follows redirects (never to a less safe scheme, and without the Authorization
// header once the origin changes), and turns the answer into a response or a typed error.
// Every request writes its "AutomationHTTP" log lines under a short request ID: header names
// but never their values, URLs without their query. Keeps only its timeout; each request runs
// on a network manager of its own, made on the calling thread and ended with the request, so
// several go at once and none outlives its answer.

#include "Automation/AutomationHTTPPerforming.h"

namespace zavovoz {

class NetworkAutomationHTTPPerformer final : public AutomationHTTPPerforming {
public:
    static constexpr int maximumRedirects = 16;
    static constexpr qsizetype failedBodyLogLimit = 500;
    static constexpr qsizetype failedBodyErrorLimit = 2000;

    // `timeoutSeconds`: how long a request may wait for more of its answer.
    explicit NetworkAutomationHTTPPerformer(double timeoutSeconds = defaultTimeoutSeconds);

    double timeout() const { return m_timeoutSeconds; }
    QFuture<AutomationHTTPResponse> perform(const AutomationHTTPRequest& request) const override;

private:
    double m_timeoutSeconds;
};

} // namespace zavovoz
