#include "AI/CancellationToken.h"

#include <QString>

#include <atomic>
#include <map>
#include <mutex>

namespace zavovoz {

GenerationCancelled::GenerationCancelled()
    : ZavovozError(QStringLiteral("The operation was cancelled."))
{
}

struct CancellationToken::State {
    std::atomic<bool> cancelled { false };
    // Recursive: a callback may remove itself or another one.
    std::recursive_mutex lock;
    std::map<quint64, std::function<void()>> callbacks;
    quint64 nextHandle = 1;
};

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

void CancellationToken::cancel() const
{
    // Callbacks run under the lock, so that remove() can promise none runs after it returns.
    std::lock_guard lock(m_state->lock);
    if (m_state->cancelled.exchange(true))
        return;
    auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (auto& [handle, callback] : callbacks)
        callback();
}

bool CancellationToken::isCancelled() const { return m_state->cancelled.load(); }

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw GenerationCancelled();
}

quint64 CancellationToken::onCancel(std::function<void()> callback) const
{
    {
        std::lock_guard lock(m_state->lock);
        if (!m_state->cancelled.load()) {
            const quint64 handle = m_state->nextHandle++;
            m_state->callbacks.emplace(handle, std::move(callback));
            return handle;
        }
    }
    callback();
    return 0;
}

void CancellationToken::remove(quint64 handle) const
{
    std::lock_guard lock(m_state->lock);
    m_state->callbacks.erase(handle);
}

CancellationCallback::CancellationCallback(const CancellationToken& token, std::function<void()> callback)
    : m_token(token)
    , m_handle(token.onCancel(std::move(callback)))
{
}

CancellationCallback::~CancellationCallback()
{
    if (m_handle != 0)
        m_token.remove(m_handle);
}

} // namespace zavovoz
