#pragma once
// The run state of one AI cell and of one URL-check cell: idle, queued, running, done, stale,
// cancelled, or failed with a message. Values compared as a whole; copy freely, any thread.

#include <QString>

namespace zavovoz {

enum class CellRunPhase { idle, queued, running, done, stale, cancelled, failed };

struct AICellRunState {
    CellRunPhase phase = CellRunPhase::idle;
    QString failureMessage; // only for failed
    friend bool operator==(const AICellRunState&, const AICellRunState&) = default;
};

struct CheckURLCellRunState {
    CellRunPhase phase = CellRunPhase::idle;
    QString failureMessage; // only for failed
    friend bool operator==(const CheckURLCellRunState&, const CheckURLCellRunState&) = default;
};

} // namespace zavovoz
