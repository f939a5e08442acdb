#pragma once
// The bulk edit engine's saves and link bookkeeping: a save answered by one full rewrite when
// it fails, the full rewrite tried twice, and the link changes a replacement makes of the
// stored lists. Functions on values the caller owns; the engine's thread.

#include "Links/LinkedRecordTargetGraph.h"
#include "Model/Workbook.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Persistence/Repository/ProjectDirtySet.h"
#include "Store/EditEngine/TableEditRelationshipChange.h"

#include <QList>
#include <QUuid>

namespace zavovoz {

class ProjectRepository;

class TableEditStorage {
public:
    TableEditStorage() = delete;

    // The repository's save; on failure the whole project rewritten, whose failure is thrown.
    static void saveWithFallback(const ProjectRepository& repository, const Workbook& workbook, const QUuid& projectID,
        const ProjectDirtySet& dirtySet);
    // The whole project rewritten; tried once more on failure, the second failure thrown.
    static void fullSave(const ProjectRepository& repository, const Workbook& workbook, const QUuid& projectID);
    // One change per replacement, in order: the stored targets before, the wanted ones after.
    static QList<TableEditRelationshipChange> relationshipChanges(
        const QList<LinkedRecordReplacement>& replacements, const LinkedRecordTargetGraph& stored);
};

} // namespace zavovoz
