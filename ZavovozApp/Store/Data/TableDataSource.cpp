#include "Store/Data/TableDataSource.h"

#include "Persistence/Connections/ProjectConnectionActor.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/TableRecordOrderHeadReader.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Sqlite/SqliteInterruptScope.h"
#include "Persistence/Window/SheetRecordOrder.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Support/PoolTask.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <utility>

namespace zavovoz {

namespace {

// Windows that end within this many rows of a view's start are read from the head of its
// order where its indexes give one; a window further down waits for the whole order.
constexpr qint64 headRows = 2000;

} // namespace

TableContentRevision TableContentRevision::of(const SpreadsheetSheet& table)
{
    return { table.cellsRevision(), table.recordIDs(), table.fieldIDs(), table.columnTypes(), table.usesHeaderRow() };
}

TableDataSource::TableDataSource(
    const ProjectRepository& repository, const QUuid& projectID, const QUuid& tableID, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_projectID(projectID)
    , m_tableID(tableID)
{
}

TableDataSource::~TableDataSource()
{
    // Nobody takes in an order read or made for a source that is gone.
    if (m_orderFill)
        m_orderFill->stale = true;
    // A million records' order, places and windows take tens of milliseconds to free: the pool
    // lets go of them, so that closing or reopening a project does not hold the main thread.
    // (After the application's pool is gone, at exit, they go here.)
    if (QThreadPool* pool = QThreadPool::globalInstance())
        PoolTask::release(*pool,
            std::make_tuple(std::move(m_cachedOrder), std::move(m_carriedOrder), std::move(m_cachedPlaces),
                std::move(m_cachedWindows), std::move(m_orderTable), std::move(m_indexedTable),
                std::move(m_optimisticCells)));
}

TableDataSource::RowRange TableDataSource::paddedRange(qint64 from, qint64 to, qint64 overscan)
{
    const qint64 pad = std::max<qint64>(overscan, 0);
    const qint64 lower = std::max<qint64>(from - pad, 0);
    return { lower, std::max(lower + 1, to + pad) };
}

// What one window read is asked for, as it stood when it was asked, and what it finds besides
// its window, taken in on the main thread once it has ended.
struct TableDataSource::WindowRead {
    QUuid tableID;
    TableDataSourceView view;
    RowRange range;
    std::optional<TableRecordOrder> knownOrder;
    std::shared_ptr<OrderFill> fill;
    std::optional<CarriedOrder> carried;
    std::optional<SpreadsheetSheet> loadedTable;
    std::optional<SpreadsheetSheet> followedTable;
    // The order is read at most once per revision; a read that finds none reads it and
    // hands it back with its window.
    std::optional<TableRecordOrder> readOrder;
    std::shared_ptr<const std::vector<qint32>> readPlaces;
    // Set when the window came from the head of the order: the rest is read next.
    bool fromHead = false;
};

namespace {

QFuture<TableDataWindow> failedWindow(const std::exception_ptr& failure)
{
    QFutureInterface<TableDataWindow> failed;
    failed.reportStarted();
    failed.reportException(failure);
    failed.reportFinished();
    return failed.future();
}

TableDataWindow windowOfPlaces(const std::vector<qint32>& places, const SpreadsheetSheet& table,
    const TableDataSource::RowRange& range, SqliteConnection& connection)
{
    const TableRecordOrder slice = SheetRecordOrder::slice(table, places, range.first, range.second);
    TableDataWindow window = TableRecordOrderReader::window(slice, 0, slice.records.size(), connection, &table);
    window.offset = std::max<qint64>(range.first, 0);
    window.totalRowCount = qint64(places.size());
    for (TableDataRow& row : window.rows)
        row.displayIndex += window.offset;
    return window;
}

} // namespace

QFuture<TableDataWindow> TableDataSource::window(qint64 from, qint64 to, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts, qint64 overscan, const std::optional<SpreadsheetSheet>& loadedTable)
{
    const TableDataSourceView view { filters, sorts,
        loadedTable ? std::optional<TableContentRevision>(TableContentRevision::of(*loadedTable)) : std::nullopt };
    std::optional<SpreadsheetSheet> followedTable = enterView(view);
    if (loadedTable)
        m_indexedTable = loadedTable;
    const RowRange range = paddedRange(from, to, overscan);
    if (const auto hit = m_cachedWindows.constFind(range); hit != m_cachedWindows.cend())
        return QtFuture::makeReadyFuture(applyingOptimisticCells(*hit));

    // The location and the actor are looked up here: both are quick reads of the library
    // and of the registry, and a failure should reach the caller before anything waits.
    std::shared_ptr<ProjectConnectionActor> actor;
    try {
        const ProjectLocation location = m_repository.projectLocation(m_projectID);
        actor = ProjectConnectionRegistry::actor(location.dbPath, m_repository);
    } catch (...) {
        return failedWindow(std::current_exception());
    }
    // The caller's future is this promise's: cancelling it is seen by the read while it waits
    // for the gate, which a cancelled continuation future would not pass on.
    auto promise = std::make_shared<QPromise<TableDataWindow>>();
    QFuture<TableDataWindow> result = promise->future();
    promise->start();
    // An order from memory is cut from its places.
    const std::shared_ptr<const std::vector<qint32>> knownPlaces = m_cachedPlaces;
    std::optional<TableRecordOrder> knownOrder = knownPlaces ? std::nullopt : m_cachedOrder;
    std::optional<CarriedOrder> carried = knownOrder || knownPlaces ? std::nullopt : m_carriedOrder;
    auto request = std::make_shared<WindowRead>(WindowRead { m_tableID, view, range, std::move(knownOrder), m_orderFill,
        std::move(carried), loadedTable, std::move(followedTable), std::nullopt, knownPlaces, false });
    QFuture<TableDataWindow> read = actor->submit([actor, promise, request](ProjectConnectionActor::Context& context) {
        auto cancelled = [promise, &context] { return promise->isCanceled() || context.isCancelled(); };
        if (cancelled())
            throw CancellationError();
        // The order from memory needs no file, so writers are not held while it is computed.
        placeInMemory(*request);
        // Polls in 0.01 s slices so a cancelled load stops waiting for a busy writer.
        WriteGateLock gate(context.writeGate(), cancelled);
        SqliteConnection& connection = context.writeConnection();
        // A window nobody waits for any more stops in its statements too.
        return SqliteInterruptScope::run(
            connection, cancelled, [&]() { return readWindow(*request, connection, cancelled); });
    });
    auto* watcher = new QFutureWatcher<TableDataWindow>(this);
    const quint64 revision = m_revision;
    const quint64 orderRevision = m_orderRevision;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, promise, request, revision, orderRevision] {
        watcher->deleteLater();
        QFuture<TableDataWindow> future = watcher->future();
        try {
            if (future.isCanceled() || promise->isCanceled())
                throw CancellationError();
            promise->addResult(keepRead(future.result(), *request, revision, orderRevision));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    watcher->setFuture(read);
    return result;
}

std::optional<SpreadsheetSheet> TableDataSource::enterView(const TableDataSourceView& view)
{
    std::optional<SpreadsheetSheet> followedTable;
    if (m_cachedWindowsView == view)
        return followedTable;
    // The same rules over new content: the order from memory is updated rather than
    // computed again.
    const bool sameRules = m_cachedWindowsView && m_cachedWindowsView->content && view.content
        && m_cachedWindowsView->filters == view.filters && m_cachedWindowsView->sorts == view.sorts;
    if (sameRules && m_cachedPlaces && m_orderTable)
        m_carriedOrder = CarriedOrder { m_cachedPlaces, *m_orderTable };
    // The column indexes follow the table's content from the one a window was last asked of,
    // whether or not its read was kept: a window asked while the one before it is still read
    // (the contents a pass's chunks publish one after another) would otherwise leave them
    // behind, and its order be worked out whole.
    if (m_indexedTable && view.content && m_cachedWindowsView && m_cachedWindowsView->content != view.content)
        followedTable = m_indexedTable;
    else if (!sameRules)
        releaseCarriedOrder();
    dropCache();
    m_cachedWindowsView = view;
    return followedTable;
}

void TableDataSource::placeInMemory(WindowRead& read)
{
    if (read.followedTable && read.loadedTable)
        SheetSortIndexes::shared().follow(*read.followedTable, *read.loadedTable);
    if (read.knownOrder || !read.loadedTable)
        return;
    if (read.carried && !read.readPlaces)
        read.readPlaces = SheetRecordOrder::updatedPlaces(
            read.carried->places, read.carried->table, *read.loadedTable, read.view.filters, read.view.sorts);
    // Else the places of the records: a window is cut from them at once, and the whole
    // order is made from them afterwards, off this connection.
    if (!read.readPlaces)
        if (std::optional<std::vector<qint32>> places
            = SheetRecordOrder::places(*read.loadedTable, read.view.filters, read.view.sorts))
            read.readPlaces = std::make_shared<const std::vector<qint32>>(std::move(*places));
}

TableDataWindow TableDataSource::readWindow(
    WindowRead& read, SqliteConnection& connection, const std::function<bool()>& cancelled)
{
    const RowRange& range = read.range;
    // An order from memory was computed from this same table content: the page's cells
    // come from it too.
    const SpreadsheetSheet* table = read.loadedTable ? &*read.loadedTable : nullptr;
    if (read.knownOrder)
        return TableRecordOrderReader::window(*read.knownOrder, range.first, range.second, connection, table);
    if (read.readPlaces && table)
        return windowOfPlaces(*read.readPlaces, *table, range, connection);
    // A fill that has ended holds the order of this revision.
    if (!read.readOrder && read.fill)
        read.readOrder = read.fill->endedOrder();
    if (!read.readOrder && !read.loadedTable)
        if (std::optional<TableDataWindow> window = windowFromIndexes(read, connection))
            return std::move(*window);
    // The whole order being read behind the indexes is waited for rather than read twice.
    if (!read.readOrder && read.fill)
        read.readOrder = read.fill->await(cancelled);
    if (!read.readOrder)
        read.readOrder = TableRecordOrderReader::read(read.tableID, read.view.filters, read.view.sorts, connection);
    return TableRecordOrderReader::window(*read.readOrder, range.first, range.second, connection, table);
}

std::optional<TableDataWindow> TableDataSource::windowFromIndexes(WindowRead& read, SqliteConnection& connection)
{
    const RowRange& range = read.range;
    if (range.second > headRows) {
        std::optional<TableRecordOrderSlice> slice = TableRecordOrderHeadReader::readSlice(
            read.tableID, read.view.filters, read.view.sorts, range.first, range.second, connection);
        if (!slice)
            return std::nullopt;
        read.fromHead = true;
        return TableRecordOrderReader::window(
            read.tableID, slice->records, slice->offset, slice->totalCount, connection);
    }
    std::optional<TableRecordOrderHead> head
        = TableRecordOrderHeadReader::read(read.tableID, read.view.filters, read.view.sorts, range.second, connection);
    if (!head)
        return std::nullopt;
    if (head->whole) {
        read.readOrder = std::move(head->order);
        return std::nullopt;
    }
    TableDataWindow window = TableRecordOrderReader::window(head->order, range.first, range.second, connection);
    window.totalRowCount = head->totalCount;
    read.fromHead = true;
    return window;
}

TableDataWindow TableDataSource::keepRead(
    const TableDataWindow& loaded, WindowRead& read, quint64 revision, quint64 orderRevision)
{
    // Other requests may have changed the view or the database meanwhile; the read is
    // kept only in the revision it was read for.
    if (m_revision == revision)
        m_cachedWindows.insert(read.range, loaded);
    // An order from the file is also ended by a save; one from memory only by a change
    // of view or content.
    const bool orderCurrent = read.readOrder && read.readOrder->source == TableRecordOrderSource::memory
        ? m_orderRevision == orderRevision
        : m_revision == revision;
    if (orderCurrent && read.readOrder && !m_cachedOrder) {
        const bool fromMemory = read.readOrder->source == TableRecordOrderSource::memory;
        m_cachedOrder = std::move(read.readOrder);
        m_orderTable = fromMemory ? read.loadedTable : std::nullopt;
        releaseCarriedOrder();
    }
    if (read.readPlaces && !m_cachedPlaces && m_orderRevision == orderRevision) {
        m_cachedPlaces = read.readPlaces;
        m_orderTable = read.loadedTable;
        releaseCarriedOrder();
    }
    if (read.fromHead && m_revision == revision)
        fillOrder();
    // Cells taken from memory show the edits whether or not the file holds them yet.
    const bool cellsFromMemory = read.loadedTable && read.readPlaces;
    if (!cellsFromMemory)
        dropConfirmedCells(loaded);
    return applyingOptimisticCells(loaded);
}

void TableDataSource::OrderFill::finish(std::optional<TableRecordOrder> read)
{
    {
        const std::lock_guard<std::mutex> held(lock);
        order = std::move(read);
        done = true;
    }
    ended.notify_all();
}

std::optional<TableRecordOrder> TableDataSource::OrderFill::await(const std::function<bool()>& cancelled)
{
    std::unique_lock<std::mutex> held(lock);
    while (!done) {
        if (cancelled() || stale.load())
            return std::nullopt;
        ended.wait_for(held, std::chrono::milliseconds(10));
    }
    return order;
}

std::optional<TableRecordOrder> TableDataSource::OrderFill::endedOrder()
{
    const std::lock_guard<std::mutex> held(lock);
    return done ? order : std::nullopt;
}

void TableDataSource::fillOrder()
{
    if (m_cachedOrder || m_orderFill || !m_cachedWindowsView || m_cachedWindowsView->content)
        return;
    std::shared_ptr<ProjectConnectionActor> actor;
    try {
        actor = ProjectConnectionRegistry::actor(m_repository.projectLocation(m_projectID).dbPath, m_repository);
    } catch (...) {
        // Without the file the windows after the head are read as they are asked for.
        return;
    }
    auto fill = std::make_shared<OrderFill>();
    m_orderFill = fill;
    const QUuid tableID = m_tableID;
    const TableDataSourceView view = *m_cachedWindowsView;
    // A whole order of a large table takes seconds. On the file's reading connection it reads
    // the file as it was when it began, while the windows asked for meanwhile are read on the
    // write connection; a save ends the revision it was read for, so an order that misses the
    // save is never taken in. Once the view has moved on it stops.
    QFuture<void> read = actor->submitRead([fill, tableID, view](ProjectConnectionActor::ReadContext& context) {
        std::optional<TableRecordOrder> order;
        const auto stale = [&fill, &context] { return fill->stale.load() || context.isCancelled(); };
        try {
            if (!stale()) {
                SqliteConnection& connection = context.readConnection();
                order = SqliteInterruptScope::run(connection, stale,
                    [&] { return TableRecordOrderReader::read(tableID, view.filters, view.sorts, connection); });
            }
        } catch (...) {
            // A failed or stopped fill leaves the windows to read the order as they are asked for.
            order.reset();
        }
        fill->finish(std::move(order));
    });
    auto* watcher = new QFutureWatcher<void>(this);
    const quint64 revision = m_revision;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, fill, revision] {
        watcher->deleteLater();
        if (m_orderFill != fill)
            return;
        m_orderFill.reset();
        std::optional<TableRecordOrder> order = fill->endedOrder();
        if (order && m_revision == revision && !m_cachedOrder)
            m_cachedOrder = std::move(order);
    });
    watcher->setFuture(read);
}

std::optional<HeldTableRecordOrder> TableDataSource::heldOrder() const
{
    if (m_cachedPlaces && m_orderTable)
        return HeldTableRecordOrder { m_tableID, std::nullopt, m_cachedPlaces, m_orderTable->recordIDs() };
    if (m_cachedOrder)
        return HeldTableRecordOrder { m_tableID, m_cachedOrder, nullptr, {} };
    return std::nullopt;
}

void TableDataSource::applyOptimisticCells(const QHash<TableCellKey, std::optional<Cell>>& cells)
{
    // A bulk paste hands over tens of thousands of cells at once, mostly over a few shown
    // ones: the larger side is taken as it is (shared, not copied) and the smaller laid in.
    if (m_optimisticCells.size() < cells.size()) {
        QHash<TableCellKey, std::optional<Cell>> merged = cells;
        for (auto it = m_optimisticCells.cbegin(); it != m_optimisticCells.cend(); ++it) {
            if (!merged.contains(it.key()))
                merged.insert(it.key(), it.value());
        }
        m_optimisticCells = std::move(merged);
        return;
    }
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        m_optimisticCells.insert(it.key(), it.value());
}

void TableDataSource::discardOptimisticCells()
{
    // After a bulk paste the overlay holds tens of thousands of cells; freeing them would
    // hold up the main thread for several milliseconds.
    if (!m_optimisticCells.isEmpty())
        PoolTask::release(*QThreadPool::globalInstance(), std::exchange(m_optimisticCells, {}));
    // An order from memory follows the table's content, which a save does not change.
    dropCache(OrderDrop::fromFileOnly);
}

void TableDataSource::dropCache(OrderDrop drop)
{
    m_cachedWindows.clear();
    ++m_revision;
    // An order still being read belongs to the revision that ends here.
    if (m_orderFill) {
        m_orderFill->stale = true;
        m_orderFill.reset();
    }
    if (drop == OrderDrop::always) {
        ++m_orderRevision;
        m_cachedPlaces.reset();
    }
    if (drop == OrderDrop::always || (m_cachedOrder && m_cachedOrder->source == TableRecordOrderSource::file)) {
        if (m_cachedOrder)
            PoolTask::release(*QThreadPool::globalInstance(), *std::exchange(m_cachedOrder, std::nullopt));
        m_orderTable.reset();
    }
}

void TableDataSource::releaseCarriedOrder()
{
    // The order of a million records takes milliseconds to free; the main thread does not wait.
    if (m_carriedOrder)
        PoolTask::release(*QThreadPool::globalInstance(), *std::exchange(m_carriedOrder, std::nullopt));
}

void TableDataSource::dropConfirmedCells(const TableDataWindow& read)
{
    // An entry the database already shows has done its work; keeping it would hide a later
    // change that reaches the database by another road (an undo, an automation, a
    // background result).
    if (m_optimisticCells.isEmpty())
        return;
    for (const TableDataRow& row : read.rows)
        for (const TableDataField& field : read.fields) {
            const auto entry = m_optimisticCells.constFind(TableCellKey { row.id, field.id });
            if (entry == m_optimisticCells.cend())
                continue;
            const auto stored = row.cellsByFieldID.constFind(field.id);
            const bool confirmed = entry->has_value()
                ? (stored != row.cellsByFieldID.cend() && stored->rawValue == (*entry)->rawValue)
                : (stored == row.cellsByFieldID.cend() || stored->rawValue.toString().trimmed().isEmpty());
            if (confirmed)
                m_optimisticCells.erase(entry);
        }
}

TableDataWindow TableDataSource::applyingOptimisticCells(const TableDataWindow& window) const
{
    if (m_optimisticCells.isEmpty())
        return window;
    TableDataWindow merged = window;
    for (TableDataRow& row : merged.rows)
        row = mergeOptimisticCells(row, window);
    return merged;
}

TableDataRow TableDataSource::mergeOptimisticCells(const TableDataRow& row, const TableDataWindow& window) const
{
    Q_ASSERT(thread() == QThread::currentThread());
    TableDataRow merged = row;
    for (const TableDataField& field : window.fields) {
        const auto entry = m_optimisticCells.constFind(TableCellKey { row.id, field.id });
        if (entry == m_optimisticCells.cend())
            continue;
        if (entry->has_value())
            merged.cellsByFieldID.insert(field.id, **entry);
        else
            merged.cellsByFieldID.remove(field.id);
    }
    return merged;
}

} // namespace zavovoz
