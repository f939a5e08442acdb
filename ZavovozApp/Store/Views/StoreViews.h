#pragma once
// The store's views of the active table: choosing, creating, renaming and deleting views,
// their configuration edits, the visible grid with its display positions and the table's row
// window, the field choices of the board views, the filter prefill of new records and the
// change of a column's type. Reached through SpreadsheetStore::views().
// Owned by its store; main thread only.

#include "Store/Views/VisibleGridCache.h"

#include <QString>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

class StoreViews {
public:
    explicit StoreViews(SpreadsheetStore& store)
        : m_store(store)
    {
    }

    // --- view management and configuration edits ---

    // --- the visible grid, grid positions and field choices ---

    // The grid of the active view of the active table for the current revisions; rebuilt only
    // when it is stale.
    const VisibleGridCache& visibleGridCache();
    // The cache slot becomes empty; the next read rebuilds.
    void dropVisibleGridCache();
    // The kanban board, gallery and calendar states and their keys become absent.
    void invalidateRecordViewCaches();

    // --- filter prefill and column type change ---

private:
    SpreadsheetStore& m_store;

    // --- state of the visible grid ---
    std::optional<VisibleGridCache> m_visibleGridCache;
};

} // namespace zavovoz
