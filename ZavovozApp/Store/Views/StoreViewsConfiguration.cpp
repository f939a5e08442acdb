// The configuration edits of the active view: search text, filters, sorts, hidden fields,
// column order and widths, with the follow-up they share and the rule that keeps the grid's
// selection on a visible cell.
#include "Store/Views/StoreViews.h"

#include "Model/CellRange.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QSet>
#include <algorithm>

namespace zavovoz {

namespace {

template <class Rule> void replaceFirst(QList<Rule>& rules, const Rule& rule)
{
    const auto found = std::find_if(rules.begin(), rules.end(), [&](const Rule& each) { return each.id == rule.id; });
    if (found != rules.end())
        *found = rule;
}

template <class Rule> void removeEvery(QList<Rule>& rules, const QUuid& id)
{
    rules.removeIf([&](const Rule& each) { return each.id == id; });
}

ViewSortRule sortRule(qint64 column, ViewSortDirection direction)
{
    return ViewSortRule { UuidText::createOrdered(), std::max<qint64>(column, 1), direction };
}

qint64 lastColumn(const SpreadsheetSheet& table) { return std::max<qint64>(table.columnCountHint(), 1); }

QList<qint64> shownColumns(const SpreadsheetSheet& table, const SheetView& view)
{
    QList<qint64> shown;
    for (qint64 column = 1; column <= lastColumn(table); ++column) {
        if (!view.hiddenColumns.contains(column))
            shown.append(column);
    }
    return shown;
}

} // namespace

// --- the change mechanism ---

void StoreViews::updateActiveView(const std::function<void(SheetView&)>& change)
{
    // The change may hold references to its caller, so it cannot wait for a loading workbook.
    if (!m_store.admitChange({}))
        return;
    std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return;
    table->normalizeViews();
    SheetView* const active = table->mutableActiveView();
    if (!active)
        return;
    const QList<ViewFilterRule> filters = active->activeFilters();
    const QList<ViewSortRule> sorts = active->sorts;
    change(*active);
    active->updatedAt = TimeStamps::now();
    const bool reordered = active->activeFilters() != filters || active->sorts != sorts;
    publishActiveTable(*table);
    // A page read for the old filters and sorts would keep the selection on a row the view no
    // longer shows: until the new page arrives the rows come from the table in memory.
    if (reordered)
        m_store.dropVisibleGridState();
    ensureSelectionVisible();
}

void StoreViews::editActiveView(const std::function<void(SheetView&)>& change, const QString& statusText)
{
    updateActiveView(change);
    finishViewEdit(statusText);
}

void StoreViews::finishViewEdit(const QString& statusText)
{
    m_store.invalidateVisibleGrid();
    m_store.markViewDirty(std::nullopt, std::nullopt);
    m_store.setIsDirty(true);
    m_store.setStatusText(statusText);
}

// --- the edits ---

void StoreViews::setActiveViewSearchText(const QString& text)
{
    if (!m_store.admitChange([this, text] { setActiveViewSearchText(text); }))
        return;
    const std::optional<SpreadsheetSheet> table = activeTable();
    if (!table || table->activeView().searchText == text)
        return;
    editActiveView([&](SheetView& view) { view.searchText = text; },
        TextServices::isBlank(text) ? QStringLiteral("Cleared search") : QStringLiteral("Updated search"));
}

void StoreViews::addFilter(std::optional<qint64> column)
{
    if (!m_store.admitChange([this, column] { addFilter(column); }))
        return;
    if (!column) {
        const QList<qint64>& columns = m_areas.visibleGrid().visibleGridCache().grid.columns;
        column = columns.isEmpty() ? 1 : columns.first();
    }
    const ViewFilterRule rule(UuidText::createOrdered(), *column, ViewFilterOperation::contains, QString());
    editActiveView([&](SheetView& view) { view.filters.append(rule); }, QStringLiteral("Added filter"));
}

void StoreViews::updateFilter(const ViewFilterRule& rule)
{
    if (!m_store.admitChange([this, rule] { updateFilter(rule); }))
        return;
    editActiveView([&](SheetView& view) { replaceFirst(view.filters, rule); }, QStringLiteral("Updated filter"));
}

void StoreViews::removeFilter(const QUuid& id)
{
    if (!m_store.admitChange([this, id] { removeFilter(id); }))
        return;
    editActiveView([&](SheetView& view) { removeEvery(view.filters, id); }, QStringLiteral("Removed filter"));
}

void StoreViews::addSort(std::optional<qint64> column)
{
    if (!m_store.admitChange([this, column] { addSort(column); }))
        return;
    if (!column) {
        const std::optional<SpreadsheetSheet> table = activeTable();
        QSet<qint64> sorted;
        if (table) {
            for (const ViewSortRule& rule : table->activeView().sorts)
                sorted.insert(rule.column);
        }
        const QList<qint64>& columns = m_areas.visibleGrid().visibleGridCache().grid.columns;
        const auto unsorted
            = std::find_if(columns.cbegin(), columns.cend(), [&](qint64 each) { return !sorted.contains(each); });
        column = unsorted != columns.cend() ? *unsorted : columns.isEmpty() ? 1 : columns.first();
    }
    const ViewSortRule rule = sortRule(*column, ViewSortDirection::ascending);
    editActiveView([&](SheetView& view) { view.sorts.append(rule); }, QStringLiteral("Added sort"));
}

void StoreViews::updateSort(const ViewSortRule& rule)
{
    if (!m_store.admitChange([this, rule] { updateSort(rule); }))
        return;
    editActiveView([&](SheetView& view) { replaceFirst(view.sorts, rule); }, QStringLiteral("Updated sort"));
}

void StoreViews::removeSort(const QUuid& id)
{
    if (!m_store.admitChange([this, id] { removeSort(id); }))
        return;
    editActiveView([&](SheetView& view) { removeEvery(view.sorts, id); }, QStringLiteral("Removed sort"));
}

void StoreViews::clearSorts()
{
    if (!m_store.admitChange([this] { clearSorts(); }))
        return;
    editActiveView([](SheetView& view) { view.sorts.clear(); }, QStringLiteral("Cleared sort"));
}

void StoreViews::sortByColumn(qint64 column, ViewSortDirection direction)
{
    if (!m_store.admitChange([this, column, direction] { sortByColumn(column, direction); }))
        return;
    editActiveView(
        [&](SheetView& view) { view.sorts = { sortRule(column, direction) }; }, QStringLiteral("Sorted view"));
}

void StoreViews::showAllFields()
{
    if (!m_store.admitChange([this] { showAllFields(); }))
        return;
    editActiveView([](SheetView& view) { view.hiddenColumns.clear(); }, QStringLiteral("Showing all fields"));
}

void StoreViews::resizeColumn(qint64 column, double width)
{
    if (!m_store.admitChange([this, column, width] { resizeColumn(column, width); }))
        return;
    editActiveView([&](SheetView& view) { view.columnWidths.insert(column, width); },
        QStringLiteral("Resized column in this view"));
}

void StoreViews::toggleColumnVisibility(qint64 column)
{
    if (!m_store.admitChange([this, column] { toggleColumnVisibility(column); }))
        return;
    const std::optional<SpreadsheetSheet> table = activeTable();
    if (!table || column < 1 || column > lastColumn(*table))
        return;
    const SheetView& active = table->activeView();
    const bool hidden = active.hiddenColumns.contains(column);
    if (!hidden && shownColumns(*table, active).size() < 2) {
        m_store.setStatusText(QStringLiteral("At least one field must stay visible"));
        return;
    }
    editActiveView(
        [&](SheetView& view) {
            if (hidden)
                view.hiddenColumns.remove(column);
            else
                view.hiddenColumns.insert(column);
        },
        QStringLiteral("Updated hidden fields"));
}

void StoreViews::hideColumnsInActiveView(const QList<qint64>& columns)
{
    if (!m_store.admitChange([this, columns] { hideColumnsInActiveView(columns); }))
        return;
    const std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return;
    const QList<qint64> shown = shownColumns(*table, table->activeView());
    QSet<qint64> hiding;
    for (const qint64 column : columns) {
        const qint64 clamped = std::clamp<qint64>(column, 1, lastColumn(*table));
        if (shown.contains(clamped))
            hiding.insert(clamped);
    }
    if (hiding.isEmpty()) {
        m_store.setStatusText(QStringLiteral("No visible fields to hide"));
        return;
    }
    if (hiding.size() >= shown.size()) {
        m_store.setStatusText(QStringLiteral("At least one field must stay visible"));
        return;
    }
    editActiveView([&](SheetView& view) { view.hiddenColumns.unite(hiding); }, QStringLiteral("Updated hidden fields"));
}

void StoreViews::moveColumnInActiveView(qint64 from, qint64 to)
{
    if (!m_store.admitChange([this, from, to] { moveColumnInActiveView(from, to); }))
        return;
    const std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return;
    QList<qint64> order = m_areas.visibleGrid().visibleGridCache().grid.columns;
    if (from == to || from < 1 || to < 1 || from > order.size() || to > order.size())
        return;
    const qint64 moved = order.takeAt(from - 1);
    order.insert(to - 1, moved);
    // Hidden columns keep a place after the shown ones, so showing one again puts it last.
    const SheetView& active = table->activeView();
    for (qint64 column = 1; column <= table->columnCountHint(); ++column) {
        if (active.hiddenColumns.contains(column))
            order.append(column);
    }
    editActiveView(
        [&](SheetView& view) { view.columnOrder = order; }, QStringLiteral("Reordered columns in this view"));
}

// --- queries ---

double StoreViews::columnWidth(qint64 column) const
{
    const std::optional<SpreadsheetSheet> table = activeTable();
    return table ? columnWidth(column, *table, table->activeView()) : defaultColumnWidth;
}

double StoreViews::columnWidth(qint64 column, const SpreadsheetSheet& sheet, const SheetView& view)
{
    if (const auto width = view.columnWidths.constFind(column); width != view.columnWidths.cend())
        return *width;
    return sheet.columnWidths().value(column, defaultColumnWidth);
}

QString StoreViews::rawTextShownAt(const CellAddress& address) const
{
    // On a paged table the grid's rows are places in the view's order, so the cell's record is
    // found through the loaded page rather than read at that row of the table.
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const std::optional<TableCellKey> key = m_areas.selection().cellKey(ViewCell(address), table);
    const std::optional<qint64> row = key ? table.rowForRecordID(key->recordID) : std::optional<qint64>(address.row);
    return row ? table.rawValue(*row, address.column) : QString();
}

void StoreViews::ensureSelectionVisible()
{
    if (!activeTable())
        return;
    const VisibleGridCache& cache = m_areas.visibleGrid().visibleGridCache();
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    // Until a large table's order is in, no row of the grid stands for a record: the selection
    // keeps its record and is looked at again when the rows arrive.
    if (cache.awaitsViewOrder) {
        m_selectionAwaitingRows = table.id();
        return;
    }
    m_selectionAwaitingRows.reset();
    const VisibleGrid& grid = cache.grid;
    const CellAddress selected = m_store.selectedCell().address();
    bool rowShown = grid.rows.contains(selected.row);
    // A paged grid holds the loaded rows only; a record further down the view's order is
    // shown as well.
    if (!rowShown && grid.displayRowCount && *grid.displayRowCount > grid.rows.size()) {
        const qint64 first = table.firstRecordRow();
        rowShown = selected.row >= first && selected.row < first + *grid.displayRowCount
            && m_areas.selection().cellAddress(m_store.gridSession().selectedCellKey(), table).has_value();
    }
    if (rowShown && grid.columns.contains(selected.column))
        return;
    // A hidden field moves the selection along its row, so that the next typed text still goes
    // to the record it was on and not to another record out of sight.
    const qint64 fallbackRow = table.firstRecordRow();
    const qint64 row = rowShown ? selected.row : grid.rows.isEmpty() ? fallbackRow : grid.rows.first();
    const CellAddress cell(
        std::max<qint64>(row, 1), std::max<qint64>(grid.columns.isEmpty() ? 1 : grid.columns.first(), 1));
    m_store.setSelectedCell(ViewCell(cell));
    m_store.setSelectedRange(CellRange::asWritten(cell, cell));
    m_store.gridSession().setFormulaText(rawTextShownAt(cell));
}

void StoreViews::keepSelectionVisibleOnArrivedRows()
{
    if (!m_selectionAwaitingRows || !activeTable() || m_store.workbook().activeSheet().id() != *m_selectionAwaitingRows)
        return;
    ensureSelectionVisible();
}

} // namespace zavovoz
