#pragma once
// The run state of one AI-prompt cell, and the counts of one run.
// Values; copy freely, any thread.

#include <QString>

namespace zavovoz {

struct CellRunState {
    enum class Kind { idle, queued, running, done, stale, cancelled, failed };

    Kind kind = Kind::idle;
    QString message; // the failure's message; empty for every other kind

    friend bool operator==(const CellRunState&, const CellRunState&) = default;
};

using AICellRunState = CellRunState;

struct CellRunProgress {
    qint64 total = 0;
    qint64 completed = 0;
    qint64 failed = 0;
    qint64 cancelled = 0;
    qint64 stale = 0;

    friend bool operator==(const CellRunProgress&, const CellRunProgress&) = default;
};

using AIRunProgress = CellRunProgress;

} // namespace zavovoz
