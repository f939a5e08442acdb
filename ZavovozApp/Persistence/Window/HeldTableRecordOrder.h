#pragma once
// A view's whole record order as a table's data source holds it: the records read from the
// file, or, for a table whole in memory, the records' places among the table's records (row -
// first record row) with the record IDs they index. Places are never turned into a record
// entry each: a million of them take tens of milliseconds to make and to free.
// A value on shared containers; copy freely, any thread.

#include "Persistence/Window/TableRecordOrder.h"

#include <QList>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

namespace zavovoz {

struct HeldTableRecordOrder {
    QUuid tableID;
    std::optional<TableRecordOrder> records;
    std::shared_ptr<const std::vector<qint32>> places;
    QList<QUuid> recordIDs; // of the table the places index

    qsizetype size() const;
    // The record at a position of the order; none past its end.
    std::optional<QUuid> recordAt(qsizetype position) const;
    // The position of a record in the order; none when the view does not show it.
    std::optional<qsizetype> positionOf(const QUuid& recordID) const;
};

} // namespace zavovoz
