// What deleting records leaves to the links between tables: whether any link field exists or
// points at a table, the reload of a local project after its delete was saved, the in-memory
// clean-up of a cloud project's links, and the links of deleted records on undo and redo.
#include "Store/Links/StoreLinks.h"

#include "Links/LinkedRecordDerivedRefresh.h"
#include "Links/WorkbookLinkIntegrity.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/LoadedRecordLinks.h"
#include "Store/Context/SheetCommand.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QHash>

#include <algorithm>
#include <exception>

namespace zavovoz {

namespace {

// The links of and to the records in `deleted` go, the derived cells of the records that
// pointed at them are refreshed, and a full save is scheduled.
void dropLinksToDeletedRecords(StoreContext& store, StoreAreas& areas, StoreLinks& links, const QSet<QUuid>& deleted)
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
        links.refreshAfterRelationshipChanges(changes);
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
    const SpreadsheetSheet& active = store.workbook().activeSheet();
    const Cell* cell = active.cells().cell(store.selectedCell());
    store.gridSession().setFormulaText(cell ? cell->rawValue : QString());
    store.setIsDirty(true);
    store.markFullSaveRequired();
    store.scheduleAutosave();
}

// dropLinksToDeletedRecords for every record a link names that no table holds any more.
void dropLinksOfMissingRecords(StoreContext& store, StoreAreas& areas, StoreLinks& links)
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
    dropLinksToDeletedRecords(store, areas, links, missing);
}

} // namespace

bool StoreLinks::workbookHasLinkedRecordFields() const
{
    for (const SpreadsheetSheet& table : m_store.workbook().sheets()) {
        for (const SheetColumnType type : table.columnTypes()) {
            if (type == SheetColumnType::linkedRecord)
                return true;
        }
    }
    return false;
}

bool StoreLinks::hasLinkedFields(const SpreadsheetSheet& table) const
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

void StoreLinks::reloadAfterStructuralDelete()
{
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (!projectID)
        return;
    if (m_store.isDirty() || !m_store.projectDirtySet().isEmpty()) {
        // The save before this did not write the workbook (its failure is reported): the file
        // still holds the records the delete took, so reading it back would lose the edits.
        // The links are tidied in memory instead, as the reload would have given them.
        dropLinksOfMissingRecords(m_store, m_areas, *this);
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

void StoreLinks::removeLinksToDeletedRecords(const QList<QUuid>& deletedRecordIDs)
{
    if (!m_store.cloudSession().activeZavovozCloudProject() || deletedRecordIDs.isEmpty())
        return;
    dropLinksToDeletedRecords(m_store, m_areas, *this, QSet<QUuid>(deletedRecordIDs.cbegin(), deletedRecordIDs.cend()));
}

QList<WorkbookRecordLink> StoreLinks::linksOfRecords(
    const QList<WorkbookRecordLink>& links, const QSet<QUuid>& recordIDs)
{
    QList<WorkbookRecordLink> touched;
    if (recordIDs.isEmpty())
        return touched;
    for (const WorkbookRecordLink& link : links) {
        if (recordIDs.contains(link.sourceRecordID)
            || std::any_of(link.targetRecordIDs.cbegin(), link.targetRecordIDs.cend(),
                [&](const QUuid& id) { return recordIDs.contains(id); }))
            touched.append(link);
    }
    return touched;
}

QList<WorkbookRecordLink> StoreLinks::linksWithRecordsBack(
    const QList<WorkbookRecordLink>& current, const QList<WorkbookRecordLink>& removed, const QSet<QUuid>& recordIDs)
{
    QHash<LinkedRecordTargetEndpoint, qsizetype> positions;
    for (qsizetype i = 0; i < current.size(); ++i)
        positions.insert({ current.at(i).sourceRecordID, current.at(i).sourceFieldID }, i);
    QList<WorkbookRecordLink> restored;
    restored.reserve(removed.size());
    for (const WorkbookRecordLink& was : removed) {
        const auto found = positions.constFind({ was.sourceRecordID, was.sourceFieldID });
        // What other edits did to the list since stays; only the returning records come back.
        QList<QUuid> targets = found == positions.cend() ? QList<QUuid>() : current.at(*found).targetRecordIDs;
        targets.removeIf([&](const QUuid& id) { return recordIDs.contains(id); });
        const bool returning = recordIDs.contains(was.sourceRecordID);
        for (qsizetype i = 0; i < was.targetRecordIDs.size(); ++i) {
            const QUuid& id = was.targetRecordIDs.at(i);
            if ((returning || recordIDs.contains(id)) && !targets.contains(id))
                targets.insert(std::min(i, targets.size()), id);
        }
        restored.append({ was.sourceRecordID, was.sourceFieldID, targets });
    }
    return restored;
}

void StoreLinks::replayLinksOfDeletedRecords(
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
        linksWithRecordsBack(workbook.recordLinks(), removed, returning), workbook);
    QList<LinkedRecordReplacement> replacements;
    replacements.reserve(lists.size());
    for (const WorkbookRecordLink& list : lists)
        replacements.append({ list.sourceRecordID, list.sourceFieldID, list.targetRecordIDs });
    // The lists are the ones each record stored (or held, with the mirrors, in a cloud project):
    // written row for row, each leaves the other end's own list alone.
    applyLinkReplacements(replacements, RecordLinkStore::InverseRows::kept);
}

} // namespace zavovoz
