#pragma once
// One blocking call of the hosted service's client run on the global pool, its outcome handed
// back on the main thread to `done` unless `context` is gone by then. Without a client the
// call fails at once (on the next turn of the event loop) as not connected. Main thread.

#include "Cloud/ZavovozCloudClient.h"
#include "Cloud/ZavovozCloudClientError.h"
#include "Store/Services/CloudRequests.h"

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
    CloudRequests::run(context, client, std::move(call), [done = std::move(done)](auto outcome) {
        AutomationCloudOutcome<Result> answer;
        answer.failure = outcome.failure;
        if constexpr (!std::is_void_v<Result>)
            answer.value = std::move(outcome.value);
        done(std::move(answer));
    });
}

} // namespace zavovoz
