#pragma once
// The queue of bulk edits for the table edit engine as the areas below the editing area use
// it: a new command, queueing it, and the full refresh after linked-record fields changed.
// Implemented by BulkTableEdits (reached through StoreAreas::tableEditQueue()); main thread
// only.

#include "Model/CellAddress.h"

#include <QList>
#include <QString>

namespace zavovoz {

struct TableEditCommand;
struct TableEditPublishContext;

class TableEditQueue {
public:
    virtual ~TableEditQueue() = default;

    // A command with a new operation id for the open project (which must be stored), made
    // against the current workbook, dirty set and workbook revision; the caller sets its kind,
    // changed addresses and status text.
    virtual TableEditCommand newCommand() const = 0;
    // Queues the command behind the saves queued before it, with the progress banner showing
    // `progressMessage`. False, and nothing happens, when the store has no table edit engine.
    virtual bool applyCellEdits(
        const TableEditCommand& command, const QString& progressMessage, const TableEditPublishContext& context)
        = 0;
    // A full save and reload after linked-record fields changed; true when it was queued.
    virtual bool refreshLinkedRecords(const QString& statusText, const QList<CellAddress>& changedAddresses) = 0;
};

} // namespace zavovoz
