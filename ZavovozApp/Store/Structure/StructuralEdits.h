#pragma once
// Changing the shape of the active table: moving a row, inserting a field column, deleting
// rows and field columns. Each rewrites a copy of the table, commits it in one fixed sequence
// and records one undo step; deletes in a project with linked-record fields are written to
// the project database at once. Reached through SpreadsheetStore::structure().
// Owned by its store; main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Context/ColumnStructureChange.h"
#include "Store/Context/SheetCommand.h"
#include "Store/Context/TableRow.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class StructuralEdits {
public:
    StructuralEdits(StoreContext& store, StoreAreas& areas);
    StructuralEdits(const StructuralEdits&) = delete;
    StructuralEdits& operator=(const StructuralEdits&) = delete;

    // --- the shared commit and persistence after deletes ---

    // What an operation hands to the commit: the rewritten copy of the active table, the
    // addresses passed on to the formulas of other tables (none: no other table is updated),
    // where the selection goes, the undo step and the status text.
    struct Commit {
        SpreadsheetSheet table;
        std::optional<QSet<CellAddress>> changedAddresses;
        CellRange selection;
        SheetCommand command;
        QString statusText;
    };
    // Identifiers sized, formulas recomputed, the table stored, the selection and formula bar
    // moved, a full save marked, the project dirty, the undo step recorded, the status set.
    void commitStructuralEdit(Commit commit);

    // Whether the background engine may write the delete; a link that reads what was deleted
    // needs the synchronous save so that the reload sees the repaired links at once.
    enum class EngineUse { allowed, notAllowed };
    struct DeletePersistence {
        EngineUse engine = EngineUse::notAllowed;
        QString savingMessage;
        QString statusText;
        SpreadsheetSheet beforeTable; // the active table as it was before the delete
        QList<CellAddress> changedAddresses;
        qint64 selectedRow = 1; // the row the selection is clamped to after a reload
    };
    // Writes a delete of a library project to its database: a save-and-reload command for the
    // engine when allowed and accepted, else a save at once and a reload from the file.
    void persistAfterDelete(const DeletePersistence& persistence);

    // --- rows ---

    // The status text of a move or delete that would move or delete the header row.
    static const QString headerRowRefusal;
    // Rows are the table's own (StoreSelection::tableRows makes them from the rows a view shows).
    // Moves row `from` to row `to` (`to` is clamped into the table, a `from` outside it moves
    // nothing). Refused while the active view filters or sorts, and for the header row.
    void moveRows(TableRow from, TableRow to);
    // Deletes the given rows (any order, repeats allowed; rows outside the table are dropped);
    // refused when it includes the header row. In a project with linked-record fields the
    // delete is written to the database at once (or, in a cloud project, the links to the
    // deleted records are cleaned up). The selection goes to the top-most place the grid
    // showed one of them at.
    void deleteRows(const QList<TableRow>& rows);

    // --- field columns ---
    // Opens a field column of `type` at `position` (clamped into 1..count + 1) of the active
    // table, named `name` when it is not blank, and returns its column. The caller asks the
    // edit gate first.
    qint64 insertRowsOrColumns(qint64 position, const std::optional<QString>& name, SheetColumnType type);
    // Deletes the field of `column` of the active table; a column outside the table deletes
    // nothing. A link field goes with its inverse fields and their lookups, without undo.
    void deleteColumn(qint64 column);
    // Each column of the table once, from the highest; "Deleted N columns from sheet".
    void deleteColumns(const QList<qint64>& columns);

private:
    // deleteColumn after the edit gate said yes.
    void deleteFieldColumn(qint64 column);
    void deleteLinkedField(const QUuid& fieldID);

    StoreContext& m_store;
    StoreAreas& m_areas;
};

} // namespace zavovoz
