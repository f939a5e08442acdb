#pragma once
// How far a URL-check run has come; every finished cell counts once, whatever its outcome.
// A value; copy freely, any thread.

#include <QtGlobal>

namespace zavovoz {

struct CheckURLRunProgress {
    qint64 total = 0;
    qint64 completed = 0;
    qint64 failed = 0;
    qint64 cancelled = 0;
    qint64 stale = 0;
    friend bool operator==(const CheckURLRunProgress&, const CheckURLRunProgress&) = default;
};

} // namespace zavovoz
