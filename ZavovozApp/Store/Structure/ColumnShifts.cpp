/*
 * Renumbers 1-based column keys and reorders identifier lists; columnAfterMove holds the one move
 * rule, which the header's map template applies key by key.
 */
#include "Store/Structure/ColumnShifts.h"

#include "Links/FieldColumnBookkeeping.h"

#include <algorithm>

namespace zavovoz {

qint64 ColumnShifts::columnAfterMove(qint64 column, qint64 from, qint64 to)
{
    qint64 key = std::max<qint64>(column, 1);
    // Moving 2 to 4 turns key 2 into 4, 3 into 2 and 4 into 3; moving 4 to 2 turns 4 into 2, 2
    // into 3 and 3 into 4.
    if (key == from)
        key = to;
    else if (from < key && key <= to)
        key -= 1;
    else if (to <= key && key < from)
        key += 1;
    return std::max<qint64>(key, 1);
}

QMap<qint64, double> ColumnShifts::remappingViewColumnWidthsForMove(
    const QMap<qint64, double>& widths, qint64 from, qint64 to)
{
    return remappingColumnsForMove(widths, from, to);
}

QList<qint64> ColumnShifts::shiftedColumnIndexes(const QSet<qint64>& indexes, qint64 column)
{
    QList<qint64> shifted;
    shifted.reserve(indexes.size());
    for (qint64 index : indexes)
        shifted.append(index >= column ? index + 1 : index);
    return shifted;
}

SheetView ColumnShifts::insertingColumns(const SheetView& view, qint64 column)
{
    return FieldColumnBookkeeping::insertingColumn(view, column);
}

void ColumnShifts::movingElement(QList<QUuid>& list, qsizetype from, qsizetype to)
{
    const qsizetype count = list.size();
    if (from == to || to > count || from >= count || from < 0 || to < 0)
        return;
    const QUuid element = list.takeAt(from);
    // The list is one shorter after takeAt, so count - 1 is its end: with three elements, to == 3
    // inserts at 2.
    list.insert(std::min(to, count - 1), element);
}

} // namespace zavovoz
