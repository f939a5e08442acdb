// Moving and deleting rows of the active table. Both keep their undo step as a shift of the
// table's rows, so that a step holds the removed rows, never the whole table.
#include "Store/Structure/StructuralEdits.h"

#include "Links/RecordLinkLists.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Links/StoreLinkUpkeep.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Structure/ColumnShifts.h"
#include "Store/Undo/WholeLineCells.h"

#include <algorithm>

namespace zavovoz {

const QString StructuralEdits::headerRowRefusal = QStringLiteral("The header row can't be moved or deleted");

namespace {

// The rows that lie inside a table of `count` rows, ascending, each once; the others are
// dropped, never moved onto the first or last row.
QList<qint64> rowsInside(QList<qint64> rows, qint64 count)
{
    rows.removeIf([count](qint64 row) { return row < 1 || row > count; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

CellRange singleCell(const CellAddress& address) { return CellRange(address, address); }

QList<QUuid> removedRecordIDs(const RowStructureChange& change)
{
    QList<QUuid> ids;
    for (const auto& [index, id] : change.removedRecords)
        ids.append(id);
    return ids;
}

// The step that removes the `deleted` rows of `table` and sizes it to `rowCount` rows. Sizing
// the record list is part of the step, so that redo gives the same identifiers back.
RowStructureChange rowsRemoval(
    SpreadsheetSheet& table, const QList<qint64>& deleted, qint64 rowCount, const Workbook& workbook)
{
    RowStructureChange change = RowStructureChange::removingRows(table, deleted);
    table.setRowCountHint(rowCount);
    const QList<QUuid> kept = table.recordIDs();
    table.ensureStableIdentifiers();
    const QList<QUuid>& sized = table.recordIDs();
    if (sized.size() > kept.size())
        change.appendedRecordIDs = sized.mid(kept.size());
    else
        change.droppedRecordIDs = kept.mid(sized.size());
    // The file drops these lists with the records (a cloud project prunes them after): the
    // step keeps them, so that undo can give the records their links back.
    const QList<QUuid> removedIDs = removedRecordIDs(change);
    change.removedLinks
        = RecordLinkLists::linksOfRecords(workbook.recordLinks(), QSet<QUuid>(removedIDs.cbegin(), removedIDs.cend()));
    return change;
}

} // namespace

void StructuralEdits::moveRows(TableRow fromRow, TableRow toRow)
{
    if (!m_store.admitChange([this, fromRow, toRow] { moveRows(fromRow, toRow); }) || !m_store.ensureCanEdit()
        || m_store.workbook().sheets().isEmpty())
        return;
    const qint64 from = fromRow.number();
    const qint64 to = toRow.number();
    const SpreadsheetSheet before = m_store.workbook().activeSheet();
    const SheetView& view = before.activeView();
    if (!view.activeFilters().isEmpty() || !view.sorts.isEmpty()) {
        m_store.setStatusText(QStringLiteral("Clear filters and sorts before moving rows"));
        return;
    }
    const qint64 count = before.rowCountHint();
    // A drop past the last row puts the row last; a row outside the table moves nothing.
    if (from < 1 || from > count)
        return;
    const qint64 source = from;
    const qint64 target = std::min(count, std::max<qint64>(to, 1));
    if (source == target)
        return;
    if (before.usesHeaderRow() && (source == 1 || target == 1)) {
        m_store.setStatusText(headerRowRefusal);
        return;
    }

    RowStructureChange change;
    change.tableID = before.id();
    change.kind = RowStructureChange::Kind::move;
    change.source = source;
    change.target = target;
    QList<QUuid> ids = before.recordIDs();
    const qsizetype fromIndex = source - before.firstRecordRow();
    const qsizetype toIndex = target - before.firstRecordRow();
    ColumnShifts::movingElement(ids, fromIndex, toIndex);
    if (fromIndex >= 0 && fromIndex < ids.size() && ids.at(fromIndex) != before.recordIDs().at(fromIndex))
        change.recordMove = std::pair { fromIndex, std::min(toIndex, ids.size() - 1) };

    Commit commit;
    commit.table = before;
    change.apply(commit.table, UndoDirection::redo);
    commit.changedAddresses = WholeLineCells::everyFieldAddress(commit.table);
    // Rows move only in the table's own order, which the grid then shows as it is.
    commit.selection = singleCell(CellAddress(target, std::max<qint64>(1, m_store.selectedCell().column)));
    commit.command.rowChange = change;
    commit.command.actionName = QStringLiteral("Move Row");
    commit.statusText = QStringLiteral("Moved row %1 to %2").arg(source).arg(target);
    commitStructuralEdit(std::move(commit));
}

void StructuralEdits::deleteRows(const QList<TableRow>& rows)
{
    if (!m_store.admitChange([this, rows] { deleteRows(rows); }) || !m_store.ensureCanEdit()
        || m_store.workbook().sheets().isEmpty())
        return;
    const SpreadsheetSheet before = m_store.workbook().activeSheet();
    const qint64 count = before.rowCountHint();
    // The selection stays where the grid showed the rows, which in a sorted or filtered page
    // of the table are other places than the rows' own.
    QList<TableRow> inside = rows;
    inside.removeIf([count](TableRow row) { return row.number() < 1 || row.number() > count; });
    QList<qint64> recordRows;
    for (const TableRow row : inside)
        recordRows.append(row.number());
    const std::optional<qint64> lowestShown = m_areas.selection().topShownRow(inside, before);
    const QList<qint64> deleted = rowsInside(recordRows, count);
    if (deleted.isEmpty())
        return;
    if (before.usesHeaderRow() && deleted.first() == 1) {
        m_store.setStatusText(headerRowRefusal);
        return;
    }
    const qint64 lowest = std::max<qint64>(1, lowestShown.value_or(deleted.first()));
    const bool linkTarget = m_areas.links().upkeep().hasLinkedFields(before);

    Commit commit;
    commit.table = before;
    const qint64 rowCount = std::max<qint64>(SpreadsheetSheet::minimumRowCount, count - deleted.size());
    const RowStructureChange change = rowsRemoval(commit.table, deleted, rowCount, m_store.workbook());
    const QList<QUuid> removedIDs = removedRecordIDs(change);
    const bool one = deleted.size() == 1;
    const QString status = one ? QStringLiteral("Deleted row from sheet")
                               : QStringLiteral("Deleted %1 rows from sheet").arg(deleted.size());
    commit.changedAddresses = WholeLineCells::everyFieldAddress(commit.table);
    commit.selection = singleCell(CellAddress(std::max<qint64>(1, std::min(rowCount, lowest)),
        std::max<qint64>(1, std::min(commit.table.columnCountHint(), m_store.selectedCell().column))));
    commit.command.rowChange = change;
    commit.command.oldSheetRowCountHints.insert(before.id(), count);
    commit.command.newSheetRowCountHints.insert(before.id(), rowCount);
    commit.command.actionName = one ? QStringLiteral("Delete Row") : QStringLiteral("Delete Rows");
    commit.statusText = status;
    commitStructuralEdit(std::move(commit));

    // Every deleted row held a record (the header row is refused above).
    if (!m_areas.links().upkeep().workbookHasLinkedRecordFields())
        return;
    if (!m_store.activeProjectID()) {
        if (m_store.cloudSession().activeZavovozCloudProject())
            m_areas.links().upkeep().removeLinksToDeletedRecords(removedIDs);
        return;
    }
    DeletePersistence persistence;
    persistence.engine = linkTarget ? EngineUse::notAllowed : EngineUse::allowed;
    persistence.savingMessage = one ? QStringLiteral("Saving row delete...") : QStringLiteral("Saving row deletes...");
    persistence.statusText = status;
    persistence.beforeTable = before;
    persistence.selectedRow = lowest;
    persistAfterDelete(persistence);
}

} // namespace zavovoz
