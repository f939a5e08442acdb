#pragma once
// The store's bulk edits of a project kept in the project database: the one entry that queues
// a described edit for the table edit engine, the batch roads of a multi-row paste, the full
// refresh after linked-record fields changed, and running, publishing, merging, cancelling and
// failing the queued jobs. Reached through SpreadsheetStore::bulkEdits().
// Owned by its store; main thread only.

#include "Model/CellAddress.h"
#include "Store/Editing/Engine/TableEditCommand.h"
#include "Store/Editing/Engine/TableEditCommandKind.h"
#include "Store/Editing/Engine/TableEditPublishContext.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zavovoz {

class SpreadsheetStore;

// Whether a paste of several rows at A1 may make the table's first row its header row: only
// rows pasted at a cell may; fills and values spread over a selection never do.
enum class HeaderRowSwitch { never, allowed };

// What a paste hands to a batch road: the pasted texts row by row, the cell each text goes
// to (same nesting), where the paste starts, the status text the caller wants shown and
// whether the paste records an undo step.
struct PasteInput {
    QList<QStringList> rows;
    QList<QList<CellAddress>> targets;
    qint64 anchorRow = 1;
    qint64 anchorColumn = 1;
    QString statusText;
    RegisterUndo registerUndo = RegisterUndo::yes;
    HeaderRowSwitch headerRowSwitch = HeaderRowSwitch::never;
};

class BulkTableEdits {
public:
    explicit BulkTableEdits(SpreadsheetStore& store)
        : m_store(store)
    {
    }

    // Queues the command for the engine behind the saves queued before it, after cancelling
    // the work it makes stale, with the progress banner showing `progressMessage`. False, and
    // nothing happens, when the store has no table edit engine.
    bool applyCellEdits(
        const TableEditCommand& command, const QString& progressMessage, const TableEditPublishContext& context);
    // The batch roads of a multi-row paste: plain values, or values that touch linked-record
    // cells. True when the road took the paste; false leaves everything as it was and the
    // caller applies the paste in memory.
    bool pasteCellValuesThroughEngine(const PasteInput& input);
    bool pasteMixedValuesThroughEngine(const PasteInput& input);
    // A full save and reload after linked-record fields changed; true when it was queued.
    bool refreshLinkedRecords(const QString& statusText, const QList<CellAddress>& changedAddresses);

private:
    SpreadsheetStore& m_store;
};

} // namespace zavovoz
