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

// An order computed from the table in memory numbers its records by their place and knows
// no record times: a window of it reads both from the file with its rows.
enum class TableRecordOrderSource { file, memory };

struct TableRecordOrder {
    QUuid tableID;
    QList<TableOrderedRecord> records;
    TableRecordOrderSource source = TableRecordOrderSource::file;
};

} // namespace zavovoz
