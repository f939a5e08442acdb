#pragma once
// Runs a function on a thread pool and hands its result, or the very exception it threw, to a
// future. QtConcurrent::run would wrap every exception that is not a QException, so callers
// could no longer tell a repository error from another failure. Also drops values there whose
// freeing would hold up the caller. Any thread.

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace zavovoz::PoolTask {

template <class Function> auto run(QThreadPool& pool, Function function) -> QFuture<std::invoke_result_t<Function&>>
{
    using Result = std::invoke_result_t<Function&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool.start([promise, function = std::move(function)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                function();
            else
                promise->addResult(function());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// The last reference to `value` (tens of thousands of cells, say) is let go on the pool; the
// type must be safe to destroy on another thread (implicitly shared containers are).
template <class Value> void release(QThreadPool& pool, Value value)
{
    pool.start([held = std::make_shared<Value>(std::move(value))]() mutable { held.reset(); });
}

} // namespace zavovoz::PoolTask
