#pragma once
// Which rows of a recording of run history are written, shared by the recording and the cut
// back that plans it. AutomationRunStore's own.

#include "Persistence/Repository/AutomationRunStore.h"

#include <array>
#include <vector>

namespace zavovoz {

struct AutomationRunStore::RowPlan {
    std::vector<std::array<char, 36>> ids; // every result of every run of every write, in order
    std::vector<bool> kept;

    // Every row kept. Ids made in row order before anything is written, so that which rows a
    // cut keeps can be told in memory: the cut orders rows by them.
    static RowPlan made(const QList<QList<Run>>& writes);
};

} // namespace zavovoz
