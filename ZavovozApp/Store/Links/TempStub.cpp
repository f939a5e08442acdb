/*
 * Reads and replaces the link lists of record cells, turns their changes into undo commands and
 * refreshes the cells derived from them. Workbook changes are made on a copy, which then replaces
 * the store's workbook. The refresh takes its targets from the workbook's lists, so these must be
 * set before it runs.
 */
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/LinkedRecordTargets.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Undo/StoreUndoHistory.h"
namespace zavovoz {
QList<QUuid> StoreLinks::linkedTargetRecordIDs(const QUuid& recordID, const QUuid& fieldID) const
{
    // A cloud project reads its lists from the workbook even when a project ID is set.
    if (m_store.activeProjectID() && !m_store.cloudSession().activeZavovozCloudProject())
        return m_store.projectRepository().linkedRecordIDs(recordID, fieldID, *m_store.activeProjectID());
    for (const WorkbookRecordLink& l : m_store.workbook().recordLinks())
        if (l.sourceRecordID == recordID && l.sourceFieldID == fieldID)
            return l.targetRecordIDs;
    return {};
}
QStringList StoreLinks::linkedRecordNames(const QString& text, bool allowsMultiple)
{
    return LinkedRecordTargets::linkedRecordNames(text, allowsMultiple);
}
qint64 StoreLinks::displayColumn(const LinkedRecordFieldOptions& options, const SpreadsheetSheet& table)
{
    // -1 stands for both an unset display field and one the table lacks, and both fall back to
    // column 1; position 2 gives column 3.
    const qsizetype position = options.displayFieldID ? table.fieldIDs().indexOf(*options.displayFieldID) : -1;
    return position >= 0 ? position + 1 : 1;
}
void StoreLinks::setRecordLinkTargets(
    QList<WorkbookRecordLink>& links, const QUuid& r, const QUuid& f, const QList<QUuid>& t)
{
    // Removes every entry of the pair before adding one, so a replaced list moves to the end and
    // an empty one leaves no entry.
    links.removeIf([&](const WorkbookRecordLink& l) { return l.sourceRecordID == r && l.sourceFieldID == f; });
    if (!t.isEmpty())
        links.append(WorkbookRecordLink { r, f, t });
}
void StoreLinks::syncInverseRecordLinks(
    QList<WorkbookRecordLink>&, const QUuid&, const QUuid&, const QList<QUuid>&, const QList<QUuid>&)
{
}
void StoreLinks::recordLinkChangeUndo(const QList<LinkedRecordRelationshipChange>& changes, const QString& actionName)
{
    SheetCommand command;
    QList<LinkedRecordReplacement> o, n;
    // The two lists grow together, so the same index in both means the same cell. Cells whose
    // targets did not change are left out, and if none changed no command is recorded.
    for (const auto& c : changes)
        if (c.oldTargetIDs != c.newTargetIDs) {
            o.append({ c.sourceRecordID, c.sourceFieldID, c.oldTargetIDs });
            n.append({ c.sourceRecordID, c.sourceFieldID, c.newTargetIDs });
        }
    if (o.isEmpty())
        return;
    command.oldLinkReplacements = o;
    command.newLinkReplacements = n;
    command.actionName = actionName;
    m_store.undoHistory().recordUndoCommand(command);
}
void StoreLinks::setWorkbookRecordLinkTargets(const QUuid& r, const QUuid& f, const QList<QUuid>& t)
{
    Workbook w = m_store.workbook();
    setRecordLinkTargets(w.mutableRecordLinks(), r, f, t);
    m_store.setWorkbook(w);
}
void StoreLinks::refreshAfterRelationshipChanges(const QList<LinkedRecordRelationshipChange>& changes)
{
    Workbook refreshed = m_store.workbook();
    LinkedRecordTargetGraph graph;
    // Appending joins the targets of entries that share a record and field, where assigning would
    // keep the last entry alone.
    for (const WorkbookRecordLink& link : refreshed.recordLinks())
        graph.targetIDsByEndpoint[LinkedRecordTargetEndpoint { link.sourceRecordID, link.sourceFieldID }].append(
            link.targetRecordIDs);
    // Changes the local copy, so the store sees the refreshed cells only once it is set below.
    LinkedRecordDerivedRefresh::refresh(refreshed, changes, graph);
    m_store.setWorkbook(refreshed);
}
} // namespace zavovoz
