#pragma once
// The busy rule: a failure whose description holds "database is locked", "database table
// is locked" or "SQLITE_BUSY" (ignoring case) repeats the whole attempt after a pause until a
// deadline taken before the first attempt; any other failure, or a busy one after the
// deadline, is thrown unchanged. standard() is 15 s / 0.1 s with an engine busy timeout of
// 15000 ms; tests pass shorter ones. A value; the retry blocks the calling thread.

#include <QString>
#include <chrono>
#include <exception>
#include <thread>

namespace zavovoz {

struct BusyRetryPolicy {
    std::chrono::milliseconds deadline { 15000 };
    std::chrono::milliseconds pause { 100 };
    int busyTimeoutMilliseconds = 15000;

    static BusyRetryPolicy standard() { return {}; }

    // The full description of a failure (ZavovozError description, else what()).
    static QString failureText(const std::exception& failure);
    static bool isBusyFailure(const QString& description);

    // Runs `attempt` under the rule and gives its value.
    template <class Attempt> auto run(Attempt&& attempt) const -> decltype(attempt())
    {
        const auto deadlineAt = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            try {
                return attempt();
            } catch (const std::exception& failure) {
                if (!isBusyFailure(failureText(failure)) || std::chrono::steady_clock::now() >= deadlineAt)
                    throw;
            }
            std::this_thread::sleep_for(pause);
        }
    }
};

} // namespace zavovoz
