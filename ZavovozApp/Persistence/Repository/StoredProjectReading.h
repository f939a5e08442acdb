#pragma once
// The loader's read of a whole project: the stored model, where by default only the records of
// tables that link fields point to carry their cells (the linked-record texts read those), and
// each table built with its cells read straight into the table's cell blocks. A per-record
// cell map for every record of a large table would cost more than the rest of the load together.
// Functions on the caller's connection and thread.

#include "Model/SpreadsheetSheet.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/StoredCellPlacement.h"
#include "Persistence/Stored/StoredProjectModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>
#include <functional>

namespace zavovoz {

class StoredProjectReading {
public:
    StoredProjectReading() = delete;

    enum class RecordCells { ofLinkTargets, ofEveryTable };

    struct Result {
        StoredProjectModel model;
        QSet<QUuid> tablesWithRecordCells;
    };

    static Result read(SqliteConnection& connection, RecordCells recordCells = RecordCells::ofLinkTargets);
    // The cells rows of a table, read as StoredCell::fromRow reads them.
    static QList<StoredCell> loadCells(const QUuid& tableID, SqliteConnection& connection);
    // The table built from its stored rows and the given cells (those of the table's records).
    static SpreadsheetSheet materialize(
        const StoredTable& table, const StoredProjectModel& model, const QList<StoredCell>& cells);
    // A table of a read project: from its records' cells where they carry them, else with its
    // cells read in one query, each row placed in the table's cell blocks as it arrives.
    static SpreadsheetSheet materialize(const StoredTable& table, const Result& read, SqliteConnection& connection);

private:
    using CellFill = std::function<void(const StoredCellPlacement&, SpreadsheetSheet::CellMap&)>;
    static SpreadsheetSheet build(const StoredTable& table, const StoredProjectModel& model, const CellFill& fill);
    static void placeCells(const QUuid& tableID, const StoredCellPlacement& placement, SqliteConnection& connection,
        SpreadsheetSheet::CellMap& cells);
};

} // namespace zavovoz
