#pragma once
// The cancellation of one caller's task, shared by copies of the token: the caller cancels, the
// work it called checks the flag or is told through a callback. Any thread.

#include "Support/ZavovozError.h"

#include <functional>
#include <memory>

namespace zavovoz {

// The failure of work whose calling task was cancelled (not a Local AI error).
class GenerationCancelled : public ZavovozError {
public:
    GenerationCancelled();
};

class CancellationToken {
public:
    CancellationToken();

    void cancel() const;
    bool isCancelled() const;
    // Throws GenerationCancelled once the token is cancelled.
    void throwIfCancelled() const;
    // Runs `callback` once when the token is cancelled, on the cancelling thread (at once, on
    // this thread, when it already is). Returns the handle for remove(); 0 when it ran at once.
    quint64 onCancel(std::function<void()> callback) const;
    // Once this returns, the callback is neither running nor ever run.
    void remove(quint64 handle) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// A callback for the life of a scope.
class CancellationCallback {
public:
    CancellationCallback(const CancellationToken& token, std::function<void()> callback);
    ~CancellationCallback();
    CancellationCallback(const CancellationCallback&) = delete;
    CancellationCallback& operator=(const CancellationCallback&) = delete;

private:
    CancellationToken m_token;
    quint64 m_handle;
};

} // namespace zavovoz
