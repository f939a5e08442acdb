#pragma once
// Checking one URL: a HEAD request whose any HTTP answer counts as reached. Every failure is a
// failed outcome, never an exception. Implementations keep no mutable state of their own per
// check and take several checks at once. Main thread (the network manager lives there).

#include "AI/CancellationToken.h"
#include "CellRuns/CheckURLJob.h"

#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace zavovoz {

class CheckURLPerforming {
public:
    virtual ~CheckURLPerforming() = default;
    // `done` runs exactly once on the main thread, later than the call. A cancelled token
    // abandons the request; what it yields then is the caller's to ignore.
    virtual void check(
        const QUrl& url, const CancellationToken& cancellation, std::function<void(const CheckURLOutcome&)> done)
        = 0;
};

class URLSessionCheckURLPerformer final : public CheckURLPerforming {
public:
    // `session` none: a network manager of the performer's own, deleted with it, and with it
    // the thread that manager runs its connections on (a run's performer goes with its run).
    // One kept for the process would end only as the application does, while the process goes.
    explicit URLSessionCheckURLPerformer(double timeout = 10, std::shared_ptr<QNetworkAccessManager> session = {});

    double timeout() const { return m_timeout; }
    void check(const QUrl& url, const CancellationToken& cancellation,
        std::function<void(const CheckURLOutcome&)> done) override;

private:
    double m_timeout;
    std::shared_ptr<QNetworkAccessManager> m_session;
};

} // namespace zavovoz
