#pragma once
// Reads the head of a view's record order from indexes, without the whole order: without
// filters and sorts, the records in the order of the table's record index up to the rows asked
// for; under a sort whose first field is a number or keys its texts as text, the records in
// the order of the field's typed or text key index up to the rows asked for; under filters
// that their fields' indexes answer, the records that pass, which it then orders whole while
// they are few; under one such filter that many pass, the records in the order above that
// pass it, each tested on its own cell, counted in the filter's index. Each record and its
// place are those of TableRecordOrderReader::read for the same file. Without filters, a stretch
// further down such an order, stepped to in the same indexes.
// Synchronous on the caller's connection and thread; holds nothing.

#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Window/TableRecordOrder.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SqliteConnection;

// The records at offset..<offset + records.size() of a view's order.
struct TableRecordOrderSlice {
    QList<TableOrderedRecord> records;
    qint64 offset = 0;
    qint64 totalCount = 0; // the records that pass the view's filters
};

struct TableRecordOrderHead {
    // The first records of the order, at least as many as asked for unless fewer pass; every
    // record that passes when `whole`.
    TableRecordOrder order;
    qint64 totalCount = 0; // the records that pass the view's filters
    bool whole = false;
};

class TableRecordOrderHeadReader {
public:
    TableRecordOrderHeadReader() = delete;

    // The head of at least `rows` records; none where the indexes do not give it (then the
    // whole order is read).
    static std::optional<TableRecordOrderHead> read(const QUuid& tableID, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, qint64 rows, SqliteConnection& connection);
    // The records at from..<to (from raised to 0, to lowered to the table's records) of a view
    // without filters, stepped to in the index of the table's order or of the first sort's
    // field without reading the records before them; none where the index does not give those
    // rows: past the cells that field's index orders, in a table that holds deleted records,
    // or where records that tie on the index's key run over the rows stepped over.
    static std::optional<TableRecordOrderSlice> readSlice(const QUuid& tableID, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, qint64 from, qint64 to, SqliteConnection& connection);
};

} // namespace zavovoz
