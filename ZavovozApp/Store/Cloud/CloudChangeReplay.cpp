#include "Store/Cloud/CloudChangeReplay.h"

#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QSet>
#include <type_traits>

namespace zavovoz {

namespace {

QHash<QUuid, qsizetype> indexByID(const QList<QUuid>& ids)
{
    QHash<QUuid, qsizetype> index;
    index.reserve(ids.size());
    for (qsizetype position = 0; position < ids.size(); ++position)
        index.insert(ids.at(position), position);
    if (index.size() != ids.size())
        throw ZavovozCloudChangeReplayError::duplicateRecordIDs();
    return index;
}

struct CellLocator {
    QHash<QUuid, qsizetype> records;
    QHash<QUuid, qsizetype> fields;
    qint64 firstRecordRow;

    explicit CellLocator(const SpreadsheetSheet& table)
        : records(recordIndexByID(table))
        , fields(fieldIndexByID(table))
        , firstRecordRow(table.usesHeaderRow() ? 2 : 1)
    {
    }
    // The record is looked up before the field.
    CellAddress address(const QUuid& recordID, const QUuid& fieldID) const
    {
        const auto record = records.constFind(recordID);
        if (record == records.constEnd())
            throw ZavovozCloudChangeReplayError::recordNotFound(recordID);
        const auto field = fields.constFind(fieldID);
        if (field == fields.constEnd())
            throw ZavovozCloudChangeReplayError::fieldNotFound(fieldID);
        return CellAddress::unclamped(*record + firstRecordRow, *field + 1);
    }
};

void apply(const ZavovozCloudCellBatchWrite& op, SpreadsheetSheet& table)
{
    const CellLocator locator(table);
    auto& cells = table.mutableCells();
    for (const ZavovozCloudCellWrite& write : op.cells)
        cells.insert(locator.address(write.recordID, write.fieldID), write.cell);
}

void apply(const ZavovozCloudCellBatchClear& op, SpreadsheetSheet& table)
{
    const CellLocator locator(table);
    auto& cells = table.mutableCells();
    for (const ZavovozCloudCellRef& ref : op.cells)
        cells.remove(locator.address(ref.recordID, ref.fieldID));
}

void apply(const ZavovozCloudRecordAppend& op, SpreadsheetSheet& table)
{
    const qint64 existing = table.recordIDs().size();
    if (existing != op.baseRecordCount)
        throw ZavovozCloudChangeReplayError::recordCountMismatch();
    const QSet<QUuid> added(op.recordIDs.begin(), op.recordIDs.end());
    if (added.size() != op.recordIDs.size())
        throw ZavovozCloudChangeReplayError::duplicateRecordIDs();
    for (const QUuid& id : table.recordIDs()) {
        if (added.contains(id))
            throw ZavovozCloudChangeReplayError::duplicateRecordIDs();
    }
    const qint64 headerRows = table.usesHeaderRow() ? 1 : 0;
    if (op.rowCountHint - headerRows != existing + op.recordIDs.size())
        throw ZavovozCloudChangeReplayError::recordCountMismatch();
    table.setRecordIDs(table.recordIDs() + op.recordIDs);
    table.setRowCountHint(op.rowCountHint);
}

template <class Map, class Value> void replaceOrRemove(Map& map, qint64 column, const std::optional<Value>& value)
{
    if (value)
        map.insert(column, *value);
    else
        map.remove(column);
}

void apply(const ZavovozCloudFieldUpsert& op, SpreadsheetSheet& table)
{
    const qsizetype position = table.fieldIDs().indexOf(op.fieldID);
    if (position < 0)
        throw ZavovozCloudChangeReplayError::fieldNotFound(op.fieldID);
    const qint64 column = position + 1;
    replaceOrRemove(table.mutableColumnTypes(), column, op.columnType);
    replaceOrRemove(table.mutableColumnWidths(), column, op.width);
    replaceOrRemove(table.mutableFieldOptions(), column, op.options);
    if (table.usesHeaderRow()) {
        const CellAddress header = CellAddress::unclamped(1, column);
        if (op.headerCell)
            table.mutableCells().insert(header, *op.headerCell);
        else
            table.mutableCells().remove(header);
    }
}

void apply(const ZavovozCloudViewUpsert& op, SpreadsheetSheet& table)
{
    QList<SheetView>& views = table.mutableViews();
    const auto found
        = std::find_if(views.begin(), views.end(), [&](const SheetView& view) { return view.id == op.view.id; });
    if (found != views.end())
        *found = op.view;
    else
        views.append(op.view);
    table.setActiveViewID(op.activeViewID);
}

} // namespace

qsizetype tableIndex(const QUuid& tableID, const Workbook& workbook)
{
    const QList<SpreadsheetSheet>& tables = workbook.sheets();
    for (qsizetype index = 0; index < tables.size(); ++index) {
        if (tables.at(index).id() == tableID)
            return index;
    }
    throw ZavovozCloudChangeReplayError::tableNotFound(tableID);
}

QHash<QUuid, qsizetype> recordIndexByID(const SpreadsheetSheet& table) { return indexByID(table.recordIDs()); }

QHash<QUuid, qsizetype> fieldIndexByID(const SpreadsheetSheet& table) { return indexByID(table.fieldIDs()); }

void applyChangeOps(const ZavovozCloudChangeOps& ops, Workbook& workbook)
{
    for (const ZavovozCloudChangeOp& op : ops) {
        const qsizetype index = tableIndex(op.tableID(), workbook);
        SpreadsheetSheet table = workbook.sheets().at(index);
        std::visit([&](const auto& payload) { apply(payload, table); }, op.payload());
        workbook.mutableSheets()[index] = std::move(table);
    }
}

} // namespace zavovoz
