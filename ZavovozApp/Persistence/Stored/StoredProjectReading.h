#pragma once
// The loader's read of a whole project: the stored model, where only the records of tables
// that link fields point to carry their cells (the linked-record texts read those), and every
// table's cells as one flat list from which its cells are placed. A per-record cell map for
// every record of a large table would cost more than the rest of the load together.
// Functions on the caller's connection and thread.

#include "Model/SpreadsheetSheet.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/StoredProjectModel.h"

#include <QHash>
#include <QList>
#include <QUuid>

namespace zavovoz {

class StoredProjectReading {
public:
    StoredProjectReading() = delete;

    struct Result {
        StoredProjectModel model;
        QHash<QUuid, QList<StoredCell>> cellsByTable; // every live cell, by table
    };

    static Result read(SqliteConnection& connection);
    // The cells rows of a table, read as StoredCell::fromRow reads them.
    static QList<StoredCell> loadCells(const QUuid& tableID, SqliteConnection& connection);
    // The table built from its stored rows and the given cells (those of the table's records).
    static SpreadsheetSheet materialize(
        const StoredTable& table, const StoredProjectModel& model, const QList<StoredCell>& cells);
};

} // namespace zavovoz
