// The store's saving and row-paging operations, handed to the local save queue, the autosave
// scheduler and the table data sources.
#include "Store/Core/SpreadsheetStore.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStoreParts.h"
#include "Store/Data/SavedCellsWindow.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Data/WindowFormulaValues.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/Logging.h"

#include <algorithm>

namespace zavovoz {

namespace {

// Connects the store to its save queue and pages the rows of a library project's active table into
// the grid. A requested range becomes one background load at a time; its result is checked against
// the table and view now shown, then becomes the active window. Edits are laid over that window
// and over the table's data source until a save lands, after which the window is worked out in
// memory or read again. The data sources, the running load and the last requested range live in
// m_parts and are shared by all these steps.
constexpr qint64 windowOverscan = 80;

} // namespace

// --- saving ---

void SpreadsheetStore::scheduleAutosave() { m_parts->autosaveScheduler->scheduleAutosave(); }

void SpreadsheetStore::cancelAutosave() { m_parts->autosaveScheduler->cancelAutosave(); }

void SpreadsheetStore::requestLocalSave(const LocalProjectSaveRequest& request)
{
    m_parts->localSaveQueue->requestLocalSave(request);
}

std::optional<ProjectAutosaveSnapshot> SpreadsheetStore::captureAutosaveSnapshot() const
{
    return m_parts->localSaveQueue->captureAutosaveSnapshot();
}

void SpreadsheetStore::saveProjectNow(SaveCompletion completion)
{
    // Code about to write to the project database itself passes SaveCompletion::awaited, after
    // cancelling the autosave, so that pending edits arrive there first.
    // applyLinkedRecordReplacements() depends on this order.
    m_parts->localSaveQueue->saveProjectNow(completion);
}

void SpreadsheetStore::saveProject(std::function<void()> done)
{
    m_parts->localSaveQueue->saveProject(std::move(done));
}

// --- row windows ---

std::shared_ptr<TableDataSource> SpreadsheetStore::tableDataSource(const QUuid& tableID)
{
    // Only library projects are paged. Callers take null to mean that there are no windows to load
    // or overlay.
    if (!m_activeProjectID || m_parts->cloudSession->activeZavovozCloudProject())
        return nullptr;
    // The lookup inserts an empty entry for a table not seen before, and the reference lets the
    // assignment below fill that same entry.
    std::shared_ptr<TableDataSource>& source = m_parts->tableDataSources[tableID];
    // A source is bound to one project, so one left from another project is replaced even when the
    // table ID matches.
    if (!source || source->projectID() != *m_activeProjectID)
        source = std::make_shared<TableDataSource>(m_projectRepository, *m_activeProjectID, tableID);
    return source;
}

std::optional<HeldTableRecordOrder> SpreadsheetStore::activeTableRecordOrder() const
{
    if (m_workbook.sheets().isEmpty())
        return std::nullopt;
    const SpreadsheetSheet& table = m_workbook.activeSheet();
    const auto found = m_parts->tableDataSources.constFind(table.id());
    if (found == m_parts->tableDataSources.cend() || !*found)
        return std::nullopt;
    const std::optional<TableDataSourceView>& read = (*found)->cachedWindowsView();
    std::optional<HeldTableRecordOrder> order = (*found)->heldOrder();
    const SheetView& view = table.activeView();
    // The held order counts only for the rules it was read with. After a change of filter or sort
    // it would put records in the wrong places, so none is returned until a new read arrives.
    if (!read || !order || read->filters != view.activeFilters() || read->sorts != view.sorts)
        return std::nullopt;
    // Places number the records of the table they were worked out from.
    if (order->places && order->recordIDs != table.recordIDs())
        return std::nullopt;
    return order;
}

void SpreadsheetStore::loadActiveTableWindow(qint64 from, qint64 to)
{
    if (m_workbook.sheets().isEmpty())
        return;
    const SpreadsheetSheet& table = m_workbook.activeSheet();
    const std::shared_ptr<TableDataSource> source = tableDataSource(table.id());
    if (!source)
        return;
    const qint64 start = std::max<qint64>(from, 0);
    // The range holds at least one row: from -5 and to -2 become 0 and 1, and from 40 and to 40
    // become 40 and 41.
    const qint64 end = std::max(to, start + 1);
    // Remembered before the check for a repeated request, and without the overscan, so that later
    // reloads ask for the rows the grid itself wanted.
    m_parts->activeWindowFrom = start;
    m_parts->activeWindowTo = end;
    const SheetView& view = table.activeView();
    const QUuid projectID = source->projectID();
    const QUuid tableID = table.id();
    // The rules are copied because the view may change while the load runs; the finished handler
    // compares these copies with the view then shown.
    const QList<ViewFilterRule> filters = view.activeFilters();
    const QList<ViewSortRule> sorts = view.sorts;
    // A whole table in memory orders its own rows, so a view's rules judge the edits not yet
    // saved too; only a table still opening is ordered by the file.
    const bool wholeInMemory = table.recordsLoaded();
    const std::optional<SpreadsheetSheet> loaded
        = wholeInMemory ? std::optional<SpreadsheetSheet>(table) : std::nullopt;
    // The revision makes an edit to a table whole in memory count as a new request even for the
    // same rows. A table still opening carries none, so its requests differ only by table, rules
    // and range.
    Parts::WindowRequest request { tableID, filters, sorts, start, end,
        loaded ? std::optional<TableContentRevision>(TableContentRevision::of(*loaded)) : std::nullopt };
    // The same rows of the same content asked for again: the read on its way answers them (a
    // large table's order would otherwise be worked out twice).
    if (m_parts->activeTableWindowLoad && m_parts->activeWindowRequest == request)
        return;
    // A superseded request is cancelled before its replacement starts.
    cancelActiveTableWindowLoad();
    // Set after the cancel above, which clears the stored request.
    m_parts->activeWindowRequest = std::move(request);
    m_parts->activeTableWindowLoad = std::make_unique<QFutureWatcher<TableDataWindow>>();
    QFutureWatcher<TableDataWindow>* watcher = m_parts->activeTableWindowLoad.get();
    // Connected before setFuture(), so the finished signal of a load that ends at once is not
    // missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, projectID, tableID, filters, sorts] {
        const QFuture<TableDataWindow> future = watcher->future();
        // The watcher is the sender of the signal being handled, so it is released here and
        // deleted later by the event loop. Clearing the pointer first also means that
        // isLoadingActiveTableWindow() is already false while the new window is installed.
        m_parts->activeTableWindowLoad.release()->deleteLater();
        m_parts->activeWindowRequest.reset();
        if (future.isCanceled() && future.resultCount() == 0)
            return;
        try {
            const TableDataWindow window = future.result();
            // A window of a table, project or view order no longer shown is dropped.
            if (m_activeProjectID != projectID || m_workbook.sheets().isEmpty()
                || m_workbook.activeSheet().id() != tableID)
                return;
            const SheetView& shown = m_workbook.activeSheet().activeView();
            if (shown.activeFilters() != filters || shown.sorts != sorts)
                return;
            // Laid over before the comparison below, so equality is judged on what the grid would
            // really show and not on the rows as read.
            const TableDataWindow laidOver = WindowFormulaValues::laidOver(window, m_workbook.activeSheet());
            // The same rows again leave the grid as it is.
            if (m_activeTableDataWindow == laidOver)
                return;
            setActiveTableDataWindow(laidOver);
            // The grid data is rebuilt from the new window before the selection is checked against
            // the rows that arrived.
            refreshVisibleGridData();
            m_parts->views->keepSelectionVisibleOnArrivedRows();
        } catch (const std::exception& failure) {
            Logging::error(
                "SpreadsheetStore", QStringLiteral("row window failed: ") + ProjectRepository::errorText(failure));
        }
    });
    watcher->setFuture(source->window(start, end, filters, sorts, windowOverscan, loaded));
}

void SpreadsheetStore::cancelActiveTableWindowLoad()
{
    if (!m_parts->activeTableWindowLoad)
        return;
    // Disconnected first, so the finished handler of a cancelled load cannot run and release the
    // watcher of the load that replaces it.
    m_parts->activeTableWindowLoad->disconnect(this);
    m_parts->activeTableWindowLoad->future().cancel();
    m_parts->activeTableWindowLoad.reset();
    m_parts->activeWindowRequest.reset();
}

// The watcher doubles as the loading flag: it exists from the start of a load until its handler
// runs or the load is cancelled.
bool SpreadsheetStore::isLoadingActiveTableWindow() const { return m_parts->activeTableWindowLoad != nullptr; }

void SpreadsheetStore::resetTableDataSources()
{
    // Without a library project there is nothing to read again, so the window is left alone
    // instead of being emptied with no replacement.
    if (!m_activeProjectID || m_parts->cloudSession->activeZavovozCloudProject())
        return;
    discardTableDataSources();
    loadFirstTableWindow();
}

void SpreadsheetStore::dropVisibleGridState()
{
    m_parts->visibleGrid->dropVisibleGridCache();
    setActiveTableDataWindow(std::nullopt);
}

void SpreadsheetStore::discardTableDataSources()
{
    // The load is cancelled before the state is dropped, so a late result cannot put a window from
    // a discarded source back on screen.
    cancelActiveTableWindowLoad();
    dropVisibleGridState();
    m_parts->tableDataSources.clear();
}

bool SpreadsheetStore::hasUnsavedWork() const
{
    // Cleared dirty marks are not enough: work already handed to the save queue counts as unsaved
    // until the queue is empty and no longer draining.
    return m_isDirty || !m_projectDirtySet.isEmpty() || m_parts->localSaveQueue->isDraining()
        || !m_parts->localSaveQueue->localProjectSaveQueue().isEmpty();
}

void SpreadsheetStore::applyOptimisticCells(const QUuid& tableID, const QHash<TableCellKey, std::optional<Cell>>& cells)
{
    // The rows on screen show the cells at once, not from the next read.
    if (m_activeTableDataWindow && m_activeTableDataWindow->tableID == tableID) {
        // An empty result leaves the window as it is and spares the grid a refresh.
        if (std::optional<TableDataWindow> shown = WindowFormulaValues::withCells(*m_activeTableDataWindow, cells)) {
            setActiveTableDataWindow(std::move(shown));
            refreshVisibleGridData();
        }
    }
    // The source keeps the cells as well, until noteProjectPersisted() discards them. This also
    // reaches tables that are not on screen.
    if (const std::shared_ptr<TableDataSource> source = tableDataSource(tableID))
        source->applyOptimisticCells(cells);
}

void SpreadsheetStore::overlayCommandCells(const SheetCommand& command)
{
    if (m_parts->tableDataSources.isEmpty() || m_workbook.sheets().isEmpty())
        return;
    // The command supplies only addresses; the values are read from the table as it stands now.
    // The same code therefore serves a command applied or undone, provided the workbook was
    // changed first. A cell named in oldCells but gone from the table is overlaid as nullopt,
    // which shows it empty.
    auto overlay = [this](const SpreadsheetSheet& table, const QList<CellAddress>& addresses) {
        QHash<TableCellKey, std::optional<Cell>> cells;
        for (const CellAddress& address : addresses) {
            const std::optional<QUuid> recordID = table.recordID(address.row);
            const std::optional<QUuid> fieldID = table.fieldID(address.column);
            // Overlays are keyed by record and field, so an address lacking either cannot be laid
            // over a window.
            if (!recordID || !fieldID)
                continue;
            const auto cell = table.cells().constFind(address);
            cells.insert(TableCellKey { *recordID, *fieldID },
                cell == table.cells().cend() ? std::nullopt : std::optional<Cell>(*cell));
        }
        if (!cells.isEmpty())
            applyOptimisticCells(table.id(), cells);
    };
    // These two maps name no table, so their addresses are read as cells of the active one. An
    // address in both maps is only inserted twice with the same value.
    overlay(m_workbook.activeSheet(), command.oldCells.keys() + command.newCells.keys());
    for (const SpreadsheetSheet& table : m_workbook.sheets()) {
        const QList<CellAddress> addresses
            = command.oldSheetCells.value(table.id()).keys() + command.newSheetCells.value(table.id()).keys();
        if (!addresses.isEmpty())
            overlay(table, addresses);
    }
    // The edit may have moved rows in or out of the view's filters and sorts, which an overlay of
    // cells alone does not show.
    loadActiveTableWindow(m_parts->activeWindowFrom, m_parts->activeWindowTo);
}

void SpreadsheetStore::noteProjectPersisted(const ProjectDirtySet& written)
{
    m_parts->localSaveQueue->noteRevisionSaved(m_workbookRevision);
    if (m_parts->tableDataSources.isEmpty())
        return;
    // A window cut from the places of a table whole in memory, with no read of it on the way,
    // is the one a read would give with the saved cells as the table holds them, when the save
    // wrote only cells: it is worked out here instead of read.
    std::optional<TableDataWindow> shown;
    const TableDataSource::RowRange asked
        = TableDataSource::paddedRange(m_parts->activeWindowFrom, m_parts->activeWindowTo, windowOverscan);
    // The window must cover exactly the padded range, cut at the end of the table. If the padded
    // range is 20 to 230 and the table has 200 rows, a window at offset 20 must hold 180 rows,
    // since 20 + 180 equals min(230, 200). A shorter window or a load under way leads to a normal
    // read.
    const bool shownAsAsked = m_activeTableDataWindow && !m_parts->activeTableWindowLoad
        && m_activeTableDataWindow->offset == asked.first
        && m_activeTableDataWindow->offset + m_activeTableDataWindow->rows.size()
            == std::min(asked.second, m_activeTableDataWindow->totalRowCount);
    if (shownAsAsked && !m_workbook.sheets().isEmpty())
        if (const std::optional<HeldTableRecordOrder> order = activeTableRecordOrder(); order && order->places)
            shown = SavedCellsWindow::shownAfterSave(
                *m_activeTableDataWindow, m_workbook.activeSheet(), *order->places, written);
    // Discarded for each table's source and before a reload starts, so the next window is read
    // without the old overlays.
    for (const std::shared_ptr<TableDataSource>& source : std::as_const(m_parts->tableDataSources))
        source->discardOptimisticCells();
    if (!shown) {
        loadActiveTableWindow(m_parts->activeWindowFrom, m_parts->activeWindowTo);
        return;
    }
    // When the save changed nothing visible, the grid is not refreshed.
    if (m_activeTableDataWindow == shown)
        return;
    setActiveTableDataWindow(shown);
    refreshVisibleGridData();
}

} // namespace zavovoz
