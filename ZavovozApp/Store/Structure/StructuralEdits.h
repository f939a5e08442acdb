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
#include "Store/Undo/ColumnStructureChange.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

class StructuralEdits {
public:
    explicit StructuralEdits(SpreadsheetStore& store);
    StructuralEdits(const StructuralEdits&) = delete;
    StructuralEdits& operator=(const StructuralEdits&) = delete;

    // --- the shared commit and persistence after deletes ---

    // --- rows ---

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
    // Stores the rewritten active table and records the field column step `change`.
    void commitColumnChange(SpreadsheetSheet table, const ColumnStructureChange& change, const QString& actionName,
        const CellAddress& selected, const CellRange& range, const std::optional<QSet<CellAddress>>& changed);

    SpreadsheetStore& m_store;
};

} // namespace zavovoz
