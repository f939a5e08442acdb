#pragma once
// What changed in an open project since its last save, as the savers read it: the one table
// concerned, its changed and deleted cell addresses, whether views, fields or records changed,
// and the two flags that ask for a full rewrite. The store marks it; the savers only read it.
// A value on implicitly shared sets; copy freely, any thread.

#include "Model/CellAddress.h"

#include <QSet>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct ProjectDirtySet {
    std::optional<QUuid> tableID;
    QSet<CellAddress> changedCells;
    QSet<CellAddress> deletedCells;
    // Of the two above, the cells that only a formula's recomputation changed: written, but
    // their records are not stamped as updated, since nobody edited them.
    QSet<CellAddress> recomputedCells;
    QSet<QUuid> changedViews; // the savers read only whether it is empty
    QSet<QUuid> changedFields;
    QSet<QUuid> changedRecords; // the savers read only whether it is empty
    bool requiresFullSave = false;
    bool containsCrossTableChanges = false;

    // Nothing marked: no full save asked for and every set empty.
    bool isEmpty() const
    {
        return !requiresFullSave && changedCells.isEmpty() && deletedCells.isEmpty() && changedViews.isEmpty()
            && changedFields.isEmpty() && changedRecords.isEmpty();
    }

    friend bool operator==(const ProjectDirtySet&, const ProjectDirtySet&) = default;
};

} // namespace zavovoz
