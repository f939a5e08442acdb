// Choosing, creating, renaming and deleting the active table's views, and the new fields the
// boards are set up with.
#include "Store/Views/StoreViews.h"

#include "Store/Context/RowWindows.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QSet>
#include <algorithm>

namespace zavovoz {

namespace {

bool hasView(const SpreadsheetSheet& table, const QUuid& viewID)
{
    const QList<SheetView>& views = table.views();
    return std::any_of(views.cbegin(), views.cend(), [&](const SheetView& view) { return view.id == viewID; });
}

} // namespace

// A new view shows the rows of the view it is made from; only the board settings start over
// where the caller says so.
SheetView StoreViews::viewCopiedFrom(const SheetView& active, const QString& name, SheetViewType type)
{
    // Read once, so that a new view starts with equal creation and update times.
    const QDateTime now = TimeStamps::now();
    // The whole view is copied first, so whatever is not reset below carries over, filters and
    // hidden columns included.
    SheetView view = active;
    view.id = UuidText::createOrdered();
    view.name = name;
    view.type = type;
    // A copy of the default view must not become a second default, since deleteView refuses to
    // remove default views and falls back to one.
    view.isDefault = false;
    view.createdAt = now;
    view.updatedAt = now;
    return view;
}

// Returns a copy, so changes to it have no effect until publishActiveTable puts it back. An index
// outside the sheet list gives nullopt.
std::optional<SpreadsheetSheet> StoreViews::activeTable() const
{
    const Workbook& workbook = m_store.workbook();
    const qint64 index = workbook.activeSheetIndex();
    if (index < 0 || index >= workbook.sheets().size())
        return std::nullopt;
    return workbook.sheets().at(index);
}

std::optional<SpreadsheetSheet> StoreViews::normalizedActiveTable() const
{
    std::optional<SpreadsheetSheet> table = activeTable();
    if (table)
        table->normalizeViews();
    return table;
}

// Replaces the sheet at the active index, so the table must be the active one and the index valid.
// Callers meet this by starting from activeTable and leaving when it is empty.
void StoreViews::publishActiveTable(const SpreadsheetSheet& table)
{
    Workbook workbook = m_store.workbook();
    workbook.mutableSheets()[workbook.activeSheetIndex()] = table;
    m_store.setWorkbook(workbook);
}

// The comparison is exact, so names that differ in case count as different. With "Grid view" and
// "Grid view 2" taken the result is "Grid view 3". The search ends because the list of views is
// finite.
QString StoreViews::uniqueViewName(const QString& base, const QList<SheetView>& views)
{
    QSet<QString> taken;
    for (const SheetView& view : views)
        taken.insert(view.name);
    if (!taken.contains(base))
        return base;
    for (qint64 number = 2;; ++number) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(number);
        if (!taken.contains(candidate))
            return candidate;
    }
}

void StoreViews::selectView(const QUuid& viewID)
{
    if (!m_store.admitNavigation([this, viewID] { selectView(viewID); }))
        return;
    std::optional<SpreadsheetSheet> table = activeTable();
    // Selecting the view already shown does nothing, so the loaded window and the navigation
    // revision stay as they are.
    if (!table || !hasView(*table, viewID) || table->activeViewID() == viewID)
        return;
    m_store.incrementNavigationRevision();
    // Only navigation: the one-shot flag keeps dataRevision and the record-view caches.
    m_store.setSuppressWorkbookMutationSideEffects(true);
    // This comes after the flag is set, because publishing the table is what calls setWorkbook and
    // would otherwise count as a change of data.
    table->setActiveViewID(viewID);
    publishActiveTable(*table);
    // The loaded rows follow the former view's order, so the window is dropped before the first
    // rows of the new view are loaded. The selection is checked last, against what is then shown.
    m_store.setActiveTableDataWindow(std::nullopt);
    m_store.loadActiveTableWindow(RowWindows::firstWindowFrom, RowWindows::firstWindowTo);
    ensureSelectionVisible();
    // Read again from the store, because the local table was copied before the window was loaded.
    const SpreadsheetSheet& updated = m_store.workbook().activeSheet();
    m_store.markViewDirty(viewID, updated);
    m_store.setStatusText(QStringLiteral("Showing ") + updated.activeView().name);
}

void StoreViews::createView(SheetViewType type)
{
    if (!m_store.admitChange([this, type] { createView(type); }))
        return;
    // A board and a calendar cannot be set up without a field to place the records by, and this
    // call carries none, so both end with a message and no view.
    if (type == SheetViewType::kanban) {
        m_store.setStatusText(QStringLiteral("Choose a Single select field before creating Kanban"));
        return;
    }
    if (type == SheetViewType::calendar) {
        m_store.setStatusText(QStringLiteral("Choose a Date field before creating Calendar"));
        return;
    }
    std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return;
    // Done before the active view is read, as that view is the model for the new one.
    table->normalizeViews();
    const QString base = type == SheetViewType::gallery ? QStringLiteral("Gallery view") : QStringLiteral("Grid view");
    SheetView view = viewCopiedFrom(table->activeView(), uniqueViewName(base, table->views()), type);
    // Filters and hidden columns stay as copied; only the settings of the three board types start
    // empty.
    view.kanban = {};
    view.gallery = {};
    view.calendar = {};
    addActiveView(*table, std::move(view));
}

// Changes the caller's table as well as publishing it. The name is kept aside because the view is
// moved into the list before the message is built. The active ID is set before the view is in the
// list, but the table is published only once both are in place.
void StoreViews::addActiveView(SpreadsheetSheet& table, SheetView view)
{
    const QString name = view.name;
    table.setActiveViewID(view.id);
    table.mutableViews().append(std::move(view));
    publishActiveTable(table);
    ensureSelectionVisible();
    finishViewEdit(QStringLiteral("Created ") + name);
}

void StoreViews::deleteView(const QUuid& viewID)
{
    if (!m_store.admitChange([this, viewID] { deleteView(viewID); }))
        return;
    std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return;
    QList<SheetView> views = table->views();
    const auto found
        = std::find_if(views.cbegin(), views.cend(), [&](const SheetView& view) { return view.id == viewID; });
    if (found == views.cend())
        return;
    // Refuses the default view and also the last view left, whatever its kind, so the table keeps
    // at least one.
    if (found->isDefault || views.size() < 2) {
        m_store.setStatusText(QStringLiteral("The All view cannot be deleted"));
        return;
    }
    // The iterator found points into this list and is not used after the removal.
    views.removeIf([&](const SheetView& view) { return view.id == viewID; });
    // Deleting a view that is not active leaves the active one alone. Otherwise the default view
    // takes over, or the first one left; the size check above means there is another view to fall
    // back to.
    if (table->activeViewID() == viewID) {
        const auto fallback
            = std::find_if(views.cbegin(), views.cend(), [](const SheetView& view) { return view.isDefault; });
        table->setActiveViewID(fallback != views.cend() ? fallback->id : views.first().id);
    }
    table->setViews(std::move(views));
    publishActiveTable(*table);
    finishViewEdit(QStringLiteral("Deleted view"));
}

void StoreViews::renameView(const QUuid& viewID, const QString& name)
{
    if (!m_store.admitChange([this, viewID, name] { renameView(viewID, name); }))
        return;
    const QString trimmed = TextServices::trimmed(name);
    // A blank name is ignored without a message and the old name stays.
    if (trimmed.isEmpty())
        return;
    std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return;
    table->normalizeViews();
    // A reference into the local table, so the change through found is part of what gets published
    // below.
    QList<SheetView>& views = table->mutableViews();
    const auto found
        = std::find_if(views.begin(), views.end(), [&](const SheetView& view) { return view.id == viewID; });
    if (found == views.end())
        return;
    found->name = trimmed;
    found->updatedAt = TimeStamps::now();
    publishActiveTable(*table);
    finishViewEdit(QStringLiteral("Renamed view"));
}

// Changes only the caller's table and does not publish it; the caller does that once its own
// changes are made, as addKanbanStatusField does. Returns the new field's ID, or nullopt when
// editing is not allowed.
std::optional<QUuid> StoreViews::addNamedField(
    SpreadsheetSheet& table, const QString& name, SheetColumnType type, const std::optional<FieldOptions>& options)
{
    // A new field is a change of the project's structure, not of how it is shown: a project
    // that may not be edited keeps its fields.
    if (!m_store.ensureCanEdit())
        return std::nullopt;
    table.ensureStableIdentifiers();
    const qint64 lastColumn = std::max<qint64>(table.columnCountHint(), 1);
    // The first unused placeholder is taken before the table is widened. With four columns and
    // column 3 unused the field goes to 3; with none unused it goes to 5. An empty table gives
    // column 1 either way.
    qint64 column = table.columnCountHint() + 1;
    for (qint64 candidate = 1; candidate <= lastColumn; ++candidate) {
        if (columnIsUnusedPlaceholder(candidate, table)) {
            column = candidate;
            break;
        }
    }
    // Widening the table adds a column that has no ID yet, so identifiers are ensured a second
    // time; the ID returned at the end depends on it.
    if (column > table.columnCountHint()) {
        table.setColumnCountHint(column);
        table.ensureStableIdentifiers();
    }
    // Row 1 only when it holds the names; otherwise it is a record and keeps its value.
    table.setFieldName(column, name);
    table.mutableColumnTypes().insert(column, type);
    // Without options any entry is removed, so a reused placeholder does not keep settings from
    // earlier use.
    if (options)
        table.mutableFieldOptions().insert(column, *options);
    else
        table.mutableFieldOptions().remove(column);
    m_areas.recalculation().recalculateSheetFormulas(table);
    return table.fieldID(column);
}

} // namespace zavovoz
