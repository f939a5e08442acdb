/*
 * Saves an edited workbook with one second chance and pairs new link lists with the stored ones.
 * In both saves the second attempt is a full rewrite that names no dirty records.
 */
#include "Store/EditEngine/TableEditStorage.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/EditEngine/TableEditCommand.h"

#include <exception>

namespace zavovoz {

namespace {

// The first attempt's failure is dropped; only the second attempt's failure is thrown.
template <class First, class Second> void withOneFallback(First first, Second second)
{
    try {
        first();
        return;
    } catch (const std::exception&) {
    }
    // Outside the try, so that its exception reaches the caller.
    second();
}

} // namespace

void TableEditStorage::saveWithFallback(const ProjectRepository& repository, const Workbook& workbook,
    const QUuid& projectID, const ProjectDirtySet& dirtySet)
{
    withOneFallback([&] { repository.saveWorkbook(workbook, projectID, dirtySet); },
        [&] { repository.saveWorkbookFully(workbook, projectID, {}); });
}

void TableEditStorage::fullSave(const ProjectRepository& repository, const Workbook& workbook, const QUuid& projectID)
{
    // Worked out before the first attempt: an exception here goes straight to the caller, without
    // a second try.
    const QSet<QUuid> dirtyRecords = ProjectRepository::dirtyRecordIDs(workbook, TableEditCommand::fullSaveDirtySet());
    withOneFallback([&] { repository.saveWorkbookFully(workbook, projectID, dirtyRecords); },
        [&] { repository.saveWorkbookFully(workbook, projectID, {}); });
}

QList<TableEditRelationshipChange> TableEditStorage::relationshipChanges(
    const QList<LinkedRecordReplacement>& replacements, const LinkedRecordTargetGraph& stored)
{
    QList<TableEditRelationshipChange> changes;
    changes.reserve(replacements.size());
    // The graph has to be loaded before the replacements are written, as applyLinkedRecordText
    // does; loaded afterwards, it would give the new targets as the old ones too.
    for (const LinkedRecordReplacement& replacement : replacements)
        changes.append({ replacement.sourceRecordID, replacement.sourceFieldID,
            stored.targetIDs(replacement.sourceRecordID, replacement.sourceFieldID), replacement.targetRecordIDs });
    return changes;
}

} // namespace zavovoz
