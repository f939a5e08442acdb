#pragma once
// The record links that rollups follow during a recalculation: built from the open
// workbook's own lists, or read from the project database while only the shell of a project
// is loaded. Stateless functions; any thread (a lookup may be asked from several threads;
// its links are read once, on the first question).

#include "Formula/FormulaEvaluationContext.h"
#include "Links/LinkedRecordTargetGraph.h"
#include "Model/Workbook.h"

#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class WorkbookLinkGraphCache;

class RecordLinkLookup {
public:
    using Links = FormulaEvaluationContext::LinkedTargetRecordIDs;
    // None when the links could not be read.
    using Loader = std::function<std::optional<LinkedRecordTargetGraph>()>;

    RecordLinkLookup() = delete;

    // The link lists of the workbook seen from both ends, as the project database answers
    // them: a link field's own lists, and for a field with an inverse field the records that
    // link to each target, ordered by their place in the linking list and then by record order.
    static LinkedRecordTargetGraph workbookLinkGraph(const Workbook& workbook);
    // A graph's answer is final, also for an endpoint without links.
    static Links fromGraph(LinkedRecordTargetGraph graph);
    // Runs `load` on the first question only; without links every question has no answer.
    static Links loadedOnFirstUse(Loader load);
    // Reads a project's links from its database; may throw.
    using DatabaseReader = std::function<LinkedRecordTargetGraph(const QUuid& projectID)>;
    // The links of a library project (none without one): the workbook's own once it is whole,
    // else the database's through `readDatabase`, on the thread that asks.
    // The workbook's graph comes from `cache`, which the caller shares with its later calls.
    static Links forProject(const Workbook& workbook, const std::optional<QUuid>& projectID, bool workbookLoading,
        DatabaseReader readDatabase, std::shared_ptr<WorkbookLinkGraphCache> cache);
};

} // namespace zavovoz
