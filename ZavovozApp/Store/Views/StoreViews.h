#pragma once
// The store's views of the active table: choosing, creating, renaming and deleting views,
// their configuration edits, the visible grid with its display positions and the table's row
// window, the field choices of the board views, the filter prefill of new records and the
// change of a column's type. Reached through SpreadsheetStore::views().
// Owned by its store; main thread only.

#include "Model/CellAddress.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Views/VisibleGridCache.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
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
    // None of these passes the edit gate (adding a Status field does) or records an undo step;
    // outcomes are reported in the status text. With no active table they do nothing.

    // The view of the active table becomes active; saved with the next save, none scheduled.
    void selectView(const QUuid& viewID);
    // A grid or gallery view copied from the active view; kanban and calendar are refused.
    void createView(SheetViewType type);
    // A kanban view grouped by the table's single-select field `groupFieldID`.
    void createKanbanView(const QUuid& groupFieldID);
    // A new "Status" single-select field, then a kanban view grouped by it; a full save.
    void addStatusFieldAndCreateKanbanView();
    // Every view but the default one may go; the default view then becomes active.
    void deleteView(const QUuid& viewID);
    // The trimmed name; a blank one changes nothing. Names need not be unique.
    void renameView(const QUuid& viewID, const QString& name);
    // `base`, or `base` followed by " 2", " 3", ...: the first that no view has (exact text).
    static QString uniqueViewName(const QString& base, const QList<SheetView>& views);
    // Puts a "Status" single-select field ("To do", "In progress", "Done") into the first unused
    // placeholder column of `table`, else a new last column, and recomputes its formulas; the
    // field's id, or none when the edit gate refuses (its text is then the status).
    std::optional<QUuid> addStatusField(SpreadsheetSheet& table);

    // The change mechanism: the change runs on the active view, whose updatedAt is renewed, the
    // table is published and the selection kept visible. No dirty mark, no status text.
    void updateActiveView(const std::function<void(SheetView&)>& change);
    void setActiveViewColumnWidth(double width, qint64 column);
    // The sorts become one ascending or descending rule on the column (at least 1).
    void sortActiveView(qint64 column, ViewSortDirection direction);
    void showAllFieldsInActiveView();
    void clearActiveViewSorts();

    // The edits: each is the change followed by finishViewEdit with its own status text.
    void setActiveViewSearchText(const QString& text);
    // A `contains` rule with no value (not yet in effect) on the column, else on the first
    // visible column.
    void addFilter(std::optional<qint64> column = std::nullopt);
    void updateFilter(const ViewFilterRule& rule);
    void removeFilter(const QUuid& id);
    // An ascending rule, sorting last, on the column, else on the first visible column not yet
    // sorted by.
    void addSort(std::optional<qint64> column = std::nullopt);
    void updateSort(const ViewSortRule& rule);
    void removeSort(const QUuid& id);
    void clearSorts();
    void sortByColumn(qint64 column, ViewSortDirection direction);
    void showAllFields();
    void resizeColumn(qint64 column, double width);
    void toggleColumnVisibility(qint64 column);
    void hideColumnsInActiveView(const QList<qint64>& columns);
    // `from` and `to` are 1-based display positions of the visible columns.
    void moveColumnInActiveView(qint64 from, qint64 to);
    // The follow-up of every edit: the visible grid invalidated, the active view marked for the
    // save, isDirty set, then the status text.
    void finishViewEdit(const QString& statusText);

    // The active view's width of the column, else the table's, else 172.0.
    double columnWidth(qint64 column) const;
    // A selected cell outside the visible grid moves to its first row and column, with the
    // range and the formula text.
    void ensureSelectionVisible();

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

    // --- helpers of view management and configuration edits ---
    std::optional<SpreadsheetSheet> activeTable() const;
    // The copy replaces the active table of the workbook.
    void publishActiveTable(const SpreadsheetSheet& table);
    // Appends the view to the table, makes it active, publishes and finishes the edit.
    void addActiveView(SpreadsheetSheet& table, SheetView view);
    // The Kanban view on the field of the normalised table.
    void addKanbanView(SpreadsheetSheet& table, const QUuid& groupFieldID);
    // The raw text of the record cell the grid shows at the address.
    QString rawTextShownAt(const CellAddress& address) const;

    // --- state of the visible grid ---
    std::optional<VisibleGridCache> m_visibleGridCache;
};

} // namespace zavovoz
