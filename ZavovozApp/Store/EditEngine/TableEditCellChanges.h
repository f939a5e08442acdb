#pragma once
// What one cell step of a bulk edit did to the active table: every touched cell before and
// after, the text each applied descriptor stored (after the column's rules: a trimmed number,
// select labels as the options spell them) and the descriptors the rules refused, with the
// reason shown for a typed edit. A value; copy freely, any thread.

#include "Model/CellAddress.h"
#include "Store/Context/CellSnapshot.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct TableEditCellChanges {
    struct StoredValue {
        CellAddress address;
        QString value; // empty when the cell was emptied
        std::optional<QUuid> recordID; // the descriptor's, when it named them
        std::optional<QUuid> fieldID;
        friend bool operator==(const StoredValue&, const StoredValue&) = default;
    };
    struct Refusal {
        CellAddress address;
        QString reason;
        friend bool operator==(const Refusal&, const Refusal&) = default;
    };

    QHash<CellAddress, CellSnapshot> oldCells;
    QHash<CellAddress, CellSnapshot> newCells;
    QList<StoredValue> stored; // in descriptor order
    QList<Refusal> refused; // in descriptor order
};

} // namespace zavovoz
