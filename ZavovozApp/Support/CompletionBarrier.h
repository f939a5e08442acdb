#pragma once
// Runs its action once, when the last holder lets it go: several waits each keep a shared
// pointer to one barrier, and the action follows the last of them (or the last one dropped
// unanswered). The action runs on the thread that releases the last reference.

#include <functional>
#include <utility>

namespace zavovoz {

class CompletionBarrier {
public:
    explicit CompletionBarrier(std::function<void()> action)
        : m_action(std::move(action))
    {
    }
    ~CompletionBarrier()
    {
        if (m_action)
            m_action();
    }
    CompletionBarrier(const CompletionBarrier&) = delete;
    CompletionBarrier& operator=(const CompletionBarrier&) = delete;

private:
    std::function<void()> m_action;
};

} // namespace zavovoz
