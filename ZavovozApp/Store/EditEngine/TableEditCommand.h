#pragma once
// One bulk edit described as data: the project and the whole workbook it applies to, what a
// save may treat as changed, the workbook revision it was made against, what to apply, the
// active table's cells it changes and the status text shown once it is published.
// Immutable once built; a value (the workbook is implicitly shared); copy freely, any thread.

#include "Model/CellAddress.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectDirtySet.h"
#include "Store/EditEngine/TableEditCommandKind.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct TableEditCommand {
    QUuid operationID;
    QUuid projectID;
    Workbook workbook;
    ProjectDirtySet dirtySet;
    qint64 expectedWorkbookRevision = 0;
    TableEditCommandKind kind;
    QList<CellAddress> changedAddresses;
    QString statusText;

    // The kind and its sizes for profiling, e.g. "kind=clearCells count=12 linkedReplacements=3".
    QString logDescription() const;
    // The dirty set that asks for a rewrite of the whole project: no table, nothing listed.
    static ProjectDirtySet fullSaveDirtySet();
};

} // namespace zavovoz
