#pragma once
// The store's queue of app automation runs: one drain at a time takes the waiting requests in
// order, runs up to four at once and only one that needs the local model (nothing overtakes a
// request held back), waits while an AI prompt run is in progress, claims each request's job
// row, re-checks its automations against the open workbook, runs their steps one after another
// and closes the row; it publishes the step progress and the status line and ends with a
// summary. Each drain is its own: a drain cancelled by closing the project leaves whatever the
// next drain set up alone. Owned by the store's automation services; main thread only.

#include "AI/CancellationToken.h"
#include "Store/AutomationRuns/StoreAutomations.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace zavovoz {

class AutomationStepRunner;
class StoreContext;

class AppAutomationQueue {
public:
    static constexpr qsizetype maximumRunningRequests = 4;
    static constexpr std::chrono::milliseconds localAIWaitInterval { 120 };

    using Clock = std::function<QDateTime()>;

    // The claims of job rows take their time from `clock` (none: the system's).
    AppAutomationQueue(StoreContext& store, StoreAutomations& automations, AutomationStepRunner& steps,
        std::chrono::milliseconds localAIWait = localAIWaitInterval, Clock clock = {});
    ~AppAutomationQueue();
    AppAutomationQueue(const AppAutomationQueue&) = delete;
    AppAutomationQueue& operator=(const AppAutomationQueue&) = delete;

    // Starts a drain unless one runs (also one winding down after a cancel).
    void startAppAutomationQueue();
    // The running drain stops taking requests and its requests stop at their next step; it
    // then fails the requests still waiting and ends with "Automation queue cancelled".
    void cancelAppAutomationRun();
    // The project is closing: the drain is cancelled and forgotten at once; the waiting
    // requests go without touching their rows (they are resumed when the project opens again).
    void abandonForClose();
    bool hasAppAutomationRun() const { return m_drain != nullptr; }

    void publishAutomationQueueProgress();
    QString automationQueueStatusText(qint64 completed, qint64 failed, qint64 total) const;

private:
    struct Drain;
    struct RequestRun;

    void fill(const std::shared_ptr<Drain>& drain);
    void requestFinished(const std::shared_ptr<Drain>& drain, bool didComplete, bool requiredLocalAI);
    void finishAppAutomationQueue(const std::shared_ptr<Drain>& drain);
    void runQueuedRequest(const std::shared_ptr<Drain>& drain, const AppAutomationRunRequest& request,
        bool requiresLocalAI, std::function<void(bool)> done);
    void waitForLocalAIRun(const std::shared_ptr<Drain>& drain, std::function<void()> then);
    void claimAndRunAutomationJob(
        const std::shared_ptr<Drain>& drain, const AppAutomationRunRequest& request, std::function<void(bool)> done);
    void runNextAutomation(const std::shared_ptr<RequestRun>& run);
    void runNextStep(const std::shared_ptr<RequestRun>& run);
    void endRequestRun(const std::shared_ptr<RequestRun>& run);
    void countSteps(bool succeeded, qint64 count, const std::shared_ptr<RequestRun>& run);
    bool isCurrent(const std::shared_ptr<Drain>& drain) const { return m_drain == drain; }

    StoreContext& m_store;
    StoreAutomations& m_automations;
    AutomationStepRunner& m_steps;
    std::chrono::milliseconds m_localAIWait;
    Clock m_clock;
    std::shared_ptr<Drain> m_drain;
    // Continuations of steps, waits and timers run in its context and end with it.
    QObject m_context;
};

} // namespace zavovoz
