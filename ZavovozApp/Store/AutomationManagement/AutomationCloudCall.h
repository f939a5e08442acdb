#pragma once
// One blocking call of the hosted service's client run on the global pool, its outcome handed
// back on the main thread to `done` unless `context` is gone by then. Without a client the
// call fails at once (on the next turn of the event loop) as not connected. Main thread.

#include "Cloud/ZavovozCloudClient.h"
#include "Cloud/ZavovozCloudClientError.h"
#include "Support/PoolTask.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace zavovoz {

template <class Result> struct AutomationCloudOutcome {
    std::optional<Result> value;
    std::exception_ptr failure;
};

template <> struct AutomationCloudOutcome<void> {
    std::exception_ptr failure;
};

template <class Call>
void runAutomationCloudCall(QObject* context, const std::shared_ptr<const cloud::ZavovozCloudClient>& client, Call call,
    std::function<void(AutomationCloudOutcome<std::invoke_result_t<Call&, const cloud::ZavovozCloudClient&>>)> done)
{
    using Result = std::invoke_result_t<Call&, const cloud::ZavovozCloudClient&>;
    auto future = PoolTask::run(*QThreadPool::globalInstance(), [client, call = std::move(call)]() mutable -> Result {
        if (!client)
            throw cloud::ZavovozCloudClientError::notConnected();
        return call(*client);
    });
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        AutomationCloudOutcome<Result> outcome;
        try {
            if constexpr (std::is_void_v<Result>)
                watcher->future().waitForFinished();
            else
                outcome.value = watcher->future().result();
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        done(std::move(outcome));
    });
    watcher->setFuture(future);
}

} // namespace zavovoz
