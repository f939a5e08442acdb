#pragma once
// Stops the statements of one connection while `stop` says so: for the length of the scope,
// SQLite asks it every few thousand steps of a running statement and ends the statement with
// an interrupt when it returns true. run() turns the failure of work stopped that way into
// CancellationError. Stack of the thread that holds the connection; the connection must
// outlive the scope, and no other scope may be open on it meanwhile.

#include "Persistence/Sqlite/CancellationError.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace zavovoz {

class SqliteConnection;

class SqliteInterruptScope {
public:
    SqliteInterruptScope(SqliteConnection& connection, std::function<bool()> stop);
    ~SqliteInterruptScope();
    SqliteInterruptScope(const SqliteInterruptScope&) = delete;
    SqliteInterruptScope& operator=(const SqliteInterruptScope&) = delete;

    // Whether a statement was stopped while the scope was open.
    bool interrupted() const { return m_interrupted; }

    // `work`'s result; CancellationError in place of whatever it throws after a stop, and
    // when `stop` holds as it ends.
    template <typename Work> static auto run(SqliteConnection& connection, std::function<bool()> stop, Work&& work)
    {
        SqliteInterruptScope scope(connection, stop);
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                std::forward<Work>(work)();
                CancellationError::throwIf(stop);
            } else {
                auto result = std::forward<Work>(work)();
                CancellationError::throwIf(stop);
                return result;
            }
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            if (scope.interrupted() || stop())
                throw CancellationError();
            throw;
        }
    }

private:
    static int onProgress(void* scope);

    SqliteConnection& m_connection;
    std::function<bool()> m_stop;
    bool m_interrupted = false;
};

} // namespace zavovoz
