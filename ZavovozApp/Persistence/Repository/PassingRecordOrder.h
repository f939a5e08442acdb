#pragma once
// The whole order of a view whose one filter its field's index answers, read without testing
// each record against the passing set in SQL: the passing records' ids are read from the
// index once, the table's live records are read in one pass (or looked up by id while few
// pass), and those that pass are ordered here as the view's page statement orders them. And
// the records' rows by id and their order, which the head reader shares.
// Synchronous on the caller's connection and thread; holds nothing.

#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Window/TableRecordOrder.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SqliteConnection;

// Records' stored rows, each with its id as stored.
struct StoredRecordRows {
    QList<TableOrderedRecord> records;
    QList<QByteArray> idTexts;
    // Every id is stored as text and every order index as a number, so that the order made
    // here compares them as SQLite does.
    bool plainlyStored = true;
};

class PassingRecordOrder {
public:
    PassingRecordOrder() = delete;

    // The records of TableRecordOrderReader::read in its order, for one filter whose field's
    // index gives the records that pass, without sorts or under sorts that RecordKeyOrder
    // orders (the texts of the link and lookup fields they name prepared by
    // TableRecordOrderReader::prepareDerivedTexts). None where that does not hold: the view's
    // statements read it then.
    static std::optional<QList<TableOrderedRecord>> read(const QUuid& tableID, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& fieldsByColumn,
        SqliteConnection& connection);
    // The live records of the table among `ids` (as stored), in no order.
    static StoredRecordRows liveRecords(
        const QUuid& tableID, const QList<QByteArray>& ids, SqliteConnection& connection);
    // `rows` in the table's order: by order index, ties by id as stored.
    static QList<TableOrderedRecord> inRecordOrder(const StoredRecordRows& rows);
};

} // namespace zavovoz
