// The linked-record picker: its rows for a link cell, and a cell made to link exactly the
// chosen records, in the project database or in the workbook of a cloud project.
#include "Store/Links/StoreLinks.h"

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/TextServices.h"
#include "Support/UuidLists.h"

#include <QSet>

namespace zavovoz {

namespace {

// Judged by the new list, so saving an empty choice reads as clearing even if the cell had no
// links before.
QString linkStatus(const QList<QUuid>& targets)
{
    return targets.isEmpty() ? QStringLiteral("Cleared linked records") : QStringLiteral("Updated linked records");
}

QString linkActionName(const QList<QUuid>& targets)
{
    return targets.isEmpty() ? QStringLiteral("Clear Links") : QStringLiteral("Link Records");
}

} // namespace

// Rows for one cell: the records of the table its column targets, with those it links now marked
// as selected. A cell that is no link cell, or whose target table is gone, gives no rows.
QList<LinkedRecordCandidate> StoreLinks::linkedRecordCandidates(const TableCell& cell) const
{
    if (!isLinkedRecordCell(cell))
        return {};
    const Workbook& workbook = m_store.workbook();
    const std::optional<TableCellKey> key = cellKey(cell, workbook.activeSheet());
    const std::optional<LinkedRecordFieldOptions> options = linkOptions(cell.column);
    // The index is set only when options is, so testing it below also covers the later use of
    // *options.
    const std::optional<qsizetype> targetIndex
        = options ? workbook.indexOfSheet(*options->targetTableID) : std::nullopt;
    if (!key || !targetIndex)
        return {};
    const QList<QUuid> linked = linkedTargetRecordIDs(key->recordID, key->fieldID);
    return linkedRecordCandidates(
        workbook.sheets().at(*targetIndex), *options, QSet<QUuid>(linked.cbegin(), linked.cend()));
}

// The same rows for a column with no cell in view, so no record is marked as selected.
QList<LinkedRecordCandidate> StoreLinks::linkedRecordCandidates(qint64 column) const
{
    const Workbook& workbook = m_store.workbook();
    // The test for no tables stands first, so the active sheet is not asked for in an empty
    // workbook.
    if (workbook.sheets().isEmpty() || workbook.activeSheet().columnType(column) != SheetColumnType::linkedRecord)
        return {};
    const std::optional<LinkedRecordFieldOptions> options = linkOptions(column);
    const std::optional<qsizetype> targetIndex
        = options ? workbook.indexOfSheet(*options->targetTableID) : std::nullopt;
    if (!targetIndex)
        return {};
    return linkedRecordCandidates(workbook.sheets().at(*targetIndex), *options, {});
}

QList<LinkedRecordCandidate> StoreLinks::linkedRecordCandidates(
    const SpreadsheetSheet& target, const LinkedRecordFieldOptions& options, const QSet<QUuid>& selected)
{
    const qint64 nameColumn = displayColumn(options, target);
    const QString detail = target.name() + QStringLiteral(" row ");
    const qint64 first = target.firstRecordRow();
    const QList<QUuid>& records = target.recordIDs();
    QList<LinkedRecordCandidate> candidates;
    candidates.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        // The row number comes from the record's place in the table, not in the candidate list:
        // with the first record in row 2, index 3 is "row 5" even if earlier records were skipped.
        const qint64 targetRow = first + i;
        QString name = TextServices::trimmed(target.displayValue(targetRow, nameColumn));
        // A record with a blank name has nothing to show in the picker and is left out, so the
        // result can be shorter than the table.
        if (name.isEmpty())
            continue;
        const QUuid& id = records.at(i);
        candidates.append({ id, std::move(name), detail + QString::number(targetRow), selected.contains(id) });
    }
    return candidates;
}

// A cloud project takes the workbook path; otherwise the database is written first and the open
// workbook follows. False means there is no project or the cell cannot hold links. A failed
// database write still returns true, with no undo step and no refresh.
bool StoreLinks::setLinkedRecords(const QList<QUuid>& ids, const TableCell& cell, UndoRecording undo)
{
    if (m_store.cloudSession().activeZavovozCloudProject())
        return applyLinkedRecordsInWorkbook(ids, cell, undo);
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (!projectID || !isLinkedRecordCell(cell))
        return false;
    // A copy, because the automations at the end are given the sheet as it was before the change.
    const SpreadsheetSheet before = m_store.workbook().activeSheet();
    const std::optional<TableCellKey> key = cellKey(cell, before);
    if (!key)
        return false;
    // Read before the replacement; afterwards the database would return the new list, and undo
    // would have nothing to go back to.
    const QList<QUuid> oldTargets = linkedTargetRecordIDs(key->recordID, key->fieldID);
    // The database holds every edit made before this one when its lists are replaced.
    if (!replaceInProjectDatabase(
            { { key->recordID, key->fieldID, ids } }, QStringLiteral("The linked record could not be updated.")))
        return true;
    const QList<LinkedRecordRelationshipChange> changes { { key->recordID, key->fieldID, oldTargets, ids } };
    refreshAfterRelationshipChanges(changes);
    if (undo == UndoRecording::record)
        recordLinkChangeUndo(changes, linkActionName(ids));
    // Comes after the refresh, since the formula text is taken from the cell in the workbook.
    selectLinkCell(cell);
    reloadAfterDatabaseReplacement();
    m_store.setStatusText(linkStatus(ids));
    m_store.automationServices().triggerAutomationsForChangedCells(before, { cell.address() });
    return true;
}

// The cloud counterpart: the list and its inverse change in the workbook itself, and the later
// autosave carries them. Edit permission is checked before anything is read or changed.
bool StoreLinks::applyLinkedRecordsInWorkbook(const QList<QUuid>& ids, const TableCell& cell, UndoRecording undo)
{
    if (!m_store.ensureCanEdit())
        return false;
    const std::optional<LinkedRecordFieldOptions> options = linkOptions(cell.column);
    const SpreadsheetSheet before = m_store.workbook().activeSheet();
    const std::optional<TableCellKey> key = cellKey(cell, before);
    if (!isLinkedRecordCell(cell) || !options || !key)
        return false;
    // Both references point into the local key, so replacing the store's workbook below does not
    // affect them.
    const QUuid& recordID = key->recordID;
    const QUuid& fieldID = key->fieldID;
    // Repeats are dropped before the comparison, so choosing a record twice is no change in
    // itself. Order does count: A, B against B, A is treated as a change.
    const QList<QUuid> newTargets = UuidLists::withoutRepeats(ids);
    const QList<QUuid> oldTargets = linkedTargetRecordIDs(recordID, fieldID);
    // An unchanged list still gets its derived cells refreshed and the cell selected, but the
    // project is not marked dirty and no undo step, automation or save follows.
    if (oldTargets == newTargets) {
        refreshAfterRelationshipChanges({ { recordID, fieldID, newTargets, newTargets } });
        m_areas.visibleGrid().dropVisibleGridCache();
        selectLinkCell(cell);
        return true;
    }
    setWorkbookRecordLinkTargets(recordID, fieldID, newTargets);
    if (options->inverseFieldID) {
        // Copied after the cell's own list was set; an earlier copy would bring the old list back
        // when it is stored.
        Workbook workbook = m_store.workbook();
        syncInverseRecordLinks(
            workbook.mutableRecordLinks(), recordID, *options->inverseFieldID, oldTargets, newTargets);
        m_store.setWorkbook(workbook);
    }
    const QList<LinkedRecordRelationshipChange> changes { { recordID, fieldID, oldTargets, newTargets } };
    // Runs once both directions are in the workbook, so the derived cells are worked out from the
    // finished lists.
    refreshAfterRelationshipChanges(changes);
    selectLinkCell(cell);
    m_areas.visibleGrid().dropVisibleGridCache();
    m_store.setIsDirty(true);
    // The cloud save sends the whole workbook, which it holds.
    m_store.markFullSaveRequired();
    if (undo == UndoRecording::record)
        recordLinkChangeUndo(changes, linkActionName(newTargets));
    m_store.setStatusText(linkStatus(newTargets));
    m_store.automationServices().triggerAutomationsForChangedCells(before, { cell.address() });
    m_store.scheduleAutosave();
    return true;
}

// The formula text is read from the active sheet, so the cell must belong to that sheet and its
// link text must already be up to date.
void StoreLinks::selectLinkCell(const TableCell& cell)
{
    m_areas.selection().selectTableCell(cell);
    m_store.gridSession().setFormulaText(m_store.workbook().activeSheet().rawValue(cell.row.number(), cell.column));
}

} // namespace zavovoz
