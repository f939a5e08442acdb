// What deleting records leaves to the links between tables: whether any link field exists or
// points at a table, the reload of a local project after its delete was saved, the in-memory
// clean-up of a cloud project's links, and the links of deleted records on undo and redo.
#include "Store/Links/StoreLinkUpkeep.h"

#include "Links/LinkedRecordDerivedRefresh.h"
#include "Links/RecordLinkLists.h"
#include "Links/WorkbookLinkIntegrity.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/LoadedRecordLinks.h"
#include "Store/Context/SheetCommand.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QHash>

#include <algorithm>
#include <exception>

namespace zavovoz {

namespace {

// The links of and to the records in `deleted` go, the derived cells of the records that
// pointed at them are refreshed, and a full save is scheduled.
void dropLinksToDeletedRecords(StoreContext& store, StoreAreas& areas, const QSet<QUuid>& deleted)
{
    // Collected from the lists as they were, before pruning; links from deleted records
    // change no record that stays.
    QList<LinkedRecordDerivedRefresh::RelationshipChange> changes;
    for (const WorkbookRecordLink& link : store.workbook().recordLinks()) {
        if (deleted.contains(link.sourceRecordID))
            continue;
        QList<QUuid> remaining;
        for (const QUuid& target : link.targetRecordIDs) {
            if (!deleted.contains(target))
                remaining.append(target);
        }
        if (remaining.size() < link.targetRecordIDs.size())
            changes.append({ link.sourceRecordID, link.sourceFieldID, link.targetRecordIDs, remaining });
    }
    Workbook workbook = store.workbook();
    WorkbookLinkIntegrity::pruneRecordLinks(workbook);
    store.setWorkbook(workbook);
    if (!changes.isEmpty() && store.cloudSession().activeZavovozCloudProject()) {
        // The lists live in the workbook: the store's refresh reads them there and reaches the
        // lookups of other tables that read through the changed records.
        areas.links().lists().refreshAfterRelationshipChanges(changes);
    } else if (!changes.isEmpty()) {
        // The file still holds the deleted records' links (its save failed), so the texts are
        // refreshed from the lists in memory.
        Workbook refreshed = store.workbook();
        LinkedRecordTargetGraph graph;
        for (const WorkbookRecordLink& link : refreshed.recordLinks())
            graph.targetIDsByEndpoint.insert({ link.sourceRecordID, link.sourceFieldID }, link.targetRecordIDs);
        LinkedRecordDerivedRefresh::refresh(refreshed, changes, graph);
        store.setWorkbook(refreshed);
    }
    areas.visibleGrid().dropVisibleGridCache();
    store.gridSession().setFormulaText(areas.selection().selectedRawText());
    store.setIsDirty(true);
    store.markFullSaveRequired();
    store.scheduleAutosave();
}

// dropLinksToDeletedRecords for every record a link names that no table holds any more.
void dropLinksOfMissingRecords(StoreContext& store, StoreAreas& areas)
{
    QSet<QUuid> existing;
    for (const SpreadsheetSheet& table : store.workbook().sheets()) {
        for (const QUuid& record : table.recordIDs())
            existing.insert(record);
    }
    QSet<QUuid> missing;
    for (const WorkbookRecordLink& link : store.workbook().recordLinks()) {
        if (!existing.contains(link.sourceRecordID))
            missing.insert(link.sourceRecordID);
        for (const QUuid& target : link.targetRecordIDs) {
            if (!existing.contains(target))
                missing.insert(target);
        }
    }
    dropLinksToDeletedRecords(store, areas, missing);
}

} // namespace

StoreLinkUpkeep::StoreLinkUpkeep(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

bool StoreLinkUpkeep::workbookHasLinkedRecordFields() const
{
    for (const SpreadsheetSheet& table : m_store.workbook().sheets()) {
        for (const SheetColumnType type : table.columnTypes()) {
            if (type == SheetColumnType::linkedRecord)
                return true;
        }
    }
    return false;
}

bool StoreLinkUpkeep::hasLinkedFields(const SpreadsheetSheet& table) const
{
    // The options decide, whatever the column's type: a field whose type changed may still
    // hold links to the table.
    for (const SpreadsheetSheet& sheet : m_store.workbook().sheets()) {
        for (const FieldOptions& options : sheet.fieldOptions()) {
            if (options.linkedRecord && options.linkedRecord->targetTableID == table.id())
                return true;
        }
    }
    return false;
}

void StoreLinkUpkeep::reloadAfterStructuralDelete()
{
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (!projectID)
        return;
    if (m_store.isDirty() || !m_store.projectDirtySet().isEmpty()) {
        // The save before this did not write the workbook (its failure is reported): the file
        // still holds the records the delete took, so reading it back would lose the edits.
        // The links are tidied in memory instead, as the reload would have given them.
        dropLinksOfMissingRecords(m_store, m_areas);
        return;
    }
    Workbook loaded;
    try {
        loaded = m_store.projectRepository().openProject(*projectID);
    } catch (const std::exception&) {
        return; // the delete is saved; the open workbook already holds it
    }
    m_store.setWorkbook(loaded);
    m_store.setProjectDirtySet(ProjectDirtySet {});
    m_store.resetTableDataSources();
}

void StoreLinkUpkeep::removeLinksToDeletedRecords(const QList<QUuid>& deletedRecordIDs)
{
    if (!m_store.cloudSession().activeZavovozCloudProject() || deletedRecordIDs.isEmpty())
        return;
    dropLinksToDeletedRecords(m_store, m_areas, QSet<QUuid>(deletedRecordIDs.cbegin(), deletedRecordIDs.cend()));
}

void StoreLinkUpkeep::replayLinksOfDeletedRecords(
    const QList<WorkbookRecordLink>& removed, const QList<QUuid>& recordIDs, UndoDirection direction)
{
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    const bool cloud = m_store.cloudSession().activeZavovozCloudProject().has_value();
    if (removed.isEmpty() || (!projectID && !cloud))
        return;
    if (direction == UndoDirection::redo) {
        if (!projectID) {
            removeLinksToDeletedRecords(recordIDs);
            return;
        }
        // As the delete did: the file drops the records' links with the records, and the
        // project is read back with the link texts that follow.
        m_areas.autosaveScheduler().cancelAutosave();
        m_store.saveProjectNow(SaveCompletion::awaited);
        reloadAfterStructuralDelete();
        return;
    }
    const QSet<QUuid> returning(recordIDs.cbegin(), recordIDs.cend());
    const Workbook& workbook = m_store.workbook();
    // A list whose field or records went meanwhile (a field deleted without undo) is left out.
    const QList<WorkbookRecordLink> lists = LoadedRecordLinks::validatedRecordLinks(
        RecordLinkLists::linksWithRecordsBack(workbook.recordLinks(), removed, returning), workbook);
    QList<LinkedRecordReplacement> replacements;
    replacements.reserve(lists.size());
    for (const WorkbookRecordLink& list : lists)
        replacements.append({ list.sourceRecordID, list.sourceFieldID, list.targetRecordIDs });
    // The lists are the ones each record stored (or held, with the mirrors, in a cloud project):
    // written row for row, each leaves the other end's own list alone.
    m_areas.links().lists().applyLinkReplacements(replacements, RecordLinkStore::InverseRows::kept);
}

} // namespace zavovoz
