// The linked-record picker: the questions the picker and the grid ask about a link cell, the
// picker's rows, and a cell made to link exactly the chosen records, in the project database
// or in the workbook of a cloud project.
#include "Store/Links/StoreLinkPicker.h"

#include "Links/BatchLinkedRecordTargetCreator.h"
#include "Links/LinkedRecordNames.h"
#include "Links/RecordLinkLists.h"
#include "Model/Workbook.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Context/TableEditQueue.h"
#include "Store/EditEngine/TableEditCommand.h"
#include "Store/EditEngine/TableEditPublishContext.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/TextServices.h"
#include "Support/UuidLists.h"

#include <QSet>

#include <map>

namespace zavovoz {

namespace {

// The wording follows the list that was asked for, not what changed: an empty list reads as
// clearing, a list of one or more records as an update.
QString linkStatus(const QList<QUuid>& targets)
{
    return targets.isEmpty() ? QStringLiteral("Cleared linked records") : QStringLiteral("Updated linked records");
}

// Splits on the same test as linkStatus, so the undo step and the status line of one edit tell the
// same story.
QString linkActionName(const QList<QUuid>& targets)
{
    return targets.isEmpty() ? QStringLiteral("Clear Links") : QStringLiteral("Link Records");
}

} // namespace

StoreLinkPicker::StoreLinkPicker(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

// Both ids come from the table passed in, so a caller holding a copy taken before an edit gets the
// ids of that copy.
std::optional<TableCellKey> StoreLinkPicker::cellKey(const TableCell& cell, const SpreadsheetSheet& table)
{
    // The whole table is in memory once edits run, so a row of its own order names its record.
    const std::optional<QUuid> recordID = table.recordID(cell.row.number());
    const std::optional<QUuid> fieldID = table.fieldID(cell.column);
    if (!recordID || !fieldID)
        return std::nullopt;
    return TableCellKey { *recordID, *fieldID };
}

// The row test is needed because the column type holds for the whole column: where records start
// at row 2, row 1 of a link column must fail. A link field without a target table still passes, so
// applyLinkedRecordsInWorkbook asks linkOptions as well.
bool StoreLinkPicker::isLinkedRecordCell(const TableCell& cell) const
{
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    return cell.row.number() >= active.firstRecordRow()
        && active.columnType(cell.column) == SheetColumnType::linkedRecord;
}

std::optional<LinkedRecordFieldOptions> StoreLinkPicker::linkOptions(qint64 column) const
{
    std::optional<LinkedRecordFieldOptions> options
        = m_store.workbook().activeSheet().fieldOptions().value(column).linkedRecord;
    // Callers dereference targetTableID without a test of their own, so options that lack it must
    // not leave this method.
    if (!options || !options->targetTableID)
        return std::nullopt;
    return options;
}

QString StoreLinkPicker::linkedTableName(qint64 column) const
{
    const std::optional<LinkedRecordFieldOptions> options = linkOptions(column);
    // A target id that no table of the workbook has ends in the same fallback name as a column
    // without link options.
    const std::optional<qsizetype> index
        = options ? m_store.workbook().indexOfSheet(*options->targetTableID) : std::nullopt;
    return index ? m_store.workbook().sheets().at(*index).name() : QStringLiteral("records");
}

bool StoreLinkPicker::linkedFieldAllowsMultiple(qint64 column) const
{
    // Read straight from the field, not through linkOptions: that drops options without a target
    // table, and a single-record field in that state would then be reported as taking several.
    const std::optional<LinkedRecordFieldOptions> options
        = m_store.workbook().activeSheet().fieldOptions().value(column).linkedRecord;
    return !options || options->allowsMultiple;
}

QList<QUuid> StoreLinkPicker::linkedRecordIDs(const TableCell& cell) const
{
    if (!isLinkedRecordCell(cell))
        return {};
    const std::optional<TableCellKey> key = cellKey(cell, m_store.workbook().activeSheet());
    return key ? m_areas.links().lists().linkedTargetRecordIDs(key->recordID, key->fieldID) : QList<QUuid> {};
}

QList<LinkedRecordCandidate> StoreLinkPicker::linkedRecordCandidates(const TableCell& cell) const
{
    if (!isLinkedRecordCell(cell))
        return {};
    const Workbook& workbook = m_store.workbook();
    const std::optional<TableCellKey> key = cellKey(cell, workbook.activeSheet());
    const std::optional<LinkedRecordFieldOptions> options = linkOptions(cell.column);
    const std::optional<qsizetype> targetIndex
        = options ? workbook.indexOfSheet(*options->targetTableID) : std::nullopt;
    if (!key || !targetIndex)
        return {};
    // The rows come in record order, so the links serve only to mark them, and a set gives that
    // test without a list search per row.
    const QList<QUuid> linked = m_areas.links().lists().linkedTargetRecordIDs(key->recordID, key->fieldID);
    return LinkedRecordNames::linkedRecordCandidates(
        workbook.sheets().at(*targetIndex), *options, QSet<QUuid>(linked.cbegin(), linked.cend()));
}

QList<LinkedRecordCandidate> StoreLinkPicker::linkedRecordCandidates(qint64 column) const
{
    const Workbook& workbook = m_store.workbook();
    // The active table is asked for only once the workbook is known to have tables.
    if (workbook.sheets().isEmpty() || workbook.activeSheet().columnType(column) != SheetColumnType::linkedRecord)
        return {};
    const std::optional<LinkedRecordFieldOptions> options = linkOptions(column);
    const std::optional<qsizetype> targetIndex
        = options ? workbook.indexOfSheet(*options->targetTableID) : std::nullopt;
    if (!targetIndex)
        return {};
    return LinkedRecordNames::linkedRecordCandidates(workbook.sheets().at(*targetIndex), *options, {});
}

// A library project goes database first: the lists are replaced and read back into the workbook,
// and only then do refresh, undo, selection and reload follow. A failed write leaves before any of
// these, so no undo step exists for a change that was not made.
bool StoreLinkPicker::setLinkedRecords(const QList<QUuid>& ids, const TableCell& cell, UndoRecording undo)
{
    if (m_store.cloudSession().activeZavovozCloudProject())
        return applyLinkedRecordsInWorkbook(ids, cell, undo);
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (!projectID || !isLinkedRecordCell(cell))
        return false;
    // A copy, not a reference: the database write puts another workbook into the store, and the
    // automations at the end need the table as it was.
    const SpreadsheetSheet before = m_store.workbook().activeSheet();
    const std::optional<TableCellKey> key = cellKey(cell, before);
    if (!key)
        return false;
    // Read ahead of the replacement, which swaps the workbook's lists; afterwards the old links
    // could no longer be had for the undo step.
    const QList<QUuid> oldTargets = m_areas.links().lists().linkedTargetRecordIDs(key->recordID, key->fieldID);
    // The database holds every edit made before this one when its lists are replaced.
    if (!m_areas.links().lists().replaceInProjectDatabase(
            { { key->recordID, key->fieldID, ids } }, QStringLiteral("The linked record could not be updated.")))
        return true;
    // One change holds both whole lists, not a difference: a cell going from A, B to B, C is kept
    // as old A, B and new B, C.
    const QList<StoreLinkLists::LinkedRecordRelationshipChange> changes { { key->recordID, key->fieldID, oldTargets,
        ids } };
    m_areas.links().lists().refreshAfterRelationshipChanges(changes);
    if (undo == UndoRecording::record)
        m_areas.links().lists().recordLinkChangeUndo(changes, linkActionName(ids));
    selectLinkCell(cell);
    m_areas.links().lists().reloadAfterDatabaseReplacement();
    m_store.setStatusText(linkStatus(ids));
    // Runs after the write and the reload, so the store already holds the new links when the
    // automations are triggered.
    m_store.automationServices().triggerAutomationsForChangedCells(before, { cell.address() });
    return true;
}

// Changes both ends of the links in memory and leaves the saving to autosave. The checks all come
// before the first change, so a false result means that no link was touched.
bool StoreLinkPicker::applyLinkedRecordsInWorkbook(const QList<QUuid>& ids, const TableCell& cell, UndoRecording undo)
{
    if (!m_store.ensureCanEdit())
        return false;
    const std::optional<LinkedRecordFieldOptions> options = linkOptions(cell.column);
    const SpreadsheetSheet before = m_store.workbook().activeSheet();
    const std::optional<TableCellKey> key = cellKey(cell, before);
    if (!isLinkedRecordCell(cell) || !options || !key)
        return false;
    const QUuid& recordID = key->recordID;
    const QUuid& fieldID = key->fieldID;
    // Repeats go before the comparison below, so a request for A, A on a cell that links A counts
    // as no change.
    const QList<QUuid> newTargets = UuidLists::withoutRepeats(ids);
    const QList<QUuid> oldTargets = m_areas.links().lists().linkedTargetRecordIDs(recordID, fieldID);
    // The comparison minds the order: A, B against B, A is a change and takes the full path. Equal
    // lists record no undo step and mark nothing for saving, but the views are still refreshed and
    // the formula bar gets the cell's stored text back.
    if (oldTargets == newTargets) {
        m_areas.links().lists().refreshAfterRelationshipChanges({ { recordID, fieldID, newTargets, newTargets } });
        m_areas.visibleGrid().dropVisibleGridCache();
        selectLinkCell(cell);
        return true;
    }
    m_areas.links().lists().setWorkbookRecordLinkTargets(recordID, fieldID, newTargets);
    if (options->inverseFieldID) {
        // Copied after the cell's own list is set; a copy taken earlier would bring the old list
        // back when it is stored.
        Workbook workbook = m_store.workbook();
        // Both lists are needed to find the records whose inverse side differs: going from A, B to
        // B, C, these are A and C, while B stays linked.
        RecordLinkLists::syncInverseRecordLinks(
            workbook.mutableRecordLinks(), recordID, *options->inverseFieldID, oldTargets, newTargets);
        m_store.setWorkbook(workbook);
    }
    // Built from the list without repeats, not from the ids as given, so the undo step matches
    // what the workbook holds.
    const QList<StoreLinkLists::LinkedRecordRelationshipChange> changes { { recordID, fieldID, oldTargets,
        newTargets } };
    m_areas.links().lists().refreshAfterRelationshipChanges(changes);
    selectLinkCell(cell);
    m_areas.visibleGrid().dropVisibleGridCache();
    m_store.setIsDirty(true);
    // The cloud save sends the whole workbook, which it holds.
    m_store.markFullSaveRequired();
    if (undo == UndoRecording::record)
        m_areas.links().lists().recordLinkChangeUndo(changes, linkActionName(newTargets));
    m_store.setStatusText(linkStatus(newTargets));
    m_store.automationServices().triggerAutomationsForChangedCells(before, { cell.address() });
    // Comes after the dirty flag and the full-save mark are set, so the scheduled save finds both.
    m_store.scheduleAutosave();
    return true;
}

// The text is read from the store's current workbook, so callers come here only after the links
// are changed and refreshed; earlier, the formula bar would show the old names.
void StoreLinkPicker::selectLinkCell(const TableCell& cell)
{
    m_areas.selection().selectTableCell(cell);
    m_store.gridSession().setFormulaText(m_store.workbook().activeSheet().rawValue(cell.row.number(), cell.column));
}

} // namespace zavovoz
