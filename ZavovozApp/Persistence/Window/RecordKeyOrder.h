#pragma once
// Sorts the records a view's filters pass into the order of the view's page statement, from
// keys read in one scan per sorted field: SQLite then neither computes a key per record
// inside the statement nor sorts the whole table by blobs.
// Synchronous on the caller's connection and thread; holds nothing.

#include "Model/ViewSortRule.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Window/TableRecordOrder.h"

#include <QByteArray>
#include <QList>
#include <QMap>

namespace zavovoz {

class SqliteConnection;

// Under sorts without filters the records with data go first; every record a filter passed
// holds data.
enum class DataFirst { no, yes };

// Where the keys are read from: one scan of each sorted field's cells, or the cells of the
// given records only (for a few records of a large table).
enum class KeyScope { wholeField, givenRecords };

class RecordKeyOrder {
public:
    RecordKeyOrder() = delete;

    // Whether `sorts` can be ordered here: none names a record time, and one at least reads
    // texts of a field.
    static bool applies(const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& fieldsByColumn);
    // `records` in the page statement's order; `idTexts` are their identifiers as stored.
    static QList<TableOrderedRecord> sorted(const QList<TableOrderedRecord>& records, const QList<QByteArray>& idTexts,
        const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& fieldsByColumn, DataFirst dataFirst,
        SqliteConnection& connection, KeyScope scope = KeyScope::wholeField);
};

} // namespace zavovoz
