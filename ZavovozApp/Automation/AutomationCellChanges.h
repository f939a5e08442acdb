#pragma once
// The cells that automations changed, per table: the old and the new content of each changed
// address (no value: no cell stood there). Both maps hold the same tables and, per table, the
// same addresses. A value; any thread.

#include "Model/Cell.h"
#include "Model/CellAddress.h"

#include <QHash>
#include <QMap>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationCellChanges {
    using TableCells = QMap<CellAddress, std::optional<Cell>>;
    QHash<QUuid, TableCells> oldCells;
    QHash<QUuid, TableCells> newCells;

    bool isEmpty() const { return oldCells.isEmpty() && newCells.isEmpty(); }

    friend bool operator==(const AutomationCellChanges&, const AutomationCellChanges&) = default;
};

} // namespace zavovoz
