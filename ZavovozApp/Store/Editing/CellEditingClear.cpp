// Clearing the selection: in memory, or applied in memory and queued for the table edit
// engine when the clear is large enough and every cell is a stored record cell.
#include "Store/Editing/CellEditing.h"

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Editing/WaitingSelection.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

namespace zavovoz {

namespace {

bool isLinkedRecordCell(const SpreadsheetSheet& table, const CellAddress& address)
{
    return address.row >= table.firstRecordRow() && table.columnType(address.column) == SheetColumnType::linkedRecord;
}

QList<CellAddress> flattened(const QList<QList<CellAddress>>& rows)
{
    QList<CellAddress> addresses;
    for (const QList<CellAddress>& row : rows)
        addresses.append(row);
    return addresses;
}

} // namespace

void CellEditing::clearSelection()
{
    if (!m_store.admitChange(onSelectionMadeNow(m_store, [this] { clearSelection(); })) || !m_store.ensureCanEdit())
        return;
    const CellRange range = m_store.selectedRange();
    QList<CellAddress> addresses;
    for (const TableCell& cell : tableCells(flattened(m_areas.visibleGrid().cellAddresses(range.start, range.end))))
        addresses.append(cell.address());
    if (addresses.isEmpty() || clearCellsThroughTableEdit(addresses))
        return;

    const SpreadsheetSheet previous = m_store.workbook().activeSheet();
    SpreadsheetSheet working = previous;
    // Link cells show the lists kept beside the table, so those are emptied as well; a
    // document outside the library and the cloud holds only the text.
    QList<LinkedRecordReplacement> emptied;
    if (linksCellsOfThisProject()) {
        for (const CellAddress& address : addresses) {
            const std::optional<QUuid> recordID = working.recordID(address.row);
            const std::optional<QUuid> fieldID = working.fieldID(address.column);
            if (isLinkedRecordCell(working, address) && recordID && fieldID)
                emptied.append({ *recordID, *fieldID, {} });
        }
    }
    QList<LinkedRecordReplacement> linked = m_areas.links().lists().currentLinks(emptied);
    // Lists that are empty already need no replacement.
    for (qsizetype i = linked.size() - 1; i >= 0; --i) {
        if (linked.at(i).targetRecordIDs.isEmpty()) {
            linked.removeAt(i);
            emptied.removeAt(i);
        }
    }
    SheetCommand::CellSnapshots before;
    SheetCommand::CellSnapshots after;
    removeCells(working, addresses, before, after);
    // The clear and its links are one step: undo gives both back.
    finishClear(working, before, after, linked, emptied);
    showInLoadedRows(after);
    if (!emptied.isEmpty()) {
        m_areas.links().lists().applyLinkReplacements(emptied);
        resetFormulaBar();
    }
    // The records' automations run now, once their links are emptied too.
    m_store.automationServices().triggerAutomationsForChangedCells(previous, addresses);
}

bool CellEditing::clearCellsThroughTableEdit(const QList<CellAddress>& addresses)
{
    if (!usesTableEditEngine() || !m_store.activeProjectID() || addresses.size() < 2)
        return false;
    const SpreadsheetSheet previous = m_store.workbook().activeSheet();
    QList<CellClearDescriptor> descriptors;
    QList<LinkedRecordReplacement> emptied;
    CellUpdates shown;
    const std::optional<Cell> removed;
    for (const CellAddress& address : addresses) {
        if (address.row < previous.firstRecordRow())
            return false;
        // The addresses are the table's own cells.
        const std::optional<QUuid> recordID = previous.recordID(address.row);
        const std::optional<QUuid> fieldID = previous.fieldID(address.column);
        const std::optional<TableCellKey> key
            = recordID && fieldID ? std::optional<TableCellKey>(TableCellKey { *recordID, *fieldID }) : std::nullopt;
        if (isLinkedRecordCell(previous, address)) {
            if (!key)
                continue;
            emptied.append({ key->recordID, key->fieldID, {} });
        }
        if (!key)
            return false;
        descriptors.append(CellClearDescriptor { address, key->recordID, key->fieldID });
        shown.insert(*key, removed);
    }
    if (descriptors.isEmpty())
        return false;

    SpreadsheetSheet working = previous;
    SheetCommand::CellSnapshots before;
    SheetCommand::CellSnapshots after;
    removeCells(working, addresses, before, after);
    // The engine empties the lists; this step holds them too, so one undo gives the cells and
    // their links back, and publishing records no second step.
    const QString status = finishClear(working, before, after, m_areas.links().lists().currentLinks(emptied), emptied);

    const CellRange range = m_store.selectedRange();
    TableEditCommand command = m_areas.bulkEdits().newCommand();
    command.kind = TableEditClearCells { descriptors, emptied,
        CellAddress(std::max<qint64>(1, std::min(range.start.row, range.end.row)),
            std::max<qint64>(1, std::min(range.start.column, range.end.column))),
        CellAddress(std::max<qint64>(1, std::max(range.start.row, range.end.row)),
            std::max<qint64>(1, std::max(range.start.column, range.end.column))),
        RegisterUndo::no };
    command.changedAddresses = addresses;
    command.statusText = status;
    applyCellUpdatesToDataWindow(shown, previous.id());
    // The clear is in the workbook and marked for saving already: should the queue refuse it,
    // the next save writes it, so the in-memory road must not run a second time.
    m_areas.bulkEdits().applyCellEdits(
        command, QStringLiteral("Clearing %1 cells...").arg(descriptors.size()), TableEditPublishContext { previous });
    return true;
}

void CellEditing::removeCells(SpreadsheetSheet& working, const QList<CellAddress>& addresses,
    SheetCommand::CellSnapshots& before, SheetCommand::CellSnapshots& after) const
{
    for (const CellAddress& address : addresses) {
        const auto found = working.cells().constFind(address);
        before.insert(address, CellSnapshot { found == working.cells().cend() ? std::nullopt : std::optional(*found) });
        after.insert(address, CellSnapshot {});
        if (found != working.cells().cend())
            working.mutableCells().remove(address);
    }
}

QString CellEditing::finishClear(SpreadsheetSheet& working, const SheetCommand::CellSnapshots& before,
    const SheetCommand::CellSnapshots& after, const QList<LinkedRecordReplacement>& oldLinks,
    const QList<LinkedRecordReplacement>& newLinks)
{
    storeEditedTable(working, before, after);
    resetFormulaBar();
    m_store.setIsDirty(true);
    const QString status = QStringLiteral("Cleared ") + m_areas.selection().selectionReferenceText();
    recordCellsUndo(before, after, status, oldLinks, newLinks);
    m_store.setStatusText(status);
    return status;
}

} // namespace zavovoz
