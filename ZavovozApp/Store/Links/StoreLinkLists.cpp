// The link lists of record cells: where a cell's targets are read, where a field is, and the
// one ending of every link edit the store applies itself: the derived cells the changed lists
// touch are rewritten (with the lookups that read through them and the formulas that read
// those), and one undo step can put the old lists back.
#include "Store/Links/StoreLinkLists.h"

#include "Links/LinkedRecordDisplayResolver.h"
#include "Links/RecordLinkLists.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Support/TextServices.h"
#include "Support/UuidLists.h"

#include <QSet>

#include <algorithm>

namespace zavovoz {

namespace {

struct LookupEntry {
    QUuid linkFieldID;
    QUuid targetTableID;
};

} // namespace

StoreLinkLists::StoreLinkLists(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

QList<QUuid> StoreLinkLists::linkedTargetRecordIDs(const QUuid& recordID, const QUuid& fieldID) const
{
    if (const std::optional<QUuid>& projectID = m_store.activeProjectID()) {
        // A cell whose list cannot be read shows as unlinked; the reader reports nothing.
        try {
            return m_store.projectRepository().linkedRecordIDs(recordID, fieldID, *projectID);
        } catch (const std::exception&) {
            return {};
        }
    }
    if (m_store.cloudSession().activeZavovozCloudProject())
        return RecordLinkLists::recordLinkTargets(m_store.workbook().recordLinks(), recordID, fieldID);
    return {};
}

std::optional<StoreLinkLists::FieldLocation> StoreLinkLists::locateField(const QUuid& id) const
{
    const QList<SpreadsheetSheet>& tables = m_store.workbook().sheets();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const qsizetype position = tables.at(i).fieldIDs().indexOf(id);
        if (position >= 0)
            return FieldLocation { i, position + 1, tables.at(i) };
    }
    return std::nullopt;
}
void StoreLinkLists::recordLinkChangeUndo(
    const QList<LinkedRecordRelationshipChange>& changes, const QString& actionName)
{
    QList<LinkedRecordReplacement> oldLists;
    QList<LinkedRecordReplacement> newLists;
    for (const LinkedRecordRelationshipChange& change : changes) {
        // The same records in another order are a change of its own: the order is shown.
        if (change.oldTargetIDs == change.newTargetIDs)
            continue;
        oldLists.append({ change.sourceRecordID, change.sourceFieldID, change.oldTargetIDs });
        newLists.append({ change.sourceRecordID, change.sourceFieldID, change.newTargetIDs });
    }
    if (oldLists.isEmpty())
        return;
    SheetCommand command;
    command.oldLinkReplacements = oldLists;
    command.newLinkReplacements = newLists;
    command.actionName = actionName;
    m_areas.undoHistory().recordUndoCommand(command);
}

bool StoreLinkLists::replaceLinkLists(
    const QList<LinkedRecordReplacement>& lists, UndoRecording undo, const QString& actionName)
{
    // The old lists are read before the write replaces them.
    const QList<LinkedRecordRelationshipChange> changes = relationshipChanges(lists);
    if (!applyLinkReplacements(lists))
        return false; // the alert says why; the lists stay as they were
    if (undo == UndoRecording::record)
        recordLinkChangeUndo(changes, actionName);
    return true;
}

void StoreLinkLists::setWorkbookRecordLinkTargets(
    const QUuid& sourceRecordID, const QUuid& sourceFieldID, const QList<QUuid>& targetRecordIDs)
{
    Workbook workbook = m_store.workbook();
    RecordLinkLists::setRecordLinkTargets(
        workbook.mutableRecordLinks(), sourceRecordID, sourceFieldID, targetRecordIDs);
    m_store.setWorkbook(workbook);
}

void StoreLinkLists::refreshAfterRelationshipChanges(const QList<LinkedRecordRelationshipChange>& changes)
{
    AffectedRecords affected;
    for (const LinkedRecordRelationshipChange& change : changes) {
        const std::optional<FieldLocation> source = locateField(change.sourceFieldID);
        if (!source)
            continue;
        affected[source->table.id()].insert(change.sourceRecordID);
        const std::optional<LinkedRecordFieldOptions> options
            = source->table.fieldOptions().value(source->column).linkedRecord;
        // An inverse field that no table holds any more shows nothing to refresh.
        if (!options || !options->targetTableID || !options->inverseFieldID || !locateField(*options->inverseFieldID))
            continue;
        QSet<QUuid> partners(change.oldTargetIDs.cbegin(), change.oldTargetIDs.cend());
        partners.unite(QSet<QUuid>(change.newTargetIDs.cbegin(), change.newTargetIDs.cend()));
        if (!partners.isEmpty())
            affected[*options->targetTableID].unite(partners);
    }
    refreshDerivedCells(affected);
}

LinkedRecordDerivedRefresh::Result StoreLinkLists::refreshDerivedCells(const AffectedRecords& affectedRecordsByTable)
{
    LinkedRecordDerivedRefresh::Result result;
    if (affectedRecordsByTable.isEmpty())
        return result;
    std::optional<LinkedRecordTargetGraph> graph;
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (projectID) {
        // One read of every live link serves every text of the refresh; without it the texts
        // are read record by record.
        try {
            graph = m_store.projectRepository().loadRecordLinks(*projectID);
        } catch (const std::exception&) {
        }
    } else if (m_store.cloudSession().activeZavovozCloudProject()) {
        graph = LinkedRecordTargetGraph { RecordLinkLists::linkTargetGraph(m_store.workbook().recordLinks()) };
    } else {
        return result;
    }

    const WorkbookDisplaySource source = makeWorkbookDisplaySource(projectID.value_or(QUuid::createUuid()), graph);
    const LinkedRecordDisplayResolver resolver = LinkedRecordDisplayResolver::borrowing(source);
    const AffectedRecords widened = expandAffectedRecordsThroughLookups(affectedRecordsByTable, graph);
    const qsizetype tableCount = source.sheets().size();
    for (qsizetype i = 0; i < tableCount && i < m_store.workbook().sheets().size(); ++i) {
        SpreadsheetSheet table = m_store.workbook().sheets().at(i);
        const QSet<QUuid> records = widened.value(table.id());
        if (records.isEmpty())
            continue;
        const QSet<CellAddress> changed
            = LinkedRecordDerivedRefresh::rewriteDerivedCells(table, i, records, source.index(), resolver);
        // The store's own recalculation recomputes this table's formulas that read the cells
        // and stores the other tables whose formulas read them.
        if (!changed.isEmpty()) {
            m_store.recalculateFormulasAfterReplacement(table, changed);
            result.insert(table.id(), changed);
        }
        // Every visited table is written back, so the revision moves even when no text changed.
        Workbook workbook = m_store.workbook();
        if (i < workbook.sheets().size() && workbook.sheets().at(i).id() == table.id()) {
            workbook.mutableSheets()[i] = table;
            m_store.setWorkbook(workbook);
        }
    }
    return result;
}

StoreLinkLists::AffectedRecords StoreLinkLists::expandAffectedRecordsThroughLookups(
    const AffectedRecords& affected, const std::optional<LinkedRecordTargetGraph>& linkGraph) const
{
    AffectedRecords widened = affected;
    const QList<SpreadsheetSheet>& tables = m_store.workbook().sheets();
    QList<QList<LookupEntry>> entries;
    entries.reserve(tables.size());
    for (const SpreadsheetSheet& table : tables) {
        QList<LookupEntry> tableEntries;
        for (qsizetype k = 0; k < table.fieldIDs().size(); ++k) {
            const std::optional<LookupFieldOptions> lookup = table.fieldOptions().value(k + 1).lookup;
            if (!lookup || !lookup->linkedFieldID || !lookup->targetFieldID)
                continue;
            if (const std::optional<FieldLocation> target = locateField(*lookup->targetFieldID))
                tableEntries.append({ *lookup->linkedFieldID, target->table.id() });
        }
        entries.append(tableEntries);
    }
    const auto targetsOf = [&](const QUuid& recordID, const QUuid& fieldID) {
        return linkGraph ? linkGraph->targetIDs(recordID, fieldID) : linkedTargetRecordIDs(recordID, fieldID);
    };
    // Every pass only adds records and the sets are finite, so chains of lookups that come
    // back on themselves end too.
    bool added = true;
    while (added) {
        added = false;
        for (qsizetype t = 0; t < tables.size(); ++t) {
            const QList<LookupEntry>& tableEntries = entries.at(t);
            if (tableEntries.isEmpty())
                continue;
            for (const QUuid& recordID : tables.at(t).recordIDs()) {
                for (const LookupEntry& entry : tableEntries) {
                    const QSet<QUuid> reached = widened.value(entry.targetTableID);
                    if (reached.isEmpty())
                        continue;
                    const QList<QUuid> targets = targetsOf(recordID, entry.linkFieldID);
                    if (std::none_of(
                            targets.cbegin(), targets.cend(), [&](const QUuid& id) { return reached.contains(id); }))
                        continue;
                    QSet<QUuid>& tableSet = widened[tables.at(t).id()];
                    if (!tableSet.contains(recordID)) {
                        tableSet.insert(recordID);
                        added = true;
                    }
                }
            }
        }
    }
    return widened;
}

WorkbookDisplaySource StoreLinkLists::makeWorkbookDisplaySource(
    const QUuid& projectID, const std::optional<LinkedRecordTargetGraph>& linkGraph) const
{
    const ProjectRepository& repository = m_store.projectRepository();
    return WorkbookDisplaySource(
        m_store.workbook().sheets(), projectID,
        [&repository](const QUuid& recordID, const QUuid& fieldID, const QUuid& project) {
            return repository.linkedRecordIDs(recordID, fieldID, project);
        },
        linkGraph);
}

} // namespace zavovoz
