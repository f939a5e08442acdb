#include "Store/Undo/UndoStepRemapping.h"

#include <algorithm>

namespace zavovoz {

namespace {

// The renumbering of one table's columns; a table that lost nothing keeps its numbers.
class ColumnMap {
public:
    explicit ColumnMap(const QList<qint64>& removed)
        : m_removed(removed)
    {
    }

    bool isIdentity() const { return m_removed.isEmpty(); }
    // Where column `column` stands now; none when it was removed.
    std::optional<qint64> column(qint64 column) const
    {
        if (std::binary_search(m_removed.cbegin(), m_removed.cend(), column))
            return std::nullopt;
        return column - removedBelow(column);
    }
    // A count of columns 1..count once the removed ones among them are gone.
    qint64 count(qint64 count) const { return count - removedBelow(count + 1); }

private:
    qint64 removedBelow(qint64 column) const
    {
        return std::lower_bound(m_removed.cbegin(), m_removed.cend(), column) - m_removed.cbegin();
    }

    QList<qint64> m_removed;
};

bool remapCells(SheetCommand::CellSnapshots& cells, const ColumnMap& map)
{
    if (map.isIdentity() || cells.isEmpty())
        return true;
    SheetCommand::CellSnapshots moved;
    moved.reserve(cells.size());
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const std::optional<qint64> column = map.column(it.key().column);
        if (!column)
            return false;
        moved.insert(CellAddress(it.key().row, *column), *it);
    }
    cells = moved;
    return true;
}

void remapWidths(std::optional<QMap<qint64, double>>& widths, const ColumnMap& map)
{
    if (!widths || map.isIdentity())
        return;
    QMap<qint64, double> moved;
    // A removed column's width went with its column.
    for (auto it = widths->cbegin(); it != widths->cend(); ++it) {
        if (const std::optional<qint64> column = map.column(it.key()))
            moved.insert(*column, *it);
    }
    widths = moved;
}

bool touchesRemovedField(const std::optional<QList<LinkedRecordReplacement>>& replacements, const QSet<QUuid>& fields)
{
    return replacements
        && std::any_of(replacements->cbegin(), replacements->cend(),
            [&](const LinkedRecordReplacement& list) { return fields.contains(list.sourceFieldID); });
}

// A column change holds whole per-column states of its table and of the tables whose
// settings it touched: it stays only where none of them lost anything.
bool columnChangesKept(const QList<ColumnStructureChange>& changes, const UndoStepRemapping::Removals& removals)
{
    const auto tableTouched
        = [&](const QUuid& tableID) { return removals.tables.contains(tableID) || removals.columns.contains(tableID); };
    for (const ColumnStructureChange& change : changes) {
        if (tableTouched(change.tableID))
            return false;
        for (const QUuid& other : change.otherTablesBefore.keys() + change.otherTablesAfter.keys()) {
            if (tableTouched(other))
                return false;
        }
    }
    return true;
}

// The removed cells of a row change renumbered past the removed columns; false when its table,
// a column of its cells or the field of one of its links is gone.
bool remapRowChange(RowStructureChange& rows, const UndoStepRemapping::Removals& removals)
{
    if (removals.tables.contains(rows.tableID))
        return false;
    const ColumnMap map(removals.columns.value(rows.tableID));
    for (auto& [address, cell] : rows.removedCells) {
        const std::optional<qint64> column = map.column(address.column);
        if (!column)
            return false;
        address = CellAddress(address.row, *column);
    }
    for (const WorkbookRecordLink& link : rows.removedLinks) {
        if (removals.fields.contains(link.sourceFieldID))
            return false;
    }
    return true;
}

} // namespace

UndoStepRemapping::Removals UndoStepRemapping::removals(const Workbook& before, const Workbook& after)
{
    Removals removals;
    if (!after.sheets().isEmpty())
        removals.activeTableID = after.activeSheet().id();
    for (const SpreadsheetSheet& table : before.sheets()) {
        const std::optional<qsizetype> index = after.indexOfSheet(table.id());
        if (!index) {
            removals.tables.insert(table.id());
            for (const QUuid& field : table.fieldIDs())
                removals.fields.insert(field);
            continue;
        }
        const QList<QUuid>& kept = after.sheets().at(*index).fieldIDs();
        const QSet<QUuid> keptFields(kept.cbegin(), kept.cend());
        QList<qint64> columns;
        for (qsizetype position = 0; position < table.fieldIDs().size(); ++position) {
            const QUuid& field = table.fieldIDs().at(position);
            if (keptFields.contains(field))
                continue;
            removals.fields.insert(field);
            columns.append(position + 1);
        }
        if (!columns.isEmpty())
            removals.columns.insert(table.id(), columns);
    }
    return removals;
}

std::optional<SheetCommand> UndoStepRemapping::remapped(const SheetCommand& step, const Removals& removals)
{
    SheetCommand moved = step;
    const auto mapOf = [&](const QUuid& tableID) { return ColumnMap(removals.columns.value(tableID)); };

    const ColumnMap active = mapOf(removals.activeTableID);
    if (!remapCells(moved.oldCells, active) || !remapCells(moved.newCells, active))
        return std::nullopt;
    for (QHash<QUuid, SheetCommand::CellSnapshots>* sheetCells : { &moved.oldSheetCells, &moved.newSheetCells }) {
        for (auto it = sheetCells->begin(); it != sheetCells->end(); ++it) {
            if (removals.tables.contains(it.key()) || !remapCells(*it, mapOf(it.key())))
                return std::nullopt;
        }
    }
    for (const QUuid& tableID : step.oldSheetRecordIDs.keys() + step.newSheetRecordIDs.keys()
            + step.oldSheetRowCountHints.keys() + step.newSheetRowCountHints.keys()) {
        if (removals.tables.contains(tableID))
            return std::nullopt;
    }
    remapWidths(moved.oldColumnWidths, active);
    remapWidths(moved.newColumnWidths, active);
    for (std::optional<qint64>* count : { &moved.oldColumnCountHint, &moved.newColumnCountHint }) {
        if (*count)
            *count = std::max<qint64>(1, active.count(**count));
    }
    for (std::optional<SheetCommand::FieldSetup>* field : { &moved.oldFieldSetup, &moved.newFieldSetup }) {
        if (!*field)
            continue;
        const std::optional<qint64> column = active.column((*field)->column);
        if (!column)
            return std::nullopt;
        (*field)->column = *column;
    }
    if (touchesRemovedField(step.oldLinkReplacements, removals.fields)
        || touchesRemovedField(step.newLinkReplacements, removals.fields))
        return std::nullopt;
    if (!columnChangesKept(step.columnChanges, removals)
        || (moved.rowChange && !remapRowChange(*moved.rowChange, removals)))
        return std::nullopt;
    return moved;
}

QList<SheetCommand> UndoStepRemapping::keptSteps(const QList<SheetCommand>& steps, const Removals& removals)
{
    QList<SheetCommand> kept;
    for (qsizetype index = steps.size() - 1; index >= 0; --index) {
        std::optional<SheetCommand> step = remapped(steps.at(index), removals);
        if (!step)
            break;
        kept.prepend(std::move(*step));
    }
    return kept;
}

} // namespace zavovoz
