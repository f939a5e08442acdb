#pragma once
// The record links of a project as the loaded workbook holds them: stored link rows grouped
// into one list per (source record, link field), and link lists checked against the tables of
// a workbook (source record and link field in one table, a link field with a target table,
// targets of that table only, each once). Pure functions of values; any thread.

#include "Model/Workbook.h"
#include "Model/WorkbookRecordLink.h"
#include "Persistence/Stored/StoredRecordLink.h"

#include <QList>

namespace zavovoz {

class LoadedRecordLinks {
public:
    LoadedRecordLinks() = delete;

    // One list per (source record, source field), lists in the order of their first link,
    // targets in link order. The inverse side of a row is not represented.
    static QList<WorkbookRecordLink> workbookRecordLinks(const QList<StoredRecordLink>& links);

    // The links that fit the workbook, in order, each with the targets that fit.
    static QList<WorkbookRecordLink> validatedRecordLinks(
        const QList<WorkbookRecordLink>& links, const Workbook& workbook);
};

} // namespace zavovoz
