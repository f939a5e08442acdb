// The engine's linked-record text: typed names turned into link lists, target records made for
// new names, the workbook saved before any link names them, then the lists replaced.
#include "Store/EditEngine/TableEditEngine.h"

#include "Links/BatchLinkedRecordTargetCreator.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Store/EditEngine/TableEditStorage.h"

#include <QHash>
#include <map>

namespace zavovoz {

namespace {

// The creator of the target table, made on first use; none when the workbook lacks the table.
// The first descriptor that needs a table fixes its display column for the whole command.
BatchLinkedRecordTargetCreator* creatorFor(const LinkedRecordTextDescriptor& descriptor, const Workbook& workbook,
    std::map<QUuid, BatchLinkedRecordTargetCreator>& creators)
{
    if (const auto found = creators.find(descriptor.targetTableID); found != creators.end())
        return &found->second;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        if (table.id() != descriptor.targetTableID)
            continue;
        const qsizetype position
            = descriptor.displayFieldID ? table.fieldIDs().indexOf(*descriptor.displayFieldID) : -1;
        const qint64 displayColumn = position >= 0 ? position + 1 : 1;
        return &creators.emplace(descriptor.targetTableID, BatchLinkedRecordTargetCreator(table, displayColumn))
                    .first->second;
    }
    return nullptr;
}

} // namespace

QList<TableEditRelationshipChange> TableEditEngine::applyLinkedRecordText(
    const QList<LinkedRecordTextDescriptor>& descriptors, const QUuid& projectID, Workbook& workbook,
    ProjectDirtySet& dirtySet, const ProjectRepository& repository, const CancellationCheck& isCancelled)
{
    if (descriptors.isEmpty())
        return {};
    std::map<QUuid, BatchLinkedRecordTargetCreator> creators;
    QList<LinkedRecordReplacement> replacements;
    for (const LinkedRecordTextDescriptor& descriptor : descriptors) {
        CancellationError::throwIf(isCancelled);
        QList<QUuid> targets;
        for (const QString& name : descriptor.requestedValues) {
            BatchLinkedRecordTargetCreator* creator = creatorFor(descriptor, workbook, creators);
            const std::optional<QUuid> target = creator ? creator->findOrCreateRecordID(name) : std::nullopt;
            if (target && !targets.contains(*target))
                targets.append(*target);
        }
        // Names that all failed still replace the list: the cell ends without links.
        replacements.append({ descriptor.sourceRecordID, descriptor.sourceFieldID, targets });
    }

    bool createdTargets = false;
    for (const auto& [tableID, creator] : creators) {
        if (!creator.didCreate())
            continue;
        for (SpreadsheetSheet& table : workbook.mutableSheets()) {
            if (table.id() == tableID)
                table = creator.sheet();
        }
        createdTargets = true;
    }
    // Saved before any link is replaced: link rows may only name records the file holds.
    if (createdTargets)
        dirtySet.requiresFullSave = true;
    if (createdTargets || !dirtySet.isEmpty())
        TableEditStorage::saveWithFallback(repository, workbook, projectID, dirtySet);
    CancellationError::throwIf(isCancelled);

    const LinkedRecordTargetGraph stored = repository.loadRecordLinks(projectID);
    repository.replaceLinkedRecordsAsync(replacements, projectID).waitForFinished();
    return TableEditStorage::relationshipChanges(replacements, stored);
}

} // namespace zavovoz
