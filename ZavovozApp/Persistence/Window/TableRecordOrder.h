#pragma once
// Every live record of a table that passes a view's filters, in the view's sort order, with
// what a window row needs of the record itself; pages of the view are slices of it.
// A value on implicitly shared containers; copy freely, any thread.

#include <QDateTime>
#include <QList>
#include <QUuid>

namespace zavovoz {

struct TableOrderedRecord {
    QUuid id;
    double orderIndex = 0.0;
    QDateTime createdAt;
    QDateTime updatedAt;
};

struct TableRecordOrder {
    QUuid tableID;
    QList<TableOrderedRecord> records;
};

} // namespace zavovoz
