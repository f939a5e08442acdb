#pragma once
// A bulk edit waiting in the local save queue: the command, the table before it for the
// automation pass, and the selection when it was queued, so publishing moves the selection
// only when the user has left it where it was; for a paste whose cells are still being
// described off the main thread, the build the run waits for. A value; main thread.

#include "Model/CellRange.h"
#include "Store/Context/ViewCell.h"
#include "Store/EditEngine/TableEditCommand.h"
#include "Store/EditEngine/TableEditPublishContext.h"
#include "Store/Editing/PastedCellValues.h"

#include <QFuture>
#include <optional>

namespace zavovoz {

struct QueuedTableEditJob {
    TableEditCommand command;
    TableEditPublishContext context;
    ViewCell dispatchSelectedCell { ViewRow(1), 1 };
    CellRange dispatchSelectedRange;
    // Its descriptors and changed addresses go into the command's cell values.
    std::optional<QFuture<PastedCellValues::Built>> pendingCells;
};

} // namespace zavovoz
