#pragma once
// A column's order brought to an edit of many of its records at once: the records whose keys
// changed leave it in one pass, then enter it in one pass at the places their new keys give,
// each found by a search that goes on from where the one before it ended. The same order, runs
// of equal keys and starts of each kind of key as moving the records one at a time or building
// the order from the cells, in a pass over the order instead of one a record.
// Pure; any thread.

#include "Persistence/Window/SheetSortIndexes.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <vector>

namespace zavovoz {

class ColumnOrderMerge {
public:
    ColumnOrderMerge() = delete;

    // The first byte of a sort key says its kind: a value read from the text, a text, or empty.
    static constexpr char textKeyClass = 0x02;
    static constexpr char emptyKeyClass = char(0xFF);

    // A record's sort key in one content of the table, by its place (row - first record row).
    using KeyOfPlace = std::function<QByteArray(qint32)>;

    // `order` with the records of `leaving` (in it by their keys in `keyBefore`) taken out and
    // those of `entering` put in by their keys in `keyAfter`; every other record of it has the
    // same key in both. `places` is one past the largest place. None where a leaving record is
    // not in the order where its key puts it.
    static std::optional<SheetSortIndexes::ColumnOrder> moved(const SheetSortIndexes::ColumnOrder& order,
        qsizetype places, const std::vector<qint32>& leaving, const KeyOfPlace& keyBefore,
        const std::vector<qint32>& entering, const KeyOfPlace& keyAfter);
};

} // namespace zavovoz
