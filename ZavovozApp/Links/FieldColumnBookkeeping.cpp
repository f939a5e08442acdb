/*
 * Shifts everything that refers to a table column by its 1-based number when one column is opened
 * or closed. Small templates rebuild the column-keyed maps and the rule lists, the view functions
 * apply them to one view, and the table functions apply both to the cells, column maps, field ids
 * and views of a table. Field ids are a plain list in column order, so column c sits at position c
 * - 1 there. The workbook overloads change a copy of the table and store it back in one
 * assignment.
 */
#include "Links/FieldColumnBookkeeping.h"

#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QUuid>

#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

// Column-keyed maps of tables and views shift the same way; the value type is irrelevant.
template <typename Map> Map shiftedKeysForInsert(const Map& map, qint64 column)
{
    // Built as a new map, because moving keys in place could overwrite an entry not yet moved.
    // Inserting at 3 turns the keys 1, 3, 4 into 1, 4, 5, so the new column 3 starts without an
    // entry.
    Map shifted;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        shifted.insert(it.key() >= column ? it.key() + 1 : it.key(), it.value());
    return shifted;
}

template <typename Map> Map shiftedKeysForRemove(const Map& map, qint64 column)
{
    Map shifted;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The removed column's entry must go, since the entry of the next column takes over its
        // key. Removing 3 from the keys 1, 3, 4 leaves 1 and 3, where 3 is the former 4.
        if (it.key() == column)
            continue;
        shifted.insert(it.key() > column ? it.key() - 1 : it.key(), it.value());
    }
    return shifted;
}

template <typename Rules> Rules rulesForInsert(Rules rules, qint64 column)
{
    for (auto& rule : rules) {
        // A rule on the insertion column itself moves too, because the column it was made for is
        // pushed right.
        if (rule.column >= column)
            rule.column += 1;
    }
    return rules;
}

template <typename Rules> Rules rulesForRemove(const Rules& rules, qint64 column)
{
    Rules kept;
    kept.reserve(rules.size());
    // Each rule is copied before its column changes, so the caller's list stays as it was.
    for (auto rule : rules) {
        if (rule.column == column)
            continue;
        if (rule.column > column)
            rule.column -= 1;
        kept.append(rule);
    }
    return kept;
}

} // namespace

SheetView FieldColumnBookkeeping::insertingColumn(const SheetView& view, qint64 column)
{
    SheetView adjusted = view;
    adjusted.filters = rulesForInsert(view.filters, column);
    adjusted.sorts = rulesForInsert(view.sorts, column);
    QSet<qint64> hidden;
    hidden.reserve(view.hiddenColumns.size());
    for (qint64 number : view.hiddenColumns)
        hidden.insert(number >= column ? number + 1 : number);
    adjusted.hiddenColumns = hidden;
    // Existing numbers keep their sequence and the new column gets no place in it: inserting
    // column 2 turns the order 3, 1, 2 into 4, 1, 3.
    for (qint64& number : adjusted.columnOrder) {
        if (number >= column)
            number += 1;
    }
    adjusted.columnWidths = shiftedKeysForInsert(view.columnWidths, column);
    adjusted.updatedAt = TimeStamps::now();
    return adjusted;
}

SheetView FieldColumnBookkeeping::removingColumn(const SheetView& view, qint64 column)
{
    SheetView adjusted = view;
    adjusted.filters = rulesForRemove(view.filters, column);
    adjusted.sorts = rulesForRemove(view.sorts, column);
    QSet<qint64> hidden;
    hidden.reserve(view.hiddenColumns.size());
    for (qint64 number : view.hiddenColumns) {
        if (number != column)
            hidden.insert(number > column ? number - 1 : number);
    }
    adjusted.hiddenColumns = hidden;
    QList<qint64> order;
    order.reserve(view.columnOrder.size());
    // Removing column 2 turns the order 3, 1, 2 into 2, 1.
    for (qint64 number : view.columnOrder) {
        if (number != column)
            order.append(number > column ? number - 1 : number);
    }
    adjusted.columnOrder = order;
    adjusted.columnWidths = shiftedKeysForRemove(view.columnWidths, column);
    adjusted.updatedAt = TimeStamps::now();
    return adjusted;
}

void FieldColumnBookkeeping::insertColumn(SpreadsheetSheet& table, qint64 column)
{
    SheetCells cells = table.cells();
    cells.insertColumn(column, {});
    table.setCells(std::move(cells));
    table.setColumnWidths(shiftedKeysForInsert(table.columnWidths(), column));
    table.setColumnTypes(shiftedKeysForInsert(table.columnTypes(), column));
    table.setFieldOptions(shiftedKeysForInsert(table.fieldOptions(), column));
    table.setFieldNames(shiftedKeysForInsert(table.fieldNames(), column));
    // The new column owns a fresh id; the ids of the columns it pushes right move with them.
    QList<QUuid> fieldIDs = table.fieldIDs();
    // Column 2 gives position 1. With three ids, column 9 is clamped to position 3, which appends
    // the id instead of inserting out of range.
    const qsizetype position = qBound<qsizetype>(0, column - 1, fieldIDs.size());
    fieldIDs.insert(position, UuidText::createOrdered());
    table.setFieldIDs(std::move(fieldIDs));
    for (SheetView& view : table.mutableViews())
        view = insertingColumn(view, column);
    table.setColumnCountHint(table.columnCountHint() + 1);
    table.ensureStableIdentifiers();
}

SheetCells FieldColumnBookkeeping::removeColumn(SpreadsheetSheet& table, qint64 column)
{
    SheetCells cells = table.cells();
    SheetCells removed = cells.takeColumn(column);
    table.setCells(std::move(cells));
    table.setColumnWidths(shiftedKeysForRemove(table.columnWidths(), column));
    table.setColumnTypes(shiftedKeysForRemove(table.columnTypes(), column));
    table.setFieldOptions(shiftedKeysForRemove(table.fieldOptions(), column));
    table.setFieldNames(shiftedKeysForRemove(table.fieldNames(), column));
    // A column beyond the known field ids has no id to remove, and removeAt needs a valid
    // position.
    if (column >= 1 && column - 1 < table.fieldIDs().size()) {
        QList<QUuid> fieldIDs = table.fieldIDs();
        fieldIDs.removeAt(column - 1);
        table.setFieldIDs(std::move(fieldIDs));
    }
    for (SheetView& view : table.mutableViews())
        view = removingColumn(view, column);
    table.setColumnCountHint(std::max<qint64>(table.columnCountHint() - 1, 1));
    table.ensureStableIdentifiers();
    return removed;
}

void FieldColumnBookkeeping::insertColumn(Workbook& workbook, qsizetype sheetIndex, qint64 column)
{
    SpreadsheetSheet table = workbook.sheets().at(sheetIndex);
    insertColumn(table, column);
    workbook.mutableSheets()[sheetIndex] = std::move(table);
}

void FieldColumnBookkeeping::removeColumn(Workbook& workbook, qsizetype sheetIndex, qint64 column)
{
    // The table in the workbook stays unchanged until the assignment below. The removed cells that
    // the inner call returns are dropped here; a caller that needs them uses the table overload.
    SpreadsheetSheet table = workbook.sheets().at(sheetIndex);
    removeColumn(table, column);
    workbook.mutableSheets()[sheetIndex] = std::move(table);
}

} // namespace zavovoz
