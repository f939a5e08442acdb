#pragma once
// Runs one call of the cloud client on the thread pool (the client blocks) and hands its
// result, or the failure it threw, back to the main thread while `context` still lives; a
// context gone by then drops the answer unseen. A cancellation, when given, ends the call at
// its next check; without one the call is cancelled when `context` goes. Without a client the
// call fails as not connected. Main thread.

#include "Cloud/CloudServices.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Cloud/ZavovozCloudClientError.h"
#include "Support/PoolTask.h"
#include "Support/ZavovozError.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zavovoz::CloudRequests {

template <class Result> struct Outcome {
    std::optional<Result> value;
    std::exception_ptr failure; // set exactly when `value` is not
};

template <class Work, class Done>
void run(QObject* context, std::shared_ptr<const cloud::ZavovozCloudClient> client, Work work, Done done,
    std::shared_ptr<cloud::CloudCancellation> cancellation = {})
{
    using Raw = std::invoke_result_t<Work&, const cloud::ZavovozCloudClient&>;
    // A call without an answer of its own reports its end as `true`.
    using Result = std::conditional_t<std::is_void_v<Raw>, bool, Raw>;
    // A call nobody can cancel ends with its context: a request still waiting on a service that
    // is gone would otherwise hold the pool, and the quit that waits for it, until it times out.
    if (!cancellation) {
        cancellation = std::make_shared<cloud::CloudCancellation>();
        QObject::connect(context, &QObject::destroyed, [cancellation] { cancellation->cancel(); });
    }
    auto future = PoolTask::run(
        *QThreadPool::globalInstance(), [client = std::move(client), work = std::move(work), cancellation]() mutable {
            const cloud::CloudCancellation::Scope scope(cancellation);
            if (!client)
                throw cloud::ZavovozCloudClientError::notConnected();
            if constexpr (std::is_void_v<Raw>) {
                work(*client);
                return true;
            } else {
                return work(*client);
            }
        });
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        Outcome<Result> outcome;
        try {
            outcome.value = watcher->future().result();
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        done(std::move(outcome));
    });
    watcher->setFuture(future);
}

// The failure's own sentence when it is one of the typed errors and has one, else `fallback`.
inline QString failureText(const std::exception_ptr& failure, const QString& fallback)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ZavovozError& error) {
        if (!error.description().isEmpty())
            return error.description();
    } catch (...) {
    }
    return fallback;
}

// The client error behind `failure`, when it is one.
inline std::optional<cloud::ZavovozCloudClientError> clientError(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const cloud::ZavovozCloudClientError& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace zavovoz::CloudRequests
