// Replacing the whole link list of many cells at once: clearing them, and putting saved
// lists back on undo and redo. A library project keeps its lists in its database, so both
// end in a replacement there; a cloud project keeps them in its workbook.
#include "Store/Links/StoreLinkLists.h"

#include "Links/RecordLinkLists.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/LoadedRecordLinks.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Context/TableEditQueue.h"
#include "Store/EditEngine/TableEditCommand.h"
#include "Store/EditEngine/TableEditPublishContext.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

namespace zavovoz {

namespace {

const QString restoreFailure = QStringLiteral("The linked records could not be updated.");

// A link field's inverse field, only where it still lies in the link's target table: a field
// of another table never mirrors this link's records.
std::optional<QUuid> inverseFieldOf(const StoreLinkLists& lists, const StoreLinkLists::FieldLocation& source)
{
    const std::optional<LinkedRecordFieldOptions> options
        = source.table.fieldOptions().value(source.column).linkedRecord;
    if (!options || !options->inverseFieldID || !options->targetTableID)
        return std::nullopt;
    const std::optional<StoreLinkLists::FieldLocation> inverse = lists.locateField(*options->inverseFieldID);
    if (!inverse || inverse->table.id() != *options->targetTableID)
        return std::nullopt;
    return options->inverseFieldID;
}

} // namespace

QList<StoreLinkLists::LinkedRecordRelationshipChange> StoreLinkLists::relationshipChanges(
    const QList<LinkedRecordReplacement>& replacements) const
{
    // One read of the project's links answers every cell as the per-cell read would.
    std::optional<LinkedRecordTargetGraph> graph;
    if (const std::optional<QUuid>& projectID = m_store.activeProjectID(); projectID && replacements.size() > 1) {
        try {
            graph = m_store.projectRepository().loadRecordLinks(*projectID);
        } catch (const std::exception&) {
        }
    }
    QList<LinkedRecordRelationshipChange> changes;
    changes.reserve(replacements.size());
    for (const LinkedRecordReplacement& replacement : replacements) {
        const QUuid& record = replacement.sourceRecordID;
        const QUuid& field = replacement.sourceFieldID;
        changes.append({ record, field, graph ? graph->targetIDs(record, field) : linkedTargetRecordIDs(record, field),
            replacement.targetRecordIDs });
    }
    return changes;
}

QList<LinkedRecordReplacement> StoreLinkLists::currentLinks(const QList<LinkedRecordReplacement>& cells) const
{
    QList<LinkedRecordReplacement> current;
    current.reserve(cells.size());
    for (const LinkedRecordRelationshipChange& change : relationshipChanges(cells))
        current.append({ change.sourceRecordID, change.sourceFieldID, change.oldTargetIDs });
    return current;
}

void StoreLinkLists::clearLinkedRecords(const QList<LinkedRecordTargetEndpoint>& keys)
{
    if (!m_store.activeProjectID() || keys.isEmpty())
        return;
    QList<LinkedRecordReplacement> replacements;
    replacements.reserve(keys.size());
    QList<CellAddress> addresses;
    for (const LinkedRecordTargetEndpoint& key : keys) {
        replacements.append({ key.recordID, key.fieldID, {} });
        // A key whose field or record is gone is still cleared in the file, but shows nowhere.
        const std::optional<FieldLocation> field = locateField(key.fieldID);
        const qsizetype position = field ? field->table.recordIDs().indexOf(key.recordID) : -1;
        if (position >= 0)
            addresses.append(CellAddress::unclamped(position + field->table.firstRecordRow(), field->column));
    }
    const QList<LinkedRecordRelationshipChange> changes = relationshipChanges(replacements);

    TableEditCommand command = m_areas.tableEditQueue().newCommand();
    command.kind = TableEditClearLinkedRecords { replacements };
    command.changedAddresses = addresses;
    command.statusText = QStringLiteral("Cleared linked records");
    const QString progress = QStringLiteral("Clearing %1 linked records...").arg(keys.size());
    if (m_areas.tableEditQueue().applyCellEdits(
            command, progress, TableEditPublishContext { m_store.workbook().activeSheet() }))
        return;

    if (!replaceInProjectDatabase(replacements, QStringLiteral("The linked record could not be updated.")))
        return;
    refreshAfterRelationshipChanges(changes);
    recordLinkChangeUndo(changes, QStringLiteral("Clear Links"));
    m_store.gridSession().setFormulaText(m_areas.selection().selectedRawText());
    reloadAfterDatabaseReplacement();
}

bool StoreLinkLists::applyLinkReplacements(
    const QList<LinkedRecordReplacement>& replacements, RecordLinkStore::InverseRows inverseRows)
{
    if (replacements.isEmpty())
        return true;
    const QList<LinkedRecordRelationshipChange> changes = relationshipChanges(replacements);
    if (m_store.cloudSession().activeZavovozCloudProject()) {
        for (const LinkedRecordRelationshipChange& change : changes) {
            setWorkbookRecordLinkTargets(change.sourceRecordID, change.sourceFieldID, change.newTargetIDs);
            const std::optional<FieldLocation> source = locateField(change.sourceFieldID);
            const std::optional<QUuid> inverse = source && inverseRows == RecordLinkStore::InverseRows::replaced
                ? inverseFieldOf(*this, *source)
                : std::nullopt;
            if (!inverse)
                continue;
            Workbook workbook = m_store.workbook();
            RecordLinkLists::syncInverseRecordLinks(workbook.mutableRecordLinks(), change.sourceRecordID, *inverse,
                change.oldTargetIDs, change.newTargetIDs);
            m_store.setWorkbook(workbook);
        }
        refreshAfterRelationshipChanges(changes);
        m_areas.visibleGrid().dropVisibleGridCache();
        // The cloud project is saved whole: its lists travel with its workbook.
        m_store.markFullSaveRequired();
        m_store.setIsDirty(true);
        m_store.scheduleAutosave();
        return true;
    }
    if (!m_store.activeProjectID() || !replaceInProjectDatabase(replacements, restoreFailure, inverseRows))
        return false;
    refreshAfterRelationshipChanges(changes);
    reloadAfterDatabaseReplacement();
    return true;
}

bool StoreLinkLists::replaceInProjectDatabase(const QList<LinkedRecordReplacement>& replacements,
    const QString& failureMessage, RecordLinkStore::InverseRows inverseRows)
{
    m_areas.autosaveScheduler().cancelAutosave();
    // Pending edits reach the file first, so the replacement never races a save of them.
    m_store.saveProjectNow(SaveCompletion::awaited);
    const QUuid projectID = *m_store.activeProjectID();
    ProjectRepository& repository = m_store.projectRepository();
    QList<StoredRecordLink> stored;
    try {
        repository.replaceLinkedRecords(replacements, projectID, inverseRows);
        // Read back, because the replacement also rewrote the other end of every list.
        ProjectDatabase database = repository.openProjectDatabase(repository.projectLocation(projectID).dbPath);
        stored = ProjectRepository::loadStoredRecordLinks(database.connection());
    } catch (const std::exception&) {
        m_store.setAlertMessage(failureMessage);
        return false;
    }
    // The lists are saved already: keeping them in the workbook marks nothing for saving.
    Workbook workbook = m_store.workbook();
    workbook.setRecordLinks(
        LoadedRecordLinks::validatedRecordLinks(LoadedRecordLinks::workbookRecordLinks(stored), workbook));
    m_store.setWorkbook(workbook);
    return true;
}

void StoreLinkLists::reloadAfterDatabaseReplacement()
{
    m_store.resetTableDataSources();
    m_store.loadLibraryList();
}

} // namespace zavovoz
