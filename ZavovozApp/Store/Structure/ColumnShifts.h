#pragma once
// How the per-column state of a table follows its columns when one is inserted, moved or
// deleted: maps keyed by 1-based column number, the position lists, and the column references
// of a view. Each value keeps its identity; only its key changes (or the entry is dropped).
// Pure functions, except that a view's insert shift stamps its updatedAt; any thread.

#include "Model/SheetView.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QUuid>

namespace zavovoz {

class ColumnShifts {
public:
    // Every key k >= column becomes k + 1.
    template <class V> static QMap<qint64, V> shiftingColumnsForInsert(const QMap<qint64, V>& map, qint64 column)
    {
        QMap<qint64, V> shifted;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            shifted.insert(it.key() >= column ? it.key() + 1 : it.key(), it.value());
        return shifted;
    }

    // The entry of `column` goes; every key k > column becomes k - 1.
    template <class V> static QMap<qint64, V> shiftingColumnsForDelete(const QMap<qint64, V>& map, qint64 column)
    {
        QMap<qint64, V> shifted;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.key() == column)
                continue;
            shifted.insert(it.key() > column ? it.key() - 1 : it.key(), it.value());
        }
        return shifted;
    }

    // The keys as they stand after the column at `from` moved to `to`.
    template <class V>
    static QMap<qint64, V> remappingColumnsForMove(const QMap<qint64, V>& map, qint64 from, qint64 to)
    {
        QMap<qint64, V> moved;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            moved.insert(columnAfterMove(it.key(), from, to), it.value());
        return moved;
    }

    static QMap<qint64, double> remappingViewColumnWidthsForMove(
        const QMap<qint64, double>& widths, qint64 from, qint64 to);
    // One key of a move: a key below 1 counts as 1; the result is at least 1.
    static qint64 columnAfterMove(qint64 column, qint64 from, qint64 to);

    // The indexes as a list in the set's iteration order, each one at or above `column`
    // increased by one.
    static QList<qint64> shiftedColumnIndexes(const QSet<qint64>& indexes, qint64 column);

    // The view with every column reference shifted for a column inserted at `column`, and
    // updatedAt now.
    static SheetView insertingColumns(const SheetView& view, qint64 column);

    // Moves one element (0-based indices); nothing happens for from == to, to > count,
    // from >= count or a negative index. to == count moves the element to the end.
    static void movingElement(QList<QUuid>& list, qsizetype from, qsizetype to);
};

} // namespace zavovoz
