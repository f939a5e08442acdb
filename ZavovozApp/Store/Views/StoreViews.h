#pragma once
// The store's views of the active table: choosing, creating, renaming and deleting views,
// their configuration edits, the visible grid with its display positions and the table's row
// window, the field choices of the board views, the filter prefill of new records and the
// change of a column's type. Reached through SpreadsheetStore::views().
// Owned by its store; main thread only.

#include "Model/SelectOption.h"
#include "Store/Editing/CellEditValues.h"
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

    // Typing the first value into a record row without data: each active equals filter of
    // the active view on another column puts its trimmed value into that column's cell of
    // the row when its raw text is empty (`sheet` changed in place). The maps hold what the
    // filled cells were and are; both are empty when the row is not a record row or already
    // holds data. Called before the edited cell is written.
    CellEditValues::Snapshots prefillFilterValues(qint64 row, qint64 column, SpreadsheetSheet& sheet) const;
    // Passes the edit gate, then gives the active table's column the type with its default
    // options (select options gathered from the values, whose cells are rewritten), publishes
    // the table for a full save and says "Changed column type". No undo step.
    void changeColumnType(SheetColumnType type, qint64 column);
    // The options a column starts with as a single or multiple select: its data rows' labels
    // in order, each once by folded label, with fresh ids and no colours; none for other types.
    static QList<SelectOption> initialSelectOptions(qint64 column, SheetColumnType type, const SpreadsheetSheet& sheet);
    // Each data cell of a select column holds its labels matched to the options (options
    // added for new labels), joined with ", "; a cell left without labels is removed.
    static void normalizeSelectCells(qint64 column, SpreadsheetSheet& sheet);

private:
    SpreadsheetStore& m_store;

    // --- filter prefill and column type change: helpers ---
    std::optional<FieldOptions> columnTypeOptions(
        SheetColumnType type, qint64 column, const SpreadsheetSheet& table) const;

    // --- state of the visible grid ---
    std::optional<VisibleGridCache> m_visibleGridCache;
};

} // namespace zavovoz
