// The visible grid of the active view: its key, the two ways its rows are found (the loaded
// row window of a table read from the database, or the table's own cells), its columns and the
// layout table the grid is drawn from, and the rows and keys of the record-view states.
#include "Store/Views/StoreVisibleGrid.h"

#include "Model/ViewRowRules.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Views/StoreViews.h"
#include "Support/PoolTask.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <algorithm>

namespace zavovoz {

namespace {

// Tables of at most this many rows read from the database show only their rows with data and
// a spare row; larger ones show every loaded row.
constexpr qint64 smallPagedTableRows = 32;

qint64 headerOffset(const SpreadsheetSheet& sheet) { return sheet.usesHeaderRow() ? 1 : 0; }

// As ViewRowRules::rowHasData for a table in memory: the record's times say nothing.
bool loadedRowHoldsData(const TableDataRow& row, const QSet<QUuid>& timeFields)
{
    for (auto cell = row.cellsByFieldID.cbegin(); cell != row.cellsByFieldID.cend(); ++cell) {
        if (!timeFields.contains(cell.key()) && !cell->isBlank())
            return true;
    }
    return false;
}

QHash<qint64, qint64> displayIndexes(const QList<qint64>& numbers)
{
    QHash<qint64, qint64> indexes;
    indexes.reserve(numbers.size());
    for (qsizetype i = 0; i < numbers.size(); ++i)
        indexes.insert(numbers.at(i), i + 1);
    return indexes;
}

} // namespace

StoreVisibleGrid::StoreVisibleGrid(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

StoreVisibleGrid::~StoreVisibleGrid()
{
    // The count in flight is let go: its watcher goes first, then the pool waits for the task.
    if (m_countingStale)
        m_countingStale->store(true);
    m_countContext.reset();
    m_countPool.reset();
}

const VisibleGridCache& StoreVisibleGrid::visibleGridCache()
{
    SpreadsheetSheet sheet = m_store.workbook().activeSheet();
    sheet.normalizeViews();
    const SheetView& view = sheet.activeView();
    VisibleGridRevision revision = visibleGridRevision(sheet, view);
    if (!m_visibleGridCache || m_visibleGridCache->revision != revision)
        m_visibleGridCache = makeVisibleGridCache(sheet, view, revision);
    return *m_visibleGridCache;
}

VisibleGridRevision StoreVisibleGrid::visibleGridRevision(const SpreadsheetSheet& sheet, const SheetView& view) const
{
    return VisibleGridRevision { m_store.dataRevision(), m_store.viewConfigRevision(), m_store.navigationRevision(),
        sheet.id(), sheet.activeViewID(), sheet.rowCountHint(), sheet.columnCountHint(), sheet.usesHeaderRow(),
        view.activeFilters(), view.sorts, view.hiddenColumns, view.columnOrder, view.columnWidths,
        sheet.columnTypes() };
}

VisibleGridCache StoreVisibleGrid::makeVisibleGridCache(
    const SpreadsheetSheet& sheet, const SheetView& view, const VisibleGridRevision& revision)
{
    ++m_visibleGridComputationCount;
    VisibleGridCache cache;
    cache.revision = revision;
    cache.grid.columns = visibleColumns(sheet, view);
    const std::optional<TableDataWindow>& window = m_store.activeTableDataWindow();
    if (window && window->tableID == sheet.id()) {
        fillPagedRows(cache, sheet, *window);
        // The window's count includes records without data; the table in memory tells.
        if (window->totalRowCount > smallPagedTableRows) {
            if (const ViewDataRecords* records = pagedViewDataRecords(sheet, view, revision.filters))
                cache.visibleDataRowCount = records->count;
            else if (!sheet.recordsLoaded())
                cache.countsRecordsWithoutData = true;
        }
    } else if (ordersInBackground(sheet)) {
        // Its window is read for the view as it now stands; a read already asked for goes on.
        if (!m_store.isLoadingActiveTableWindow())
            m_store.loadFirstTableWindow();
        fillAwaitedRows(cache, sheet);
    } else {
        fillMemoryRows(cache, sheet, view, revision.filters);
    }
    cache.grid.layoutSheet = layoutSheet(sheet, cache.grid.rows, cache.grid.columns, view, cache.grid.displayRowCount);
    cache.rowDisplayIndexByActual = displayIndexes(cache.grid.rows);
    cache.columnDisplayIndexByActual = displayIndexes(cache.grid.columns);
    return cache;
}

void StoreVisibleGrid::fillPagedRows(
    VisibleGridCache& cache, const SpreadsheetSheet& sheet, const TableDataWindow& window)
{
    // The data source has filtered and sorted the window already.
    const qint64 header = headerOffset(sheet);
    const qint64 firstDataRow = header + 1;
    QList<qint64>& rows = cache.grid.rows;
    if (window.totalRowCount <= smallPagedTableRows) {
        QSet<QUuid> timeFields;
        for (const TableDataField& field : window.fields) {
            if (isTimestamp(field.type))
                timeFields.insert(field.id);
        }
        qint64 lastWithData = 0;
        for (const TableDataRow& loaded : window.rows) {
            if (!loadedRowHoldsData(loaded, timeFields))
                continue;
            const qint64 row = loaded.displayIndex + 1 + header;
            rows.append(row);
            cache.rowsWithData.insert(row);
            lastWithData = std::max(lastWithData, row);
        }
        const qint64 spare = std::max(lastWithData + 1, firstDataRow);
        if (!cache.rowsWithData.contains(spare))
            rows.append(spare);
        cache.grid.displayRowCount = rows.size();
        cache.visibleDataRowCount = cache.rowsWithData.size();
        return;
    }
    // A window further down the order keeps each loaded row at display row displayIndex + 1:
    // the rows above it stand for themselves, as display rows past the loaded ones do, so that
    // a display row always names the record at that place of the view's order.
    if (!window.rows.isEmpty()) {
        const qint64 firstLoaded = window.rows.first().displayIndex;
        rows.reserve(firstLoaded + window.rows.size());
        for (qint64 index = 0; index < firstLoaded; ++index)
            rows.append(index + 1 + header);
    }
    for (const TableDataRow& loaded : window.rows) {
        const qint64 row = loaded.displayIndex + 1 + header;
        rows.append(row);
        cache.rowsWithData.insert(row);
    }
    if (window.rows.isEmpty())
        rows.append(std::max(sheet.rowCountHint(), firstDataRow) + 1);
    cache.grid.displayRowCount = window.totalRowCount;
    cache.visibleDataRowCount = window.totalRowCount;
}

bool StoreVisibleGrid::ordersInBackground(const SpreadsheetSheet& sheet) const
{
    // As the store's window load decides: a local project's table whole in memory is ordered
    // from its cells by the data source, off the main thread.
    return m_store.activeProjectID() && !m_store.cloudSession().activeZavovozCloudProject() && sheet.recordsLoaded()
        && qint64(sheet.recordIDs().size()) >= backgroundOrderRecords;
}

void StoreVisibleGrid::fillAwaitedRows(VisibleGridCache& cache, const SpreadsheetSheet& sheet)
{
    // Ordering a million records here would freeze the window, and a row shown before the
    // order is known would stand for the wrong record: until the window comes, only a row
    // past the table's records, as an empty window of a large table shows.
    cache.grid.rows.append(std::max(sheet.rowCountHint(), sheet.firstRecordRow()) + 1);
    cache.grid.displayRowCount = 1;
    cache.visibleDataRowCount = 0;
    cache.awaitsViewOrder = true;
}

void StoreVisibleGrid::fillMemoryRows(
    VisibleGridCache& cache, const SpreadsheetSheet& sheet, const SheetView& view, const QList<ViewFilterRule>& filters)
{
    const qint64 firstDataRow = sheet.firstRecordRow();
    cache.rowsWithData = ViewRowRules::rowsWithData(sheet);
    qint64 lastWithData = 0;
    for (const qint64 row : std::as_const(cache.rowsWithData))
        lastWithData = std::max(lastWithData, row);
    const qint64 spare = std::max(lastWithData + 1, firstDataRow);
    QList<qint64> rows;
    if (filters.isEmpty()) {
        // Empty rows between rows with data stay in the grid, to be typed into.
        rows.reserve(spare - firstDataRow + 1);
        for (qint64 row = firstDataRow; row <= spare; ++row)
            rows.append(row);
    } else {
        rows.reserve(cache.rowsWithData.size() + 1);
        for (const qint64 row : std::as_const(cache.rowsWithData)) {
            if (ViewRowRules::rowMatchesFilters(row, sheet, filters))
                rows.append(row);
        }
        std::sort(rows.begin(), rows.end());
    }
    if (!view.sorts.isEmpty())
        rows = ViewRowRules::sortedRows(std::move(rows), sheet, view.sorts, cache.rowsWithData);
    if (!filters.isEmpty() && !rows.contains(spare))
        rows.append(spare);
    cache.visibleDataRowCount
        = std::count_if(rows.cbegin(), rows.cend(), [&](qint64 row) { return cache.rowsWithData.contains(row); });
    cache.grid.rows = std::move(rows);
}

const ViewDataRecords* StoreVisibleGrid::pagedViewDataRecords(
    const SpreadsheetSheet& sheet, const SheetView& view, const QList<ViewFilterRule>& filters)
{
    const std::optional<TableDataWindow>& window = m_store.activeTableDataWindow();
    if (!window || window->tableID != sheet.id() || window->totalRowCount <= smallPagedTableRows
        || !sheet.recordsLoaded())
        return nullptr;
    ViewDataRecordsKey key = ViewDataRecordsKey::of(sheet, filters, !view.sorts.isEmpty());
    if (m_viewDataRecords && m_viewDataRecords->first == key)
        return m_viewDataRecords->second ? &*m_viewDataRecords->second : nullptr;
    if (ordersInBackground(sheet)) {
        // Until the count is in, the window's count stands for it.
        if (m_countingKey != key)
            countInBackground(key, sheet, filters);
        return nullptr;
    }
    std::optional<ViewDataRecords> records = ViewDataRecords::of(sheet, filters, key.sorted);
    m_viewDataRecords.emplace(std::move(key), std::move(records));
    return m_viewDataRecords->second ? &*m_viewDataRecords->second : nullptr;
}

void StoreVisibleGrid::countInBackground(
    const ViewDataRecordsKey& key, const SpreadsheetSheet& sheet, const QList<ViewFilterRule>& filters)
{
    if (!m_countPool) {
        m_countPool = std::make_unique<QThreadPool>();
        m_countPool->setMaxThreadCount(1);
        m_countContext = std::make_unique<QObject>();
    }
    // A count of earlier content still waiting to start is not wanted any more.
    if (m_countingStale)
        m_countingStale->store(true);
    auto stale = std::make_shared<std::atomic<bool>>(false);
    m_countingStale = stale;
    m_countingKey = key;
    const bool sorted = key.sorted;
    auto* watcher = new QFutureWatcher<std::optional<ViewDataRecords>>(m_countContext.get());
    QObject::connect(watcher, &QFutureWatcherBase::finished, m_countContext.get(), [this, watcher, key, stale] {
        watcher->deleteLater();
        if (stale->load() || m_countingKey != key)
            return;
        m_countingKey.reset();
        m_countingStale.reset();
        try {
            m_viewDataRecords.emplace(key, watcher->future().result());
        } catch (...) {
            return;
        }
        // The grid's picture counted the window's rows meanwhile; it is drawn again.
        m_store.refreshVisibleGridData();
    });
    watcher->setFuture(PoolTask::run(*m_countPool, [sheet, filters, sorted, stale]() -> std::optional<ViewDataRecords> {
        if (stale->load())
            return std::nullopt;
        return ViewDataRecords::of(sheet, filters, sorted);
    }));
}

QList<qint64> StoreVisibleGrid::visibleColumns(const SpreadsheetSheet& sheet, const SheetView& view)
{
    const qint64 count = std::max<qint64>(sheet.columnCountHint(), 1);
    QList<qint64> ordered;
    ordered.reserve(count);
    QSet<qint64> placed;
    // A column the order names twice keeps its first place.
    for (const qint64 column : view.columnOrder) {
        if (column >= 1 && column <= count && !placed.contains(column)) {
            ordered.append(column);
            placed.insert(column);
        }
    }
    for (qint64 column = 1; column <= count; ++column) {
        if (!placed.contains(column))
            ordered.append(column);
    }
    ordered.removeIf([&](qint64 column) { return view.hiddenColumns.contains(column); });
    if (ordered.isEmpty())
        ordered.append(1);
    return ordered;
}

SpreadsheetSheet StoreVisibleGrid::layoutSheet(const SpreadsheetSheet& sheet, const QList<qint64>& rows,
    const QList<qint64>& columns, const SheetView& view, std::optional<qint64> displayRowCount)
{
    QMap<qint64, double> widths;
    for (qsizetype i = 0; i < columns.size(); ++i)
        widths.insert(i + 1, StoreViews::columnWidth(columns.at(i), sheet, view));
    const SheetView layoutView = SheetView::makeDefault();
    SpreadsheetSheet layout(QUuid::createUuid(), sheet.name(), {}, SpreadsheetSheet::minimumRowCount,
        std::max<qint64>(columns.size(), 1), widths, {}, {}, {}, {}, false, { layoutView }, layoutView.id);
    // The layout holds no records of its own (they are the shown table's), so it is sized
    // without an identifier for each of its rows.
    layout.setRecordsLoaded(false);
    layout.setRecordIDs({});
    layout.setRowCountHint(std::max<qint64>(displayRowCount.value_or(rows.size()), 1));
    return layout;
}

qint64 StoreVisibleGrid::visibleGridComputationCount() const { return m_visibleGridComputationCount; }

RecordViewSnapshotRevision StoreVisibleGrid::recordViewSnapshotRevision(
    const SpreadsheetSheet& sheet, const SheetView& view) const
{
    return RecordViewSnapshotRevision { m_store.dataRevision(), m_store.viewConfigRevision(),
        m_store.navigationRevision(), sheet.id(), sheet.activeViewID(), view.type, view.kanban.groupFieldID,
        view.kanban.hiddenOptionIDs, view.kanban.visibleFieldIDs, view.gallery.coverFieldID,
        view.gallery.visibleFieldIDs, view.gallery.showsFieldNames, view.calendar.startDateFieldID,
        view.calendar.visibleFieldIDs };
}

void StoreVisibleGrid::dropVisibleGridCache() { m_visibleGridCache.reset(); }

QList<qint64> StoreVisibleGrid::recordViewRows(const SpreadsheetSheet& table, const SheetView& view)
{
    const std::optional<TableDataWindow>& window = m_store.activeTableDataWindow();
    if (!window || window->tableID != table.id())
        return visibleRowsWithData();
    // A page of the grid numbers its rows by their place in the view's order and holds only
    // part of it; the table is whole in memory, so the boards read every record from there.
    return memoryRecordViewRows(table, view);
}

QList<qint64> StoreVisibleGrid::memoryRecordViewRows(const SpreadsheetSheet& table, const SheetView& view)
{
    VisibleGridCache rows;
    fillMemoryRows(rows, table, view, view.activeFilters());
    QList<qint64> withData;
    withData.reserve(rows.visibleDataRowCount);
    for (const qint64 row : std::as_const(rows.grid.rows)) {
        if (rows.rowsWithData.contains(row))
            withData.append(row);
    }
    return withData;
}

} // namespace zavovoz
