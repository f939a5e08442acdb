// What deleting records leaves to the links between tables: whether any link field exists or
// points at a table, the reload of a local project after its delete was saved, and the
// in-memory clean-up of a cloud project's links.
#include "Store/Links/StoreLinks.h"

#include "Links/LinkedRecordDerivedRefresh.h"
#include "Links/WorkbookLinkIntegrity.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Views/StoreViews.h"

#include <exception>

namespace zavovoz {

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
    const QSet<QUuid> deleted(deletedRecordIDs.cbegin(), deletedRecordIDs.cend());
    // Collected from the lists as they were, before pruning; links from deleted records
    // change no record that stays.
    QList<LinkedRecordDerivedRefresh::RelationshipChange> changes;
    for (const WorkbookRecordLink& link : m_store.workbook().recordLinks()) {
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
    Workbook workbook = m_store.workbook();
    WorkbookLinkIntegrity::pruneRecordLinks(workbook);
    m_store.setWorkbook(workbook);
    if (!changes.isEmpty()) {
        Workbook refreshed = m_store.workbook();
        LinkedRecordTargetGraph graph;
        for (const WorkbookRecordLink& link : refreshed.recordLinks())
            graph.targetIDsByEndpoint.insert({ link.sourceRecordID, link.sourceFieldID }, link.targetRecordIDs);
        LinkedRecordDerivedRefresh::refresh(refreshed, changes, graph);
        m_store.setWorkbook(refreshed);
    }
    m_store.views().dropVisibleGridCache();
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    const Cell* cell = active.cells().cell(m_store.selectedCell());
    m_store.gridSession().setFormulaText(cell ? cell->rawValue : QString());
    m_store.setIsDirty(true);
    m_store.markFullSaveRequired();
    m_store.scheduleAutosave();
}

} // namespace zavovoz
