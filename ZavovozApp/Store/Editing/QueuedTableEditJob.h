#pragma once
// A bulk edit waiting in the local save queue: the command, the table before it for the
// automation pass, and the selection when it was queued, so publishing moves the selection
// only when the user has left it where it was. A value; main thread.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Store/Editing/Engine/TableEditCommand.h"
#include "Store/Editing/Engine/TableEditPublishContext.h"

namespace zavovoz {

struct QueuedTableEditJob {
    TableEditCommand command;
    TableEditPublishContext context;
    CellAddress dispatchSelectedCell;
    CellRange dispatchSelectedRange;
};

} // namespace zavovoz
