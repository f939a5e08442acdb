#pragma once
// The saves that write what a field setup changed in a project: one dirty set per table the
// setup changed, each naming that table's changed fields, so that every table is saved alone.
// Pure functions; any thread.

#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectDirtySet.h"

#include <QList>
#include <optional>

namespace zavovoz {

class FieldSetupSaves {
public:
    FieldSetupSaves() = delete;

    // The one-table saves from `before` to `after`, in workbook order; empty when nothing
    // changed. None when only a full save can write the change: a table came, went or moved,
    // a field went or moved, or a column without a field changed.
    static std::optional<QList<ProjectDirtySet>> tableSaves(const Workbook& before, const Workbook& after);
};

} // namespace zavovoz
