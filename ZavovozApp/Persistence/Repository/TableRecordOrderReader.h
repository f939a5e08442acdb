#pragma once
// Reads a view's whole record order once and the windows of that order, each equal to the
// window read through the view's own page statement; and the steps both roads share.
// Synchronous on the caller's connection and thread; holds nothing.

#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Persistence/Window/TableRecordOrder.h"

#include <QList>
#include <QMap>
#include <QUuid>

namespace zavovoz {

class SqliteConnection;
class SqliteRow;

class TableRecordOrderReader {
public:
    // Every live record of the table that passes `filters`, in the order of `sorts`.
    static TableRecordOrder read(const QUuid& tableID, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, SqliteConnection& connection);
    // The rows from..<to of `order` (negative `from` reads from 0) with their display cells;
    // the rows of an order computed in memory take their order index and times from the file,
    // and their stored fields' cells from `table` when given: the table that order came from.
    static TableDataWindow window(const TableRecordOrder& order, qint64 from, qint64 to, SqliteConnection& connection,
        const SpreadsheetSheet* table = nullptr);
    // The window of `records` read from the file, the first at `offset` of a view of
    // `totalCount` records.
    static TableDataWindow window(const QUuid& tableID, const QList<TableOrderedRecord>& records, qint64 offset,
        qint64 totalCount, SqliteConnection& connection);

    // Puts the texts of the link and lookup fields that `filters` and `sorts` name, for every
    // live record of the table, where the view's statements read them (a temporary table of
    // the connection).
    static void prepareDerivedTexts(const QUuid& tableID, const QList<StoredField>& fields,
        const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts, SqliteConnection& connection);
    // A window of the table with its fields listed and no rows.
    static TableDataWindow windowWithFields(const QUuid& tableID, const QList<StoredField>& fields);
    // The 1-based column numbers of `fields` in their order.
    static QMap<qint64, StoredField> fieldsByColumn(const QList<StoredField>& fields);
    // A row of a page statement: id, order_index, created_at, updated_at.
    static TableOrderedRecord orderedRecord(const SqliteRow& row);
    // Replaces each of `records` that the file holds by its stored row.
    static void readRecordRows(QList<TableOrderedRecord>& records, SqliteConnection& connection);
    // Appends `records` to the window's rows, numbered from its offset, with their cells: the
    // stored fields' from `storedCells` when given, else from the file.
    static void fillRows(TableDataWindow& window, const QList<StoredField>& fields,
        const QList<TableOrderedRecord>& records, SqliteConnection& connection,
        const QHash<QUuid, QHash<QUuid, Cell>>* storedCells = nullptr);
};

} // namespace zavovoz
