/*
 * Turns the edits recorded in a dirty set into a list of change operations for one table, or
 * answers none when the save has to be a full snapshot. cloudPatchForSave first applies the save
 * policy, then has makeChangeOps build the list, and last checks its encoded size. makeChangeOps
 * picks the table by comparing the workbook with the shapes of the last save, then appends new
 * records, fields, views and cell batches in that order. A helper that meets an edit it can't
 * express returns false, and the whole list is dropped, so a partial patch is never returned.
 * Nothing here keeps state between calls.
 */
#include "Store/Cloud/CloudChangeBuilder.h"

#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Support/UuidText.h"

#include <QList>
#include <algorithm>

namespace zavovoz {

namespace {

// Upper-case canonical text order, which is also the order of the identifiers' bytes.
QList<QUuid> sortedByText(const QSet<QUuid>& ids)
{
    // QSet iterates in no fixed order; sorting gives the same dirty set the same operation order
    // each time.
    QList<QUuid> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end(),
        [](const QUuid& a, const QUuid& b) { return UuidText::format(a) < UuidText::format(b); });
    return sorted;
}

QList<CellAddress> sortedAddresses(const QSet<CellAddress>& addresses)
{
    QList<CellAddress> sorted(addresses.begin(), addresses.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// A cell without content that still holds attachments is not empty, so it is written rather than
// cleared.
bool isEmptyForPatch(const Cell& cell)
{
    const auto& attachments = cell.attachments();
    return cell.isBlank() && (!attachments || attachments->isEmpty());
}

// Changed cells in columns of these types are skipped. When nothing else yields an operation, the
// list stays empty and makeChangeOps answers none.
bool neverPatched(SheetColumnType type)
{
    return type == SheetColumnType::linkedRecord || type == SheetColumnType::lookup || type == SheetColumnType::button;
}

// The table the dirty set names when its shape allows a patch: no fewer records, the same
// fields and header row as saved, and every other table as saved. None: a snapshot is needed.
const SpreadsheetSheet* patchableTable(
    const Workbook& workbook, const ProjectDirtySet& dirtySet, const ZavovozCloudTableShapes& savedShapes)
{
    if (!dirtySet.tableID)
        return nullptr;
    const QList<SpreadsheetSheet>& tables = workbook.sheets();
    const auto found = std::find_if(
        tables.begin(), tables.end(), [&](const SpreadsheetSheet& t) { return t.id() == *dirtySet.tableID; });
    if (found == tables.end())
        return nullptr;
    const SpreadsheetSheet& table = *found;
    const QUuid tableID = table.id();

    const auto saved = savedShapes.constFind(tableID);
    if (saved == savedShapes.constEnd())
        return nullptr;
    // Growth in records is allowed because it can be sent as an append; fewer records, or a
    // different number of fields, can't be expressed by these operations.
    if (table.usesHeaderRow() != saved->usesHeaderRow || table.fieldIDs().size() != saved->fieldCount
        || table.recordIDs().size() < saved->recordCount)
        return nullptr;

    const ZavovozCloudTableShapes current = tableShapes(workbook);
    // Equal sizes plus every current table found among the saved ones means the same set of
    // tables. With A and B saved and A and C now, the sizes match but the lookup of C fails.
    if (current.size() != savedShapes.size())
        return nullptr;
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        // The patched table is left out of the strict comparison, since its record count may have
        // grown.
        if (it.key() == tableID)
            continue;
        const auto other = savedShapes.constFind(it.key());
        if (other == savedShapes.constEnd() || *other != it.value())
            return nullptr;
    }
    // Points into the workbook's sheets, so the workbook must stay alive and unchanged while the
    // result is used.
    return &table;
}

// False when a changed field is no longer in the table.
bool appendFieldUpserts(ZavovozCloudChangeOps& ops, const SpreadsheetSheet& table, const QSet<QUuid>& changedFields)
{
    const QUuid tableID = table.id();
    for (const QUuid& fieldID : sortedByText(changedFields)) {
        const qsizetype position = table.fieldIDs().indexOf(fieldID);
        if (position < 0)
            return false;
        // Field positions count from 0 and sheet columns from 1: the field at index 2 is column 3,
        // the key for its type, width and options.
        const qint64 column = position + 1;
        ZavovozCloudFieldUpsert upsert { tableID, fieldID, {}, {}, {}, {} };
        if (const auto type = table.columnTypes().constFind(column); type != table.columnTypes().constEnd())
            upsert.columnType = *type;
        if (const auto width = table.columnWidths().constFind(column); width != table.columnWidths().constEnd())
            upsert.width = *width;
        if (const auto options = table.fieldOptions().constFind(column); options != table.fieldOptions().constEnd())
            upsert.options = *options;
        // Header text travels with its field, because appendCellBatches skips the rows above the
        // first record.
        if (table.usesHeaderRow()) {
            if (const Cell* header = table.cells().cell(CellAddress::unclamped(1, column)))
                upsert.headerCell = *header;
        }
        ops.append(upsert);
    }
    return true;
}

// False when a changed view is no longer in the table.
bool appendViewUpserts(ZavovozCloudChangeOps& ops, const SpreadsheetSheet& table, const QSet<QUuid>& changedViews)
{
    for (const QUuid& viewID : sortedByText(changedViews)) {
        const auto view = std::find_if(
            table.views().begin(), table.views().end(), [&](const SheetView& v) { return v.id == viewID; });
        if (view == table.views().end())
            return false;
        ops.append(ZavovozCloudViewUpsert { table.id(), *view, table.activeViewID() });
    }
    return true;
}

// The cleared and written record cells; false when a dirty cell lies beyond the records or
// outside the fields.
bool appendCellBatches(ZavovozCloudChangeOps& ops, const SpreadsheetSheet& table, const ProjectDirtySet& dirtySet)
{
    const qint64 recordCount = table.recordIDs().size();
    const qint64 fieldCount = table.fieldIDs().size();
    // With a header row, sheet row 5 is record position 3; without one it is position 4.
    const qint64 firstRecordRow = table.usesHeaderRow() ? 2 : 1;
    // The record position of a row, or none for rows before the records; false when the
    // address lies beyond the records or outside the fields.
    const auto locate = [&](const CellAddress& address, qint64& position) {
        // Negative for a header row, which the bounds check below lets through, so both loops skip
        // such rows before calling this.
        position = address.row - firstRecordRow;
        return position < recordCount && address.column >= 1 && address.column <= fieldCount;
    };
    QList<ZavovozCloudCellRef> clears;
    QList<ZavovozCloudCellWrite> writes;
    for (const CellAddress& address : sortedAddresses(dirtySet.deletedCells)) {
        if (address.row < firstRecordRow)
            continue;
        qint64 position = 0;
        if (!locate(address, position))
            return false;
        clears.append({ table.recordIDs().at(position), table.fieldIDs().at(address.column - 1) });
    }
    for (const CellAddress& address : sortedAddresses(dirtySet.changedCells)) {
        if (address.row < firstRecordRow)
            continue;
        qint64 position = 0;
        if (!locate(address, position))
            return false;
        if (neverPatched(table.columnTypes().value(address.column, SheetColumnType::text)))
            continue;
        const QUuid recordID = table.recordIDs().at(position);
        const QUuid fieldID = table.fieldIDs().at(address.column - 1);
        const Cell* cell = table.cells().cell(address);
        // A changed cell that is now missing or empty becomes a clear, so it can join the deleted
        // cells in the same batch.
        if (cell && !isEmptyForPatch(*cell))
            writes.append({ recordID, fieldID, *cell });
        else
            clears.append({ recordID, fieldID });
    }
    // Clears go ahead of writes, so an address that is both deleted and rewritten ends with its
    // write later in the list.
    if (!clears.isEmpty())
        ops.append(ZavovozCloudCellBatchClear { table.id(), clears });
    if (!writes.isEmpty())
        ops.append(ZavovozCloudCellBatchWrite { table.id(), writes });
    return true;
}

} // namespace

std::optional<ZavovozCloudChangeOps> makeChangeOps(
    const Workbook& workbook, const ProjectDirtySet& dirtySet, const ZavovozCloudTableShapes& savedShapes)
{
    // Changed records have no operation of their own here, so any of them rules out a patch.
    if (dirtySet.requiresFullSave || dirtySet.isEmpty() || !dirtySet.changedRecords.isEmpty())
        return std::nullopt;
    const SpreadsheetSheet* table = patchableTable(workbook, dirtySet, savedShapes);
    if (!table)
        return std::nullopt;
    const qint64 savedRecordCount = savedShapes.value(table->id()).recordCount;

    ZavovozCloudChangeOps ops;
    // Appended before the cell batches, whose entries may name the new record identifiers. With 3
    // records saved and 5 now, the identifiers at positions 3 and 4 are sent, starting from
    // position 3.
    if (table->recordIDs().size() > savedRecordCount) {
        ops.append(ZavovozCloudRecordAppend {
            table->id(), savedRecordCount, table->recordIDs().mid(savedRecordCount), table->rowCountHint() });
    }
    if (!appendFieldUpserts(ops, *table, dirtySet.changedFields)
        || !appendViewUpserts(ops, *table, dirtySet.changedViews) || !appendCellBatches(ops, *table, dirtySet))
        return std::nullopt;
    // Reached when each dirty cell was skipped, for example a lone header cell edit with no
    // changed field.
    if (ops.isEmpty())
        return std::nullopt;
    return ops;
}

std::optional<ZavovozCloudChangeOps> cloudPatchForSave(const Workbook& workbook, const ProjectDirtySet& dirtySet,
    const ZavovozCloudTableShapes& savedShapes, int patchSavesSinceSnapshot, bool snapshotRequested, bool forceSnapshot)
{
    // Checked first, so no operations are built or encoded when a snapshot is due anyway. A count
    // equal to the limit already calls for one.
    if (forceSnapshot || snapshotRequested || patchSavesSinceSnapshot >= cloudPatchSavesPerSnapshot)
        return std::nullopt;
    auto ops = makeChangeOps(workbook, dirtySet, savedShapes);
    if (!ops)
        return std::nullopt;
    const auto bytes = encodedByteCount(*ops);
    // The limit is exclusive: a patch of exactly that many bytes is refused, as is one whose size
    // can't be determined.
    if (!bytes || *bytes >= cloudPatchByteLimit)
        return std::nullopt;
    return ops;
}

} // namespace zavovoz
