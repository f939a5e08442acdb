#pragma once
// Puts the process in the named time zone (TZ) for the length of a scope and restores the
// previous setting on destruction. Test thread only; nothing else may read TZ meanwhile.

#include <QByteArray>
#include <optional>

namespace zavovoz::testing {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<QByteArray> m_saved;
};

} // namespace zavovoz::testing
