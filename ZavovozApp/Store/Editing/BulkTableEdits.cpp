#include "Store/Editing/BulkTableEdits.h"

namespace zavovoz {

bool BulkTableEdits::applyCellEdits(const TableEditCommand&, const QString&, const TableEditPublishContext&)
{
    return false;
}

bool BulkTableEdits::pasteCellValuesThroughEngine(const PasteInput&) { return false; }

bool BulkTableEdits::pasteMixedValuesThroughEngine(const PasteInput&) { return false; }

bool BulkTableEdits::refreshLinkedRecords(const QString&, const QList<CellAddress>&) { return false; }

} // namespace zavovoz
