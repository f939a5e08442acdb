#pragma once
// What the cloud client takes from outside: the signed-in session's token, the hand-over of
// failure reports to analytics, the clock of the assistant's waits, and the cancellation of
// the work in progress. Implementations say their thread rules; the client calls them from
// the thread its operation runs on.

#include "Cloud/ZavovozCloudClientError.h"

#include <QMap>
#include <QString>
#include <atomic>
#include <memory>

namespace zavovoz::cloud {

class CloudSessionTokenProvider {
public:
    virtual ~CloudSessionTokenProvider() = default;
    // The session token (a freshly issued one when `forceRefresh`). Throws notConnected
    // without a configured sign-in, transport after its own time-out, or the identity
    // service's error.
    virtual QString sessionToken(bool forceRefresh) = 0;
};

// The tokens of a process whose sign-in is not configured: every request fails at once with
// notConnected, as the identity service's absence asks.
class UnconfiguredCloudSessionTokens final : public CloudSessionTokenProvider {
public:
    QString sessionToken(bool) override { throw ZavovozCloudClientError::notConnected(); }
};

struct CloudFailureReport {
    QString area; // "cloud"
    QString operation; // "cloud_request"
    QString severity; // "error" or "warning"
    bool expected = false;
    ZavovozCloudClientError error;
    QMap<QString, QString> properties; // "endpoint", "http_method"
};

class CloudFailureReporter {
public:
    virtual ~CloudFailureReporter() = default;
    // Returns once the report has been handed over.
    virtual void captureCloudFailure(const CloudFailureReport& report) = 0;
};

// The cancellation of one piece of cloud work: set from any thread; the work ends with
// CloudTaskCancelled at its next check or while it waits for the network.
class CloudCancellation {
public:
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

    // The cancellation of the work on the calling thread, while a Scope holds it.
    static std::shared_ptr<CloudCancellation> current();
    static void throwIfCancelled();

    class Scope {
    public:
        explicit Scope(std::shared_ptr<CloudCancellation> cancellation);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<CloudCancellation> m_previous;
    };

private:
    std::atomic_bool m_cancelled { false };
};

class CloudWaitClock {
public:
    virtual ~CloudWaitClock() = default;
    // Wall-clock milliseconds since 1970.
    virtual qint64 wallMilliseconds() = 0;
    // Milliseconds of a clock that only moves on, also while the computer sleeps; for
    // deadlines. The wall clock unless a clock has one of its own.
    virtual qint64 steadyMilliseconds() { return wallMilliseconds(); }
    // Waits on a steady clock; throws CloudTaskCancelled when the current work is cancelled.
    virtual void sleep(int milliseconds) = 0;
};

// The system's clocks; the sleep checks the current cancellation every 50 ms.
class SystemCloudWaitClock final : public CloudWaitClock {
public:
    qint64 wallMilliseconds() override;
    qint64 steadyMilliseconds() override;
    void sleep(int milliseconds) override;
};

} // namespace zavovoz::cloud
