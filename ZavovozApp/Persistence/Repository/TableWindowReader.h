#pragma once
// Reads one page of a table for the grid: the live records that pass a view's filters, in the
// view's sort order, with display-ready cells. Only the page's records and cells are read.
// Stateless; runs synchronously on the caller's connection and thread, and throws on failure.

#include "Model/Cell.h"
#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Window/TableDataWindow.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QUuid>

namespace zavovoz {

class SqliteConnection;
struct StoredField;

class TableWindowReader {
public:
    // `from` is the first row wanted (negative reads from 0), `to` the end row, exclusive.
    static TableDataWindow loadTableDataWindow(const QUuid& tableID, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, qint64 from, qint64 to, SqliteConnection& connection);

    // Display cells of the page's records by record and field, in two steps: the cells of the
    // stored rows, as the file holds them,
    static QHash<QUuid, QHash<QUuid, Cell>> loadStoredCells(
        const QList<QUuid>& recordIDs, const QList<StoredField>& fields, SqliteConnection& connection);
    // then the texts link, lookup and record time fields derive, in place of any stored cell;
    // recordTimes holds each record's (created, updated) times.
    static void putDerivedCells(QHash<QUuid, QHash<QUuid, Cell>>& cells, const QList<QUuid>& recordIDs,
        const QList<StoredField>& fields, const QHash<QUuid, QPair<QDateTime, QDateTime>>& recordTimes,
        SqliteConnection& connection);
};

} // namespace zavovoz
