#pragma once
// Sends an HTTP step's request over the network: checks the URL and headers before anything
// is sent, follows redirects (never to a less safe scheme, and without the Authorization
// header once the origin changes), and turns the answer into a response or a typed error. The
// answer is read within a size limit and a total deadline; past either the step fails in words.
// Every request writes its "AutomationHTTP" log lines under a short request ID: header names
// but never their values, URLs without their query. Keeps only its timeout; each request runs
// on a network manager of its own, made on the calling thread and ended with the request, so
// several go at once and none outlives its answer.

#include "Automation/AutomationHTTPPerforming.h"

#include <functional>

namespace zavovoz {

class NetworkAutomationHTTPPerformer final : public AutomationHTTPPerforming {
public:
    static constexpr int maximumRedirects = 16;
    static constexpr qsizetype failedBodyLogLimit = 500;
    static constexpr qsizetype failedBodyErrorLimit = 2000;
    // An answer is shown, mapped into cells and handed to later steps, each holding its text:
    // one larger than this fails the step.
    static constexpr qint64 maximumAnswerBytes = 4 * 1024 * 1024;
    // A request and its redirects end after this many of its time-outs, however its answer
    // still moves.
    static constexpr int totalTimeouts = 3;

    // `timeoutSeconds`: how long a request may wait for more of its answer. `clock`: a steady
    // clock in milliseconds for the request's whole time (none: the system's).
    explicit NetworkAutomationHTTPPerformer(
        double timeoutSeconds = defaultTimeoutSeconds, std::function<qint64()> clock = {});

    double timeout() const { return m_timeoutSeconds; }
    QFuture<AutomationHTTPResponse> perform(const AutomationHTTPRequest& request) const override;

private:
    double m_timeoutSeconds;
    std::function<qint64()> m_clock;
};

} // namespace zavovoz
