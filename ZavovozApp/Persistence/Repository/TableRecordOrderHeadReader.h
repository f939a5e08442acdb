#pragma once
// Reads the head of a view's record order from indexes, without the whole order: without
// filters and sorts, the records in the order of the table's record index up to the rows asked
// for; under a sort whose first field is a number or keys its texts as text, the records in
// the order of the field's typed or text key index up to the rows asked for; under filters
// that their fields' indexes answer, the records that pass, which it then orders whole while
// they are few; under one such filter that many pass, the records in the order above that
// pass it, each tested on its own cell, counted in the filter's index. Each record and its
// place are those of TableRecordOrderReader::read for the same file.
// Synchronous on the caller's connection and thread; holds nothing.

#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Window/TableRecordOrder.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SqliteConnection;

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
};

} // namespace zavovoz
